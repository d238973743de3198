#include "fixture.h"

namespace entities_test {
namespace {

using engine::Quaternion;
using engine::Vector3;
using E = GameEventTypes;

class MovementTest : public EntityFixture {
 protected:
  TestKind& Mover(int64_t id, Vector3 at = {}) {
    TestKind::model = nullptr;
    return ReadyEntity(Object(id), at);
  }
};

TEST_F(MovementTest, RunArrivesWithinItsThresholdWithoutOvershoot) {
  struct Case {
    const char* what;
    Vector3 start;
    bool toEntity;
    float arriveBelow;
  };
  const Case cases[] = {{"to a point", {0, 0, 0}, false, 0.1f}, {"to an entity", {0, 0, 0}, true, 2.0f}};
  int64_t id = 1;
  for (const Case& c : cases) {
    auto& e = Mover(++id, c.start);
    auto& target = Mover(++id, {10, 3, 0});  // height differences do not count
    if (c.toEntity) e.MoveTo(&target);
    else e.MoveTo(Vector3(10, 3, 0));
    auto* run = static_cast<EntityRunMovement*>(e.movementController()->Mode(MovementMode::Run));
    EXPECT_FALSE(run->reachDest);
    ASSERT_TRUE(StepUntil([&] { return run->reachDest; }, 200)) << c.what;
    Vector3 d = Vector3(10, 0, 0) - e.Position();
    d.y = 0;
    EXPECT_LT(d.magnitude(), c.arriveBelow) << c.what;
    EXPECT_GE(e.Position().x, c.toEntity ? 8.0f : 9.9f) << c.what;
    EXPECT_LE(e.Position().x, 10.0f) << c.what;  // never past
    EXPECT_EQ(Count(E::OnClickEntity), c.toEntity ? 1u : 0u) << c.what;
    events.clear();
  }
}

TEST_F(MovementTest, TheLastStepIsCutToTheRemainingDistance) {
  auto& e = Mover(1, {0, 0, 0});
  e.transform().SetPosition({9.95f, 0, 0});
  e.MoveTo(Vector3(10, 0, 0));
  Step(1, 0.1f);  // speed 10 x 0.1 s would be a whole unit
  EXPECT_NEAR(e.Position().x, 10.0f, 1e-5);
  EXPECT_TRUE(static_cast<EntityRunMovement*>(e.movementController()->Mode(MovementMode::Run))->reachDest);
  // A move to where it stands ends in the first step.
  e.MoveTo(e.Position());
  Step();
  EXPECT_TRUE(static_cast<EntityRunMovement*>(e.movementController()->Mode(MovementMode::Run))->reachDest);
}

TEST_F(MovementTest, ANinetyDegreeTurnAtFortyFiveDegreesASecondTakesTwoSeconds) {
  auto& e = Mover(1);
  EntityMovementController& c = *e.movementController();
  c.RotateImmediately(Quaternion::identity);
  c.Rotate(Quaternion::Euler(0, 90, 0), 45);
  Step(19, 0.1f);
  EXPECT_TRUE(c.rotating());
  EXPECT_NEAR(e.transform().eulerAngles().y, 85.5f, 0.5f);
  Step(1, 0.1f);
  EXPECT_FALSE(c.rotating());
  EXPECT_NEAR(Quaternion::Angle(e.Rotation(), Quaternion::Euler(0, 90, 0)), 0, 1e-3);
  // A turn to the rotation it has ends at the next step; a speed below 1 counts as 1.
  c.Rotate(e.Rotation(), 45);
  Step();
  EXPECT_FALSE(c.rotating());
  c.Rotate(Quaternion::Euler(0, 91, 0), 0.01f);
  Step(1, 0.5f);
  EXPECT_NEAR(e.transform().eulerAngles().y, 90.5f, 0.05f);
}

TEST_F(MovementTest, PlacingMovesTheAgentBelowThreeUnitsAndWarpsItFromThree) {
  auto& e = Mover(1);
  auto* agent = e.owner().GetComponent<engine::NavAgent>();
  ASSERT_NE(agent, nullptr);  // Run mode put the navigation agent in charge
  e.SetPosition({2.9f, 0, 0});
  EXPECT_EQ(agent->moveCount(), 1);
  EXPECT_EQ(agent->warpCount(), 0);
  e.SetPosition({5.9f, 0, 0});
  EXPECT_EQ(agent->warpCount(), 1);
  EXPECT_EQ(e.Position(), Vector3(5.9f, 0, 0));
}

TEST_F(MovementTest, ModeSwitchingRules) {
  auto& e = Mover(1);
  EntityMovementController& c = *e.movementController();
  EXPECT_FALSE(c.SetMode(MovementMode::Run));  // already current
  EXPECT_FALSE(c.SetMode(MovementMode::ServerAction));  // nothing in that slot
  EXPECT_EQ(c.CurrentMode(), MovementMode::Invalid);
  EXPECT_TRUE(c.SetMode(MovementMode::Rush));
  c.EnableMode(MovementMode::ServerAction);
  EXPECT_EQ(c.Mode(MovementMode::ServerAction), nullptr);
  // Rush takes the first destination only, at the "RushSpeed" (10 when missing), and falls back
  // to Run at the end.
  e.GetNetObject()->SetProperty("RushSpeed", engine::Value(20.0f));
  e.MoveTo(Vector3(4, 0, 0));
  e.MoveTo(Vector3(-4, 0, 0));
  Step(1, 0.1f);
  EXPECT_NEAR(e.Position().x, 2, 1e-4);
  Step(1, 0.1f);
  EXPECT_NEAR(e.Position().x, 4, 1e-4);
  EXPECT_EQ(c.CurrentMode(), MovementMode::Run);
  // Disabled Run: the end of a rush stays without a mode switch.
  EXPECT_TRUE(c.SetMode(MovementMode::Rush));
  c.DisableMode(MovementMode::Run);
  c.EnableMode(MovementMode::Run);  // a filled slot stays as it is, disabled
  e.MoveTo(Vector3(5, 0, 0));
  c.StopMove();
  EXPECT_EQ(c.CurrentMode(), MovementMode::Rush);
  EXPECT_FALSE(c.SetMode(MovementMode::Invalid));
  EXPECT_EQ(c.CurrentMode(), MovementMode::Invalid);
}

}  // namespace
}  // namespace entities_test
