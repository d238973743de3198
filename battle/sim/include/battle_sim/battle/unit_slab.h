#pragma once
// Where one battle's units live: a bump allocator that hands out memory in creation order from
// large chunks, so that the per-tick walks over the unit lists go through memory in order
// instead of all over the heap (a large battle's units do not fit the cache, and each page or
// line the walk jumps to is a miss). Only addresses change; nothing in the battle is ordered
// or keyed by address.
//
// A unit's block is never reused while the slab lives; every unit made from it holds the slab
// through its allocator, so the chunks go when the last such unit goes, on whatever thread.
// Allocation is for the thread making the units (set-up, then the battle thread's summons).
#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace Quarrin {

class UnitSlab {
 public:
  static constexpr size_t kChunkBytes = size_t{256} * 1024;
  // Every block starts a cache line, so that a unit's fields fall on the lines its layout
  // groups them into (the shared count's block takes the first half line).
  static constexpr size_t kLine = 64;

  UnitSlab() = default;
  UnitSlab(const UnitSlab&) = delete;
  UnitSlab& operator=(const UnitSlab&) = delete;

  // `align` is a power of two no greater than a cache line.
  void* Allocate(size_t bytes, size_t align) {
    if (align > kLine || (align & (align - 1)) != 0) throw std::bad_alloc();
    size_t at = (m_used + kLine - 1) & ~(kLine - 1);
    if (m_chunks.empty() || at > m_size || bytes > m_size - at) {
      if (bytes > static_cast<size_t>(-1) - kLine) throw std::bad_alloc();
      const size_t size = std::max(bytes, kChunkBytes);
      // One line more than asked, to start the chunk on a line.
      m_chunks.push_back(std::make_unique<std::byte[]>(size + kLine));
      void* base = m_chunks.back().get();
      size_t space = size + kLine;
      m_base = static_cast<std::byte*>(std::align(kLine, size, base, space));
      m_size = size;
      at = 0;
    }
    m_used = at + bytes;
    return m_base + at;
  }

  size_t ChunkCount() const { return m_chunks.size(); }

 private:
  std::vector<std::unique_ptr<std::byte[]>> m_chunks;
  std::byte* m_base = nullptr;
  size_t m_size = 0;
  size_t m_used = 0;
};

// The allocator std::allocate_shared takes: the control block and the unit come from the slab
// side by side, and the control block's copy of the allocator keeps the slab alive.
template <class T>
class SlabAllocator {
 public:
  using value_type = T;

  explicit SlabAllocator(std::shared_ptr<UnitSlab> slab) : m_slab(std::move(slab)) {}
  template <class U>
  SlabAllocator(const SlabAllocator<U>& other) : m_slab(other.slab()) {}

  T* allocate(size_t n) {
    if (n > static_cast<size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    return static_cast<T*>(m_slab->Allocate(n * sizeof(T), alignof(T)));
  }
  // Blocks go back with the whole slab.
  void deallocate(T*, size_t) noexcept {}

  const std::shared_ptr<UnitSlab>& slab() const { return m_slab; }

  template <class U>
  bool operator==(const SlabAllocator<U>& other) const {
    return m_slab == other.slab();
  }

 private:
  std::shared_ptr<UnitSlab> m_slab;
};

// A unit (or any battle object) made in the slab; without a slab, on the heap as before.
template <class T, class... Args>
std::shared_ptr<T> MakeInSlab(const std::shared_ptr<UnitSlab>& slab, Args&&... args) {
  if (!slab) return std::make_shared<T>(std::forward<Args>(args)...);
  return std::allocate_shared<T>(SlabAllocator<T>(slab), std::forward<Args>(args)...);
}

}  // namespace Quarrin
