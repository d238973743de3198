#pragma once
// Tweens: values, positions, scales, rotations and alphas eased from a start to an end over a
// time, and moves along a chain of cubic Bézier segments. A runner component (execution order
// +100, so after the game's own steps) advances them on scaled time; a tween reaches its end
// value exactly in the frame whose time crosses its duration, then calls its completion.
// Tweens are found by id or by target object for pausing and cancelling. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/component.h"
#include "engine/math/vector3.h"
#include "engine/ref.h"
#include "engine/scene_object.h"

namespace tween {

// Linear is the unset ease.
enum class Ease : int32_t { Linear = 0, OutQuart = 1, OutBack = 2, InOutQuad = 3 };
// The eased fraction for a fraction t in [0, 1] (clamped); OutBack overshoots with 1.70158.
float Evaluate(Ease ease, float t);

// A point on a chain of cubic segments: `points` holds p0, c0a, c0b, p1, c1a, c1b, p2 ...
// (3n + 1 points for n segments); each segment takes an equal share of t in [0, 1]. A chain
// with fewer than 4 points or a length that is not 3n + 1 gives its first point (or zero).
engine::Vector3 BezierChainPoint(const std::vector<engine::Vector3>& points, float t);

enum class Kind : int32_t { Value, Move, MoveLocal, Scale, Rotate, Alpha, BezierMove };

class TweenRunner;

// One tween, set up by chaining before the next step.
class Tween {
 public:
  int id() const { return id_; }
  Kind kind() const { return kind_; }
  engine::SceneObject* target() const { return target_.get(); }
  bool paused() const { return paused_; }
  float duration() const { return duration_; }
  double elapsed() const { return elapsed_; }

  Tween& SetEase(Ease e) { return ease_ = e, *this; }
  Tween& SetDelay(float seconds) { return delay_ = seconds > 0 ? seconds : 0, *this; }
  // Called every step with the current value (for vectors: their x for Value-less kinds).
  Tween& SetOnUpdate(std::function<void(float)> fn) { return onUpdate_ = std::move(fn), *this; }
  Tween& SetOnUpdateVector(std::function<void(const engine::Vector3&)> fn) { return onUpdateVector_ = std::move(fn), *this; }
  Tween& SetOnComplete(std::function<void()> fn) { return onComplete_ = std::move(fn), *this; }
  // There and back `count` times (each way one leg); a negative count never ends.
  Tween& SetLoopPingPong(int count = -1) { return pingPong_ = count == 0 ? 1 : count, *this; }

 private:
  friend class TweenRunner;
  Tween() = default;
  void ApplyAt(float fraction);

  int id_ = 0;
  Kind kind_ = Kind::Value;
  engine::Ref<engine::SceneObject> target_;
  bool hasTarget_ = false;
  float duration_ = 0;
  float delay_ = 0;
  double elapsed_ = 0;
  Ease ease_ = Ease::Linear;
  engine::Vector3 from_, to_;
  std::vector<engine::Vector3> path_;
  int pingPong_ = 0;  // 0 none
  int legs_ = 0;      // legs done
  bool paused_ = false;
  bool done_ = false;
  std::function<void(float)> onUpdate_;
  std::function<void(const engine::Vector3&)> onUpdateVector_;
  std::function<void()> onComplete_;
};

// Holds and steps the tweens of a world. `Of` finds the runner (or makes one on a persistent
// object named "TweenRunner").
class TweenRunner final : public engine::Component {
  ENGINE_COMPONENT(TweenRunner, "Tolvane.TweenRunner", engine::Component)

 public:
  static constexpr int kExecutionOrder = 100;
  TweenRunner() = default;

  static TweenRunner& Of(engine::World& world);

  // Starts from the target's current state. Durations below 0 count as 0 (done at the next step).
  Tween& Value(float from, float to, float seconds);
  Tween& Move(engine::SceneObject& target, const engine::Vector3& to, float seconds);
  Tween& MoveLocal(engine::SceneObject& target, const engine::Vector3& to, float seconds);
  Tween& Scale(engine::SceneObject& target, const engine::Vector3& to, float seconds);
  // Local Euler angles, degrees.
  Tween& Rotate(engine::SceneObject& target, const engine::Vector3& toEuler, float seconds);
  // A canvas group's alpha when the target has one, else its graphic's colour alpha.
  Tween& Alpha(engine::SceneObject& target, float to, float seconds);
  // Along `points` (see BezierChainPoint), in world space.
  Tween& MoveBezier(engine::SceneObject& target, std::vector<engine::Vector3> points, float seconds);

  Tween* Find(int id);
  bool IsTweening(int id) const;
  bool IsTweening(const engine::SceneObject& target) const;
  // Pausing twice or resuming a running tween changes nothing; the return says whether it did.
  bool Pause(int id);
  bool Resume(int id);
  void Pause(const engine::SceneObject& target);
  void Resume(const engine::SceneObject& target);
  // Stops without completing; with callOnComplete the completion runs first (with the end value).
  void Cancel(int id, bool callOnComplete = false);
  void Cancel(const engine::SceneObject& target, bool callOnComplete = false);
  void CancelAll();
  size_t count() const;

  // Advances every tween by `dt` scaled seconds (the runner's step does this each frame).
  void Advance(float dt);

 protected:
  void OnStep() override;

 private:
  Tween& Add(Kind kind, engine::SceneObject* target, float seconds);
  void Finish(Tween& t, bool callOnComplete);

  std::vector<std::unique_ptr<Tween>> tweens_;
  int lastId_ = 0;
  int advancing_ = 0;
};

void RegisterTweenTypes(engine::TypeRegistry& registry);

}  // namespace tween
