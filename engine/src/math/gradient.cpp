/*
 * Evaluates a gradient made of two independent key tracks, one for colour and one for alpha.
 * SetKeys cleans and sorts both tracks, and Evaluate depends on that order to find the
 * neighbouring keys by binary search. The alpha track replaces whatever alpha the colour keys
 * carry.
 */
#include "engine/math/gradient.h"

#include <algorithm>

namespace engine {
namespace {

template <class Key>
void Prepare(std::vector<Key>& keys) {
  // NaN times become 0, since a NaN would break the ordering that the sort needs.
  for (Key& k : keys) k.time = Clamp01(k.time == k.time ? k.time : 0.0f);
  std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
}

// Index of the first key at or after t (keys.size() when none), and the blend towards it.
template <class Key>
size_t NextKey(const std::vector<Key>& keys, float t) {
  // Among keys sharing a time this finds the first. With two keys at 0.5, t 0.5 gives the first,
  // while a slightly larger t blends onward from the second, which makes a hard edge.
  return static_cast<size_t>(std::lower_bound(keys.begin(), keys.end(), t,
                                              [](const Key& k, float v) { return k.time < v; }) -
                             keys.begin());
}

}  // namespace

Gradient::Gradient()
    : colorKeys_{{Color::white, 0.0f}, {Color::white, 1.0f}}, alphaKeys_{{1.0f, 0.0f}, {1.0f, 1.0f}} {}

Gradient::Gradient(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys,
                   GradientMode mode_)
    : mode(mode_) {
  SetKeys(std::move(colorKeys), std::move(alphaKeys));
}

void Gradient::SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys) {
  colorKeys_ = std::move(colorKeys);
  alphaKeys_ = std::move(alphaKeys);
  Prepare(colorKeys_);
  Prepare(alphaKeys_);
}

Color Gradient::Evaluate(float t) const {
  t = Clamp01(t == t ? t : 0.0f);
  Color out = Color::white;
  if (!colorKeys_.empty()) {
    size_t i = NextKey(colorKeys_, t);
    if (i == colorKeys_.size()) {
      // Past the last key its colour is held; i == 0 below does the same before the first key.
      out = colorKeys_.back().color;
    } else if (i == 0 || mode == GradientMode::Fixed || colorKeys_[i].time == t) {
      out = colorKeys_[i].color;
    } else {
      const auto& a = colorKeys_[i - 1];
      const auto& b = colorKeys_[i];
      // Here a.time < t < b.time, so the divisor is positive. Keys at 0.25 and 0.75 with t 0.375
      // give a blend of 0.25.
      out = Color::LerpUnclamped(a.color, b.color, (t - a.time) / (b.time - a.time));
    }
  }
  // Full opacity stands when there are no alpha keys.
  out.a = 1.0f;
  if (!alphaKeys_.empty()) {
    size_t i = NextKey(alphaKeys_, t);
    if (i == alphaKeys_.size()) {
      out.a = alphaKeys_.back().alpha;
    } else if (i == 0 || mode == GradientMode::Fixed || alphaKeys_[i].time == t) {
      out.a = alphaKeys_[i].alpha;
    } else {
      const auto& a = alphaKeys_[i - 1];
      const auto& b = alphaKeys_[i];
      out.a = LerpUnclamped(a.alpha, b.alpha, (t - a.time) / (b.time - a.time));
    }
  }
  return out;
}

}  // namespace engine
