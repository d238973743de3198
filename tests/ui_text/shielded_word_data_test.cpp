/*
 * Checks the blocked-word filter, first with fixed cases and then against the plain reference
 * functions on random input. Check takes a list with one entry per line, after which IsWord tells
 * whether a text contains an entry and Replace puts one star in place of each entry found. The
 * shared Instance needs the engine world, so its test uses the fixture, while the others work on
 * objects of their own.
 */
#include "ui/shielded_word_data.h"

#include <gtest/gtest.h>

#include <random>

#include "engine_testing/testing.h"
#include "ui_testing/naive_word_filter.h"

namespace Tolvane {
namespace {

using reference::NaiveIsWord;
using reference::NaiveReplace;

TEST(ShieldedWordData, StarsBlockedWords) {
  // A star stands for a whole entry, whatever its length: in "xabcab" the scan keeps "x", takes
  // "abc" over "ab", then takes the last "ab", giving "x**".
  struct Case { const char* list; const char* text; bool blocked; const char* starred; };
  const Case cases[] = {
      {"ab\ncd", "xxabyyab", true, "xx*yy*"},
      {"ab\ncd", "abcd", true, "**"},            // every entry is starred, not just the first found
      {"ab\ncd", "xyz", false, ""},              // nothing blocked reads as the empty text
      {"ab\ncd", "AB", false, ""},               // ordinal, case-sensitive
      {"ab\nabc", "xabcab", true, "x**"},        // the longest entry at a position wins
      {"ab\n", "xy", false, ""},                 // the empty last line of a file never matches
      {"ab\r\ncd\r\n", "ab\rcd", true, "*\r*"},  // a line's carriage return is not part of it
      {"", "anything", false, ""},
      {"\xE5\x9D\x8F", "\xE5\xA5\xBD\xE5\x9D\x8F\xE4\xBA\xBA", true, "\xE5\xA5\xBD*\xE4\xBA\xBA"},
  };
  for (const auto& c : cases) {
    ShieldedWordData data;
    data.Check(c.list);
    EXPECT_EQ(data.IsWord(c.text), c.blocked) << c.list << " / " << c.text;
    // With no match Replace returns an empty string and not the text, so a caller has to ask
    // IsWord before using the result.
    EXPECT_EQ(data.Replace(c.text), c.starred) << c.list << " / " << c.text;
  }
  ShieldedWordData data;
  data.Check("ab\r\n\ncd\n");
  // Blank lines stay in the list as empty entries, including the one after the last newline,
  // though they match nothing.
  EXPECT_EQ(data.GetWords(), (std::vector<std::string>{"ab", "", "cd", ""}));
}

TEST(ShieldedWordData, WithoutAListNothingIsBlocked) {
  ShieldedWordData data;
  EXPECT_FALSE(data.IsWord("ab"));
  EXPECT_EQ(data.Replace("ab"), "");
}

class ShieldedWordDataWorld : public engine::testing::WorldFixture {};

TEST_F(ShieldedWordDataWorld, WithoutTheWordFileTheInstanceBlocksNothing) {
  ShieldedWordData& data = ShieldedWordData::Instance();
  // A missing word file still counts as initialized, with an empty list.
  EXPECT_TRUE(data.initialized());
  EXPECT_TRUE(data.GetWords().empty());
  EXPECT_FALSE(data.IsWord("anything"));
  EXPECT_EQ(data.Replace("anything"), "");
  EXPECT_EQ(&ShieldedWordData::Instance(), &data);
}

TEST(ShieldedWordData, OverlongEntriesAreIgnored) {
  ShieldedWordData data;
  data.Check(std::string(ShieldedWordData::kMaxEntryBytes + 1, 'a') + "\nb");
  // The overlong entry is still listed but is left out of matching; "b" after it works as usual.
  EXPECT_EQ(data.GetWords().size(), 2u);
  EXPECT_FALSE(data.IsWord(std::string(1000, 'a')));
  EXPECT_EQ(data.Replace("aba"), "a*a");
}

TEST(ShieldedWordData, AgreesWithTheNaiveRule) {
  std::mt19937 rng(67);
  auto word = [&](size_t maxLen) {
    std::string w;
    const size_t n = 1 + rng() % maxLen;
    // Four letters make overlaps and shared prefixes frequent. The lone byte E4 is not valid
    // UTF-8, so matching must also hold for broken text.
    for (size_t i = 0; i < n; ++i) w.push_back("abc\xE4"[rng() % 4]);
    return w;
  };
  for (int round = 0; round < 100; ++round) {
    std::vector<std::string> words;
    std::string list;
    const size_t count = 1 + rng() % 12;
    for (size_t i = 0; i < count; ++i) {
      words.push_back(rng() % 10 == 0 ? std::string() : word(5));
      list += words.back();
      // No newline follows the last word, so the list splits into exactly the entries in words.
      if (i + 1 < count) list += '\n';
    }
    ShieldedWordData data;
    data.Check(list);
    for (int t = 0; t < 100; ++t) {
      const std::string text = word(40);
      ASSERT_EQ(data.IsWord(text), NaiveIsWord(words, text)) << list << " / " << text;
      ASSERT_EQ(data.Replace(text), NaiveReplace(words, text)) << list << " / " << text;
    }
  }
}

}  // namespace
}  // namespace Tolvane
