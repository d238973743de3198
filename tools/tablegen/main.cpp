// table-gen: reads the table schemas (*.tds) and the load-order file and writes, into an
// output folder, one header per schema file, the load lists and catalogue source, and one
// header-only fixture file per table.
//
// Schema lines:
//   # comment
//   table <File> key=<Column> [hasdata] [event] [pending] [row=ext] [table=ext:<header>] [bind=<Column>:<EntityClass>]
//         [rowinner=<Class>] [tableinner=<Class>]   (nested classes the hand-written parts define)
//     cols <Name>:<int|float|string|vector3> ...     (any number of cols lines)
// `pending`: only the key column is written yet; the other columns are cached as undeclared.
// Load-order file: sections [preload], [delay] and [none], one file name per line.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "write_if_changed.h"

namespace fs = std::filesystem;

namespace {

struct Col {
  std::string name, type;
};
struct Table {
  std::string file, family, key, bind, tableHeader, rowInner, tableInner;
  bool hasData = false, event = false, pending = false, rowExt = false, tableExt = false;
  std::vector<Col> cols;
  int line = 0;
  int slot = 0;  // its state's place in a TableSet: its index among all tables
};

int g_errors = 0;
void Error(const std::string& where, const std::string& what) {
  std::cerr << "table-gen: " << where << ": " << what << "\n";
  ++g_errors;
}

std::string ClassName(const std::string& file) {
  std::string c = file;
  if (!c.empty()) c[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(c[0])));
  return "TD" + c;
}

std::string Accessor(const std::string& col) {
  static const std::set<std::string> kKeywords = {"delete", "new", "default", "class", "int", "float", "switch",
                                                  "case", "operator", "template", "union", "namespace", "and", "or",
                                                  "not", "xor", "this", "auto", "register", "const", "do", "for",
                                                  "if", "else", "while", "return", "public", "private", "friend"};
  std::string a = col;
  if (!a.empty()) a[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(a[0])));
  if (kKeywords.count(a)) a += "_";
  return a;
}

std::string CppType(const std::string& t) {
  if (t == "int") return "int32_t";
  if (t == "float") return "float";
  if (t == "string") return "std::string";
  return "engine::Vector3";
}

std::string FileType(const std::string& t) { return t; }

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> w;
  for (std::string s; in >> s;) w.push_back(s);
  return w;
}

void ReadSchema(const fs::path& path, std::vector<Table>& tables) {
  std::ifstream in(path);
  if (!in) return Error(path.string(), "cannot read");
  std::string family = path.stem().string();
  int n = 0;
  for (std::string line; std::getline(in, line);) {
    ++n;
    std::string where = path.filename().string() + ":" + std::to_string(n);
    auto w = Words(line.substr(0, line.find('#')));
    if (w.empty()) continue;
    if (w[0] == "table") {
      if (w.size() < 2) {
        Error(where, "table without a name");
        continue;
      }
      Table t;
      t.file = w[1];
      t.family = family;
      t.line = n;
      for (size_t i = 2; i < w.size(); ++i) {
        const std::string& a = w[i];
        if (a.rfind("key=", 0) == 0) t.key = a.substr(4);
        else if (a == "hasdata") t.hasData = true;
        else if (a == "event") t.event = true;
        else if (a == "pending") t.pending = true;
        else if (a == "row=ext") t.rowExt = true;
        else if (a.rfind("table=ext:", 0) == 0) t.tableExt = true, t.tableHeader = a.substr(10);
        else if (a.rfind("bind=", 0) == 0) t.bind = a.substr(5);
        else if (a.rfind("rowinner=", 0) == 0) t.rowInner = a.substr(9);
        else if (a.rfind("tableinner=", 0) == 0) t.tableInner = a.substr(11);
        else Error(where, "unknown attribute " + a);
      }
      tables.push_back(t);
    } else if (w[0] == "cols") {
      if (tables.empty() || tables.back().family != family) {
        Error(where, "cols before any table");
        continue;
      }
      for (size_t i = 1; i < w.size(); ++i) {
        auto colon = w[i].find(':');
        std::string name = w[i].substr(0, colon);
        std::string type = colon == std::string::npos ? "" : w[i].substr(colon + 1);
        if (type != "int" && type != "float" && type != "string" && type != "vector3")
          Error(where, "column " + name + ": unknown type '" + type + "'");
        tables.back().cols.push_back({name, type});
      }
    } else {
      Error(where, "unknown line '" + w[0] + "'");
    }
  }
}

const Col* FindCol(const Table& t, const std::string& name) {
  for (auto& c : t.cols)
    if (c.name == name) return &c;
  return nullptr;
}

void Check(const Table& t) {
  std::string where = t.family + ".tds:" + std::to_string(t.line) + " " + t.file;
  std::set<std::string> seen;
  for (auto& c : t.cols)
    if (!seen.insert(c.name).second) Error(where, "column " + c.name + " declared twice");
  const Col* key = FindCol(t, t.key);
  if (!key) Error(where, "key column '" + t.key + "' is not declared");
  else if (key->type != "int" && key->type != "string") Error(where, "key column must be int or string");
  if (!t.bind.empty()) {
    auto colon = t.bind.find(':');
    const Col* b = FindCol(t, t.bind.substr(0, colon));
    if (!b || b->type != "int" || colon == std::string::npos) Error(where, "bind needs an int column and a class");
  }
}

std::string FamilyHeader(const std::string& family, const std::vector<const Table*>& tables) {
  std::ostringstream o;
  o << "#pragma once\n// Generated by table-gen from " << family << ".tds; do not edit.\n"
    << "#include <cstdint>\n#include <span>\n#include <string>\n\n#include \"tables/generated_table.h\"\n\n"
    << "namespace Pellon {\n";
  for (const Table* t : tables) {
    std::string cls = ClassName(t->file), cols = cls + "Cols";
    o << "\nclass " << cols << " : public GeneratedRow<" << cols << "> {\n public:\n";
    for (auto& c : t->cols) {
      bool big = c.type == "string" || c.type == "vector3";
      o << "  " << (big ? "const " + CppType(c.type) + "&" : CppType(c.type)) << " " << Accessor(c.name)
        << "() const { return m_" << c.name << "; }\n";
    }
    o << "\n  static std::span<const Column<" << cols << ">> Columns() {\n    static const Column<" << cols
      << "> k[] = {\n";
    for (auto& c : t->cols) o << "        {\"" << c.name << "\", &" << cols << "::m_" << c.name << "},\n";
    o << "    };\n    return k;\n  }\n\n protected:\n";
    for (auto& c : t->cols) o << "  " << CppType(c.type) << " m_" << c.name << "{};\n";
    o << "};\n\nstruct " << cls << "Traits {\n";
    const Col* key = FindCol(*t, t->key);
    bool strKey = key && key->type == "string";
    o << "  using Key = " << (strKey ? "std::string" : "int32_t") << ";\n"
      << "  static constexpr const char* kFile = \"" << t->file << "\";\n"
      << "  static constexpr const char* kRowClass = \"" << cls << "\";\n"
      << "  static constexpr const char* kTableClass = \"" << cls << "Table\";\n"
      << "  static constexpr bool kHasData = " << (t->hasData ? "true" : "false") << ";\n"
      << "  static constexpr bool kEvent = " << (t->event ? "true" : "false") << ";\n"
      << "  static constexpr int32_t kSlot = " << t->slot << ";\n"
      << "  static decltype(auto) KeyOf(const " << cols << "& r) { return r." << Accessor(t->key) << "(); }\n";
    if (!t->bind.empty()) {
      auto colon = t->bind.find(':');
      o << "  static void Bind(const " << cols << "& r) { EntityBinder::Bind(r." << Accessor(t->bind.substr(0, colon))
        << "(), EntityClass::" << t->bind.substr(colon + 1) << "); }\n";
    }
    o << "};\n";
    auto inner = [](const std::string& name) { return name.empty() ? std::string() : " public:\n  class " + name + ";\n"; };
    if (!t->rowExt) o << "\nclass " << cls << " : public " << cols << " {\n" << inner(t->rowInner) << "};\n";
    if (!t->tableExt)
      o << "\nclass " << cls << "Table : public GeneratedTable<" << cls << "Table, " << cls << ", " << cls
        << "Traits> {\n" << inner(t->tableInner) << "};\n";
  }
  o << "\n}  // namespace Pellon\n";
  return o.str();
}

std::string Fixture(const Table& t) {
  std::ostringstream o;
  for (size_t i = 0; i < t.cols.size(); ++i) o << (i ? "\t" : "") << t.cols[i].name;
  o << "\n";
  for (size_t i = 0; i < t.cols.size(); ++i) o << (i ? "\t" : "") << FileType(t.cols[i].type);
  o << "\n";
  for (size_t i = 0; i < t.cols.size(); ++i) o << (i ? "\t" : "") << t.cols[i].name;
  o << "\n";
  return o.str();
}

std::string MetaFn(const Table& t) { return "TableMeta_" + t.file; }

// Family names are file names; their functions need identifiers.
std::string Ident(std::string s) {
  for (char& c : s)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return s;
}

// The load lists; every descriptor comes from its family's source, so this file stays small.
std::string Registry(const std::vector<Table>& all, const std::map<std::string, std::vector<std::string>>& lists) {
  std::ostringstream o;
  o << "// Generated by table-gen; do not edit.\n#include \"tables/table_config.h\"\n#include \"tables/table_set.h\"\n\n"
    << "namespace Pellon {\n\n";
  for (auto& t : all) o << "const TDTableMetaData& " << MetaFn(t) << "();\n";
  std::set<std::string> families;
  for (auto& t : all) families.insert(t.family);
  for (auto& f : families) o << "std::span<const TableCatalogEntry> TableCatalog_" << Ident(f) << "();\n";
  auto list = [&](const char* fn, const std::string& section) {
    o << "\nconst std::vector<const TDTableMetaData*>& TableConfig::" << fn << "() {\n"
      << "  static const std::vector<const TDTableMetaData*> v = {\n";
    for (auto& name : lists.at(section)) o << "      &TableMeta_" << name << "(),\n";
    o << "  };\n  return v;\n}\n";
  };
  list("preLoadTableArray", "preload");
  list("delayLoadTableArray", "delay");
  o << "\nint32_t TableSlotCount() { return " << all.size() << "; }\n";
  for (auto& f : families)
    o << "void MakeTableStates_" << Ident(f) << "(std::vector<std::unique_ptr<TableSet::Slot>>& slots);\n";
  o << "\nvoid MakeTableStates(std::vector<std::unique_ptr<TableSet::Slot>>& slots) {\n"
    << "  slots.resize(" << all.size() << ");\n";
  for (auto& f : families) o << "  MakeTableStates_" << Ident(f) << "(slots);\n";
  o << "}\n";
  o << "\nstd::span<const TableCatalogEntry> TableCatalog() {\n  static const std::vector<TableCatalogEntry> all = [] {\n"
    << "    std::vector<TableCatalogEntry> v;\n";
  for (auto& f : families)
    o << "    for (auto& e : TableCatalog_" << Ident(f) << "()) v.push_back(e);\n";
  o << "    return v;\n  }();\n  return all;\n}\n\n}  // namespace Pellon\n";
  return o.str();
}

// One family's descriptors and catalogue entries.
std::string FamilySource(const std::string& family, const std::vector<const Table*>& tables,
                         const std::map<std::string, std::string>& listOf) {
  std::ostringstream o;
  o << "// Generated by table-gen from " << family << ".tds; do not edit.\n#include \"tables/table_config.h\"\n";
  std::set<std::string> headers;
  for (const Table* t : tables) headers.insert(t->tableExt ? t->tableHeader : "tables/gen/" + family + ".h");
  for (auto& h : headers) o << "#include \"" << h << "\"\n";
  o << "\nnamespace Pellon {\n\n";
  for (const Table* t : tables)
    o << "const TDTableMetaData& " << MetaFn(*t) << "() { return " << ClassName(t->file) << "Table::metaData(); }\n";
  o << "\nvoid MakeTableStates_" << Ident(family) << "(std::vector<std::unique_ptr<TableSet::Slot>>& slots) {\n";
  for (const Table* t : tables)
    o << "  slots[" << ClassName(t->file) << "Traits::kSlot] = " << ClassName(t->file) << "Table::MakeState();\n";
  o << "}\n";
  o << "\nstd::span<const TableCatalogEntry> TableCatalog_" << Ident(family) << "() {\n  static const TableCatalogEntry k[] = {\n";
  for (const Table* tp : tables) {
    const Table& t = *tp;
    std::string tc = ClassName(t.file) + "Table";
    const Col* key = FindCol(t, t.key);
    auto it = listOf.find(t.file);
    o << "      {\"" << t.file << "\", \"" << t.family << "\", \"" << t.key << "\", "
      << (key && key->type == "string" ? "true" : "false") << ", " << (t.hasData ? "true" : "false") << ", "
      << (t.event ? "true" : "false") << ", " << (t.pending ? "true" : "false") << ", \""
      << (it == listOf.end() ? "" : it->second) << "\",\n       {";
    for (size_t i = 0; i < t.cols.size(); ++i)
      o << (i ? ", " : "") << "{\"" << t.cols[i].name << "\", \"" << t.cols[i].type << "\"}";
    o << "},\n       [](std::string_view b) { " << tc << "::ParseText(b); }, [] { return " << tc
      << "::count(); }},\n";
  }
  o << "  };\n  return k;\n}\n\n}  // namespace Pellon\n";
  return o.str();
}

int Usage(std::ostream& out, int code) {
  out << "usage: table-gen --schema <dir> --load-order <file> --out <dir> [--fixtures <dir>]\n"
         "Generates the table classes, load lists and catalogue from the table schemas.\n";
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path schemaDir, loadOrder, out, fixtures;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&](fs::path& p) {
      if (i + 1 >= argc) return false;
      p = argv[++i];
      return true;
    };
    if (a == "--help" || a == "-h") return Usage(std::cout, 0);
    bool ok = a == "--schema"       ? next(schemaDir)
              : a == "--load-order" ? next(loadOrder)
              : a == "--out"        ? next(out)
              : a == "--fixtures"   ? next(fixtures)
                                    : (std::cerr << "table-gen: unknown option " << a << "\n", false);
    if (!ok) return Usage(std::cerr, 2);
  }
  if (schemaDir.empty() || loadOrder.empty() || out.empty()) return Usage(std::cerr, 2);

  std::vector<fs::path> files;
  for (auto& e : fs::directory_iterator(schemaDir))
    if (e.path().extension() == ".tds") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  std::vector<Table> tables;
  for (auto& f : files) ReadSchema(f, tables);
  std::cout << "table-gen: " << files.size() << " schema files, " << tables.size() << " tables\n";

  std::map<std::string, std::vector<std::string>> lists{{"preload", {}}, {"delay", {}}, {"none", {}}};
  {
    std::ifstream in(loadOrder);
    if (!in) Error(loadOrder.string(), "cannot read");
    std::string section;
    for (std::string line; std::getline(in, line);) {
      auto w = Words(line.substr(0, line.find('#')));
      if (w.empty()) continue;
      if (w[0].front() == '[') {
        section = w[0].substr(1, w[0].size() - 2);
        if (!lists.count(section)) Error(loadOrder.string(), "unknown section " + w[0]);
      } else if (lists.count(section)) {
        lists[section].push_back(w[0]);
      }
    }
  }

  std::map<std::string, const Table*> byFile;
  for (size_t i = 0; i < tables.size(); ++i) tables[i].slot = static_cast<int>(i);
  for (auto& t : tables) {
    Check(t);
    if (!byFile.emplace(t.file, &t).second) Error(t.family + ".tds", "table " + t.file + " declared twice");
  }
  for (const char* section : {"preload", "delay"})
    for (auto& name : lists[section])
      if (!byFile.count(name)) Error(loadOrder.filename().string(), std::string(section) + " table " + name + " has no schema");
  std::set<std::string> listed(lists["preload"].begin(), lists["preload"].end());
  listed.insert(lists["delay"].begin(), lists["delay"].end());
  for (auto& name : lists["none"])
    if (listed.count(name)) Error(loadOrder.filename().string(), "table " + name + " is in no list and in a list");
  for (auto& t : tables) {
    bool inNone = std::find(lists["none"].begin(), lists["none"].end(), t.file) != lists["none"].end();
    if (!listed.count(t.file) && !inNone) Error(t.family + ".tds", "table " + t.file + " is in no section of the load order");
  }
  if (g_errors) {
    std::cerr << "table-gen: " << g_errors << " errors, nothing written\n";
    return 1;
  }

  std::map<std::string, std::vector<const Table*>> families;
  for (auto& t : tables) families[t.family].push_back(&t);
  std::map<std::string, std::string> listOf;
  for (auto& [section, names] : lists)
    for (auto& n : names) listOf[n] = section;
  for (auto& [family, list] : families) {
    WriteIfChanged(out / "tables/gen" / (family + ".h"), FamilyHeader(family, list));
    WriteIfChanged(out / ("catalog_" + family + ".cpp"), FamilySource(family, list, listOf));
  }
  WriteIfChanged(out / "table_registry.cpp", Registry(tables, lists));
  if (!fixtures.empty())
    for (auto& t : tables) WriteIfChanged(fixtures / (t.file + ".txt"), Fixture(t));
  int pending = 0;
  for (auto& t : tables) pending += t.pending;
  if (pending) std::cout << "table-gen: " << pending << " tables have only their key column so far\n";
  std::cout << "table-gen: wrote " << families.size() << " headers, " << lists["preload"].size() << " pre-load and "
            << lists["delay"].size() << " delay entries\n";
  return 0;
}
