/*
 * Adds a lookup map beside the queue inherited from SmoothProducer, keyed by object ID in one
 * producer and by store id plus entity address in the other. Add, remove and clear calls change
 * the map and also go to the base class, while OnRemovedItem touches the map alone. Map and queue
 * have to change together, or a lookup could return an item that is no longer queued.
 */
#include "world/smooth_producer.h"

#include "engine/world.h"

void SmoothFPSManager::InitManager() {
  stopwatch_ = std::make_unique<engine::Stopwatch>(engine::World::Current().clock());
  stopwatch_->Restart();
}

void KingdomSmoothProducer::AddItem(Item item) {
  const int64_t id = item ? item->ID() : 0;
  // The duplicate check runs before either container changes, so a throw leaves both as they were.
  if (m_IdMap.count(id)) throw std::logic_error("object " + std::to_string(id) + " already queued");
  m_IdMap.emplace(id, item);
  SmoothProducer::AddItem(item);
}

bool KingdomSmoothProducer::RemoveItem(Item item) {
  if (item) {
    auto it = m_IdMap.find(item->ID());
    // Compared by object and not just by ID, so removing a different object with the same ID
    // leaves the registered one findable.
    if (it != m_IdMap.end() && it->second == item) m_IdMap.erase(it);
  }
  return SmoothProducer::RemoveItem(item);
}

bool KingdomSmoothProducer::RemoveItemById(int64_t id) {
  auto it = m_IdMap.find(id);
  if (it == m_IdMap.end()) return false;
  Item item = it->second;
  return RemoveItem(item);
}

KingdomSmoothProducer::Item KingdomSmoothProducer::GetItemById(int64_t id) const {
  auto it = m_IdMap.find(id);
  return it == m_IdMap.end() ? nullptr : it->second;
}

void KingdomSmoothProducer::Clear() {
  m_IdMap.clear();
  SmoothProducer::Clear();
}

void KingdomSmoothProducer::OnRemovedItem(const Item& item) {
  if (item) m_IdMap.erase(item->ID());
}

// The raw pointer makes identity part of the key: two entities with equal contents still count as
// different requests.
KingdomLoadSmoothProducer::Key KingdomLoadSmoothProducer::KeyOf(const Data& d) { return {d.storeId, d.entity.get()}; }

// A newer request of the same key replaces the older one in the queue as well as in the map:
// kept, the older one could no longer be removed and would load again later.
void KingdomLoadSmoothProducer::AddItem(Item item) {
  if (!item) throw std::logic_error("null load request");
  SmoothProducer::AddItem(item);
  Item& slot = m_Map[KeyOf(*item)];
  if (slot && slot != item) SmoothProducer::RemoveItem(slot);
  slot = item;
}

bool KingdomLoadSmoothProducer::RemoveItem(Item item) {
  if (item) {
    auto it = m_Map.find(KeyOf(*item));
    if (it != m_Map.end() && it->second == item) m_Map.erase(it);
  }
  return SmoothProducer::RemoveItem(item);
}

void KingdomLoadSmoothProducer::RemoveItem(int32_t storeId, const std::shared_ptr<void>& entity) {
  auto it = m_Map.find({storeId, entity.get()});
  if (it == m_Map.end()) return;
  // Copied out because the erase below destroys the map's own reference before the base class gets
  // the item.
  Item item = it->second;
  m_Map.erase(it);
  SmoothProducer::RemoveItem(item);
}

KingdomLoadSmoothProducer::Item KingdomLoadSmoothProducer::Find(int32_t storeId, const std::shared_ptr<void>& entity) const {
  auto it = m_Map.find({storeId, entity.get()});
  return it == m_Map.end() ? nullptr : it->second;
}

void KingdomLoadSmoothProducer::Clear() {
  m_Map.clear();
  SmoothProducer::Clear();
}

void KingdomLoadSmoothProducer::OnRemovedItem(const Item& item) {
  // An older request with the same key must not take the newer one's entry with it.
  auto it = m_Map.find(KeyOf(*item));
  if (it != m_Map.end() && it->second == item) m_Map.erase(it);
}
