#pragma once
// Fuzz input as table cells: the input's lines are the cells (tabs and carriage returns would
// change the table's shape, so they are dropped), and a one-row table text of string columns.
#include <string>
#include <string_view>
#include <vector>

namespace tables_fuzz {

inline std::vector<std::string> CellsOf(std::string_view bytes) {
  std::vector<std::string> cells(1);
  for (char c : bytes) {
    if (c == '\n') cells.emplace_back();
    else if (c != '\t' && c != '\r') cells.back() += c;
  }
  return cells;
}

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
