#pragma once
// Curve of keys joined by cubic Hermite segments. Outside its key range a curve clamps, loops or
// ping-pongs, chosen separately before the first and after the last key.
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/math/mathf.h"

namespace engine {

struct Keyframe {
  float time = 0;
  float value = 0;
  // Slopes (value per time) entering and leaving the key. An infinite tangent on either side of
  // a segment makes it a step holding the left key's value.
  float inTangent = 0;
  float outTangent = 0;

  constexpr Keyframe() = default;
  constexpr Keyframe(float time_, float value_, float inTangent_ = 0, float outTangent_ = 0)
      : time(time_), value(value_), inTangent(inTangent_), outTangent(outTangent_) {}
  friend constexpr bool operator==(const Keyframe&, const Keyframe&) = default;
};

enum class WrapMode : uint8_t { Clamp, Loop, PingPong };

class Curve {
 public:
  Curve() = default;
  // Keys are sorted by time; of keys with equal times the first is kept, keys with a NaN time
  // are dropped.
  explicit Curve(std::vector<Keyframe> keys);

  // Straight line from (t0, v0) to (t1, v1).
  static Curve Linear(float t0, float v0, float t1, float v1);
  // Flat tangents at both ends.
  static Curve EaseInOut(float t0, float v0, float t1, float v1);
  static Curve Constant(float t0, float t1, float value);

  // 0 without keys, the key's value with one key. A NaN time reads as the first key's time.
  float Evaluate(float time) const;

  const std::vector<Keyframe>& keys() const { return keys_; }
  int length() const { return static_cast<int>(keys_.size()); }
  // Index of the new key, or -1 when a key at that time exists already (or the time is NaN).
  int AddKey(const Keyframe& key);
  // Replaces key `index` and re-sorts; returns its new index, or -1 for a bad index or a time
  // taken by another key.
  int MoveKey(int index, const Keyframe& key);
  // False for a bad index.
  bool RemoveKey(int index);
  void SetKeys(std::vector<Keyframe> keys) { *this = Curve(std::move(keys)); }

  WrapMode preWrapMode = WrapMode::Clamp;
  WrapMode postWrapMode = WrapMode::Clamp;

  friend bool operator==(const Curve&, const Curve&) = default;

 private:
  std::vector<Keyframe> keys_;
};

}  // namespace engine
