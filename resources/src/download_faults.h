#pragma once
// What the downloaders do about faults that persist: wait longer after each failure in a row,
// and say why once, when a cause starts, instead of once per retry.
#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace Tolvane {

// Delay before the next attempt after `failuresInARow` failures: 1 s, 2 s, 4 s ... up to 30 s.
// The first retry keeps the plain one-second wait.
constexpr int64_t kRetryFirstMillis = 1000;
constexpr int64_t kRetryMaxMillis = 30000;
constexpr int64_t RetryDelayMillis(int32_t failuresInARow) {
  if (failuresInARow <= 1) return kRetryFirstMillis;
  const int32_t doublings = std::min(failuresInARow - 1, 15);
  return std::min(kRetryFirstMillis << doublings, kRetryMaxMillis);
}

// Control characters (and the backslash) of outside text as escapes, so that a file name or a
// server's answer cannot forge or split log lines.
std::string EscapeControl(std::string_view text);

// Warnings for causes of failure (a kind of error from one mirror), each logged when it starts;
// further reports of an active cause stay quiet until a success from that mirror ends it.
class FaultLog {
 public:
  explicit FaultLog(std::string tag) : tag_(std::move(tag)) {}
  // `file` and `mirror` come from outside and are escaped, as is `detail`.
  void Report(std::string_view cause, std::string_view file, std::string_view mirror, std::string_view detail);
  // Logs `text` (escaped) once for `key` until Clear of the same mirror or ClearAll.
  void Note(std::string_view key, std::string_view mirror, std::string_view text);
  // Ends the causes of a mirror, but for `except` (a cause that a plain success does not disprove).
  void Clear(std::string_view mirror, std::string_view except = {});
  void ClearAll() { active_.clear(); }

 private:
  std::string tag_;
  std::set<std::pair<std::string, std::string>> active_;  // (mirror, cause)
};

}  // namespace Tolvane
