/*
 * Plays battle effects, hero voices and scene music through one component per world, which
 * Instance() finds. Initialize puts it on a persistent object, OnCreated takes the audio sources,
 * and AddEvents then fills the name-to-id table behind the by-name calls. For effects and music id
 * 0 means no sound, so an unknown name ends quietly.
 */
#include "battle_view/battle_sound_manager.h"

#include "fx/click_sound.h"

#include <stdexcept>

#include "core/logger.h"
#include "core/singleton.h"
#include "core/world_owned.h"
#include "engine/scene_object.h"
#include "engine/world.h"

namespace {
// Each client's world has its own player.
struct LivePlayer {
  VelmoBattleSoundManager* player = nullptr;
};
}  // namespace

VelmoBattleSoundManager* VelmoBattleSoundManager::Instance() {
  auto* live = Tolvane::FindCurrentOrWorld<LivePlayer>();
  return live ? live->player : nullptr;
}

void VelmoBattleSoundManager::ResetClassState() {
  if (auto* live = Tolvane::FindCurrentOrWorld<LivePlayer>()) live->player = nullptr;
}

using Tolvane::Audio::AudioManager;
using Tolvane::Audio::GlobalAudioSourceType;

void VelmoBattleSoundManager::Initialize() {
  if (Instance()) return;
  auto& go = engine::SceneObject::Create("VelmoBattleSoundManager");
  go.AddComponent<VelmoBattleSoundManager>();
  Tolvane::PersistentRoot::Add(&go);
}

void VelmoBattleSoundManager::OnCreated() {
  Tolvane::CurrentOrWorld<LivePlayer>().player = this;
  // Names added before this point are dropped, so AddEvents belongs after creation.
  soundEvents.clear();
  Tolvane::Audio::ClickSound::Clear();
  // The sound front end lives on this persistent object unless one is already live.
  if (!AudioManager::Instance()) owner().AddComponent<AudioManager>();
  if (m_haveSources) return;
  musicSource = AudioManager::GetGlobalAudioSource(GlobalAudioSourceType::SCENE_MUSIC);
  soundSource = AudioManager::GetGlobalAudioSource(GlobalAudioSourceType::UI_VOICE);
  heroVoiceSource.Init();
  m_haveSources = true;
}

void VelmoBattleSoundManager::OnDestroyed() {
  // Clears the slot only while it still points here, so the end of an old player cannot unregister
  // a newer one.
  if (auto* live = Tolvane::FindCurrentOrWorld<LivePlayer>(); live && live->player == this) live->player = nullptr;
}

void VelmoBattleSoundManager::AddEvents(const std::string& key, uint32_t value) {
  if (battleRunning()) {
    Tolvane::Logger::LogError("[VelmoBattleSoundManager] AddEvents(\"" + key +
                              "\") refused: a battle is running and its thread reads the sound names");
    throw std::logic_error("AddEvents while a battle runs: " + key);
  }
  // emplace never overwrites: with "hit" stored as 5, adding "hit" as 7 throws and the table keeps
  // 5.
  if (!soundEvents.emplace(key, value).second)
    throw std::logic_error("An item with the same key has already been added. Key: " + key);
}

uint32_t VelmoBattleSoundManager::GetSoundID(std::string_view eventID) const {
  auto it = soundEvents.find(eventID);
  return it == soundEvents.end() ? 0 : it->second;
}

void VelmoBattleSoundManager::PlaySound(std::string_view eventID) { PlaySound(GetSoundID(eventID)); }
void VelmoBattleSoundManager::StopSound(std::string_view eventID) { StopSound(GetSoundID(eventID)); }

void VelmoBattleSoundManager::PlaySound(uint32_t id) {
  if (id != 0 && soundSource) soundSource->PostEvent(id);
}

void VelmoBattleSoundManager::StopSound(uint32_t id) {
  if (id != 0 && soundSource) soundSource->StopEvent(id, 0, 0);
}

void VelmoBattleSoundManager::PlayHeroSound(uint32_t eventID, std::string_view name) {
  heroVoiceSource.PlayExternal(eventID, name, externalCookie, heroVoiceCodec);
}

void VelmoBattleSoundManager::PlayMusic(uint32_t id) {
  // Id 0 leaves the current music playing; it is not a way to stop it.
  if (id == 0 || !musicSource) return;
  try {
    // The old track stops first so that two never overlap. A failure is logged and swallowed, and
    // the caller carries on without music.
    musicSource->StopAll();
    musicSource->PostEvent(id);
  } catch (const std::exception& e) {
    Tolvane::Logger::LogError(std::string("无法播放场景音乐") + e.what());
  }
}

void VelmoBattleSoundManager::ClearSounds() {
  if (soundSource) soundSource->StopAll();
}

void VelmoBattleSoundManager::StopAllSound() {
  // Covers effects and hero voices; musicSource is not stopped here.
  ClearSounds();
  heroVoiceSource.StopAll();
}
