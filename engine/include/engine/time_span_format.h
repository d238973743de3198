#pragma once
// Time spans in composite formats: "{0:hh\:mm\:ss}" and the like, with the custom specifiers
// d..dddddddd (days), h/hh (hours of the day), m/mm, s/ss, f..fffffff (fractions), "\x" and
// quoted literals. Text outside the braces is copied; "{{" and "}}" are braces.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Formats `ms` milliseconds (negative spans show a leading "-" only with the "c" default);
// nullopt for a malformed format. "{0}" alone gives the constant form "[-][d.]hh:mm:ss[.fff]".
std::optional<std::string> TryFormatTimeSpan(std::string_view format, int64_t ms);
// As above; a malformed format comes back unchanged.
std::string FormatTimeSpan(std::string_view format, int64_t ms);

}  // namespace engine
