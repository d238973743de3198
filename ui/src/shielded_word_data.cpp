/*
 * Finds and masks listed words in text with an Aho-Corasick automaton built over bytes. Check
 * splits the word list into entries and Build turns them into a trie with fail and dict links;
 * IsWord and Replace then read the text once, moving through the nodes with Step. Matching is on
 * exact bytes, so upper and lower case differ. Calling Check again replaces the whole list and the
 * automaton.
 */
#include "ui/shielded_word_data.h"

#include <algorithm>
#include <deque>

#include "core/logger.h"
#include "core/world_owned.h"
#include "engine/format.h"
#include "engine/resources.h"
#include "resources/resource_manager.h"

namespace Tolvane {

ShieldedWordData& ShieldedWordData::Instance() {
  ShieldedWordData& self = CurrentOrWorld<ShieldedWordData>();
  if (!self.initialized_) self.Init();
  return self;
}

void ShieldedWordData::Init() {
  // Set before the load, so a missing asset is not requested again on each Instance call; the list
  // then stays empty.
  initialized_ = true;
  const std::string bundle = engine::Format("config/{0}", "word");
  // The bundle reference taken here stays taken: the list is needed for the whole game.
  auto asset = ResourceManager::IsInitialized()
                   ? ResourceManager::LoadAsset<engine::TextAsset>(bundle, "word", engine::AssetKind::Text)
                   : nullptr;
  if (asset) Check(asset->text());
}

void ShieldedWordData::Check(std::string_view text) {
  initialized_ = true;
  words_.clear();
  size_t dropped = 0, tooLong = 0;
  size_t pos = 0;
  while (true) {
    const size_t lf = text.find('\n', pos);
    std::string_view piece = text.substr(pos, lf == std::string_view::npos ? std::string_view::npos : lf - pos);
    // Accepts lists with Windows line ends; a '\r' left on the entry would keep it from matching.
    if (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
    if (words_.size() >= kMaxEntries) {
      ++dropped;
    } else if (piece.size() > kMaxEntryBytes) {
      ++tooLong;
      words_.emplace_back();  // keeps the file's line numbering; an empty entry never matches
    } else {
      words_.emplace_back(piece);
    }
    if (lf == std::string_view::npos) break;
    pos = lf + 1;
  }
  if (dropped || tooLong)
    Logger::LogWarning(engine::Format("[ShieldedWordData] word list: {0} entries over {1} dropped, {2} longer than {3} bytes ignored",
                                      static_cast<int64_t>(dropped), static_cast<int64_t>(kMaxEntries),
                                      static_cast<int64_t>(tooLong), static_cast<int64_t>(kMaxEntryBytes)));
  Build();
}

// Binary search, which relies on Build keeping next sorted by byte. The bytes are uint8_t so that
// values above 127 order the same way whether or not char is signed. Returns -1 when there is no
// such child.
int32_t ShieldedWordData::Child(int32_t node, uint8_t b) const {
  const auto& next = nodes_[static_cast<size_t>(node)].next;
  auto it = std::lower_bound(next.begin(), next.end(), b, [](const auto& e, uint8_t k) { return e.first < k; });
  return it != next.end() && it->first == b ? it->second : -1;
}

// Falls back along the fail links to the longest suffix that can continue with b, or to the root.
// It needs at least the root node, hence the size checks in IsWord and Replace.
int32_t ShieldedWordData::Step(int32_t node, uint8_t b) const {
  while (true) {
    const int32_t c = Child(node, b);
    if (c >= 0) return c;
    if (node == 0) return 0;
    node = nodes_[static_cast<size_t>(node)].fail;
  }
}

void ShieldedWordData::Build() {
  nodes_.assign(1, Node{});
  for (const std::string& w : words_) {
    if (w.empty()) continue;
    int32_t cur = 0;
    for (char ch : w) {
      const auto b = static_cast<uint8_t>(ch);
      int32_t c = Child(cur, b);
      if (c < 0) {
        c = static_cast<int32_t>(nodes_.size());
        const int32_t depth = nodes_[static_cast<size_t>(cur)].depth + 1;
        auto& next = nodes_[static_cast<size_t>(cur)].next;
        // The link goes in before push_back, because growing nodes_ can move the nodes and leave
        // the reference next dangling.
        next.insert(std::lower_bound(next.begin(), next.end(), b,
                                     [](const auto& e, uint8_t k) { return e.first < k; }),
                    {b, c});
        Node n;
        n.depth = depth;
        nodes_.push_back(std::move(n));
      }
      cur = c;
    }
    nodes_[static_cast<size_t>(cur)].terminal = true;
  }
  // Breadth first: a node's fail link points to a shallower node, already finished.
  std::deque<int32_t> queue;
  for (const auto& [b, c] : nodes_[0].next) {
    nodes_[static_cast<size_t>(c)].fail = 0;
    queue.push_back(c);
  }
  while (!queue.empty()) {
    const int32_t u = queue.front();
    queue.pop_front();
    Node& nu = nodes_[static_cast<size_t>(u)];
    // dict is the nearest node on the fail chain, this one included, where an entry ends. With
    // "she" and "he", the node for "she" has itself as dict, and its fail link leads to "he".
    nu.dict = nu.terminal ? u : nodes_[static_cast<size_t>(nu.fail)].dict;
    for (size_t k = 0; k < nodes_[static_cast<size_t>(u)].next.size(); ++k) {
      const auto [b, c] = nodes_[static_cast<size_t>(u)].next[k];
      // The fail link is the parent's fail state advanced by the same byte. Step only visits
      // shallower nodes here, whose links are already set.
      nodes_[static_cast<size_t>(c)].fail = u == 0 ? 0 : Step(nodes_[static_cast<size_t>(u)].fail, b);
      queue.push_back(c);
    }
  }
}

// True when an entry occurs anywhere inside the name, not just when the whole name is an entry.
bool ShieldedWordData::IsWord(std::string_view name) const {
  if (nodes_.size() <= 1) return false;
  int32_t s = 0;
  for (char ch : name) {
    s = Step(s, static_cast<uint8_t>(ch));
    if (nodes_[static_cast<size_t>(s)].dict >= 0) return true;
  }
  return false;
}

// Replaces each chosen match with a single '*', whatever its length. An empty result means nothing
// was replaced, so callers must keep the original text then. At one start the longest entry wins,
// and matches are taken from the left: with "ab" and "bcd", "abcd" becomes "*cd".
std::string ShieldedWordData::Replace(std::string_view name) const {
  if (nodes_.size() <= 1 || name.empty()) return {};
  // longest[p]: the longest entry that starts at p. The dictionary chain of one position is at
  // most kMaxEntryBytes long (each link is shallower), so this stays linear in the text.
  std::vector<uint16_t> longest(name.size(), 0);
  bool any = false;
  int32_t s = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    s = Step(s, static_cast<uint8_t>(name[i]));
    for (int32_t d = nodes_[static_cast<size_t>(s)].dict; d >= 0;
         d = nodes_[static_cast<size_t>(nodes_[static_cast<size_t>(d)].fail)].dict) {
      const auto len = static_cast<size_t>(nodes_[static_cast<size_t>(d)].depth);
      // The match ends at i, so "he" found at i = 2 in "she" starts at 2 + 1 - 2 = 1.
      const size_t start = i + 1 - len;
      // Lengths are held in 16 bits, so kMaxEntryBytes must not exceed 65535.
      longest[start] = std::max<uint16_t>(longest[start], static_cast<uint16_t>(len));
      any = true;
      if (d == 0) break;
    }
  }
  if (!any) return {};
  std::string out;
  out.reserve(name.size());
  for (size_t p = 0; p < name.size();) {
    if (longest[p]) {
      out.push_back('*');
      p += longest[p];
    } else {
      out.push_back(name[p++]);
    }
  }
  return out;
}

}  // namespace Tolvane
