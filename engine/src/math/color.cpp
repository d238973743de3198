/*
 * Converts colours between RGB, HSV and 8-bit channels, and compares and prints them. Float to
 * byte conversion clamps and rounds half to even, while byte interpolation works in float and
 * saturates at the ends of the byte range.
 */
#include "engine/math/color.h"

#include "engine/format.h"

namespace engine {

void Color::RGBToHSV(Color c, float& h, float& s, float& v) {
  float mx = c.maxColorComponent();
  float mn = std::fmin(c.r, std::fmin(c.g, c.b));
  float delta = mx - mn;
  v = mx;
  // Greys have no hue, and leaving here also keeps delta from dividing by zero below.
  if (delta <= 0) {
    h = 0;
    s = 0;
    return;
  }
  s = mx != 0 ? delta / mx : 0;
  float hue;
  if (c.r == mx) {
    hue = (c.g - c.b) / delta;  // between yellow and magenta
  } else if (c.g == mx) {
    hue = 2.0f + (c.b - c.r) / delta;
  } else {
    hue = 4.0f + (c.r - c.g) / delta;
  }
  hue /= 6.0f;
  // A hue on the magenta side of red comes out negative: (1, 0, 0.5) gives -0.5 / 6, which wraps
  // to about 0.917. Adding 1 to a tiny negative can round to exactly 1, so the next line folds
  // that back to 0.
  if (hue < 0) hue += 1.0f;
  h = hue >= 1.0f ? 0.0f : hue;
}

Color Color::HSVToRGB(float h, float s, float v, bool hdr) {
  Color out{v, v, v, 1};
  if (s != 0) {
    float hh = Repeat(h, 1.0f) * 6.0f;
    // Repeat can return its upper end, which would otherwise select a seventh sector.
    if (hh >= 6.0f) hh = 0;
    int sector = static_cast<int>(hh);
    float f = hh - static_cast<float>(sector);
    // p is the lowest channel, q falls and t rises across a sector. For h 0.25, s 1, v 1, hh is
    // 1.5, so sector 1 with f 0.5 gives (0.5, 1, 0).
    float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (sector) {
      case 0: out = {v, t, p, 1}; break;
      case 1: out = {q, v, p, 1}; break;
      case 2: out = {p, v, t, 1}; break;
      case 3: out = {p, q, v, 1}; break;
      case 4: out = {t, p, v, 1}; break;
      default: out = {v, p, q, 1}; break;
    }
  }
  if (!hdr) {
    out.r = Clamp01(out.r);
    out.g = Clamp01(out.g);
    out.b = Clamp01(out.b);
  }
  return out;
}

std::string Color::ToString() const {
  return "RGBA(" + FormatValue(Value(r), "F3") + ", " + FormatValue(Value(g), "F3") + ", " +
         FormatValue(Value(b), "F3") + ", " + FormatValue(Value(a), "F3") + ")";
}

bool ApproxEqual(Color x, Color y, float eps) {
  // The limit is inclusive, alpha counts too, and a NaN channel makes the result false.
  return std::fabs(x.r - y.r) <= eps && std::fabs(x.g - y.g) <= eps && std::fabs(x.b - y.b) <= eps &&
         std::fabs(x.a - y.a) <= eps;
}

namespace {
uint8_t ToByte(float unit) {
  // Clamp01 lets NaN through; the saturating conversion turns it into 0.
  return static_cast<uint8_t>(FloatToIntSaturate(RoundHalfEven(Clamp01(unit) * 255.0f)));
}
uint8_t LerpByte(uint8_t x, uint8_t y, float t) {
  // y - x is computed as int, so it may be negative. An unclamped t can leave the byte range: 200
  // to 250 at t 2 gives 300, stored as 255.
  int32_t v = FloatToIntSaturate(static_cast<float>(x) + static_cast<float>(y - x) * t);
  return static_cast<uint8_t>(Clamp(v, 0, 255));
}
}  // namespace

Rgba8 Rgba8::FromColor(Color c) { return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }

Rgba8 Rgba8::Lerp(Rgba8 x, Rgba8 y, float t) { return LerpUnclamped(x, y, Clamp01(t)); }

Rgba8 Rgba8::LerpUnclamped(Rgba8 x, Rgba8 y, float t) {
  return {LerpByte(x.r, y.r, t), LerpByte(x.g, y.g, t), LerpByte(x.b, y.b, t), LerpByte(x.a, y.a, t)};
}

std::string Rgba8::ToString() const {
  return "RGBA(" + std::to_string(r) + ", " + std::to_string(g) + ", " + std::to_string(b) + ", " +
         std::to_string(a) + ")";
}

}  // namespace engine
