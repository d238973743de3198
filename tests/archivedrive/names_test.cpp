/*
 * Tables of names checked against the two name rules of the zip index: the strict one for names
 * stored in an archive, and the looser one for names a caller asks for, which first tidies
 * slashes.
 */
#include <gtest/gtest.h>

#include "platform_archivedrive/zip_index.h"

namespace {

TEST(EntryNames, Validation) {
  // dirOk allows one trailing slash, so "dir/" passes only with it. Dots are refused just as whole
  // segments, which lets "..." and "a/..b" through. The byte rows are a surrogate (ED A0 80), a
  // value above U+10FFFF (F4 90 80 80) and an overlong slash (E0 80 AF).
  struct Case {
    const char* name;
    bool dirOk;
    bool valid;
  } cases[] = {
      {"a.txt", false, true},         {"a/b/c.bundle", false, true},   {"dir/", true, true},
      {"dir/", false, false},         {"", false, false},              {"/", true, false},
      {"/abs", false, false},         {"../x", false, false},          {"a/./b", false, false},
      {"a//b", false, false},         {"a\\b", false, false},          {"c:/x", false, false},
      {"a:b", false, true},           {"\xE5\x9F\x8E", false, true},   {"\xED\xA0\x80", false, false},
      {"\xF4\x90\x80\x80", false, false}, {"\xE0\x80\xAF", false, false}, {"tab\t", false, false},
      {"...", false, true},           {"bad\xFF", false, false},           {"a/..b", false, true},
  };
  for (const auto& c : cases) {
    std::string why;
    EXPECT_EQ(archivedrive::ValidateEntryName(c.name, c.dirOk, &why), c.valid) << '"' << c.name << "\" " << why;
    if (!c.valid) {
      EXPECT_FALSE(why.empty());
      EXPECT_TRUE(archivedrive::IsValidUtf8(why)) << "error texts are UTF-8: " << why;
    }
  }
}

TEST(EntryNames, QueryNormalisation) {
  struct Case {
    const char* in;
    const char* out;  // null: refused
  } cases[] = {
      {"", ""}, {"/", ""}, {"a", "a"}, {"/a//b/", "a/b"}, {"a/b", "a/b"},
      {"a/../b", nullptr}, {".", nullptr}, {"a/./b", nullptr}, {"\xFF", nullptr},
  };
  for (const auto& c : cases) {
    std::string out, why;
    const bool ok = archivedrive::NormaliseQuery(c.in, &out, &why);
    EXPECT_EQ(ok, c.out != nullptr) << c.in;
    if (ok && c.out) {
      EXPECT_EQ(out, c.out);
    }
  }
}

}  // namespace
