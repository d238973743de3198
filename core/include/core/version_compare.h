#pragma once
// The application version rule: "major.minor.patch" compared piece by piece as 32-bit
// decimal integers (AppConfigManager::CheckVersion answers with it).
#include <cstdint>
#include <string_view>

namespace Tolvane {

// 1 when version1 is newer, -1 when older, 0 when equal. A text that is not exactly three
// "."-separated decimal numbers (a piece such as "2b" or "" included) compares as equal, so
// a malformed version never asks for an update.
int32_t CompareVersionTexts(std::string_view version1, std::string_view version2);

}  // namespace Tolvane
