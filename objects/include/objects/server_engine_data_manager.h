#pragma once
// What the client knows about config ids: the entity class that shows an object of a config id
// in the scene (the first binding wins; config id 0 is the player), the config-table row that
// gives defaults for properties an object does not carry, and default rows for records an
// object does not hold. The config tables bind entity classes while they load; the entity
// manager asks for the class when it makes an entity; NetObject asks for defaults.
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>

#include "core/singleton.h"
#include "objects/net_object.h"

// The component type that shows an object in the scene, by its full type name: the entity
// manager adds it by name, so a binding needs none of the entity code.
struct EntityClass {
  std::string_view typeName;
  explicit operator bool() const { return !typeName.empty(); }
  bool operator==(const EntityClass& o) const { return typeName == o.typeName; }
};

namespace EntityClasses {
inline constexpr EntityClass PlayerEntity{"PlayerEntity"};
inline constexpr EntityClass NpcEntity{"NpcEntity"};
inline constexpr EntityClass MonsterEntity{"MonsterEntity"};
inline constexpr EntityClass ItemEntity{"ItemEntity"};
inline constexpr EntityClass TrapEntity{"TrapEntity"};
inline constexpr EntityClass TriggerEntity{"TriggerEntity"};
inline constexpr EntityClass TransferEntity{"TransferEntity"};
inline constexpr EntityClass BuildEntity{"BuildEntity"};
inline constexpr EntityClass BlockEntity{"BlockEntity"};
inline constexpr EntityClass GodStoneEntity{"GodStoneEntity"};
inline constexpr EntityClass AirWallEntity{"AirWallEntity"};
}  // namespace EntityClasses

// The named public fields of a row class, for default reads. A row class lists them in
//   static void DescribeFields(DefaultFieldTable<Row>& f) { f("Id", &Row::Id)("Level", &Row::Level); }
template <class T>
class DefaultFieldTable {
 public:
  using Reader = std::function<NetValue(const T& row)>;

  template <class M>
  DefaultFieldTable& operator()(std::string_view name, M T::*member) {
    readers_.insert_or_assign(std::string(name), [member](const T& row) { return NetValue::Of(row.*member); });
    return *this;
  }
  const std::unordered_map<std::string, Reader, NetNameHash, std::equal_to<>>& readers() const { return readers_; }

 private:
  std::unordered_map<std::string, Reader, NetNameHash, std::equal_to<>> readers_;
};

// Reads default values out of the rows of one row class by field name (exact, case-sensitive).
class DefaultPropertyReader {
 public:
  template <class T>
  static std::shared_ptr<DefaultPropertyReader> Create();

  // False, with an error line, when a row is already stored for the config id (it stays).
  template <class T>
  bool AddData(int32_t configId, std::shared_ptr<const T> row);
  // The field's current value in the row bound for the config id, as a new value object;
  // none without such a row or field.
  NetValue ReadProperty(int32_t configId, std::string_view name) const;
  std::type_index RowType() const { return rowType; }

 private:
  using FieldReader = std::function<NetValue(const void* row)>;
  explicit DefaultPropertyReader(std::type_index type) : rowType(type) {}

  std::type_index rowType;
  std::unordered_map<std::string, FieldReader, NetNameHash, std::equal_to<>> fieldInfo;
  std::unordered_map<int32_t, std::shared_ptr<const void>> dataTable;
};

class ServerEngineDataManager : public ManagerTemplate<ServerEngineDataManager> {
  ENGINE_COMPONENT(ServerEngineDataManager, "ServerEngineDataManager", ManagerTemplate<ServerEngineDataManager>)

 public:
  // A config id already bound keeps its class, whatever table binds it again.
  static void BindEntityType(int32_t configId, EntityClass entityClass);
  // The same for a class named at run time (by the scripts): the name is kept with the bindings.
  static void BindEntityTypeName(int32_t configId, std::string_view typeName);
  // The first class bound for the config id, or an empty class.
  static EntityClass GetEntityTypeByConfigID(int32_t configId);
  // The entity class of a building-NPC row by its "Type": 2 trap, 1 god stone, any other
  // building.
  static EntityClass BuildNpcEntityClass(int32_t type);

  // Binds `row` as the default-property row of the config id. A config id binds once: a second
  // binding is refused (false, with an error line) and the first stays.
  template <class T>
  static bool BindDefaultProperty(int32_t configId, std::shared_ptr<const T> row);
  static NetValue GetDefaultProperty(int32_t configId, std::string_view name);

  // Default rows of a record for a reference id (held, not copied). Binds once, as above.
  static bool BindDefaultRecord(std::string_view name, int32_t referenceId, std::shared_ptr<const RecordRows> rows);
  static const RecordRows* GetDefaultRecord(std::string_view name, int32_t referenceId);

  // The bindings of one client (held by its ObjectServices).
  struct State {
    std::unordered_map<int32_t, EntityClass> entityTypeMap;
    // The names of classes bound at run time, which entityTypeMap's classes view.
    std::set<std::string, std::less<>> typeNames;
    std::unordered_map<int32_t, std::shared_ptr<DefaultPropertyReader>> propReaders;
    std::unordered_map<std::type_index, std::shared_ptr<DefaultPropertyReader>> type2Reader;
    std::unordered_map<std::string, std::unordered_map<int32_t, std::shared_ptr<const RecordRows>>, NetNameHash,
                       std::equal_to<>>
        recordTables;
  };

 protected:
  void InitManager() override;

 private:
  // This thread's bindings: made with the object services on first use (Ensure), or null
  // without them (Find).
  static State& Ensure();
  static const State* Find();
  static bool ClaimConfigId(int32_t configId);
};

// ---- templates ----

template <class T>
std::shared_ptr<DefaultPropertyReader> DefaultPropertyReader::Create() {
  DefaultFieldTable<T> table;
  T::DescribeFields(table);
  std::shared_ptr<DefaultPropertyReader> reader(new DefaultPropertyReader(std::type_index(typeid(T))));
  for (const auto& [name, read] : table.readers())
    reader->fieldInfo.emplace(name, [fn = read](const void* row) { return fn(*static_cast<const T*>(row)); });
  return reader;
}

namespace objects_detail {
void DuplicateBinding(const std::string& what);
}

template <class T>
bool DefaultPropertyReader::AddData(int32_t configId, std::shared_ptr<const T> row) {
  if (std::type_index(typeid(T)) != rowType) {
    objects_detail::DuplicateBinding("a row of another class for config id " + std::to_string(configId));
    return false;
  }
  if (dataTable.count(configId)) {
    objects_detail::DuplicateBinding("default row of config id " + std::to_string(configId));
    return false;
  }
  dataTable.emplace(configId, std::static_pointer_cast<const void>(std::move(row)));
  return true;
}

template <class T>
bool ServerEngineDataManager::BindDefaultProperty(int32_t configId, std::shared_ptr<const T> row) {
  if (!ClaimConfigId(configId)) return false;
  State& state = Ensure();
  auto& reader = state.type2Reader[std::type_index(typeid(T))];
  if (!reader) reader = DefaultPropertyReader::Create<T>();
  if (!reader->AddData<T>(configId, std::move(row))) return false;
  state.propReaders.emplace(configId, reader);
  return true;
}
