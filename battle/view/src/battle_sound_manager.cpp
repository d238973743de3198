#include "battle_view/battle_sound_manager.h"

#include "engine/world.h"

namespace {
struct BattleSoundReset {
  static void Reset() { VelmoBattleSoundManager::ResetClassState(); }
};
}  // namespace
ENGINE_RESET_HOOK(&BattleSoundReset::Reset);

uint32_t VelmoBattleSoundManager::GetSoundID(std::string_view eventID) const {
  auto it = soundEvents.find(std::string(eventID));
  return it == soundEvents.end() ? 0 : it->second;
}
