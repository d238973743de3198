#pragma once
// A main player with chosen movement modes in a scene with a top-down main camera, a floor on
// layer 8 and helpers to tap screen points over world points.
#include "engine/camera.h"
#include "engine_testing/testing.h"
#include "fixture.h"
#include "fx/effect_manager.h"
#include "objects/main_player_control.h"
#include "objects/path_follow.h"

namespace entities_test {

// A player kind without a model whose modes the test picks.
class StandPlayer final : public PlayerEntity {
  ENGINE_COMPONENT(StandPlayer, "Test.StandPlayer", PlayerEntity)

 public:
  StandPlayer() = default;
  static inline std::vector<MovementMode> modes{MovementMode::Run};

 protected:
  engine::Routine OnSetupAvatar() override { co_return; }
  void OnSetupMovementMode() override {
    for (MovementMode m : modes) EnableMovementMode(m);
    SetMovementMode(modes.front());
  }
};

constexpr int32_t kPlayerConfig = 7002;

class ControlFixture : public EntityFixture {
 protected:
  void SetUp() override {
    EntityFixture::SetUp();
    world().types().Add<StandPlayer>();
    ServerEngineDataManager::BindEntityType(kPlayerConfig, EntityClass{"Test.StandPlayer"});
    EffectManager::CreateInstance();
    StandPlayer::modes = {MovementMode::Run};
    auto& cam = engine::SceneObject::Create("camera");
    cam.SetTag("MainCamera");
    camera = &cam.AddComponent<engine::Camera>();
    cam.transform().SetPosition({0, 30, 0});
    cam.transform().SetEulerAngles({90, 0, 0});
    auto& floor = engine::SceneObject::Create("floor");
    floor.SetLayer(8);
    floor.AddComponent<engine::BoxCollider>().size = {200, 1, 200};
    floor.transform().SetPosition({0, -0.5f, 0});
    for (auto e : {GameEventTypes::OnClickFloor, GameEventTypes::OnClickGameObj, GameEventTypes::RpgSelectEffect,
                   GameEventTypes::RpgStopped})
      GameEventManager::RegisterEvent(e, [this](GameEventTypes t, const engine::ValueList& args) {
        events[t].push_back(args);
      });
  }
  void TearDown() override {
    StandPlayer::modes = {MovementMode::Run};
    EntityFixture::TearDown();
  }

  StandPlayer& Player(std::vector<MovementMode> modes, engine::Vector3 at = {}) {
    StandPlayer::modes = std::move(modes);
    auto* e = dynamic_cast<StandPlayer*>(EntityManager::CreateEntityFromNetObject(Object(500, kPlayerConfig)));
    EXPECT_NE(e, nullptr);
    e->SetPosition(at);
    EntityManager::AddEntity(e);
    EXPECT_TRUE(StepUntil([&] { return e->Ready(); }, 10));
    EntityManager::Instance()->SetMainPlayer(e);
    return *e;
  }

  // An entity of the test kind on layer 11 that a ray can pick.
  TestKind& Pickable(int64_t id, engine::Vector3 at) {
    TestKind& e = ReadyEntity(Object(id), at);
    e.owner().AddComponent<engine::BoxCollider>().size = {1, 2, 1};
    return e;
  }

  engine::Vector2 Screen(engine::Vector3 world) const {
    engine::Vector3 s = camera->WorldToScreen(world);
    return {s.x, s.y};
  }

  int PlayedEffects(int32_t id) const {
    int n = 0;
    for (auto& e : EffectManager::activeEffects) n += e->EffectID == id;
    return n;
  }

  engine::Camera* camera = nullptr;
};

}  // namespace entities_test
