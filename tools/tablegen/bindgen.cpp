// table-bindgen: writes the script bindings of every config table, one source file per schema
// file, from the table schemas (*.tds, read as table-gen reads them) and the binding
// declarations beside them (*.tdb).
//
// Every table gets its look-up by key, its row list, HasData where the schema says `hasdata`,
// its row count and one read-only getter per column, which is also a read-only field of the
// row's handle (`Pellon.TDHero.quality(row)` and `row.quality`); row members are also reached
// as methods of the handle (`row:GetArmyType(1)`). A declaration file names the hand-written
// parts that scripts also reach:
//   table <File>
//     query <Name> ...     static operations of the table class (an overloaded one binds every
//                          form, told apart by the number of arguments)
//     member <Name> ...    operations and derived members of the row class
//     record <Class> <field> ...  a record a query returns, crossing as a Lua table of those
//                          fields (Class as named inside namespace Pellon, e.g. TDXTable::Item)
// A declared name that the table's hand-written header does not define is refused, so is a
// declaration of a table without hand-written parts.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "schema.h"
#include "write_if_changed.h"

namespace fs = std::filesystem;

namespace {

using tablegen::Accessor;
using tablegen::Ident;
using tablegen::Words;

struct Record {
  std::string cls;
  std::vector<std::string> fields;
};

// A declared static query; an overloaded one lists each form's parameter types.
struct Query {
  std::string name;
  std::vector<std::vector<std::string>> forms;  // empty: one form, bound as it is
};

// A schema's table with the hand-written parts its declarations bind.
struct Table : tablegen::Table {
  std::vector<Query> queries;
  std::vector<std::string> members;
  std::vector<Record> records;
};

int g_errors = 0;
void Error(const std::string& where, const std::string& what) {
  std::cerr << "table-bindgen: " << where << ": " << what << "\n";
  ++g_errors;
}

std::string Cap(std::string s) {
  if (!s.empty()) s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
  return s;
}
std::string Lower(std::string s) {
  if (!s.empty()) s[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[0])));
  return s;
}

// The body of the definition of class `name` in `text` (empty when the text defines none).
std::string ClassBody(const std::string& text, const std::string& name) {
  const std::string head = "class " + name;
  for (size_t at = text.find(head); at != std::string::npos; at = text.find(head, at + 1)) {
    const size_t end = at + head.size();
    if (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_')) continue;
    const size_t brace = text.find('{', end), semi = text.find(';', end);
    if (brace == std::string::npos || semi < brace) continue;  // a forward declaration
    int depth = 0;
    for (size_t i = brace; i < text.size(); ++i) {
      if (text[i] == '{') ++depth;
      else if (text[i] == '}' && --depth == 0) return text.substr(brace, i - brace + 1);
    }
  }
  return {};
}

bool DeclaresFunction(const std::string& body, const std::string& fn) {
  for (size_t at = body.find(fn); at != std::string::npos; at = body.find(fn, at + 1)) {
    const char before = at ? body[at - 1] : ' ';
    if (std::isalnum(static_cast<unsigned char>(before)) || before == '_' || before == '~') continue;
    size_t i = at + fn.size();
    while (i < body.size() && body[i] == ' ') ++i;
    if (i < body.size() && body[i] == '(') return true;
  }
  return false;
}

std::string Trim(const std::string& t) {
  const size_t a = t.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return {};
  return t.substr(a, t.find_last_not_of(" \t\r\n") - a + 1);
}

// The parameter types of every declaration of `fn` in a class body (names and defaults
// left out): "int32_t type, int32_t level" gives {"int32_t", "int32_t"}.
std::vector<std::vector<std::string>> ParameterLists(const std::string& classBody, const std::string& fn) {
  std::string body;  // without comments, which may name the function too
  for (size_t i = 0; i < classBody.size(); ++i) {
    if (classBody.compare(i, 2, "//") == 0) {
      i = classBody.find('\n', i);
      if (i == std::string::npos) break;
    }
    body += classBody[i];
  }
  std::vector<std::vector<std::string>> out;
  for (size_t at = body.find(fn); at != std::string::npos; at = body.find(fn, at + 1)) {
    const char before = at ? body[at - 1] : ' ';
    if (std::isalnum(static_cast<unsigned char>(before)) || before == '_' || before == '~') continue;
    // A declaration has its result type before the name; a call in an inline body does not.
    const std::string lead = Trim(body.substr(0, at));
    if (lead.empty() || lead.back() == '.' || lead.back() == '(' || lead.back() == ',' || lead.back() == '=' ||
        (lead.back() == '>' && lead.size() > 1 && lead[lead.size() - 2] == '-') ||
        (lead.size() >= 6 && lead.compare(lead.size() - 6, 6, "return") == 0))
      continue;
    size_t i = at + fn.size();
    while (i < body.size() && body[i] == ' ') ++i;
    if (i >= body.size() || body[i] != '(') continue;
    std::vector<std::string> params;
    std::string cur;
    int depth = 0;
    for (++i; i < body.size(); ++i) {
      const char c = body[i];
      if (depth == 0 && (c == ',' || c == ')')) {
        std::string p = Trim(cur.substr(0, cur.find('=')));
        // The last word is the parameter's name when a type comes before it ("std::string_view"
        // alone ends in a word after "::", which is the type's own).
        size_t end = p.size();
        while (end > 0 && (std::isalnum(static_cast<unsigned char>(p[end - 1])) || p[end - 1] == '_')) --end;
        const std::string head = Trim(p.substr(0, end));
        if (end < p.size() && !head.empty() && head.back() != ':') p = head;
        if (!p.empty()) params.push_back(p);
        cur.clear();
        if (c == ')') break;
        continue;
      }
      if (c == '<' || c == '(') ++depth;
      if (c == '>' || c == ')') --depth;
      cur += c;
    }
    out.push_back(std::move(params));
  }
  return out;
}

// A data member `field` declared in a class body (followed by an initialiser, a brace or the end).
bool DeclaresField(const std::string& body, const std::string& field) {
  for (size_t at = body.find(field); at != std::string::npos; at = body.find(field, at + 1)) {
    const char before = at ? body[at - 1] : ' ';
    if (std::isalnum(static_cast<unsigned char>(before)) || before == '_' || before == ':' || before == '.') continue;
    size_t i = at + field.size();
    while (i < body.size() && body[i] == ' ') ++i;
    if (i < body.size() && (body[i] == '=' || body[i] == ';' || body[i] == '{')) return true;
  }
  return false;
}

void ReadDeclarations(const fs::path& path, std::map<std::string, Table*>& byFile, const fs::path& headers) {
  std::ifstream in(path);
  if (!in) return Error(path.string(), "cannot read");
  Table* cur = nullptr;
  int n = 0;
  for (std::string line; std::getline(in, line);) {
    ++n;
    const std::string where = path.filename().string() + ":" + std::to_string(n);
    auto w = Words(line);
    if (w.empty()) continue;
    if (w[0] == "table") {
      cur = nullptr;
      if (w.size() != 2) {
        Error(where, "'table' takes one table file name");
        continue;
      }
      auto it = byFile.find(w[1]);
      if (it == byFile.end()) {
        Error(where, "table " + w[1] + " has no schema");
        continue;
      }
      cur = it->second;
      if (!cur->tableExt) {
        Error(where, "table " + w[1] + " has no hand-written parts to bind");
        cur = nullptr;
      }
      continue;
    }
    if (w[0] != "query" && w[0] != "member" && w[0] != "record") {
      Error(where, "unknown line '" + w[0] + "'");
      continue;
    }
    if (!cur) {
      Error(where, "'" + w[0] + "' outside a known table");
      continue;
    }
    std::ifstream h(headers / cur->tableHeader, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(h)), std::istreambuf_iterator<char>());
    if (!h) {
      Error(where, "cannot read " + cur->tableHeader);
      continue;
    }
    if (w[0] == "record") {
      if (w.size() < 3) {
        Error(where, "'record' takes a class and its fields");
        continue;
      }
      const size_t colons = w[1].rfind("::");
      const std::string name = colons == std::string::npos ? w[1] : w[1].substr(colons + 2);
      const std::string body = ClassBody(text, name);
      if (body.empty()) {
        Error(where, cur->tableHeader + " defines no class " + name);
        continue;
      }
      Record r{w[1], {}};
      for (size_t i = 2; i < w.size(); ++i) {
        if (!DeclaresField(body, w[i])) Error(where, name + " declares no field " + w[i] + " in " + cur->tableHeader);
        else r.fields.push_back(w[i]);
      }
      cur->records.push_back(std::move(r));
      continue;
    }
    const std::string cls = "TD" + Cap(cur->file) + (w[0] == "query" ? "Table" : "");
    const std::string body = ClassBody(text, cls);
    for (size_t i = 1; i < w.size(); ++i) {
      if (!DeclaresFunction(body, w[i])) {
        Error(where, cls + " declares no " + w[0] + " " + w[i] + " in " + cur->tableHeader);
        continue;
      }
      if (w[0] == "member") {
        cur->members.push_back(w[i]);
        continue;
      }
      Query q{w[i], {}};
      auto forms = ParameterLists(body, w[i]);
      if (forms.size() > 1) {
        // Scripts reach the forms by their argument count, so no two may share one.
        std::set<size_t> counts;
        for (auto& f : forms)
          if (!counts.insert(f.size()).second)
            Error(where, cls + "::" + w[i] + " has two forms of " + std::to_string(f.size()) +
                             " parameters; scripts could not tell them apart");
        q.forms = std::move(forms);
      }
      cur->queries.push_back(std::move(q));
    }
  }
}

std::string FamilySource(const std::string& family, const std::vector<const Table*>& tables) {
  std::ostringstream o;
  o << "// Generated by table-bindgen from " << family << ".tds; do not edit.\n"
    << "#include \"client_script/table_binding_support.h\"\n";
  std::set<std::string> headers;
  for (const Table* t : tables) headers.insert(t->tableExt ? t->tableHeader : "tables/gen/" + family + ".h");
  for (auto& h : headers) o << "#include \"" << h << "\"\n";
  o << "\nnamespace Tolvane::Script {\n";
  for (const Table* t : tables)
    for (const Record& r : t->records) {
      o << "\ntemplate <> struct tablebind::RecordFields<Pellon::" << r.cls << "> {\n"
        << "  static void Fill(const Pellon::" << r.cls << "& r, script::TableCopy& t) {\n";
      for (auto& f : r.fields)
        o << "    t.entries.emplace_back(engine::Value(\"" << f << "\"), tablebind::CellValue(r." << f << "));\n";
      o << "  }\n};\n";
    }
  o << "\nvoid RegisterTableBindings_" << Ident(family) << "(BindingTable& t) {\n"
    << "  using namespace Pellon;\n";
  for (const Table* t : tables) {
    const std::string row = "TD" + Cap(t->file), table = row + "Table";
    o << "  {\n    auto c = t.Class(\"Pellon." << table << "\");\n"
      << "    BindTableLookups<" << table << ", " << row << ">(c, \"" << row << "\");\n";
    if (t->hasData) o << "    BindHasData<" << table << ">(c);\n";
    for (auto& q : t->queries) {
      if (q.forms.empty()) {
        o << "    c.Function(\"" << q.name << "\", Static(&" << table << "::" << q.name << "));\n";
        continue;
      }
      o << "    c.Overloads(\"" << q.name << "\"";
      for (auto& f : q.forms) {
        o << ",\n                Static(OverloadOf<";
        for (size_t i = 0; i < f.size(); ++i) o << (i ? ", " : "") << f[i];
        o << ">::Of(&" << table << "::" << q.name << "))";
      }
      o << ");\n";
    }
    o << "    auto r = t.Class(\"Pellon." << row << "\");\n"
      << "    static const std::string row = \"" << row << "\";\n";
    for (auto& col : t->cols)
      o << "    BindColumn<" << row << ", &" << row << "::" << Accessor(col.name) << ">(r, row, \"" << Lower(col.name)
        << "\");\n";
    for (auto& m : t->members) o << "    r.Function(\"" << m << "\", OnRow<" << row << ">(&" << row << "::" << m << "));\n";
    o << "  }\n";
  }
  o << "}\n\n}  // namespace Tolvane::Script\n";
  return o.str();
}

std::string AllSource(const std::vector<std::string>& families, size_t tables) {
  std::ostringstream o;
  o << "// Generated by table-bindgen; do not edit.\n#include \"client_script/bindings.h\"\n\n"
    << "namespace Tolvane::Script {\n\n";
  for (auto& f : families) o << "void RegisterTableBindings_" << Ident(f) << "(BindingTable& t);\n";
  o << "\n// The " << tables << " tables of " << families.size() << " schema files.\n"
    << "void RegisterGeneratedTableBindings(BindingTable& t) {\n";
  for (auto& f : families) o << "  RegisterTableBindings_" << Ident(f) << "(t);\n";
  o << "}\n\n}  // namespace Tolvane::Script\n";
  return o.str();
}

int Usage(std::ostream& out, int code) {
  out << "usage: table-bindgen --schema <dir> --headers <dir> --out <dir>\n"
         "Writes the script bindings of every config table from the table schemas (*.tds) and\n"
         "the binding declarations beside them (*.tdb); --headers is the folder the hand-written\n"
         "table headers' include paths start from.\n";
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path schemaDir, headers, out;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&](fs::path& p) {
      if (i + 1 >= argc) return false;
      p = argv[++i];
      return true;
    };
    if (a == "--help" || a == "-h") return Usage(std::cout, 0);
    bool ok = a == "--schema"    ? next(schemaDir)
              : a == "--headers" ? next(headers)
              : a == "--out"     ? next(out)
                                 : (std::cerr << "table-bindgen: unknown option " << a << "\n", false);
    if (!ok) return Usage(std::cerr, 2);
  }
  if (schemaDir.empty() || headers.empty() || out.empty()) return Usage(std::cerr, 2);

  std::vector<fs::path> schemas, decls;
  std::error_code ec;
  for (auto& e : fs::directory_iterator(schemaDir, ec)) {
    if (e.path().extension() == ".tds") schemas.push_back(e.path());
    if (e.path().extension() == ".tdb") decls.push_back(e.path());
  }
  if (ec) {
    std::cerr << "table-bindgen: " << schemaDir.string() << ": " << ec.message() << "\n";
    return 1;
  }
  std::sort(schemas.begin(), schemas.end());
  std::sort(decls.begin(), decls.end());
  std::vector<tablegen::Table> schema;
  for (auto& f : schemas) tablegen::ReadSchema(f, schema, Error);
  std::vector<Table> tables;
  for (auto& t : schema) tables.push_back(Table{t, {}, {}, {}});
  std::map<std::string, Table*> byFile;
  for (auto& t : tables) byFile.emplace(t.file, &t);
  for (auto& f : decls) ReadDeclarations(f, byFile, headers);
  if (g_errors) {
    std::cerr << "table-bindgen: " << g_errors << " errors, nothing written\n";
    return 1;
  }

  std::map<std::string, std::vector<const Table*>> families;
  for (auto& t : tables) families[t.family].push_back(&t);
  std::vector<std::string> names;
  size_t queries = 0;
  for (auto& [family, list] : families) {
    names.push_back(family);
    for (const Table* t : list) queries += t->queries.size() + t->members.size();
    WriteIfChanged(out / ("bind_" + family + ".cpp"), FamilySource(family, list));
  }
  WriteIfChanged(out / "bind_all.cpp", AllSource(names, tables.size()));
  std::cout << "table-bindgen: " << tables.size() << " tables of " << families.size() << " schema files, " << queries
            << " hand-written operations bound\n";
  return 0;
}
