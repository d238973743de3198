#pragma once
// The client's copy of the game server's objects.
//
// NetObject: one server object (64-bit object id, config id) with named typed properties,
// server records and client records (tables of rows of typed cells), and change callbacks.
// The server names properties and records by their positions in two class-wide declaration
// tables (their wire indexes); NetObject turns wire indexes and untyped values into names and
// values of the declared kinds. NetScene (a data domain: properties of its own and objects by
// id) and NetView (a container of numbered slots) are NetObjects too. NetObjectManager holds
// the 255 scene slots, the views and the main player.
//
// Server input is validated whole before anything changes: a wire index outside the
// declarations, a row, column or value count outside the record, a padding or capacity past
// its cap rejects the message with a warning and leaves the object as it was.
//
// Callbacks are Tolvane::Delegates, registered and removed by identity (target and member).
// Every notification except the server's row insertion walks the live list by position,
// re-reading its length before each step: a callback registered during the walk is called in
// the same walk, removing one moves the later ones forward, and ClearChangeCallBack ends the
// walk. A server row insertion calls a snapshot of the record's callbacks taken first.
// Main thread only.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/delegate.h"
#include "core/game_event_types.h"
#include "core/singleton.h"
#include "engine/value.h"
#include "net/network_manager.h"
#include "net/protocol.h"
#include "net/quick_list.h"
#include "net/scene_domain.h"
#include "objects/net_value.h"

class NetObject;
class NetScene;
class NetView;
class IObjectEntities;
using NetObjectPtr = std::shared_ptr<NetObject>;

using RecordRow = std::vector<NetValue>;          // the cells of one row
using RecordRowPtr = std::shared_ptr<RecordRow>;  // null: a row padded in and never filled
using RecordRows = std::vector<RecordRowPtr>;

enum class NetObjectRecordChangeTypes : int32_t { AddRow = 0, RemoveRow = 1, SetValue = 2, Clear = 3, ClientRefresh = 4 };
enum class NetViewChangeTypes : int32_t { Add = 0, Remove = 1, Move = 2 };

enum class E_VIEW_ID_DEF : int32_t {
  VIEW_ID_STAGE = 1,
  VIEW_ID_HERO = 2,
  VIEW_ID_SOLDIER = 3,
  VIEW_ID_BUILDING = 4,
  VIEW_ID_TOOLBOX = 5,
  VIEW_ID_MARCHOBSERVER = 6,
  VIEW_ID_FORMATION = 7,
  VIEW_ID_LEADEREQUIP = 8,
  VIEW_ID_TALENT = 9,
  VIEW_ID_HEROEQUIP = 10,
  VIEW_ID_LAWSECRET = 11,
  VIEW_ID_INVISIBLEITEM = 12,
  VIEW_ID_MAX = 13,
};

// (object, property name, old value, new value); after the value is stored.
using NetObjectPropChangeCallback =
    Tolvane::Delegate<void(NetObject* netObj, const std::string& propName, const NetValue& oldVal,
                           const NetValue& newVal)>;
// (object, record name, change, row, column, old value): see NetObject's record operations.
using NetObjectRecordChangeCallback =
    Tolvane::Delegate<void(NetObject* netObj, const std::string& recordName, NetObjectRecordChangeTypes changeType,
                           int32_t row, int32_t column, const NetValue& oldValue)>;
// (view, change, index0, index1, object): Add (slot, -1, object), Remove (slot, -1, object),
// Move (from, to, none).
using NetViewChangeCallback = Tolvane::Delegate<void(NetView* view, NetViewChangeTypes changeType, int32_t index0,
                                                     int32_t index1, NetObject* value)>;
// (slot, the slot's object or null); false stops the visit.
using NetViewEnumCallback = Tolvane::Delegate<bool(int32_t index, NetObject* viewObj)>;

struct NetNameHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using PropertyMap = std::unordered_map<std::string, NetValue, NetNameHash, std::equal_to<>>;
using RecordMap = std::unordered_map<std::string, RecordRows, NetNameHash, std::equal_to<>>;

namespace objects_detail {

// A callback list that may change while it is being walked: a change during a walk copies the
// list first and keeps the old copy alive until the walk ends, so the callback running is never
// moved or freed under itself.
template <class D>
class LiveList {
 public:
  bool Exists() const { return static_cast<bool>(items_); }
  size_t Size() const { return items_ ? items_->size() : 0; }
  bool Contains(const D& d) const {
    if (!items_) return false;
    for (const auto& x : *items_)
      if (x == d) return true;
    return false;
  }
  void Add(D d) {
    Writable().push_back(std::move(d));
  }
  bool RemoveFirst(const D& d) {
    if (!items_) return false;
    for (size_t i = 0; i < items_->size(); ++i)
      if ((*items_)[i] == d) {
        auto& w = Writable();
        w.erase(w.begin() + static_cast<std::ptrdiff_t>(i));
        return true;
      }
    return false;
  }
  // Drops the list; a walk in progress ends.
  void Drop() {
    if (items_ && walking_ > 0) retired_.push_back(std::move(items_));
    items_.reset();
    ++generation_;
  }
  // The list as it is now, unaffected by later changes.
  std::shared_ptr<const std::vector<D>> Snapshot() const { return items_; }

  template <class... A>
  void Walk(A&&... args) {
    if (!items_) return;
    ++walking_;
    struct Done {
      LiveList& l;
      ~Done() {
        if (--l.walking_ == 0) l.retired_.clear();
      }
    } done{*this};
    const uint32_t generation = generation_;
    for (size_t i = 0; items_ && generation == generation_ && i < items_->size(); ++i) (*items_)[i](args...);
  }

 private:
  std::vector<D>& Writable() {
    if (!items_) {
      items_ = std::make_shared<std::vector<D>>();
      items_->reserve(5);
    } else if (walking_ > 0 || items_.use_count() > 1) {
      auto copy = std::make_shared<std::vector<D>>(*items_);
      if (walking_ > 0) retired_.push_back(std::move(items_));
      items_ = std::move(copy);
    }
    return *items_;
  }

  std::shared_ptr<std::vector<D>> items_;
  std::vector<std::shared_ptr<std::vector<D>>> retired_;
  int32_t walking_ = 0;
  uint32_t generation_ = 0;
};

}  // namespace objects_detail

class NetObject : public std::enable_shared_from_this<NetObject> {
 public:
  // Absent rows one server message may pad into a record, and rows a record may hold.
  static constexpr int32_t kMaxRecordPadding = 256;
  static constexpr int32_t kMaxRecordRows = 1 << 20;

  NetObject() = default;
  explicit NetObject(int64_t objectID, int32_t configID = 0) : objectID(objectID), configID(configID) {}
  // An object known only by its config id (object id 0).
  static NetObjectPtr WithConfigID(int32_t configID);
  virtual ~NetObject() = default;
  NetObject(const NetObject&) = delete;
  NetObject& operator=(const NetObject&) = delete;

  int64_t ID() const { return objectID; }
  int32_t ConfigID() const { return configID; }
  int32_t ViewId() const { return m_ViewId; }
  void SetObjID(int64_t id) { objectID = id; }
  void SetConfigID(int32_t id) { configID = id; }
  void SetViewID(int32_t id) { m_ViewId = id; }

  // ---- Declarations (class-wide) ----

  // Replace the tables wholesale; a name that repeats maps to its last position.
  static void DeclareProperties(const google::protobuf::RepeatedPtrField<QVEngineProtocol::DeclareAttrEntry>& entries);
  static void DeclareRecords(const google::protobuf::RepeatedPtrField<QVEngineProtocol::DeclareRecDictEntry>& entries);
  static int32_t PropertyDeclarationCount();
  static int32_t RecordDeclarationCount();
  // Declared type of a property wire index; Unknown (0) outside the declarations.
  static int32_t GetPropertyType(int32_t wireIndex);
  // Declared column count of a record wire index; -1 outside the declarations.
  static int32_t GetRecordColumnNum(int32_t wireIndex);
  // The same by record name; -1 with an error line for a name never declared.
  int32_t GetRecordColumnNum(std::string_view recordName) const;
  // Declared type of a column; Unknown (0) outside the record or its column types.
  static int32_t GetRecordColType(int32_t recordIndex, int32_t column);

  // ---- Properties ----

  // The server's (wire index, untyped value) entries, each notified on its own in order. A
  // message naming an undeclared index or a type that has no value kind changes nothing:
  // false, with a warning.
  bool SetProperites(const google::protobuf::RepeatedPtrField<QVEngineProtocol::SetAttrEntry>& entries);
  // Whether SetProperites would accept `entries`; `why` says what is wrong.
  static bool CheckProperties(const google::protobuf::RepeatedPtrField<QVEngineProtocol::SetAttrEntry>& entries,
                              std::string* why = nullptr);

  // Stores the value and calls every property callback with (this, name, old, new), unless it
  // is the very value object already stored. For a name not stored before, the old value is
  // the zero of the new value's kind (none for strings and objects). A none value is a caller
  // error: logged, nothing stored.
  void SetProperty(std::string_view name, NetValue value);
  // A new value object holding `value`.
  void SetProperty(std::string_view name, engine::Value value) { SetProperty(name, NetValue(std::move(value))); }

  // The stored value; otherwise the default bound to the config id, which is then stored
  // without notification; otherwise none.
  NetValue GetProperty(std::string_view name);
  // The value as exactly T (bool, uint8, int16, int32, int64, float, double, std::string).
  // Missing: the bound default, else `def`, stored without notification (so a later read with
  // another default gives the first). A value of another kind gives `def` with a warning; a
  // stored none gives `def` (T{} for strings).
  template <class T>
  T GetProperty(std::string_view name, T def);
  // True when stored or when a bound default exists (which is then stored).
  bool HasProperty(std::string_view name);
  // The stored value, without defaults; missing: the error "NetObject does not have property
  // {0}" and none.
  NetValue GetPropertyUnsafe(std::string_view name) const;
  // Kind of the stored value; missing: the same error line and String.
  NetValueKind GetPropertyType(std::string_view name) const;

  // Sets (with notification) every property of `source` that this object does not have.
  void CopyPropertyAll(const NetObject* source);
  // Empties the destination's properties and gives it the source's, shared; nothing notified.
  static void CopyProperties(NetObject* destination, const NetObject* source);

  // An equal callback (same target and member) is not added twice.
  void RegisterPropertyChange(NetObjectPropChangeCallback callback);
  void UnregisterPropertyChange(const NetObjectPropChangeCallback& callback);
  // Drops every property callback; a notification in progress ends.
  void ClearChangeCallBack() { propChangeCallbacks.Drop(); }
  size_t PropertyCallbackCount() const { return propChangeCallbacks.Size(); }

  // The property map itself (shared by LocalSceneObject).
  PropertyMap& Properties() { return propTable; }
  const PropertyMap& Properties() const { return propTable; }

  // ---- Server records (wire indexes; validated whole, false with a warning) ----

  // The records of a newly added object.
  bool SetRecords(const google::protobuf::RepeatedPtrField<QVEngineProtocol::RecData>& entries);
  // Inserts `rowCount` rows at `row` from row-major data (rowCount x column count values),
  // padding absent rows up to `row`; each new row is notified AddRow, all to the first
  // callback before the second.
  bool AddRecordRow(int32_t recordIndex, int32_t row, int32_t rowCount,
                    const google::protobuf::RepeatedPtrField<QVEngineProtocol::VarData>& data);
  bool RemoveRecordRow(int32_t recordIndex, int32_t row);
  bool SetRecordValue(int32_t recordIndex, const QVEngineProtocol::SetRecEntry& entry);
  // Every entry checked before the first is applied.
  bool SetRecordValues(int32_t recordIndex,
                       const google::protobuf::RepeatedPtrField<QVEngineProtocol::SetRecEntry>& entries);
  // Notifies Clear whether or not the object held the record.
  bool ClearRecord(int32_t recordIndex);

  // ---- Client records ----

  // Inserts a copy of `values` at `row`, padding absent rows up to it.
  void AddRecordRow(std::string_view name, int32_t row, const RecordRow& values);
  // Appends a row of new values from list[start .. start + count - 1].
  bool AddRecordRow(std::string_view name, const BoxedList& list, int32_t start, int32_t count);
  // Overwrites cells 0 .. count - 1 of an existing row; false when there is no such row.
  // Does not mark the record changed.
  bool SetRecordRow(std::string_view name, int32_t row, const BoxedList& list, int32_t start, int32_t count);
  void RemoveRecordRow(std::string_view name, int32_t row);
  void SetRecordValue(std::string_view name, int32_t row, int32_t column, NetValue value);
  void ClearRecord(std::string_view name);
  // The end of a rebuild: ClientRefresh when the record was written since its last refresh.
  void OnClientRecordRefreshed(std::string_view name);
  bool IsClientRecordChanged(std::string_view name) const;

  // ---- Record reads (the client record of a name before the server one, then the bound
  // default rows chosen by the property "REC_" + name) ----

  NetValue GetRecordValue(std::string_view name, int32_t row, int32_t column);
  // Exactly T; T{} when there is no such cell, `T{}` with a warning for another kind.
  template <class T>
  T GetRecordValue(std::string_view name, int32_t row, int32_t column);
  // Fills `out` with the row's cells; false (and `out` emptied) when there is no such row.
  bool GetRecordRow(std::string_view name, int32_t row, RecordRow* out);
  int32_t GetRecordRowNum(std::string_view name);

  // The same callback may be registered more than once and is then called once per entry.
  void RegisterRecordChange(std::string_view name, NetObjectRecordChangeCallback callback);
  void UnregisterRecordChange(std::string_view name, const NetObjectRecordChangeCallback& callback);

  // Empties both of the destination's record maps and copies the source's: new row and cell
  // lists, shared values. Callbacks and change marks stay.
  static void CopyRecords(NetObject* destination, const NetObject* source);

  // The rows this object holds itself (no defaults), or null.
  const RecordRows* ServerRecord(std::string_view name) const;
  const RecordRows* ClientRecord(std::string_view name) const;
  // The row given to RemoveRow callbacks as their old value (null for an absent row).
  static RecordRowPtr RowOf(const NetValue& removed);

  // A further source of property defaults, asked when no default row is bound for the config
  // id (the config tables may plug in here, ObjectServices::SetConfigDefaults).
  using ConfigDefaultsFn = std::function<std::optional<engine::Value>(int32_t configID, const std::string& name)>;

  // The class-wide declarations of one client (held by its ObjectServices).
  struct Declarations {
    std::vector<QVEngineProtocol::DeclareAttrEntry> propIndexingTable;
    std::unordered_map<std::string, int32_t, NetNameHash, std::equal_to<>> propNameIndexingTable;
    std::vector<QVEngineProtocol::DeclareRecDictEntry> recordTable;
    std::unordered_map<std::string, int32_t, NetNameHash, std::equal_to<>> recordNameIndexingTable;
    ConfigDefaultsFn configDefaults;
  };

 protected:
  // The stored value, or the bound default (stored without notification); false when neither.
  bool LookUp(std::string_view name, NetValue* out);
  void StoreSilently(std::string_view name, NetValue value);
  static void WarnKind(std::string_view name, const NetValue& value, NetValueKind wanted);

 private:
  NetValue BoundDefault(std::string_view name) const;
  const RecordRows* FindRecordForRead(std::string_view name);
  void NotifyRecord(const std::string& name, NetObjectRecordChangeTypes type, int32_t row, int32_t column,
                    const NetValue& old);
  void MarkChanged(std::string_view name);
  bool CheckRowInsert(int32_t recordIndex, int32_t row, int32_t rowCount, int32_t dataCount, int32_t pendingRows,
                      std::string* why) const;
  void ApplyRowInsert(int32_t recordIndex, int32_t row, int32_t rowCount,
                      const google::protobuf::RepeatedPtrField<QVEngineProtocol::VarData>& data);
  bool CheckCellWrite(int32_t recordIndex, const QVEngineProtocol::SetRecEntry& entry, int32_t grownRows,
                      std::string* why) const;
  void ApplyCellWrite(int32_t recordIndex, const QVEngineProtocol::SetRecEntry& entry);
  void Reject(const std::string& what, const std::string& why) const;

  PropertyMap propTable;
  // Properties whose server value came in another kind than declared: warned once each.
  std::set<std::string, std::less<>> kindWarned;
  objects_detail::LiveList<NetObjectPropChangeCallback> propChangeCallbacks;
  int64_t objectID = 0;
  int32_t configID = 0;
  int32_t m_ViewId = 0;
  RecordMap records;
  RecordMap clientRecords;
  std::unique_ptr<std::unordered_map<std::string, objects_detail::LiveList<NetObjectRecordChangeCallback>, NetNameHash,
                                     std::equal_to<>>>
      recordChangeCallbacks;
  std::unique_ptr<std::vector<std::string>> changedClientRecords;
  // This thread's declarations; null without object services.
  static const Declarations* Decl();
};

template <class T>
T NetObject::GetProperty(std::string_view name, T def) {
  static_assert(!std::is_pointer_v<T>, "read strings as std::string");
  NetValue v;
  if (!LookUp(name, &v)) {
    StoreSilently(name, NetValue::Of(def));
    return def;
  }
  if (v.IsNone()) {
    if constexpr (std::is_same_v<T, std::string>) return T{};
    else return def;
  }
  if (const T* t = v.TryGet<T>()) return *t;
  WarnKind(name, v, KindOf<T>());
  return def;
}

template <class T>
T NetObject::GetRecordValue(std::string_view name, int32_t row, int32_t column) {
  NetValue v = GetRecordValue(name, row, column);
  if (v.IsNone()) return T{};
  if (const T* t = v.TryGet<T>()) return *t;
  WarnKind(name, v, KindOf<T>());
  return T{};
}

// One server data domain: its own properties and its objects by object id.
class NetScene : public NetObject {
 public:
  NetScene() = default;
  explicit NetScene(int32_t sceneIndex) : sceneIndex(sceneIndex) {}

  int32_t SceneIndex() const { return sceneIndex; }
  // The object of that id in this scene, or null.
  NetObjectPtr GetSceneObject(int64_t id) const;
  // Stores the object under its id (replacing one of the same id without an event), then
  // raises AddSceneObject (45) with (scene index, object id).
  void AddSceneObject(NetObjectPtr object);
  // Raises RemoveSceneObject (46) with (scene index, id) first, also for an id not held.
  void RemoveSceneObject(int64_t id);
  // Drops every object without events.
  void ClearSceneObjects() { sceneObjects.clear(); }
  const std::unordered_map<int64_t, NetObjectPtr>& SceneObjects() const { return sceneObjects; }

  // Set once the server has sent the scene's visible contents; cleared on entry and reconnect.
  bool SyncVisualDataEnd = false;

 private:
  int32_t sceneIndex = 0;
  std::unordered_map<int64_t, NetObjectPtr> sceneObjects;
};

// A container with slots 1 to Capacity, one object per slot, and the summed "Amount" of its
// members per config id.
class NetView : public NetObject {
 public:
  static constexpr int32_t kMaxCapacity = 65535;

  // Null with a warning for a capacity outside 0 to kMaxCapacity.
  static std::shared_ptr<NetView> Create(int32_t viewId, int32_t capacity);
  // A capacity outside 0 to kMaxCapacity is clamped into it.
  NetView(int32_t viewId, int32_t capacity);
  ~NetView() override;

  int32_t Capacity() const { return capacity; }
  // Null outside 1 to Capacity.
  NetObjectPtr GetViewObject(int32_t slot) const;
  // Puts the object into the slot (ignored outside 1 to Capacity): an object already in that
  // slot, or the same object in another slot, is taken out first as by RemoveViewObject. The
  // object's "Amount" (1 when it has none, which is then stored) counts for its config id; the
  // view follows later changes of "Amount". Notifies (Add, slot, -1, object).
  void AddViewObject(int32_t slot, NetObjectPtr object);
  // Empties the slot; the count of the object's config id drops by its "Amount", never below
  // 0. Notifies (Remove, slot, -1, object).
  void RemoveViewObject(int32_t slot);
  // Swaps two slots (either may be empty); counts unchanged. Notifies (Move, from, to, none).
  void MoveViewObject(int32_t from, int32_t to);
  // The object's slot, or -1.
  int32_t IndexOf(const NetObject* object) const;

  // An equal callback is not added twice.
  void RegisterViewChange(NetViewChangeCallback callback);
  void UnregisterViewChange(const NetViewChangeCallback& callback);
  int32_t CountViewObjectConfigID(int32_t configId) const;
  // Slots 1 to Capacity in order, empty ones included, until the visitor returns false.
  void EnumerateAll(const NetViewEnumCallback& visitor) const;
  // The members in the order they joined, until the visitor returns false.
  void EnumerateOcuppied(const NetViewEnumCallback& visitor) const;
  int32_t GetCount() const { return static_cast<int32_t>(positionMap.size()); }

 private:
  void OnMemberPropertyChanged(NetObject* netObj, const std::string& propName, const NetValue& oldVal,
                               const NetValue& newVal);
  NetObjectPropChangeCallback MemberCallback();
  int32_t AmountOf(NetObject& object);
  void AddCount(int32_t configId, int64_t delta, bool floorAtZero);

  int32_t capacity = 0;
  std::vector<NetObjectPtr> container;
  std::vector<std::pair<NetObject*, int32_t>> positionMap;  // in joining order
  std::unordered_map<int32_t, int32_t> configCounting;
  objects_detail::LiveList<NetViewChangeCallback> viewChangeCallbacks;
};

// The scenes, views and main player (class-wide; the instance exists for its one-time set-up).
class NetObjectManager : public ManagerTemplate<NetObjectManager> {
  ENGINE_COMPONENT(NetObjectManager, "NetObjectManager", ManagerTemplate<NetObjectManager>)

 public:
  static constexpr int32_t kSceneSlots = 255;

  // A new object with the next client-made id (-2147483647, -2147483646 ...), in no scene.
  static NetObjectPtr CreateClientObject(int32_t configId);
  // Bit 31 of the id is set.
  static bool IsClientObject(int64_t id) { return (static_cast<uint64_t>(id) & 0x80000000u) != 0; }
  static NetObject* Client() { return St().client.get(); }

  static NetScene* ActiveScene();
  static int32_t ActiveSceneIndex() { return St().activeSceneIndex; }

  // The main player's object, found in the active scene and then kept until SetMainPlayerID.
  static NetObject* MainPlayer();
  static int64_t MainPlayerID() { return St().mainPlayerID; }
  static int64_t FirstPlayerID() { return St().firstPlayerID; }
  static void SetMainPlayerID(int64_t id);
  static void SetFirstPlayerID(int64_t id) { St().firstPlayerID = id; }
  static bool IsMainPlayer(const NetObject* object);
  static void ResetAllSceneSyncEnd();

  // By a server message's addressing form, in the active scene or the given one.
  static NetObjectPtr GetNetObject(QVEngineProtocol::ObjectIDTypes type, int64_t id);
  static NetObjectPtr GetNetObject(int32_t sceneIndex, QVEngineProtocol::ObjectIDTypes type, int64_t id);
  // The object in a slot of a view.
  static NetObjectPtr GetNetObject(int32_t viewId, int32_t slot);
  // The first member of a view whose "StageNpcObj" is `stageObjectId`.
  static NetObjectPtr GetNetObject(int32_t viewId, int64_t stageObjectId);
  // The first member of the stage view whose "NpcId" is `npcId`.
  static NetObjectPtr GetStageNetObject(int32_t npcId);

  static NetObjectPtr GetSceneObject(int64_t id);
  static NetObjectPtr GetSceneObject(int32_t sceneIndex, int64_t id);
  // False (with a warning) for an empty or invalid scene slot.
  static bool AddSceneObject(int32_t sceneIndex, NetObjectPtr object);
  static void RemoveSceneObject(int32_t sceneIndex, const NetObject* object);
  static void RemoveSceneObject(int32_t sceneIndex, int64_t id);

  static void AddView(std::shared_ptr<NetView> view);
  static void RemoveView(const NetView* view);
  static void RemoveView(int64_t viewId);
  static std::shared_ptr<NetView> GetView(int64_t viewId);
  static std::shared_ptr<NetView> GetView(E_VIEW_ID_DEF viewId) { return GetView(static_cast<int64_t>(viewId)); }
  static size_t ViewCount() { return St().netViews.size(); }

  // Enters a scene: an occupied slot is left first (RemoveNetScene) and its scene reused; the
  // config id and properties are applied, SyncVisualDataEnd cleared and AddNetScene (43)
  // raised. False, changing nothing, for an invalid slot or property list.
  static bool AddScene(int32_t sceneIndex, int32_t configId,
                       const google::protobuf::RepeatedPtrField<QVEngineProtocol::SetAttrEntry>& entries);
  // Puts a scene made elsewhere into a slot.
  static void AddScene(int32_t sceneIndex, std::shared_ptr<NetScene> scene);
  // Raises RemoveNetScene (44), then drops the scene's objects without events; the scene stays.
  static void RemoveScene(int32_t sceneIndex);
  // The scene of a slot, or null; an index outside the slots is logged.
  static NetScene* GetNetScene(int32_t sceneIndex);
  static bool SetSceneProperties(int32_t sceneIndex,
                                 const google::protobuf::RepeatedPtrField<QVEngineProtocol::SetAttrEntry>& entries);

  // The main player's client records from the server custom messages 60 (rows), 62 (rows, then
  // truncation and a refresh notice) and 61 (clear). Arguments: record name, first row, column
  // count, then the cells row by row (61: the record name only).
  // Registered with the network manager when the instance is made and again on GameRestart.
  static void OnVirtualRecordAdd(SERVER_CUSTOM_MESSAGE_ENUM commandId, const BoxedList& args);
  static void OnVirtualRecordFinish(SERVER_CUSTOM_MESSAGE_ENUM commandId, const BoxedList& args);
  static void OnVirtualRecordClear(SERVER_CUSTOM_MESSAGE_ENUM commandId, const BoxedList& args);

  // The scene entities the server messages show objects by (objects/object_entities.h); the
  // entity manager plugs itself in when it is made. Null: objects have no entities.
  static void SetEntities(IObjectEntities* entities);
  static IObjectEntities* Entities();

  // The scenes, views and main player of one client (held by its ObjectServices).
  struct State {
    int32_t clientObjectInstanceID = 0;
    std::shared_ptr<NetObject> client;
    std::unordered_map<int64_t, std::shared_ptr<NetView>> netViews;
    int64_t mainPlayerID = 0;
    std::shared_ptr<NetObject> mainPlayerCache;
    int64_t firstPlayerID = 0;
    std::array<std::shared_ptr<NetScene>, kSceneSlots> netScenes{};
    int32_t activeSceneIndex = 0;
  };

 protected:
  void InitManager() override;

 private:
  // This thread's state (made with the object services on first use).
  static State& St();
  static bool ValidSlot(int32_t sceneIndex);
  static NetScene* SceneOrWarn(int32_t sceneIndex);
  static void ApplyVirtualRows(const BoxedList& args, bool finish);
  static void OnConnectedToServer(GameEventTypes eventType, const engine::ValueList& args);
  static void OnGameRestart(GameEventTypes eventType, const engine::ValueList& args);
  static void RegisterCustomHandlers();
};

// Shared reads of objects; the typed ones store their default in an object that lacks it.
class NetObjectUtil {
 public:
  NetObjectUtil() = delete;
  static bool IsMainPlayer(const NetObject* object) { return NetObjectManager::IsMainPlayer(object); }
  // The object's slot in the view named by its ViewId, or -1.
  static int32_t GetViewObjectIndex(const NetObject* object);
  static int32_t Level(NetObject* object, int32_t def);
  static int32_t Guild(NetObject* object);
  static int64_t RGuid(NetObject* object);
  static int32_t MarchHuntLevel(NetObject* object);
  // As NetObjectManager::GetNetObject(view id, stage object id).
  static NetObjectPtr GetViewNetObject(int32_t viewId, int64_t stageObjectId);
};
