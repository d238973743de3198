#pragma once
// The battle sound player: battle sound events by name or id on the UI voice source, hero
// voice files through one voice event on a source of its own, and scene music. Keeps the
// name-to-id table that the scripts fill. Main thread, except GetSoundID, which the battle
// driver calls on the battle thread: the table must not change while a battle runs.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "battle_sim/battle/ports.h"
#include "engine/component.h"
#include "fx/audio.h"

class VelmoBattleSoundManager : public engine::Component, public Quarrin::ISoundPlayer {
  ENGINE_COMPONENT(VelmoBattleSoundManager, "VelmoBattleSoundManager", engine::Component)

 public:
  // The live player of this world, set when its component is created; null otherwise.
  static VelmoBattleSoundManager* Instance();
  static bool Initialized() { return Instance() != nullptr; }
  // Creates the persistent object "VelmoBattleSoundManager" with the player under the
  // persistent root; nothing when a live player exists.
  static void Initialize();

  // Registers the id of an event name. A name registered already throws std::logic_error and
  // keeps its first id; so does any registration while a battle runs (its thread reads the
  // table).
  void AddEvents(const std::string& key, uint32_t value);
  // The id registered under the name; 0 when it is not registered.
  uint32_t GetSoundID(std::string_view eventID) const;

  // The sound-player port: by name (unregistered names do nothing); the one-argument hero
  // voice plays nothing (skill voices come through the driver with heroSkillVoiceID).
  void PlaySound(std::string_view eventID) override;
  void StopSound(std::string_view eventID) override;
  void PlayHeroSound(std::string_view) override {}
  void StopHeroSound(std::string_view) {}
  void LoadSound() {}

  // By id on the UI voice source; 0 does nothing. Stopping has no transition.
  void PlaySound(uint32_t id);
  void StopSound(uint32_t id);
  // The voice file `name` as the external source of `eventID` on the hero voice source.
  void PlayHeroSound(uint32_t eventID, std::string_view name);
  // Scene music: 0 does nothing; else everything on the music source stops and `id` plays.
  void PlayMusic(uint32_t id);
  // Stops the battle sounds; a hero voice goes on.
  void ClearSounds();
  // Stops the battle sounds and the hero voices.
  void StopAllSound();

  // A driver's battle thread reads the name table from its start to its end: AddEvents is
  // refused meanwhile.
  void BattleStarted() { ++m_runningBattles; }
  void BattleEnded() {
    if (m_runningBattles > 0) --m_runningBattles;
  }
  bool battleRunning() const { return m_runningBattles > 0; }

  // Voice ids of the hero voice kinds, the external-source cookie and codec (set by the scripts).
  uint32_t heroShowVoiceID = 0;
  uint32_t heroDeployVoiceID = 0;
  uint32_t heroWinVoiceID = 0;
  uint32_t heroDieVoiceID = 0;
  uint32_t heroSkillVoiceID = 0;
  uint32_t heroKillVoiceID = 0;
  uint32_t externalCookie = 0;
  uint32_t heroVoiceCodec = 0;

  std::map<std::string, uint32_t, std::less<>> soundEvents;
  Tolvane::Audio::AudioSourceObject* musicSource = nullptr;
  Tolvane::Audio::AudioSourceObject* soundSource = nullptr;
  Tolvane::Audio::AudioSourceObject heroVoiceSource;

  static void ResetClassState();

 protected:
  void OnCreated() override;
  void OnDestroyed() override;

 private:
  bool m_haveSources = false;
  int32_t m_runningBattles = 0;
};
