// Any word list (the bytes before the first 0x01) and any text (the rest) give the same answers
// as the naive rule, and a starred text never longer than the text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ui/shielded_word_data.h"

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}

std::string NaiveReplace(const std::vector<std::string>& words, std::string_view text) {
  std::string out;
  bool any = false;
  for (size_t p = 0; p < text.size();) {
    size_t best = 0;
    for (const auto& w : words)
      if (!w.empty() && w.size() > best && text.substr(p, w.size()) == w) best = w.size();
    if (best) out.push_back('*'), p += best, any = true;
    else out.push_back(text[p++]);
  }
  return any ? out : std::string();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  const size_t cut = all.find('\x01');
  const std::string_view list = all.substr(0, cut);
  const std::string_view text = cut == std::string_view::npos ? std::string_view() : all.substr(cut + 1);
  static Tolvane::ShieldedWordData filter;  // static: nothing left on the heap for the leak check
  filter.Check(list);
  const std::string starred = filter.Replace(text);
  Check(starred.size() <= text.size());
  Check(filter.IsWord(text) == !starred.empty());
  Check(starred == NaiveReplace(filter.GetWords(), text));
  return 0;
}
