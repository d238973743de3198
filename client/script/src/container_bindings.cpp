// Containers the scripts make: the two-key dictionary (a script object and an int as the key,
// a script object as the value), and Helper.ClearList on the scripts' own lists.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client_script/bindings.h"
#include "client_script/type_names.h"
#include "core/helper_collections.h"
#include "core/two_key_dictionary.h"

namespace Tolvane::Script {

namespace {

using engine::Value;

// A script value as a key: tables and other script objects by identity (each crossing makes a
// new handle of the same table), compiled objects by address, the rest by value.
struct ScriptKey {
  Value value;
  const void* identity = nullptr;

  explicit ScriptKey(Value v) : value(std::move(v)) {
    if (const script::ScriptObject* o = script::AsScriptObject(value)) identity = o->identity();
    else if (const engine::ValuePayload* p = value.payload()) identity = p->ptr.get();
  }
  bool operator==(const ScriptKey& o) const {
    if (identity || o.identity) return identity == o.identity;
    return value.kind() == o.value.kind() && value == o.value;
  }
};

}  // namespace
}  // namespace Tolvane::Script

template <>
struct std::hash<Tolvane::Script::ScriptKey> {
  size_t operator()(const Tolvane::Script::ScriptKey& k) const {
    if (k.identity) return std::hash<const void*>{}(k.identity);
    return std::hash<std::string>{}(k.value.ToString()) ^ static_cast<size_t>(k.value.kind());
  }
};

namespace Tolvane::Script {

using ScriptDictionary = TwoKeyDictionary<ScriptKey, int32_t, Value>;
TOLVANE_SCRIPT_TYPE_NAME(ScriptDictionary, "TwoKeyDictionary")

namespace {

ScriptDictionary& NeedDictionary(const std::shared_ptr<ScriptDictionary>& d) { return NeedObject(d, "the dictionary"); }

ScriptKey Key(Value v) {
  if (v.IsNone()) throw script::BindingError("bad argument #2 (key expected, got nil)");
  return ScriptKey(std::move(v));
}


// A script list argument: the table itself (changed in place) and its items as keys.
struct ScriptList {
  script::ScriptObject table;
  std::vector<ScriptKey> items;
};

ScriptList ReadList(AppDomain& d, const Value& v, int index) {
  const script::ScriptObject* o = script::AsScriptObject(v);
  if (!o || !o->IsTable())
    throw script::BindingError("bad argument #" + std::to_string(index) + " (table expected, got " +
                               (v.IsNone() ? std::string("nil") : DescribeValue(v)) + ")");
  script::CallResult r = d.domain().GetArray(*o);
  const engine::ValueList* items = r.ok() ? r.value.TryGet<engine::ValueList>() : nullptr;
  if (!items) throw script::BindingError("bad argument #" + std::to_string(index) + " (" + r.error + ")");
  ScriptList out{*o, {}};
  for (const auto& e : *items) out.items.emplace_back(e);
  return out;
}

void WriteList(AppDomain& d, const ScriptList& l) {
  engine::ValueList items;
  items.reserve(l.items.size());
  for (const auto& k : l.items) items.push_back(k.value);
  script::CallResult r = d.domain().SetArray(l.table, items);
  if (!r.ok()) throw script::BindingError(r.error);
}

}  // namespace

void BindContainers(BindingTable& t) {
  using K = engine::ValueKind;
  // Tables arrive as themselves: the lists are changed in place, keys compared by identity.
  const std::vector<K> lists{K::Payload, K::Payload};
  const std::vector<K> keyed{K::None, K::Payload, K::None, K::Payload};

  // Removes from list the first occurrence (by identity) of each item of willClear, in order,
  // then empties willClear; an empty willClear leaves both alone.
  t.Raw("Helper.ClearList", [](AppDomain& d, const engine::ValueList& a) -> Value {
    if (a.size() != 2) throw script::BindingError("takes 2 argument(s), got " + std::to_string(a.size()));
    ScriptList list = ReadList(d, a[0], 1), willClear = ReadList(d, a[1], 2);
    if (willClear.items.empty()) return {};
    Helper::ClearList(list.items, willClear.items);
    WriteList(d, list);
    WriteList(d, willClear);
    return {};
  }, "(object[], object[])", lists);

  using D = std::shared_ptr<ScriptDictionary>;
  // (dictionary, key1, key2) of a call taking `n` arguments.
  struct Keyed {
    ScriptDictionary* dict;
    ScriptKey key1;
    int32_t key2;
  };
  static constexpr auto read = [](AppDomain& d, const engine::ValueList& a, size_t n) {
    if (a.size() != n) throw script::BindingError("takes " + std::to_string(n) + " argument(s), got " + std::to_string(a.size()));
    D dict;
    int32_t key2 = 0;
    detail::ReadArgument(d, a[0], 0, dict);
    ScriptKey key1 = Key(a[1]);
    detail::ReadArgument(d, a[2], 2, key2);
    return Keyed{&NeedDictionary(dict), std::move(key1), key2};
  };
  t.Class("TwoKeyDictionary")
      .Function("New", [] { return std::make_shared<ScriptDictionary>(); })
      .Raw("Add", [](AppDomain& d, const engine::ValueList& a) -> Value {
        Keyed k = read(d, a, 4);
        if (k.dict->ContainsKey(k.key1, k.key2))
          throw script::BindingError("An item with the same key has already been added.");
        k.dict->Add(k.key1, k.key2, a[3]);
        return {};
      }, "(TwoKeyDictionary, object, int, object)", keyed)
      .Raw("ContainsKey", [](AppDomain& d, const engine::ValueList& a) -> Value {
        Keyed k = read(d, a, 3);
        return Value(k.dict->ContainsKey(k.key1, k.key2));
      }, "(TwoKeyDictionary, object, int) -> bool", keyed)
      .Raw("Remove", [](AppDomain& d, const engine::ValueList& a) -> Value {
        Keyed k = read(d, a, 3);
        return Value(k.dict->Remove(k.key1, k.key2));
      }, "(TwoKeyDictionary, object, int) -> bool", keyed)
      // found, value (nil when absent)
      .Raw("TryGetValue", [](AppDomain& d, const engine::ValueList& a) -> Value {
        Keyed k = read(d, a, 3);
        Value found;
        const bool ok = k.dict->TryGetValue(k.key1, k.key2, found);
        return script::Results::Of({Value(ok), ok ? found : Value()});
      }, "(TwoKeyDictionary, object, int) -> (bool, object)", keyed)
      .Function("Count", [](D d) { return static_cast<int32_t>(NeedDictionary(d).size()); })
      .Function("Clear", [](D d) { NeedDictionary(d).clear(); });
}

}  // namespace Tolvane::Script
