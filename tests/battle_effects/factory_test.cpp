/*
 * Checks the factory's bookkeeping: which object comes from which queue, how many are live, and
 * what is left after units die, templates fail or the factory itself goes. A spawn only queues an
 * object, the next step starts it, and an ended one returns to its queue for reuse. Objects lost
 * or returned twice therefore show up in the made, live and update counts. Projectiles also need a
 * record from Flight, which each test holds while they fly.
 */
#include <typeinfo>

#include "effects_fixture.h"

namespace effects_test {
namespace {

using Quarrin::EffectType;

class FactoryTest : public EffectsFixture {};

TEST_F(FactoryTest, EveryTypeHandsOutItsOwnClassFromItsOwnQueue) {
  struct Case {
    EffectType type;
    // A reference, because type_info can't be copied.
    const std::type_info& cls;
  };
  const Case cases[] = {
      {EffectType::BALLISTIC, typeid(BallisticObject)},
      {EffectType::BEZIRE, typeid(BezierObject)},
      {EffectType::REBOUND_BALLISTIC, typeid(ReboundBallisticObject)},
      {EffectType::SHUTTLE_BALLISTIC, typeid(ShuttleBallisticObj)},
      {EffectType::BUFF, typeid(BuffEffectObject)},
      {EffectType::WORLD, typeid(WorldEffectObject)},
      {EffectType::BIND, typeid(BindEffectObject)},
      {EffectType::MATERIAL, typeid(MaterialEffectObject)},
      {EffectType::CHANGE_METARIAL_ALPHA, typeid(ChangeMaterialAlphaEffectObj)},
      {EffectType::FLOAT_TEXT, typeid(FloatTextEffectObject)},
      {EffectType::FLOAT_IMAGE, typeid(FloatTextEffectObject)},
      {EffectType::FACE_TO_CAMERA, typeid(FaceToCameraObject)},
      {EffectType::LASER, typeid(LaserEffectObject)},
      {EffectType::HIT, typeid(HitEffectObject)},
  };
  // Fourteen queues for thirteen classes: FLOAT_TEXT and FLOAT_IMAGE share a class but not a
  // queue.
  ASSERT_EQ(factory->objectsPools.size(), 14u);
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    auto* o = factory->SpawnEffect(c.type, 0);
    ASSERT_NE(o, nullptr);
    // typeid on the dereferenced pointer gives the class of the object itself, not that of the
    // interface.
    EXPECT_EQ(typeid(*o), c.cls);
    auto* b = static_cast<BattleEffectObject*>(o);
    EXPECT_EQ(b->type, c.type);
    EXPECT_EQ(b->pool, factory->objectsPools.at(c.type).get());
  }
  // A value without a queue gives null and leaves the factory as it was.
  EXPECT_EQ(factory->SpawnEffect(static_cast<EffectType>(14), 1), nullptr);
  EXPECT_EQ(factory->SpawnEffect(static_cast<EffectType>(-1), 1), nullptr);
  EXPECT_EQ(factory->owner().name(), "BattlePool");
}

TEST_F(FactoryTest, TwoShakesInOneFrameRunAtTheLaterLevelForTheLongerTime) {
  factory->ShakeCamera(2, 0.5f);
  factory->ShakeCamera(5, 0.2f);
  factory->Step(0.1f);
  ASSERT_TRUE(factory->shakeCamera);
  EXPECT_TRUE(factory->shakeCamera->isShake);
  EXPECT_EQ(factory->shakeCamera->shakeLv, 5.0f);
  // The level comes from the later call and the time from the longer one, so 0.4 s of the 0.5 are
  // left after this step.
  EXPECT_FLOAT_EQ(factory->shakeCamera->shakeTime, 0.5f - 0.1f);
  // It still shakes 0.4 s later, and the viewport is back once it is over.
  factory->Step(0.35f);
  // 0.4 - 0.35 leaves about 0.05 s, which the next step of 0.1 s uses up.
  EXPECT_GT(factory->shakeCamera->shakeTime, 0);
  factory->Step(0.1f);
  EXPECT_EQ(camera->viewport, engine::Rect(0, 0, 1, 1));
}

TEST_F(FactoryTest, WithNoEffectsOnlyTheShakeAdvances) {
  const float before = factory->shakeCamera->shakeTime;
  factory->ShakeCamera(3, 1);
  for (int i = 0; i < 10; ++i) factory->Step(0.05f);
  EXPECT_EQ(factory->madeCount(), 0);
  EXPECT_EQ(factory->updateCount(), 0u);
  EXPECT_EQ(factory->liveTotal(), 0);
  EXPECT_EQ(factory->pendingTimers(), 0u);
  // The shake may start with time on its clock, so the longer of that and the requested second
  // counts, less ten steps of 0.05 s.
  EXPECT_FLOAT_EQ(factory->shakeCamera->shakeTime, std::max(before, 1.0f) - 0.5f);
}

TEST_F(FactoryTest, HitsAreOnePerUnitUntilTheFirstUnloads) {
  TestView unit;
  unit.Place(1, 1);
  TestView dead;
  dead.SetIsAlive(false);
  // Three requests that must make nothing: effect id 0, a dead unit and no unit at all.
  factory->SpawnHitEffect(&unit, 0);
  factory->SpawnHitEffect(&dead, kHit);
  factory->SpawnHitEffect(nullptr, kHit);
  EXPECT_EQ(factory->madeCount(), 0);
  // A refused hit must leave the flag clear, or the unit could never take a hit again.
  EXPECT_FALSE(factory->HitFlag(&dead)->load());

  factory->SpawnHitEffect(&unit, kHit);
  factory->SpawnHitEffect(&unit, kHit);
  // The first hit sets the unit's flag, so the second is dropped before an object is taken for it.
  EXPECT_EQ(factory->madeCount(), 1);
  Step(1, 0.1f);
  EXPECT_EQ(factory->liveCount(EffectType::HIT), 1);
  // The row's lifetime is 0.5 s: only then is the next hit taken.
  Step(3, 0.1f);
  // Only 0.4 s have passed, so the first hit still holds the flag and this one is dropped. Three
  // more steps bring 0.7 s, past the lifetime of 0.5.
  factory->SpawnHitEffect(&unit, kHit);
  EXPECT_EQ(factory->liveCount(EffectType::HIT), 1);
  Step(3, 0.1f);
  EXPECT_EQ(factory->liveCount(EffectType::HIT), 0);
  EXPECT_FALSE(factory->HitFlag(&unit)->load());
  factory->SpawnHitEffect(&unit, kHit);
  Step(1, 0.1f);
  EXPECT_EQ(factory->liveCount(EffectType::HIT), 1);
  EXPECT_EQ(factory->madeCount(), 1);  // the pooled object came back
}

TEST_F(FactoryTest, ALoopingHitStopsWhenItUnloads) {
  TestView unit;
  factory->SpawnHitEffect(&unit, kLoopHit);
  Step(1, 0.1f);
  // Held so that the effect itself can be checked after its hit object is gone. With a lifetime of
  // 0 in its row it has to be stopped when the object unloads.
  auto playing = EffectManager::Find(kLoopHit);
  ASSERT_TRUE(playing);
  Step(2, 0.1f);
  EXPECT_EQ(factory->liveCount(EffectType::HIT), 0);
  EXPECT_TRUE(playing->Expired() || playing->IsStale());
}

TEST_F(FactoryTest, AReloadedReboundIsListedOnce) {
  TestView from, first, second;
  from.Place(0, 0);
  auto* view = factory->SpawnEffect(EffectType::REBOUND_BALLISTIC, kArrow);
  auto f1 = Flight(view, from, {10, 0, 0}, 10, 9.8, 1);
  Step(1, 0.1f);
  EXPECT_EQ(factory->updateCount(), 1u);
  // Together with the step before, this makes 1.1 s, just past the 1 s flight, so the object is
  // ready for its next leg.
  Step(10, 0.1f);
  // The next flight from the unit hit, on the same object.
  factory->ReloadEffect(view);
  first.Place(10, 0);
  auto f2 = Flight(view, first, {10, 0, 10}, 10, 9.8, 1);
  Step(1, 0.1f);
  // The object was already on the update list when it was reloaded. Listed a second time, it would
  // be stepped twice a frame.
  EXPECT_EQ(factory->updateCount(), 1u);
  EXPECT_EQ(Spawned("Arrow"), 1);
  view->Over(false);
  // 1.2 s, longer than the 1 s flight, before the list and the instance are expected to be gone.
  Step(12, 0.1f);
  EXPECT_EQ(factory->updateCount(), 0u);
  EXPECT_EQ(Spawned("Arrow"), 0);
  (void)second;
}

TEST_F(FactoryTest, ABoundUnitThatDiesThenALateOverPoolsTheObjectOnce) {
  TestView unit;
  auto* view = factory->SpawnBindEffect(&unit, kAura);
  Step(1, 0.1f);
  EXPECT_EQ(factory->liveCount(EffectType::BIND), 1);
  unit.RunDie();
  // The death returns the object at once, with no step needed.
  EXPECT_EQ(factory->liveCount(EffectType::BIND), 0);
  view->Over(false);
  Step(1, 0.1f);
  // Back once: the next two hand-outs get one object each (the one pooled, then a new one).
  TestView other;
  auto* next = factory->SpawnBindEffect(&other, kAura);
  auto* third = factory->SpawnBindEffect(&other, kAura);
  // Had the late Over returned the object a second time, both hand-outs would be the same object
  // and two units would share it.
  EXPECT_EQ(next, view);
  EXPECT_NE(third, view);
  Step(1, 0.1f);
  EXPECT_EQ(factory->liveCount(EffectType::BIND), 2);
  // The dead unit's callback of the old hand-out touches nothing now.
  unit.RunDie();
  Step(1, 0.1f);
  EXPECT_EQ(factory->liveCount(EffectType::BIND), 2);
  EXPECT_TRUE(static_cast<BattleEffectObject*>(next)->live());
}

TEST_F(FactoryTest, ClearRemovesEveryInstance) {
  TestView from;
  std::vector<std::unique_ptr<Quarrin::BallisticEffect>> flights;
  for (int i = 0; i < 3; ++i)
    flights.push_back(Flight(factory->SpawnEffect(EffectType::BALLISTIC, kArrow), from, {10, 0, 0}, 10, 0, 5));
  Step(1, 0.1f);
  EXPECT_EQ(Spawned("Arrow"), 3);
  // These references turn false when their object is destroyed, so they can be tested after Clear,
  // which a bare pointer would not allow.
  std::vector<engine::Ref<engine::Transform>> instances;
  for (auto* o : factory->updateObjects)
    if (auto* b = dynamic_cast<BallisticObject*>(o)) instances.emplace_back(b->transform);
  // Without this check the loop below could pass on an empty list.
  ASSERT_EQ(instances.size(), 3u);
  factory->Clear();
  EXPECT_FALSE(pool::PoolManager::Contains("Battle"));
  for (auto& r : instances) EXPECT_FALSE(r);
  Step(3, 0.1f);  // nothing of the factory runs any more
}

TEST_F(FactoryTest, ATemplateThatDoesNotLoadLogsOnceAndReleasesItsObjects) {
  TestView from;
  auto a = Flight(factory->SpawnEffect(EffectType::BALLISTIC, kNoTemplate), from, {5, 0, 0}, 10, 0, 1);
  auto b = Flight(factory->SpawnEffect(EffectType::BALLISTIC, kNoTemplate), from, {5, 0, 0}, 10, 0, 1);
  // There is no row 999, so the message shows the id where the other one shows the template name,
  // and the failed row look-up adds a line of its own.
  auto c = Flight(factory->SpawnEffect(EffectType::BALLISTIC, 999), from, {5, 0, 0}, 10, 0, 1);
  Step(2, 0.1f);
  // Nobody called Over: the factory releases the objects itself once loading has failed.
  EXPECT_EQ(factory->liveTotal(), 0);
  EXPECT_EQ(Lines("无法加载弹道资源Nothing"), 1);
  EXPECT_EQ(Lines("无法加载弹道资源999"), 1);
  EXPECT_EQ(Lines("Can't find key 999"), 1);
}

}  // namespace
}  // namespace effects_test

namespace effects_test {
namespace {

// Timers, die callbacks and effects outlive the factory that made them: nothing may reach it.
TEST_F(FactoryTest, DestroyingTheFactoryWithWorkPendingLeavesNothingBehind) {
  // Each spawn below leaves something open, such as a die callback, a timer, a 3 s flight or a 2 s
  // shake. Apart from the check that timers are pending there are no expectations; the test passes
  // if nothing reaches the destroyed factory.
  TestView unit, performer;
  Quarrin::IBuffConfig none;
  factory->SpawnBindEffect(&unit, kAura);
  factory->SpawnWorldEffect(&unit, &performer, kAura, false, true, 0);
  factory->SpawnBuffEffect(&unit, kAura, &none, false);
  factory->SpawnHitEffect(&unit, kHit);
  factory->SpawnMaterialEffect(&unit, "ArmyStone");
  TestView from;
  auto flight = Flight(factory->SpawnEffect(Quarrin::EffectType::BALLISTIC, kArrow), from, {5, 0, 0}, 5, 9.8, 3);
  factory->ShakeCamera(3, 2);
  Step(1, 0.1f);
  // No step follows before Clear, so this hit is dropped while it still waits in the queue.
  factory->SpawnHitEffect(&performer, kHit);  // still queued
  EXPECT_GT(factory->pendingTimers(), 0u);
  factory->Clear();
  factory = nullptr;
  // 5 s in all, longer than the flight and the shake, so whatever was still due would have come up
  // by then.
  for (int i = 0; i < 50; ++i) Step(1, 0.1f);
  // The callbacks registered by the bound and world effects run here, long after the factory has
  // gone.
  unit.RunDie();
  performer.RunDie();
  Step(1, 0.1f);
}

}  // namespace
}  // namespace effects_test
