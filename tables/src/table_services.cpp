/*
 * Reaches the TableServices object through the core helpers: Ensure gives a reference, the other
 * two a pointer.
 */
#include "tables/table_services.h"

#include "core/world_owned.h"

namespace Pellon {

TableServices& TableServices::Ensure() { return Tolvane::CurrentOrWorld<TableServices>(); }

TableServices* TableServices::TryEnsure() { return Tolvane::TryCurrentOrWorld<TableServices>(); }

TableServices* TableServices::Find() { return Tolvane::FindCurrentOrWorld<TableServices>(); }

}  // namespace Pellon
