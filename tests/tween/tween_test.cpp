/*
 * Steps a test world through tweens frame by frame and compares transforms, alpha and callbacks
 * with values worked out by hand. The fixture registers the tween types in its world and takes
 * that world's runner; a test then starts a tween on it, calls Step and reads the target. A plain
 * Step is a frame of 1/30 s, while the tests that pass 0.25 s make progress land on exact
 * fractions. The easing curves are checked directly, without a world.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/ui_graphics.h"
#include "engine/world.h"
#include "engine_testing/testing.h"
#include "platform_tween/tween.h"

namespace {

using engine::SceneObject;
using engine::Vector3;
using tween::Ease;
using tween::TweenRunner;

class TweenTest : public engine::testing::WorldFixture {
 protected:
  void SetUp() override {
    // The base set-up comes first because world() is used right after it.
    WorldFixture::SetUp();
    tween::RegisterTweenTypes(world().types());
    runner_ = &TweenRunner::Of(world());
  }
  TweenRunner& runner() { return *runner_; }
  TweenRunner* runner_ = nullptr;
};

TEST(TweenEase, Curves) {
  struct Case {
    Ease ease;
    float t, want;
  };
  // OutQuart at 0.5 is 1 - 0.5^4 = 0.9375. InOutQuad at 0.25 is 2 * 0.25^2 = 0.125, and 0.75
  // mirrors it. Times below 0 and NaN count as 0.
  const Case cases[] = {
      {Ease::Linear, 0.25f, 0.25f},     {Ease::OutQuart, 0.5f, 0.9375f}, {Ease::OutBack, 0.5f, 1.0876975f},
      {Ease::InOutQuad, 0.25f, 0.125f}, {Ease::InOutQuad, 0.75f, 0.875f}, {Ease::OutBack, 1, 1},
      {Ease::OutBack, 0, 0},            {Ease::OutQuart, -3, 0},         {Ease::Linear, NAN, 0},
  };
  for (const Case& c : cases) EXPECT_NEAR(tween::Evaluate(c.ease, c.t), c.want, 1e-6f) << int(c.ease) << " at " << c.t;
}

TEST_F(TweenTest, BackOutScaleOvershootsThenEndsExactlyInTheCrossingFrame) {
  SceneObject& o = SceneObject::Create("Pop");
  o.transform().SetLocalScale({0.1f, 0.1f, 0.1f});
  int completed = 0;
  runner().Scale(o, {1, 1, 1}, 0.25f).SetEase(Ease::OutBack).SetOnComplete([&] { ++completed; });
  float peak = 0;
  for (int frame = 1; frame <= 7; ++frame) {  // 7 / 30 s < 0.25 s
    Step();
    peak = std::max(peak, o.transform().localScale().x);
    EXPECT_EQ(completed, 0) << frame;
  }
  EXPECT_GT(peak, 1.0f) << "back-out overshoots";
  Step();  // 8 / 30 s crosses 0.25 s
  // Compared exactly: the last frame must land on the target itself, with nothing left of the
  // overshoot.
  EXPECT_EQ(o.transform().localScale(), Vector3(1, 1, 1));
  EXPECT_EQ(completed, 1);
  Step(3);
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(runner().IsTweening(o));
}

TEST_F(TweenTest, CancelByObjectStopsAllItsTweensOnly) {
  SceneObject& a = SceneObject::Create("A");
  SceneObject& b = SceneObject::Create("B");
  bool aDone = false;
  runner().Move(a, {10, 0, 0}, 1).SetOnComplete([&] { aDone = true; });
  runner().Scale(a, {2, 2, 2}, 1);
  runner().Move(b, {10, 0, 0}, 1);
  Step(3);
  Vector3 aAt = a.transform().position();
  runner().Cancel(a);
  EXPECT_FALSE(runner().IsTweening(a));
  // 40 frames are about 1.33 s, enough for b's one-second move to end, so a count of 0 covers both
  // objects.
  Step(40);
  EXPECT_EQ(a.transform().position(), aAt);
  EXPECT_FALSE(aDone) << "a cancel is not a completion";
  EXPECT_EQ(b.transform().position(), Vector3(10, 0, 0));
  EXPECT_EQ(runner().count(), 0u);
}

TEST_F(TweenTest, BezierChainPassesThroughItsSegmentEnds) {
  SceneObject& o = SceneObject::Create("Flyer");
  // Seven points make two cubic segments, 0 to 3 and 3 to 6, that share chain[3]. Four steps of
  // 0.25 s reach progress 0.5 at seen[1] and 1 at seen[3].
  std::vector<Vector3> chain = {{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}, {5, -2, 0}, {7, -2, 0}, {8, 0, 1}};
  runner().MoveBezier(o, chain, 1);
  std::vector<Vector3> seen;
  for (int i = 0; i < 4; ++i) {
    Step(1, 0.25f);
    seen.push_back(o.transform().position());
  }
  EXPECT_EQ(seen[1], chain[3]) << "half way: the first segment's end";
  EXPECT_EQ(seen[3], chain[6]);
  EXPECT_EQ(tween::BezierChainPoint(chain, 0), chain[0]);
  EXPECT_EQ(tween::BezierChainPoint({{1, 1, 1}, {2, 2, 2}}, 0.5f), Vector3(1, 1, 1)) << "not a chain";
}

TEST_F(TweenTest, PauseResumePingPongAndScaledTime) {
  std::vector<float> values;
  int done = 0;
  // One ping-pong loop is the way there and back, so completion comes after 2 s of running time.
  auto& t = runner().Value(0, 1, 1).SetLoopPingPong(1).SetOnUpdate([&](float v) { values.push_back(v); }).SetOnComplete([&] {
    ++done;
  });
  int id = t.id();
  Step(2, 0.25f);
  EXPECT_FLOAT_EQ(values.back(), 0.5f);
  EXPECT_TRUE(runner().Pause(id));
  // Pausing what is already paused reports false, as does a second resume.
  EXPECT_FALSE(runner().Pause(id));
  Step(2, 0.25f);
  EXPECT_EQ(values.size(), 2u);
  EXPECT_TRUE(runner().Resume(id));
  EXPECT_FALSE(runner().Resume(id));
  world().time().SetScale(0);
  Step(2, 0.25f);
  EXPECT_EQ(values.size(), 2u) << "scaled time stands still";
  world().time().SetScale(1);
  Step(2, 0.25f);  // the end of the way there
  EXPECT_FLOAT_EQ(values.back(), 1);
  Step(2, 0.25f);
  EXPECT_FLOAT_EQ(values.back(), 0.5f) << "on its way back";
  EXPECT_EQ(done, 0);
  // Paused and zero-scale steps do not count: four running pairs of 0.25 s add up to the 2 s.
  Step(2, 0.25f);
  EXPECT_FLOAT_EQ(values.back(), 0);
  EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, AlphaPrefersTheCanvasGroupAndDestroyedTargetsDropQuietly) {
  SceneObject& o = SceneObject::CreateWithRect("Panel");
  auto& g = o.AddComponent<engine::CanvasGroup>();
  g.alpha = 0;
  bool done = false;
  runner().Alpha(o, 1, 0.5f).SetOnComplete([&] { done = true; });
  Step(1, 0.25f);
  EXPECT_FLOAT_EQ(g.alpha, 0.5f);
  // Destroyed half way through the tween; g dies with its object and must not be read after this.
  engine::DestroyNow(o);
  // One more second is well past the 0.25 s that were left, so a surviving tween would have
  // completed.
  Step(4, 0.25f);
  EXPECT_FALSE(done);
  EXPECT_EQ(runner().count(), 0u);
}

}  // namespace
