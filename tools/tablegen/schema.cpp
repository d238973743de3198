/*
 * Turns one schema file into Table records and supplies the string helpers for turning schema
 * names into C++ names. ReadSchema splits each line with Words, opens a record at a "table" line
 * and adds columns to the newest record at "cols" lines. Problems go to the caller's error
 * callback and reading goes on, so one run can report several; nothing is returned to signal
 * failure.
 */
#include "schema.h"

#include <cctype>
#include <fstream>
#include <set>
#include <sstream>

namespace tablegen {

std::vector<std::string> Words(const std::string& line) {
  // Without a '#', find gives npos and substr keeps the whole line. A '#' inside a word also
  // starts a comment: "Id:int#x" yields "Id:int".
  std::istringstream in(line.substr(0, line.find('#')));
  std::vector<std::string> w;
  for (std::string s; in >> s;) w.push_back(s);
  return w;
}

std::string Accessor(const std::string& col) {
  static const std::set<std::string> kKeywords = {"delete", "new", "default", "class", "int", "float", "switch",
                                                  "case", "operator", "template", "union", "namespace", "and", "or",
                                                  "not", "xor", "this", "auto", "register", "const", "do", "for",
                                                  "if", "else", "while", "return", "public", "private", "friend"};
  std::string a = col;
  if (!a.empty()) a[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(a[0])));
  // Tested after lowercasing, since that can create a keyword: "Default" becomes "default", then
  // "default_".
  if (kKeywords.count(a)) a += "_";
  return a;
}

std::string ClassName(const std::string& file) {
  std::string c = file;
  if (!c.empty()) c[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(c[0])));
  return "TD" + c;
}

std::string Ident(std::string s) {
  for (char& c : s)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return s;
}

void ReadSchema(const std::filesystem::path& path, std::vector<Table>& tables, const SchemaError& error) {
  std::ifstream in(path);
  if (!in) return error(path.string(), "cannot read");
  const std::string family = path.stem().string();
  // Tables from earlier files may already be in the vector; this index keeps a leading "cols" line
  // from extending one of them.
  const size_t first = tables.size();
  int n = 0;
  for (std::string line; std::getline(in, line);) {
    // Blank and comment lines count too, so reported positions match the file.
    ++n;
    const std::string where = path.filename().string() + ":" + std::to_string(n);
    auto w = Words(line);
    if (w.empty()) continue;
    if (w[0] == "table") {
      if (w.size() < 2) {
        error(where, "table without a name");
        continue;
      }
      Table t;
      t.file = w[1];
      t.family = family;
      t.line = n;
      for (size_t i = 2; i < w.size(); ++i) {
        const std::string& a = w[i];
        // rfind with position 0 can match only at the start, making it a prefix test.
        if (a.rfind("key=", 0) == 0) t.key = a.substr(4);
        else if (a == "hasdata") t.hasData = true;
        else if (a == "event") t.event = true;
        else if (a == "pending") t.pending = true;
        else if (a == "row=ext") t.rowExt = true;
        else if (a.rfind("table=ext:", 0) == 0) t.tableExt = true, t.tableHeader = a.substr(10);
        else if (a.rfind("bind=", 0) == 0) t.bind = a.substr(5);
        else if (a.rfind("rowinner=", 0) == 0) t.rowInner = a.substr(9);
        else if (a.rfind("tableinner=", 0) == 0) t.tableInner = a.substr(11);
        else error(where, "unknown attribute " + a);
      }
      tables.push_back(t);
    } else if (w[0] == "cols") {
      if (tables.size() == first) {
        error(where, "cols before any table");
        continue;
      }
      for (size_t i = 1; i < w.size(); ++i) {
        auto colon = w[i].find(':');
        // With no colon the whole word becomes the name, and the empty type is reported below.
        std::string name = w[i].substr(0, colon);
        std::string type = colon == std::string::npos ? "" : w[i].substr(colon + 1);
        if (type != "int" && type != "float" && type != "string" && type != "vector3")
          error(where, "column " + name + ": unknown type '" + type + "'");
        tables.back().cols.push_back({name, type});
      }
    } else {
      error(where, "unknown line '" + w[0] + "'");
    }
  }
  // Runs after the loop because a table's columns follow its key attribute. A key matching no
  // column leaves keyIsString untouched.
  for (size_t i = first; i < tables.size(); ++i)
    for (auto& c : tables[i].cols)
      if (c.name == tables[i].key) tables[i].keyIsString = c.type == "string";
}

}  // namespace tablegen
