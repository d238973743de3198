/*
 * Evaluates a curve through timed keys with cubic Hermite segments. The constructor and AddKey
 * keep keys_ sorted by time, with no NaN and no two equal times, and Evaluate relies on this for
 * its binary search and its division by the segment length. Times outside the keys are first
 * brought back into range by the wrap mode of that side.
 */
#include "engine/math/curve.h"

#include <algorithm>

namespace engine {

Curve::Curve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
  // A key without a time has no place on the curve (and would break the sort).
  std::erase_if(keys_, [](const Keyframe& k) { return !(k.time == k.time); });
  // The stable sort keeps input order among equal times, so unique below retains the key that was
  // given first.
  std::stable_sort(keys_.begin(), keys_.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
  keys_.erase(std::unique(keys_.begin(), keys_.end(),
                          [](const Keyframe& a, const Keyframe& b) { return a.time == b.time; }),
              keys_.end());
}

Curve Curve::Linear(float t0, float v0, float t1, float v1) {
  if (t0 == t1) return Curve({Keyframe(t0, v0)});
  float slope = (v1 - v0) / (t1 - t0);
  // The slope sits on the two tangents that face the segment. From (0, 0) to (2, 4) it is 2, and
  // Evaluate(1) returns 2.
  return Curve({Keyframe(t0, v0, 0, slope), Keyframe(t1, v1, slope, 0)});
}

Curve Curve::EaseInOut(float t0, float v0, float t1, float v1) {
  if (t0 == t1) return Curve({Keyframe(t0, v0)});
  return Curve({Keyframe(t0, v0), Keyframe(t1, v1)});
}

Curve Curve::Constant(float t0, float t1, float value) {
  return Curve({Keyframe(t0, value), Keyframe(t1, value)});
}

float Curve::Evaluate(float t) const {
  if (keys_.empty()) return 0;
  if (keys_.size() == 1) return keys_[0].value;
  float first = keys_.front().time, last = keys_.back().time;
  float span = last - first;
  // A NaN time is read as the first key's time.
  if (!(t == t)) t = first;
  if (t < first || t > last) {
    WrapMode mode = t < first ? preWrapMode : postWrapMode;
    // With keys from 1 to 3, time 3.5 loops to 1.5 but ping-pongs to 2.5. The last time itself is
    // not wrapped, so a loop still shows its final value there.
    if (mode == WrapMode::Loop) {
      t = first + Repeat(t - first, span);
    } else if (mode == WrapMode::PingPong) {
      t = first + PingPong(t - first, span);
    }
    t = Clamp(t, first, last);  // Clamp mode, and rounding at the ends of the others
  }
  // The segment [k0, k1] with k0.time <= t <= k1.time.
  auto it = std::upper_bound(keys_.begin(), keys_.end(), t,
                             [](float v, const Keyframe& k) { return v < k.time; });
  // Reached when t equals the last time. In the other cases t is at least the first time, so the
  // key before it exists.
  if (it == keys_.end()) return keys_.back().value;
  const Keyframe& k1 = *it;
  const Keyframe& k0 = *(it - 1);
  float dt = k1.time - k0.time;
  // An infinite tangent on either side makes the segment a step that holds the left value until
  // the next key.
  if (!std::isfinite(k0.outTangent) || !std::isfinite(k1.inTangent)) return k0.value;
  float s = (t - k0.time) / dt;
  float s2 = s * s, s3 = s2 * s;
  // Hermite weights for the two values and two tangents. Tangents are slopes per unit of time, so
  // they are scaled by dt to fit s, which runs from 0 to 1.
  float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
  return h00 * k0.value + h10 * k0.outTangent * dt + h01 * k1.value + h11 * k1.inTangent * dt;
}

int Curve::AddKey(const Keyframe& key) {
  if (!(key.time == key.time)) return -1;
  auto it = std::lower_bound(keys_.begin(), keys_.end(), key.time,
                             [](const Keyframe& k, float v) { return k.time < v; });
  // A taken time is refused with -1 instead of replacing the key, which keeps times unique.
  if (it != keys_.end() && it->time == key.time) return -1;
  auto index = it - keys_.begin();
  keys_.insert(it, key);
  return static_cast<int>(index);
}

int Curve::MoveKey(int index, const Keyframe& key) {
  if (index < 0 || index >= length()) return -1;
  // Checked before the erase, so a clash with another key's time leaves the curve as it was.
  for (int i = 0; i < length(); ++i)
    if (i != index && keys_[static_cast<size_t>(i)].time == key.time) return -1;
  keys_.erase(keys_.begin() + index);
  // The key goes to its sorted place, so the returned index can differ from the one passed in.
  return AddKey(key);
}

bool Curve::RemoveKey(int index) {
  if (index < 0 || index >= length()) return false;
  keys_.erase(keys_.begin() + index);
  return true;
}

}  // namespace engine
