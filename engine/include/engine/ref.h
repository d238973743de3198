#pragma once
// Weak handles to scene objects and components: {slot, generation} in the world's object
// table. A destroy bumps the slot's generation, so every handle reads empty at once.
// Main thread only.
#include <atomic>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "engine/object.h"

namespace engine {

namespace detail {
struct SlotEntry {
  EngineObject* object = nullptr;
  uint32_t generation = 0;
};
// The object table of this thread's world (null on a thread no world runs).
inline thread_local std::vector<SlotEntry>* g_slots = nullptr;
// The only live world's table, for threads no world runs (null while none or several live).
inline std::atomic<std::vector<SlotEntry>*> g_soleSlots{nullptr};
inline const std::vector<SlotEntry>* Slots() {
  if (g_slots) return g_slots;
  return g_soleSlots.load(std::memory_order_acquire);
}
}  // namespace detail

// T may be incomplete where a Ref is declared (members of forward-declared types).
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) {  // NOLINT: implicit, as a raw pointer would be
    if (object && object->alive()) {
      slot_ = object->slot_;
      generation_ = object->generation_;
    }
  }
  Ref(T& object) : Ref(&object) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : slot_(o.slot()), generation_(o.generation()) {}  // NOLINT

  T* get() const {
    static_assert(std::is_base_of_v<EngineObject, T>);
    const auto* table = detail::Slots();
    if (slot_ == 0 || !table || slot_ >= table->size()) return nullptr;
    const detail::SlotEntry& e = (*table)[slot_];
    return e.generation == generation_ ? static_cast<T*>(e.object) : nullptr;
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }

  // A handle of a derived type when the object is one, else empty.
  template <class U> Ref<U> As() const { return Ref<U>(dynamic_cast<U*>(get())); }

  // Identity: the same object (two handles of one destroyed object stay equal).
  friend bool operator==(const Ref& a, const Ref& b) = default;

  uint32_t slot() const { return slot_; }
  uint32_t generation() const { return generation_; }

 private:
  template <class U> friend class Ref;
  uint32_t slot_ = 0;
  uint32_t generation_ = 0;
};

}  // namespace engine
