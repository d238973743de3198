/*
 * Runs a sequence asset against the scene: a clock advanced by OnStep decides which clips are
 * active, clip behaviours are told of start, frame and end, and observers of start and end. Play
 * builds a slot per clip and starts the clock, Evaluate compares the clock with the slots, and
 * Stop ends what is active and drops the slots. Hooks may call back into the director, so a Play
 * or Stop made while Evaluate walks the slots waits in deferred_ until the walk is over.
 */
#include <algorithm>
#include <cmath>

#include "engine/animation.h"
#include "engine/console.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/world.h"
#include "platform_sequence/sequence.h"

namespace sequence {

namespace {
void Warn(const std::string& text, const engine::EngineObject* context = nullptr) {
  engine::Console::Current().Write(engine::Channel::Warning, text, context);
}

// Plays the animator state whose clip carries the held clip's name when the clip starts. The
// clip is taken when the graph is built, so a later change of the holder leaves it alone.
class AnimationPlayable final : public ClipBehaviour {
 public:
  explicit AnimationPlayable(std::shared_ptr<engine::AnimationClip> clip) : clip_(std::move(clip)) {}
  void OnClipStart(const ClipContext& c) override {
    // The binding may be null or of another type; the cast then gives null and the clip plays
    // nothing.
    auto* animator = dynamic_cast<engine::Animator*>(c.bound);
    if (!animator || !clip_ || !animator->controller.get()) return;
    for (const auto& layer : animator->controller.get()->layers)
      for (const auto& state : layer.states)
        if (state.clip && state.clip == clip_) {
          // The first match wins, in layer order and then state order; later layers are not
          // searched.
          animator->Play(state.name, -1, 0);
          return;
        }
  }
  const std::shared_ptr<engine::AnimationClip>& clip() const { return clip_; }

 private:
  std::shared_ptr<engine::AnimationClip> clip_;
};
}  // namespace

// The default binding is the scene object itself; a track type that drives a component overrides
// this and may return null.
engine::EngineObject* TrackAsset::BindingFor(engine::SceneObject& go) const { return &go; }

engine::EngineObject* AnimationTrack::BindingFor(engine::SceneObject& go) const {
  return go.GetComponent<engine::Animator>();
}

std::unique_ptr<ClipBehaviour> AnimationPlayableAsset::CreateBehaviour(Director&) const {
  return std::make_unique<AnimationPlayable>(clip);
}

// A negative fixedDuration means the length comes from the clips: ends at 2 and 5 give 5, and no
// clips give 0. Muted tracks count too.
double SequenceAsset::duration() const {
  if (fixedDuration >= 0) return fixedDuration;
  double d = 0;
  for (const auto& t : tracks)
    if (t)
      for (const auto& c : t->clips) d = std::max(d, c.end);
  return d;
}

Director::~Director() = default;

void Director::Describe(engine::TypeBuilder<Director>& t) { t.Field("playOnAwake", &Director::playOnAwake); }

// Checking the asset here keeps a director without one from logging Play's warning at start-up.
void Director::OnStarted() {
  if (playOnAwake && asset) Play();
}

void Director::OnDestroyed() {
  // What the active clips made (copies, sources) goes with them.
  if (!evaluating_) EndActive();
}

// Slots hold raw pointers to the asset's tracks and into their clip vectors, so those vectors must
// not grow or shrink while slots exist.
void Director::Build() {
  slots_.clear();
  builtFrom_ = asset;
  built_ = true;
  if (!asset) return;
  size_t n = 0;
  for (const auto& t : asset->tracks)
    if (t) n += t->clips.size();
  slots_.reserve(n);
  for (const auto& t : asset->tracks) {
    if (!t) continue;
    for (const auto& c : t->clips) {
      Slot s;
      s.track = t.get();
      s.clip = &c;
      // A muted track still gets slots, so observers hear its clips start and end, but no
      // behaviour runs. The flag is read only here; changing it takes effect at the next Build.
      if (c.asset && !t->muted) s.behaviour = c.asset->CreateBehaviour(*this);
      slots_.push_back(std::move(s));
    }
  }
}

ClipContext Director::ContextOf(const Slot& s) const {
  ClipContext c;
  c.director = const_cast<Director*>(this);
  c.track = s.track;
  // Held at 0 for a clip that ends because the time jumped back before its start. The upper side
  // is not capped: a clip from 2 to 4 that is ended at time 5 sees 3.
  c.localTime = std::max(0.0, time_ - s.clip->start);
  c.duration = s.clip->length();
  c.bound = GetGenericBinding(s.track);
  return c;
}

void Director::Observe(const Slot& s, ClipHook hook) {
  // A copy: an observer may subscribe or unsubscribe.
  if (clipObservers_.empty()) return;
  auto list = clipObservers_;
  for (auto& o : list) o.fn(*this, *s.track, *s.clip, hook);
}

// Brings the active clips in line with the current time; it does not advance the clock. A nested
// call from a hook returns at once.
void Director::Evaluate() {
  if (evaluating_) return;
  if (!built_ || builtFrom_ != asset) Build();
  evaluating_ = true;
  // Read once, so a hook that calls SetTime does not change which clips this walk selects;
  // ContextOf still reads the new time.
  const double t = time_;
  // Ends first, so that a clip starting where another ends sees the scene the first left.
  for (auto& s : slots_) {
    if (!s.active) continue;
    // The end is exclusive: a clip from 1 to 3 is active at 1 but not at 3, and a clip of zero
    // length never starts.
    if (t >= s.clip->start && t < s.clip->end) continue;
    s.active = false;
    Observe(s, ClipHook::End);
    if (s.behaviour) s.behaviour->OnClipEnd(ContextOf(s));
  }
  for (auto& s : slots_) {
    if (!(t >= s.clip->start && t < s.clip->end)) continue;
    if (!s.active) {
      s.active = true;
      Observe(s, ClipHook::Start);
      if (s.behaviour) s.behaviour->OnClipStart(ContextOf(s));
    }
    // Runs in the same pass as the start hook too, so a clip gets its first frame at once.
    if (s.behaviour) s.behaviour->OnClipFrame(ContextOf(s));
  }
  // Must be lowered before the deferred call below, which would otherwise only defer itself again.
  evaluating_ = false;
  // A hook that stopped or restarted the director is served now that the walk is over.
  Deferred pending = deferred_;
  // Holds one request: if hooks asked for both Stop and Play, the last one wins.
  deferred_ = Deferred::None;
  if (pending == Deferred::Stop) Stop();
  if (pending == Deferred::Play) Play();
}

void Director::EndActive() {
  for (auto& s : slots_) {
    if (!s.active) continue;
    // Cleared before the hooks run, so a slot is already inactive when its end is announced.
    s.active = false;
    Observe(s, ClipHook::End);
    if (s.behaviour) s.behaviour->OnClipEnd(ContextOf(s));
  }
}

void Director::Fire(std::vector<Sub<Notice>>& list) {
  // Notices may subscribe or unsubscribe while the list is being called, hence the copy.
  auto copy = list;
  for (auto& n : copy) n.fn(*this);
}

// Also restarts a running or paused director, without a stopped notice. No clip starts here; that
// waits for the next Evaluate.
void Director::Play() {
  if (!asset) {
    Warn("[Sequence] " + owner().name() + ": Play without a sequence", this);
    return;
  }
  if (evaluating_) {
    deferred_ = Deferred::Play;
    return;
  }
  // Must come before Build, which destroys the behaviours that still need their end hook.
  if (state_ != State::Idle) EndActive();
  Build();
  time_ = 0;
  state_ = State::Playing;
  Fire(played_);
}

void Director::Pause() {
  if (state_ != State::Playing || evaluating_) return;
  // Slots and time are kept, so after Resume the next Evaluate starts the clips under the current
  // time again, with their start hooks.
  EndActive();
  state_ = State::Paused;
}

void Director::Resume() {
  if (state_ == State::Paused) state_ = State::Playing;
}

void Director::Stop() {
  if (evaluating_) {
    deferred_ = Deferred::Stop;
    return;
  }
  if (state_ == State::Idle) return;
  EndActive();
  slots_.clear();
  built_ = false;
  builtFrom_.reset();
  // Set before the notices, so that one of them can call Play and begin a new run.
  state_ = State::Idle;
  // The notice still sees where the director stopped; the time goes back to the start after.
  Fire(stopped_);
  // If a notice called Play, the time belongs to the new run and is left alone.
  if (state_ == State::Idle) time_ = 0;
}

// Only moves the clock; clips follow at the next Evaluate. Non-finite values are ignored, the rest
// is clamped to the sequence.
void Director::SetTime(double t) {
  if (!std::isfinite(t)) return;
  time_ = std::clamp(t, 0.0, std::max(0.0, duration()));
}

void Director::OnStep() {
  if (state_ != State::Playing) return;
  const float dt = engine::World::Current().time().frameTime();
  if (std::isfinite(dt) && dt > 0) time_ += dt;
  if (time_ >= duration()) {
    // Overshoot is cut so that end hooks and stopped notices see the exact end: 9.99 plus 0.02 in
    // a 10 second sequence reads 10. Stop sends the end hooks, with no last frame hook.
    time_ = duration();
    Stop();
    return;
  }
  Evaluate();
}

// The three subscribe methods draw from one id counter, which lets Unsubscribe search all the
// lists with a bare id.
uint64_t Director::SubscribePlayed(Notice n) {
  played_.push_back({nextId_, std::move(n)});
  return nextId_++;
}
uint64_t Director::SubscribeStopped(Notice n) {
  stopped_.push_back({nextId_, std::move(n)});
  return nextId_++;
}
uint64_t Director::SubscribeClips(ClipObserver o) {
  clipObservers_.push_back({nextId_, std::move(o)});
  return nextId_++;
}
void Director::Unsubscribe(uint64_t id) {
  auto drop = [id](auto& list) {
    list.erase(std::remove_if(list.begin(), list.end(), [id](const auto& s) { return s.id == id; }), list.end());
  };
  drop(played_);
  drop(stopped_);
  drop(clipObservers_);
}

void Director::SetGenericBinding(const TrackAsset* track, engine::EngineObject* object) {
  if (!track) return;
  for (auto& b : bindings_)
    if (b.track == track) {
      b.object = object;
      return;
    }
  bindings_.push_back({track, object});
}

// Null means either no entry or an entry whose object is null; callers cannot tell them apart.
engine::EngineObject* Director::GetGenericBinding(const TrackAsset* track) const {
  for (const auto& b : bindings_)
    if (b.track == track) return b.object.get();
  return nullptr;
}

void Director::ClearGenericBinding(const TrackAsset* track) {
  bindings_.erase(std::remove_if(bindings_.begin(), bindings_.end(), [track](const Binding& b) { return b.track == track; }),
                  bindings_.end());
}

// Binds tracks that carry a binding name; the others keep the binding they have, as do tracks
// whose name is not found.
void Director::BindByName(engine::Transform* root) {
  if (!asset) return;
  for (const auto& t : asset->tracks) {
    if (!t || t->bindingName.empty()) continue;
    engine::Transform* found = nullptr;
    if (root) found = root->owner().name() == t->bindingName ? root : root->FindDescendant(t->bindingName);
    // The whole scene is searched when there is no root or when the name is not under it.
    engine::SceneObject* go = found ? &found->owner() : engine::SceneObject::FindByName(t->bindingName);
    if (!go) {
      Warn("[Sequence] " + asset->name + ": track \"" + t->name + "\" names \"" + t->bindingName +
               "\", which the scene lacks",
           this);
      continue;
    }
    engine::EngineObject* bound = t->BindingFor(*go);
    if (!bound)
      Warn("[Sequence] " + asset->name + ": track \"" + t->name + "\": \"" + t->bindingName +
               "\" lacks the component it binds",
           this);
    // A null result is stored as well, replacing an earlier binding.
    SetGenericBinding(t.get(), bound);
  }
}

void Director::SetReferenceValue(std::string name, engine::Transform* value) {
  for (auto& r : references_)
    if (r.name == name) {
      r.value = value;
      return;
    }
  references_.push_back({std::move(name), value});
}

// Values set by name come first, then this object's descendants, then the whole scene. An entry
// set to null still ends the search, hiding objects of that name.
engine::Transform* Director::ResolveReference(std::string_view name) const {
  if (name.empty()) return nullptr;
  for (const auto& r : references_)
    if (r.name == name) return r.value.get();
  if (engine::Transform* t = transform().FindDescendant(name)) return t;
  engine::SceneObject* go = engine::SceneObject::FindByName(name);
  return go ? &go->transform() : nullptr;
}

// Null for an index out of range, for a clip without a behaviour, and whenever no slots are built,
// such as after Stop.
ClipBehaviour* Director::BehaviourOf(const TrackAsset* track, size_t clip) const {
  for (const auto& s : slots_)
    if (s.track == track && clip < track->clips.size() && s.clip == &track->clips[clip]) return s.behaviour.get();
  return nullptr;
}

bool VirtualCamera::live() const { return owner().activeInTree() && enabled(); }

void VirtualCamera::Describe(engine::TypeBuilder<VirtualCamera>& t) {
  t.Field("lookAt", &VirtualCamera::lookAt).Field("follow", &VirtualCamera::follow).Field("priority", &VirtualCamera::priority);
}

void SpringChain::Describe(engine::TypeBuilder<SpringChain>& t) { t.Field("rootBone", &SpringChain::rootBone); }

void RegisterSequenceTypes(engine::TypeRegistry& registry) {
  registry.Add<Director>();
  registry.Add<VirtualCamera>();
  registry.Add<SpringChain>();
}

}  // namespace sequence
