#pragma once
// Animation as data: clips, animator controllers and the animator that plays them, clip
// animations, and playable graphs (mixers of clip playables driven by behaviours). Everything
// advances at the Animate phase by the scaled frame time; clip events call methods by name on
// the components of the animated object.
//
// Controller text (".controller.json" or a bundle asset of kind "controller"):
//   {"format":"engine-controller/1",
//    "params":[{"name":"run","type":"bool","default":false}],          // bool float int trigger
//    "clips":[{"name":"idle","length":1,"loop":true,"events":[{"time":0.3,"fn":"OnStep","arg":1}]}],
//    "layers":[{"name":"Base","default":"Idle",
//               "states":[{"name":"Idle","clip":"idle","speed":1}],
//               "transitions":[{"from":"Idle","to":"Run","duration":0.1,"exitTime":-1,
//                               "conditions":[{"param":"run","mode":"if"}]}]}]}  // "from":"*" any state
// Condition modes: if, ifnot, greater, less, equals, notequal. A negative exit time means none.
// Clip text (".clip.json" or kind "clip"): {"format":"engine-clip/1","length":1,"loop":false,"events":[...]}
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/resources.h"
#include "engine/value.h"

namespace engine {

class AnimationClip final : public Asset {
 public:
  struct Event {
    float time = 0;
    std::string fn;
    Value arg;
  };
  AssetKind kind() const override { return AssetKind::AnimationClip; }
  float length = 1;
  bool loop = false;
  std::vector<Event> events;

  static std::shared_ptr<AnimationClip> Make(std::string name, float length, bool loop = false,
                                             std::vector<Event> events = {});
  // Null and an error when malformed.
  static std::shared_ptr<AnimationClip> FromJson(std::string_view text, std::string name = {});
};

class AnimatorController final : public Asset {
 public:
  enum class ParamType : uint8_t { Bool, Float, Int, Trigger };
  struct Param {
    std::string name;
    int32_t hash = 0;
    ParamType type = ParamType::Bool;
    float defaultValue = 0;
  };
  enum class Mode : uint8_t { If, IfNot, Greater, Less, Equals, NotEqual };
  struct Condition {
    int32_t param = 0;  // hash
    Mode mode = Mode::If;
    float threshold = 0;
  };
  struct Transition {
    int from = -1;  // state index; -1 any state
    int to = 0;
    float duration = 0;   // of the source state's length
    float exitTime = -1;  // normalised; negative: none
    std::vector<Condition> conditions;
  };
  struct State {
    std::string name;
    int32_t hash = 0;
    std::shared_ptr<AnimationClip> clip;  // may be null: length 1, nothing fires
    float speed = 1;
  };
  struct Layer {
    std::string name;
    int defaultState = 0;
    std::vector<State> states;
    std::vector<Transition> transitions;
    int Find(int32_t hash) const;
  };
  AssetKind kind() const override { return AssetKind::AnimatorController; }
  std::vector<Param> params;
  std::vector<Layer> layers;

  static std::shared_ptr<AnimatorController> FromJson(std::string_view text, std::string name = {});
};

struct AnimatorStateInfo {
  int32_t hash = 0;
  float length = 0;          // seconds of one cycle at the state's speed
  float normalizedTime = 0;  // cycles played (loops go past 1)
  bool IsName(std::string_view name) const;
};

class Animator final : public Component {
  ENGINE_COMPONENT(Animator, "engine.Animator", Component)

 public:
  Animator() = default;
  // FNV-1a 32 of the name.
  static int32_t Hash(std::string_view name);
  static constexpr float kKeepTime = -1e30f;

  AssetRef<AnimatorController> controller;
  bool applyRootMotion = true;
  float speed = 1;

  // A controller is set and the animator is live (enabled on an active object).
  bool isInitialized() const;
  // Gives the animator a controller (null: none); every layer starts at its default state.
  void SetController(std::shared_ptr<AnimatorController> c);

  // Layer -1: the first layer with that state. A playing state continues unless a time is
  // given. Unknown state: a warning, nothing changes.
  void Play(std::string_view state, int layer = -1, float normalizedTime = kKeepTime);
  void Play(int32_t stateHash, int layer = -1, float normalizedTime = kKeepTime);
  // Fades over `normalizedDuration` of the current state's length.
  void CrossFade(std::string_view state, float normalizedDuration, int layer = -1, float normalizedTime = kKeepTime);

  bool GetBool(std::string_view name) const { return GetBool(Hash(name)); }
  bool GetBool(int32_t hash) const;
  float GetFloat(std::string_view name) const { return GetFloat(Hash(name)); }
  float GetFloat(int32_t hash) const;
  int32_t GetInteger(int32_t hash) const { return static_cast<int32_t>(GetFloat(hash)); }
  void SetBool(std::string_view name, bool v) { SetBool(Hash(name), v); }
  void SetBool(int32_t hash, bool v);
  void SetFloat(std::string_view name, float v) { SetFloat(Hash(name), v); }
  void SetFloat(int32_t hash, float v);
  void SetInteger(int32_t hash, int32_t v) { SetFloat(hash, static_cast<float>(v)); }
  void SetTrigger(std::string_view name) { SetTrigger(Hash(name)); }
  void SetTrigger(int32_t hash);
  void ResetTrigger(int32_t hash);

  AnimatorStateInfo CurrentState(int layer) const;
  bool IsInTransition(int layer) const;
  // Clips of the layer's current state (and the state faded to).
  std::vector<std::shared_ptr<AnimationClip>> CurrentClips(int layer) const;
  int layerCount() const { return static_cast<int>(layers_.size()); }

  // Drops the playable graph the animator built; it rebuilds on the next step (counted).
  void DestroyGraph() { ++graphsDestroyed_; }
  int graphsDestroyed() const { return graphsDestroyed_; }

  // State hooks, called at the Animate phase (layer, state hash).
  std::function<void(int, int32_t)> onStateEnter, onStateExit;

  static void Describe(TypeBuilder<Animator>& t);

  // Engine sources only.
  void Advance(float dt);

 protected:
  void OnCreated() override;
  void OnDestroyed() override;

 private:
  struct LayerState {
    int state = -1;
    float time = 0;  // seconds into the state
    bool fresh = true;
    int next = -1;
    float nextTime = 0;
    float fade = 0, fadeElapsed = 0;
  };
  const AnimatorController* ctl() const { return controller.get(); }
  const AnimatorController::Param* FindParam(int32_t hash) const;
  void EnsureLayers();
  void Enter(int layer, int state, float seconds);
  void RunEvents(int layer, int state, float from, float to, bool includeFrom);
  bool ConditionsHold(const AnimatorController::Transition& t);
  float StateLength(int layer, int state) const;

  std::vector<LayerState> layers_;
  std::map<int32_t, float> values_;
  const AnimatorController* built_ = nullptr;
  int graphsDestroyed_ = 0;
};

// Plays named clips one at a time (the legacy animation component).
class ClipAnimation final : public Component {
  ENGINE_COMPONENT(ClipAnimation, "engine.ClipAnimation", Component)

 public:
  enum class Wrap : int32_t { Default = 0, Once = 1, Loop = 2, ClampForever = 8 };
  ClipAnimation() = default;
  std::vector<AssetRef<AnimationClip>> clips;
  Wrap wrapMode = Wrap::Default;  // Default: each clip's own loop flag

  // Stops the others; false for an unknown clip.
  bool Play(std::string_view name);
  // The first clip (the default one); false without clips.
  bool Play();
  void Stop();
  bool IsPlaying(std::string_view name) const;
  bool isPlaying() const { return playing_ >= 0; }
  float time() const { return time_; }
  // Moves the playing clip to that share of its length (1: its end, seen at the next advance).
  void SetNormalizedTime(float t);
  // Cycles of the playing clip played so far (clamped clips go past 1); 0 when none plays.
  float normalizedTime() const;
  // The name of the first clip (the default one); empty without clips.
  std::string defaultClipName() const;
  // Whether a clip of that name is on the list.
  bool HasClip(std::string_view name) const;
  // The playing clip's speed (0 holds it).
  float speed = 1;

  static void Describe(TypeBuilder<ClipAnimation>& t) {
    t.Field("clips", &ClipAnimation::clips).Field("wrapMode", &ClipAnimation::wrapMode);
  }

  void Advance(float dt);

 protected:
  void OnCreated() override;
  void OnDestroyed() override;

 private:
  int playing_ = -1;
  float time_ = 0;
};

class PlayableGraph;

// Called before every evaluation of the graph it is attached to.
class PlayableBehaviour {
 public:
  virtual ~PlayableBehaviour() = default;
  virtual void PrepareFrame(float frameTime) = 0;
};

class AnimationClipPlayable {
 public:
  explicit AnimationClipPlayable(std::shared_ptr<AnimationClip> clip) : clip_(std::move(clip)) {}
  const std::shared_ptr<AnimationClip>& clip() const { return clip_; }
  float time = 0;
  bool valid() const { return valid_; }
  void Destroy() { valid_ = false; }

 private:
  std::shared_ptr<AnimationClip> clip_;
  bool valid_ = true;
};

class AnimationMixerPlayable {
 public:
  explicit AnimationMixerPlayable(int inputs) : inputs_(static_cast<size_t>(inputs > 0 ? inputs : 0)) {}
  int inputCount() const { return static_cast<int>(inputs_.size()); }
  // Out-of-range inputs are ignored (reads give 0 / null).
  void SetInputWeight(int input, float weight);
  float GetInputWeight(int input) const;
  // The time of the playable connected to the input (nothing without one).
  void SetInputTime(int input, float time);
  float GetInputTime(int input) const;
  void Connect(std::shared_ptr<AnimationClipPlayable> clip, int input);
  std::shared_ptr<AnimationClipPlayable> GetInput(int input) const;
  void Advance(float dt);

 private:
  struct Input {
    float weight = 0;
    std::shared_ptr<AnimationClipPlayable> playable;
  };
  bool In(int i) const { return i >= 0 && i < inputCount(); }
  std::vector<Input> inputs_;
};

// Evaluated at the Animate phase while playing: behaviours first, then the mixers' clips
// advance by the frame time.
class PlayableGraph : public std::enable_shared_from_this<PlayableGraph> {
 public:
  static std::shared_ptr<PlayableGraph> Create(std::string name);
  ~PlayableGraph();
  const std::string& name() const { return name_; }
  bool IsValid() const { return valid_; }
  bool IsPlaying() const { return valid_ && playing_; }
  void Play();
  void Stop() { playing_ = false; }
  void Destroy();
  std::shared_ptr<AnimationMixerPlayable> CreateMixer(int inputs);
  void AddBehaviour(std::shared_ptr<PlayableBehaviour> behaviour);
  // One evaluation with the frame time (the Animate phase calls it; tests may).
  void Evaluate(float dt);
  int evaluations() const { return evaluations_; }

 private:
  explicit PlayableGraph(std::string name) : name_(std::move(name)) {}
  std::string name_;
  bool valid_ = true, playing_ = false;
  int evaluations_ = 0;
  std::vector<std::shared_ptr<AnimationMixerPlayable>> mixers_;
  std::vector<std::shared_ptr<PlayableBehaviour>> behaviours_;
};

// Registers the controller and clip readers with the built-in resources and the bundles.
void RegisterAnimationLoaders(BuiltinResources& resources);

}  // namespace engine
