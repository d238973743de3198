#pragma once
// A counting global allocator for benchmark and test binaries (never a library). Every source
// may include this for the counters; exactly one source file of the binary, holding nothing
// else, defines GC_COUNTING_NEW_OPERATORS before including it and so replaces operator new and
// delete for the whole program (kept apart so that no caller sees them inline). Counting is off
// until Start(); Stop() returns what was counted since. Allocations on any thread count.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace alloc_count {

inline std::atomic<bool> g_on{false};
inline std::atomic<int64_t> g_news{0};
inline std::atomic<int64_t> g_bytes{0};
// Called on every counted allocation (set it before Start): to find where they come from.
inline void (*g_onCounted)(std::size_t size) = nullptr;

struct Counts {
  int64_t news = 0;
  int64_t bytes = 0;
};

inline void Start() {
  g_news.store(0, std::memory_order_relaxed);
  g_bytes.store(0, std::memory_order_relaxed);
  g_on.store(true, std::memory_order_release);
}

inline Counts Stop() {
  g_on.store(false, std::memory_order_release);
  return {g_news.load(std::memory_order_relaxed), g_bytes.load(std::memory_order_relaxed)};
}

inline Counts Peek() { return {g_news.load(std::memory_order_relaxed), g_bytes.load(std::memory_order_relaxed)}; }

inline void* Allocate(std::size_t size, std::size_t align) {
  if (g_on.load(std::memory_order_relaxed)) {
    g_news.fetch_add(1, std::memory_order_relaxed);
    g_bytes.fetch_add(static_cast<int64_t>(size), std::memory_order_relaxed);
    if (g_onCounted) g_onCounted(size);
  }
  if (size == 0) size = 1;
  void* p = nullptr;
  if (align <= alignof(std::max_align_t)) {
    p = std::malloc(size);
  } else {
    const std::size_t rounded = (size + align - 1) / align * align;
    p = std::aligned_alloc(align, rounded);
  }
  if (!p) throw std::bad_alloc();
  return p;
}

}  // namespace alloc_count

#ifdef GC_COUNTING_NEW_OPERATORS
void* operator new(std::size_t size) { return alloc_count::Allocate(size, 0); }
void* operator new[](std::size_t size) { return alloc_count::Allocate(size, 0); }
void* operator new(std::size_t size, std::align_val_t a) { return alloc_count::Allocate(size, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t size, std::align_val_t a) {
  return alloc_count::Allocate(size, static_cast<std::size_t>(a));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return alloc_count::Allocate(size, 0);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return alloc_count::Allocate(size, 0);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
#endif  // GC_COUNTING_NEW_OPERATORS
