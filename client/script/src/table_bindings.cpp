// The config tables' script surface: the generated bindings of every table, the table
// manager's load, the const slots, the schema-less table and the table-file cursor.
#include <cctype>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "client_script/table_binding_support.h"
#include "client_script/type_names.h"
#include "tables/const_type.h"
#include "tables/data_stream_reader.h"
#include "tables/generated_table.h"
#include "tables/table_mgr.h"
#include "tables/td_rpg_army_position.h"
#include "tables/td_universally.h"

namespace Tolvane::Script {

// Gives scripts typed access to the config tables. RegisterTableBindings makes one BindingTable
// and fills it with the generated table bindings, the const slots and the hand-written classes.
// The tablebind helpers check a key or row argument and turn a C++ type into its script name.
// Objects made by scripts are held by shared pointer and go through Need, while the single table
// manager goes through Manager, so a missing object ends as a script error in both cases.
void RegisterGeneratedTableBindings(BindingTable& t);

namespace tablebind {

namespace {
// The count in the text is fixed at one, so this fits only the helpers below that take a single
// key or row.
std::string CountError(size_t n) { return "takes 1 argument(s), got " + std::to_string(n); }
}  // namespace

// Returns an untyped pointer, so the type test is what makes the caller's cast valid. It compares
// the exact stored type: a class derived from the wanted one is refused too. The argument's
// payload still owns the row, so the pointer must not be kept once the arguments are gone.
const void* RowArgument(const engine::ValueList& args, const std::type_info& type, const std::string& rowClass) {
  if (args.size() != 1) throw script::BindingError(CountError(args.size()));
  const engine::ValuePayload* p = args[0].payload();
  if (!p || !p->ptr || !p->type || *p->type != type)
    throw script::BindingError("bad argument #1 (" + rowClass + " expected, got " +
                               (args[0].IsNone() ? std::string("nil") : DescribeValue(args[0])) + ")");
  return p->ptr.get();
}

// Turns a C++ type into the dotted name scripts use. Pellon::TDUniversally becomes TDUniversally,
// and Tolvane::Audio::ClickSound becomes Tolvane.Audio.ClickSound.
std::string ScriptClassName(const std::type_info& type) {
  int status = 0;
  // The demangler allocates its result with malloc, hence std::free as the deleter. If it fails,
  // the raw type name is used, so the function still returns something printable.
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  std::string out = status == 0 && name ? name.get() : type.name();
  if (out.rfind("Pellon::", 0) == 0) out.erase(0, 8);  // rows go by their short names, as elsewhere
  for (size_t at = out.find("::"); at != std::string::npos; at = out.find("::", at + 1)) out.replace(at, 2, ".");
  return out;
}

// The value is coerced to a 32-bit integer first and then tested, so what counts as a usable
// number is decided by Coerce. The error describes the original argument and not the coerced one.
int32_t IntKey(const engine::ValueList& args) {
  if (args.size() != 1) throw script::BindingError(CountError(args.size()));
  const engine::Value v = detail::Coerce(args[0], engine::ValueKind::Int32);
  if (const int32_t* i = v.TryGet<int32_t>()) return *i;
  throw script::BindingError("bad argument #1 (int expected, got " + DescribeValue(args[0]) + ")");
}

// No coercion here, unlike IntKey: a number is refused even if its text would match a key.
std::string StringKey(const engine::ValueList& args) {
  if (args.size() != 1) throw script::BindingError(CountError(args.size()));
  if (const auto* s = args[0].TryGet<std::string>()) return *s;
  throw script::BindingError("bad argument #1 (string expected, got " + DescribeValue(args[0]) + ")");
}

}  // namespace tablebind

namespace {

using engine::Value;
using engine::ValueList;
using Pellon::DataStreamReader;
using Pellon::TDUniversally;
using Pellon::TDUniversallyTable;

// The instance is looked up on each call instead of being kept, so functions bound before
// CreateInstance work once it has run. CreateInstance and HasInstance do not come through here,
// because they have to work while there is no manager.
Pellon::TableMgr& Manager() {
  Pellon::TableMgr* m = Pellon::TableMgr::Instance();
  if (!m) throw script::BindingError("the table manager is not made yet (TableMgr.CreateInstance)");
  return *m;
}

// The reference is valid only while the caller's shared pointer lives. The bindings below take
// that pointer by value, which covers the whole call.
template <class T>
T& Need(const std::shared_ptr<T>& p) {
  if (!p) throw script::BindingError("the object is null");
  return *p;
}

Value FieldValue(const TDUniversally::FieldData& f) {
  using F = DataStreamReader::FieldType;
  // Bool has no member of its own: it is read from intVal, where 0 is false and any other number
  // true. A type not listed gives none, and listData still adds that entry, so later fields keep
  // their positions.
  switch (f.fieldType) {
    case F::Int: return Value(f.intVal);
    case F::Bool: return Value(f.intVal != 0);
    case F::Float: return Value(f.floatVal);
    case F::String: return Value(f.stringVal);
    case F::Vector2: return Value(f.vector2Val);
    case F::Vector3: return Value(f.vector3Val);
    default: return {};
  }
}

// Scripts read the slots by name: Pellon.ConstType.Silver is 10.
void RegisterConstTypes(const std::shared_ptr<AppDomain>& domain, BindingTable& t) {
  t.Class("Pellon.ConstType")
      .Function("Name", [](Pellon::ConstType c) { return Pellon::ConstTypeName(c); })
      .Function("Parse", [](std::string text) -> Value {
        // The slot is read only after the parse succeeded; unknown text gives nil. The result is a
        // plain number, so it compares equal to the constants defined below.
        Pellon::ConstType c{};
        if (!Pellon::TryParseConstType(text, c)) return {};
        return Value(static_cast<int32_t>(c));
      });
  std::string chunk = "local t = Pellon.ConstType\n";
  std::vector<std::string> forms;
  // Max itself is included in the loop.
  for (int32_t i = 0; i <= static_cast<int32_t>(Pellon::ConstType::Max); ++i) {
    const std::string name = Pellon::ConstTypeName(static_cast<Pellon::ConstType>(i));
    // Such a slot cannot be written as a field: t.12 = 12 is a syntax error, and one bad line
    // would stop the whole chunk from loading, losing the good names with it.
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) continue;  // an unnamed slot
    chunk += "t." + name + " = " + std::to_string(i) + "\n";
    domain->NoteBinding("Pellon.ConstType." + name, {" = " + std::to_string(i)});
  }
  // The chunk reads Pellon.ConstType in its first line, so the class has to be declared before
  // this point. A failure is logged and the remaining table bindings are still registered.
  script::CallResult r = domain->domain().Load(chunk, "Pellon.ConstType");
  if (!r.ok()) AppDomain::LogFailure("Could not define Pellon.ConstType", r);
}

}  // namespace

void RegisterTableBindings(const std::shared_ptr<AppDomain>& domain) {
  BindingTable t(domain);
  RegisterGeneratedTableBindings(t);
  RegisterConstTypes(domain, t);

  // A formation of `num` soldiers of a group: one {x, z} per soldier; nil without its rows.
  t.Class("Pellon.TDRpgArmyPositionTable").Function("GetGroupData", [](int32_t group, int32_t num) -> engine::Value {
    const auto grid = Pellon::TDRpgArmyPositionTable::GetGroupData(group, num);
    // No grid gives nil and not an empty list, so a script can tell missing rows from a formation
    // without soldiers.
    if (!grid) return {};
    engine::ValueList out;
    out.reserve(grid->size());
    // Each position becomes a list of its own, so two soldiers give {{x1, z1}, {x2, z2}}.
    for (const auto& p : *grid) out.emplace_back(engine::ValueList{engine::Value(p[0]), engine::Value(p[1])});
    return engine::Value(std::move(out));
  });

  t.Class("Pellon.TableMgr")
      .Function("CreateInstance", [] { return Pellon::TableMgr::CreateInstance(); })
      .Function("HasInstance", [] { return Pellon::TableMgr::Instance() != nullptr; })
      .Function("Init", [] { Manager().Init(); })
      .Function("tableReadProgress", [] { return Manager().tableReadProgress(); })
      .Function("isLoading", [] { return Manager().isLoading(); })
      .Function("isPreLoading", [] { return Manager().isPreLoading(); });

  t.Class("Pellon.TDUniversallyTable")
      .Function("New", [](std::string name) { return std::make_shared<TDUniversallyTable>(std::move(name)); })
      .Function("Parse", [](std::shared_ptr<TDUniversallyTable> table, std::string text) {
        return Need(table).Parse(text);
      })
      .Function("Count", [](std::shared_ptr<TDUniversallyTable> table) { return Need(table).Count(); })
      .Function("GetData", [](std::shared_ptr<TDUniversallyTable> table, int32_t id) {
        return tablebind::RowValue(Need(table).GetData(id));
      })
      .Function("GetDataByIndex", [](std::shared_ptr<TDUniversallyTable> table, int32_t index) {
        return tablebind::RowValue(Need(table).GetDataByIndex(index));
      });
  t.Class("Pellon.TDUniversally")
      .Function("listData", [](std::shared_ptr<TDUniversally> row) {
        ValueList out;
        for (const auto& f : Need(row).listData()) out.push_back(FieldValue(f));
        return out;
      })
      .Function("GetFieldTypeInNew", [](std::shared_ptr<TDUniversally> row, std::string name) {
        return static_cast<int32_t>(Need(row).GetFieldTypeInNew(name));
      });

  // The cursor keeps its own copy of the text, so the script's string may go.
  t.Class("Pellon.DataStreamReader")
      .Function("New", [](std::string text) { return std::make_shared<DataStreamReader>(std::move(text)); })
      .Function("valid", [](std::shared_ptr<DataStreamReader> r) { return Need(r).valid(); })
      .Function("GetRowCount", [](std::shared_ptr<DataStreamReader> r) { return Need(r).GetRowCount(); })
      .Function("GetSchemeName", [](std::shared_ptr<DataStreamReader> r) {
        std::vector<std::string> names;
        // The names are copied into strings of their own, so the result does not depend on the
        // reader staying alive.
        for (auto n : Need(r).GetSchemeName()) names.emplace_back(n);
        return names;
      })
      // For each file column, the position (from 0) of its name among `names`, or -1.
      .Function("GetFieldIndex", [](std::shared_ptr<DataStreamReader> r, std::vector<std::string> names) {
        // The reader wants a map from name to position, while scripts pass a plain list. With
        // names {"id", "name"} and file columns id, extra, name the answer is {0, -1, 1}.
        Pellon::FieldHeadIndex map;
        for (size_t i = 0; i < names.size(); ++i) map.emplace(names[i], static_cast<int32_t>(i));
        std::vector<int32_t> index = Need(r).GetFieldIndex(map);
        ValueList out(index.begin(), index.end());
        return out;
      })
      .Function("MoreFieldOnRow", [](std::shared_ptr<DataStreamReader> r) { return Need(r).MoreFieldOnRow(); })
      .Function("ReadInt", [](std::shared_ptr<DataStreamReader> r) { return Need(r).ReadInt(); })
      .Function("ReadFloat", [](std::shared_ptr<DataStreamReader> r) { return Need(r).ReadFloat(); })
      .Function("ReadString", [](std::shared_ptr<DataStreamReader> r) { return Need(r).ReadString(); });
}

}  // namespace Tolvane::Script
