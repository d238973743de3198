#include "fx/audio.h"

#include "core/current.h"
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

void AudioSourceObject::Init() {
  m_SceneObjectID = AudioManager::AllocSceneObjectID();
  m_Expired = false;
  AudioManager::Engine().RegisterSceneObj(m_SceneObjectID);
}

void AudioSourceObject::StopEvent(uint32_t eventID, int32_t transitionMs, int32_t curve) {
  if (eventID == 0) return;
  AudioManager::Engine().StopEvent(eventID, m_SceneObjectID, transitionMs, curve);
}

void AudioSourceObject::PlayExternal(uint32_t eventID, std::string_view file, uint32_t cookie, uint32_t codec) {
  if (eventID == 0 || file.empty()) return;
  uint32_t playing = AudioManager::Engine().PostExternal(eventID, m_SceneObjectID, file, cookie, codec);
  if (playing == 0 && AudioManager::Initialized())
    Logger::LogErrorFormat("PostEvent({0}) failed.", {engine::Value(static_cast<int64_t>(eventID))});
}

void RecordingSoundEngine::Add(std::string line) {
  std::lock_guard lock(mutex_);
  calls_.push_back(std::move(line));
}
void RecordingSoundEngine::RegisterSceneObj(uint64_t objectId) { Add("register " + std::to_string(objectId)); }
uint32_t RecordingSoundEngine::PostEvent(uint32_t eventId, uint64_t objectId) {
  Add("post " + std::to_string(eventId) + " on " + std::to_string(objectId));
  std::lock_guard lock(mutex_);
  return eventId == 0 ? 0 : ++nextPlayingId_;
}
void RecordingSoundEngine::StopAll(uint64_t objectId) { Add("stopall " + std::to_string(objectId)); }
void RecordingSoundEngine::StopEvent(uint32_t eventId, uint64_t objectId, int32_t transitionMs, int32_t curve) {
  Add("stop " + std::to_string(eventId) + " on " + std::to_string(objectId) + " " + std::to_string(transitionMs) +
      " " + std::to_string(curve));
}
uint32_t RecordingSoundEngine::PostExternal(uint32_t eventId, uint64_t objectId, std::string_view file,
                                            uint32_t cookie, uint32_t codec) {
  Add("external " + std::to_string(eventId) + " on " + std::to_string(objectId) + " " + std::string(file) + " " +
      std::to_string(cookie) + " " + std::to_string(codec));
  std::lock_guard lock(mutex_);
  return eventId == 0 ? 0 : ++nextPlayingId_;
}
std::vector<std::string> RecordingSoundEngine::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}
void RecordingSoundEngine::Clear() {
  std::lock_guard lock(mutex_);
  calls_.clear();
}

void ClickSound::Clear() {
  if (auto* cache = Current<ClickSoundCache>::Get()) cache->ids.clear();
}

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
