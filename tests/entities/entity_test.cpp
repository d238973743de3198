/*
 * Follows entities from creation through set-up to removal and checks what each stage leaves
 * behind. TestKind's static model and loadFrames stand in for real loading, so a test sets them
 * before it creates an entity. ReadyEntity brings an entity to readiness in one call, while tests
 * about the waiting time create it through EntityManager and step frame by frame. Properties are
 * put on the net object first when set-up has to read them. Announcements are checked through the
 * events the fixture collects.
 */
#include <cmath>

#include "engine/animation.h"
#include "fixture.h"
#include "fx/effect_manager.h"

namespace entities_test {
namespace {

using engine::Vector3;
using E = GameEventTypes;

class BaseEntityTest : public EntityFixture {};

TEST_F(BaseEntityTest, SetUpWaitsForTheModelThenRaisesEntityCreatedOnce) {
  // Makes the model take three frames to load, so the stages before readiness can be seen.
  TestKind::loadFrames = 3;
  TestKind::model = Model([](engine::SceneObject& root) {
    auto& c = root.AddComponent<engine::CapsuleCollider>();
    c.radius = 0.5f;
  });
  auto object = Object(42);
  auto* entity = dynamic_cast<TestKind*>(EntityManager::CreateEntityFromNetObject(object));
  ASSERT_NE(entity, nullptr);
  EXPECT_EQ(entity->owner().name(), "7001 - 42");
  EXPECT_EQ(entity->ID(), 42);
  ASSERT_NE(entity->AvatarRoot(), nullptr);  // made at once, inside InitEntity
  EXPECT_EQ(entity->AvatarRoot()->owner().name(), "avatar");
  EXPECT_EQ(entity->AvatarRoot()->parent(), &entity->transform());
  EntityManager::AddEntity(entity);

  // Three frames of loading; the set-up goes on at the next resumption after the load ends.
  for (int frame = 1; frame <= 3; ++frame) {
    Step();
    EXPECT_FALSE(entity->Ready()) << frame;
    EXPECT_EQ(Count(E::EntityCreated), 0u) << frame;
  }
  Step();
  ASSERT_TRUE(entity->Ready());
  ASSERT_EQ(Count(E::EntityCreated), 1u);
  // The cast makes the expected value hold a BaseEntity pointer, the type the event is compared
  // with, rather than a TestKind one.
  EXPECT_EQ(events[E::EntityCreated][0][0], engine::Value(static_cast<BaseEntity*>(entity)));
  ASSERT_NE(entity->AvatarModel(), nullptr);
  EXPECT_EQ(entity->AvatarModel()->parent(), entity->AvatarRoot());
  EXPECT_EQ(entity->Renderers().size(), 1u);
  EXPECT_EQ(entity->owner().layer(), 11);
  // The renderer sits inside the model, so the layer has to reach the loaded objects as well as
  // the entity's own.
  EXPECT_EQ(entity->Renderers()[0]->owner().layer(), 11);
  EXPECT_NE(entity->capsuleCollider(), nullptr);
  EXPECT_EQ(entity->CurMovementMode(), MovementMode::Run);
  // Extra frames show that the event is not raised again once the entity is ready.
  Step(5);
  EXPECT_EQ(Count(E::EntityCreated), 1u);
}

TEST_F(BaseEntityTest, RemoveWhileLoadingDestroysAtOnceAndNothingFollows) {
  TestKind::model = Model([](engine::SceneObject&) {});
  auto* entity = EntityManager::CreateEntityFromNetObject(Object(5));
  EntityManager::AddEntity(entity);
  // A Ref can be tested after its object is destroyed; the raw entity pointer must not be used
  // after the removal.
  engine::Ref<engine::SceneObject> go(&entity->owner());
  // Leaves a delayed call pending besides the load, so the removal has two things to cancel.
  entity->CallLater("Nothing", 0.01f);
  Step();
  EntityManager::RemoveEntity(5);
  EXPECT_FALSE(go);  // gone at once
  EXPECT_FALSE(EntityManager::IsExits(5));
  Step(10);
  EXPECT_EQ(Count(E::EntityCreated), 0u);
  // Neither the interrupted set-up nor the delayed call may leave a routine running.
  EXPECT_EQ(world().routineCount(), 0u);
  ASSERT_EQ(Count(E::OnEntityStateChange), 1u);  // the removal itself
}

TEST_F(BaseEntityTest, AnEntityWithoutAModelStillBecomesReady) {
  TestKind::model = nullptr;
  auto& entity = ReadyEntity(Object(6));
  EXPECT_EQ(entity.AvatarModel(), nullptr);
  EXPECT_EQ(entity.capsuleCollider(), nullptr);
  EXPECT_EQ(entity.animator(), nullptr);
  EXPECT_EQ(Count(E::EntityCreated), 1u);
  // Without a collider to measure, height falls back to 3.5.
  EXPECT_FLOAT_EQ(entity.height(), 3.5f);
}

TEST_F(BaseEntityTest, CollidersScaleWithTheAvatarScale) {
  struct Case {
    const char* what;
    const char* scale;  // null: absent
    bool ratio;
    bool box;
    Vector3 size;   // box size, or (radius, height, center y)
    float sizeScale;
  };
  // A scale of 2 turns the box {1, 2, 3} into {2, 4, 6}; with the unequal ratio flag x alone
  // grows, giving {2, 2, 3}. A capsule scales its radius, height and centre together: 1.5 gives
  // 0.75, 3 and 1.5. The expected size scale is the scaled radius for a capsule and equals half
  // the z size in the box rows, 6 / 2 = 3 and 3 / 2 = 1.5.
  const Case cases[] = {
      {"box x2", "2", false, true, {2, 4, 6}, 3},
      {"box x2, unequal ratio", "2", true, true, {2, 2, 3}, 1.5f},
      {"box x1, unequal ratio", "1", true, true, {1, 2, 3}, 1.5f},
      {"capsule x1.5", "1.5", false, false, {0.75f, 3, 1.5f}, 0.75f},
      {"capsule, no scale: as 1", nullptr, false, false, {0.5f, 2, 1}, 0.5f},
  };
  // The entities of earlier rounds are not removed, so each round takes a new id.
  int64_t id = 100;
  for (const Case& c : cases) {
    TestKind::model = Model([&](engine::SceneObject& root) {
      if (c.box) {
        root.AddComponent<engine::BoxCollider>().size = {1, 2, 3};
      } else {
        auto& cap = root.AddComponent<engine::CapsuleCollider>();
        cap.radius = 0.5f, cap.height = 2, cap.center = {0, 1, 0};
      }
    });
    auto object = Object(++id);
    // Both properties go on the object before ReadyEntity, because set-up reads them when it sizes
    // the collider. A null scale leaves the property absent.
    if (c.scale) object->SetProperty("AvatarScale", engine::Value(std::string(c.scale)));
    if (c.ratio) object->SetProperty("IsNotEqualRatioScale", engine::Value(true));
    auto& e = ReadyEntity(object);
    if (c.box) {
      ASSERT_NE(e.boxCollider(), nullptr) << c.what;
      EXPECT_EQ(e.boxCollider()->size, c.size) << c.what;
      // The reported height is the collider's height after scaling, not the model's original one.
      EXPECT_FLOAT_EQ(e.height(), c.size.y) << c.what;
    } else {
      ASSERT_NE(e.capsuleCollider(), nullptr) << c.what;
      EXPECT_FLOAT_EQ(e.capsuleCollider()->radius, c.size.x) << c.what;
      EXPECT_FLOAT_EQ(e.capsuleCollider()->height, c.size.y) << c.what;
      EXPECT_FLOAT_EQ(e.capsuleCollider()->center.y, c.size.z) << c.what;
      EXPECT_FLOAT_EQ(e.height(), c.size.y) << c.what;
    }
    EXPECT_FLOAT_EQ(e.SizeScale(), c.sizeScale) << c.what;
  }
}

TEST_F(BaseEntityTest, ModelScaleAndTheAirWallAxis) {
  TestKind::model = Model([](engine::SceneObject&) {});
  auto wall = Object(1);
  wall->SetProperty("AvatarScale", engine::Value(std::string("3")));
  // With this function type the scale applies to x alone, so 3 gives (3, 1, 1); the other object
  // gets 3 on every axis.
  wall->SetProperty("RpgFuncType", engine::Value(int32_t{10}));
  auto other = Object(2);
  // The scale is a float here and a string on the wall; both forms have to be read as 3.
  other->SetProperty("AvatarScale", engine::Value(3.0f));
  other->SetProperty("AvatarRotation", engine::Value(std::string("(0, 90, 0)")));
  EXPECT_EQ(ReadyEntity(wall).AvatarModel()->localScale(), Vector3(3, 1, 1));
  auto& e = ReadyEntity(other);
  EXPECT_EQ(e.AvatarModel()->localScale(), Vector3(3, 3, 3));
  EXPECT_NEAR(e.AvatarModel()->localEulerAngles().y, 90, 1e-3);
}

TEST_F(BaseEntityTest, AnInvisibleEntityUpdatesAboutOnceASecond) {
  TestKind::model = Model([](engine::SceneObject&) {});
  auto& hidden = ReadyEntity(Object(1));
  auto& seen = ReadyEntity(Object(2));
  seen.Renderers()[0]->isVisible = true;
  // Set-up may already have run updates, so the counters start again from zero.
  hidden.updates = seen.updates = 0;
  Step(90);  // 3 s at 30 fps
  // The tolerance of one allows for where in its one-second wait the hidden entity stood when
  // counting began.
  EXPECT_NEAR(hidden.updates, 3, 1);
  EXPECT_EQ(seen.updates, 90);
  // Visible again: every frame once the pending second has passed.
  hidden.Renderers()[0]->isVisible = true;
  // At 30 frames a second, 31 steps are just over one second, enough to run out the wait begun
  // while hidden.
  Step(31);
  hidden.updates = 0;
  Step(10);
  EXPECT_EQ(hidden.updates, 10);
}

TEST_F(BaseEntityTest, OrientByAngleAndDirection) {
  TestKind::model = nullptr;
  auto& e = ReadyEntity(Object(1));
  // Angles are in radians on the ground plane: 0 faces +x and a quarter turn faces +z.
  e.SetOrient(0.0f, true);
  EXPECT_NEAR(e.Forward().x, 1, 1e-5);
  e.SetOrient(static_cast<float>(M_PI / 2), true);
  EXPECT_NEAR(e.Forward().z, 1, 1e-5);
  EXPECT_NEAR(e.Orient(), M_PI / 2, 1e-5);
  // A vertical direction has no heading on the ground, so the previous facing is kept.
  e.SetOrient(Vector3(0, 5, 0), true);  // straight up: nothing
  EXPECT_NEAR(e.Forward().z, 1, 1e-5);
}

TEST_F(BaseEntityTest, InputMoveHooksAndProperties) {
  TestKind::model = nullptr;
  auto object = Object(1);
  auto& e = ReadyEntity(object);
  EXPECT_TRUE(e.CanInputMove());
  struct Case {
    const char* property;
    engine::Value value;
  };
  const Case cases[] = {{"PauseAction", engine::Value(int32_t{1})}, {"CantMove", engine::Value(int32_t{1})},
                        {"Dead", engine::Value(int32_t{1})}};
  for (const Case& c : cases) {
    object->SetProperty(c.property, c.value);
    EXPECT_FALSE(e.CanInputMove()) << c.property;
    // Put back to 0 so that one blocking property cannot hide a failure of the next.
    object->SetProperty(c.property, engine::Value(int32_t{0}));
  }
  EXPECT_TRUE(e.CanInputMove());
  // The properties allow movement at this point, so the hook alone is what refuses it.
  e.HookCanInputMove([](BaseEntity&) { return false; });
  EXPECT_FALSE(e.CanInputMove());
  // MoveTo respects the same check: five frames later the entity is still at the origin.
  e.MoveTo(Vector3(5, 0, 0));
  Step(5);
  EXPECT_EQ(e.Position(), Vector3::zero);
}

TEST_F(BaseEntityTest, DeathEffectAndMusicAtRemoval) {
  TestKind::model = nullptr;
  struct Case {
    const char* rpgDie;
    bool isDie;
    int32_t funcType;
    bool effect;
    int music;  // -1 none
  };
  // In "2,15" the leading 2 asks for the effect and 15 is its id. A leading 1, IsDie being false
  // or an id that is not a number gives neither effect nor music. The function type then picks the
  // music: 2 gives 5, 1 gives 4, and 7 gives none while the effect still plays.
  const Case cases[] = {
      {"2,15", true, 2, true, 5}, {"2,15", true, 1, true, 4}, {"2,15", true, 7, true, -1},
      {"1,15", true, 2, false, -1}, {"2,15", false, 2, false, -1}, {"2,x", true, 2, false, -1},
  };
  int64_t id = 10;
  for (const Case& c : cases) {
    // Events and effects of earlier rounds would spoil the exact counts and the look at the last
    // effect, so both lists are emptied first.
    events.clear();
    EffectManager::Instance()->activeEffects.clear();
    auto object = Object(++id);
    object->SetProperty("RpgDie", engine::Value(std::string(c.rpgDie)));
    object->SetProperty("IsDie", engine::Value(c.isDie));
    object->SetProperty("RpgFuncType", engine::Value(c.funcType));
    ReadyEntity(object, {1, 0, 2});
    EntityManager::RemoveEntity(id);
    EXPECT_FALSE(EntityManager::IsExits(id));
    bool played = !EffectManager::Instance()->activeEffects.empty() && EffectManager::Instance()->activeEffects.back()->EffectID == 15;
    EXPECT_EQ(played, c.effect) << c.rpgDie << " " << c.isDie;
    if (played) {
      // The effect stands where the entity was, although the entity itself is already gone.
      EXPECT_EQ(EffectManager::Instance()->activeEffects.back()->sceneObject->transform().position(), Vector3(1, 0, 2));
    }
    if (c.music < 0) {
      EXPECT_EQ(Count(E::PlayMusic), 0u) << c.rpgDie;
    } else {
      ASSERT_EQ(Count(E::PlayMusic), 1u) << c.rpgDie;
      EXPECT_EQ(events[E::PlayMusic][0][0], engine::Value(c.music));
    }
  }
}

TEST_F(BaseEntityTest, StateChangesReLayerAndAreAnnounced) {
  TestKind::model = nullptr;
  auto object = Object(1);
  object->SetProperty("NpcId", engine::Value(int32_t{17}));
  auto& e = ReadyEntity(object);
  // ReadyEntity is not enough for this test; the listener is registered explicitly before the
  // property changes.
  e.RegisterNetPropListener();
  // Set-up lays out the layer as well, so the count is compared with a baseline instead of zero.
  const int before = e.layerSetups;
  object->SetProperty("State", engine::Value(int32_t{2}));
  // No step runs in between, so the property callback does its work inside SetProperty.
  EXPECT_EQ(e.layerSetups, before + 1);
  ASSERT_EQ(Count(E::OnEntityStateChange), 1u);
  // The event carries the NpcId property, 17, and not the object id, 1.
  EXPECT_EQ(events[E::OnEntityStateChange][0][0], engine::Value(int32_t{17}));
  // After removal the object no longer calls into the entity.
  EntityManager::RemoveEntity(1);
  object->SetProperty("State", engine::Value(int32_t{1}));
  // The net object outlives the entity here, so a callback left behind would reach a destroyed
  // one.
  EXPECT_EQ(object->PropertyCallbackCount(), 0u);
}

TEST_F(BaseEntityTest, AnimatorCallsBeforeReadinessWaitAndThenApply) {
  auto controller = engine::AnimatorController::FromJson(
      R"({"format":"engine-controller/1","params":[{"name":"run","type":"bool"},{"name":"speed","type":"float"}],
          "layers":[{"states":[{"name":"Idle"},{"name":"Walk"}]}]})",
      "c");
  ASSERT_TRUE(controller);
  TestKind::model = Model([&](engine::SceneObject& root) { root.AddComponent<engine::Animator>().controller = controller; });
  auto object = Object(1);
  // The controller lists Idle first and names no default, so ending in Walk shows that this
  // property chose the state.
  object->SetProperty("AnimatorDefault", engine::Value(std::string("Walk")));
  auto* e = EntityManager::CreateEntityFromNetObject(object);
  e->SetAnimationFloat("speed", 2.5f);
  e->SetAnimationBool(ControllerParameterName::RUN(), true);
  // There is no animator yet, so the two calls are queued in order to be applied once it exists.
  EXPECT_EQ(e->delayedAnimatorOpCount(), 2u);
  // Reading does not look into the queue: the run flag is still false although true is waiting.
  EXPECT_FALSE(e->GetAnimationBool("run"));
  ASSERT_TRUE(StepUntil([&] { return e->Ready(); }, 10));
  ASSERT_NE(e->animator(), nullptr);
  EXPECT_FALSE(e->animator()->applyRootMotion);
  EXPECT_EQ(e->delayedAnimatorOpCount(), 0u);
  EXPECT_FLOAT_EQ(e->animator()->GetFloat("speed"), 2.5f);
  // No move was ordered; the delayed run flag is enough for the entity to count as moving.
  EXPECT_TRUE(e->IsMoving());
  EXPECT_TRUE(e->animator()->CurrentState(0).IsName("Walk"));
  // Once the entity is ready, a call goes straight to the animator without being queued.
  e->SetAnimationFloat("speed", 1);
  EXPECT_FLOAT_EQ(e->animator()->GetFloat("speed"), 1);
}

}  // namespace
}  // namespace entities_test
