#pragma once
// Replicated server objects (least form: named properties with change callbacks, scenes, and
// the object manager's scene slots and main player).
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/delegate.h"
#include "engine/value.h"

class NetObject;
class NetView;

enum class NetObjectRecordChangeTypes : int32_t { AddRow = 0, RemoveRow = 1, SetValue = 2, Clear = 3, ClientRefresh = 4 };
enum class NetViewChangeTypes : int32_t { Add = 0, Remove = 1, Move = 2 };

// (object, property name, old value, new value); called after a property changed.
using NetObjectPropChangeCallback =
    Tolvane::Delegate<void(NetObject*, const std::string&, const engine::Value&, const engine::Value&)>;
// (object, record name, change, row, column, old value); called after a record changed.
using NetObjectRecordChangeCallback = Tolvane::Delegate<void(NetObject*, const std::string&, NetObjectRecordChangeTypes,
                                                             int32_t, int32_t, const engine::Value&)>;
// (view, change, index 0, index 1, object); called after a view's slots changed.
using NetViewChangeCallback = Tolvane::Delegate<void(NetView*, NetViewChangeTypes, int32_t, int32_t, NetObject*)>;
// (slot index, object in the slot) -> false stops the visit.
using NetViewEnumCallback = Tolvane::Delegate<bool(int32_t, NetObject*)>;

class NetObject {
 public:
  NetObject() = default;
  explicit NetObject(int64_t objectID, int32_t configID = 0) : objectID(objectID), configID(configID) {}
  virtual ~NetObject() = default;

  int64_t ID() const { return objectID; }
  int32_t ConfigID() const { return configID; }

  // The stored value, or none.
  engine::Value GetProperty(const std::string& name) const;
  // The property as T. Missing: the config-table default of the object's config id, else
  // `def`; either is then stored on the object without notification. A stored value of
  // another kind gives `def` with a warning.
  template <class T>
  T GetProperty(const std::string& name, T def);
  bool HasProperty(const std::string& name) const { return propTable.count(name) != 0; }

  // Stores the value; an equal value (same kind and contents) changes nothing. Otherwise each
  // property callback is called in registration order with (object, name, old, new).
  void SetProperty(const std::string& name, engine::Value value);

  // A callback equal to a registered one is not added again.
  void RegisterPropertyChange(NetObjectPropChangeCallback callback);
  void UnregisterPropertyChange(const NetObjectPropChangeCallback& callback);

  // Port to the config tables (a layer above): the default of a property for a config id.
  static inline std::function<std::optional<engine::Value>(int32_t configID, const std::string& name)> ConfigDefaults;

 private:
  std::optional<engine::Value> Missing(const std::string& name);
  static void WarnKind(const std::string& name);

  std::map<std::string, engine::Value> propTable;
  std::vector<NetObjectPropChangeCallback> propChangeCallbacks;
  int64_t objectID = 0;
  int32_t configID = 0;
};

template <class T>
T NetObject::GetProperty(const std::string& name, T def) {
  auto it = propTable.find(name);
  if (it == propTable.end()) {
    engine::Value v = Missing(name).value_or(engine::Value(def));
    propTable[name] = v;
    if (const T* t = v.TryGet<T>()) return *t;
    WarnKind(name);
    return def;
  }
  if (const T* t = it->second.TryGet<T>()) return *t;
  WarnKind(name);
  return def;
}

// The replicated object of one data domain (0 the walk-around stage, 1 the kingdom).
class NetScene : public NetObject {
 public:
  using NetObject::NetObject;
  std::map<int64_t, std::shared_ptr<NetObject>> objects;
};

// A container of objects in fixed slots.
class NetView : public NetObject {
 public:
  using NetObject::NetObject;
};

class NetObjectManager {
 public:
  NetObjectManager() = delete;
  static constexpr int32_t kSceneSlots = 255;

  // The scene of a data-domain index, or null; an index outside the 255 slots is logged.
  static NetScene* GetNetScene(int32_t sceneIndex);
  static void AddScene(int32_t sceneIndex, std::shared_ptr<NetScene> scene);
  static void RemoveScene(int32_t sceneIndex);
  static void AddSceneObject(int32_t sceneIndex, std::shared_ptr<NetObject> object);

  static void SetMainPlayerID(int64_t id) { s_mainPlayerID = id; }
  static int64_t MainPlayerID() { return s_mainPlayerID; }
  // The main player's object among the scenes' objects, cached until the id changes; null
  // when absent.
  static NetObject* MainPlayer();

  static void ResetClassState();

 private:
  static bool InRange(int32_t sceneIndex);
  static inline std::unique_ptr<std::array<std::shared_ptr<NetScene>, kSceneSlots>> s_scenes;
  static inline int64_t s_mainPlayerID = 0;
  static inline std::weak_ptr<NetObject> s_mainPlayer;
  static inline int64_t s_mainPlayerCachedID = 0;
};
