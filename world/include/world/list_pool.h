#pragma once
// Reusable objects and lists, so that window refreshes allocate nothing once warm. The pool
// owns everything it made; callers borrow a pointer and give it back once. A second release of
// an object already waiting is refused with an error line (handing it out twice would give
// one list to two users).
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

#include "core/world_owned.h"
#include "engine/console.h"

namespace Tolvane {
namespace TerrainMap1 {

template <class T>
class InnerObjectPool {
 public:
  InnerObjectPool() = default;
  InnerObjectPool(std::function<void(T&)> onGet, std::function<void(T&)> onRelease)
      : m_ActionOnGet(std::move(onGet)), m_ActionOnRelease(std::move(onRelease)) {}

  T* Get() {
    T* t;
    if (m_Stack.empty()) {
      owned_.push_back(std::make_unique<T>());
      t = owned_.back().get();
      ++countAll;
    } else {
      t = m_Stack.back();
      m_Stack.pop_back();
      waiting_.erase(t);
    }
    if (m_ActionOnGet) m_ActionOnGet(*t);
    return t;
  }

  // False (and an error line) for null or an object already waiting.
  bool Release(T* element) {
    if (!element || waiting_.count(element) != 0) {
      engine::Console::Current().Write(engine::Channel::Error,
                                       "Internal error. Trying to destroy object that is already released to pool.");
      return false;
    }
    if (m_ActionOnRelease) m_ActionOnRelease(*element);
    m_Stack.push_back(element);
    waiting_.insert(element);
    return true;
  }

  // Forgets the waiting objects; borrowed ones stay valid until the pool goes.
  void Clear() {
    m_Stack.clear();
    waiting_.clear();
  }

  int32_t countAll = 0;
  int32_t countInactive() const { return static_cast<int32_t>(m_Stack.size()); }
  int32_t countActive() const { return countAll - countInactive(); }

 private:
  std::vector<T*> m_Stack;
  std::unordered_set<T*> waiting_;
  std::vector<std::unique_ptr<T>> owned_;
  std::function<void(T&)> m_ActionOnGet;
  std::function<void(T&)> m_ActionOnRelease;
};

// One pool per element type, kept by the current context or world.
template <class T>
class ListPool {
 public:
  struct Pool : InnerObjectPool<std::vector<T>> {
    Pool() : InnerObjectPool<std::vector<T>>(nullptr, [](std::vector<T>& l) { l.clear(); }) {}
  };
  static std::vector<T>* Get() { return CurrentOrWorld<Pool>().Get(); }
  static bool Release(std::vector<T>* toRelease) { return CurrentOrWorld<Pool>().Release(toRelease); }
  static void Clear() { CurrentOrWorld<Pool>().Clear(); }
  static Pool& Instance() { return CurrentOrWorld<Pool>(); }
};

template <class T>
class ObjectPool {
 public:
  struct Pool : InnerObjectPool<T> {};
  static T* Get() { return CurrentOrWorld<Pool>().Get(); }
  static bool Release(T* toRelease) { return CurrentOrWorld<Pool>().Release(toRelease); }
  static void Clear() { CurrentOrWorld<Pool>().Clear(); }
};

}  // namespace TerrainMap1
}  // namespace Tolvane
