#pragma once
// The sound layer: the manager that starts the sound engine, its global and pooled sources,
// and the thin layer of engine calls by raw object id. The state is per world (SoundLayer).
#include <array>
#include <functional>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/component.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/ref.h"
#include "engine/transform.h"
#include "engine/type_registry.h"
#include "engine/world.h"
#include "fx/audio_banks.h"
#include "fx/click_sound.h"
#include "sound/sound_engine.h"

namespace Tolvane::Audio {

enum class GlobalAudioSourceType : int32_t { UI_MUSIC = 0, UI_SFX = 1, UI_VOICE = 2, SCENE_MUSIC = 3 };

enum class CurveInterpolation : int32_t {
  Log3 = 0, Sine = 1, Log1 = 2, InvSCurve = 3, Linear = 4, SCurve = 5, Exp1 = 6, SineRecip = 7, Exp3 = 8,
  LastFadeCurve = 8, Constant = 9,
};

enum class Codec : int32_t { PCM = 1, ADPCM = 2, VORBIS = 4 };

inline constexpr uint64_t INVALID_SCENEOBJECT_ID = ~uint64_t{0};
inline constexpr uint64_t VIRTUAL_SCENEOBJECT_ID_MASK = 0x8000000000000000ull;

// Seconds to the engine's whole milliseconds, toward zero; out-of-range or NaN gives the
// nearest bound (NaN 0).
int32_t TransitionMs(float seconds);

// One emitter of the sound engine.
class AudioSourceObject {
 public:
  struct AudioTarget {
    bool hasTransform = false;
    engine::Ref<engine::Transform> transform;
    engine::Vector3 position{0, 0, 0};
    engine::Vector3 forward{0, 0, 1};
    engine::Vector3 up{0, 1, 0};

    void Clear();
    void SetTransform(engine::Transform* target);
    void SetPosition(engine::Vector3 p);
    void SetPosition(engine::Vector3 p, engine::Vector3 f, engine::Vector3 u);
    void GetPosition(engine::Vector3& p, engine::Vector3& f, engine::Vector3& u) const;
    bool IsValid() const;
  };

  AudioSourceObject() = default;
  explicit AudioSourceObject(bool isGlobal) : m_IsGlobal(isGlobal) {}

  uint64_t ID() const { return m_SceneObjectID; }
  bool Expired() const { return m_Expired; }
  bool IsGlobal() const { return m_IsGlobal; }
  bool IsMultiPositions() const { return m_IsMultiPositions; }
  // Counts the hand-outs of this object; a handle of an earlier hand-out is stale.
  uint32_t generation() const { return generation_; }
  const AudioTarget& target() const { return target_; }

  // Posts the event on this source; id 0 does nothing. A failure while the sound engine is
  // initialised logs "PostEvent({0}) failed." with the id.
  void PostEvent(uint32_t eventID);
  // Plays the voice file `file` as the external source of `eventID`; id 0 or an empty file
  // does nothing.
  void PlayExternal(uint32_t eventID, std::string_view file, uint32_t cookie, uint32_t codec);
  // Stops, pauses or resumes one event on this source; id 0 does nothing. The transition is in
  // seconds.
  void StopEvent(uint32_t eventID, float transition = 0, int32_t curve = 0);
  void PauseEvent(uint32_t eventID, float transition = 0, int32_t curve = 0);
  void ResumeEvent(uint32_t eventID, float transition = 0, int32_t curve = 0);
  void StopAll();
  void SetRTPC(uint32_t rtpcID, float value);
  bool GetRTPC(uint32_t rtpcID, float& value);
  void ResetRTPC(uint32_t rtpcID);
  void SetSwtich(uint32_t switchGroupID, uint32_t switchStateID);
  bool GetSwitch(uint32_t switchGroupID, uint32_t& switchStateID);
  void SetObstructionAndOcclusion(float obstructionLevel, float occlusionLevel);

  void FollowTransform(engine::Transform* transformTarget);
  void SetPosition(engine::Vector3 position, engine::Quaternion rotation);
  // Several positions, heard as separate sources (Multi) or as one from several directions
  // (Area). Arrays missing, of different lengths or empty: std::invalid_argument.
  void SetPositionsMultiSourcesLike(const std::vector<engine::Vector3>& positions,
                                    const std::vector<engine::Quaternion>& rotations);
  void SetPositionsAreaLike(const std::vector<engine::Vector3>& positions,
                            const std::vector<engine::Quaternion>& rotations);
  // Marks the source expired; the manager recycles it on its next frame step.
  void Release();

  // A new object id, registered with the sound engine.
  void Init();
  // Unregisters the id and clears the target.
  void Reset();
  void Destroy() { Reset(); }
  void UpdatePosition();
  // The manager's per-frame step.
  void Step();

 private:
  friend class AudioManager;
  void SetPositions(const std::vector<engine::Vector3>& positions, const std::vector<engine::Quaternion>& rotations,
                    int32_t type);
  void Action(EventAction action, const char* name, uint32_t eventID, float transition, int32_t curve);
  uint64_t m_SceneObjectID = INVALID_SCENEOBJECT_ID;
  bool m_IsGlobal = false;
  bool m_Expired = false;
  bool m_IsMultiPositions = false;
  AudioTarget target_;
  uint32_t generation_ = 0;
};

// A source as a caller holds it: stale once the source was recycled and handed out again.
class AudioSourceHandle {
 public:
  AudioSourceHandle() = default;
  explicit AudioSourceHandle(std::shared_ptr<AudioSourceObject> source)
      : source_(source), generation_(source ? source->generation() : 0) {}
  // Null once the source went back to the pool (or was dropped).
  AudioSourceObject* get() const;
  AudioSourceObject* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  // Does nothing on a stale handle.
  void Release() const;

 private:
  std::weak_ptr<AudioSourceObject> source_;
  uint32_t generation_ = 0;
};

class AudioManager;

// The class-wide state of the sound layer, one per world.
struct SoundLayer final : engine::WorldSubsystem {
  std::shared_ptr<ISoundEngine> engine;
  AudioManager* instance = nullptr;
  bool initialized = false;
  int32_t audioPoolSize = 30;
  uint64_t topSceneObjectID = 1;
  engine::Ref<engine::Transform> listenerTransform;
  std::vector<std::shared_ptr<AudioSourceObject>> globals;  // by GlobalAudioSourceType; empty while down
  // Globals of earlier start-ups: callers may still hold them, so they live as long as the layer.
  std::vector<std::shared_ptr<AudioSourceObject>> retiredGlobals;
  std::vector<std::shared_ptr<AudioSourceObject>> pool;    // last released on top
  std::vector<std::shared_ptr<AudioSourceObject>> active;  // in hand-out order
  std::vector<std::shared_ptr<AudioSourceObject>> expired;
  uint64_t defaultListenerID = 0;
  engine::Vector3 listenerPosition{0, 0, 0}, listenerForward{0, 0, 0}, listenerUp{0, 0, 0};
  AudioController controller;
  std::shared_ptr<BankTable> banks = std::make_shared<BankTable>();
  uint8_t hashSize = 32;
  // The local files of the last patch pass's packages, in order (the updater's by default).
  std::function<std::vector<std::string>()> downloadedPackages;
  AudioSourceObject* clickSource = nullptr;  // ClickSound's cached UI-voice source
  ClickSoundDefaults clickDefaults;
  // The probe groups (AmbientSoundProbeGroup): enabled ones in enabling order, the one with the
  // highest visible fraction, the one casting, and the frame of the last scheduled batch.
  std::vector<engine::Ref<engine::Component>> probeGroups;
  engine::Ref<engine::Component> highestVisibilityGroup;
  engine::Ref<engine::Component> groupDoingRaycast;
  uint64_t lastRaycastFrame = 0;
  bool anyRaycastFrame = false;

  void OnPhase(engine::Phase phase, engine::World& world) override;

  // This thread's layer (a game context's, else the current world's; made on first use).
  // Null with neither.
  static SoundLayer* Find();
  static SoundLayer& Get();
};

// The thin layer of engine calls that take raw object ids; the engine's result code.
class VelmoAPIExport {
 public:
  VelmoAPIExport() = delete;
  static uint32_t PostEvent(uint32_t eventId, uint64_t objectId, const std::vector<ExternalSource>& external = {});
  static int32_t GetRTPCValue(uint32_t rtpcId, uint64_t objectId, uint32_t playingId, float& value, int32_t& kind);
  static int32_t SetObjectPosition(uint64_t objectId, engine::Vector3 p, engine::Vector3 f, engine::Vector3 u);
  static int32_t SetMultiplePositions(uint64_t objectId, const std::vector<SoundTransform>& positions, int32_t type);
  static int32_t RegisterSceneObj(uint64_t objectId);
  static int32_t RegisterSceneObj(uint64_t objectId, std::string_view name);
  static int32_t UnregisterSceneObj(uint64_t objectId);
  static int32_t ExecuteActionOnEvent(uint32_t eventId, EventAction action, uint64_t objectId, int32_t transitionMs,
                                      int32_t curve);
  static void StopAll(uint64_t objectId);
  static int32_t SetRTPCValue(uint32_t rtpcId, float value, uint64_t objectId);
  static int32_t ResetRTPCValue(uint32_t rtpcId, uint64_t objectId);
  static int32_t SetSwitch(uint32_t group, uint32_t state, uint64_t objectId);
  static int32_t GetSwitch(uint32_t group, uint64_t objectId, uint32_t& state);
  static int32_t AddDefaultListener(uint64_t id);
  static int32_t RemoveDefaultListener(uint64_t id);
  static int32_t UnregisterAllSceneObj();
  static int32_t SetObjectObstructionAndOcclusion(uint64_t objectId, uint64_t listenerId, float obstruction,
                                                  float occlusion);
};

// The sound front end: a component on a persistent object. The first one of a world starts the
// engine; a second destroys itself.
class AudioManager final : public engine::Component {
  ENGINE_COMPONENT(AudioManager, "Tolvane.Audio.AudioManager", engine::Component)

 public:
  // Settings (the controller's defaults).
  std::string basePath = AudioController::DefaultBasePath();
  std::string language = AudioController::s_Language;
  int32_t defaultPoolSize = AudioController::s_DefaultPoolSize;
  int32_t lowerPoolSize = AudioController::s_LowerPoolSize;
  int32_t streamingPoolSize = AudioController::s_StreamingPoolSize;
  int32_t preparePoolSize = AudioController::s_PreparePoolSize;
  float memoryCutoffThreshold = AudioController::s_MemoryCutoffThreshold;
  int32_t monitorPoolSize = AudioController::s_MonitorPoolSize;
  int32_t monitorQueuePoolSize = AudioController::s_MonitorQueuePoolSize;
  int32_t callbackManagerBufferSize = AudioController::s_CallbackManagerBufferSize;
  int32_t spatialAudioPoolSize = AudioController::s_SpatialAudioPoolSize;
  uint32_t maxSoundPropagationDepth = 8;
  uint32_t diffractionFlags = 11;
  bool engineLogging = AudioController::s_EngineLogging;

  // The engine the next start-up uses (the silent one when none is set).
  static void UseEngine(std::shared_ptr<ISoundEngine> engine);
  // A manager on a new persistent object "AudioManager" over `engine`, unless one is live.
  static void Initialize(std::shared_ptr<ISoundEngine> engine = nullptr);
  // Destroys the live manager (deinitialising it).
  static void Deinitialize();

  static AudioManager* Instance();
  static bool Initialized();
  static int32_t AudioPoolSize();
  static void SetAudioPoolSize(int32_t value);
  static size_t PooledCount();
  static size_t ActiveCount();

  static void SetListenerTransform(engine::Transform* transform);
  static engine::Transform* ListenerTransform();

  // None before initialisation; a type outside 0 to 3 logs "Value {0} is not a valid global
  // audio source type." and gives none.
  static AudioSourceObject* GetGlobalAudioSource(GlobalAudioSourceType type);
  static AudioSourceObject* GetGlobalAudioSource(int32_t type);
  // The same as a handle (stale once the manager deinitialises).
  static AudioSourceHandle GlobalAudioSourceHandle(int32_t type);

  // Before initialisation these give an empty handle with a warning.
  static AudioSourceHandle CreateAudioSourceFollow(engine::Transform* target);
  static AudioSourceHandle CreateAudioSourceAt(engine::Vector3 position, engine::Quaternion rotation);
  static AudioSourceHandle CreateMultiPositionsAudioSourceAt(const std::vector<engine::Vector3>& positions,
                                                             const std::vector<engine::Quaternion>& rotations);
  static AudioSourceHandle CreateAreaAudioSourceAt(const std::vector<engine::Vector3>& positions,
                                                   const std::vector<engine::Quaternion>& rotations);

  static void LoadBank(const std::string& name);
  static void UnloadBank(const std::string& name);
  static void LoadEventMedia(const std::vector<uint32_t>& eventIDs);
  static void UnloadEventMedia(const std::vector<uint32_t>& eventIDs);
  static void ClearEventMedia();
  static void SetGlobalState(uint32_t stateGroup, uint32_t state);
  static bool GetGlobalState(uint32_t stateGroup, uint32_t& state);
  static void SetGlobalRTPC(uint32_t rtpcID, float value);
  static bool GetGlobalRTPC(uint32_t rtpcID, float& value);
  static void ResetGlobalRTPC(uint32_t rtpcID);
  static void PostGlobalEvent(uint32_t eventID);
  static void StopAll();
  static std::string GetBasePath();
  static std::string GetCurrentLanguage();
  static bool AddBasePath(const std::string& path, const std::string& basepath, bool append);

  static uint64_t AllocSceneObjectID();
  static uint64_t GetDefaultListenerID();
  static bool GetDefaultListenerPosition(engine::Vector3& position);
  static bool GetDefaultListenerTransformData(engine::Vector3& position, engine::Vector3& forward,
                                              engine::Vector3& up);
  // The engine in use (the silent one when none was set).
  static ISoundEngine& Engine();
  // Whether the engine reports itself initialised (failures are logged only then).
  static bool EngineUp();
  // The id the engine gets for an engine scene object: none gives INVALID_SCENEOBJECT_ID; a
  // run-time object (instance id below 1) its id with bit 31 cleared, zero-extended; a
  // project asset's object is refused with a line.
  static uint64_t SceneObjectHash(const engine::EngineObject* object);

  void OnCreated() override;
  void OnLateStep() override;
  void OnDestroyed() override;
  void OnPauseChanged(bool paused) override;
  void OnFocusChanged(bool focused) override;
  void OnQuitting() override;

 private:
  bool InitializeEngine();
  void DeinitializeEngine();
  static AudioSourceHandle HandOut(SoundLayer& layer);
  static void Recycle(SoundLayer& layer, const std::shared_ptr<AudioSourceObject>& source);
  bool live_ = false;
};

}  // namespace Tolvane::Audio
