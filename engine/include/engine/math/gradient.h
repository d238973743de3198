#pragma once
// Colour gradient over [0, 1]: colour keys and alpha keys, evaluated separately.
#include <vector>

#include "engine/math/color.h"

namespace engine {

struct GradientColorKey {
  Color color;  // alpha unused
  float time = 0;
  friend constexpr bool operator==(const GradientColorKey&, const GradientColorKey&) = default;
};

struct GradientAlphaKey {
  float alpha = 1;
  float time = 0;
  friend constexpr bool operator==(const GradientAlphaKey&, const GradientAlphaKey&) = default;
};

// Blend interpolates between neighbouring keys; Fixed takes the colour of the next key at or
// after the time (each key's colour fills the span up to it).
enum class GradientMode : uint8_t { Blend, Fixed };

class Gradient {
 public:
  // White, opaque: keys at 0 and 1.
  Gradient();
  // Keys are sorted by time (stable); times are clamped to [0, 1]. An empty list reads as white
  // (for colours) or opaque (for alpha).
  Gradient(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys,
           GradientMode mode = GradientMode::Blend);
  void SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);

  // Time clamped to [0, 1]; before the first key the first key holds, after the last the last.
  Color Evaluate(float time) const;

  const std::vector<GradientColorKey>& colorKeys() const { return colorKeys_; }
  const std::vector<GradientAlphaKey>& alphaKeys() const { return alphaKeys_; }
  GradientMode mode = GradientMode::Blend;

  friend bool operator==(const Gradient&, const Gradient&) = default;

 private:
  std::vector<GradientColorKey> colorKeys_;
  std::vector<GradientAlphaKey> alphaKeys_;
};

}  // namespace engine
