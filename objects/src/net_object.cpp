// NetObject: identity, the class-wide declarations and properties.
#include "objects/net_object.h"

#include "engine/console.h"
#include "engine/world.h"
#include "net/var_list_util.h"
#include "objects/object_services.h"
#include "objects/server_engine_data_manager.h"
#include "objects_log.h"

namespace qv = QVEngineProtocol;

// Null while the services do not exist; the count functions below turn that into zero
// declarations.
const NetObject::Declarations* NetObject::Decl() {
  ObjectServices* services = ObjectServices::Get();
  return services ? &services->declarations : nullptr;
}

// Being zero without services, this count makes each range check fail before Decl() is
// dereferenced.
int32_t NetObject::PropertyDeclarationCount() {
  const Declarations* d = Decl();
  return d ? static_cast<int32_t>(d->propIndexingTable.size()) : 0;
}

int32_t NetObject::RecordDeclarationCount() {
  const Declarations* d = Decl();
  return d ? static_cast<int32_t>(d->recordTable.size()) : 0;
}

NetObjectPtr NetObject::WithConfigID(int32_t configID) { return std::make_shared<NetObject>(0, configID); }

// ---- Declarations ----

namespace {

// Replaces a declaration table and its name index: entry i answers to its name.
template <class Entry, class Index, class NameOf>
void Declare(const google::protobuf::RepeatedPtrField<Entry>& entries, std::vector<Entry>& table, Index& index,
             NameOf name) {
  table.clear();
  index.clear();
  table.reserve(static_cast<size_t>(entries.size()));
  for (int32_t i = 0; i < entries.size(); ++i) {
    table.push_back(entries.Get(i));
    // A name declared twice answers to its last index, but both entries stay in the table, so wire
    // indices are not shifted.
    index.insert_or_assign(name(entries.Get(i)), i);
  }
  table.shrink_to_fit();
}

// The kind a server value carries when it is not the declared one: the wire value has one field
// per kind, and a field other than the declared type's that holds something is another kind.
// Null when the value fits (a value of all zeros fits every kind).
const char* OtherKindCarried(const qv::VarData& v, int32_t declared) {
  // BYTE, WORD and DWORD share the int field, and QWORD and OBJECT the int64 field, so kinds
  // within a group cannot be told apart here. A value declared DWORD that carries the text "abc"
  // passes the first four tests and yields "STRING".
  const bool intField = declared == qv::BYTE || declared == qv::WORD || declared == qv::DWORD;
  const bool int64Field = declared == qv::QWORD || declared == qv::OBJECT;
  if (!intField && v.intval() != 0) return "DWORD";
  if (!int64Field && v.int64val() != 0) return "QWORD";
  if (declared != qv::FLOAT && v.floatval() != 0) return "FLOAT";
  if (declared != qv::DOUBLE && v.doubleval() != 0) return "DOUBLE";
  if (declared != qv::STRING && !v.stringval().empty()) return "STRING";
  return nullptr;
}

}  // namespace

// Wire indices in later messages count into the new table. Values already held by objects are
// stored by name and are not touched.
void NetObject::DeclareProperties(const google::protobuf::RepeatedPtrField<qv::DeclareAttrEntry>& entries) {
  Declarations& d = ObjectServices::Ensure().declarations;
  Declare(entries, d.propIndexingTable, d.propNameIndexingTable,
          [](const qv::DeclareAttrEntry& e) -> const std::string& { return e.attrname(); });
}

void NetObject::DeclareRecords(const google::protobuf::RepeatedPtrField<qv::DeclareRecDictEntry>& entries) {
  Declarations& d = ObjectServices::Ensure().declarations;
  Declare(entries, d.recordTable, d.recordNameIndexingTable,
          [](const qv::DeclareRecDictEntry& e) -> const std::string& { return e.recname(); });
}

int32_t NetObject::GetPropertyType(int32_t wireIndex) {
  if (wireIndex < 0 || wireIndex >= PropertyDeclarationCount()) return qv::UNKNOWN;
  return Decl()->propIndexingTable[static_cast<size_t>(wireIndex)].attrtype();
}

int32_t NetObject::GetRecordColumnNum(int32_t wireIndex) {
  if (wireIndex < 0 || wireIndex >= RecordDeclarationCount()) return -1;
  return Decl()->recordTable[static_cast<size_t>(wireIndex)].reccolcnt();
}

// Resolves the name to its wire index and asks the overload above. An undeclared name is logged,
// while a bad index there gives -1 silently.
int32_t NetObject::GetRecordColumnNum(std::string_view recordName) const {
  const Declarations* d = Decl();
  if (d) {
    auto it = d->recordNameIndexingTable.find(recordName);
    if (it != d->recordNameIndexingTable.end()) return GetRecordColumnNum(it->second);
  }
  objects_log::Error("[NetObject] Record " + std::string(recordName) + " is not declared");
  return -1;
}

// Both the record and the column are range-checked; either one outside its range gives UNKNOWN.
int32_t NetObject::GetRecordColType(int32_t recordIndex, int32_t column) {
  if (recordIndex < 0 || recordIndex >= RecordDeclarationCount()) return qv::UNKNOWN;
  const auto& decl = Decl()->recordTable[static_cast<size_t>(recordIndex)];
  if (column < 0 || column >= decl.reccoltypes_size()) return qv::UNKNOWN;
  return decl.reccoltypes(column);
}

// ---- Properties ----

bool NetObject::CheckProperties(const google::protobuf::RepeatedPtrField<qv::SetAttrEntry>& entries, std::string* why) {
  // Checks indices and declared types, not the values, so a message that passes can still have
  // single values skipped in SetProperites. An empty message passes.
  for (const auto& e : entries) {
    int32_t idx = e.attridx();
    if (idx < 0 || idx >= PropertyDeclarationCount()) {
      if (why) {
        *why = "property index " + std::to_string(idx) + " outside the " + std::to_string(PropertyDeclarationCount()) +
               " declared";
      }
      return false;
    }
    const auto& decl = Decl()->propIndexingTable[static_cast<size_t>(idx)];
    if (!objects_log::HasValueKind(decl.attrtype())) {
      if (why) *why = "property " + decl.attrname() + " declared with type " + std::to_string(decl.attrtype());
      return false;
    }
  }
  return true;
}

// The whole message is checked before the first store, so one bad index or type leaves the object
// untouched. True means that this check passed, not that each value was stored: a value of another
// kind is skipped on its own.
bool NetObject::SetProperites(const google::protobuf::RepeatedPtrField<qv::SetAttrEntry>& entries) {
  std::string why;
  if (!CheckProperties(entries, &why)) {
    Reject("property message", why);
    return false;
  }
  for (const auto& e : entries) {
    auto idx = static_cast<size_t>(e.attridx());
    // Fetched again on each pass because SetProperty runs change callbacks, and a reference into a
    // table they replaced would dangle.
    const Declarations* d = Decl();
    if (!d || idx >= d->propIndexingTable.size()) break;  // a callback replaced the declarations
    const auto& decl = d->propIndexingTable[idx];
    if (const char* carried = OtherKindCarried(e.attrdata(), decl.attrtype())) {
      // The declared field alone would read as a zero or empty value the server never sent.
      if (kindWarned.insert(decl.attrname()).second) {
        // Inserting the name succeeds once, so a property that keeps arriving with the wrong kind
        // does not flood the log.
        Reject("property value", decl.attrname() + " is declared " +
                                     qv::VarListDataTypes_Name(static_cast<qv::VarListDataTypes>(decl.attrtype())) +
                                     " but the value is " + carried);
      }
      continue;
    }
    auto value = VarListUtil::TryToObject(e.attrdata(), decl.attrtype());
    if (!value) break;
    SetProperty(decl.attrname(), NetValue(std::move(*value)));
  }
  return true;
}

// Stores the value first and then tells the callbacks, so a callback that reads the property back
// gets the new value. A None value is refused and changes nothing.
void NetObject::SetProperty(std::string_view name, NetValue value) {
  if (value.IsNone()) {
    objects_log::Error("[NetObject] SetProperty of " + std::string(name) + " without a value");
    return;
  }
  auto it = propTable.find(name);
  if (it != propTable.end()) {
    // Setting 5 over 5 ends here: equal values raise no callback.
    if (it->second == value) return;
    NetValue old = std::exchange(it->second, value);
    if (propChangeCallbacks.Exists()) {
      // Copied before the walk because name may point into the declaration table, which a callback
      // can replace.
      const std::string key(name);
      propChangeCallbacks.Walk(this, key, old, value);
    }
    return;
  }
  std::string key(name);
  propTable.emplace(key, value);
  if (propChangeCallbacks.Exists()) {
    // A new property has no old value, so the callbacks get a zero of the same kind: a first value
    // of 7 is announced as 0 to 7. A first value of 0 is announced as well, unlike a repeated one.
    NetValue old = ZeroOfKind(value.Kind());
    propChangeCallbacks.Walk(this, key, old, value);
  }
}

// Asks the config data first and the configDefaults function second. The result is None when
// neither knows the name.
NetValue NetObject::BoundDefault(std::string_view name) const {
  NetValue v = ServerEngineDataManager::GetDefaultProperty(configID, name);
  const Declarations* d = Decl();
  if (v.IsNone() && d && d->configDefaults) {
    if (auto o = d->configDefaults(configID, std::string(name))) v = NetValue(std::move(*o));
  }
  return v;
}

bool NetObject::LookUp(std::string_view name, NetValue* out) {
  auto it = propTable.find(name);
  if (it != propTable.end()) {
    *out = it->second;
    return true;
  }
  NetValue d = BoundDefault(name);
  if (d.IsNone()) return false;
  // Kept without callbacks, since a read must not look like a change. The stored default then
  // counts as the old value: with a default of 1, setting 1 after a read announces nothing, while
  // setting it before any read announces 0 to 1.
  StoreSilently(name, d);
  *out = std::move(d);
  return true;
}

void NetObject::StoreSilently(std::string_view name, NetValue value) {
  auto it = propTable.find(name);
  if (it != propTable.end()) {
    it->second = std::move(value);
  } else {
    propTable.emplace(std::string(name), std::move(value));
  }
}

void NetObject::WarnKind(std::string_view name, const NetValue& value, NetValueKind wanted) {
  objects_log::Warn("[NetObject] " + std::string(name) + " holds " + NetValueKindName(value.Kind()) + ", not " +
                    NetValueKindName(wanted) + "; the default is used");
}

// Gives None when there is neither a stored value nor a default. Reading can add the default to
// the table, so this is not const.
NetValue NetObject::GetProperty(std::string_view name) {
  NetValue v;
  LookUp(name, &v);
  return v;
}

// A default is enough for true, and asking stores that default as a read does.
bool NetObject::HasProperty(std::string_view name) {
  NetValue v;
  return LookUp(name, &v);
}

// Looks at stored values alone. A property that has a default but was not read or set yet is
// logged as missing and comes back as None.
NetValue NetObject::GetPropertyUnsafe(std::string_view name) const {
  auto it = propTable.find(name);
  if (it != propTable.end()) return it->second;
  objects_log::Error("NetObject does not have property " + std::string(name));
  return {};
}

// A missing property reports String, so the result alone does not show that the property exists.
NetValueKind NetObject::GetPropertyType(std::string_view name) const {
  auto it = propTable.find(name);
  if (it != propTable.end()) return it->second.Kind();
  objects_log::Error("NetObject does not have property " + std::string(name));
  return NetValueKind::String;
}

void NetObject::CopyPropertyAll(const NetObject* source) {
  if (!source || source == this) return;
  // Callbacks may change the source while it is copied.
  std::vector<std::pair<std::string, NetValue>> items(source->propTable.begin(), source->propTable.end());
  for (auto& [name, value] : items) {
    // Fills gaps only. HasProperty also binds the destination's own default, so that default wins
    // over the source's value.
    if (value.IsNone() || HasProperty(name)) continue;
    SetProperty(name, value);
  }
}

// Replaces the whole table: properties the source lacks disappear, and no change callback runs, in
// contrast to CopyPropertyAll.
void NetObject::CopyProperties(NetObject* destination, const NetObject* source) {
  if (!destination || !source || destination == source) return;
  destination->propTable = source->propTable;
}

void NetObject::RegisterPropertyChange(NetObjectPropChangeCallback callback) {
  // An empty callback is ignored, and one already registered is not added again, so it runs once
  // per change.
  if (!callback || propChangeCallbacks.Contains(callback)) return;
  propChangeCallbacks.Add(std::move(callback));
}

void NetObject::UnregisterPropertyChange(const NetObjectPropChangeCallback& callback) {
  propChangeCallbacks.RemoveFirst(callback);
}

void NetObject::Reject(const std::string& what, const std::string& why) const {
  objects_log::Warn("[NetObject] Rejected a " + what + " for object " + std::to_string(objectID) + ": " + why);
}
