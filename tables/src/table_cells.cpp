#include "tables/table_cells.h"

#include <string>

#include "core/helper_parse.h"
#include "engine/random.h"
#include "engine/world.h"
#include "tables/table_services.h"

namespace Pellon {
namespace {

[[noreturn]] void Fail(std::string_view text, const char* what, std::string_view column) {
  throw CellFormatError("'" + std::string(text) + "' is not " + what, std::string(column));
}

}  // namespace

int32_t StrictInt32(std::string_view text, std::string_view column) {
  int32_t v = 0;
  if (!Helper::TryParseInt32(text, v)) Fail(text, "a 32-bit integer", column);
  return v;
}

uint32_t StrictUInt32(std::string_view text, std::string_view column) {
  uint32_t v = 0;
  if (!Helper::TryParseUInt32(text, v)) Fail(text, "an unsigned 32-bit integer", column);
  return v;
}

float StrictFloat(std::string_view text, std::string_view column) {
  float v = 0;
  if (!Helper::TryParseFloat(text, v)) Fail(text, "a number", column);
  return v;
}

void TableRandom::Install(Source source) {
  // Plugging in needs an owner; unplugging where there is none has nothing to do.
  if (source) TableServices::Ensure().random = std::move(source);
  else if (TableServices* services = TableServices::Find()) services->random = nullptr;
}

int32_t TableRandom::Index(int32_t n) {
  if (n <= 0) return 0;
  int32_t i = 0;
  TableServices* services = TableServices::Find();
  if (services && services->random) i = services->random(n);
  else if (auto* world = engine::World::TryCurrent()) i = world->random().Int(0, n);
  // A source that answers out of range picks the first entry rather than reading past the end.
  return i >= 0 && i < n ? i : 0;
}

}  // namespace Pellon
