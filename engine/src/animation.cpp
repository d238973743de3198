/*
 * Keeps animation running by time and events: it builds clips and controllers from JSON, steps
 * each animator through states, transitions and clip events, and moves the clocks of clip players
 * and playable graphs. A world subsystem, made when the first component or graph registers, calls
 * them at the Animate phase: animators first, then clip players, then graphs. Controllers and
 * clips are shared assets that the players only read; an animator holds its own parameter values
 * and layer states, rebuilt when its controller pointer changes. What comes out is event calls,
 * state callbacks and times; no transform is written here.
 */
#include "engine/animation.h"
#include "name_hash.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/console.h"
#include "engine/scene_object.h"
#include "engine/world.h"

namespace engine {

using json = nlohmann::json;

namespace {

// Animators, clip animations and graphs advanced at the Animate phase, in registration order.
class AnimationStage final : public WorldSubsystem {
 public:
  // Plain pointers, not owned: components add themselves in OnCreated and leave in OnDestroyed,
  // graphs in Create and in Destroy or the destructor.
  std::vector<Animator*> animators;
  std::vector<ClipAnimation*> clipAnimations;
  std::vector<PlayableGraph*> graphs;

  void OnPhase(Phase phase, World& w) override {
    if (phase != Phase::Animate) return;
    float dt = w.time().frameTime();
    // Snapshots in kept lists: an advance may add or remove others.
    snapAnimators_.assign(animators.begin(), animators.end());
    // Membership in the live list is tested before the pointer is used, because an earlier advance
    // in this pass may have destroyed the component. The test must stay ahead of
    // activeAndEnabled().
    for (Animator* a : snapAnimators_)
      if (std::find(animators.begin(), animators.end(), a) != animators.end() && a->activeAndEnabled()) Guard(w, a, [&] { a->Advance(dt); });
    snapClips_.assign(clipAnimations.begin(), clipAnimations.end());
    for (ClipAnimation* c : snapClips_)
      if (std::find(clipAnimations.begin(), clipAnimations.end(), c) != clipAnimations.end() && c->activeAndEnabled())
        Guard(w, c, [&] { c->Advance(dt); });
    snapGraphs_.assign(graphs.begin(), graphs.end());
    for (PlayableGraph* g : snapGraphs_)
      if (std::find(graphs.begin(), graphs.end(), g) != graphs.end() && g->IsPlaying()) {
        // A throwing behaviour is logged and the next graph still runs. Graphs are no components,
        // so Guard cannot name them.
        try {
          g->Evaluate(dt);
        } catch (...) {
          w.LogException("PlayableGraph " + g->name());
        }
      }
  }
  template <class F> static void Guard(World& w, Component* c, F&& f) {
    try {
      f();
    } catch (...) {
      w.LogException(std::string(c->type().fullName) + " animate", c);
    }
  }

 private:
  // Members rather than locals so that their capacity is reused from frame to frame.
  std::vector<Animator*> snapAnimators_;
  std::vector<ClipAnimation*> snapClips_;
  std::vector<PlayableGraph*> snapGraphs_;
};

// Null when there is no world. Code that registers passes true; code that unregisters passes
// false, so tearing something down does not create a stage just to search it.
AnimationStage* Stage(bool make) {
  World* w = World::TryCurrent();
  if (!w) return nullptr;
  if (auto* s = w->GetSubsystem<AnimationStage>()) return s;
  return make ? &w->AddSubsystem<AnimationStage>() : nullptr;
}

void Error(const std::string& text) {
  if (World::TryCurrent()) Console::Current().Write(Channel::Error, text);
}

// The integer test must come before the general number test, which is true for integers as well: 3
// becomes an int32, 3.5 a float. Value kinds are exact, so this decides which kind the receiver
// has to read. Null, lists and objects give an empty value.
Value EventArg(const json& j) {
  if (j.is_boolean()) return Value(j.get<bool>());
  if (j.is_number_integer()) return Value(j.get<int32_t>());
  if (j.is_number()) return Value(j.get<float>());
  if (j.is_string()) return Value(j.get<std::string>());
  return Value();
}

// On failure returns false with the reason in `why`, and the clip may be half filled. A member of
// the wrong kind throws instead, so callers need a try block around this.
bool ReadClip(const json& j, AnimationClip& clip, std::string* why) {
  if (!j.is_object()) return *why = "clip is not an object", false;
  clip.length = j.value("length", 1.0f);
  clip.loop = j.value("loop", false);
  // Written as a negated comparison so that NaN fails too. Lengths are divisors later on, in
  // StateLength and RunEvents.
  if (!(clip.length > 0) || !std::isfinite(clip.length)) return *why = "clip length must be positive", false;
  if (j.contains("events")) {
    if (!j["events"].is_array()) return *why = "events is not a list", false;
    for (const auto& e : j["events"]) {
      if (!e.is_object() || !e.contains("fn") || !e["fn"].is_string() || !(e.value("time", 0.0f) >= 0))
        return *why = "malformed event", false;
      clip.events.push_back({e.value("time", 0.0f), e["fn"].get<std::string>(), e.contains("arg") ? EventArg(e["arg"]) : Value()});
    }
    // RunEvents fires in list order, so sorting gives time order within a cycle; the stable sort
    // keeps events with equal times in the order of the file.
    std::stable_sort(clip.events.begin(), clip.events.end(),
                     [](const auto& a, const auto& b) { return a.time < b.time; });
  }
  return true;
}

// Whether the document is an object whose "format" is that text (any other kind reads as not).
bool HasFormat(const json& doc, std::string_view format) {
  // A text that failed to parse arrives here as a discarded value, since both callers turn parse
  // exceptions off.
  if (doc.is_discarded() || !doc.is_object()) return false;
  auto it = doc.find("format");
  return it != doc.end() && it->is_string() && it->get_ref<const std::string&>() == format;
}

// Exact match on the lower-case words; an unknown word gives nullopt, which the controller loader
// turns into a failed load.
std::optional<AnimatorController::Mode> ModeOf(const std::string& s) {
  using M = AnimatorController::Mode;
  static const std::pair<const char*, M> modes[] = {{"if", M::If},         {"ifnot", M::IfNot},  {"greater", M::Greater},
                                                    {"less", M::Less},     {"equals", M::Equals}, {"notequal", M::NotEqual}};
  for (auto& [n, m] : modes)
    if (s == n) return m;
  return std::nullopt;
}

}  // namespace

// ---- assets ----

std::shared_ptr<AnimationClip> AnimationClip::Make(std::string name, float length, bool loop, std::vector<Event> events) {
  auto c = std::make_shared<AnimationClip>();
  c->SetName(std::move(name));
  // Zero, negative and NaN lengths become 1 second, so the length can be divided by. The events
  // keep the caller's order; they are not sorted as in ReadClip.
  c->length = length > 0 ? length : 1;
  c->loop = loop;
  c->events = std::move(events);
  return c;
}

std::shared_ptr<AnimationClip> AnimationClip::FromJson(std::string_view text, std::string name) {
  json doc = json::parse(text, nullptr, false);
  std::string why;
  auto clip = std::make_shared<AnimationClip>();
  clip->SetName(name);
  if (!HasFormat(doc, "engine-clip/1")) {
    why = "not an engine-clip/1 text";
  } else {
    // A member of the wrong kind ("length": "x") throws from the JSON library.
    try {
      // The result can be ignored because ReadClip fills `why` on each failure, and a non-empty
      // `why` discards the clip below.
      ReadClip(doc, *clip, &why);
    } catch (const std::exception& e) {
      why = e.what();
    }
  }
  if (!why.empty()) {
    Error("[Animation] clip " + name + ": " + why);
    return nullptr;
  }
  return clip;
}

// The first state with the hash wins; -1 when the layer has none.
int AnimatorController::Layer::Find(int32_t hash) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].hash == hash) return static_cast<int>(i);
  return -1;
}

// All or nothing: the first problem is written to the console with the controller's name and null
// is returned. Layers are read in dependency order, clips before states and states before
// transitions, since each step looks names up in the one before.
std::shared_ptr<AnimatorController> AnimatorController::FromJson(std::string_view text, std::string name) {
  auto fail = [&](const std::string& why) -> std::shared_ptr<AnimatorController> {
    Error("[Animation] controller " + name + ": " + why);
    return nullptr;
  };
  json doc = json::parse(text, nullptr, false);
  if (!HasFormat(doc, "engine-controller/1")) return fail("not an engine-controller/1 text");
  auto c = std::make_shared<AnimatorController>();
  c->SetName(name);
  try {
    for (const auto& p : doc.value("params", json::array())) {
      Param param;
      param.name = p.at("name").get<std::string>();
      param.hash = Animator::Hash(param.name);
      std::string type = p.value("type", "bool");
      // The throw for an unknown type is caught at the end of this function and becomes a failed
      // load.
      param.type = type == "float" ? ParamType::Float : type == "int" ? ParamType::Int
                   : type == "trigger"                ? ParamType::Trigger
                   : type == "bool"                   ? ParamType::Bool
                                                      : throw std::invalid_argument("unknown parameter type " + type);
      // Parameters of every type are kept as floats, so a default of true is stored as 1.
      // EnsureLayers ignores the default of a trigger.
      if (p.contains("default")) param.defaultValue = p["default"].is_boolean() ? (p["default"].get<bool>() ? 1.f : 0.f) : p["default"].get<float>();
      c->params.push_back(std::move(param));
    }
    // Clips are found by name within this document only, and a later clip of the same name
    // replaces an earlier one. The states share ownership, so clips outlive this map.
    std::map<std::string, std::shared_ptr<AnimationClip>> clips;
    for (const auto& cj : doc.value("clips", json::array())) {
      auto clip = std::make_shared<AnimationClip>();
      std::string why;
      if (!ReadClip(cj, *clip, &why)) return fail(why);
      std::string clipName = cj.at("name").get<std::string>();
      clip->SetName(clipName);
      clips[clipName] = clip;
    }
    for (const auto& lj : doc.at("layers")) {
      Layer layer;
      layer.name = lj.value("name", "Base");
      for (const auto& sj : lj.at("states")) {
        State s;
        s.name = sj.at("name").get<std::string>();
        s.hash = Animator::Hash(s.name);
        s.speed = sj.value("speed", 1.0f);
        std::string clipName = sj.value("clip", "");
        // A state may have no clip; it then fires no events and StateLength counts it as 1 second
        // at speed 1.
        if (!clipName.empty()) {
          auto it = clips.find(clipName);
          if (it == clips.end()) return fail("state " + s.name + " names an unknown clip " + clipName);
          s.clip = it->second;
        }
        layer.states.push_back(std::move(s));
      }
      if (layer.states.empty()) return fail("layer " + layer.name + " has no states");
      // Throws rather than passing on -1, because -1 in a transition's `from` means any state and
      // a misspelt name would silently match everything.
      auto stateIndex = [&](const std::string& n) {
        int i = layer.Find(Animator::Hash(n));
        if (i < 0) throw std::invalid_argument("unknown state " + n);
        return i;
      };
      layer.defaultState = lj.contains("default") ? stateIndex(lj["default"].get<std::string>()) : 0;
      for (const auto& tj : lj.value("transitions", json::array())) {
        Transition t;
        std::string from = tj.value("from", "*");
        t.from = from == "*" ? -1 : stateIndex(from);
        t.to = stateIndex(tj.at("to").get<std::string>());
        // The duration is a fraction of the length of the state being left, not seconds; 0
        // switches at once. An exit time below 0 means the transition does not wait for one.
        t.duration = std::max(0.0f, tj.value("duration", 0.0f));
        t.exitTime = tj.value("exitTime", -1.0f);
        for (const auto& cj : tj.value("conditions", json::array())) {
          Condition cond;
          std::string param = cj.at("param").get<std::string>();
          cond.param = Animator::Hash(param);
          auto mode = ModeOf(cj.value("mode", "if"));
          if (!mode) return fail("unknown condition mode in a transition of " + layer.name);
          cond.mode = *mode;
          cond.threshold = cj.value("threshold", 0.0f);
          t.conditions.push_back(cond);
        }
        layer.transitions.push_back(std::move(t));
      }
      c->layers.push_back(std::move(layer));
    }
  } catch (const std::exception& e) {
    return fail(e.what());
  }
  // A missing "layers" member has already thrown from at(); this catches an empty list.
  if (c->layers.empty()) return fail("no layers");
  return c;
}

void RegisterAnimationLoaders(BuiltinResources& resources) {
  auto text = [](const std::vector<std::byte>& b) {
    // The view points into the loader's byte buffer, so it must be used up before the loader
    // returns.
    return std::string_view(reinterpret_cast<const char*>(b.data()), b.size());
  };
  resources.RegisterLoader(AssetKind::AnimationClip, ".clip.json", [text](std::string_view n, std::vector<std::byte> b) -> AssetPtr {
    return AnimationClip::FromJson(text(b), std::string(n));
  });
  resources.RegisterLoader(AssetKind::AnimatorController, ".controller.json",
                           [text](std::string_view n, std::vector<std::byte> b) -> AssetPtr {
                             return AnimatorController::FromJson(text(b), std::string(n));
                           });
}

// ---- animator ----

bool AnimatorStateInfo::IsName(std::string_view name) const { return hash == Animator::Hash(name); }

// The loader stores states and parameters under this hash and the run-time calls look them up by
// it, so both sides must go through the same function.
int32_t Animator::Hash(std::string_view name) {
  return detail::NameHash(name);
}

void Animator::Describe(TypeBuilder<Animator>& t) {
  t.Field("controller", &Animator::controller)
      .Field("applyRootMotion", &Animator::applyRootMotion)
      .Field("speed", &Animator::speed);
}

void Animator::OnCreated() {
  if (auto* s = Stage(true)) s->animators.push_back(this);
}

void Animator::OnDestroyed() {
  if (auto* s = Stage(false)) std::erase(s->animators, this);
}

bool Animator::isInitialized() const { return ctl() && activeAndEnabled(); }

// Clearing built_ forces a rebuild even when the same controller is set again: parameters return
// to their defaults and layers to their default states.
void Animator::SetController(std::shared_ptr<AnimatorController> c) {
  controller = AssetRef<AnimatorController>(std::move(c));
  built_ = nullptr;
  EnsureLayers();
}

// Called at the start of the entry points that need layers, so a controller put straight into the
// field is picked up on next use. While the pointer is unchanged this is one comparison.
void Animator::EnsureLayers() {
  const AnimatorController* c = ctl();
  if (c == built_) return;
  // Set before Enter runs below: a state callback that reads a parameter comes back here and must
  // find the work marked as done, or it would recurse.
  built_ = c;
  layers_.clear();
  values_.clear();
  if (!c) return;
  // Triggers start unset whatever default the file gives.
  for (const auto& p : c->params) values_[p.hash] = p.type == AnimatorController::ParamType::Trigger ? 0 : p.defaultValue;
  layers_.resize(c->layers.size());
  for (size_t i = 0; i < layers_.size(); ++i) Enter(static_cast<int>(i), c->layers[i].defaultState, 0);
}

const AnimatorController::Param* Animator::FindParam(int32_t hash) const {
  if (const AnimatorController* c = ctl())
    for (const auto& p : c->params)
      if (p.hash == hash) return &p;
  return nullptr;
}

bool Animator::GetBool(int32_t hash) const { return GetFloat(hash) != 0; }

float Animator::GetFloat(int32_t hash) const {
  // A read may be the first use of a new controller, so the const getter still has to build. An
  // unknown hash reads as 0 without the warning that SetFloat gives.
  const_cast<Animator*>(this)->EnsureLayers();
  auto it = values_.find(hash);
  return it == values_.end() ? 0 : it->second;
}

// The single way in for bools and triggers too, stored as 0 or 1. The parameter's declared type is
// not checked; a hash the controller does not declare is refused with a warning.
void Animator::SetFloat(int32_t hash, float v) {
  EnsureLayers();
  if (!FindParam(hash)) {
    Console::Current().Write(Channel::Warning, "[Animator] " + owner().name() + ": no parameter with hash " + std::to_string(hash));
    return;
  }
  values_[hash] = v;
}

void Animator::SetBool(int32_t hash, bool v) { SetFloat(hash, v ? 1.f : 0.f); }
// Stays set until a transition that tests it is taken, or until ResetTrigger.
void Animator::SetTrigger(int32_t hash) { SetFloat(hash, 1); }
void Animator::ResetTrigger(int32_t hash) { SetFloat(hash, 0); }

// Seconds a state lasts at its own speed: a 2 second clip at speed 2 or -2 gives 1, at speed 0 the
// plain 2. The result is above 0 for loaded clips, so callers divide by it. Needs a controller and
// valid indices.
float Animator::StateLength(int layer, int state) const {
  const auto& s = ctl()->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(state)];
  float len = s.clip ? s.clip->length : 1.0f;
  float sp = std::fabs(s.speed);
  return sp > 0 ? len / sp : len;
}

// Switches at once and drops a fade in progress. The exit callback runs while the layer still
// reports the old state, the enter callback once the new state and time are in place.
void Animator::Enter(int layer, int state, float seconds) {
  LayerState& ls = layers_[static_cast<size_t>(layer)];
  const auto& L = ctl()->layers[static_cast<size_t>(layer)];
  if (ls.state >= 0 && onStateExit) onStateExit(layer, L.states[static_cast<size_t>(ls.state)].hash);
  ls.state = state;
  ls.time = seconds;
  // Lets the next Advance fire an event that lies exactly on the start time; otherwise the start
  // of an interval is left out.
  ls.fresh = true;
  ls.next = -1;
  if (onStateEnter) onStateEnter(layer, L.states[static_cast<size_t>(state)].hash);
}

void Animator::Play(std::string_view state, int layer, float normalizedTime) { Play(Hash(state), layer, normalizedTime); }

// With a negative layer the layers are searched in order and only the first that has the state
// changes. normalizedTime is a fraction of the state's length: 0.5 in a 2 second state starts at 1
// second.
void Animator::Play(int32_t stateHash, int layer, float normalizedTime) {
  EnsureLayers();
  const AnimatorController* c = ctl();
  if (!c) return;
  for (int l = 0; l < static_cast<int>(c->layers.size()); ++l) {
    if (layer >= 0 && l != layer) continue;
    int s = c->layers[static_cast<size_t>(l)].Find(stateHash);
    if (s < 0) continue;
    LayerState& ls = layers_[static_cast<size_t>(l)];
    bool keep = normalizedTime == kKeepTime;
    // Asking for the state already playing, with no time given, leaves it running. During a fade
    // the call goes on instead, cancels the fade and restarts the state from 0.
    if (keep && ls.state == s && ls.next < 0) return;
    Enter(l, s, keep ? 0 : normalizedTime * StateLength(l, s));
    return;
  }
  Console::Current().Write(Channel::Warning, "[Animator] " + owner().name() + ": no state with hash " + std::to_string(stateHash));
}

void Animator::CrossFade(std::string_view state, float normalizedDuration, int layer, float normalizedTime) {
  EnsureLayers();
  const AnimatorController* c = ctl();
  if (!c) return;
  int32_t hash = Hash(state);
  for (int l = 0; l < static_cast<int>(c->layers.size()); ++l) {
    if (layer >= 0 && l != layer) continue;
    int s = c->layers[static_cast<size_t>(l)].Find(hash);
    if (s < 0) continue;
    LayerState& ls = layers_[static_cast<size_t>(l)];
    // The fade is measured against the state being left, the start time against the target: 0.25
    // out of a 2 second state fades for 0.5 seconds.
    float fade = std::max(0.0f, normalizedDuration) * StateLength(l, ls.state);
    float start = normalizedTime == kKeepTime ? 0 : normalizedTime * StateLength(l, s);
    if (fade <= 0) {
      Enter(l, s, start);
      return;
    }
    // The old state stays current until Advance ends the fade, and the callbacks wait until then.
    // A fade already running is replaced.
    ls.next = s;
    ls.nextTime = start;
    ls.fade = fade;
    ls.fadeElapsed = 0;
    return;
  }
  Console::Current().Write(Channel::Warning, "[Animator] " + owner().name() + ": no state " + std::string(state));
}

AnimatorStateInfo Animator::CurrentState(int layer) const {
  const_cast<Animator*>(this)->EnsureLayers();
  if (layer < 0 || layer >= layerCount()) return {};
  const LayerState& ls = layers_[static_cast<size_t>(layer)];
  float len = StateLength(layer, ls.state);
  // During a fade this is the state being left. The time is not wrapped: a looping 2 second state
  // that has run 5 seconds reads 2.5.
  return {ctl()->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(ls.state)].hash, len, ls.time / len};
}

bool Animator::IsInTransition(int layer) const {
  return layer >= 0 && layer < layerCount() && layers_[static_cast<size_t>(layer)].next >= 0;
}

// The current state's clip comes first, then that of the state being faded to; states without a
// clip are left out, so the list can be empty.
std::vector<std::shared_ptr<AnimationClip>> Animator::CurrentClips(int layer) const {
  std::vector<std::shared_ptr<AnimationClip>> out;
  if (layer < 0 || layer >= layerCount()) return out;
  const LayerState& ls = layers_[static_cast<size_t>(layer)];
  const auto& L = ctl()->layers[static_cast<size_t>(layer)];
  if (auto& c = L.states[static_cast<size_t>(ls.state)].clip) out.push_back(c);
  if (ls.next >= 0)
    if (auto& c = L.states[static_cast<size_t>(ls.next)].clip) out.push_back(c);
  return out;
}

// All conditions must hold, and an empty list holds. A true result has a side effect, the use of
// the triggers, so call it only when the transition will then be taken.
bool Animator::ConditionsHold(const AnimatorController::Transition& t) {
  using M = AnimatorController::Mode;
  for (const auto& c : t.conditions) {
    float v = GetFloat(c.param);
    bool ok = c.mode == M::If        ? v != 0
              : c.mode == M::IfNot   ? v == 0
              : c.mode == M::Greater ? v > c.threshold
              : c.mode == M::Less    ? v < c.threshold
              : c.mode == M::Equals  ? v == c.threshold
                                     : v != c.threshold;
    if (!ok) return false;
  }
  // Triggers are cleared only after every condition has passed, so a transition that fails halfway
  // leaves them set for another one.
  for (const auto& c : t.conditions)
    if (const auto* p = FindParam(c.param); p && p->type == AnimatorController::ParamType::Trigger) values_[c.param] = 0;
  return true;
}

// Fires the events after `from` up to and including `to`, in state seconds. Leaving out the start
// keeps an event on a frame boundary from firing in both frames; includeFrom adds it back for the
// first step in a state. Nothing fires when time runs backwards.
void Animator::RunEvents(int layer, int state, float from, float to, bool includeFrom) {
  const auto& s = ctl()->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(state)];
  if (!s.clip || s.clip->events.empty() || to < from) return;
  // Turns state seconds into clip seconds: at speed 2 the step from 0.4 to 0.5 covers clip time
  // 0.8 to 1.0. Speed 0 counts as 1, matching StateLength.
  float sp = std::fabs(s.speed) > 0 ? std::fabs(s.speed) : 1;
  float len = s.clip->length;
  // Clip time of the interval; loops repeat their events every cycle.
  double a = static_cast<double>(from) * sp, b = static_cast<double>(to) * sp;
  auto fire = [&](const AnimationClip::Event& e) {
    // A handler may destroy this animator or its object; the remaining events of the interval are
    // then skipped.
    if (!alive() || !owner().alive()) return;
    owner().CallByName(e.fn, e.arg);
  };
  if (!s.clip->loop) {
    for (const auto& e : s.clip->events)
      if (e.time <= len && (e.time > a || (includeFrom && e.time == a)) && e.time <= b) fire(e);
    return;
  }
  // Each cycle the interval touches is tried. With length 1 and an interval from 0.9 to 2.1, an
  // event at 0.5 is tried at 0.5, 1.5 and 2.5, and only 1.5 fires. At most 64 cycles are walked,
  // which bounds the work after a very long step.
  auto firstCycle = static_cast<int64_t>(std::floor(a / len));
  auto lastCycle = static_cast<int64_t>(std::floor(b / len));
  for (int64_t k = firstCycle; k <= lastCycle && k - firstCycle < 64; ++k)
    for (const auto& e : s.clip->events) {
      double at = static_cast<double>(k) * len + e.time;
      if ((at > a || (includeFrom && at == a)) && at <= b) fire(e);
    }
}

// For each layer: choose a transition, move the current state's time and fire its events, then do
// the same for the state being faded to and finish the fade if it is due.
void Animator::Advance(float dt) {
  EnsureLayers();
  const AnimatorController* c = ctl();
  if (!c) return;
  float step = dt * speed;
  for (int l = 0; l < layerCount(); ++l) {
    // Callbacks of an earlier layer may have destroyed the animator or changed the controller; `c`
    // and the layer count would then no longer match layers_.
    if (!alive() || ctl() != c) return;
    LayerState& ls = layers_[static_cast<size_t>(l)];
    // Transitions from the state (or any state) whose conditions hold.
    if (ls.next < 0) {
      const auto& L = c->layers[static_cast<size_t>(l)];
      // Tried in file order and the first match wins. The search is skipped during a fade, so
      // transitions do not interrupt one.
      for (const auto& t : L.transitions) {
        if (t.from >= 0 && t.from != ls.state) continue;
        // Without this, an any-state transition whose condition stays true would restart its own
        // target each frame.
        if (t.from < 0 && t.to == ls.state) continue;
        // Exit time is a fraction of the state's length: 0.75 in a 2 second state waits until 1.5
        // seconds. It must be tested before ConditionsHold, which would use up the triggers.
        if (t.exitTime >= 0 && ls.time / StateLength(l, ls.state) < t.exitTime) continue;
        if (!ConditionsHold(t)) continue;
        float fade = t.duration * StateLength(l, ls.state);
        if (fade <= 0) Enter(l, t.to, 0);
        else ls.next = t.to, ls.nextTime = 0, ls.fade = fade, ls.fadeElapsed = 0;
        break;
      }
    }
    float from = ls.time;
    bool fresh = ls.fresh;
    // Cleared before the events run, so that a handler calling Play can set it again for the state
    // it enters.
    ls.fresh = false;
    ls.time += step;
    int state = ls.state;
    RunEvents(l, state, from, ls.time, fresh);
    if (!alive()) return;
    if (ls.next >= 0) {
      float nf = ls.nextTime;
      ls.nextTime += step;
      ls.fadeElapsed += step;
      // The incoming state fires its events during the fade as well; an event at 0 is included on
      // its first step from 0.
      RunEvents(l, ls.next, nf, ls.nextTime, nf == 0);
      if (ls.fadeElapsed >= ls.fade) {
        // Copied first because Enter resets the fade. The target keeps the time it gained: a 0.5
        // second fade in steps of 0.2 ends on the third step, with a target that began at 0 now at
        // 0.6.
        int to = ls.next;
        float t = ls.nextTime;
        Enter(l, to, t);
        // The events up to this time have just run; leaving the flag set would fire one lying
        // exactly on it again next frame.
        ls.fresh = false;
      }
    }
  }
}

// ---- clip animation ----

void ClipAnimation::OnCreated() {
  if (auto* s = Stage(true)) s->clipAnimations.push_back(this);
}
void ClipAnimation::OnDestroyed() {
  if (auto* s = Stage(false)) std::erase(s->clipAnimations, this);
}

// Restarts the clip from 0 even when it is already playing. An unknown name returns false and
// leaves the current clip running.
bool ClipAnimation::Play(std::string_view name) {
  for (size_t i = 0; i < clips.size(); ++i)
    if (clips[i] && clips[i]->name() == name) {
      // An index into `clips`, not a clip: changing the list during play changes which clip is
      // meant, and the index must stay within it.
      playing_ = static_cast<int>(i);
      time_ = 0;
      return true;
    }
  return false;
}

bool ClipAnimation::Play() {
  if (clips.empty() || !clips[0]) return false;
  playing_ = 0;
  time_ = 0;
  return true;
}

void ClipAnimation::Stop() { playing_ = -1, time_ = 0; }

bool ClipAnimation::IsPlaying(std::string_view name) const {
  return playing_ >= 0 && clips[static_cast<size_t>(playing_)] && clips[static_cast<size_t>(playing_)]->name() == name;
}

void ClipAnimation::SetNormalizedTime(float t) {
  if (playing_ < 0) return;
  // Not clamped; a value of 1 or more on a clip that does not repeat makes the next Advance stop
  // it, unless its speed runs backwards or it clamps forever.
  if (AnimationClip* clip = clips[static_cast<size_t>(playing_)].get()) time_ = clip->length * t;
}

// Goes past 1 on looping clips, whose time is not wrapped; 0 when nothing plays.
float ClipAnimation::normalizedTime() const {
  if (playing_ < 0) return 0;
  const AnimationClip* clip = clips[static_cast<size_t>(playing_)].get();
  return clip && clip->length > 0 ? time_ / clip->length : 0;
}

std::string ClipAnimation::defaultClipName() const {
  return !clips.empty() && clips[0] ? clips[0]->name() : std::string();
}

bool ClipAnimation::HasClip(std::string_view name) const {
  for (const auto& c : clips)
    if (c && c->name() == name) return true;
  return false;
}

void ClipAnimation::Advance(float dt) {
  if (playing_ < 0) return;
  AnimationClip* clip = clips[static_cast<size_t>(playing_)].get();
  if (!clip) return Stop();
  time_ += dt * speed;
  // The component's wrap mode decides; only Default falls back to the clip's own loop flag.
  // ClampForever keeps the clip playing with its time running on past the end.
  bool loop = wrapMode == Wrap::Loop || (wrapMode == Wrap::Default && clip->loop);
  if (!loop && wrapMode != Wrap::ClampForever && time_ >= clip->length) Stop();
}

// ---- playables ----

void AnimationMixerPlayable::SetInputWeight(int i, float w) {
  if (In(i)) inputs_[static_cast<size_t>(i)].weight = w;
}
float AnimationMixerPlayable::GetInputWeight(int i) const { return In(i) ? inputs_[static_cast<size_t>(i)].weight : 0; }
void AnimationMixerPlayable::SetInputTime(int i, float t) {
  // The time belongs to the playable, not to the input, so a playable connected to two inputs has
  // one time for both.
  if (In(i) && inputs_[static_cast<size_t>(i)].playable) inputs_[static_cast<size_t>(i)].playable->time = t;
}
float AnimationMixerPlayable::GetInputTime(int i) const {
  return In(i) && inputs_[static_cast<size_t>(i)].playable ? inputs_[static_cast<size_t>(i)].playable->time : 0;
}
void AnimationMixerPlayable::Connect(std::shared_ptr<AnimationClipPlayable> clip, int i) {
  if (In(i)) inputs_[static_cast<size_t>(i)].playable = std::move(clip);
}
std::shared_ptr<AnimationClipPlayable> AnimationMixerPlayable::GetInput(int i) const {
  return In(i) ? inputs_[static_cast<size_t>(i)].playable : nullptr;
}
// Weights play no part: an input at weight 0 still moves on.
void AnimationMixerPlayable::Advance(float dt) {
  for (auto& in : inputs_)
    if (in.playable && in.playable->valid()) in.playable->time += dt;
}

std::shared_ptr<PlayableGraph> PlayableGraph::Create(std::string name) {
  std::shared_ptr<PlayableGraph> g(new PlayableGraph(std::move(name)));
  // The stage does not keep the graph alive; the caller's pointer does. Evaluate calls
  // shared_from_this, so a graph must be owned by a shared_ptr, as it is here.
  if (auto* s = Stage(true)) s->graphs.push_back(g.get());
  return g;
}

PlayableGraph::~PlayableGraph() {
  if (auto* s = Stage(false)) std::erase(s->graphs, this);
}

void PlayableGraph::Play() {
  if (valid_) playing_ = true;
}

// Final: Play, CreateMixer, AddBehaviour and Evaluate do nothing useful once valid_ is false. The
// destructor may erase the graph again, which finds nothing.
void PlayableGraph::Destroy() {
  valid_ = false;
  playing_ = false;
  mixers_.clear();
  behaviours_.clear();
  if (auto* s = Stage(false)) std::erase(s->graphs, this);
}

std::shared_ptr<AnimationMixerPlayable> PlayableGraph::CreateMixer(int inputs) {
  if (!valid_) return nullptr;
  mixers_.push_back(std::make_shared<AnimationMixerPlayable>(inputs));
  return mixers_.back();
}

void PlayableGraph::AddBehaviour(std::shared_ptr<PlayableBehaviour> b) {
  if (valid_ && b) behaviours_.push_back(std::move(b));
}

void PlayableGraph::Evaluate(float dt) {
  if (!valid_) return;
  ++evaluations_;
  // A behaviour may release the last outside pointer to this graph; the local one keeps it alive
  // to the end of the call.
  auto keep = shared_from_this();
  // Walks a copy because PrepareFrame may add behaviours or call Destroy, which empties the list.
  // Added ones wait for the next evaluation.
  for (auto& b : std::vector<std::shared_ptr<PlayableBehaviour>>(behaviours_)) {
    b->PrepareFrame(dt);
    if (!valid_) return;
  }
  // Runs after the behaviours, so an input time set in PrepareFrame moves on by `dt` in this same
  // evaluation.
  for (auto& m : mixers_) m->Advance(dt);
}

}  // namespace engine
