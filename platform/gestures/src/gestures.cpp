/*
 * Turns the touches of each input phase into tap, drag and pinch gestures and reports them to
 * listeners. A world subsystem holds the recognisers and ray casters, which join it when created
 * and leave it when destroyed. At the input phase it calls ProcessInput on the enabled
 * recognisers; that clears a finished gesture, holds back while failed fingers are still down,
 * then runs the kind's Process. Process keeps its progress in gesture_ and changes state through
 * Enter, which also notifies. TryStart has to come before Enter(Started), because it fills in the
 * start position and selection and asks the veto.
 */
#include "platform_gestures/gestures.h"

#include <algorithm>

#include "engine/camera.h"
#include "engine/console.h"
#include "engine/input.h"
#include "engine/type_registry.h"
#include "engine/world.h"

namespace gestures {

namespace {

// Runs the recognisers at the input phase and keeps the ray casters in creation order.
class GestureSystem final : public engine::WorldSubsystem {
 public:
  std::vector<engine::Ref<GestureRecognizer>> recognizers;
  std::vector<engine::Ref<ScreenRaycaster>> raycasters;

  // Adds the subsystem on first use. Destruction and lookups call GetSubsystem instead, so they do
  // not create one just to find it empty.
  static GestureSystem& Of(engine::World& world) {
    if (auto* s = world.GetSubsystem<GestureSystem>()) return *s;
    return world.AddSubsystem<GestureSystem>();
  }

  void OnPhase(engine::Phase phase, engine::World& world) override {
    if (phase != engine::Phase::Input) return;
    std::erase_if(recognizers, [](auto& r) { return !r; });
    // A kept copy: a recogniser's handlers may add or remove recognisers.
    snapshot_.assign(recognizers.begin(), recognizers.end());
    for (auto& r : snapshot_) {
      // Checked right before the call, because handlers run earlier in this same pass may have
      // destroyed, disabled or deactivated this recogniser. One added during the pass first runs
      // at the next input phase.
      GestureRecognizer* g = r.get();
      if (g && g->enabled() && g->owner().activeInTree()) g->ProcessInput(world.input());
    }
  }

 private:
  std::vector<engine::Ref<GestureRecognizer>> snapshot_;
};

template <class T>
void Forget(std::vector<engine::Ref<T>>& list, const T* item) {
  std::erase_if(list, [&](const engine::Ref<T>& r) { return !r || r.get() == item; });
}

// The result points into the input's own touch list, so use it within the current Process call and
// do not store it. Null means the finger has no touch in this input.
const engine::Touch* FindTouch(const engine::Input& input, int finger) {
  for (const auto& t : input.touches())
    if (t.fingerId == finger) return &t;
  return nullptr;
}

bool Over(engine::TouchPhase p) { return p == engine::TouchPhase::Ended || p == engine::TouchPhase::Canceled; }

}  // namespace

// ---- ray caster ----

void ScreenRaycaster::OnCreated() { GestureSystem::Of(engine::World::Current()).raycasters.emplace_back(this); }

void ScreenRaycaster::OnDestroyed() {
  if (auto* s = engine::World::Current().GetSubsystem<GestureSystem>()) Forget(s->raycasters, this);
}

// Cameras are tried in list order and the first hit wins, even if a later camera would hit
// something nearer. The main camera stands in only for an empty list; a list holding nothing but
// null references casts no ray.
std::optional<engine::RayHit> ScreenRaycaster::Raycast(engine::Vector2 screen) const {
  std::vector<engine::Camera*> list;
  for (auto& c : cameras)
    if (c) list.push_back(c.get());
  if (cameras.empty())
    if (engine::Camera* main = engine::Camera::Main()) list.push_back(main);
  for (engine::Camera* cam : list)
    if (auto hit = engine::physics().CastRay(cam->ScreenRay(screen), maxDistance, layerMask)) return hit;
  return std::nullopt;
}

ScreenRaycaster* ScreenRaycaster::FindFirst() {
  auto* s = engine::World::Current().GetSubsystem<GestureSystem>();
  if (!s) return nullptr;
  for (auto& r : s->raycasters)
    if (r && r->enabled() && r->owner().activeInTree()) return r.get();
  return nullptr;
}

// ---- recogniser ----

void GestureRecognizer::OnCreated() { GestureSystem::Of(engine::World::Current()).recognizers.emplace_back(this); }

void GestureRecognizer::OnDestroyed() {
  if (auto* s = engine::World::Current().GetSubsystem<GestureSystem>()) Forget(s->recognizers, this);
}

// Ids count up and are not handed out again after Unsubscribe, so an old id cannot remove a newer
// listener.
GestureRecognizer::ListenerId GestureRecognizer::Subscribe(Listener listener) {
  listeners_.emplace_back(nextId_, std::move(listener));
  return nextId_++;
}

void GestureRecognizer::Unsubscribe(ListenerId id) {
  std::erase_if(listeners_, [id](auto& l) { return l.first == id; });
}

void GestureRecognizer::ProcessInput(const engine::Input& input) {
  ENGINE_MAIN_THREAD();
  // An ended or failed gesture stays readable until the next ProcessInput, which starts over with
  // a fresh one. This comes before the release wait, so the old result is dropped even while
  // fingers are still down.
  if (gesture_.state == GestureState::Ended || gesture_.state == GestureState::Failed) {
    gesture_ = Gesture{};
    gesture_.recognizer = this;
  }
  if (waitRelease_) {
    // Touches that are ending or cancelled count as lifted. With two fingers down, lifting one
    // keeps the wait going; once the second lifts, Process runs again in that same call.
    const bool anyDown =
        std::any_of(input.touches().begin(), input.touches().end(), [](const engine::Touch& t) { return !Over(t.phase); });
    if (anyDown) return;
    waitRelease_ = false;
  }
  Process(input);
}

void GestureRecognizer::Notify() {
  // Every listener gets the same values, even if an earlier one changes this recogniser, for
  // example through ForceFail.
  const Gesture copy = gesture_;
  // A listener may unsubscribe itself or others.
  const auto listeners = listeners_;
  for (auto& [id, fn] : listeners) {
    // One listener's exception is logged and the remaining listeners still get their call.
    try {
      fn(copy);
    } catch (const std::exception& e) {
      engine::World::Current().console().Write(engine::Channel::Exception,
                                               std::string("[Gesture] listener threw: ") + e.what(), this);
    }
  }
  // Sent after the listeners. It passes the recogniser itself, not the copy, so the receiver reads
  // whatever state they left behind.
  if (sendMessage && !messageName.empty()) {
    engine::SceneObject* target = messageTarget ? messageTarget.get() : &owner();
    target->CallByName(messageName, engine::Value(engine::Ref<GestureRecognizer>(this)));
  }
}

void GestureRecognizer::Enter(GestureState state) {
  gesture_.state = state;
  gesture_.recognizer = this;
  // A failed gesture's fingers start nothing more until they are all lifted.
  if (state == GestureState::Failed) waitRelease_ = true;
  // Continuous recognisers report every state but Ready; the others report only Ended, so their
  // start and failure pass silently. This comes last so that listeners already see the new state
  // and the release wait.
  if (Continuous() ? state != GestureState::Ready : state == GestureState::Ended) Notify();
}

// On true the caller still has to enter Started. On false Failed has already been entered, so the
// caller only drops its own finger tracking.
bool GestureRecognizer::TryStart(engine::Vector2 at) {
  gesture_.recognizer = this;
  gesture_.startPosition = at;
  gesture_.position = at;
  gesture_.selection = {};
  if (ScreenRaycaster* rc = raycaster.get())
    if (auto hit = rc->Raycast(at); hit && hit->collider) gesture_.selection = engine::Ref<engine::SceneObject>(&hit->collider->owner());
  // Asked after the ray cast, so the veto can decide by the selected object; returning true lets
  // the gesture start.
  if (veto && !veto(gesture_)) {
    Enter(GestureState::Failed);
    return false;
  }
  return true;
}

void GestureRecognizer::ForceFail() {
  if (gesture_.state == GestureState::Started || gesture_.state == GestureState::InProgress) Enter(GestureState::Failed);
}

// ---- tap ----

void TapRecognizer::Process(const engine::Input& input) {
  const double now = engine::World::Current().time().unscaledTime();
  if (gesture_.state == GestureState::Ready) {
    finger_ = -1;
    for (const auto& t : input.touches())
      if (t.phase == engine::TouchPhase::Began) {
        finger_ = t.fingerId;
        downTime_ = now;
        gesture_.fingerCount = 1;
        if (TryStart(t.position)) Enter(GestureState::Started);
        else finger_ = -1;
        // Only the first new finger is tried, even when the veto refused it.
        break;
      }
    return;
  }
  if (gesture_.state != GestureState::Started) return;
  const engine::Touch* t = FindTouch(input, finger_);
  // A touch that vanished without an Ended phase counts as cancelled, not as a tap.
  if (!t || t->phase == engine::TouchPhase::Canceled) return Enter(GestureState::Failed);
  gesture_.position = t->position;
  // Tested before the release, so a finger lifted too far away or too late fails. The limits
  // themselves still pass: with a moveTolerance of 10, a release 10 away is a tap and one 10.5
  // away is not.
  if (engine::Vector2::Distance(t->position, gesture_.startPosition) > moveTolerance ||
      now - downTime_ > static_cast<double>(maxDuration))
    return Enter(GestureState::Failed);
  if (t->phase == engine::TouchPhase::Ended) Enter(GestureState::Ended);
}

// ---- drag ----

void DragRecognizer::Process(const engine::Input& input) {
  if (gesture_.state == GestureState::Ready) {
    // While Ready, a drag first picks a finger, then on later calls waits for it to travel beyond
    // moveTolerance. Until then nothing is reported.
    if (finger_ < 0) {
      for (const auto& t : input.touches())
        if (t.phase == engine::TouchPhase::Began) {
          finger_ = t.fingerId;
          gesture_.startPosition = t.position;
          break;
        }
      return;
    }
    const engine::Touch* t = FindTouch(input, finger_);
    // This also clears the finger id that ForceFail leaves behind, in the first Process call after
    // all fingers are up.
    if (!t || Over(t->phase)) {
      finger_ = -1;  // lifted before it moved far enough: no drag at all
      return;
    }
    if (engine::Vector2::Distance(t->position, gesture_.startPosition) <= moveTolerance) return;
    const engine::Vector2 start = gesture_.startPosition;
    gesture_.fingerCount = 1;
    // The ray is cast where the finger went down, so the selection is the object first touched,
    // not the one now under the finger.
    if (!TryStart(start)) {
      finger_ = -1;
      return;
    }
    gesture_.position = t->position;
    // The first delta covers the whole way from the start, so no movement is lost to the
    // tolerance: down at (100, 100) and now at (120, 100) gives (20, 0).
    gesture_.delta = t->position - start;
    return Enter(GestureState::Started);
  }
  if (gesture_.state != GestureState::Started && gesture_.state != GestureState::InProgress) {
    finger_ = -1;
    return;
  }
  const engine::Touch* t = FindTouch(input, finger_);
  if (!t || t->phase == engine::TouchPhase::Canceled) {
    finger_ = -1;
    return Enter(GestureState::Failed);
  }
  // Must be taken before position is overwritten. The release passes through here too, so Ended
  // carries the last movement.
  gesture_.delta = t->position - gesture_.position;
  gesture_.position = t->position;
  if (t->phase == engine::TouchPhase::Ended) {
    finger_ = -1;
    return Enter(GestureState::Ended);
  }
  if (gesture_.delta.x != 0 || gesture_.delta.y != 0) Enter(GestureState::InProgress);
}

// ---- pinch ----

void PinchRecognizer::Process(const engine::Input& input) {
  const auto& touches = input.touches();
  // The pair is the first two touches in the list; further fingers are ignored. gapOf indexes
  // both, so call it only when twoDown holds.
  const bool twoDown = touches.size() >= 2 && !Over(touches[0].phase) && !Over(touches[1].phase);
  const auto gapOf = [&] { return engine::Vector2::Distance(touches[0].position, touches[1].position); };
  if (gesture_.state == GestureState::Ready) {
    if (!twoDown) {
      tracking_ = false;
      return;
    }
    const float gap = gapOf();
    if (!tracking_) {
      tracking_ = true;
      startGap_ = gap;
      return;
    }
    // Spreading and squeezing both count. With a startGap_ of 200 and a minDistance of 20, a gap
    // of 215 keeps waiting, while 225 starts with a pinchDelta of 25.
    if (std::abs(gap - startGap_) <= minDistance) return;
    gesture_.fingerCount = 2;
    if (!TryStart((touches[0].position + touches[1].position) * 0.5f)) {
      tracking_ = false;
      return;
    }
    gesture_.gap = gap;
    gesture_.pinchDelta = gap - startGap_;
    return Enter(GestureState::Started);
  }
  if (gesture_.state != GestureState::Started && gesture_.state != GestureState::InProgress) {
    tracking_ = false;
    return;
  }
  // Lifting or cancelling either finger ends the pinch instead of failing it. The zero delta keeps
  // listeners that add up deltas from counting the last step twice.
  if (!twoDown) {
    tracking_ = false;
    gesture_.pinchDelta = 0;
    return Enter(GestureState::Ended);
  }
  const float gap = gapOf();
  gesture_.pinchDelta = gap - gesture_.gap;
  gesture_.gap = gap;
  gesture_.position = (touches[0].position + touches[1].position) * 0.5f;
  if (gesture_.pinchDelta != 0) Enter(GestureState::InProgress);
}

// Goes through the recognisers in creation order and fails at most one; a null kind matches every
// recogniser.
bool ForceFailFirstActive(bool (*kind)(const GestureRecognizer&)) {
  auto* s = engine::World::Current().GetSubsystem<GestureSystem>();
  if (!s) return false;
  for (auto& r : s->recognizers) {
    GestureRecognizer* g = r.get();
    if (!g || (kind && !kind(*g))) continue;
    if (g->state() == GestureState::Started || g->state() == GestureState::InProgress) {
      g->ForceFail();
      // Leaving at once also matters because listeners called by ForceFail may change the list
      // being walked.
      return true;
    }
  }
  return false;
}

void RegisterGestureTypes(engine::TypeRegistry& registry) {
  registry.Add<ScreenRaycaster>();
  registry.Add<GestureRecognizer>();
  registry.Add<TapRecognizer>();
  registry.Add<DragRecognizer>();
  registry.Add<PinchRecognizer>();
}

}  // namespace gestures
