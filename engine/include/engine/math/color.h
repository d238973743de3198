#pragma once
// Float RGBA colour (components nominally 0..1, not clamped) and the 8-bit form.
#include <cstdint>
#include <string>

#include "engine/math/vector4.h"

namespace engine {

struct Rgba8;

struct Color {
  float r = 0, g = 0, b = 0, a = 0;

  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr Color(Rgba8 c);  // byte / 255
  explicit constexpr Color(Vector4 v) : r(v.x), g(v.y), b(v.z), a(v.w) {}
  explicit constexpr operator Vector4() const { return {r, g, b, a}; }

  static const Color white, black, red, green, blue, yellow, cyan, magenta, gray, grey, clear;

  // Luma weights 0.299, 0.587, 0.114 (alpha ignored).
  constexpr float grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
  constexpr float maxColorComponent() const {
    float m = r > g ? r : g;
    return m > b ? m : b;
  }

  static constexpr Color LerpUnclamped(Color x, Color y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
  }
  static constexpr Color Lerp(Color x, Color y, float t) { return LerpUnclamped(x, y, Clamp01(t)); }

  // Hue, saturation and value, each 0..1 (hue 0 red, 1/3 green, 2/3 blue). Alpha is not used.
  static void RGBToHSV(Color rgb, float& h, float& s, float& v);
  // Opaque colour from hue (wrapped into [0, 1)), saturation and value; with hdr false the
  // components are clamped to 0..1.
  static Color HSVToRGB(float h, float s, float v, bool hdr = true);

  // "RGBA(1.000, 0.000, 0.000, 1.000)".
  std::string ToString() const;

  friend constexpr Color operator+(Color x, Color y) { return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a}; }
  friend constexpr Color operator-(Color x, Color y) { return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a}; }
  friend constexpr Color operator*(Color x, Color y) { return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a}; }
  friend constexpr Color operator*(Color x, float s) { return {x.r * s, x.g * s, x.b * s, x.a * s}; }
  friend constexpr Color operator*(float s, Color x) { return x * s; }
  friend constexpr Color operator/(Color x, float s) { return {x.r / s, x.g / s, x.b / s, x.a / s}; }
  friend constexpr bool operator==(Color x, Color y) { return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a; }
};

struct Rgba8 {
  uint8_t r = 0, g = 0, b = 0, a = 0;

  constexpr Rgba8() = default;
  constexpr Rgba8(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_ = 255) : r(r_), g(g_), b(b_), a(a_) {}
  // Each component clamped to 0..1, times 255, rounded half to even; NaN gives 0.
  static Rgba8 FromColor(Color c);

  // Per channel: (byte)(x + (y - x) * t) with t clamped and the result truncated.
  static Rgba8 Lerp(Rgba8 x, Rgba8 y, float t);
  static Rgba8 LerpUnclamped(Rgba8 x, Rgba8 y, float t);

  // "RGBA(255, 0, 0, 255)".
  std::string ToString() const;

  friend constexpr bool operator==(Rgba8 x, Rgba8 y) { return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a; }
};

constexpr Color::Color(Rgba8 c)
    : r(c.r / 255.0f), g(c.g / 255.0f), b(c.b / 255.0f), a(c.a / 255.0f) {}

inline constexpr Color Color::white{1, 1, 1, 1};
inline constexpr Color Color::black{0, 0, 0, 1};
inline constexpr Color Color::red{1, 0, 0, 1};
inline constexpr Color Color::green{0, 1, 0, 1};
inline constexpr Color Color::blue{0, 0, 1, 1};
inline constexpr Color Color::yellow{1, 235.0f / 255.0f, 4.0f / 255.0f, 1};
inline constexpr Color Color::cyan{0, 1, 1, 1};
inline constexpr Color Color::magenta{1, 0, 1, 1};
inline constexpr Color Color::gray{0.5f, 0.5f, 0.5f, 1};
inline constexpr Color Color::grey{0.5f, 0.5f, 0.5f, 1};
inline constexpr Color Color::clear{0, 0, 0, 0};

// Every component within eps.
bool ApproxEqual(Color x, Color y, float eps = 1e-5f);

}  // namespace engine
