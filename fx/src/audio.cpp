#include "fx/audio.h"

#include "core/logger.h"
#include "engine/format.h"
#include "engine/world.h"

namespace Tolvane::Audio {

namespace {
struct AudioReset {
  static void Reset() { AudioManager::ResetClassState(); }
};
}  // namespace
ENGINE_RESET_HOOK(&AudioReset::Reset);

void AudioSourceObject::PostEvent(uint32_t eventID) {
  if (eventID == 0) return;
  uint32_t playing = AudioManager::Engine().PostEvent(eventID, m_SceneObjectID);
  if (playing == 0 && AudioManager::Initialized())
    Logger::LogErrorFormat("PostEvent({0}) failed.", {engine::Value(static_cast<int64_t>(eventID))});
}

void AudioSourceObject::StopAll() { AudioManager::Engine().StopAll(m_SceneObjectID); }

void AudioManager::Initialize(std::shared_ptr<ISoundEngine> engine) {
  s_Engine = engine ? std::move(engine) : std::make_shared<SilentSoundEngine>();
  s_GlobalAudioSources = std::make_unique<std::array<AudioSourceObject, 4>>();
  for (auto& source : *s_GlobalAudioSources) {
    source.m_IsGlobal = true;
    source.m_SceneObjectID = AllocSceneObjectID();
    s_Engine->RegisterSceneObj(source.m_SceneObjectID);
  }
  s_Intialized = true;
}

void AudioManager::Deinitialize() {
  s_Intialized = false;
  s_GlobalAudioSources.reset();
}

AudioSourceObject* AudioManager::GetGlobalAudioSource(GlobalAudioSourceType type) {
  if (!s_Intialized || !s_GlobalAudioSources) return nullptr;
  auto index = static_cast<int32_t>(type);
  if (index < 0 || index > 3) {
    Logger::LogErrorFormat("Value {0} is not a valid global audio source type.", {engine::Value(index)});
    return nullptr;
  }
  return &(*s_GlobalAudioSources)[static_cast<size_t>(index)];
}

uint64_t AudioManager::AllocSceneObjectID() { return (s_TopSceneObjectID++) | VIRTUAL_SCENEOBJECT_ID_MASK; }

ISoundEngine& AudioManager::Engine() {
  if (!s_Engine) s_Engine = std::make_shared<SilentSoundEngine>();
  return *s_Engine;
}

void AudioManager::ResetClassState() {
  // The id counter is never reset (ids stay unique for the process).
  s_Intialized = false;
  s_GlobalAudioSources.reset();
  s_Engine.reset();
  s_ListenerTransform = {};
}

void AudioManager::SetListenerTransform(engine::Transform* transform) {
  s_ListenerTransform = engine::Ref<engine::Transform>(transform);
}

engine::Transform* AudioManager::ListenerTransform() { return s_ListenerTransform.get(); }

}  // namespace Tolvane::Audio
