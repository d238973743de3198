/*
 * Builds table texts from the columns of a catalogue entry and feeds them to that table's parser.
 * A cell not given becomes empty for a string column and "1" for any other type. The loaders
 * return false when no entry has the file name.
 */
#include "tables/table_testing.h"

namespace Pellon {

std::string OneRowTableText(const TableCatalogEntry& table, std::initializer_list<TableCell> cells) {
  std::string text;
  // Three header lines: names, types, names again. Columns id (int) and name (string) give "id
  // name", "int string", "id name", split by tabs.
  for (int line = 0; line < 3; ++line) {
    for (size_t i = 0; i < table.columns.size(); ++i) {
      if (i) text += '\t';
      text += line == 1 ? table.columns[i].type : table.columns[i].name;
    }
    text += '\n';
  }
  for (size_t i = 0; i < table.columns.size(); ++i) {
    const auto& c = table.columns[i];
    const std::string* given = nullptr;
    // The search runs on after a match, so the last of several cells with one name wins.
    for (const auto& cell : cells)
      if (cell.first == c.name) given = &cell.second;
    if (i) text += '\t';
    text += given ? *given : c.type == "string" ? "" : "1";
  }
  return text + '\n';
}

bool LoadOneRowTable(std::string_view file, std::initializer_list<TableCell> cells) {
  for (const auto& e : TableCatalog()) {
    if (e.file != file) continue;
    e.parseText(OneRowTableText(e, cells));
    return true;
  }
  return false;
}

bool LoadTableRows(std::string_view file, const std::vector<std::vector<TableCell>>& rows) {
  for (const auto& e : TableCatalog()) {
    if (e.file != file) continue;
    std::string text;
    for (const auto& row : rows) {
      std::initializer_list<TableCell> none{};
      std::string one = OneRowTableText(e, none);
      // Header lines once, then each row's own line.
      if (text.empty()) {
        size_t cut = 0;
        // Each step moves just past the next line feed; after three, `cut` is the length of the
        // header.
        for (int i = 0; i < 3; ++i) cut = one.find('\n', cut) + 1;
        text = one.substr(0, cut);
      }
      std::string line;
      for (const auto& c : e.columns) {
        if (!line.empty()) line += '\t';
        const std::string* given = nullptr;
        for (const auto& cell : row)
          if (cell.first == c.name) given = &cell.second;
        line += given ? *given : c.type == "string" ? "" : "1";
      }
      text += line + '\n';
    }
    e.parseText(text);
    return true;
  }
  return false;
}

}  // namespace Pellon
