/*
 * Plays ambient events from placed or followed sources and dampens them according to what the
 * listener can see. AmbientSoundGroup creates one source per transform and hands them to a probe
 * group. Probe groups take turns through SoundLayer to cast rays from the listener to their
 * probes: OnStep schedules a batch, and EndOfFrame collects it, derives obstruction and occlusion
 * and eases the sources towards them. AmbientSoundSource is separate and plays one event on a
 * source that follows its owner.
 */
#include "fx/ambient_sound.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/logger.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/world.h"

namespace Tolvane::Audio {

using engine::Vector3;

// ---- AmbientSoundGroup ----

void AmbientSoundGroup::OnEnabled() {
  // Transforms and events are paired by index, so unequal counts make the whole group stay silent,
  // before anything is loaded.
  if (soundTransforms.empty() || soundTransforms.size() != eventIDs.size()) return;
  if (!soundBankName.empty()) AudioManager::LoadBank(soundBankName);
  if (needPrepareEvent) AudioManager::LoadEventMedia(eventIDs);
  m_AudioSrcInstances.clear();
  for (size_t i = 0; i < soundTransforms.size(); ++i) {
    const AmbientSoundTransform& t = soundTransforms[i];
    AudioSourceHandle h;
    try {
      switch (t.positionMode) {
        case AmbientSoundPositionMode::Area:
          h = AudioManager::CreateAreaAudioSourceAt(t.positionArray, t.rotationArray);
          break;
        case AmbientSoundPositionMode::Multiple:
          h = AudioManager::CreateMultiPositionsAudioSourceAt(t.positionArray, t.rotationArray);
          break;
        default:
          h = AudioManager::CreateAudioSourceAt(t.position, t.rotation);
      }
    } catch (const std::invalid_argument& e) {
      // A scene's bad arrays: this transform stays silent, the others play.
      Logger::LogError("[AmbientSoundGroup] " + owner().name() + " transform " + std::to_string(i) + ": " + e.what());
    }
    if (AudioSourceObject* s = h.get()) s->PostEvent(eventIDs[i]);
    // Stored even when creation failed, so that index i still matches eventIDs[i] when OnDisabled
    // stops the events.
    m_AudioSrcInstances.push_back(h);
  }
  if (AmbientSoundProbeGroup* g = probeGroup.get()) {
    // Remembers the group that received the sources, so OnDisabled takes them out of that one even
    // if probeGroup is changed meanwhile.
    m_RegisteredProbeGroup = g;
    g->AddAudioSources(m_AudioSrcInstances);
  }
}

void AmbientSoundGroup::OnDisabled() {
  // Empty also when OnEnabled refused the arrays, so the unloads below run only after the matching
  // loads.
  if (m_AudioSrcInstances.empty()) return;
  if (!soundBankName.empty()) AudioManager::UnloadBank(soundBankName);
  for (size_t i = 0; i < m_AudioSrcInstances.size(); ++i) {
    if (AudioSourceObject* s = m_AudioSrcInstances[i].get()) {
      s->StopEvent(eventIDs[i], transitionDuration, static_cast<int32_t>(CurveInterpolation::Linear));
      s->Release();
    }
  }
  // The ambient events' media go with their sources.
  if (needPrepareEvent) AudioManager::UnloadEventMedia(eventIDs);
  if (AmbientSoundProbeGroup* g = m_RegisteredProbeGroup.get()) g->RemoveAudioSources(m_AudioSrcInstances);
  m_RegisteredProbeGroup = {};
  m_AudioSrcInstances.clear();
}

// ---- RaycastJobData ----

void AmbientSoundProbeGroup::RaycastJobData::Prepare(int32_t offset, int32_t count) {
  srcOffset_ = offset;
  count_ = count;
  commands.assign(static_cast<size_t>(count), {});
  distances.assign(static_cast<size_t>(count), 0.0f);
  batch.reset();
}

void AmbientSoundProbeGroup::RaycastJobData::Commit(engine::JobSystem& jobs) {
  // The batch snapshots the colliders here, on the main thread.
  batch = std::make_unique<engine::RayBatch>(commands);
  token = batch->Schedule(jobs, 1);
  scheduled_ = true;
}

void AmbientSoundProbeGroup::RaycastJobData::Complete() {
  token.Complete();
  scheduled_ = false;
}

// Waits for a scheduled job before dropping the batch it works on. Calling it with nothing
// scheduled only clears the data.
void AmbientSoundProbeGroup::RaycastJobData::Destroy() {
  if (scheduled_) Complete();
  token = {};
  batch.reset();
  commands.clear();
  distances.clear();
  srcOffset_ = 0;
  count_ = 0;
}

// ---- AmbientSoundProbeGroup ----

void AmbientSoundProbeGroup::AddAudioSources(const std::vector<AudioSourceHandle>& sources) {
  for (const auto& s : sources) m_AudioSources.push_back(s);
}

void AmbientSoundProbeGroup::RemoveAudioSources(const std::vector<AudioSourceHandle>& sources) {
  for (const auto& s : sources) {
    // Resets the damping first, because a source that leaves the list no longer gets updates and
    // would keep its last levels.
    if (AudioSourceObject* o = s.get()) o->SetObstructionAndOcclusion(0, 0);
    // Dead handles are swept out along the way, whichever source is being removed.
    std::erase_if(m_AudioSources, [&](const AudioSourceHandle& h) { return h.get() == s.get() || !h.get(); });
  }
}

// Throws for a null list or at the first empty handle, naming its index; an empty list passes.
void AmbientSoundProbeGroup::CheckAudioSources(const std::vector<AudioSourceHandle>* sources) {
  if (!sources) throw std::invalid_argument("audioSources");
  for (size_t i = 0; i < sources->size(); ++i)
    if (!(*sources)[i]) throw std::invalid_argument("Audio Source Object [" + std::to_string(i) + "] == NULL");
}

void AmbientSoundProbeGroup::OnEnabled() {
  // A threshold below 1 means all probes: with 5 probes it becomes 5, and with none it becomes 1
  // so that it can serve as a divisor. The field itself is overwritten, so probes added later do
  // not raise it.
  if (fullVisibleCountThreshold < 1) fullVisibleCountThreshold = std::max<int32_t>(1, static_cast<int32_t>(probePositions.size()));
  if (m_Visibilities.size() != probePositions.size()) m_Visibilities.assign(probePositions.size(), false);
  m_RaycastIndex = 0;
  SoundLayer::Get().probeGroups.emplace_back(this);
}

void AmbientSoundProbeGroup::OnDisabled() {
  if (SoundLayer* layer = SoundLayer::Find()) {
    // Both layer slots must be given up here. A disabled group no longer steps, so if it kept the
    // raycast slot no other group could take its turn.
    if (layer->highestVisibilityGroup.get() == this) layer->highestVisibilityGroup = {};
    if (layer->groupDoingRaycast.get() == this) layer->groupDoingRaycast = {};
    std::erase_if(layer->probeGroups, [&](const auto& r) { return r.get() == this || !r.get(); });
  }
  m_RaycastIndex = 0;
  m_RaycastJobData.Destroy();
}

void AmbientSoundProbeGroup::OnStep() {
  SoundLayer& layer = SoundLayer::Get();
  const int32_t probes = static_cast<int32_t>(std::min<size_t>(probePositions.size(), 0x7FFFFFFF));
  // The slot is held for a full sweep over the probes, which may take several frames. Groups
  // without probes never claim it.
  if (!layer.groupDoingRaycast.get() && probes > 0) {
    layer.groupDoingRaycast = this;
    m_RaycastIndex = 0;
  }
  if (layer.groupDoingRaycast.get() != this) return;
  const uint64_t frame = engine::World::Current().frameCount();
  // Allows one batch per frame across all groups. A group that claims the slot just after another
  // finished stops here and begins on the next frame. The separate flag tells frame 0 from no
  // raycast yet.
  if (layer.anyRaycastFrame && layer.lastRaycastFrame == frame) return;
  layer.lastRaycastFrame = frame;
  layer.anyRaycastFrame = true;
  // The probe list may have shrunk since the slot was taken.
  if (m_RaycastIndex >= probes) m_RaycastIndex = 0;
  // With 10 probes and a limit of 4, the sweep takes batches of 4, 4 and 2, then frees the slot.
  const int32_t count = std::min(maxRaycastNumPerFrame, probes - m_RaycastIndex);
  ScheduleBatch(m_RaycastIndex, count);
  m_RaycastIndex += count;
  if (m_RaycastIndex >= probes) {
    layer.groupDoingRaycast = {};
    m_RaycastIndex = 0;
  }
}

void AmbientSoundProbeGroup::ScheduleBatch(int32_t offset, int32_t count) {
  Vector3 listener;
  // Without a listener no rays are cast; OnStep still moves on, and the skipped probes keep their
  // last visibility.
  if (!AudioManager::GetDefaultListenerPosition(listener)) return;
  if (m_Visibilities.size() != probePositions.size()) m_Visibilities.assign(probePositions.size(), false);
  m_RaycastJobData.Prepare(offset, count);
  for (int32_t i = 0; i < count; ++i) {
    const Vector3 to = probePositions[static_cast<size_t>(offset + i)] - listener;
    const float length = to.magnitude();
    m_RaycastJobData.distances[static_cast<size_t>(i)] = length;
    auto& q = m_RaycastJobData.commands[static_cast<size_t>(i)];
    q.ray = engine::Ray(listener, to);
    // The ray ends at the probe, so colliders behind it cannot count as blocking.
    q.maxDistance = length;
    q.layerMask = layerMask;
  }
  m_RaycastJobData.Commit(engine::JobSystem::Of(engine::World::Current()));
}

void AmbientSoundProbeGroup::EndOfFrame() {
  SoundLayer& layer = SoundLayer::Get();
  if (m_RaycastJobData.hasScheduledJob()) {
    m_RaycastJobData.Complete();
    const auto& hits = m_RaycastJobData.batch->hits();
    for (int32_t i = 0; i < m_RaycastJobData.count(); ++i) {
      const size_t at = static_cast<size_t>(m_RaycastJobData.srcOffset() + i);
      const float distance = m_RaycastJobData.distances[static_cast<size_t>(i)];
      const auto& hit = hits[static_cast<size_t>(i)];
      // A probe at the listener is seen: there is nothing between them to cast against.
      const bool visible = distance <= 0 || !hit || hit->distance > distance;
      if (at < m_Visibilities.size()) m_Visibilities[at] = visible;
    }
    // Counts all probes, including results from earlier batches, so the share changes gradually
    // during a sweep. With a threshold of 8, 6 seen probes give 0.75; with a threshold of 4 the
    // same 6 are clamped to 1.
    const auto seen = std::count(m_Visibilities.begin(), m_Visibilities.end(), true);
    m_VisibilePercent =
        std::clamp(static_cast<float>(seen) / static_cast<float>(std::max(1, fullVisibleCountThreshold)), 0.0f, 1.0f);
    // Comes after the hits are read, since they belong to the batch. Until the next batch
    // m_VisibilePercent keeps its value.
    m_RaycastJobData.Destroy();
  }
  if (probeType == AmbientSoundProbeType::Occlusion) {
    // Occlusion groups never compete for highestVisibilityGroup, though they still read it below.
    m_OcclusionLevel = 1 - m_VisibilePercent;
  } else {
    m_OcclusionLevel = 0;
    auto* highest = dynamic_cast<AmbientSoundProbeGroup*>(layer.highestVisibilityGroup.get());
    // Strictly greater, so on a tie the present holder stays and the role does not flip between
    // equal groups.
    if (!highest || highest->m_VisibilePercent < m_VisibilePercent) layer.highestVisibilityGroup = this;
  }
  // Another group seen above the threshold sets the obstruction: with a threshold of 0.5 and the
  // highest group at 0.9, this group gets 0.9. Otherwise its own hidden share counts, so 0.75 seen
  // gives 0.25.
  auto* highest = dynamic_cast<AmbientSoundProbeGroup*>(layer.highestVisibilityGroup.get());
  if (!highest)
    m_ObstructionLevel = 0;
  else if (highest != this && highest->m_VisibilePercent > globalObstructionThreshold)
    m_ObstructionLevel = highest->m_VisibilePercent;
  else
    m_ObstructionLevel = 1 - m_VisibilePercent;

  // Easing runs on every call, with or without a new batch. A smoothed frame time of 0.02 and a
  // speed of 2 allow 0.04 per call, so going from 0 to 1 takes about 25 calls; the last step lands
  // exactly on the target.
  const float step = engine::World::Current().time().smoothFrameTime() * maxInterpolateSpeed;
  auto toward = [step](float from, float to) {
    if (std::fabs(to - from) <= step) return to;
    return from + (to > from ? step : -step);
  };
  m_LerpedObstructionLevel = toward(m_LerpedObstructionLevel, m_ObstructionLevel);
  m_LerpedOcclusionLevel = toward(m_LerpedOcclusionLevel, m_OcclusionLevel);
  for (const auto& h : m_AudioSources)
    if (AudioSourceObject* s = h.get()) s->SetObstructionAndOcclusion(m_LerpedObstructionLevel, m_LerpedOcclusionLevel);
}

// ---- AmbientSoundSource ----

void AmbientSoundSource::PlaySound(uint32_t eventId) {
  if (eventId == 0 || (eventId == m_EventId && m_AudioSource)) return;
  // Must precede the assignment: StopSound needs the old id to stop its event and unload its
  // media, and then sets the id to 0.
  StopSound();
  m_EventId = eventId;
  // Before the start only the id is stored; OnStarted then plays it.
  if (m_IsStarted) Play();
}

void AmbientSoundSource::Play() {
  if (m_EventId == 0 || m_AudioSource) return;
  m_AudioSource = AudioManager::CreateAudioSourceFollow(&owner().transform());
  AudioSourceObject* s = m_AudioSource.get();
  // Media are loaded only once a source exists, which keeps the load paired with the unload in
  // StopSound.
  if (!s) return;
  AudioManager::LoadEventMedia({m_EventId});
  s->PostEvent(m_EventId);
}

void AmbientSoundSource::StopSound() {
  if (AudioSourceObject* s = m_AudioSource.get()) {
    s->StopEvent(m_EventId, 0, static_cast<int32_t>(CurveInterpolation::Linear));
    s->Release();
    // The media prepared for this event go with its source.
    AudioManager::UnloadEventMedia({m_EventId});
    m_EventId = 0;
  }
  // Emptying the handle makes a repeated call harmless, as when OnDestroyed follows OnDisabled.
  m_AudioSource = {};
}

void AmbientSoundSource::OnStarted() {
  m_IsStarted = true;
  Play();
}
void AmbientSoundSource::OnEnabled() {
  // The first enabling comes before the start and is left to OnStarted.
  if (m_IsStarted) Play();
}
void AmbientSoundSource::OnDisabled() { StopSound(); }
void AmbientSoundSource::OnDestroyed() { StopSound(); }

}  // namespace Tolvane::Audio
