/*
 * Fills a new set's slots through MakeTableStates on construction.
 */
#include "tables/table_set.h"

namespace Pellon {

TableSet::TableSet() { MakeTableStates(slots_); }

TableSet::~TableSet() = default;

}  // namespace Pellon
