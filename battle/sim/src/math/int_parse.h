#pragma once
// Integer text parsing shared by the math types' parsers: optional blanks around the number,
// an optional leading sign, then decimal digits (leading zeros allowed).
#include <cstdint>
#include <string_view>

namespace Quarrin::detail {

enum class IntParse { Ok, Malformed, OutOfRange };

IntParse ParseInt32(std::string_view text, int32_t& value);

// Throws FormatError (malformed) or std::out_of_range (outside int32) for a failed status.
void ThrowIntParse(IntParse status);

// The text without the blanks the integer parser skips.
std::string_view TrimBlanks(std::string_view text);

// An integer status in a parser's own status enum, which names Ok, BadInteger and
// IntegerOutOfRange.
template <class Status>
Status ToStatus(IntParse s) {
  switch (s) {
    case IntParse::Ok: return Status::Ok;
    case IntParse::Malformed: return Status::BadInteger;
    case IntParse::OutOfRange: return Status::IntegerOutOfRange;
  }
  return Status::BadInteger;
}

}  // namespace Quarrin::detail
