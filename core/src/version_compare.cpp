/*
 * Compares versions of three dot-separated integers by number from the left, so 1.10.0 ranks above
 * 1.9.3; a text that does not parse makes the result 0.
 */
#include "core/version_compare.h"

#include <array>

#include "core/helper_parse.h"

namespace Tolvane {
namespace {

bool ThreePieces(std::string_view text, std::array<int32_t, 3>& out) {
  if (Helper::CountPieces(text, '.') != 3) return false;
  size_t k = 0;
  bool ok = true;
  // The count check above keeps k within the array.
  Helper::ForEachPiece(text, '.', [&](std::string_view p) { ok = ok && Helper::TryParseInt32(p, out[k++]); });
  return ok;
}

}  // namespace

int32_t CompareVersionTexts(std::string_view version1, std::string_view version2) {
  std::array<int32_t, 3> a{}, b{};
  if (!ThreePieces(version1, a) || !ThreePieces(version2, b)) return 0;
  for (size_t i = 0; i < 3; ++i)
    if (a[i] != b[i]) return a[i] > b[i] ? 1 : -1;
  return 0;
}

}  // namespace Tolvane
