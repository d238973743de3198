#pragma once
// The table schemas (*.tds) as both table generators read them.
//
//   # comment
//   table <File> key=<Column> [hasdata] [event] [pending] [row=ext] [table=ext:<header>] [bind=<Column>:<EntityClass>]
//         [rowinner=<Class>] [tableinner=<Class>]   (nested classes the hand-written parts define)
//     cols <Name>:<int|float|string|vector3> ...     (any number of cols lines)
// `pending`: only the key column is written yet; the other columns are cached as undeclared.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tablegen {

struct Col {
  std::string name, type;
};

struct Table {
  std::string file, family, key, bind, tableHeader, rowInner, tableInner;
  bool hasData = false, event = false, pending = false, rowExt = false, tableExt = false;
  bool keyIsString = false;  // its key column is declared a string
  std::vector<Col> cols;
  int line = 0;  // of its `table` line
  int slot = 0;  // its state's place in a TableSet: its index among all tables
};

// Reports a fault at "<file>:<line>".
using SchemaError = std::function<void(const std::string& where, const std::string& what)>;

// Appends the tables of one schema file (its family is the file's stem).
void ReadSchema(const std::filesystem::path& path, std::vector<Table>& tables, const SchemaError& error);

// The words of a line before any '#'.
std::vector<std::string> Words(const std::string& line);
// The row's accessor of a column: its first letter lowered, a C++ keyword given a trailing '_'.
std::string Accessor(const std::string& col);
// "TD" and the file name with its first letter raised.
std::string ClassName(const std::string& file);
// A name with every character that cannot be in an identifier made '_'.
std::string Ident(std::string s);

}  // namespace tablegen
