/*
 * Drives projectiles and beams frame by frame and checks where they are and when they go away.
 * Most tests take a view from the fixture's factory, give it a simulation effect with target,
 * speed and gravity, and advance time with Step(frames, seconds); shuttles and beams start from
 * one factory call instead. An object disappears a frame after its time is passed, so the tests
 * step once more before they expect it gone. The test owns the effect it hands to a view and keeps
 * it in scope while the flight is stepped.
 */
#include <cmath>

#include "effects_fixture.h"

namespace effects_test {
namespace {

using Quarrin::EffectType;

class ProjectileTest : public EffectsFixture {
 protected:
  // The cast is unchecked, so it is right only for views spawned with EffectType::BALLISTIC.
  BallisticObject* Ballistic(Quarrin::IEffectObject* o) { return static_cast<BallisticObject*>(o); }
  // Builds a curve effect and starts the view on it with a flight time of one second. The view is
  // given a raw pointer, so the caller has to hold the returned unique_ptr for as long as frames
  // are stepped. Index, total and target are filled in before SetEffect, so the view starts with
  // complete data. A total above zero is what turns isRandom on.
  std::unique_ptr<Quarrin::BezierBallisticEffect> Curve(Quarrin::IEffectObject* view, TestView& from, Vector3 to,
                                                        int32_t index, int32_t total) {
    auto e = std::make_unique<Quarrin::BezierBallisticEffect>(&from, view, nullptr,
                                                              Quarrin::Vector3(F(to.x), F(to.y), F(to.z)), nullptr,
                                                              false, false, false, 10);
    e->targetPos = Quarrin::Vector3(F(to.x), F(to.y), F(to.z));
    e->isRandom = total > 0;
    e->index = index;
    e->total = total;
    view->totalTime(F(1));
    view->SetEffect(e.get());
    return e;
  }
};

// The target is sqrt(101) = 10.05 away, so at speed 10 the flight takes 1.005 s, and 30 ms less
// gives about 0.975 s.
TEST_F(ProjectileTest, WithoutGravityItFliesStraightUntilItsTimeLessThirtyMilliseconds) {
  TestView from;
  from.Place(0, 0, 0);
  auto* view = factory->SpawnEffect(EffectType::BALLISTIC, kArrow);
  auto flight = Flight(view, from, {10, 1, 0}, 10, 0, 1);
  Step(1, 0.25f);
  BallisticObject* b = Ballistic(view);
  ASSERT_TRUE(b->transform);
  EXPECT_FALSE(b->parabola);
  // From the performer's ground point (the offset's height is not used), aimed at the target.
  EXPECT_EQ(b->m_SelfPos, Vector3(0, 0, 0));
  const Vector3 dir = Vector3(10, 1, 0).normalized();
  // One frame of 0.25 s at speed 10 covers 2.5 units; after three frames it is 7.5.
  EXPECT_NEAR(Vector3::Distance(b->transform->position(), dir * 2.5f), 0, 1e-4);
  Step(2, 0.25f);
  EXPECT_NEAR(Vector3::Distance(b->transform->position(), dir * 7.5f), 0, 1e-4);
  EXPECT_TRUE(b->live());  // 0.75 s of 0.97
  Step(1, 0.25f);          // 1 s: past 0.97, the despawn is asked for
  EXPECT_TRUE(b->live());
  Step(1, 0.25f);
  EXPECT_FALSE(b->live());
  EXPECT_EQ(Spawned("Arrow"), 0);
}

// Ten units at speed 5 take 2 s, so the climb lasts 1 s. Gravity 9.8 then needs a launch speed of
// 9.8 upwards, and the top lies 9.8 / 2 = 4.9 above the start height of 2.
TEST_F(ProjectileTest, AParabolaOfTenAtSpeedFiveTakesOneSecondUpAndOneDown) {
  TestView from;
  from.Place(0, 0, 0);
  auto* view = factory->SpawnEffect(EffectType::BALLISTIC, kArrow);
  auto flight = Flight(view, from, {10, 0, 0}, 5, 9.8, 2);
  Step(1, 0.01f);
  BallisticObject* b = Ballistic(view);
  ASSERT_TRUE(b->parabola);
  EXPECT_EQ(b->m_SelfPos, Vector3(0, 2, 0));
  EXPECT_EQ(b->m_targetPos, Vector3(10, 2, 0));
  EXPECT_NEAR(b->verticalSpeed, 9.8f, 1e-3);  // 9.8 in fixed point
  // atan(9.8 / 5) is 62.97 degrees. The pitch falls to zero over the one second of climb, so the
  // turning speed per second equals the angle itself.
  EXPECT_NEAR(b->angle, 62.97f, 0.01f);
  EXPECT_NEAR(b->angleSpeed, b->angle, 1e-4);
  // Pitched up at launch...
  const Vector3 f0 = b->transform->forward();
  EXPECT_GT(f0.y, 0.8f);
  // ...at the top after 1 s, pitched down near the end.
  Step(99, 0.01f);
  EXPECT_NEAR(b->transform->position().x, 5, 0.05f);
  EXPECT_NEAR(b->transform->position().y, 2 + 4.9f, 0.1f);
  Step(98, 0.01f);
  EXPECT_NEAR(b->transform->position().x, 9.9f, 0.05f);
  EXPECT_LT(b->transform->forward().y, -0.8f);
  Step(5, 0.01f);
  EXPECT_FALSE(b->live());
}

// A flight with speed 0 has no finite duration. The object must drop out of updating in its first
// frame and come back from the pool with nothing left over that would stop the next flight.
TEST_F(ProjectileTest, SpeedZeroReleasesAtOnceAndTheObjectFliesNextTime) {
  TestView from;
  auto* view = factory->SpawnEffect(EffectType::BALLISTIC, kArrow);
  auto stuck = Flight(view, from, {10, 0, 0}, 0, 9.8, 1);
  Step(1, 0.1f);
  EXPECT_FALSE(Ballistic(view)->needUpdate());
  Step(1, 0.1f);
  EXPECT_FALSE(Ballistic(view)->live());
  EXPECT_EQ(Spawned("Arrow"), 0);
  view->Over(false);  // the simulation lets go: back to the queue
  auto* again = factory->SpawnEffect(EffectType::BALLISTIC, kArrow);
  // The queue has to hand out the same object again, otherwise the checks below would say nothing
  // about reuse.
  ASSERT_EQ(again, view);
  auto flight = Flight(again, from, {10, 0, 0}, 5, 9.8, 2);
  Step(1, 0.1f);
  EXPECT_TRUE(Ballistic(again)->needUpdate());
  EXPECT_TRUE(Ballistic(again)->live());
  EXPECT_EQ(factory->updateCount(), 1u);
}

// Checks the first inner control point of the curve against the formula for a fan. With a distance
// of 10 and an attack range of 5, r is 2: index 1 of 3 shifts sideways by |3 - 0.5| = 2.5 and
// rises by 2 x 2 + 1 = 5, while index 0 of 3 shifts by 0.5 and rises by 4.
TEST_F(ProjectileTest, FansSpreadByIndexAndLiftTheMiddleOne) {
  TestView from;
  from.Place(0, 0, 0);
  from.attackRange = F(5);
  struct Case {
    int32_t index, total;
    float extraLift;
  };
  // A single curve (0 of 1) gets no extra lift; only the middle one of three does.
  const Case cases[] = {{0, 3, 0}, {1, 3, 1}, {2, 3, 0}, {0, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.index) + " of " + std::to_string(c.total));
    auto* view = factory->SpawnEffect(EffectType::BEZIRE, kArrow);
    auto curve = Curve(view, from, {0, 0, 10}, c.index, c.total);
    Step(1, 0.01f);
    auto* z = static_cast<BezierObject*>(view);
    ASSERT_TRUE(z->live());
    const Vector3 start = z->path[0];
    const Vector3 end = z->path[3];
    const float d = Vector3::Distance(start, end);
    const Vector3 dir = (end - start).normalized();
    const float r = d / 5;
    const Vector3 straight = start + dir * (d * 0.3f);
    EXPECT_NEAR(z->path[1].y - straight.y, 2 * r + c.extraLift, 1e-4);
    const float lateral = std::fabs(z->path[1].x - straight.x);
    EXPECT_NEAR(lateral, std::fabs(1.5f * r * c.index - 1.5f * r / c.total * 0.5f), 1e-4);
    view->Over(false);
    // With the frame above this makes 1.11 s, past the one second set in Curve, so the object is
    // gone before the next case spawns its own.
    Step(110, 0.01f);
    EXPECT_FALSE(z->live());
  }
}

// The spread is scaled by distance over attack range, which a range of zero would turn into a
// division by zero. The control point must stay on the straight line, 30% of the way along.
TEST_F(ProjectileTest, AFanWithoutAttackRangeHasNoSpread) {
  TestView from;
  from.attackRange = Fix::Zero;
  auto* view = factory->SpawnEffect(EffectType::BEZIRE, kArrow);
  auto curve = Curve(view, from, {0, 0, 10}, 0, 1);
  Step(1, 0.01f);
  auto* z = static_cast<BezierObject*>(view);
  ASSERT_TRUE(z->live());
  const Vector3 straight = z->path[0] + (z->path[3] - z->path[0]) * 0.3f;
  EXPECT_NEAR(Vector3::Distance(z->path[1], straight), 0, 1e-4);
}

TEST_F(ProjectileTest, AShuttleFliesTwoSecondsOutAndTwoBack) {
  TestView unit;
  unit.Place(0, 0, 0);
  factory->SpawnShuttleEffect(&unit, Quarrin::Vector2(F(20), Fix::Zero), kBlade, 10);
  // Looks the shuttle up anew on each call. The fallback (-1, -1, -1) equals none of the expected
  // positions, so a missing shuttle fails the comparison.
  auto at = [&] {
    for (auto* o : factory->updateObjects)
      if (auto* s = dynamic_cast<ShuttleBallisticObj*>(o)) return s->transform->position();
    return Vector3(-1, -1, -1);
  };
  Step(4, 0.25f);
  EXPECT_EQ(at(), Vector3(10, 0, 0));
  Step(4, 0.25f);
  EXPECT_EQ(at(), Vector3(20, 0, 0));
  Step(4, 0.25f);
  EXPECT_EQ(at(), Vector3(10, 0, 0));
  // Fifteen frames make 3.75 s of the 4 s trip, so it is still live; two more make 4.25 s.
  Step(3, 0.25f);
  EXPECT_EQ(factory->liveCount(EffectType::SHUTTLE_BALLISTIC), 1);
  Step(2, 0.25f);
  EXPECT_EQ(factory->liveCount(EffectType::SHUTTLE_BALLISTIC), 0);
  EXPECT_EQ(Spawned("Arrow"), 0);
  // Speed 0 never starts.
  factory->SpawnShuttleEffect(&unit, Quarrin::Vector2(F(20), Fix::Zero), kBlade, 0);
  Step(2, 0.25f);
  EXPECT_EQ(factory->liveCount(EffectType::SHUTTLE_BALLISTIC), 0);
}

TEST_F(ProjectileTest, ABeamLastsHalfASecondOrItsRowsLifetime) {
  TestView from, to;
  from.withWeapon = true;
  from.Place(0, 0, 0);
  to.Place(5, 0, 0);
  struct Case {
    int32_t id;
    int framesLive;
  };
  // Quarter-second frames: 0.5 s is passed in the third, 1.2 s in the fifth.
  for (const Case c : {Case{kBeam, 3}, Case{kLongBeam, 5}}) {
    SCOPED_TRACE(c.id);
    // The target comes first and the source second, so line point 0 below belongs to from and
    // point 1 to to.
    factory->SpawnLaserEffect(&to, &from, c.id, kHit);
    Step(1, 0.25f);
    LaserEffectObject* laser = nullptr;
    for (auto* o : factory->updateObjects)
      if (auto* l = dynamic_cast<LaserEffectObject*>(o)) laser = l;
    ASSERT_NE(laser, nullptr);
    ASSERT_TRUE(laser->line);
    EXPECT_EQ(laser->line->GetPosition(0), Vector3(0, 1.5f, 0));
    EXPECT_EQ(laser->line->GetPosition(1), Vector3(5, 1, 0));
    // For the half-second beam this reaches 0.75 s. The time is already passed, but the beam still
    // counts as live until the next frame.
    Step(c.framesLive - 1, 0.25f);
    EXPECT_EQ(factory->liveCount(EffectType::LASER), 1);
    Step(1, 0.25f);
    EXPECT_EQ(factory->liveCount(EffectType::LASER), 0);
  }
  // Id 0 or a row without a template: nothing stays.
  factory->SpawnLaserEffect(&to, &from, 0, 0);
  factory->SpawnLaserEffect(&to, &from, kNoTemplate, 0);
  Step(2, 0.25f);
  EXPECT_EQ(factory->liveCount(EffectType::LASER), 0);
}

}  // namespace
}  // namespace effects_test
