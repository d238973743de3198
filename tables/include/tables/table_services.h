#pragma once
// The tables' ports and registry of one client: the entity binder and the main-player reader
// that the layers above plug in, the source of the tables' random picks, and the schema-less
// tables by name. EntityBinder, TableRandom, MainPlayerProps and TDUniversallyTable::Find reach
// the instance installed for the thread (Tolvane::Current<TableServices>), else one the current
// world keeps for code without a game context; destroying it unplugs them all. Main thread of
// its client.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "tables/entity_binder.h"
#include "tables/table_cells.h"

namespace Pellon {

class TDUniversallyTable;

struct TableServices {
  EntityBinder::Binder entityBinder;
  TableRandom::Source random;
  // The main player's int property with a default; nullopt without a main player.
  std::function<std::optional<int32_t>(std::string_view name, int32_t defaultValue)> mainPlayer;
  // The first schema-less table made under each name that is still alive.
  std::map<std::string, TDUniversallyTable*, std::less<>> universally;

  // The installed instance, else the current world's (made on first use on its main thread);
  // a logic_error without either. For plugging in.
  static TableServices& Ensure();
  // As Ensure, but null without either.
  static TableServices* TryEnsure();
  // As Ensure, but never makes one: for reads and unplugging.
  static TableServices* Find();
};

}  // namespace Pellon
