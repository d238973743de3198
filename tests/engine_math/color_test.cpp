/*
 * Checks colour blending, HSV conversion, 8-bit packing and gradient sampling against values
 * worked out by hand. The HSV table is read in both directions, so one row pins RGBToHSV and
 * HSVToRGB to the same triple. Rgba8 values go through Color and back, which must lose nothing.
 * Gradient is built from unsorted keys, then sampled on, between and outside them.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/math/color.h"
#include "engine/math/gradient.h"

namespace engine {
namespace {

TEST(Color, LerpGrayscaleAndText) {
  EXPECT_EQ(Color::Lerp(Color::black, Color::white, 0.5f), Color(0.5f, 0.5f, 0.5f, 1));
  // Lerp clamps t, so 3 acts as 1, while LerpUnclamped extrapolates and lets channels pass 1.
  EXPECT_EQ(Color::Lerp(Color::black, Color::white, 3), Color::white);
  EXPECT_EQ(Color::LerpUnclamped(Color::clear, Color(1, 1, 1, 1), 2), Color(2, 2, 2, 2));
  EXPECT_FLOAT_EQ(Color::red.grayscale(), 0.299f);
  EXPECT_FLOAT_EQ(Color::white.grayscale(), 1.0f);
  EXPECT_FLOAT_EQ(Color(0.2f, 0.4f, 0.6f).grayscale(), 0.299f * 0.2f + 0.587f * 0.4f + 0.114f * 0.6f);
  EXPECT_EQ(Color::red * 0.5f, Color(0.5f, 0, 0, 0.5f));
  EXPECT_EQ(Color(1, 0.5f, 0.25f, 1).ToString(), "RGBA(1.000, 0.500, 0.250, 1.000)");
}

TEST(Color, HsvConversions) {
  struct Case { Color rgb; float h, s, v; };
  const Case cases[] = {
      {Color::red, 0, 1, 1},
      {Color::green, 1.0f / 3, 1, 1},
      {Color::blue, 2.0f / 3, 1, 1},
      {{1, 0.5f, 0}, 1.0f / 12, 1, 1},
      {{1, 0, 0.5f}, 11.0f / 12, 1, 1},
      {{0.5f, 0.5f, 0.5f}, 0, 0, 0.5f},
      {{0.2f, 0.4f, 0.4f}, 0.5f, 0.5f, 0.4f},
      {Color::black, 0, 0, 0},
  };
  // Hue is a fraction of a turn: (1, 0, 0.5) gives (0 - 0.5) / 6 = -1/12, which must wrap to
  // 11/12. Grey and black have no hue and read 0.
  for (const auto& c : cases) {
    float h, s, v;
    Color::RGBToHSV(c.rgb, h, s, v);
    EXPECT_NEAR(h, c.h, 1e-6f) << c.rgb.ToString();
    EXPECT_NEAR(s, c.s, 1e-6f) << c.rgb.ToString();
    EXPECT_NEAR(v, c.v, 1e-6f) << c.rgb.ToString();
    EXPECT_TRUE(ApproxEqual(Color::HSVToRGB(c.h, c.s, c.v), c.rgb)) << c.rgb.ToString();
  }
  EXPECT_TRUE(ApproxEqual(Color::HSVToRGB(1.0f, 1, 1), Color::red));     // hue wraps
  EXPECT_TRUE(ApproxEqual(Color::HSVToRGB(-1.0f / 3, 1, 1), Color::blue));
  // The low channels are v * (1 - s) = 2 * 0.5 = 1. Passing false caps the result at 1, so red
  // drops from 2 to 1.
  EXPECT_TRUE(ApproxEqual(Color::HSVToRGB(0, 0.5f, 2), Color(2, 1, 1)));
  EXPECT_TRUE(ApproxEqual(Color::HSVToRGB(0, 0.5f, 2, false), Color(1, 1, 1)));
}

TEST(Rgba8, ConversionsRoundTripAndSaturate) {
  for (int i = 0; i < 256; ++i) {
    auto b = static_cast<uint8_t>(i);
    Rgba8 c(b, b, b, b);
    ASSERT_EQ(Rgba8::FromColor(Color(c)), c) << i;
  }
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(Rgba8::FromColor({1.5f, -1, nan, 0.5f}), Rgba8(255, 0, 0, 128));  // 127.5 -> 128 (even)
  // Ties go to the even neighbour: 0.5 becomes 0, while 1.5 and 2.5 both become 2.
  EXPECT_EQ(Rgba8::FromColor({0.5f / 255, 1.5f / 255, 2.5f / 255, 1}), Rgba8(0, 2, 2, 255));
  EXPECT_EQ(Color(Rgba8(255, 0, 51, 255)), Color(1, 0, 0.2f, 1));
  // Lerp drops the fraction where FromColor rounds it: 127.5 becomes 127 here.
  EXPECT_EQ(Rgba8::Lerp({0, 0, 0, 0}, {255, 255, 10, 255}, 0.5f), Rgba8(127, 127, 5, 127));
  EXPECT_EQ(Rgba8::Lerp({0, 10, 0, 0}, {255, 0, 0, 0}, 2), Rgba8(255, 0, 0, 0));
  EXPECT_EQ(Rgba8(119, 119, 119, 255).ToString(), "RGBA(119, 119, 119, 255)");
}

TEST(Gradient, EvaluatesColourAndAlphaKeys) {
  EXPECT_EQ(Gradient().Evaluate(0.3f), Color::white);
  // Colour and alpha keys have separate times. At t = 0.25 alpha is (0.25 - 0.2) / (0.6 - 0.2) =
  // 0.125, while colour is halfway from red to green.
  Gradient g({{Color::blue, 1}, {Color::red, 0}, {Color::green, 0.5f}}, {{0, 0.2f}, {1, 0.6f}});
  struct Case { float t; Color want; };
  const Case cases[] = {
      {0, {1, 0, 0, 0}},
      {0.25f, {0.5f, 0.5f, 0, 0.125f}},
      {0.5f, {0, 1, 0, 0.75f}},
      {0.75f, {0, 0.5f, 0.5f, 1}},
      {1, {0, 0, 1, 1}},
      {-3, {1, 0, 0, 0}},
      {7, {0, 0, 1, 1}},
  };
  for (const auto& c : cases) EXPECT_TRUE(ApproxEqual(g.Evaluate(c.t), c.want)) << c.t << g.Evaluate(c.t).ToString();
  EXPECT_FLOAT_EQ(g.colorKeys().front().time, 0);  // sorted

  // Fixed mode does not blend: t takes the first key at or after it, and past the last key that
  // key holds.
  Gradient fixed({{Color::red, 0.25f}, {Color::blue, 0.75f}}, {}, GradientMode::Fixed);
  EXPECT_EQ(fixed.Evaluate(0.1f), Color::red);
  EXPECT_EQ(fixed.Evaluate(0.25f), Color::red);
  EXPECT_EQ(fixed.Evaluate(0.26f), Color::blue);
  EXPECT_EQ(fixed.Evaluate(0.9f), Color::blue);
  EXPECT_EQ(Gradient({}, {}).Evaluate(0.5f), Color::white);
}

}  // namespace
}  // namespace engine
