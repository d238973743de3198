#pragma once
// Server data domains: the SyncDataDomainType of the server messages and the scene slot of the
// object manager.
#include <cstdint>

enum class E_SCENE_ID_DEF : int32_t { SCENE_RPG = 0, SCENE_KINGDOM = 1 };

class E_SCENE_ID_DEF_Extension {
 public:
  E_SCENE_ID_DEF_Extension() = delete;
  static constexpr bool Is(int32_t t, E_SCENE_ID_DEF e) { return t == static_cast<int32_t>(e); }
};
