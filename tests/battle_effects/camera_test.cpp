/*
 * Moves a battle camera over a flat ground and checks where it ends up. Drags and pinches go in
 * through the controller or straight to the mover, and the tests compare the ground points under
 * given screen points before and after. The glide, the lift back and the following advance with
 * world steps, while the shake is stepped by hand with a seeded random source so that its runs
 * repeat. Heights are bounded at 45 and 69, which several of the numbers rely on.
 */
#include <cmath>

#include "battle_view/camera/battle_camera.h"
#include "engine/camera.h"
#include "engine/random.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine_testing/testing.h"

namespace {

using engine::Vector3;
using State = BattleCameraController::State;

// The pointers are borrowed from objects of the world and are valid only between SetUp and
// TearDown.
class CameraTest : public engine::testing::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    auto& camObj = engine::SceneObject::Create("BattleCamera");
    camObj.SetTag("MainCamera");
    cam = &camObj.AddComponent<engine::Camera>();
    cam->fieldOfView = 30;
    Place({0, 50, -30}, 55);
    rig = &engine::SceneObject::Create("CameraRig");
    ground = &engine::SceneObject::Create("Ground");
    // Added before the controller's Init, which works with the mover on its own object.
    move = &rig->AddComponent<CameraMovements3>();
    controller = &rig->AddComponent<BattleCameraController>();
    controller->Init(*cam, *ground);
  }
  // The pitch is in degrees, with no yaw or roll. From height 50 at 55 degrees the view centre
  // meets height 0 about 35 units ahead, so a camera at z -30 looks at a z of about 5.
  void Place(Vector3 p, float pitch) {
    cam->transform().SetPosition(p);
    cam->transform().SetEulerAngles({pitch, 0, 0});
  }
  Vector3 Centre() const {
    const engine::Rect r = cam->pixelRect();
    return {r.width * 0.5f, r.height * 0.5f, 0};
  }
  static void ExpectNear(Vector3 a, Vector3 b, float tol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
  }
  engine::Camera* cam = nullptr;
  engine::SceneObject* rig = nullptr;
  engine::SceneObject* ground = nullptr;
  CameraMovements3* move = nullptr;
  BattleCameraController* controller = nullptr;
};

TEST_F(CameraTest, TheGroundUnderTheFingerFollowsTheDrag) {
  struct Case {
    float dx, dy;
  };
  for (const Case c : {Case{100, 0}, Case{0, 100}, Case{-50, 30}, Case{-200, -120}}) {
    SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
    Place({0, 50, -30}, 55);
    const Vector3 s0 = Centre();
    const Vector3 s1 = s0 + Vector3(c.dx, c.dy, 0);
    // The ground point under the finger at the start. After the drag the same point must lie under
    // the finger's new place, whatever the direction.
    const Vector3 grabbed = move->GetHitWorldPos(s0);
    const float height = cam->transform().position().y;
    controller->OnDrag(State::Started, {s0.x, s0.y}, {s0.x, s0.y});
    controller->OnDrag(State::InProgress, {s0.x, s0.y}, {s1.x, s1.y});
    ExpectNear(move->GetHitWorldPos(s1), grabbed, 1e-2f);
    EXPECT_EQ(cam->transform().position().y, height);  // the height is never dragged
    controller->OnDrag(State::Ended, {s0.x, s0.y}, {s1.x, s1.y});
    EXPECT_FALSE(controller->m_Draging);
  }
}

TEST_F(CameraTest, APinchOfTenMovesTwoUnitsAlongTheViewUnlessThatLeavesTheHeights) {
  const Vector3 before = cam->transform().position();
  const Vector3 forward = cam->transform().forward();
  controller->OnPinch(State::Started, 0);
  controller->OnPinch(State::InProgress, 10);
  // A pinch of 10 gives 2 units, that is 0.2 for each unit of pinch, along the view and not
  // straight down.
  ExpectNear(cam->transform().position(), before + forward * 2, 1e-4f);
  // Near the bottom a step down is refused.
  Place({0, 45.5f, -30}, 55);
  // At 55 degrees 2 units along the view lower the camera by about 1.64, from 45.5 to 43.86, which
  // is below 45. The whole step is refused, not cut short at the limit.
  controller->OnPinch(State::InProgress, 10);
  EXPECT_EQ(cam->transform().position(), Vector3(0, 45.5f, -30));
  controller->OnPinch(State::Ended, 0);
  EXPECT_FALSE(controller->pinching);
}

TEST_F(CameraTest, AnyDragKeepsTheViewCentreInsideTheWorldBox) {
  move->SetCameraLimit(Vector3(-40, 0, -30), Vector3(40, 0, 30));
  engine::Random rnd(17);
  // The camera is not put back between rounds, so the drags add up and keep pushing it against the
  // edges. The fixed seed makes a failing round repeatable.
  for (int i = 0; i < 200; ++i) {
    const Vector3 s0(rnd.Float(0, Centre().x * 2), rnd.Float(0, Centre().y * 2), 0);
    const Vector3 s1(rnd.Float(0, Centre().x * 2), rnd.Float(0, Centre().y * 2), 0);
    move->BeginDrag(s0);
    move->DoDrag(s1);
    move->EndDrag(s1);
    // The limit applies to the ground point at the view centre, not to the camera's own position;
    // the small slack covers rounding.
    const Vector3 c = move->GetCenterWorldPos();
    ASSERT_GE(c.x, -40 - 1e-2f) << i;
    ASSERT_LE(c.x, 40 + 1e-2f) << i;
    ASSERT_GE(c.z, -30 - 1e-2f) << i;
    ASSERT_LE(c.z, 30 + 1e-2f) << i;
  }
}

TEST_F(CameraTest, AQuickReleaseGlidesForOneSecondTowardThreeStepsAhead) {
  move->dragEndTween = true;
  int ends = 0;
  move->OnMoveEnd = [&] { ++ends; };
  // 5 px: no glide.
  const Vector3 a = Centre();
  move->BeginDrag(a);
  move->DoDrag(a + Vector3(40, 0, 0));
  // The last drag point was at 40, so the release at 45 moves 5 px. The end callback comes at once
  // because there is no glide to wait for.
  move->EndDrag(a + Vector3(45, 0, 0));
  EXPECT_FALSE(move->moving());
  EXPECT_EQ(ends, 1);
  // 6 px: the point 3 steps back from the centre comes to the centre in 1 s.
  move->BeginDrag(a);
  move->DoDrag(a + Vector3(40, 0, 0));
  const engine::Rect r = cam->pixelRect();
  // Halved in whole pixels: a width of 1281 would give 640, not 640.5.
  const Vector3 c(static_cast<float>(static_cast<int>(r.width) / 2), static_cast<float>(static_cast<int>(r.height) / 2), 0);
  // Where the glide goes is measured after the last drag step.
  move->DoDrag(a + Vector3(46, 0, 0));
  const Vector3 goal = move->GetHitWorldPos(c - Vector3(6, 0, 0) * 3);
  // The drag to 46 also moved the last point there. It is set back to 40 so that the release still
  // shows 6 px, without moving the camera after the goal was measured.
  move->screenLast = a + Vector3(40, 0, 0);
  move->EndDrag(a + Vector3(46, 0, 0));
  EXPECT_TRUE(move->moving());
  // 15 steps of 1/30 s are half a second, so the glide is still running; 16 more make about 1.03
  // s, just past its end.
  Step(15, 1.0f / 30);
  EXPECT_TRUE(move->moving());
  Step(16, 1.0f / 30);
  EXPECT_FALSE(move->moving());
  EXPECT_EQ(ends, 2);
  ExpectNear(move->GetCenterWorldPos(), goal, 0.05f);
}

TEST_F(CameraTest, TheLiftBackStopsAtTheTopInsteadOfStallingBelowIt) {
  // 2.8 units up a step: 60 → 62.8 → 65.6 → 68.4, then done.
  const float pitch = static_cast<float>(std::asin(0.8) * 180 / 3.14159265358979);
  // This pitch has a sine of 0.8, so a rise of 2.8 means 3.5 units back along the view.
  Place({0, 60, -30}, pitch);
  controller->BeginBattle();
  Step(3);
  EXPECT_NEAR(cam->transform().position().y, 68.4f, 1e-3f);
  Step(1);
  EXPECT_FALSE(controller->movingBack());
  // From 66.5 a whole step would pass 69: the last step stops at 69 and the lift ends.
  Place({0, 66.5f, -30}, pitch);
  controller->BeginBattle();
  // 66.5 + 2.8 would be 69.3, so this single step is cut to end at 69.
  Step(1);
  EXPECT_NEAR(cam->transform().position().y, 69, 1e-4f);
  EXPECT_FALSE(controller->movingBack());
  // Already high: nothing to lift.
  controller->BeginBattle();
  EXPECT_FALSE(controller->movingBack());
}

TEST_F(CameraTest, ShakeLevelThreeJittersTheMinEdgesAndEndsAtTheWholeView) {
  ShakeCamera& shake = cam->owner().AddComponent<ShakeCamera>();
  engine::Random rnd(5);
  shake.Request(3, 1);
  float lo = 1, hi = -1;
  int jitters = 0;
  engine::Rect last = cam->viewport;
  // 58 steps of 1/60 s are about 0.97 s, just short of the requested second. The five steps after
  // the loop carry the shake past its end.
  for (int i = 0; i < 58; ++i) {
    shake.Step(1.0f / 60, rnd);
    const engine::Rect v = cam->viewport;
    lo = std::min({lo, v.xMin(), v.yMin()});
    hi = std::max({hi, v.xMin(), v.yMin()});
    // The far edges stay at 1 while the near ones move, so the view changes size and is not merely
    // shifted.
    EXPECT_NEAR(v.xMax(), 1, 1e-6f);
    EXPECT_NEAR(v.yMax(), 1, 1e-6f);
    jitters += v == last ? 0 : 1;
    last = v;
  }
  EXPECT_GE(lo, -0.005f);
  EXPECT_LE(hi, 0.01f);
  // These two checks make sure that the jitter really goes both ways; a viewport that stood still
  // would meet the outer bounds too.
  EXPECT_LT(lo, 0);
  EXPECT_GT(hi, 0.005f);
  EXPECT_GE(jitters, 25);  // about 45 a second, on 60 frames a second
  for (int i = 0; i < 5; ++i) shake.Step(1.0f / 60, rnd);
  EXPECT_EQ(cam->viewport, engine::Rect(0, 0, 1, 1));
}

TEST_F(CameraTest, AFirstShortShakeLastsTheInitialTimeAndALaterOneItsOwn) {
  ShakeCamera& shake = cam->owner().AddComponent<ShakeCamera>();
  engine::Random rnd(1);
  shake.Request(3, 0.1f);
  // The shake starts with 0.2 s on its clock, and a request only ever lengthens it, so 0.1 s
  // changes nothing.
  EXPECT_FLOAT_EQ(shake.shakeTime, 0.2f);
  // 0.0625 is exact in binary. Three steps make 0.1875 s, still under 0.2, and the fourth reaches
  // 0.25. With the clock run down, the next request for 0.1 s counts in full.
  for (int i = 0; i < 3; ++i) shake.Step(0.0625f, rnd);
  EXPECT_GT(shake.shakeTime, 0);
  shake.Step(0.0625f, rnd);
  EXPECT_LE(shake.shakeTime, 0);
  shake.Request(3, 0.1f);
  EXPECT_FLOAT_EQ(shake.shakeTime, 0.1f);
}

TEST_F(CameraTest, AFollowedTargetInTheMiddleOfTheViewDoesNotMoveTheCamera) {
  auto& group = engine::SceneObject::Create("Group");
  const Vector3 centre = move->GetCenterWorldPos();
  group.transform().SetPosition(centre + Vector3(2, 0, 0));
  controller->Follow(true, &group.transform());
  const Vector3 before = cam->transform().position();
  Step(5);
  EXPECT_EQ(cam->transform().position(), before);
  // Far to the right: 5 % of the way a frame, at the same height.
  group.transform().SetPosition(centre + Vector3(60, 0, 0));
  Step(1);
  const Vector3 after = cam->transform().position();
  // 5 % of 60 units is a move of 3 along x.
  EXPECT_NEAR(after.x - before.x, 0.05f * 60, 0.05f);
  EXPECT_EQ(after.y, before.y);
  // The target is still far to the right, so a camera that stays put shows that following has
  // ended.
  controller->Follow(false, nullptr);
  Step(1);
  EXPECT_EQ(cam->transform().position(), after);
}

}  // namespace
