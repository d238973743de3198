/*
 * Turns authored cutscene tracks into actions in the scene. CutsceneTrackKinds says how each kind
 * of track and clip is read; a clip asset holds the values and makes a playable with
 * CreateBehaviour, resolving names through the director where needed. The playable then acts in
 * OnClipStart, OnClipFrame and OnClipEnd, and what it creates for the clip it removes at the end.
 * ReplaceUtil moves tracks from one role to another and can put back the clips it changed.
 * Dialogue entries, path settings and the sound lookup are shared through CurrentOrWorld.
 */
#include "city/cutscene_tracks.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "city/gpu_animator.h"
#include "city/head_ik.h"
#include "city/plot_reel.h"
#include "city/stage_support.h"
#include "core/world_owned.h"
#include "engine/animation.h"
#include "engine/console.h"
#include "engine/render_phase.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/ui_canvas.h"
#include "engine/world.h"

using engine::Quaternion;
using engine::SceneObject;
using engine::Vector3;

namespace {

void Log(engine::Channel ch, const std::string& text) { engine::Console::Current().Write(ch, text); }

// False without a world and when the world's app is not playing, so that a preview makes no sound
// and opens no dialogue.
bool AppRunning() {
  engine::World* w = engine::World::TryCurrent();
  return w && w->app().isPlaying;
}

Tolvane::PlotReel* PlayerOf(const sequence::ClipContext& c) {
  if (!c.director) return nullptr;
  return c.director->owner().GetComponentAbove<Tolvane::PlotReel>();
}

// The sound gets an object of its own, which the caller must destroy. It is made even when the app
// is not running; then just the playing is left out.
SceneObject* SoundObject(const char* name, const std::shared_ptr<engine::AudioClip>& clip) {
  SceneObject& go = SceneObject::Create(name);
  auto& source = go.AddComponent<engine::AudioSource>();
  source.clip = clip;
  if (AppRunning()) source.Play();
  return &go;
}

// A track may be bound to an object or to a component on it; both lead to the object here.
// Anything else, null included, gives null.
SceneObject* AsObject(engine::EngineObject* o) {
  if (auto* go = dynamic_cast<SceneObject*>(o)) return go;
  if (auto* c = dynamic_cast<engine::Component*>(o)) return &c->owner();
  return nullptr;
}

SceneObject* Template(sequence::Director& d, const std::string& name) {
  engine::Transform* t = d.ResolveReference(name);
  return t ? &t->owner() : nullptr;
}

}  // namespace

CutsceneShared& CutsceneShared::Get() { return Tolvane::CurrentOrWorld<CutsceneShared>(); }

// ---- clip assets make their behaviours ----

std::unique_ptr<sequence::ClipBehaviour> ActivationEnhanceAsset::CreateBehaviour(sequence::Director&) const {
  auto b = std::make_unique<ActivationEnhancePlayable>();
  b->useAdditionInfo = useAdditionInfo;
  b->position = position;
  b->rotation = rotation;
  b->scale = scale;
  return b;
}

std::unique_ptr<sequence::ClipBehaviour> AudioEnhanceAsset::CreateBehaviour(sequence::Director&) const {
  auto b = std::make_unique<AudioEnhancePlayable>();
  b->clip = clip;
  return b;
}

// Just the setting and the fog values are passed on, because CameraPlayable acts on eFog and
// ignores the other settings.
std::unique_ptr<sequence::ClipBehaviour> CameraSettingClipAsset::CreateBehaviour(sequence::Director&) const {
  auto b = std::make_unique<CameraPlayable>();
  b->settingType = settingType;
  b->color = fogColor;
  b->start = fogStart;
  b->end = fogEnd;
  return b;
}

std::unique_ptr<sequence::ClipBehaviour> ChangeMaterialAsset::CreateBehaviour(sequence::Director&) const {
  return std::make_unique<ChangeMaterialPlayable>();
}

std::unique_ptr<sequence::ClipBehaviour> DialogClipAsset::CreateBehaviour(sequence::Director&) const {
  auto b = std::make_unique<DialogPlayable>();
  b->dialogId = dialogID;
  b->isTyper = isTyper;
  b->clip = clip;
  return b;
}

// Makes an entry that carries just a text: g holds the tip, and b, which is the id in entries read
// from a file, holds INT32_MIN.
DialogInfo DialogClipAsset::CreateDialogTip(std::string tip) {
  DialogInfo info;
  info.b = INT32_MIN;
  info.g = std::move(tip);
  return info;
}

std::unique_ptr<sequence::ClipBehaviour> FrameLabelClipAsset::CreateBehaviour(sequence::Director&) const {
  return std::make_unique<FrameLabelPlayable>();
}

// Cuts the part up to the first underscore: "hero_walk_fast" gives "walk_fast". A name with no
// underscore, or with one in front such as "_walk", is kept whole, while "hero_" gives an empty
// name.
std::string GpuAnimatorClipAsset::AnimationNameOf(const std::string& asset) {
  size_t cut = asset.find('_');
  if (cut == std::string::npos || cut == 0) return asset;
  return asset.substr(cut + 1);
}

// Worked out on first use and kept. The returned reference points into the kept value, which
// CreateBehaviour resets, so it must not be held across that call.
const std::string& GpuAnimatorClipAsset::AnimationName() const {
  if (!m_AnimationName) m_AnimationName = AnimationNameOf(animation);
  return *m_AnimationName;
}

std::unique_ptr<sequence::ClipBehaviour> GpuAnimatorClipAsset::CreateBehaviour(sequence::Director&) const {
  // The name is taken afresh for each graph.
  m_AnimationName.reset();
  auto b = std::make_unique<GpuAnimatorPlayable>();
  b->animation = AnimationName();
  return b;
}

// Names become transforms when the graph is built. If the target resolves to nothing, the
// playable's frames do nothing; a missing neck is passed on as it is.
std::unique_ptr<sequence::ClipBehaviour> HeadIKClipAsset::CreateBehaviour(sequence::Director& d) const {
  auto b = std::make_unique<HeadIKPlayable>();
  b->target = d.ResolveReference(target);
  b->neckTransform = d.ResolveReference(neckTransform);
  b->neckRotSpeed = neckRotSpeed;
  return b;
}

// item names one of the director's references, and its object serves as the template to copy. The
// place comes from mountBone; part is not passed on.
std::unique_ptr<sequence::ClipBehaviour> MountClipAsset::CreateBehaviour(sequence::Director& d) const {
  auto b = std::make_unique<MountPlayable>();
  b->item = Template(d, item);
  b->position = position;
  b->rotation = rotation;
  b->scale = scale;
  b->mountBone = d.ResolveReference(mountBone);
  return b;
}

std::unique_ptr<sequence::ClipBehaviour> Mount2DClipAsset::CreateBehaviour(sequence::Director& d) const {
  auto b = std::make_unique<Mount2DPlayable>();
  b->item = Template(d, item);
  b->position = position;
  b->rotation = rotation;
  b->scale = scale;
  return b;
}

std::unique_ptr<sequence::ClipBehaviour> VelmoEventClipAsset::CreateBehaviour(sequence::Director&) const {
  auto b = std::make_unique<VelmoEventPlayable>();
  b->type = type;
  b->eventName = eventName;
  return b;
}

// ---- behaviours ----

void ActivationEnhancePlayable::OnClipStart(const sequence::ClipContext&) { _isPlay = true; }

// OnClipStart just arms _isPlay; the first frame with a bound object does the work and clears it.
// Later frames do not set the position again, so the object may move during the clip.
void ActivationEnhancePlayable::OnClipFrame(const sequence::ClipContext& c) {
  auto* go = dynamic_cast<SceneObject*>(c.bound);
  if (!go) return;
  _go = go;
  if (!_isPlay) return;
  go->SetActive(true);
  if (auto* states = go->GetComponent<StageCameraStateController>()) states->ShowPlayer();
  if (useAdditionInfo) {
    go->transform().SetPosition(position);
    go->transform().SetRotation(Quaternion::Euler(rotation));
    go->transform().SetLocalScale(scale);
  }
  _isPlay = false;
}

void ActivationEnhancePlayable::OnClipEnd(const sequence::ClipContext&) {
  SceneObject* go = _go.get();
  if (!go) return;
  if (auto* states = go->GetComponent<StageCameraStateController>()) states->ShowStaticBgTex();
  go->SetActive(false);
}

void AudioEnhancePlayable::OnClipStart(const sequence::ClipContext&) {
  // A start that comes without an end before it would otherwise leave the earlier sound object
  // behind.
  if (SceneObject* old = audioSource.get()) engine::DestroyNow(*old);
  audioSource = SoundObject("AudioEnhance", clip);
}

void AudioEnhancePlayable::OnClipEnd(const sequence::ClipContext&) {
  if (SceneObject* go = audioSource.get()) engine::DestroyNow(*go);
  audioSource = nullptr;
}

void CameraPlayable::OnClipStart(const sequence::ClipContext&) {
  if (settingType != eCameraSetting::eFog) return;
  engine::FogSettings& fog = engine::RenderState::Current().fog;
  fog.enabled = true;
  fog.color = color;
  fog.mode = engine::FogMode::Linear;
  fog.startDistance = start;
  fog.endDistance = end;
}

// Fog belongs to the whole render state. The end just switches it off; colour, mode and distances
// stay as the clip wrote them.
void CameraPlayable::OnClipEnd(const sequence::ClipContext&) {
  if (settingType != eCameraSetting::eFog) return;
  engine::RenderState::Current().fog.enabled = false;
}

// The sound belongs to this playable, while the text is shown by the reel above the director.
// Without a reel the sound still plays.
void DialogPlayable::OnClipStart(const sequence::ClipContext& c) {
  if (SceneObject* old = audioSource.get()) engine::DestroyNow(*old);
  audioSource = SoundObject("DialogAudio", clip);
  if (!AppRunning()) return;
  if (Tolvane::PlotReel* reel = PlayerOf(c)) reel->ShowDialog(dialogId, isTyper);
}

void DialogPlayable::OnClipEnd(const sequence::ClipContext& c) {
  if (SceneObject* go = audioSource.get()) engine::DestroyNow(*go);
  audioSource = nullptr;
  if (!AppRunning()) return;
  if (Tolvane::PlotReel* reel = PlayerOf(c)) reel->HideDialog();
}

// Asks for the animation and sets its time in each frame, so the pose follows the clip's local
// time, also when the sequence jumps or stands still.
void GpuAnimatorPlayable::OnClipFrame(const sequence::ClipContext& c) {
  auto* go = dynamic_cast<SceneObject*>(c.bound);
  if (!go) {
    // The track must be bound to a scene object; one that is not plays nothing.
    if (!unboundLogged_) {
      unboundLogged_ = true;
      Log(engine::Channel::Warning, "[GpuAnimatorTrack] " + (c.track ? c.track->name : std::string()) +
                                        ": not bound to a scene object; \"" + animation + "\" is not played");
    }
    return;
  }
  GpuAnimator* animator = gpuAnimator.get();
  // The binding can change while the graph lives, as ReplaceAll does it. A kept animator that is
  // no longer below the bound object is looked up again, so the new role is animated and not the
  // old one.
  if (!animator || !animator->owner().transform().IsChildOf(go->transform())) {
    animator = go->GetComponentBelow<GpuAnimator>(true);
    gpuAnimator = animator;
  }
  if (!animator) return;
  animator->Play(animation, 1);
  animator->UpdateTime(static_cast<float>(c.localTime));
}

HeadIK* HeadIKPlayable::ik() const { return dynamic_cast<HeadIK*>(_ik.get()); }

// Needs a resolved target. The HeadIK found first is used until the clip ends, and its three
// values are written in each frame, so they come back if another clip's end has just cleared them.
void HeadIKPlayable::OnClipFrame(const sequence::ClipContext& c) {
  if (!target) return;
  HeadIK* look = ik();
  if (!look) {
    SceneObject* go = dynamic_cast<SceneObject*>(c.bound);
    if (!go) return;
    look = go->GetComponentBelow<HeadIK>(true);
    _ik = look;
    if (!look) return;
  }
  look->Target = target;
  look->NeckTransform = neckTransform;
  look->NeckRotSpeed = neckRotSpeed;
}

void HeadIKPlayable::OnClipEnd(const sequence::ClipContext&) {
  if (HeadIK* look = ik()) {
    // The bones go back to their animated pose: with no animation to overwrite them, the last
    // turn would otherwise stay on after the look-at lets go.
    look->BeforeAnimation();
    look->Target = nullptr;
    look->NeckTransform = nullptr;
    look->EyeLeftTransform = nullptr;
    look->EyeRightTransform = nullptr;
    look->NeckRotSpeed = 0.1f;
  }
  _ik = nullptr;
}

// Makes one copy and keeps it in itemInstance, which blocks further ones. It is tried in each
// frame, so a binding that comes later still gets its item. The bound object is just a condition
// here; the copy hangs on mountBone.
void MountPlayable::OnClipFrame(const sequence::ClipContext& c) {
  if (!c.bound || !mountBone || !item || itemInstance) return;
  engine::Ref<SceneObject> copy = engine::Instantiate(*item, mountBone.get(), false);
  SceneObject* go = copy.get();
  if (!go) return;
  go->transform().SetLocalPosition(position);
  go->transform().SetLocalRotation(Quaternion::Euler(rotation));
  go->transform().SetLocalScale(scale);
  itemInstance = go;
}

void MountPlayable::OnClipEnd(const sequence::ClipContext&) {
  if (SceneObject* go = itemInstance.get()) engine::DestroyNow(*go);
  itemInstance = nullptr;
}

// Accepts a canvas or an object that carries one. The item becomes a child of the canvas with its
// depth at 0, since the clip's position has two values.
void Mount2DPlayable::OnClipFrame(const sequence::ClipContext& c) {
  engine::Canvas* cv = dynamic_cast<engine::Canvas*>(c.bound);
  if (!cv) {
    if (SceneObject* go = dynamic_cast<SceneObject*>(c.bound)) cv = go->GetComponent<engine::Canvas>();
  }
  if (!cv || !item || itemInstance) return;
  canvas = cv;
  engine::Ref<SceneObject> copy = engine::Instantiate(*item, &cv->transform(), false);
  SceneObject* go = copy.get();
  if (!go) return;
  go->transform().SetLocalPosition(Vector3(position.x, position.y, 0));
  go->transform().SetLocalRotation(Quaternion::Euler(rotation));
  go->transform().SetLocalScale(scale);
  itemInstance = go;
}

void Mount2DPlayable::OnClipEnd(const sequence::ClipContext&) {
  if (SceneObject* go = itemInstance.get()) engine::DestroyNow(*go);
  itemInstance = nullptr;
}

// The function turns an event name into an id, with 0 for no event. Until it is set, clips of this
// kind stay silent.
void VelmoEventPlayable::SetGetSoundEvent(std::function<uint32_t(const std::string&)> fn) {
  CutsceneShared::Get().GetSoundEvent = std::move(fn);
}

void VelmoEventPlayable::OnClipStart(const sequence::ClipContext& c) {
  using Tolvane::Audio::AudioManager;
  m_EventId = 0;
  const auto& lookup = CutsceneShared::Get().GetSoundEvent;
  if (!lookup) return;
  m_EventId = lookup(eventName);
  if (m_EventId == 0) return;
  if (type == VelmoEventClipAsset::VelmoAudioType::EFFECT) {
    // A pooled source: its registration goes back with it at the clip's end.
    Vector3 at = c.director ? c.director->transform().position() : Vector3(0, 0, 0);
    m_AudioSource = AudioManager::CreateAudioSourceAt(at, Quaternion::identity);
    AudioManager::LoadEventMedia({m_EventId});
  } else {
    // The scene music source is a global one, so the clip posts to it without owning it; OnClipEnd
    // stops the event but does not release this source.
    m_AudioSource = AudioManager::GlobalAudioSourceHandle(static_cast<int32_t>(Tolvane::Audio::GlobalAudioSourceType::SCENE_MUSIC));
  }
  if (auto* source = m_AudioSource.get()) source->PostEvent(m_EventId);
}

void VelmoEventPlayable::OnClipEnd(const sequence::ClipContext&) {
  if (m_EventId != 0) {
    if (auto* source = m_AudioSource.get()) {
      // The event is stopped while the source is still held; after Release the handle no longer
      // has a claim on it.
      source->StopEvent(m_EventId, 0, static_cast<int32_t>(Tolvane::Audio::CurveInterpolation::Linear));
      if (type == VelmoEventClipAsset::VelmoAudioType::EFFECT) m_AudioSource.Release();
    }
  }
  m_AudioSource = {};
}

// ---- role replacement ----

namespace {
// Compares exact types, so a component of a derived type does not match. The first match in the
// object's list is taken.
engine::Component* SameKind(SceneObject& go, const engine::Component& like) {
  for (engine::Component* c : go.components())
    if (&c->type() == &like.type()) return c;
  return nullptr;
}
}  // namespace

// Puts go in the place of the object bound to replaceTrack: it takes over parent, local position,
// rotation and scaled size, and then the bindings of the other tracks. Nothing happens when go is
// that object already or the track is bound to nothing. Without a director asset the work ends
// after the placement.
void ReplaceUtil::ReplaceAll(sequence::Director& director, SceneObject* go, const ReplaceTrack* replaceTrack,
                             AnimationClipMap* map, float scale) {
  if (!go || !replaceTrack) return;
  SceneObject* old = AsObject(director.GetGenericBinding(replaceTrack));
  if (!old || old == go) return;
  old->SetActive(false);
  go->SetActive(true);
  go->transform().SetParent(old->transform().parent(), true);
  // The local values are copied after SetParent, because they count against the shared parent.
  // With an old scale of (2, 2, 2) and scale 0.5 the new role gets (1, 1, 1).
  go->transform().SetLocalPosition(old->transform().localPosition());
  go->transform().SetLocalScale(old->transform().localScale() * scale);
  go->transform().SetLocalRotation(old->transform().localRotation());

  if (!director.asset) return;
  for (const auto& track : director.asset->tracks) {
    if (!track || dynamic_cast<const ReplaceTrack*>(track.get())) continue;
    engine::EngineObject* bound = director.GetGenericBinding(track.get());
    if (!bound || AsObject(bound) != old) continue;
    if (bound == old) {
      director.SetGenericBinding(track.get(), go);
    } else {
      // The cast holds: AsObject gave old and bound is not old itself, so bound can only be a
      // component on it.
      engine::Component* like = SameKind(*go, *static_cast<engine::Component*>(bound));
      if (!like)
        Log(engine::Channel::Warning, "[ReplaceUtil] " + go->name() + " has no " + std::string(bound->type().fullName) +
                                          " for track " + track->name + "; the track is bound to nothing");
      director.SetGenericBinding(track.get(), like);
    }
    // The binding has already moved at this point. What follows exchanges clips, which concerns
    // animation tracks alone.
    if (!dynamic_cast<const sequence::AnimationTrack*>(track.get())) {
      Log(engine::Channel::Plain, "未实现的轨道替换 " + track->name);
      continue;
    }
    // Clips of the new role by name; a later clip of the same name wins.
    std::map<std::string, std::shared_ptr<engine::AnimationClip>> byName;
    if (auto* animator = go->GetComponentBelow<engine::Animator>(true); animator && animator->controller.get())
      for (const auto& layer : animator->controller.get()->layers)
        for (const auto& state : layer.states)
          if (state.clip) byName[state.clip->name()] = state.clip;
    for (auto& clip : track->clips) {
      auto holder = std::dynamic_pointer_cast<sequence::AnimationPlayableAsset>(clip.asset);
      if (!holder || !holder->clip) continue;
      auto it = byName.find(holder->clip->name());
      // A clip with no namesake in the new role stays, and the track goes on playing it.
      if (it == byName.end()) continue;
      // The first replacement's clip is the shared asset's own: a second one keeps it.
      if (map) map->emplace(holder, holder->clip);
      // This writes into the shared asset, so the change outlasts this call until RestoreAsset
      // gets the same map. With no map there is no record to go back by.
      holder->clip = it->second;
    }
  }
}

// Writes each recorded clip back into its asset. The map is emptied, so a second call does nothing
// and the next ReplaceAll records anew.
void ReplaceUtil::RestoreAsset(AnimationClipMap* map) {
  if (!map) return;
  for (auto& [holder, clip] : *map)
    if (holder) holder->clip = clip;
  map->clear();
}

// ---- authoring data ----

DialogCfg::Infos& DialogCfg::infos() { return Tolvane::CurrentOrWorld<Infos>(); }

// Reads a dialogue file at its first request and answers from the cache afterwards. A file that
// cannot be opened is not cached and is tried again next time; one that is not a list is cached as
// empty, so its error is logged once. The pointer returned leads into the cache, which owns the
// entry.
const DialogInfo* DialogCfg::GetDialog(const std::string& fileName, int32_t id) {
  Infos& all = infos();
  auto it = all.find(fileName);
  if (it == all.end()) {
    std::string folder = ConstValue::Get().dialogcfgPath.Value();
    // Strips leading characters out of the set A, s, e, t: "Assets/Config/Dialog" leaves
    // "/Config/Dialog", which is then appended to the data path. It goes by letters and not by the
    // whole word; a folder made of just these letters, or an empty one, gives an empty text.
    size_t lead = folder.find_first_not_of("Aset");
    folder = lead == std::string::npos ? std::string() : folder.substr(lead);
    std::filesystem::path path = engine::World::Current().app().dataPath.string() + folder + "/" + fileName;
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    std::stringstream text;
    text << in.rdbuf();
    std::map<int32_t, DialogInfo> entries;
    // The file is a bare list, so it is wrapped into an object under "array". With exceptions
    // turned off, broken text gives a discarded value, for which is_object is false, and ends in
    // the error below instead of a throw.
    auto doc = nlohmann::json::parse("{\"array\":" + text.str() + "}", nullptr, false);
    const nlohmann::json* array = doc.is_object() ? &doc["array"] : nullptr;
    if (!array || !array->is_array()) {
      Log(engine::Channel::Error, "[DialogCfg] " + path.string() + ": expected a list of dialogue entries");
    } else {
      for (size_t i = 0; i < array->size(); ++i) {
        const auto& e = (*array)[i];
        // Checked in 64 bits before narrowing: 2147483648 is refused here, where the cast would
        // turn it into a negative id. A bad entry is skipped and the rest of the list is still
        // read.
        if (!e.is_object() || !e.contains("b") || !e["b"].is_number_integer() || e["b"].get<int64_t>() < INT32_MIN ||
            e["b"].get<int64_t>() > INT32_MAX) {
          Log(engine::Channel::Error, "[DialogCfg] " + path.string() + ": [" + std::to_string(i) +
                                          "].b: expected a whole number of 32 bits");
          continue;
        }
        DialogInfo info;
        info.b = static_cast<int32_t>(e["b"].get<int64_t>());
        if (e.contains("g") && e["g"].is_string()) info.g = e["g"].get<std::string>();
        if (e.contains("e") && e["e"].is_string()) info.e = e["e"].get<std::string>();
        if (!entries.emplace(info.b, info).second)
          Log(engine::Channel::Error, "[DialogCfg] " + path.string() + ": dialogue " + std::to_string(info.b) +
                                          " given twice; the first is kept");
      }
    }
    it = all.emplace(fileName, std::move(entries)).first;
  }
  auto e = it->second.find(id);
  return e == it->second.end() ? nullptr : &e->second;
}

ConstValue::StoreValue::StoreValue(std::string key, std::string label) : _key(std::move(key)), _label(std::move(label)) {
  if (engine::World* w = engine::World::TryCurrent()) _value = w->prefs().String(_key);
}

// Writes through to the preferences on each change. Without a world the new value lives in memory
// alone.
void ConstValue::StoreValue::SetValue(const std::string& value) {
  if (value == _value) return;
  _value = value;
  if (engine::World* w = engine::World::TryCurrent()) w->prefs().Put(_key, std::string_view(_value));
}

// The first text of each pair is the key in the preferences, so changing it cuts the setting off
// from its saved value; the second is a label.
ConstValue::ConstValue()
    : dialogcfgPath("dialogcfgPath", "dialogue config folder"),
      exportToPath("exportToPath", "export folder"),
      exportExtension("exportExtension", "export extension"),
      exportAssetPath("exportAssetPath", "export asset folder"),
      cameraPrefabDir("cameraPrefabDir", "camera template folder"),
      lookAtPath("lookAtPath", "look-at file"),
      mirrorLookAtPath("mirrorLookAtPath", "mirrored look-at file"),
      npcLookAtPath("npcLookAtPath", "NPC look-at file"),
      npcMirrorLookAtPath("npcMirrorLookAtPath", "mirrored NPC look-at file"),
      femaleTaskExcelPath("femaleTaskExcelPath", "female task sheet"),
      maleTaskExcelPath("maleTaskExcelPath", "male task sheet"),
      configTablePath("configTablePath", "config table folder"),
      ReelScenePath("ReelScenePath", "cutscene scene folder"),
      mainLeaderPositionPath("mainLeaderPositionPath", "main leader position file") {}

ConstValue& ConstValue::Get() { return Tolvane::CurrentOrWorld<ConstValue>(); }

// ---- file kinds ----

namespace {

engine::Vector3 V3(const std::array<float, 3>& a) { return {a[0], a[1], a[2]}; }
engine::Color C4(const std::array<float, 4>& a) { return {a[0], a[1], a[2], a[3]}; }

// The array starts from the present value, so what the reader leaves alone keeps its default. On
// failure v is not touched.
bool ReadVec3(sequence::FieldReader& r, const char* key, engine::Vector3& v) {
  std::array<float, 3> a{v.x, v.y, v.z};
  if (!r.Vec3(key, a)) return false;
  v = V3(a);
  return true;
}

bool ReadColor(sequence::FieldReader& r, const char* key, engine::Color& c) {
  std::array<float, 4> a{c.r, c.g, c.b, c.a};
  if (!r.Color(key, a)) return false;
  c = C4(a);
  return true;
}

// {"name": ..., "length": seconds}
bool ReadSound(sequence::FieldReader& r, std::shared_ptr<engine::AudioClip>& clip) {
  // A clip without sound is valid: the pointer is left as it was, and the callers choose a length
  // of their own when it is null.
  const nlohmann::json* v = r.Take("clip");
  if (!v) return true;
  if (!v->is_object()) return r.Fail("clip", "expected {\"name\": text, \"length\": seconds}");
  sequence::FieldReader inner = r.Nested("clip", *v);
  std::string name;
  double length = 0;
  inner.Text("name", name, true);
  inner.Number("length", length, 0, sequence::kMaxSequenceSeconds, true);
  if (!inner.CheckNoOtherKeys()) return false;
  clip = engine::AudioClip::Create(name, length);
  return true;
}

template <class Track>
std::shared_ptr<sequence::TrackAsset> Make(sequence::FieldReader&) {
  return std::make_shared<Track>();
}

}  // namespace

// Adds the cutscene kinds to the built-in ones. Each entry pairs a track maker with a clip reader,
// which fills an asset from the fields and may set the clip's length through its second argument;
// readers that leave this argument unnamed do not change it.
sequence::TrackKinds CutsceneTrackKinds() {
  using sequence::FieldReader;
  using sequence::TrackKind;
  sequence::TrackKinds kinds = sequence::BuiltinTrackKinds();
  kinds.Add("ActivationEnhance", {Make<ActivationEnhanceTrack>, [](FieldReader& r, double&) {
                                    auto a = std::make_shared<ActivationEnhanceAsset>();
                                    r.Bool("useAdditionInfo", a->useAdditionInfo);
                                    // The && chain stops at the first vector that fails, so the
                                    // later ones are not read; the asset is returned all the same.
                                    ReadVec3(r, "position", a->position) && ReadVec3(r, "rotation", a->rotation) &&
                                        ReadVec3(r, "scale", a->scale);
                                    return std::shared_ptr<sequence::ClipAsset>(a);
                                  }});
  kinds.Add("AudioEnhance", {Make<AudioEnhanceTrack>, [](FieldReader& r, double& length) {
                               auto a = std::make_shared<AudioEnhanceAsset>();
                               ReadSound(r, a->clip);
                               r.Bool("enabledTalk", a->enabledTalk);
                               // The keys count from 1 and the array from 0: "speaker1" goes into
                               // speakers[0], "speaker5" into speakers[4].
                               for (int i = 0; i < 5; ++i) r.Text("speaker" + std::to_string(i + 1), a->speakers[i]);
                               length = a->clip ? a->clip->length() : 5;
                               return std::shared_ptr<sequence::ClipAsset>(a);
                             }});
  kinds.Add("CameraSetting", {Make<CameraSettingTrack>, [](FieldReader& r, double&) {
                                auto a = std::make_shared<CameraSettingClipAsset>();
                                int32_t setting = 0, fade = 0;
                                // The number read is cast straight to the enum, so these names
                                // must stay in the order of eCameraSetting's values. The same goes
                                // for the other Enum lists here.
                                r.Enum("settingType", setting, {"eBlur", "eFade", "eFog", "eForcePlay", "eShake", "eSpeech", "eScreen"});
                                r.Enum("fadeType", fade, {"none", "fadeIn", "fadeOut"});
                                a->settingType = static_cast<eCameraSetting>(setting);
                                a->fadeType = static_cast<eCameraFade>(fade);
                                ReadColor(r, "fogColor", a->fogColor);
                                r.Float("fogStart", a->fogStart, -1e6f, 1e6f);
                                r.Float("fogEnd", a->fogEnd, -1e6f, 1e6f);
                                ReadColor(r, "startColor", a->startColor);
                                ReadColor(r, "endColor", a->endColor);
                                return std::shared_ptr<sequence::ClipAsset>(a);
                              }});
  kinds.Add("ChangeMaterial", {Make<ChangeMaterialTrack>, [](FieldReader& r, double&) {
                                 auto a = std::make_shared<ChangeMaterialAsset>();
                                 r.Text("material", a->material);
                                 return std::shared_ptr<sequence::ClipAsset>(a);
                               }});
  kinds.Add("Dialog", {Make<DialogTrack>, [](FieldReader& r, double& length) {
                         auto a = std::make_shared<DialogClipAsset>();
                         r.Int("dialogID", a->dialogID, INT32_MIN, INT32_MAX);
                         r.Bool("isTyper", a->isTyper);
                         ReadSound(r, a->clip);
                         r.Bool("useLipSync", a->useLipSync);
                         for (int i = 0; i < 5; ++i) r.Text("speaker" + std::to_string(i + 1), a->speakers[i]);
                         r.TextList("frameLabel", a->frameLabel);
                         length = a->clip ? a->clip->length() : 5;
                         return std::shared_ptr<sequence::ClipAsset>(a);
                       }});
  kinds.Add("FrameLabel", {Make<FrameLabelTrack>, [](FieldReader& r, double&) {
                             auto a = std::make_shared<FrameLabelClipAsset>();
                             r.Int("gotoFrame", a->gotoFrame, INT32_MIN, INT32_MAX);
                             return std::shared_ptr<sequence::ClipAsset>(a);
                           }});
  kinds.Add("GpuAnimator", {Make<GpuAnimatorTrack>, [](FieldReader& r, double& length) {
                              auto a = std::make_shared<GpuAnimatorClipAsset>();
                              r.Text("animation", a->animation, true);
                              r.Text("config", a->config);
                              r.Float("duration", a->m_Duration, 0, static_cast<float>(sequence::kMaxSequenceSeconds));
                              length = a->m_Duration;
                              return std::shared_ptr<sequence::ClipAsset>(a);
                            }});
  kinds.Add("HeadIK", {Make<HeadIKTrack>, [](FieldReader& r, double&) {
                         auto a = std::make_shared<HeadIKClipAsset>();
                         r.Text("target", a->target);
                         r.Text("neckTransform", a->neckTransform);
                         r.Float("neckRotSpeed", a->neckRotSpeed, 0, 1);
                         return std::shared_ptr<sequence::ClipAsset>(a);
                       }});
  kinds.Add("Mount", {Make<MountTrack>, [](FieldReader& r, double&) {
                        auto a = std::make_shared<MountClipAsset>();
                        int32_t part = 0;
                        r.Enum("part", part, {"head", "lHand", "rHand", "chest", "lFoot", "rFoot"});
                        a->part = static_cast<eMountPart>(part);
                        r.Text("item", a->item);
                        ReadVec3(r, "position", a->position) && ReadVec3(r, "rotation", a->rotation) &&
                            ReadVec3(r, "scale", a->scale);
                        r.Text("mountBone", a->mountBone);
                        return std::shared_ptr<sequence::ClipAsset>(a);
                      }});
  kinds.Add("Mount2D", {Make<Mount2DTrack>, [](FieldReader& r, double&) {
                          auto a = std::make_shared<Mount2DClipAsset>();
                          r.Text("item", a->item);
                          // Starts at 0, 0 and not from the asset's own value, so that is what a
                          // clip without this key gets.
                          std::array<float, 2> p{0, 0};
                          r.Vec2("position", p);
                          a->position = {p[0], p[1]};
                          ReadVec3(r, "rotation", a->rotation) && ReadVec3(r, "scale", a->scale);
                          return std::shared_ptr<sequence::ClipAsset>(a);
                        }});
  kinds.Add("Replace", {[](FieldReader& r) -> std::shared_ptr<sequence::TrackAsset> {
                          auto t = std::make_shared<ReplaceTrack>();
                          r.Text("roleType", t->roleType);
                          return t;
                        },
                        [](FieldReader& r, double&) -> std::shared_ptr<sequence::ClipAsset> {
                          // ReplaceAll works from the track's binding and reads no clips from it,
                          // so a clip given here is reported as an error.
                          r.Fail("", "expected no clips on a Replace track");
                          return nullptr;
                        }});
  kinds.Add("VelmoEvent", {Make<VelmoEventTrack>, [](FieldReader& r, double& length) {
                             auto a = std::make_shared<VelmoEventClipAsset>();
                             int32_t type = 0;
                             r.Enum("type", type, {"BGM", "EFFECT"});
                             a->type = static_cast<VelmoEventClipAsset::VelmoAudioType>(type);
                             r.Text("eventName", a->eventName, true);
                             r.Float("duration", a->m_Duration, 0, static_cast<float>(sequence::kMaxSequenceSeconds));
                             length = a->m_Duration;
                             return std::shared_ptr<sequence::ClipAsset>(a);
                           }});
  return kinds;
}

// Also registers the sequence library's types, so one call covers both.
void RegisterCutsceneTypes(engine::TypeRegistry& registry) {
  registry.Add<HeadIK>();
  registry.Add<SpringChainConfig>();
  registry.Add<SceneSetting>();
  registry.Add<Tolvane::PlotReel>();
  registry.Add<Tolvane::PlotSimpleControl>();
  sequence::RegisterSequenceTypes(registry);
}
