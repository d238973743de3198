// NetScene and NetView.
#include <algorithm>
#include <limits>

#include "core/game_event_manager.h"
#include "objects/net_object.h"
#include "objects_log.h"

namespace {

// Brings a 64-bit sum back into int32 range by stopping at the limits, so a count at 2147483647
// plus 1 stays there and does not turn negative.
int32_t Saturate(int64_t v) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

const std::string kAmount = "Amount";

}  // namespace

// ---- NetScene ----

NetObjectPtr NetScene::GetSceneObject(int64_t id) const {
  auto it = sceneObjects.find(id);
  return it == sceneObjects.end() ? nullptr : it->second;
}

void NetScene::AddSceneObject(NetObjectPtr object) {
  if (!object) return;
  // Read before the object is moved into the map, because the event below still needs the id.
  const int64_t id = object->ID();
  // An object already stored under this id is replaced. The event follows the store, so its
  // handlers can look the new object up.
  sceneObjects.insert_or_assign(id, std::move(object));
  GameEventManager::RaiseEvent(GameEventTypes::AddSceneObject, {engine::Value(sceneIndex), engine::Value(id)});
}

void NetScene::RemoveSceneObject(int64_t id) {
  // Raised before the erase so that handlers can still look the object up. It is raised for an id
  // the scene does not hold, too.
  GameEventManager::RaiseEvent(GameEventTypes::RemoveSceneObject, {engine::Value(sceneIndex), engine::Value(id)});
  sceneObjects.erase(id);
}

// ---- NetView ----

std::shared_ptr<NetView> NetView::Create(int32_t viewId, int32_t capacity) {
  // Refuses an out-of-range capacity with null, whereas the constructor clamps it.
  if (capacity < 0 || capacity > kMaxCapacity) {
    objects_log::Warn("[NetView] Rejected view " + std::to_string(viewId) + " of capacity " +
                      std::to_string(capacity) + " (0 to " + std::to_string(kMaxCapacity) + ")");
    return nullptr;
  }
  return std::make_shared<NetView>(viewId, capacity);
}

// Slots count from 1, so there is one more element than the capacity and element 0 stays empty:
// capacity 20 gives 21 elements with slots 1 to 20.
NetView::NetView(int32_t viewId, int32_t cap)
    : NetObject(viewId), capacity(std::clamp(cap, 0, kMaxCapacity)), container(static_cast<size_t>(capacity) + 1) {}

NetView::~NetView() {
  // Members may outlive the view; none keeps a callback into it.
  NetObjectPropChangeCallback mine = MemberCallback();
  for (auto& obj : container)
    if (obj) obj->UnregisterPropertyChange(mine);
}

// Built the same way each time, so that the callback used to unregister matches the one registered
// in AddViewObject.
NetObjectPropChangeCallback NetView::MemberCallback() {
  return NetObjectPropChangeCallback::Bind(this, &NetView::OnMemberPropertyChanged);
}

NetObjectPtr NetView::GetViewObject(int32_t slot) const {
  if (slot < 1 || slot > capacity) return nullptr;
  return container[static_cast<size_t>(slot)];
}

int32_t NetView::IndexOf(const NetObject* object) const {
  for (const auto& [o, slot] : positionMap)
    if (o == object) return slot;
  return -1;
}

// An object without the property counts as one item.
int32_t NetView::AmountOf(NetObject& object) { return object.GetProperty<int32_t>(kAmount, 1); }

// Adds in 64 bits and then saturates. From a count of 5, a delta of -8 gives -3, or 0 with
// floorAtZero. An entry that reaches 0 stays in the map.
void NetView::AddCount(int32_t configId, int64_t delta, bool floorAtZero) {
  auto it = configCounting.find(configId);
  int64_t next = (it == configCounting.end() ? 0 : int64_t{it->second}) + delta;
  if (floorAtZero) next = std::max<int64_t>(0, next);
  if (it == configCounting.end()) {
    configCounting.emplace(configId, Saturate(next));
  } else {
    it->second = Saturate(next);
  }
}

void NetView::AddViewObject(int32_t slot, NetObjectPtr object) {
  if (!object || slot < 1 || slot > capacity) return;
  NetObject* raw = object.get();
  // An occupant is taken out whole (its count share and callback go with it), and an object
  // sits in one slot only.
  if (container[static_cast<size_t>(slot)]) RemoveViewObject(slot);
  // Looked up only after the slot was emptied: an object added again to its own slot is gone from
  // positionMap by now and is not removed twice.
  int32_t other = IndexOf(raw);
  if (other > 0) RemoveViewObject(other);
  // Both removals run view callbacks, which may have put something in the slot. That occupant
  // stays and this add is given up; overwriting it would leave its count and callback behind.
  if (container[static_cast<size_t>(slot)]) {
    objects_log::Warn("[NetView] Slot " + std::to_string(slot) + " of view " + std::to_string(ID()) +
                      " was filled again while it was emptied");
    return;
  }
  raw->RegisterPropertyChange(MemberCallback());
  container[static_cast<size_t>(slot)] = object;
  positionMap.emplace_back(raw, slot);
  AddCount(raw->ConfigID(), AmountOf(*raw), false);
  viewChangeCallbacks.Walk(this, NetViewChangeTypes::Add, slot, -1, raw);
}

void NetView::RemoveViewObject(int32_t slot) {
  if (slot < 1 || slot > capacity || !container[static_cast<size_t>(slot)]) return;
  // Holds the object until the end of the method, so it outlives its removal from the slot and can
  // still be passed to the callbacks.
  NetObjectPtr obj = std::move(container[static_cast<size_t>(slot)]);
  container[static_cast<size_t>(slot)] = nullptr;
  obj->UnregisterPropertyChange(MemberCallback());
  auto pos = std::find_if(positionMap.begin(), positionMap.end(), [&](const auto& e) { return e.first == obj.get(); });
  if (pos != positionMap.end()) positionMap.erase(pos);
  // Takes back the amount the object has now, which follows later changes because
  // OnMemberPropertyChanged kept the count in step. Stacks of 5 and 3 count 8, and removing the 3
  // leaves 5.
  if (configCounting.count(obj->ConfigID())) AddCount(obj->ConfigID(), -int64_t{AmountOf(*obj)}, true);
  viewChangeCallbacks.Walk(this, NetViewChangeTypes::Remove, slot, -1, obj.get());
}

void NetView::MoveViewObject(int32_t from, int32_t to) {
  if (from < 1 || from == to || from > capacity || to > capacity || to < 1) return;
  // Either slot may be empty, so this both moves and exchanges. The loop then rewrites the slot of
  // each object present; counts stay, as no object enters or leaves.
  std::swap(container[static_cast<size_t>(from)], container[static_cast<size_t>(to)]);
  for (int32_t slot : {from, to}) {
    NetObject* o = container[static_cast<size_t>(slot)].get();
    if (!o) continue;
    for (auto& e : positionMap)
      if (e.first == o) e.second = slot;
  }
  viewChangeCallbacks.Walk(this, NetViewChangeTypes::Move, from, to, nullptr);
}

void NetView::OnMemberPropertyChanged(NetObject* netObj, const std::string& propName, const NetValue& oldVal,
                                      const NetValue& newVal) {
  if (propName != kAmount || !netObj) return;
  const int32_t* next = newVal.TryGet<int32_t>();
  const int32_t* before = oldVal.TryGet<int32_t>();
  if (!next || (!before && !oldVal.IsNone())) {
    objects_log::Warn("[NetView] Amount of object " + std::to_string(netObj->ID()) + " is not an int32; view " +
                      std::to_string(ID()) + " keeps its count");
    return;
  }
  // Only the difference is applied: a change from 5 to 3 adds -2 to the count for this config id.
  AddCount(netObj->ConfigID(), int64_t{*next} - (before ? *before : 0), false);
}

void NetView::RegisterViewChange(NetViewChangeCallback callback) {
  if (!callback || viewChangeCallbacks.Contains(callback)) return;
  viewChangeCallbacks.Add(std::move(callback));
}

void NetView::UnregisterViewChange(const NetViewChangeCallback& callback) { viewChangeCallbacks.RemoveFirst(callback); }

int32_t NetView::CountViewObjectConfigID(int32_t configId) const {
  auto it = configCounting.find(configId);
  return it == configCounting.end() ? 0 : it->second;
}

// Visits empty slots as well, passing null for them, and stops as soon as the visitor returns
// false.
void NetView::EnumerateAll(const NetViewEnumCallback& visitor) const {
  if (!visitor) return;
  for (int32_t slot = 1; slot <= capacity; ++slot)
    if (!visitor(slot, container[static_cast<size_t>(slot)].get())) return;
}

void NetView::EnumerateOcuppied(const NetViewEnumCallback& visitor) const {
  if (!visitor) return;
  // Follows the order in which objects were added, not slot order: one added to slot 7 and then
  // one to slot 2 are visited as 7, 2. Going by index with the size read each time leaves no
  // iterator to go stale if the visitor changes the view.
  for (size_t i = 0; i < positionMap.size(); ++i) {
    const int32_t slot = positionMap[i].second;
    if (!visitor(slot, container[static_cast<size_t>(slot)].get())) return;
  }
}
