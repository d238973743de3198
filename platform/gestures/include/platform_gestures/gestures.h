#pragma once
// Touch gestures: tap, drag and pinch recognisers, run by the world at its input phase over
// that frame's touches. A recogniser goes Ready -> Started -> InProgress -> Ended, or Failed
// at any point; after Ended or Failed it is Ready again at the next frame. Listeners hear a
// continuous gesture (drag, pinch) at every state it enters and every frame in progress, a tap
// once it is recognised (Ended). A veto can refuse a gesture before it starts; ForceFail ends
// one. A screen ray caster picks the object under a gesture's start. Main thread only.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math/vector2.h"
#include "engine/physics.h"
#include "engine/ref.h"
#include "engine/scene_object.h"

namespace engine {
class Camera;
class Input;
class TypeRegistry;
}  // namespace engine

namespace gestures {

enum class GestureState : int32_t { Ready = 0, Started = 1, InProgress = 2, Failed = 3, Ended = 4 };

// Casts rays from screen points through its cameras (the main camera when the list is empty),
// in list order; the first camera that hits answers.
class ScreenRaycaster final : public engine::Component {
  ENGINE_COMPONENT(ScreenRaycaster, "gestures.ScreenRaycaster", engine::Component)

 public:
  ScreenRaycaster() = default;
  std::vector<engine::Ref<engine::Camera>> cameras;
  int32_t layerMask = -1;
  float maxDistance = engine::Physics::kInfinity;

  std::optional<engine::RayHit> Raycast(engine::Vector2 screen) const;
  // The first enabled ray caster on an active object, in creation order; null when none.
  static ScreenRaycaster* FindFirst();

 protected:
  void OnCreated() override;
  void OnDestroyed() override;
};

class GestureRecognizer;

// What a listener is told.
struct Gesture {
  GestureRecognizer* recognizer = nullptr;
  GestureState state = GestureState::Ready;
  engine::Vector2 startPosition;
  engine::Vector2 position;
  engine::Vector2 delta;   // drag: moved since the last event
  float gap = 0;           // pinch: distance between the two fingers
  float pinchDelta = 0;    // pinch: change of the gap since the last event (spreading > 0)
  int fingerCount = 0;
  engine::Ref<engine::SceneObject> selection;  // the ray caster's hit at the start
};

class GestureRecognizer : public engine::Component {
  ENGINE_COMPONENT(GestureRecognizer, "gestures.GestureRecognizer", engine::Component)

 public:
  using Listener = std::function<void(const Gesture&)>;
  using ListenerId = uint64_t;

  GestureState state() const { return gesture_.state; }
  const Gesture& gesture() const { return gesture_; }

  ListenerId Subscribe(Listener listener);
  void Unsubscribe(ListenerId id);
  size_t listenerCount() const { return listeners_.size(); }

  // Consulted just before the gesture starts; false makes it fail instead.
  std::function<bool(const Gesture&)> veto;
  // Ends a gesture in progress as failed (nothing when Ready or already over).
  void ForceFail();

  // Also deliver events as a method call by name (argument: this recogniser) to the target
  // object, or this object when unset.
  bool sendMessage = false;
  std::string messageName;
  engine::Ref<engine::SceneObject> messageTarget;

  // Where the selection of a gesture comes from; none: no selection.
  engine::Ref<ScreenRaycaster> raycaster;

  // The world calls this at its input phase (tests may call it directly).
  void ProcessInput(const engine::Input& input);

 protected:
  GestureRecognizer() = default;
  void OnCreated() override;
  void OnDestroyed() override;

  virtual void Process(const engine::Input& input) = 0;
  virtual bool Continuous() const { return true; }
  // Moves to a state and tells the listeners as the kind's rules say.
  void Enter(GestureState state);
  // Prepares a start at a screen point (selection, veto); false when vetoed (then Failed).
  // The kind fills in its values and enters Started.
  bool TryStart(engine::Vector2 at);
  void Notify();

  Gesture gesture_;

 private:
  std::vector<std::pair<ListenerId, Listener>> listeners_;
  ListenerId nextId_ = 1;
  bool waitRelease_ = false;
};

// One finger down and up again within maxDuration seconds, moving at most moveTolerance pixels.
class TapRecognizer final : public GestureRecognizer {
  ENGINE_COMPONENT(TapRecognizer, "gestures.TapRecognizer", GestureRecognizer)

 public:
  TapRecognizer() { messageName = "OnTap"; }
  float moveTolerance = 5;
  float maxDuration = 0.5f;

 protected:
  void Process(const engine::Input& input) override;
  bool Continuous() const override { return false; }

 private:
  int finger_ = -1;
  double downTime_ = 0;
};

// One finger that moves more than moveTolerance pixels from where it touched down.
class DragRecognizer final : public GestureRecognizer {
  ENGINE_COMPONENT(DragRecognizer, "gestures.DragRecognizer", GestureRecognizer)

 public:
  DragRecognizer() { messageName = "OnDrag"; }
  float moveTolerance = 5;

 protected:
  void Process(const engine::Input& input) override;

 private:
  int finger_ = -1;
};

// Two fingers whose gap changes by more than minDistance pixels.
class PinchRecognizer final : public GestureRecognizer {
  ENGINE_COMPONENT(PinchRecognizer, "gestures.PinchRecognizer", GestureRecognizer)

 public:
  PinchRecognizer() { messageName = "OnPinch"; }
  float minDistance = 5;

 protected:
  void Process(const engine::Input& input) override;

 private:
  bool tracking_ = false;
  float startGap_ = 0;
};

// Forces the first recogniser of the world (creation order) whose gesture is under way to fail;
// `kind` keeps only the recognisers of one kind. True when one was failed.
bool ForceFailFirstActive(bool (*kind)(const GestureRecognizer&));
template <class T>
bool ForceFailFirstActive() {
  return ForceFailFirstActive([](const GestureRecognizer& r) { return dynamic_cast<const T*>(&r) != nullptr; });
}

// The component types of this library, for making them by name.
void RegisterGestureTypes(engine::TypeRegistry& registry);

}  // namespace gestures
