#pragma once
// Errors the conversion helpers raise to their caller (a programming error on the caller's
// side, such as an argument of a type the protocol cannot carry). Index errors are
// std::out_of_range and kind mismatches engine::BadValueCast.
#include <stdexcept>

class NotSupportedError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};
