#pragma once
// The sound layer (least form): the global sound sources and posting on a source, over a port
// to the sound engine.
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/ref.h"
#include "engine/transform.h"

namespace Tolvane::Audio {

enum class GlobalAudioSourceType : int32_t { UI_MUSIC = 0, UI_SFX = 1, UI_VOICE = 2, SCENE_MUSIC = 3 };

// Port to the sound engine (a platform facility; the platform stand-in implements it).
class ISoundEngine {
 public:
  virtual ~ISoundEngine() = default;
  virtual void RegisterSceneObj(uint64_t objectId) = 0;
  // The playing id; 0 on failure.
  virtual uint32_t PostEvent(uint32_t eventId, uint64_t objectId) = 0;
  virtual void StopAll(uint64_t objectId) = 0;
  // Stops one event on the object, fading over `transitionMs` with `curve` (0 linear).
  virtual void StopEvent(uint32_t /*eventId*/, uint64_t /*objectId*/, int32_t /*transitionMs*/, int32_t /*curve*/) {}
  // Plays `file` as the external source of the event; the playing id, 0 on failure.
  virtual uint32_t PostExternal(uint32_t eventId, uint64_t /*objectId*/, std::string_view /*file*/, uint32_t /*cookie*/,
                                uint32_t /*codec*/) {
    return eventId;
  }
};

// What runs when nothing else is installed: accepts everything and plays nothing.
class SilentSoundEngine final : public ISoundEngine {
 public:
  void RegisterSceneObj(uint64_t) override {}
  uint32_t PostEvent(uint32_t eventId, uint64_t) override { return eventId == 0 ? 0 : ++nextPlayingId_; }
  void StopAll(uint64_t) override {}
  void StopEvent(uint32_t, uint64_t, int32_t, int32_t) override {}
  uint32_t PostExternal(uint32_t eventId, uint64_t, std::string_view, uint32_t, uint32_t) override {
    return eventId == 0 ? 0 : ++nextPlayingId_;
  }

 private:
  uint32_t nextPlayingId_ = 0;
};

// Plays nothing and writes down every call, one line each ("post 123 on 9223372036854775809");
// for tests. Safe from any thread.
class RecordingSoundEngine final : public ISoundEngine {
 public:
  void RegisterSceneObj(uint64_t objectId) override;
  uint32_t PostEvent(uint32_t eventId, uint64_t objectId) override;
  void StopAll(uint64_t objectId) override;
  void StopEvent(uint32_t eventId, uint64_t objectId, int32_t transitionMs, int32_t curve) override;
  uint32_t PostExternal(uint32_t eventId, uint64_t objectId, std::string_view file, uint32_t cookie,
                        uint32_t codec) override;
  std::vector<std::string> calls() const;
  void Clear();

 private:
  void Add(std::string line);
  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
  uint32_t nextPlayingId_ = 0;
};

inline constexpr uint64_t INVALID_SCENEOBJECT_ID = ~uint64_t{0};

// One emitter of the sound engine.
class AudioSourceObject {
 public:
  AudioSourceObject() = default;
  explicit AudioSourceObject(bool isGlobal) : m_IsGlobal(isGlobal) {}

  uint64_t ID() const { return m_SceneObjectID; }
  bool Expired() const { return m_Expired; }

  // Posts the event on this source; id 0 does nothing. A failure while the sound engine is
  // initialised logs "PostEvent({0}) failed." with the id.
  void PostEvent(uint32_t eventID);
  // Stops everything playing on this source.
  void StopAll();
  // A source of its own: a new engine object id, registered with the sound engine at once.
  void Init();
  // Stops one event on this source; id 0 does nothing.
  void StopEvent(uint32_t eventID, int32_t transitionMs = 0, int32_t curve = 0);
  // Plays the voice file `file` as the external source of `eventID`; id 0 or an empty file
  // does nothing.
  void PlayExternal(uint32_t eventID, std::string_view file, uint32_t cookie, uint32_t codec);

 private:
  friend class AudioManager;
  uint64_t m_SceneObjectID = INVALID_SCENEOBJECT_ID;
  bool m_IsGlobal = false;
  bool m_Expired = false;
};

class AudioManager {
 public:
  AudioManager() = delete;

  // Starts the sound layer over `engine` (the silent engine when null): registers the four
  // global sources. Deinitialize undoes it.
  static void Initialize(std::shared_ptr<ISoundEngine> engine = nullptr);
  static void Deinitialize();
  static bool Initialized() { return s_Intialized; }

  // None before initialisation; a type outside 0 to 3 logs "Value {0} is not a valid global
  // audio source type." and gives none.
  static AudioSourceObject* GetGlobalAudioSource(GlobalAudioSourceType type);
  static AudioSourceObject* GetGlobalAudioSource(int32_t type) {
    return GetGlobalAudioSource(static_cast<GlobalAudioSourceType>(type));
  }

  static uint64_t AllocSceneObjectID();
  // The sound engine in use (the silent one when none was given).
  static ISoundEngine& Engine();

  static void ResetClassState();

  // The transform whose pose the sound listener follows (null: none).
  static void SetListenerTransform(engine::Transform* transform);
  static engine::Transform* ListenerTransform();

 private:
  static inline engine::Ref<engine::Transform> s_ListenerTransform;
  static inline bool s_Intialized = false;
  static inline uint64_t s_TopSceneObjectID = 1;
  static constexpr uint64_t VIRTUAL_SCENEOBJECT_ID_MASK = 0x8000000000000000ull;
  static inline std::unique_ptr<std::array<AudioSourceObject, 4>> s_GlobalAudioSources;
  static inline std::shared_ptr<ISoundEngine> s_Engine;
};

// The click sounds the UI kit looked up, by button sound name.
struct ClickSoundCache {
  std::unordered_map<std::string, uint32_t> ids;
};

// Class-wide operations over the cache installed on this thread (Tolvane::Current).
class ClickSound {
 public:
  ClickSound() = delete;
  // Forgets every cached look-up; nothing when no cache is installed.
  static void Clear();
};

}  // namespace Tolvane::Audio
