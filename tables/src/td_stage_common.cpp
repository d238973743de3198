/*
 * Converts cell text to numbers and throws a TableParseError naming the column when the text does
 * not fit, so callers get a real value and never a silent default.
 */
#include "tables/td_stage_common.h"

#include <cmath>

#include "core/helper_parse.h"
#include "engine/format.h"

namespace Pellon {

namespace Strict {

int32_t Int32(std::string_view text, std::string_view column) {
  int32_t v = 0;
  if (!Helper::TryParseInt32(text, v))
    throw TableParseError(engine::Format("'{0}' is not a 32-bit integer", std::string(text)), std::string(column));
  return v;
}

uint32_t UInt32(std::string_view text, std::string_view column) {
  uint32_t v = 0;
  if (!Helper::TryParseUInt32(text, v))
    throw TableParseError(engine::Format("'{0}' is not an unsigned 32-bit integer", std::string(text)),
                          std::string(column));
  return v;
}

double Double(std::string_view text, std::string_view column) {
  double v = 0;
  // The finite check turns away infinity and NaN, which would otherwise spread through later
  // arithmetic.
  if (!Helper::TryParseDouble(text, v) || !std::isfinite(v))
    throw TableParseError(engine::Format("'{0}' is not a finite number", std::string(text)), std::string(column));
  return v;
}

// The index counts from 0 but the message from 1: index 2 on a two-piece cell reports piece 3. The
// returned reference points into pieces, which must outlive it.
const std::string& Piece(const std::vector<std::string>& pieces, size_t index, std::string_view column) {
  if (index >= pieces.size())
    throw TableParseError(engine::Format("missing piece {0} (the cell has {1})", static_cast<int32_t>(index + 1),
                                         static_cast<int32_t>(pieces.size())),
                          std::string(column));
  return pieces[index];
}

}  // namespace Strict

}  // namespace Pellon
