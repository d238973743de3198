#pragma once
// The blocked-word list: plain substrings (ordinal, case-sensitive) from the game data's word
// file, one per line. Answers whether a text holds a blocked word and how it reads with every
// blocked word starred out. The list is downloaded data, so it is bounded on entry and matched
// by one automaton built when the list is set: a check is linear in the text.
// Main thread only; the instance belongs to the current context or world.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Tolvane {

class ShieldedWordData {
 public:
  // Entries beyond these are dropped (and logged once per list).
  static constexpr size_t kMaxEntries = 200000;
  static constexpr size_t kMaxEntryBytes = 256;

  // The instance; the first access loads the word file.
  static ShieldedWordData& Instance();

  // Loads "word" from the bundle "config/word"; a missing file leaves the list empty.
  void Init();
  // Replaces the list by the lines of `Id2Desc` (split at line feeds, empty pieces kept as
  // entries that never match; a line's trailing carriage return is dropped).
  void Check(std::string_view Id2Desc);
  const std::vector<std::string>& GetWords() const { return words_; }
  // Whether `name` contains a non-empty entry.
  bool IsWord(std::string_view name) const;
  // `name` with each blocked word replaced by one "*" (scanning left to right, the longest
  // entry starting at a position wins); the empty text when nothing is blocked.
  std::string Replace(std::string_view name) const;

  bool initialized() const { return initialized_; }

 private:
  struct Node {
    std::vector<std::pair<uint8_t, int32_t>> next;  // sorted by byte
    int32_t fail = 0;
    int32_t dict = -1;   // nearest node on the fail chain (itself included) that ends an entry
    int32_t depth = 0;
    bool terminal = false;
  };
  int32_t Child(int32_t node, uint8_t b) const;
  int32_t Step(int32_t node, uint8_t b) const;
  void Build();

  std::vector<std::string> words_;
  std::vector<Node> nodes_;
  bool initialized_ = false;
};

}  // namespace Tolvane
