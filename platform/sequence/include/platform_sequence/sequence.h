#pragma once
// The sequencing stand-in: sequence assets of tracks of [start, end) clips, a director that
// steps a sequence's time and calls each clip's behaviour, generic bindings by track, and the
// director's played and stopped notices. Main thread.
//
// A clip is active while start <= time < end. Each evaluation calls, per clip and in track
// then clip order: OnClipEnd for a clip that stopped being active, OnClipStart for one that
// became active, then OnClipFrame for every active one. Pausing or stopping ends the active
// clips.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/type_registry.h"

namespace engine {
class AnimationClip;
class SceneObject;
class Transform;
}  // namespace engine

namespace sequence {

class Director;
class TrackAsset;
class ClipAsset;

// What a behaviour's hook sees.
struct ClipContext {
  Director* director = nullptr;
  const TrackAsset* track = nullptr;
  double localTime = 0;  // seconds since the clip's start
  double duration = 0;   // the clip's length
  engine::EngineObject* bound = nullptr;  // the track's binding, null when none
};

// The per-clip behaviour that acts on the scene.
class ClipBehaviour {
 public:
  virtual ~ClipBehaviour() = default;
  virtual void OnClipStart(const ClipContext&) {}
  virtual void OnClipEnd(const ClipContext&) {}
  virtual void OnClipFrame(const ClipContext&) {}
};

// A clip's authored settings; shared by every director that plays its sequence.
class ClipAsset {
 public:
  virtual ~ClipAsset() = default;
  // Made once per clip each time a director builds its graph; null: the clip does nothing.
  virtual std::unique_ptr<ClipBehaviour> CreateBehaviour(Director& director) const = 0;
};

// A clip holder of a track: its span and the asset it holds.
struct Clip {
  double start = 0;
  double end = 0;
  std::string name;
  std::shared_ptr<ClipAsset> asset;
  double length() const { return end - start; }
};

class TrackAsset {
 public:
  virtual ~TrackAsset() = default;
  std::string name;
  std::string kind;
  // The name of the scene object the track is bound to when bound by name (may be empty).
  std::string bindingName;
  std::vector<Clip> clips;
  bool muted = false;
  // The object a binding to scene object `go` stands for: the object itself by default.
  virtual engine::EngineObject* BindingFor(engine::SceneObject& go) const;
};

// The package's own animation track: bound to an animator, each clip holds an animation clip.
class AnimationPlayableAsset final : public ClipAsset {
 public:
  std::shared_ptr<engine::AnimationClip> clip;
  std::unique_ptr<ClipBehaviour> CreateBehaviour(Director& director) const override;
};
class AnimationTrack final : public TrackAsset {
 public:
  engine::EngineObject* BindingFor(engine::SceneObject& go) const override;  // its animator
};

class SequenceAsset {
 public:
  std::string name;
  std::vector<std::shared_ptr<TrackAsset>> tracks;
  // Negative: the latest clip end.
  double fixedDuration = -1;
  double duration() const;
};

// Which hook a clip observer sees.
enum class ClipHook : uint8_t { Start, End };

class Director final : public engine::Component {
  ENGINE_COMPONENT(Director, "sequence.Director", engine::Component)

 public:
  enum class State : uint8_t { Idle, Playing, Paused };
  using Notice = std::function<void(Director&)>;
  using ClipObserver = std::function<void(Director&, const TrackAsset&, const Clip&, ClipHook)>;

  Director() = default;
  ~Director() override;

  std::shared_ptr<SequenceAsset> asset;
  bool playOnAwake = true;

  // Builds the graph (one behaviour per clip), time 0, playing; the played notice follows.
  // Without an asset: a warning, nothing else.
  void Play();
  // Ends the active clips and keeps the time.
  void Pause();
  void Resume();
  // Ends the active clips, drops the graph; the stopped notice follows when it was playing or
  // paused (seeing the time where it stopped), then the time goes back to 0.
  void Stop();
  // Runs the hooks for the current time (builds the graph first when there is none).
  void Evaluate();

  State state() const { return state_; }
  double time() const { return time_; }
  // Clamped to 0 .. duration; not finite: ignored.
  void SetTime(double t);
  double duration() const { return asset ? asset->duration() : 0; }
  bool graphBuilt() const { return built_; }

  // Subscriptions answer an id for Unsubscribe; id 0 is never given.
  uint64_t SubscribePlayed(Notice n);
  uint64_t SubscribeStopped(Notice n);
  void Unsubscribe(uint64_t id);
  // Sees every clip start and end of this director (before the behaviour's hook).
  uint64_t SubscribeClips(ClipObserver o);

  void SetGenericBinding(const TrackAsset* track, engine::EngineObject* object);
  engine::EngineObject* GetGenericBinding(const TrackAsset* track) const;
  void ClearGenericBinding(const TrackAsset* track);
  // Binds every track that names a scene object to the object of that name below `root`
  // (root included), else anywhere in the scene; a name that finds nothing is logged once.
  void BindByName(engine::Transform* root);

  // Named references that clip fields resolve (a target, a bone): set ones first, then a
  // descendant of the director's object, then any scene object of that name; null when none.
  void SetReferenceValue(std::string name, engine::Transform* value);
  engine::Transform* ResolveReference(std::string_view name) const;

  // The behaviour built for a clip of the graph, or null.
  ClipBehaviour* BehaviourOf(const TrackAsset* track, size_t clip) const;

  static void Describe(engine::TypeBuilder<Director>& t);

 protected:
  void OnStarted() override;
  void OnStep() override;
  void OnDestroyed() override;

 private:
  struct Slot {
    const TrackAsset* track = nullptr;
    const Clip* clip = nullptr;
    std::unique_ptr<ClipBehaviour> behaviour;
    bool active = false;
  };
  struct Binding {
    const TrackAsset* track;
    engine::Ref<engine::EngineObject> object;
  };
  struct Reference {
    std::string name;
    engine::Ref<engine::Transform> value;
  };
  template <class F>
  struct Sub {
    uint64_t id;
    F fn;
  };

  void Build();
  void EndActive();
  void Fire(std::vector<Sub<Notice>>& list);
  void Observe(const Slot& s, ClipHook hook);
  ClipContext ContextOf(const Slot& s) const;

  enum class Deferred : uint8_t { None, Stop, Play };
  State state_ = State::Idle;
  bool evaluating_ = false;
  Deferred deferred_ = Deferred::None;
  double time_ = 0;
  bool built_ = false;
  std::shared_ptr<SequenceAsset> builtFrom_;
  std::vector<Slot> slots_;
  std::vector<Binding> bindings_;
  std::vector<Reference> references_;
  std::vector<Sub<Notice>> played_, stopped_;
  std::vector<Sub<ClipObserver>> clipObservers_;
  uint64_t nextId_ = 1;
};

// A virtual camera of the camera rig: switched on and off with its object, with a look-at
// target and a priority.
class VirtualCamera final : public engine::Component {
  ENGINE_COMPONENT(VirtualCamera, "sequence.VirtualCamera", engine::Component)
 public:
  VirtualCamera() = default;
  engine::Ref<engine::Transform> lookAt;
  engine::Ref<engine::Transform> follow;
  int32_t priority = 10;
  bool live() const;
  static void Describe(engine::TypeBuilder<VirtualCamera>& t);
};

// The bone-physics spring chain as data: only its root bone is kept.
class SpringChain final : public engine::Component {
  ENGINE_COMPONENT(SpringChain, "sequence.SpringChain", engine::Component)
 public:
  SpringChain() = default;
  engine::Ref<engine::Transform> rootBone;
  static void Describe(engine::TypeBuilder<SpringChain>& t);
};

void RegisterSequenceTypes(engine::TypeRegistry& registry);

}  // namespace sequence
