#include "math/int_parse.h"

#include <stdexcept>

#include "math/errors.h"

namespace Quarrin::detail {

namespace {
bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
}  // namespace

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

IntParse ParseInt32(std::string_view text, int32_t& value) {
  text = TrimBlanks(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return IntParse::Malformed;
  // Accumulate the magnitude; anything past 2^31 is out of range, but the remaining characters
  // must still be digits for the text to count as a number at all.
  uint64_t magnitude = 0;
  bool tooLarge = false;
  for (char c : text) {
    if (c < '0' || c > '9') return IntParse::Malformed;
    if (!tooLarge) {
      magnitude = magnitude * 10 + static_cast<uint64_t>(c - '0');
      if (magnitude > (uint64_t{1} << 31)) tooLarge = true;
    }
  }
  if (tooLarge || (!negative && magnitude > static_cast<uint64_t>(INT32_MAX))) return IntParse::OutOfRange;
  value = negative ? static_cast<int32_t>(-static_cast<int64_t>(magnitude)) : static_cast<int32_t>(magnitude);
  return IntParse::Ok;
}

void ThrowIntParse(IntParse status) {
  if (status == IntParse::Malformed) throw FormatError("Invalid integer");
  if (status == IntParse::OutOfRange) throw std::out_of_range("Integer out of range");
}

}  // namespace Quarrin::detail
