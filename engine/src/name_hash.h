#pragma once

#include <cstdint>
#include <string_view>

namespace engine::detail {

// FNV-1a 32 of a name: fixed across worlds, threads and runs, so ids may be kept.
inline int32_t NameHash(std::string_view name) {
  uint32_t h = 2166136261u;
  for (unsigned char ch : name) {
    h ^= ch;
    h *= 16777619u;
  }
  return static_cast<int32_t>(h);
}

}  // namespace engine::detail
