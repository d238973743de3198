#pragma once
// The large-page request for a battle's stores of units and tree states.
#include <cstddef>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace battle_headless {

// Asks the system to back a chunk (whole large pages, starting on one) with large pages: every
// pass over a large battle's units would otherwise look up a few thousand page addresses a
// tick. A hint: when it is refused the chunk keeps ordinary pages.
inline void AskLargePages(void* chunk, size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  (void)madvise(chunk, bytes, MADV_HUGEPAGE);
#else
  (void)chunk;
  (void)bytes;
#endif
}

}  // namespace battle_headless
