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
//
// A set-up that knows its unit count asks for room for all of them at once (Reserve). A chunk
// of whole large pages starts on a large-page boundary and is shown to the owner's hint, which
// may ask the system to back it with large pages: a large battle's units then span a handful
// of pages instead of thousands, and the walks stop missing the address cache on every unit.
#include <algorithm>
#include <cstddef>
#include <functional>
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
  // The large page of the common 64-bit systems; chunks of at least this much content are
  // whole multiples of it and start on one.
  static constexpr size_t kLargePage = size_t{2} * 1024 * 1024;

  // Told of each chunk of whole large pages when it is made (before any block of it is used).
  // A hint only: nothing the slab hands out depends on it.
  using ChunkHint = std::function<void(void* chunk, size_t bytes)>;

  UnitSlab() = default;
  UnitSlab(const UnitSlab&) = delete;
  UnitSlab& operator=(const UnitSlab&) = delete;

  void SetChunkHint(ChunkHint hint) { m_hint = std::move(hint); }

  // The next chunk made holds at least `bytes` (set-up: room for every unit of the file).
  void Reserve(size_t bytes) { m_reserve = std::max(m_reserve, bytes); }
  // Room for `count` blocks of `block` bytes each (a product past the address range asks for
  // all of it, which the next chunk then fails to get).
  void ReserveBlocks(size_t count, size_t block) {
    Reserve(block != 0 && count > static_cast<size_t>(-1) / block ? static_cast<size_t>(-1) : count * block);
  }
  // Room for `count` objects of type T made with MakeInSlab, the shared count's block included.
  template <class T>
  void ReserveFor(size_t count) {
    ReserveBlocks(count, (sizeof(T) + 2 * kLine - 1) & ~(kLine - 1));
  }

  // `align` is a power of two no greater than a cache line.
  void* Allocate(size_t bytes, size_t align) {
    if (align > kLine || (align & (align - 1)) != 0) throw std::bad_alloc();
    size_t at = (m_used + kLine - 1) & ~(kLine - 1);
    if (m_chunks.empty() || at > m_size || bytes > m_size - at) {
      NewChunk(std::max(bytes, std::exchange(m_reserve, 0)));
      at = 0;
    }
    m_used = at + bytes;
    return m_base + at;
  }

  size_t ChunkCount() const { return m_chunks.size(); }

 private:
  struct Chunk {
    Chunk(std::byte* p, size_t a) : base(p), align(a) {}
    Chunk(Chunk&& other) noexcept : base(std::exchange(other.base, nullptr)), align(other.align) {}
    Chunk(const Chunk&) = delete;
    Chunk& operator=(const Chunk&) = delete;
    Chunk& operator=(Chunk&&) = delete;
    ~Chunk() {
      if (base) ::operator delete(base, std::align_val_t(align));
    }
    std::byte* base;
    size_t align;
  };

  void NewChunk(size_t wanted) {
    size_t size = std::max(wanted, kChunkBytes);
    size_t align = kLine;
    if (size >= kLargePage) {
      if (size > static_cast<size_t>(-1) - kLargePage) throw std::bad_alloc();
      size = (size + kLargePage - 1) & ~(kLargePage - 1);
      align = kLargePage;
    }
    m_chunks.reserve(m_chunks.size() + 1);
    auto* base = static_cast<std::byte*>(::operator new(size, std::align_val_t(align)));
    m_chunks.emplace_back(base, align);
    if (align == kLargePage && m_hint) m_hint(base, size);
    m_base = base;
    m_size = size;
    m_used = 0;
  }

  std::vector<Chunk> m_chunks;
  std::byte* m_base = nullptr;
  size_t m_size = 0;
  size_t m_used = 0;
  size_t m_reserve = 0;
  ChunkHint m_hint;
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
