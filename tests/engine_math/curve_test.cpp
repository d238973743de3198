/*
 * Checks keyframe curves: Hermite evaluation, behaviour outside the key range, and editing of the
 * key list. Evaluation relies on keys sorted by time with no two at the same time, so the editing
 * test follows the indices and refusals that keep this order. Expected values are worked out by
 * hand from the cubic formulas.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/math/curve.h"

namespace engine {
namespace {

TEST(Curve, EvaluatesAtAndBetweenKeys) {
  Curve line = Curve::Linear(0, 0, 1, 1);
  Curve ease = Curve::EaseInOut(0, 0, 1, 1);
  // Three keys: a rise with a slope of 2 at the middle key, then flat.
  Curve three({Keyframe(2, 10, 0, 0), Keyframe(0, 0, 0, 0), Keyframe(1, 5, 2, 2)});
  struct Case { const Curve* curve; float t, want; };
  // With flat ends the ease is 3t^2 - 2t^3, so at 0.25 it gives 0.1875 - 0.03125 = 0.15625.
  const Case cases[] = {
      {&line, 0, 0},           {&line, 0.25f, 0.25f},   {&line, 1, 1},
      {&ease, 0.5f, 0.5f},     {&ease, 0.25f, 0.15625f}, {&ease, 0.75f, 0.84375f},
      {&three, 0, 0},          {&three, 1, 5},          {&three, 2, 10},
      // Hermite with m0 = 0, m1 = 2 over [0, 1] at 0.5: 0.5 * 5 + (-0.125) * 2 = 2.25.
      {&three, 0.5f, 2.25f},
      // Over [1, 2] with m0 = 2, m1 = 0: 0.5 * 5 + 0.125 * 2 + 0.5 * 10 = 7.75.
      {&three, 1.5f, 7.75f},
  };
  for (const auto& c : cases) EXPECT_FLOAT_EQ(c.curve->Evaluate(c.t), c.want) << c.t;
  EXPECT_EQ(three.keys()[1].time, 1);  // sorted
  EXPECT_EQ(Curve().Evaluate(3), 0);
  EXPECT_EQ(Curve({Keyframe(1, 7)}).Evaluate(-5), 7);
  EXPECT_EQ(line.Evaluate(std::numeric_limits<float>::quiet_NaN()), 0);
  EXPECT_EQ(Curve::Constant(0, 1, 3).Evaluate(0.4f), 3);
}

TEST(Curve, WrapModes) {
  // The range is 2 long. Loop at 7 has offset 5, which wraps to 1 and gives 0.5. PingPong at 4.5
  // has offset 2.5, which folds back to 1.5 and gives 0.75.
  Curve c = Curve::Linear(2, 0, 4, 1);  // from t = 2 to 4
  struct Case { WrapMode pre, post; float t, want; };
  const Case cases[] = {
      {WrapMode::Clamp, WrapMode::Clamp, 1, 0},
      {WrapMode::Clamp, WrapMode::Clamp, 9, 1},
      {WrapMode::Clamp, WrapMode::Loop, 4.5f, 0.25f},
      {WrapMode::Clamp, WrapMode::Loop, 7, 0.5f},
      {WrapMode::Clamp, WrapMode::Loop, 6, 0},
      {WrapMode::Clamp, WrapMode::PingPong, 4.5f, 0.75f},
      {WrapMode::Clamp, WrapMode::PingPong, 6.5f, 0.25f},
      {WrapMode::Loop, WrapMode::Clamp, 1.5f, 0.75f},
      {WrapMode::PingPong, WrapMode::Clamp, 1.5f, 0.25f},
      {WrapMode::PingPong, WrapMode::Clamp, 5, 1},
      {WrapMode::Loop, WrapMode::PingPong, 4, 1},  // the last key itself is inside the range
  };
  for (const auto& k : cases) {
    c.preWrapMode = k.pre;
    c.postWrapMode = k.post;
    EXPECT_FLOAT_EQ(c.Evaluate(k.t), k.want) << k.t;
  }
}

TEST(Curve, SteppedSegmentsAndKeyEditing) {
  const float inf = std::numeric_limits<float>::infinity();
  // An infinite outgoing tangent holds the left value until the next key's exact time.
  Curve step({Keyframe(0, 1, 0, inf), Keyframe(1, 3, 0, 0)});
  EXPECT_EQ(step.Evaluate(0.99f), 1);
  EXPECT_EQ(step.Evaluate(1), 3);

  Curve c;
  // AddKey returns the index where the key lands after sorting, or -1 for a time already taken or
  // NaN.
  EXPECT_EQ(c.AddKey(Keyframe(1, 10)), 0);
  EXPECT_EQ(c.AddKey(Keyframe(0, 0)), 0);
  EXPECT_EQ(c.AddKey(Keyframe(0.5f, 2)), 1);
  EXPECT_EQ(c.AddKey(Keyframe(0.5f, 9)), -1);
  EXPECT_EQ(c.AddKey(Keyframe(std::numeric_limits<float>::quiet_NaN(), 9)), -1);
  EXPECT_EQ(c.length(), 3);
  // The moved key is sorted again: times 0, 0.5, 1 become 0.5, 1, 2, so it ends at index 2.
  EXPECT_EQ(c.MoveKey(0, Keyframe(2, 4)), 2);
  EXPECT_EQ(c.MoveKey(0, Keyframe(1, 4)), -1);
  EXPECT_EQ(c.MoveKey(7, Keyframe(5, 4)), -1);
  EXPECT_TRUE(c.RemoveKey(0));
  EXPECT_FALSE(c.RemoveKey(2));
  // The refused move onto time 1 must leave that key's value at 10.
  EXPECT_EQ(c.keys(), (std::vector<Keyframe>{Keyframe(1, 10), Keyframe(2, 4)}));
  EXPECT_EQ(Curve({Keyframe(1, 1), Keyframe(1, 2)}).keys().size(), 1u);
}

}  // namespace
}  // namespace engine
