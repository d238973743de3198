#pragma once
// A hint to start loading a cache line before it is needed: it reads nothing and writes
// nothing, so no value of the battle can depend on it. Large battles' units and agents do not
// fit the cache, and the per-unit passes wait on every line they touch.

namespace Quarrin {

inline void Prefetch(const void* p) {
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(p);
#else
  (void)p;
#endif
}

}  // namespace Quarrin
