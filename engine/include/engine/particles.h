#pragma once
// Particle systems and trail renderers as data. A particle system keeps whether it plays or is
// paused, its emission rate, its start colour and its own clock, which advances at the Animate
// phase while it plays. A trail renderer keeps the points its object left behind for `time`
// seconds, recorded at the Animate phase while it emits. Nothing is drawn.
#include <cstddef>
#include <vector>

#include "engine/component.h"
#include "engine/math/color.h"
#include "engine/math/vector3.h"

namespace engine {

struct ParticleStageSlots;
inline constexpr size_t kNoParticleSlot = static_cast<size_t>(-1);

class ParticleSystem : public Component {
  ENGINE_COMPONENT(ParticleSystem, "engine.ParticleSystem", Component)

 public:
  ParticleSystem() = default;

  float rate = 10;  // particles per second
  bool playOnStart = true;  // plays when it first becomes active
  Color startColor{1, 1, 1, 1};

  // With children: every particle system at and below this object (inactive ones too) plays.
  void Play(bool withChildren = true);
  void Stop(bool withChildren = true);
  // Keeps the clock where it is; a later Play goes on from there.
  void Pause(bool withChildren = true);
  bool isPlaying() const { return playing_; }
  bool isPaused() const { return paused_; }
  bool isStopped() const { return !playing_ && !paused_; }
  // Seconds played since the last start from stopped.
  float time() const { return time_; }

  void Advance(float dt) {
    if (playing_) time_ += dt;
  }

  static void Describe(TypeBuilder<ParticleSystem>& t) {
    t.Field("rate", &ParticleSystem::rate)
        .Field("playOnStart", &ParticleSystem::playOnStart)
        .Field("startColor", &ParticleSystem::startColor);
  }

 protected:
  void OnCreated() override;
  void OnDestroyed() override;

 private:
  friend struct ParticleStageSlots;
  void PlaySelf();
  size_t stageSlot_ = kNoParticleSlot;  // its place in the world's particle list
  bool playing_ = false;
  bool paused_ = false;
  float time_ = 0;
};

class TrailRenderer : public Component {
  ENGINE_COMPONENT(TrailRenderer, "engine.TrailRenderer", Component)

 public:
  struct Point {
    Vector3 position;
    double age = 0;  // seconds since it was recorded
  };
  TrailRenderer() = default;

  float time = 5;  // seconds a point lives
  bool emitting = true;

  void Clear() { points_.clear(); }
  const std::vector<Point>& points() const { return points_; }
  // Ages the points, drops those older than `time` and records the object's position.
  void Advance(float dt);

  static void Describe(TypeBuilder<TrailRenderer>& t) {
    t.Field("time", &TrailRenderer::time).Field("emitting", &TrailRenderer::emitting);
  }

 protected:
  void OnCreated() override;
  void OnDestroyed() override;

 private:
  friend struct ParticleStageSlots;
  std::vector<Point> points_;
  size_t stageSlot_ = kNoParticleSlot;  // its place in the world's trail list
};

}  // namespace engine
