#pragma once
// A pool of reusable records, used as a stack. Not thread-safe: callers that share one across
// threads guard it themselves.
#include <cstdint>
#include <memory>
#include <vector>

class IPoolableObject {
 public:
  virtual ~IPoolableObject() = default;
  virtual void Reset() = 0;
};

template <class T>
class ObjectPool {
 public:
  ObjectPool() = default;
  explicit ObjectPool(int32_t size) { SetPoolSize(size); }

  int32_t PoolSize() const { return poolSize_; }
  // Below 2 stores 1; shrinking drops records from the end.
  void SetPoolSize(int32_t size) {
    poolSize_ = size < 2 ? 1 : size;
    if (pool_.size() > static_cast<size_t>(poolSize_)) pool_.resize(static_cast<size_t>(poolSize_));
  }

  std::unique_ptr<T> Fetch() {
    if (pool_.empty()) return std::make_unique<T>();
    auto t = std::move(pool_.back());
    pool_.pop_back();
    return t;
  }

  // Resets the record; keeps it while there is room, drops it otherwise.
  void Put(std::unique_ptr<T> t) {
    if (!t) return;
    t->Reset();
    if (pool_.size() < static_cast<size_t>(poolSize_)) pool_.push_back(std::move(t));
  }

  void Clear() { pool_.clear(); }
  size_t Count() const { return pool_.size(); }

 private:
  int32_t poolSize_ = 10;
  std::vector<std::unique_ptr<T>> pool_;
};
