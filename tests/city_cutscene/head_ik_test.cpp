/*
 * Drives the head-turning component by hand, with no world steps, and checks how a target's angle
 * is shared out. Make builds a fresh character and target, Aim places the target, and Frames runs
 * the two animation hooks in their per-frame order. Results are read from the last turns, the
 * state and the bones themselves, so enough frames have to run for the smoothing to settle where
 * final angles matter. A last test covers the component that assigns spring chain roots by path.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "city/head_ik.h"
#include "engine/scene_object.h"
#include "engine_testing/testing.h"

namespace {

using engine::SceneObject;
using engine::Vector3;

constexpr float kPi = 3.14159265f;

// A character at the origin facing +z: optional waist at 1 m, neck at 1.5 m below it, and
// optional eyes 3 cm either side of the neck; a target 10 m away at `yaw` degrees (positive
// to the right), level with the neck's aim height.
class HeadIKTest : public engine::testing::WorldFixture {
 protected:
  // Bones are chained as root, waist if wanted, neck, then eyes. The neck is placed in world space
  // after it is parented, so it sits at 1.5 with or without the waist.
  HeadIK& Make(bool waist, bool eyes) {
    auto& root = SceneObject::Create("hero");
    ik = &root.AddComponent<HeadIK>();
    engine::Transform* parent = &root.transform();
    if (waist) {
      auto& w = SceneObject::Create("waist");
      w.transform().SetParent(parent, false);
      w.transform().SetLocalPosition({0, 1, 0});
      ik->WaistTransform = &w.transform();
      parent = &w.transform();
    }
    auto& neck = SceneObject::Create("neck");
    neck.transform().SetParent(parent, false);
    neck.transform().SetPosition({0, 1.5f, 0});
    ik->NeckTransform = &neck.transform();
    if (eyes) {
      for (float side : {-0.03f, 0.03f}) {
        auto& e = SceneObject::Create(side < 0 ? "eyeL" : "eyeR");
        e.transform().SetParent(&neck.transform(), false);
        e.transform().SetLocalPosition({side, 0.1f, 0.05f});
        (side < 0 ? ik->EyeLeftTransform : ik->EyeRightTransform) = &e.transform();
      }
    }
    target = &SceneObject::Create("target").transform();
    ik->Target = target;
    Aim(0);
    return *ik;
  }
  void Aim(float yaw) {
    const float r = yaw * kPi / 180;
    // The 0.15 matches the component's aim offset, so the aim is level and the neck pitch stays at
    // 0. At 30 degrees the target is at (5, 1.65, 8.66).
    target->SetPosition({10 * std::sin(r), 1.5f + 0.15f, 10 * std::cos(r)});
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      ik->BeforeAnimation();
      ik->AfterAnimation();
    }
  }
  HeadIK* ik = nullptr;
  engine::Transform* target = nullptr;
};

TEST_F(HeadIKTest, TurnsSplitAndEyeShareOnceSettled) {
  struct Case {
    const char* what;
    bool waist, eyes;
    float yaw;
    float waistYaw, neckYaw, eyeYaw;
    bool out;
  } cases[] = {
      {"straight ahead turns nothing", false, true, 0, 0, 0, 0, false},
      {"70 degrees: the neck stops at 60, the eyes 5 further", false, true, 70, 0, 60, 5, false},
      {"a waist takes 15 of 40", true, false, 40, 15, 25, 0, false},
      {"a waist takes -10 alone", true, false, -10, -10, 0, 0, false},
      {"to the left the neck stops at -60", false, true, -70, 0, -60, -5, false},
  };
  for (const auto& c : cases) {
    Make(c.waist, c.eyes);
    Aim(c.yaw);
    // After 400 frames 0.95^400 of the turn is left, about one part in a billion.
    Frames(400);
    const auto& t = ik->lastTurns();
    EXPECT_NEAR(t.waistYaw, c.waistYaw, 0.05f) << c.what;
    EXPECT_NEAR(t.neckYaw, c.neckYaw, 0.05f) << c.what;
    EXPECT_NEAR(t.neckPitch, 0, 0.05f) << c.what;
    if (c.eyes) {
      // Each eye sits 3 cm off the middle, about 0.17 degrees as seen over 10 m, hence the wider
      // tolerance.
      EXPECT_NEAR(t.eyeYaw[0], c.eyeYaw, 0.25f) << c.what;
      EXPECT_NEAR(t.eyeYaw[1], c.eyeYaw, 0.25f) << c.what;
    }
    EXPECT_EQ(t.out, c.out) << c.what;
    // The bones turned by their shares: the neck faces the sum of the waist's and its own.
    EXPECT_NEAR(HeadIK::Yaw(ik->NeckTransform->forward(), Vector3::forward), c.waistYaw + c.neckYaw, 0.05f) << c.what;
    // The rows share one world, so the finished character goes before the next is built.
    engine::DestroyNow(ik->owner());
  }
}

TEST_F(HeadIKTest, OutOfRangeFallsBackAndTheRangeShrinksByTheMarginUntilBackInside) {
  Make(false, true);
  Aim(80);
  // One frame is enough, because the state follows the target's real angle and not the smoothed
  // one.
  Frames(1);
  EXPECT_TRUE(ik->lastTurns().out);
  EXPECT_FALSE(ik->lastTurns().eyes);  // the eyes keep the animated pose
  EXPECT_EQ(ik->offsetRot(), 0);       // from no state nothing changes
  Aim(30);
  Frames(1);
  EXPECT_EQ(ik->currentState(), HeadIK::ETargetState::ETS_In);
  // Leaving the range from inside takes 10 off it: the limit falls from 75 to 65, so a target near
  // the edge does not flip the state back and forth.
  Aim(80);
  Frames(1);
  EXPECT_EQ(ik->offsetRot(), 10);
  // 70 would be inside 60 + 15, but now the range ends at 50 + 15.
  Aim(70);
  Frames(1);
  EXPECT_EQ(ik->currentState(), HeadIK::ETargetState::ETS_Out);
  EXPECT_EQ(ik->offsetRot(), 10);
  Aim(60);
  Frames(1);
  EXPECT_EQ(ik->currentState(), HeadIK::ETargetState::ETS_In);
  EXPECT_EQ(ik->offsetRot(), 0);
}

TEST_F(HeadIKTest, SmoothingClosesAbout79PercentInOneSecondAt30Fps) {
  Make(false, false);
  Aim(30);
  Frames(30);
  // The aim keeps its length of 10, as the smoothed direction moves from forward towards this very
  // vector; normalising it would spoil the ratio.
  const Vector3 dir = target->position() - Vector3(0, 0.15f, 0) - ik->NeckTransform->position();
  const float closed = (ik->currentNeckDir() - Vector3::forward).magnitude() / (dir - Vector3::forward).magnitude();
  EXPECT_NEAR(closed, 1 - std::pow(0.95f, 30.0f), 1e-4f);
  EXPECT_NEAR(closed, 0.785f, 0.001f);
}

TEST_F(HeadIKTest, NothingTurnsWithoutANeckOrTargetAndDisablingRestoresTheRest) {
  Make(false, false);
  Aim(40);
  ik->Target = nullptr;
  Frames(5);
  EXPECT_EQ(ik->NeckTransform->localRotation(), engine::Quaternion::identity);
  ik->Target = target;
  Frames(50);
  EXPECT_NE(ik->NeckTransform->localRotation(), engine::Quaternion::identity);
  ik->SetEnabled(false);
  EXPECT_EQ(ik->NeckTransform->localRotation(), engine::Quaternion::identity);
}

TEST_F(HeadIKTest, SpringChainRootsFollowTheirPathsAndShortPathListsAreGuarded) {
  auto& model = SceneObject::Create("model");
  auto& hip = SceneObject::Create("hip");
  hip.transform().SetParent(&model.transform(), false);
  auto& tail = SceneObject::Create("tail");
  tail.transform().SetParent(&hip.transform(), false);
  auto& holder = SceneObject::Create("chains");
  auto& a = holder.AddComponent<sequence::SpringChain>();
  auto& b = holder.AddComponent<sequence::SpringChain>();
  auto& c = holder.AddComponent<sequence::SpringChain>();
  c.rootBone = &hip.transform();
  auto& cfg = holder.AddComponent<SpringChainConfig>();
  cfg.springChainArray = {&a, &b, &c};
  cfg.transfromPathArray = {"hip/tail", "hip/nothing"};
  cfg.ApplyConfig(&model.transform());
  // The second call must change nothing and add no second warning. The path that finds no bone
  // leaves its root null without a warning of its own.
  cfg.ApplyConfig(&model.transform());
  EXPECT_EQ(a.rootBone.get(), &tail.transform());
  EXPECT_EQ(b.rootBone.get(), nullptr);
  EXPECT_EQ(c.rootBone.get(), &hip.transform());  // no path: kept
  EXPECT_EQ(console().Texts(engine::Channel::Warning).size(), 1u);
  EXPECT_TRUE(console().Has(engine::Channel::Warning, "2 paths for 3 chains"));
}

}  // namespace
