#pragma once
// Creation queues that spread work over frames: each frame a queue hands its waiting items to
// its callback, newest first, until the frame's shared stopwatch reaches the budget or too many
// asset loads are in flight. The budget covers every queue of the frame together.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/singleton.h"
#include "engine/clock.h"
#include "engine/component.h"
#include "engine/resources.h"
#include "engine/value.h"
#include "objects/net_object.h"
#include "resources/resource_manager.h"

namespace Tolvane {

// Items in order with their positions; a removal moves the last item into the gap.
template <class T, class Hash = std::hash<T>>
class IndexedSet {
 public:
  void Add(const T& item) {
    if (index_.count(item)) throw std::logic_error("item already queued");
    index_.emplace(item, items_.size());
    items_.push_back(item);
  }
  bool Remove(const T& item) {
    auto it = index_.find(item);
    if (it == index_.end()) return false;
    RemoveAt(it->second);
    return true;
  }
  void RemoveAt(size_t i) {
    index_.erase(items_[i]);
    if (i + 1 != items_.size()) {
      items_[i] = std::move(items_.back());
      index_[items_[i]] = i;
    }
    items_.pop_back();
  }
  bool Contains(const T& item) const { return index_.count(item) != 0; }
  const T& operator[](size_t i) const { return items_[i]; }
  size_t size() const { return items_.size(); }
  void Clear() {
    items_.clear();
    index_.clear();
  }
  const std::vector<T>& items() const { return items_; }

 private:
  std::vector<T> items_;
  std::unordered_map<T, size_t, Hash> index_;
};

}  // namespace Tolvane

// Owns the frame's stopwatch; restarted first thing every frame.
class SmoothFPSManager : public ManagerTemplate<SmoothFPSManager> {
  ENGINE_COMPONENT(SmoothFPSManager, "SmoothFPSManager", ManagerTemplate<SmoothFPSManager>)

 public:
  static constexpr int kExecutionOrder = -900;
  engine::Stopwatch& Stopwatch() { return *stopwatch_; }

 protected:
  void InitManager() override;
  void OnStep() override { stopwatch_->Restart(); }

 private:
  std::unique_ptr<engine::Stopwatch> stopwatch_;
};

template <class T>
class SmoothProducer : public engine::Component {
 public:
  std::function<void(T)> callback;
  int64_t MaxMilliseconds = 10;
  int32_t MaxLoadingCount = 1;

  virtual void Clear() { m_Buffer.Clear(); }
  virtual void AddItem(T item) { m_Buffer.Add(item); }
  virtual bool RemoveItem(T item) { return m_Buffer.Remove(item); }
  size_t Count() const { return m_Buffer.size(); }
  const std::vector<T>& Items() const { return m_Buffer.items(); }

  // One frame's production; returns the number of items produced.
  int32_t Produce() {
    if (!callback) return 0;
    SmoothFPSManager* manager = SmoothFPSManager::Instance();
    if (!manager) return 0;
    engine::Stopwatch& watch = manager->Stopwatch();
    int32_t produced = 0;
    for (int64_t i = static_cast<int64_t>(m_Buffer.size()) - 1; i >= 0; --i) {
      if (MaxLoadingCount > 0 && Tolvane::ResourceManager::GetLoadingOperationCount() >= MaxLoadingCount) break;
      // A callback that took other items out ends the frame rather than read past the set.
      if (static_cast<size_t>(i) >= m_Buffer.size()) break;
      T item = m_Buffer[static_cast<size_t>(i)];
      m_Buffer.RemoveAt(static_cast<size_t>(i));
      OnRemovedItem(item);
      callback(item);
      ++produced;
      if (watch.ElapsedMilliseconds() >= MaxMilliseconds) break;
    }
    return produced;
  }

 protected:
  virtual void OnRemovedItem(const T& item) { (void)item; }
  void OnStep() override { Produce(); }

  Tolvane::IndexedSet<T> m_Buffer;
};

// Queues server objects and finds them by object id.
class KingdomSmoothProducer : public SmoothProducer<std::shared_ptr<::NetObject>> {
  ENGINE_COMPONENT(KingdomSmoothProducer, "KingdomSmoothProducer", SmoothProducer<std::shared_ptr<::NetObject>>)

 public:
  using Item = std::shared_ptr<::NetObject>;
  void AddItem(Item item) override;
  bool RemoveItem(Item item) override;
  bool RemoveItemById(int64_t id);
  Item GetItemById(int64_t id) const;
  void Clear() override;

 protected:
  void OnRemovedItem(const Item& item) override;

 private:
  std::unordered_map<int64_t, Item> m_IdMap;
};

// A request to build something from a loaded asset, made and filled by the scripts.
struct KingdomLoadSmoothProducerData {
  engine::AssetPtr asset;
  int32_t storeId = 0;
  std::shared_ptr<void> arg;     // passed through
  std::shared_ptr<void> entity;  // what the request is for; equal by identity
  // The scripts' own values behind arg and entity, when the scripts set them.
  engine::Value argValue;
  engine::Value entityValue;
};

// Queues requests to build something from a loaded asset, found by (store id, entity).
class KingdomLoadSmoothProducer : public SmoothProducer<std::shared_ptr<KingdomLoadSmoothProducerData>> {
  ENGINE_COMPONENT(KingdomLoadSmoothProducer, "KingdomLoadSmoothProducer",
                   SmoothProducer<std::shared_ptr<KingdomLoadSmoothProducerData>>)

 public:
  using Data = KingdomLoadSmoothProducerData;
  using Item = std::shared_ptr<Data>;
  void AddItem(Item item) override;
  bool RemoveItem(Item item) override;
  void RemoveItem(int32_t storeId, const std::shared_ptr<void>& entity);
  void Clear() override;
  // The request the key names, if any.
  Item Find(int32_t storeId, const std::shared_ptr<void>& entity) const;

 protected:
  void OnRemovedItem(const Item& item) override;

 private:
  using Key = std::pair<int32_t, const void*>;
  static Key KeyOf(const Data& d);
  std::map<Key, Item> m_Map;
};
