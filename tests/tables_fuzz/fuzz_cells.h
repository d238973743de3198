#pragma once
// Fuzz input as table cells: the input's lines are the cells (tabs and carriage returns would
// change the table's shape, so they are dropped), and a one-row table text of string columns.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/world.h"
#include "tables/table_services.h"
#include "tables/table_set.h"

namespace tables_fuzz {

// A quiet world and one table set for the whole run, made on the first input: parses that
// raise their completion event dispatch it at once instead of queueing it for a frame that
// never runs, and the log lines of rejected cells go nowhere. Never destroyed, as the process
// ends with the run.
inline void QuietWorld() {
  static engine::World* world = [] {
    engine::World::Options o;
    o.echoConsole = false;
    auto* w = new engine::World(o);
    // The tables of the run, installed for good (static storage: nothing for a leak check).
    static Pellon::TableSet tables;
    static Tolvane::CurrentScope<Pellon::TableSet> tablesScope(tables);
    static Pellon::TableServices services;
    static Tolvane::CurrentScope<Pellon::TableServices> servicesScope(services);
    return w;
  }();
  (void)world;
}

inline std::vector<std::string> CellsOf(std::string_view bytes) {
  std::vector<std::string> cells(1);
  for (char c : bytes) {
    if (c == '\n') cells.emplace_back();
    else if (c != '\t' && c != '\r') cells.back() += c;
  }
  return cells;
}

// The cells of one fuzz input, taken round-robin: cell(i) is the input's line i modulo their
// count, so a target may ask for more cells than the input has. The first one made starts the
// quiet world: the tables log every rejected cell, and the input is all rejects.
class InputCells {
 public:
  InputCells(const uint8_t* data, size_t size) : cells_(CellsOf(Bytes(data, size))) { QuietWorld(); }
  const std::string& operator()(size_t i) const { return cells_[i % cells_.size()]; }

 private:
  static std::string_view Bytes(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
  }
  std::vector<std::string> cells_;
};

// An int key column (its cell 1), then string columns with the given cells.
inline std::string OneRowTable(std::string_view key, const std::vector<std::string>& names,
                               const std::vector<std::string>& cells) {
  std::string n(key), t = "int", row = "1";
  for (size_t i = 0; i < names.size(); ++i) {
    n += "\t" + names[i];
    t += "\tstring";
    row += "\t" + (i < cells.size() ? cells[i] : std::string());
  }
  return n + "\n" + t + "\n" + n + "\n" + row + "\n";
}

}  // namespace tables_fuzz
