#pragma once
// Composite formatting: "{index[,alignment][:fmt]}", "{{" and "}}" for braces.
// Number formats (invariant culture: "," groups, "." decimals): D[n], X[n]/x[n], F[n], N[n],
// P[n], E[n], G[n]. Anything else gives the value's plain text.
// Percent layout: the number, a blank, "%" ("{0:P}" of 0.57 is "57.00 %"), as the invariant
// culture writes it; every percent text of the client comes from here.
#include <optional>
#include <string>
#include <string_view>

#include "engine/value.h"

namespace engine {

// Formats one value with a format string ("" for the plain text).
std::string FormatValue(const Value& v, std::string_view fmt);

// Malformed formats (an unclosed brace, an index past the arguments) give nullopt; `error`,
// when given, then receives the reason.
std::optional<std::string> TryFormatComposite(std::string_view format, const ValueList& args,
                                              std::string* error = nullptr);

// As TryFormatComposite, but a malformed format comes back unchanged.
std::string FormatComposite(std::string_view format, const ValueList& args);

template <class... A>
std::string Format(std::string_view format, A&&... args) {
  return FormatComposite(format, ValueList{Value(std::forward<A>(args))...});
}

}  // namespace engine
