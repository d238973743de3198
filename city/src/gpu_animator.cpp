/*
 * Plays texture-based animations by writing a frame number, a data texture and a few layout values
 * into a property block and handing that block to a renderer. The states come from a JSON config
 * that is parsed once in OnCreated, and no state can be found to play before that has succeeded.
 * Init lists an animator with the world's single manager, whose OnStep feeds the frame time to the
 * listed animators; UpdateTime instead picks a frame from an absolute time. The manager keeps
 * plain pointers while animators keep a handle that empties, so each side must unhook itself when
 * destroyed. A group passes Init and Play on to the animators below its owner.
 */
#include "city/gpu_animator.h"
#include "city/city_props.h"
#include "city/cutscene_tracks.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "city/avatar_show.h"
#include "core/world_owned.h"
#include "engine/console.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/type_registry.h"
#include "city/animation_player.h"
#include "engine/world.h"
#include "city/stage_authoring.h"
#include "city/stage_support.h"

namespace {

// What the animators of one world share: the manager and the config-log switch.
struct GpuAnimatorClassState {
  // Filled on demand by GpuAnimatorManager::Instance and emptied again when that manager is
  // destroyed.
  engine::Ref<GpuAnimatorManager> instance;
  bool ignoreConfigLog = false;
};

// Can return null when there is no world to hold the state, so callers test the result before
// using it.
GpuAnimatorClassState* ClassState() { return Tolvane::TryCurrentOrWorld<GpuAnimatorClassState>(); }

void ConsoleError(const std::string& text, const engine::EngineObject* context) {
  engine::Console::Current().Write(engine::Channel::Error, text, context);
}

using Json = nlohmann::json;

// Builds the path used in error texts, so index 3 and key "time" give "states[3].time".
std::string Field(size_t index, std::string_view key) {
  return "states[" + std::to_string(index) + "]." + std::string(key);
}

// An absent key succeeds and leaves out at its default, while a key that is present with another
// type, null included, fails. The JSON parser stores 3.0 and 1e3 as floating point, so both are
// refused here. On failure only why is written; the caller adds the field path.
bool ReadInt(const Json& o, std::string_view key, int32_t& out, bool nonNegative, std::string& why) {
  auto it = o.find(key);
  if (it == o.end()) return true;
  if (!it->is_number_integer()) {
    why = "expected integer";
    return false;
  }
  // Unsigned values are checked first because reading a huge one as int64_t would wrap:
  // 18446744073709551615 would turn into -1 and pass as a valid negative number.
  if (it->is_number_unsigned()) {
    const auto u = it->get<uint64_t>();
    if (u > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
      why = "expected integer up to 2147483647";
      return false;
    }
    out = static_cast<int32_t>(u);
    return true;
  }
  const auto v = it->get<int64_t>();
  if (v < (nonNegative ? 0 : std::numeric_limits<int32_t>::min()) || v > std::numeric_limits<int32_t>::max()) {
    why = nonNegative ? "expected integer 0 or more" : "expected 32-bit integer";
    return false;
  }
  out = static_cast<int32_t>(v);
  return true;
}

bool ReadFloat(const Json& o, std::string_view key, float& out, std::string& why) {
  auto it = o.find(key);
  if (it == o.end()) return true;
  if (!it->is_number()) {
    why = "expected number";
    return false;
  }
  const double d = it->get<double>();
  // Converting a double beyond float's range is undefined.
  if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) {
    why = "expected number within float range";
    return false;
  }
  out = static_cast<float>(d);
  return true;
}

bool ReadString(const Json& o, std::string_view key, std::string& out, std::string& why) {
  auto it = o.find(key);
  if (it == o.end()) return true;
  if (!it->is_string()) {
    why = "expected string";
    return false;
  }
  out = it->get<std::string>();
  return true;
}

bool ReadBool(const Json& o, std::string_view key, bool& out, std::string& why) {
  auto it = o.find(key);
  if (it == o.end()) return true;
  if (!it->is_boolean()) {
    why = "expected true or false";
    return false;
  }
  out = it->get<bool>();
  return true;
}

// Round half to even, clamped into what an int frame counter can hold.
int64_t RoundHalfEven(double x) {
  constexpr double kLimit = 1e15;
  x = std::clamp(x, -kLimit, kLimit);
  double r = std::floor(x);
  const double diff = x - r;
  if (diff > 0.5 || (diff == 0.5 && std::fmod(r, 2.0) != 0)) r += 1;
  return static_cast<int64_t>(r);
}

}  // namespace

// All or nothing: the first problem returns with error set and states left unset, so no partly
// read list gets out. A document without "states" is accepted and gives an empty list.
GpuAnimatorStatesRead ReadGpuAnimatorStates(std::string_view text, std::string_view asset) {
  GpuAnimatorStatesRead out;
  const std::string prefix = std::string(asset) + ": ";
  // The final false turns parser exceptions off; malformed text comes back as a discarded value,
  // tested next.
  Json doc = Json::parse(text.begin(), text.end(), nullptr, false);
  if (doc.is_discarded()) {
    out.error = prefix + "expected a JSON document (malformed or cut short)";
    return out;
  }
  if (!doc.is_object()) {
    out.error = prefix + "expected an object with \"states\"";
    return out;
  }
  GpuAnimatorStates states;
  auto list = doc.find("states");
  if (list != doc.end()) {
    if (!list->is_array()) {
      out.error = prefix + "states: expected an array";
      return out;
    }
    states.states.reserve(list->size());
    std::unordered_map<std::string, size_t> seen;
    for (size_t i = 0; i < list->size(); ++i) {
      const Json& s = (*list)[i];
      if (!s.is_object()) {
        out.error = prefix + "states[" + std::to_string(i) + "]: expected an object";
        return out;
      }
      GpuAnimatorState st;
      std::string why;
      std::string_view bad;
      // The chain stops at the first reader that fails, so bad and why describe the same field. If
      // bad stays empty, the whole entry was read.
      if (!ReadString(s, "name", st.name, why)) bad = "name";
      else if (!ReadFloat(s, "time", st.time, why)) bad = "time";
      else if (!ReadInt(s, "frameCount", st.frameCount, true, why)) bad = "frameCount";
      else if (!ReadBool(s, "loop", st.loop, why)) bad = "loop";
      else if (!ReadString(s, "transition", st.transition, why)) bad = "transition";
      else if (!ReadFloat(s, "M", st.M, why)) bad = "M";
      else if (!ReadFloat(s, "N", st.N, why)) bad = "N";
      else if (!ReadInt(s, "rowOffset", st.rowOffset, false, why)) bad = "rowOffset";
      else if (!ReadInt(s, "dataIndex", st.dataIndex, false, why)) bad = "dataIndex";
      if (!bad.empty()) {
        out.error = prefix + Field(i, bad) + ": " + why;
        return out;
      }
      // Names must be unique because the animator looks states up by name. Two entries that both
      // leave out "name" collide too, as they keep the same default.
      auto [it, fresh] = seen.emplace(st.name, i);
      if (!fresh) {
        out.error = prefix + Field(i, "name") + ": repeated state name \"" + st.name + "\" (first at states[" +
                    std::to_string(it->second) + "])";
        return out;
      }
      states.states.push_back(std::move(st));
    }
  }
  out.states = std::move(states);
  return out;
}

// ---- GpuAnimator ----

int32_t GpuAnimator::DataId() {
  // Looked up on the first call and kept, so the uploads made on each frame don't repeat the
  // lookup by name. The other id functions do the same.
  static const int32_t id = engine::ShaderIds::Of("_Data");
  return id;
}
int32_t GpuAnimator::FrameId() {
  static const int32_t id = engine::ShaderIds::Of("_Frame");
  return id;
}
int32_t GpuAnimator::MsubN() {
  static const int32_t id = engine::ShaderIds::Of("_MsubN");
  return id;
}
int32_t GpuAnimator::N() {
  static const int32_t id = engine::ShaderIds::Of("_N");
  return id;
}
int32_t GpuAnimator::RowOffset() {
  static const int32_t id = engine::ShaderIds::Of("_RowOffset");
  return id;
}

bool GpuAnimator::IgnoreConfigLog() {
  auto* s = ClassState();
  return s && s->ignoreConfigLog;
}

void GpuAnimator::SetIgnoreConfigLog(bool ignore) {
  if (auto* s = ClassState()) s->ignoreConfigLog = ignore;
}

GpuAnimator::~GpuAnimator() {
  // An animator freed without its destroy hook (never created) must not stay listed.
  if (auto* m = m_Manager.get()) m->RemoveAnimator(*this);
}

void GpuAnimator::Describe(engine::TypeBuilder<GpuAnimator>& t) {
  t.Field("m_Config", &GpuAnimator::m_Config)
      .Field("m_Animations", &GpuAnimator::m_Animations)
      .Field("render", &GpuAnimator::render)
      .Method("Init", &GpuAnimator::Init);
}

// Repeat calls do nothing while the manager lives, which matters because AddAnimator doesn't check
// for duplicates. If the manager has gone, the animator registers again with a new one.
void GpuAnimator::Init() {
  if (m_isInit && m_Manager) return;
  auto& manager = GpuAnimatorManager::Instance();
  manager.AddAnimator(*this);
  m_Manager = &manager;
  m_isInit = true;
}

// Ignored once created, since OnCreated is where the config is read.
void GpuAnimator::SetConfig(std::shared_ptr<engine::TextAsset> config) {
  if (m_created) return;
  m_Config = engine::AssetRef<engine::TextAsset>(std::move(config));
}

// The name is unused: a state finds its texture by position through dataIndex, so the order of
// calls matters. Textures added after OnCreated don't reach m_AnimationDic.
void GpuAnimator::AddAnimation(std::string_view, std::shared_ptr<engine::Texture2D> texture) {
  m_Animations.emplace_back(std::move(texture));
}

// Any early return leaves m_usable false, and GetState then finds nothing.
void GpuAnimator::OnCreated() {
  m_created = true;
  engine::TextAsset* config = m_Config.get();
  if (!config) {
    if (!IgnoreConfigLog()) ConsoleError("未绑定动画配置文件", &owner());
    return;
  }
  const std::string asset = config->name().empty() ? owner().name() : config->name();
  auto read = ReadGpuAnimatorStates(config->text(), asset);
  if (!read.states) {
    ConsoleError(read.error, &owner());
    return;
  }
  m_States = std::move(*read.states);
  m_StateDic.reserve(m_States.states.size());
  for (size_t i = 0; i < m_States.states.size(); ++i) m_StateDic.emplace(m_States.states[i].name, i);
  m_AnimationDic.reserve(m_Animations.size());
  // Empty entries are copied too, so that positions still match dataIndex; PlayState checks for
  // them.
  for (const auto& t : m_Animations) m_AnimationDic.push_back(t.shared());
  // Starts from the renderer's own block, because Upload later sets the whole of m_Prop on it.
  if (auto* r = render.get()) r->GetPropertyBlock(m_Prop);
  m_usable = true;
}

void GpuAnimator::OnDestroyed() {
  // Only a living manager is told: it may have gone first with its scene.
  if (auto* m = m_Manager.get()) m->RemoveAnimator(*this);
  m_Manager = nullptr;
  m_Prop.Clear();
  m_StateDic.clear();
  m_Animations.clear();
  m_AnimationDic.clear();
  m_States.states.clear();
  // Pointed into the state list cleared just above.
  m_CurState = nullptr;
  m_usable = false;
  if (auto* r = render.get()) r->SetSharedMaterials({});
}

// The pointer refers into m_States, which stays unchanged from OnCreated until OnDestroyed empties
// it.
const GpuAnimatorState* GpuAnimator::GetState(std::string_view name) const {
  if (!m_usable) return nullptr;
  auto it = m_StateDic.find(std::string(name));
  return it == m_StateDic.end() ? nullptr : &m_States.states[it->second];
}

void GpuAnimator::Play(std::string_view name, float timeScale) {
  m_TimeScale = timeScale;
  PlayState(name);
}

void GpuAnimator::PlayState(std::string_view name) {
  m_delta = 0;
  // Asking again for the looping state already playing doesn't restart it, though Play has by then
  // applied the new time scale. A state that doesn't loop starts over from frame 0.
  if (m_CurState && name == m_CurAnimation && m_CurState->loop) return;
  const GpuAnimatorState* state = GetState(name);
  if (!state) {
    ConsoleError(owner().name() + "找不到动画" + std::string(name), &owner());
    return;
  }
  m_CurState = state;
  m_CurAnimation = std::string(name);
  // Index of the last frame: a frameCount of 5 gives 4. With 0 or 1 it becomes -1 or 0, so frame 0
  // already counts as the end and the timed update never advances.
  m_MaxFrame = state->frameCount - 1;
  m_CurFrame = 0;
  // The config reader lets negative indexes through, so the range is checked here, before the cast
  // to size_t is used as an index.
  if (state->dataIndex < 0 || static_cast<size_t>(state->dataIndex) >= m_AnimationDic.size() ||
      !m_AnimationDic[static_cast<size_t>(state->dataIndex)]) {
    auto* parent = owner().transform().parent();
    const std::string& who = parent ? parent->owner().name() : owner().name();
    ConsoleError(who + "找不到动画数据" + state->name, &owner());
    return;
  }
  m_Prop.SetTexture(DataId(), m_AnimationDic[static_cast<size_t>(state->dataIndex)]);
  m_Prop.SetFloat(FrameId(), 0);
  m_Prop.SetFloat(MsubN(), state->M - state->N);
  m_Prop.SetFloat(N(), state->N);
  m_Prop.SetInt(RowOffset(), state->rowOffset);
  Upload();
}

void GpuAnimator::Upload() {
  if (auto* r = render.get()) r->SetPropertyBlock(m_Prop);
}

void GpuAnimator::WriteFrame() { m_Prop.SetFloat(FrameId(), static_cast<float>(m_CurFrame)); }

// Moves one frame on, uploads it, and handles the end of the state when m_MaxFrame is reached. A
// transition takes precedence over loop. Looping only resets the counter without uploading, so
// with m_MaxFrame 4 the frames sent are 0, 1, 2, 3, 4, 1, 2 and so on. With neither, the counter
// stays at m_MaxFrame and the last frame is held.
void GpuAnimator::AdvanceFrame(bool resetScaleBeforeTransition) {
  m_CurFrame += 1;
  WriteFrame();
  Upload();
  if (m_CurFrame != m_MaxFrame || !m_CurState) return;
  if (!m_CurState->transition.empty()) {
    // Without this the next state would inherit the speed passed to Play for this one.
    if (resetScaleBeforeTransition) m_TimeScale = 1;
    // Copied: playing replaces the current state the name belongs to.
    const std::string next = m_CurState->transition;
    PlayState(next);
  } else if (m_CurState->loop) {
    m_CurFrame = 0;
  }
}

void GpuAnimator::FrameUpdate(float deltaTime) {
  if (m_CurFrame >= m_MaxFrame) return;
  m_delta += m_TimeScale * deltaTime;
  if (!(m_delta > kFrameTime)) return;
  // At most one frame is advanced per call and the rest is carried over: a step worth 2.5 frame
  // times advances one frame and leaves 1.5 for later calls.
  m_delta -= kFrameTime;
  AdvanceFrame(true);
}

void GpuAnimator::FrameUpdate() {
  if (m_CurFrame >= m_MaxFrame) return;
  AdvanceFrame(false);
}

void GpuAnimator::UpdateTime(float time) {
  // NaN would pass through the clamp in RoundHalfEven, and converting it to an integer is
  // undefined.
  if (!std::isfinite(time)) return;
  // Divided in single precision, as the cutscene times are.
  const float q = time / kFrameTime;
  int64_t k = RoundHalfEven(static_cast<double>(q));
  if (m_MaxFrame > 0) {
    // A floored modulo, so a time before 0 still shows a frame of the state.
    k %= m_MaxFrame;
    if (k < 0) k += m_MaxFrame;
  } else {
    k = std::clamp<int64_t>(k, 0, std::numeric_limits<int32_t>::max());
  }
  // Set one before the target because FrameUpdate adds 1 before writing. With m_MaxFrame 4, a
  // quotient of 5 becomes 1 and shows frame 1, while -1 becomes 3 and shows frame 3. The target
  // stays below a positive m_MaxFrame, so seeking there doesn't set off the transition or loop
  // step.
  m_CurFrame = static_cast<int32_t>(k - 1);
  FrameUpdate();
}

// The frame counter itself marks the pause; the real frame waits in m_PauseFrame until Resume.
void GpuAnimator::Pause() {
  m_PauseFrame = m_CurFrame;
  m_CurFrame = kPausedFrame;
}

void GpuAnimator::Resume() {
  // A state paused on its last frame fails this test and resumes from frame 0.
  m_CurFrame = m_PauseFrame < m_MaxFrame ? m_PauseFrame : 0;
  m_PauseFrame = 0;
}

void GpuAnimator::Hide() { owner().SetActive(false); }
void GpuAnimator::Show() { owner().SetActive(true); }

void GpuAnimator::SetGray() {
  auto* r = render.get();
  if (!r) return;
  auto gray = engine::Shaders::Find(kGrayShader);
  if (!gray) {
    ConsoleError("shader not found: " + std::string(kGrayShader), &owner());
    return;
  }
  if (auto m = r->material()) m->SetShader(std::move(gray));
}

// ---- GpuAnimatorMultirow ----

void GpuAnimatorMultirow::WriteFrame() { m_Prop.SetInt(FrameId(), m_CurFrame); }

void GpuAnimatorMultirow::FrameUpdate(float deltaTime) { GpuAnimator::FrameUpdate(deltaTime); }

// Differs from the base only in passing true, so the time scale also returns to 1 before a
// transition on this path.
void GpuAnimatorMultirow::FrameUpdate() {
  if (m_CurFrame >= m_MaxFrame) return;
  AdvanceFrame(true);
}

void GpuAnimatorMultirow::SetGray() { GpuAnimator::SetGray(); }

// ---- GpuAnimatorManager ----

GpuAnimatorManager* GpuAnimatorManager::Find() {
  auto* s = ClassState();
  return s ? s->instance.get() : nullptr;
}

// Creates the manager on first use, on a scene object of its own, and throws if there is no world
// to keep it in. Find is the variant that returns null instead.
GpuAnimatorManager& GpuAnimatorManager::Instance() {
  auto* s = ClassState();
  if (!s) throw std::logic_error("GpuAnimatorManager: no world on this thread");
  if (auto* m = s->instance.get()) return *m;
  auto& m = engine::SceneObject::Create("GpuAnimatorManager").AddComponent<GpuAnimatorManager>();
  s->instance = &m;
  return m;
}

void GpuAnimatorManager::AddAnimator(GpuAnimator& animator) {
  animators.push_back(&animator);
  m_count = static_cast<int>(animators.size());
}

// Does nothing for an animator that isn't listed, so the destroy hook and the destructor can both
// lead here.
void GpuAnimatorManager::RemoveAnimator(GpuAnimator& animator) {
  auto it = std::find(animators.begin(), animators.end(), &animator);
  if (it != animators.end()) animators.erase(it);
  m_count = static_cast<int>(animators.size());
}

void GpuAnimatorManager::Clear() { engine::Destroy(owner()); }

void GpuAnimatorManager::Advance(float deltaTime) {
  // Indexed against the current m_count, since a FrameUpdate that changes the list could
  // invalidate an iterator.
  for (int i = 0; i < m_count; ++i) animators[static_cast<size_t>(i)]->FrameUpdate(deltaTime);
}

void GpuAnimatorManager::OnStep() { Advance(engine::World::Current().time().frameTime()); }

void GpuAnimatorManager::OnDestroyed() {
  // The animators see this through their weak handles; they may already be gone.
  animators.clear();
  m_count = 0;
  // Cleared only if it still names this manager, so that a successor keeps its place.
  if (auto* s = ClassState(); s && s->instance.get() == this) s->instance = nullptr;
}

// ---- GpuAnimatorGroup ----

void GpuAnimatorGroup::Init() {
  if (m_Init) return;
  m_Init = true;
  for (auto* a : owner().GetComponentsBelow<GpuAnimator>()) {
    m_List.emplace_back(a);
    a->Init();
  }
}

void GpuAnimatorGroup::Play(std::string_view name, float timeScale) {
  for (const auto& ref : m_List)
    if (auto* a = ref.get()) a->Play(name, timeScale);
}

void RegisterCityTypes(engine::TypeRegistry& registry) {
  registry.Add<GpuAnimator>();
  registry.Add<GpuAnimatorMultirow>();
  registry.Add<GpuAnimatorManager>();
  registry.Add<GpuAnimatorGroup>();
  RegisterStageSupportTypes(registry);
  RegisterCutsceneTypes(registry);
  Tolvane::RegisterStageAuthoringTypes(registry);
  registry.Add<AnimationPlayer>();
  registry.Add<AnimationPlay>();
  registry.Add<AnimatorDefault>();
  registry.Add<AnimationEventer>();
  RegisterCityPropTypes(registry);
  RegisterAvatarShowTypes(registry);
}
