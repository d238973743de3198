/*
 * Ties placed sounds to line-of-sight probing through shared source handles. An AmbientSoundGroup
 * keeps handles to its sources and a reference to a probe group, which takes handles through
 * AddAudioSources and gives them up through RemoveAudioSources. Probe groups cast in batches
 * described by RaycastJobData and share state on the world's SoundLayer, such as which group is
 * casting. AmbientSoundSource has no link to the probes and holds its own event and handle.
 */
#pragma once
// Ambient sound groups at fixed places, and probe groups that turn the listener's view of a set
// of probe points into obstruction and occlusion levels (ray casts on the job system).
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/jobs.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/ref.h"
#include "engine/type_registry.h"
#include "fx/audio.h"

namespace Tolvane::Audio {

// Multiple and Area both involve several positions; the source calls in audio.h treat the first as
// separate sources and the second as one source heard from several directions.
enum class AmbientSoundPositionMode : uint8_t { Single = 0, Multiple = 1, Area = 2 };
enum class AmbientSoundProbeType : uint8_t { Obstruction = 0, Occlusion = 1 };

struct AmbientSoundTransform {
  AmbientSoundPositionMode positionMode = AmbientSoundPositionMode::Single;
  engine::Vector3 position{0, 0, 0};
  engine::Quaternion rotation = engine::Quaternion::identity;
  // Keep both arrays the same length and non-empty when they go to the multi-position calls of
  // AudioSourceObject, which otherwise throw std::invalid_argument.
  std::vector<engine::Vector3> positionArray;
  std::vector<engine::Quaternion> rotationArray;
};

// Authoring only: nothing at run time reads it.
class AmbientSound final : public engine::Component {
  ENGINE_COMPONENT(AmbientSound, "Tolvane.Audio.AmbientSound", engine::Component)

 public:
  AmbientSoundPositionMode positionMode = AmbientSoundPositionMode::Single;
  bool applyOffset = false;
  engine::Vector3 positionOffset{0, 0, 0};
  int32_t eventID = 0;
  std::array<uint8_t, 16> valueGuid{};
};

class AmbientSoundProbeGroup;

class AmbientSoundGroup final : public engine::Component {
  ENGINE_COMPONENT(AmbientSoundGroup, "Tolvane.Audio.AmbientSoundGroup", engine::Component)

 public:
  float transitionDuration = 1;
  bool needPrepareEvent = true;
  std::string soundBankName;
  std::vector<AmbientSoundTransform> soundTransforms;
  std::vector<uint32_t> eventIDs;
  engine::Ref<AmbientSoundProbeGroup> probeGroup;

  const std::vector<AudioSourceHandle>& instances() const { return m_AudioSrcInstances; }

  void OnEnabled() override;
  void OnDisabled() override;

 private:
  // Handles hold weak references, so this list does not keep a source alive; an entry reads as
  // null once its source is recycled.
  std::vector<AudioSourceHandle> m_AudioSrcInstances;
  // Held apart from the public probeGroup, which can be reassigned while the component is enabled,
  // so the two may name different groups.
  engine::Ref<AmbientSoundProbeGroup> m_RegisteredProbeGroup;
};

class AmbientSoundProbeGroup final : public engine::Component {
  ENGINE_COMPONENT(AmbientSoundProbeGroup, "Tolvane.Audio.AmbientSoundProbeGroup", engine::Component)

 public:
  static constexpr float globalObstructionThreshold = 0.8f;
  // At this rate a level change of 0.8 takes 0.8 seconds.
  static constexpr float maxInterpolateSpeed = 1;  // level units per second
  // With a cap of six, 20 probes need at least four frames: 6, 6, 6 and 2.
  static constexpr int32_t maxRaycastNumPerFrame = 6;

  // -1 has all 32 bits set, so as a mask it excludes no layer.
  int32_t layerMask = -1;
  AmbientSoundProbeType probeType = AmbientSoundProbeType::Obstruction;
  std::vector<engine::Vector3> probePositions;
  bool autoFullVisibleCountThreshold = false;  // not read
  int32_t fullVisibleCountThreshold = -1;

  // One batch over a slice of the probes: offset 6 with count 6 covers elements 6 to 11. The
  // unique_ptr member makes the struct non-copyable, which is why jobData() hands out a const
  // reference.
  struct RaycastJobData {
    int32_t srcOffset() const { return srcOffset_; }
    int32_t count() const { return count_; }
    bool hasScheduledJob() const { return scheduled_; }
    void Prepare(int32_t offset, int32_t count);
    void Commit(engine::JobSystem& jobs);
    void Complete();
    void Destroy();

    std::vector<engine::RayBatch::Query> commands;
    std::vector<float> distances;
    std::unique_ptr<engine::RayBatch> batch;  // the results, read after Complete
    engine::JobToken token;

   private:
    int32_t srcOffset_ = 0, count_ = 0;
    bool scheduled_ = false;
  };

  void AddAudioSources(const std::vector<AudioSourceHandle>& sources);
  void RemoveAudioSources(const std::vector<AudioSourceHandle>& sources);
  // Validation that nothing calls: std::invalid_argument on a missing element.
  static void CheckAudioSources(const std::vector<AudioSourceHandle>* sources);

  float visiblePercent() const { return m_VisibilePercent; }
  float obstructionLevel() const { return m_ObstructionLevel; }
  float occlusionLevel() const { return m_OcclusionLevel; }
  float lerpedObstructionLevel() const { return m_LerpedObstructionLevel; }
  float lerpedOcclusionLevel() const { return m_LerpedOcclusionLevel; }
  const std::vector<bool>& visibilities() const { return m_Visibilities; }
  int32_t raycastIndex() const { return m_RaycastIndex; }
  const RaycastJobData& jobData() const { return m_RaycastJobData; }

  void OnEnabled() override;
  void OnDisabled() override;
  void OnStep() override;
  // The end-of-frame step (the sound layer runs it for every enabled group).
  void EndOfFrame();

 private:
  void ScheduleBatch(int32_t offset, int32_t count);
  // vector<bool> packs its flags into shared words, so writing two different elements from two
  // threads is a data race; keep writes on one thread.
  std::vector<bool> m_Visibilities;
  int32_t m_RaycastIndex = 0;
  std::vector<AudioSourceHandle> m_AudioSources;
  float m_VisibilePercent = 0, m_ObstructionLevel = 0, m_OcclusionLevel = 0;
  float m_LerpedObstructionLevel = 0, m_LerpedOcclusionLevel = 0;
  RaycastJobData m_RaycastJobData;
};

// Plays one event on a source that follows its own object; the scripts switch the event.
class AmbientSoundSource final : public engine::Component {
  ENGINE_COMPONENT(AmbientSoundSource, "Tolvane.Audio.AmbientSoundSource", engine::Component)

 public:
  void PlaySound(uint32_t eventId);
  uint32_t eventId() const { return m_EventId; }
  const AudioSourceHandle& source() const { return m_AudioSource; }

  void OnStarted() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnDestroyed() override;

 private:
  void Play();
  void StopSound();
  // PostEvent on a source ignores id 0, so the default plays nothing.
  uint32_t m_EventId = 0;
  bool m_IsStarted = false;
  // Test before use: operator-> returns null once the source has gone back to the pool.
  AudioSourceHandle m_AudioSource;
};

}  // namespace Tolvane::Audio
