#pragma once
// The battle sound player (least form: the live player and its name-to-id table).
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/component.h"

class VelmoBattleSoundManager : public engine::Component {
  ENGINE_COMPONENT(VelmoBattleSoundManager, "VelmoBattleSoundManager", engine::Component)

 public:
  // The live player, set when its component starts; null otherwise.
  static VelmoBattleSoundManager* Instance() { return s_Instance; }

  // Registers (or replaces) the sound event id of an event name; the scripts fill the table.
  void AddEvents(const std::string& key, uint32_t value) { soundEvents[key] = value; }
  // The id registered under the name; 0 when it is not registered.
  uint32_t GetSoundID(std::string_view eventID) const;

  std::unordered_map<std::string, uint32_t> soundEvents;

  static void ResetClassState() { s_Instance = nullptr; }

 protected:
  void OnStarted() override { s_Instance = this; }
  void OnDestroyed() override {
    if (s_Instance == this) s_Instance = nullptr;
  }

 private:
  static inline VelmoBattleSoundManager* s_Instance = nullptr;
};
