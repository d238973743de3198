#pragma once

// The blocked-word rules written the slow and obvious way, as the reference that the
// filter's tests and benchmarks compare against.

#include <string>
#include <string_view>
#include <vector>

namespace Tolvane::reference {

// Stars each longest blocked word from left to right; empty when nothing was blocked.
inline std::string NaiveReplace(const std::vector<std::string>& words, std::string_view text) {
  std::string out;
  bool any = false;
  for (size_t p = 0; p < text.size();) {
    size_t best = 0;
    for (const auto& w : words)
      if (!w.empty() && w.size() > best && text.substr(p, w.size()) == w) best = w.size();
    if (best) {
      out.push_back('*');
      p += best;
      any = true;
    } else {
      out.push_back(text[p++]);
    }
  }
  return any ? out : std::string();
}

inline bool NaiveIsWord(const std::vector<std::string>& words, std::string_view text) {
  for (const auto& w : words)
    if (!w.empty() && text.find(w) != std::string_view::npos) return true;
  return false;
}

}  // namespace Tolvane::reference
