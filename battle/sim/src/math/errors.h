#pragma once
// Errors of the battle math types. The simulation itself never takes these paths: they mark
// programming errors of a caller (crossed bounds, undefined angles) or malformed text given to
// a throwing parser whose non-throwing sibling (TryParse) the callers normally use.
#include <stdexcept>
#include <string>

namespace Quarrin {

// Text that is not a number of the expected shape.
class FormatError : public std::runtime_error {
 public:
  explicit FormatError(const std::string& what) : std::runtime_error(what) {}
};

// An operation with no defined value for these operands (Atan2(0, 0), Asin outside [-1, 1]).
class NotSupportedError : public std::logic_error {
 public:
  NotSupportedError() : std::logic_error("Not supported") {}
};

}  // namespace Quarrin
