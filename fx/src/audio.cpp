/*
 * Plays and places sounds in the scene through a replaceable sound engine, handing out pooled
 * sources behind handles that go stale once a source is recycled. Shared state (engine, pool,
 * active list, globals, listener) sits in the SoundLayer of the current world, and the static
 * AudioManager calls look it up each time. Source methods go through the VelmoAPIExport wrappers
 * to AudioManager::Engine(). The AudioManager component must have run InitializeEngine before
 * sources can be created. After that, OnLateStep sends the listener and source poses each frame
 * and moves expired sources back to the pool.
 */
#include "fx/audio.h"

#include "fx/ambient_sound.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "core/current.h"
#include "core/logger.h"
#include "engine/console.h"
#include "engine/format.h"
#include "engine/scene_object.h"
#include "engine/world.h"

namespace Tolvane::Audio {

using engine::Quaternion;
using engine::Vector3;

namespace {

// Without a current world there is no console to write to, so the text is dropped silently.
void Console(engine::Channel channel, const std::string& text) {
  if (engine::World::TryCurrent()) engine::Console::Current().Write(channel, text);
}

engine::Value Code(int32_t code) { return engine::Value(static_cast<int64_t>(code)); }

// Failures the engine reports are worth a line only while it is up.
void Info(int32_t result, std::string_view format) {
  // Quiet on success and also while the engine is down, since calls made then may fail without
  // anything being wrong. The format needs one {0} slot for the code.
  if (result != Success && AudioManager::EngineUp()) Logger::LogFormat(format, {Code(result)});
}

SoundTransform ToSound(Vector3 p, Vector3 f, Vector3 u) {
  return {{p.x, p.y, p.z}, {f.x, f.y, f.z}, {u.x, u.y, u.z}};
}

}  // namespace

// Turns seconds into whole milliseconds for the engine, dropping any fraction: 0.25 gives 250.
// Out-of-range values, infinities included, are clamped, so 3000000 seconds (3000000000 ms)
// becomes 2147483647. Negative input stays negative.
int32_t TransitionMs(float seconds) {
  // NaN fails both range comparisons below and would reach the cast, where converting it to an
  // integer is undefined behaviour.
  if (std::isnan(seconds)) return 0;
  // Computed in double because int32_t's limits are exact there, while a float would round the
  // maximum up to 2147483648.
  const double ms = static_cast<double>(seconds) * 1000.0;
  if (ms >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (ms <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(ms);
}

// ---- SoundLayer ----

void SoundLayer::OnPhase(engine::Phase phase, engine::World&) {
  // The layer does all its per-frame work in this one phase. Probe groups step first, then the
  // controller, and the controller only while an AudioManager is registered.
  if (phase != engine::Phase::EndOfFrame) return;
  CurrentScope<SoundLayer> scope(*this);
  // A group's step may disable another: walk a copy.
  for (const auto& ref : std::vector<engine::Ref<engine::Component>>(probeGroups))
    if (auto* g = dynamic_cast<AmbientSoundProbeGroup*>(ref.get())) g->EndOfFrame();
  if (instance) controller.EndOfFrame();
}

// Looks for the layer in a fixed order: the one already current, then the world's subsystem, then
// a newly added one. Only the main thread may add it, so another thread gets null until the layer
// exists. Callers must therefore handle null, or use Get(), which throws instead.
SoundLayer* SoundLayer::Find() {
  if (SoundLayer* layer = Current<SoundLayer>::Get()) return layer;
  engine::World* world = engine::World::TryCurrent();
  if (!world) return nullptr;
  if (auto* layer = world->GetSubsystem<SoundLayer>()) return layer;
  if (!engine::World::IsMainThread()) return nullptr;
  return &world->AddSubsystem<SoundLayer>();
}

SoundLayer& SoundLayer::Get() {
  if (SoundLayer* layer = Find()) return *layer;
  throw std::logic_error("no sound layer: no world on this thread");
}

// ---- AudioTarget ----

void AudioSourceObject::AudioTarget::Clear() {
  // hasTransform is kept apart from the reference itself so that "never followed anything" and
  // "followed something that has since died" can be told apart. IsValid() depends on this: a
  // cleared target counts as valid and does not expire its source.
  hasTransform = false;
  transform = {};
  position = {0, 0, 0};
  forward = {0, 0, 1};
  up = {0, 1, 0};
}
void AudioSourceObject::AudioTarget::SetTransform(engine::Transform* target) {
  hasTransform = true;
  transform = target;
  // The pose is copied at once so that GetPosition() has something to fall back on after the
  // transform dies. It is a snapshot from this call and later movement does not refresh it.
  if (target) {
    position = target->position();
    forward = target->forward();
    up = target->up();
  }
}
// Without a rotation the source faces +Z with +Y up, the same axes Clear() sets.
void AudioSourceObject::AudioTarget::SetPosition(Vector3 p) { SetPosition(p, {0, 0, 1}, {0, 1, 0}); }
void AudioSourceObject::AudioTarget::SetPosition(Vector3 p, Vector3 f, Vector3 u) {
  // Dropping the followed transform makes the fixed pose win. If the flag stayed set,
  // GetPosition() would look at the transform first and IsValid() could expire the source.
  hasTransform = false;
  transform = {};
  position = p;
  forward = f;
  up = u;
}
void AudioSourceObject::AudioTarget::GetPosition(Vector3& p, Vector3& f, Vector3& u) const {
  // A live transform is read afresh on each call. If it has died, or none was set, the stored pose
  // is returned instead, so the outputs are always filled.
  if (hasTransform)
    if (engine::Transform* t = transform.get()) {
      p = t->position();
      f = t->forward();
      u = t->up();
      return;
    }
  p = position;
  f = forward;
  u = up;
}
bool AudioSourceObject::AudioTarget::IsValid() const { return !hasTransform || transform.get() != nullptr; }

// ---- AudioSourceObject ----

void AudioSourceObject::PostEvent(uint32_t eventID) {
  // Event id 0 means no event and is ignored without a log. The engine also answers 0 when a post
  // fails, which is what the next test looks for.
  if (eventID == 0) return;
  if (VelmoAPIExport::PostEvent(eventID, m_SceneObjectID) == 0 && AudioManager::EngineUp())
    Logger::LogErrorFormat("PostEvent({0}) failed.", {engine::Value(static_cast<int64_t>(eventID))});
}

void AudioSourceObject::PlayExternal(uint32_t eventID, std::string_view file, uint32_t cookie, uint32_t codec) {
  if (eventID == 0 || file.empty()) return;
  uint32_t playing = AudioManager::Engine().PostExternal(eventID, m_SceneObjectID, file, cookie, codec);
  if (playing == 0 && AudioManager::EngineUp()) Logger::Log("PostEvent() failed");
}

// Shared path of StopEvent, PauseEvent and ResumeEvent. The transition comes in seconds and is
// converted by TransitionMs(). The name is used only as the prefix of the log line.
void AudioSourceObject::Action(EventAction action, const char* name, uint32_t eventID, float transition,
                               int32_t curve) {
  if (eventID == 0) return;
  int32_t r = VelmoAPIExport::ExecuteActionOnEvent(eventID, action, m_SceneObjectID, TransitionMs(transition), curve);
  Info(r, std::string(name) + "() error {0}");
}
void AudioSourceObject::StopEvent(uint32_t eventID, float transition, int32_t curve) {
  Action(EventAction::Stop, "StopEvent", eventID, transition, curve);
}
void AudioSourceObject::PauseEvent(uint32_t eventID, float transition, int32_t curve) {
  Action(EventAction::Pause, "PauseEvent", eventID, transition, curve);
}
void AudioSourceObject::ResumeEvent(uint32_t eventID, float transition, int32_t curve) {
  Action(EventAction::Resume, "ResumeEvent", eventID, transition, curve);
}
void AudioSourceObject::StopAll() { VelmoAPIExport::StopAll(m_SceneObjectID); }
void AudioSourceObject::SetRTPC(uint32_t rtpcID, float value) {
  Info(VelmoAPIExport::SetRTPCValue(rtpcID, value, m_SceneObjectID), "SetParameter() error {0}");
}
bool AudioSourceObject::GetRTPC(uint32_t rtpcID, float& value) {
  // Passed by reference along with value, so the engine may change it. What it holds afterwards is
  // not used; success is judged by the return code alone.
  int32_t kind = 2;
  int32_t r = VelmoAPIExport::GetRTPCValue(rtpcID, m_SceneObjectID, 0, value, kind);
  Info(r, "GetParameter() error {0}");
  return r == Success;
}
void AudioSourceObject::ResetRTPC(uint32_t rtpcID) {
  Info(VelmoAPIExport::ResetRTPCValue(rtpcID, m_SceneObjectID), "ResetParameter() error {0}");
}
void AudioSourceObject::SetSwtich(uint32_t group, uint32_t state) {
  Info(VelmoAPIExport::SetSwitch(group, state, m_SceneObjectID), "SetSwtich() error {0}");
}
bool AudioSourceObject::GetSwitch(uint32_t group, uint32_t& state) {
  int32_t r = VelmoAPIExport::GetSwitch(group, m_SceneObjectID, state);
  Info(r, "GetSwitch() error {0}");
  return r == Success;
}
void AudioSourceObject::SetObstructionAndOcclusion(float obstructionLevel, float occlusionLevel) {
  // The levels apply between this source and the default listener. GetDefaultListenerID() gives
  // INVALID_SCENEOBJECT_ID while no listener transform is set.
  Info(VelmoAPIExport::SetObjectObstructionAndOcclusion(m_SceneObjectID, AudioManager::GetDefaultListenerID(),
                                                        obstructionLevel, occlusionLevel),
       "SetObstructionAndOcclusion() error {0}");
}

// Attaches the source to a moving transform and sends the first pose immediately, so it is placed
// before the next OnLateStep. Every refusal returns before target_ is touched, which leaves an
// earlier target in force.
void AudioSourceObject::FollowTransform(engine::Transform* transformTarget) {
  if (m_IsGlobal) return Logger::LogError("FollowTransform() on a global audio source is not allowed.");
  if (m_IsMultiPositions)
    return Logger::LogError("FollowTransform() on a multiple positions audio source is not allowed.");
  if (!transformTarget || !transformTarget->alive())
    return Logger::LogWarning("AudioSourceObject::FollowTransform(null)");
  target_.Clear();
  target_.SetTransform(transformTarget);
  UpdatePosition();
}

void AudioSourceObject::SetPosition(Vector3 position, Quaternion rotation) {
  if (m_IsGlobal) return Logger::LogError("SetPosition() on a global audio source is not allowed.");
  if (m_IsMultiPositions) return Logger::LogError("SetPosition() on a multiple positions audio source is not allowed.");
  // Rotating the +Z and +Y unit vectors gives the forward and up directions the engine expects. An
  // identity rotation yields (0,0,1) and (0,1,0).
  target_.SetPosition(position, rotation * Vector3{0, 0, 1}, rotation * Vector3{0, 1, 0});
  UpdatePosition();
}

// Places one source at several poses, pairing positions[i] with rotations[i]. Bad lists throw,
// whereas a call on the wrong kind of source only logs. It works once per hand-out: the flag set
// at the end blocks further SetPositions, SetPosition and FollowTransform calls until Init()
// clears it.
void AudioSourceObject::SetPositions(const std::vector<Vector3>& positions, const std::vector<Quaternion>& rotations,
                                     int32_t type) {
  if (positions.empty() || positions.size() != rotations.size())
    throw std::invalid_argument("positions and rotations must be of the same, non-zero length");
  // The limit is inclusive: 65535 positions pass and 65536 throw.
  if (positions.size() > 0xFFFF) throw std::invalid_argument("at most 65535 positions");
  if (m_IsGlobal) return Logger::LogError("SetPosition() on a global audio source is not allowed.");
  if (m_IsMultiPositions)
    return Logger::LogError("Update positionis of a multiple positions audio source is not allowed.");
  std::vector<SoundTransform> all;
  all.reserve(positions.size());
  for (size_t i = 0; i < positions.size(); ++i)
    all.push_back(ToSound(positions[i], rotations[i] * Vector3{0, 0, 1}, rotations[i] * Vector3{0, 1, 0}));
  VelmoAPIExport::SetMultiplePositions(m_SceneObjectID, all, type);
  m_IsMultiPositions = true;
}
void AudioSourceObject::SetPositionsMultiSourcesLike(const std::vector<Vector3>& p, const std::vector<Quaternion>& r) {
  SetPositions(p, r, 1);
}
void AudioSourceObject::SetPositionsAreaLike(const std::vector<Vector3>& p, const std::vector<Quaternion>& r) {
  SetPositions(p, r, 2);
}

// Only marks the source. OnLateStep does the actual recycling, so until then the handle still
// resolves and the engine object stays registered.
void AudioSourceObject::Release() {
  if (m_IsGlobal) return Logger::LogError("Release a global audio source is not allowed.");
  m_Expired = true;
}

// Prepares a new or reused object for a hand-out. Each call takes a fresh id, so a pooled object
// does not come back under the id of its previous use. target_ is not touched here; Reset() clears
// it when the source is recycled.
void AudioSourceObject::Init() {
  m_Expired = false;
  m_IsMultiPositions = false;
  m_SceneObjectID = AudioManager::AllocSceneObjectID();
  VelmoAPIExport::RegisterSceneObj(m_SceneObjectID);
}

void AudioSourceObject::Reset() {
  // The guard lets Reset() run again on an object that has already given up its id. The id is
  // invalidated afterwards, which also makes AudioSourceHandle::get() return null.
  if (m_SceneObjectID != INVALID_SCENEOBJECT_ID) VelmoAPIExport::UnregisterSceneObj(m_SceneObjectID);
  m_SceneObjectID = INVALID_SCENEOBJECT_ID;
  target_.Clear();
}

void AudioSourceObject::UpdatePosition() {
  Vector3 p, f, u;
  target_.GetPosition(p, f, u);
  VelmoAPIExport::SetObjectPosition(m_SceneObjectID, p, f, u);
}

// Per-frame update from OnLateStep. A followed transform that has died expires the source, so it
// needs no Release(). Sources with a fixed pose send nothing here, as SetPosition() already did.
// Multi-position sources return before the target check and end only through Release() or
// shutdown.
void AudioSourceObject::Step() {
  if (m_IsMultiPositions) return;
  if (!target_.IsValid()) {
    m_Expired = true;
    return;
  }
  if (target_.hasTransform) UpdatePosition();
}

// Resolves to the source only while it is still the same hand-out. Suppose HandOut() raises an
// object to generation 5 and Recycle() to 6: the handle holding 5 gives null from then on, even
// after the next hand-out makes it 7. Check the result before use, and do not keep the raw pointer
// across frames.
AudioSourceObject* AudioSourceHandle::get() const {
  auto s = source_.lock();
  // The pool keeps the object alive: a stale handle is told by the generation.
  return s && s->generation() == generation_ && s->ID() != INVALID_SCENEOBJECT_ID ? s.get() : nullptr;
}
void AudioSourceHandle::Release() const {
  if (auto* s = get()) s->Release();
}

// ---- VelmoAPIExport ----

uint32_t VelmoAPIExport::PostEvent(uint32_t eventId, uint64_t objectId, const std::vector<ExternalSource>& external) {
  ISoundEngine& e = AudioManager::Engine();
  // An empty list posts a plain event. Otherwise the first entry supplies the file, cookie and
  // codec.
  if (external.empty()) return e.PostEvent(eventId, objectId);
  return e.PostExternal(eventId, objectId, external.front().file, external.front().cookie, external.front().codec);
}
int32_t VelmoAPIExport::GetRTPCValue(uint32_t id, uint64_t obj, uint32_t playing, float& value, int32_t& kind) {
  return AudioManager::Engine().GetRTPCValue(id, obj, playing, value, kind);
}
int32_t VelmoAPIExport::SetObjectPosition(uint64_t obj, Vector3 p, Vector3 f, Vector3 u) {
  return AudioManager::Engine().SetObjectPosition(obj, ToSound(p, f, u));
}
int32_t VelmoAPIExport::SetMultiplePositions(uint64_t obj, const std::vector<SoundTransform>& ps, int32_t type) {
  return AudioManager::Engine().SetMultiplePositions(obj, ps, type);
}
int32_t VelmoAPIExport::RegisterSceneObj(uint64_t obj) {
  AudioManager::Engine().RegisterSceneObj(obj);
  // The unnamed registration reports no result of its own, so this overload returns Success
  // whatever happened. The named one passes on the engine's code.
  return Success;
}
int32_t VelmoAPIExport::RegisterSceneObj(uint64_t obj, std::string_view name) {
  return AudioManager::Engine().RegisterSceneObjNamed(obj, name);
}
int32_t VelmoAPIExport::UnregisterSceneObj(uint64_t obj) { return AudioManager::Engine().UnregisterSceneObj(obj); }
int32_t VelmoAPIExport::ExecuteActionOnEvent(uint32_t eventId, EventAction action, uint64_t obj, int32_t ms,
                                             int32_t curve) {
  return AudioManager::Engine().ExecuteActionOnEvent(eventId, action, obj, ms, curve);
}
void VelmoAPIExport::StopAll(uint64_t obj) { AudioManager::Engine().StopAll(obj); }
int32_t VelmoAPIExport::SetRTPCValue(uint32_t id, float value, uint64_t obj) {
  return AudioManager::Engine().SetRTPCValue(id, value, obj);
}
int32_t VelmoAPIExport::ResetRTPCValue(uint32_t id, uint64_t obj) { return AudioManager::Engine().ResetRTPCValue(id, obj); }
int32_t VelmoAPIExport::SetSwitch(uint32_t group, uint32_t state, uint64_t obj) {
  return AudioManager::Engine().SetSwitch(group, state, obj);
}
int32_t VelmoAPIExport::GetSwitch(uint32_t group, uint64_t obj, uint32_t& state) {
  return AudioManager::Engine().GetSwitch(group, obj, state);
}
int32_t VelmoAPIExport::AddDefaultListener(uint64_t id) { return AudioManager::Engine().AddDefaultListener(id); }
int32_t VelmoAPIExport::RemoveDefaultListener(uint64_t id) { return AudioManager::Engine().RemoveDefaultListener(id); }
int32_t VelmoAPIExport::UnregisterAllSceneObj() { return AudioManager::Engine().UnregisterAllSceneObj(); }
int32_t VelmoAPIExport::SetObjectObstructionAndOcclusion(uint64_t obj, uint64_t listener, float obstruction,
                                                         float occlusion) {
  return AudioManager::Engine().SetObjectObstructionAndOcclusion(obj, listener, obstruction, occlusion);
}

// ---- AudioManager: class-wide ----

void AudioManager::UseEngine(std::shared_ptr<ISoundEngine> engine) { SoundLayer::Get().engine = std::move(engine); }

void AudioManager::Initialize(std::shared_ptr<ISoundEngine> engine) {
  SoundLayer& layer = SoundLayer::Get();
  // The given engine replaces the current one even if a manager already exists; in that case no
  // second component is created. Passing null keeps the engine already set, or lets Engine()
  // create the silent one.
  if (engine) layer.engine = std::move(engine);
  if (layer.instance) return;
  auto& go = engine::SceneObject::Create("AudioManager");
  engine::MarkPersistent(go);
  go.AddComponent<AudioManager>();
}

void AudioManager::Deinitialize() {
  SoundLayer* layer = SoundLayer::Find();
  if (!layer || !layer->instance) return;
  AudioManager* m = layer->instance;
  // Shut down first, while the component is still intact. The OnDestroyed that follows calls
  // DeinitializeEngine() again, which returns at once because initialized is already false, and
  // then clears layer.instance.
  m->DeinitializeEngine();
  // Only the component: its object may carry others (the battle sound player's does).
  engine::DestroyNow(*m);
}

AudioManager* AudioManager::Instance() {
  SoundLayer* layer = SoundLayer::Find();
  return layer ? layer->instance : nullptr;
}
bool AudioManager::Initialized() {
  SoundLayer* layer = SoundLayer::Find();
  return layer && layer->initialized;
}
int32_t AudioManager::AudioPoolSize() { return SoundLayer::Get().audioPoolSize; }
// Negative sizes become 0, which turns pooling off; Recycle() casts the value to size_t, where -1
// would become a huge limit. Lowering the size does not trim sources already pooled, it only stops
// more from being added.
void AudioManager::SetAudioPoolSize(int32_t value) { SoundLayer::Get().audioPoolSize = value < 0 ? 0 : value; }
size_t AudioManager::PooledCount() { return SoundLayer::Get().pool.size(); }
size_t AudioManager::ActiveCount() { return SoundLayer::Get().active.size(); }

void AudioManager::SetListenerTransform(engine::Transform* transform) {
  SoundLayer::Get().listenerTransform = engine::Ref<engine::Transform>(transform);
}
engine::Transform* AudioManager::ListenerTransform() {
  SoundLayer* layer = SoundLayer::Find();
  return layer ? layer->listenerTransform.get() : nullptr;
}

AudioSourceObject* AudioManager::GetGlobalAudioSource(GlobalAudioSourceType type) {
  return GetGlobalAudioSource(static_cast<int32_t>(type));
}
AudioSourceObject* AudioManager::GetGlobalAudioSource(int32_t index) {
  SoundLayer* layer = SoundLayer::Find();
  // Before initialisation this returns null without a log, so callers have to expect it. A bad
  // index is reported only once the four globals exist.
  if (!layer || !layer->initialized || layer->globals.size() != 4) return nullptr;
  if (index < 0 || index > 3) {
    Logger::LogErrorFormat("Value {0} is not a valid global audio source type.", {engine::Value(index)});
    return nullptr;
  }
  return layer->globals[static_cast<size_t>(index)].get();
}

AudioSourceHandle AudioManager::GlobalAudioSourceHandle(int32_t index) {
  // The lookup does the range and readiness checks, so the indexing below can rely on a value from
  // 0 to 3.
  if (!GetGlobalAudioSource(index)) return {};
  return AudioSourceHandle(SoundLayer::Get().globals[static_cast<size_t>(index)]);
}

// Takes the most recently pooled source, or makes a new one when the pool is empty. The number of
// active sources has no limit here; audioPoolSize restricts only how many idle ones are kept.
AudioSourceHandle AudioManager::HandOut(SoundLayer& layer) {
  std::shared_ptr<AudioSourceObject> source;
  if (!layer.pool.empty()) {
    source = std::move(layer.pool.back());
    layer.pool.pop_back();
  } else {
    source = std::make_shared<AudioSourceObject>();
  }
  // Raised before the handle is built, so the handle carries the generation of this hand-out and
  // older handles to the same object no longer match.
  ++source->generation_;
  source->Init();
  layer.active.push_back(source);
  return AudioSourceHandle(source);
}

namespace {
// Gate for the Create functions: they return an empty handle when the layer is missing or not
// initialised, after one warning naming the caller.
SoundLayer* ReadyLayer(const char* what) {
  SoundLayer* layer = SoundLayer::Find();
  if (layer && layer->initialized) return layer;
  Logger::LogWarning(std::string(what) + "() before the sound layer was initialised: no source");
  return nullptr;
}
}  // namespace

AudioSourceHandle AudioManager::CreateAudioSourceFollow(engine::Transform* target) {
  SoundLayer* layer = ReadyLayer("CreateAudioSourceFollow");
  if (!layer) return {};
  AudioSourceHandle h = HandOut(*layer);
  // A null or dead target only logs a warning inside FollowTransform(). The caller still gets a
  // live handle, and the source stays active until it is released.
  h->FollowTransform(target);
  return h;
}
AudioSourceHandle AudioManager::CreateAudioSourceAt(Vector3 position, Quaternion rotation) {
  SoundLayer* layer = ReadyLayer("CreateAudioSourceAt");
  if (!layer) return {};
  AudioSourceHandle h = HandOut(*layer);
  h->SetPosition(position, rotation);
  return h;
}
AudioSourceHandle AudioManager::CreateMultiPositionsAudioSourceAt(const std::vector<Vector3>& positions,
                                                                  const std::vector<Quaternion>& rotations) {
  // Checked before a source is taken, so this throw leaves the pool and the active list unchanged.
  // It also applies when the layer is not ready, ahead of the warning.
  if (positions.empty() || positions.size() != rotations.size())
    throw std::invalid_argument("positions and rotations must be of the same, non-zero length");
  SoundLayer* layer = ReadyLayer("CreateMultiPositionsAudioSourceAt");
  if (!layer) return {};
  AudioSourceHandle h = HandOut(*layer);
  h->SetPositionsMultiSourcesLike(positions, rotations);
  return h;
}
AudioSourceHandle AudioManager::CreateAreaAudioSourceAt(const std::vector<Vector3>& positions,
                                                        const std::vector<Quaternion>& rotations) {
  if (positions.empty() || positions.size() != rotations.size())
    throw std::invalid_argument("positions and rotations must be of the same, non-zero length");
  SoundLayer* layer = ReadyLayer("CreateAreaAudioSourceAt");
  if (!layer) return {};
  AudioSourceHandle h = HandOut(*layer);
  h->SetPositionsAreaLike(positions, rotations);
  return h;
}

// Ends a hand-out: unregisters the engine object, then keeps the source for reuse if there is
// room. With audioPoolSize 2 and two already pooled, the source is not kept and is freed when its
// last owner lets go. It does not remove the source from the active list; OnLateStep does that.
void AudioManager::Recycle(SoundLayer& layer, const std::shared_ptr<AudioSourceObject>& source) {
  source->Reset();
  ++source->generation_;  // handles of this hand-out go stale even while it waits in the pool
  if (layer.pool.size() < static_cast<size_t>(layer.audioPoolSize)) layer.pool.push_back(source);
}

void AudioManager::LoadBank(const std::string& name) { AudioBankLoader::LoadBank(name, false, false); }
void AudioManager::UnloadBank(const std::string& name) { AudioBankLoader::UnloadBank(name); }
void AudioManager::LoadEventMedia(const std::vector<uint32_t>& ids) {
  int32_t r = Engine().PrepareEvents(true, ids);
  if (r != Success && EngineUp()) Logger::LogFormat("PrepareEvent() error {0} called by LoadEventMedia()", {Code(r)});
}
void AudioManager::UnloadEventMedia(const std::vector<uint32_t>& ids) {
  int32_t r = Engine().PrepareEvents(false, ids);
  if (r != Success && EngineUp())
    Logger::LogFormat("PrepareEvent() error {0} called by UnloadEventMedia()", {Code(r)});
}
void AudioManager::ClearEventMedia() { Engine().ClearPreparedEvents(); }
void AudioManager::SetGlobalState(uint32_t group, uint32_t state) {
  int32_t r = Engine().SetState(group, state);
  if (r != Success && EngineUp()) Logger::LogWarningFormat("SetGlobalState failed.({0})", {Code(r)});
}
bool AudioManager::GetGlobalState(uint32_t group, uint32_t& state) {
  int32_t r = Engine().GetState(group, state);
  if (r != Success && EngineUp()) Logger::LogWarningFormat("GetGlobalState failed.({0})", {Code(r)});
  return r == Success;
}
void AudioManager::SetGlobalRTPC(uint32_t id, float value) {
  // INVALID_SCENEOBJECT_ID in place of a source id is what makes a call global; the other global
  // calls in this class use it the same way.
  int32_t r = VelmoAPIExport::SetRTPCValue(id, value, INVALID_SCENEOBJECT_ID);
  if (r != Success && EngineUp()) Logger::LogWarningFormat("SetGlobalRTPC failed.({0})", {Code(r)});
}
bool AudioManager::GetGlobalRTPC(uint32_t id, float& value) {
  int32_t kind = 1;
  int32_t r = VelmoAPIExport::GetRTPCValue(id, INVALID_SCENEOBJECT_ID, 0, value, kind);
  if (r != Success && EngineUp()) Logger::LogWarningFormat("GetGlobalRTPC failed.({0})", {Code(r)});
  return r == Success;
}
void AudioManager::ResetGlobalRTPC(uint32_t id) {
  Info(VelmoAPIExport::ResetRTPCValue(id, INVALID_SCENEOBJECT_ID), "ResetParameter() error {0}");
}
void AudioManager::PostGlobalEvent(uint32_t eventID) {
  if (VelmoAPIExport::PostEvent(eventID, INVALID_SCENEOBJECT_ID) == 0 && EngineUp()) Logger::Log("PostEvent() failed");
}
void AudioManager::StopAll() {
  SoundLayer* layer = SoundLayer::Find();
  if (!layer) return;
  // Pooled sources are left out because Recycle() has already unregistered them.
  for (auto& g : layer->globals) g->StopAll();
  for (auto& s : layer->active) s->StopAll();
}
std::string AudioManager::GetBasePath() { return SoundLayer::Get().controller.basePath; }
std::string AudioManager::GetCurrentLanguage() { return SoundLayer::Get().controller.language; }
bool AudioManager::AddBasePath(const std::string& path, const std::string& basepath, bool append) {
  // The engine takes the opposite flag, hence the negation. Unlike most calls here, a failure is
  // logged even when the engine is down.
  int32_t r = Engine().AddBasePath(path, basepath, !append);
  if (r == Success) return true;
  Logger::LogErrorFormat("Velmo AddBasePath {0} error {1}", {engine::Value(path), Code(r)});
  return false;
}

uint64_t AudioManager::AllocSceneObjectID() {
  SoundLayer& layer = SoundLayer::Get();
  // The counter advances with each call and the mask marks the id as one allocated here.
  // SceneObjectHash() ids come from another source and carry no such mark.
  return (layer.topSceneObjectID++) | VIRTUAL_SCENEOBJECT_ID_MASK;
}
uint64_t AudioManager::GetDefaultListenerID() {
  SoundLayer* layer = SoundLayer::Find();
  // The listener object is registered from initialisation on, but without a live transform it has
  // no tracked pose, so callers are told there is none.
  if (!layer || !layer->listenerTransform.get()) return INVALID_SCENEOBJECT_ID;
  return layer->defaultListenerID;
}
bool AudioManager::GetDefaultListenerPosition(Vector3& position) {
  Vector3 f, u;
  return GetDefaultListenerTransformData(position, f, u);
}
bool AudioManager::GetDefaultListenerTransformData(Vector3& position, Vector3& forward, Vector3& up) {
  SoundLayer* layer = SoundLayer::Find();
  if (!layer) return false;
  // The last known pose is written even when the listener transform is gone and the result is
  // false. With no layer at all the outputs stay untouched.
  position = layer->listenerPosition;
  forward = layer->listenerForward;
  up = layer->listenerUp;
  return layer->listenerTransform.get() != nullptr;
}

ISoundEngine& AudioManager::Engine() {
  SoundLayer& layer = SoundLayer::Get();
  // A silent engine is created on first use, so callers always get an object to call. Without a
  // world on this thread SoundLayer::Get() throws instead.
  if (!layer.engine) layer.engine = std::make_shared<SilentSoundEngine>();
  return *layer.engine;
}
// Asks without side effects: unlike Engine(), it does not create the silent engine. That makes it
// usable as a log guard, also when no world exists.
bool AudioManager::EngineUp() {
  SoundLayer* layer = SoundLayer::Find();
  return layer && layer->engine && layer->engine->IsInitialized();
}

uint64_t AudioManager::SceneObjectHash(const engine::EngineObject* object) {
  if (!object) return INVALID_SCENEOBJECT_ID;
  const int32_t id = object->instanceId();
  // Ids of zero and below are accepted and have their top bit cleared: -12 is 0xFFFFFFF4 and
  // becomes 0x7FFFFFF4, or 2147483636. Positive ids are taken as project assets and refused below.
  if (id < 1) return static_cast<uint64_t>(static_cast<uint32_t>(id) & 0x7FFFFFFFu);
  Logger::LogError("SceneObject of project asset can not be registered to sound engine.");
  return INVALID_SCENEOBJECT_ID;
}

// ---- AudioManager: the component ----

void AudioManager::OnCreated() {
  SoundLayer& layer = SoundLayer::Get();
  // One manager per layer. A second component removes itself without becoming live, so its
  // OnDestroyed must not shut down the sound of the first.
  if (layer.instance) {
    engine::Destroy(*this);
    return;
  }
  layer.instance = this;
  live_ = true;
  if (!InitializeEngine()) {
    // Both are undone before the destroy, so OnDestroyed returns early and a later Initialize()
    // finds no instance and can try again.
    layer.instance = nullptr;
    live_ = false;
    engine::Destroy(*this);
  }
}

// Brings the layer up in order: controller, Init.bnk, listener, global sources, then the empty
// lists. False means the caller must drop the component. initialized is set last, so ReadyLayer()
// and the global lookups refuse until everything is in place.
bool AudioManager::InitializeEngine() {
  SoundLayer& layer = SoundLayer::Get();
  ISoundEngine& e = Engine();
  layer.controller.Init(*this);
  if (!e.IsInitialized()) {
    Console(engine::Channel::Error, "Failed to intialize Velmo sound engine.");
    return false;
  }
  uint32_t initBank = 0;
  int32_t r = e.LoadBank("Init.bnk", initBank);
  // A bank that is already loaded counts as success, since the engine may have kept it from
  // earlier. Any other failure terminates the engine before giving up.
  if (r != Success && r != BankAlreadyLoaded) {
    Logger::LogError("VelmoEngine: Failed load Init.bnk with result: " + std::to_string(r));
    e.Term();
    return false;
  }
  Logger::Log("[Sound] bank Init.bnk loaded");
  layer.defaultListenerID = AllocSceneObjectID();
  VelmoAPIExport::RegisterSceneObj(layer.defaultListenerID, "Tolvane.AudioManager");
  VelmoAPIExport::AddDefaultListener(layer.defaultListenerID);
  layer.globals.clear();
  // GetGlobalAudioSource() insists on exactly four entries and accepts indices 0 to 3, so this
  // count and both of its checks must change together.
  for (int i = 0; i < 4; ++i) {
    auto g = std::make_shared<AudioSourceObject>(true);
    g->Init();
    layer.globals.push_back(std::move(g));
  }
  layer.pool.clear();
  layer.active.clear();
  layer.expired.clear();
  layer.initialized = true;
  Logger::Log("Tolvane.AudioManager intialized");
  return true;
}

// Undoes InitializeEngine() and does nothing when the layer is not initialised, which lets both
// Deinitialize() and OnDestroyed() call it. Engine objects are unregistered before the controller
// terminates the engine side.
void AudioManager::DeinitializeEngine() {
  SoundLayer* found = SoundLayer::Find();
  if (!found || !found->initialized) return;
  SoundLayer& layer = *found;
  for (auto& g : layer.globals) {
    g->StopAll();
    g->Reset();
    ++g->generation_;
    // Old globals are parked rather than freed, so a raw pointer from GetGlobalAudioSource() still
    // points to an object after shutdown. Its id is invalid by then, and handles to it are stale.
    layer.retiredGlobals.push_back(std::move(g));
  }
  layer.globals.clear();
  VelmoAPIExport::RemoveDefaultListener(layer.defaultListenerID);
  layer.defaultListenerID = INVALID_SCENEOBJECT_ID;
  layer.listenerTransform = {};
  VelmoAPIExport::UnregisterAllSceneObj();
  // Handles of what was handed out go stale.
  for (auto& s : layer.active) ++s->generation_;
  layer.pool.clear();
  layer.active.clear();
  layer.expired.clear();
  layer.controller.Terminate();
  layer.initialized = false;
  layer.clickSource = nullptr;
  Logger::Log("Tolvane.AudioManager deinitialized");
}

// Frame update, run only by the registered manager. The listener pose goes out first, then the
// active sources are stepped, and expired ones are recycled at the end.
void AudioManager::OnLateStep() {
  SoundLayer* found = SoundLayer::Find();
  if (!found || found->instance != this || !found->initialized) return;
  SoundLayer& layer = *found;
  if (engine::Transform* t = layer.listenerTransform.get()) {
    layer.listenerPosition = t->position();
    layer.listenerForward = t->forward();
    layer.listenerUp = t->up();
    VelmoAPIExport::SetObjectPosition(layer.defaultListenerID, layer.listenerPosition, layer.listenerForward,
                                      layer.listenerUp);
  }
  for (auto& s : layer.active) {
    // A released source goes this frame: no pose for it.
    if (!s->Expired()) s->Step();
    // Tested again because Step() itself can expire a source whose transform has died. Sources are
    // collected first, since erasing from active inside this loop would invalidate its iterators.
    if (s->Expired()) layer.expired.push_back(s);
  }
  if (layer.expired.empty()) return;
  for (auto& s : layer.expired) {
    Recycle(layer, s);
    // s refers to the copy in the expired list, which keeps the object alive and the reference
    // valid while active is being compacted.
    std::erase(layer.active, s);
  }
  layer.expired.clear();
}

void AudioManager::OnDestroyed() {
  // Duplicates and managers whose start failed are not live, so they leave the layer alone.
  if (!live_) return;
  live_ = false;
  DeinitializeEngine();
  if (SoundLayer* layer = SoundLayer::Find(); layer && layer->instance == this) layer->instance = nullptr;
}

void AudioManager::OnPauseChanged(bool paused) {
  if (SoundLayer* layer = SoundLayer::Find(); layer && layer->instance == this) layer->controller.OnPause(paused);
}
void AudioManager::OnFocusChanged(bool focused) {
  if (SoundLayer* layer = SoundLayer::Find(); layer && layer->instance == this) layer->controller.OnFocus(focused);
}
void AudioManager::OnQuitting() {
  // Only the controller is terminated on quit. The lists and the initialized flag stay as they are
  // until DeinitializeEngine() runs, and that calls Terminate() again.
  if (SoundLayer* layer = SoundLayer::Find(); layer && layer->instance == this) layer->controller.Terminate();
}

}  // namespace Tolvane::Audio
