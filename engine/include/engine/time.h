#pragma once
// Frame time of the world. Main thread.
#include <cstdint>

namespace engine {

class Clock;

class Time {
 public:
  // Scaled frame time; the fixed step while fixed steps run.
  float frameTime() const { return inFixed_ ? fixedStep : frameTime_; }
  float unscaledFrameTime() const { return unscaledFrameTime_; }
  // s += 0.2 × (dt − s), from the first frame's dt.
  float smoothFrameTime() const { return smoothFrameTime_; }
  // Since world start: scaled, unscaled (both summed from frames), real (the clock).
  double gameTime() const { return gameTime_; }
  double unscaledTime() const { return unscaledTime_; }
  double realTime() const;
  double fixedTime() const { return fixedTime_; }
  uint64_t frameCount() const { return frameCount_; }
  float scale() const { return scale_; }
  // Negative or not finite: an error, ignored.
  void SetScale(float scale);
  bool inFixedStep() const { return inFixed_; }

  float fixedStep = 0.02f;
  float maxStepTime = 1.0f / 3;

 private:
  friend class World;
  const Clock* clock_ = nullptr;
  int64_t startNs_ = 0;
  float frameTime_ = 0;
  float unscaledFrameTime_ = 0;
  float smoothFrameTime_ = 0;
  double gameTime_ = 0;
  double unscaledTime_ = 0;
  double fixedTime_ = 0;
  double fixedAccumulator_ = 0;
  uint64_t frameCount_ = 0;
  float scale_ = 1;
  bool inFixed_ = false;
};

}  // namespace engine
