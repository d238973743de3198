#pragma once
// A main player kind with chosen movement modes in a scene with a top-down main camera, a floor on
// layer 8 and helpers to tap screen points over world points.
#include <algorithm>
#include <stdexcept>
#include <vector>

#include "engine/camera.h"
#include "engine_testing/testing.h"
#include "fixture.h"
#include "fx/effect_manager.h"
#include "entities/entity_kinds.h"
#include "entities/main_player_control.h"
#include "entities/path_follow.h"

namespace entities_test {

constexpr int32_t kPlayerConfig = 7002;

class ControlFixture : public EntityFixture {
 protected:
  void SetUp() override {
    EntityFixture::SetUp();
    RegisterEntityKinds(world().types());
    ServerEngineDataManager::BindEntityType(kPlayerConfig, EntityClasses::PlayerEntity);
    EffectManager::CreateInstance();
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
  // A ready player kind without a model (its object names no role), as the entity manager's
  // main player, with only the given movement modes (the first current).
  PlayerEntity& Player(std::vector<MovementMode> modes, engine::Vector3 at = {}) {
    auto* e = dynamic_cast<PlayerEntity*>(EntityManager::CreateEntityFromNetObject(Object(500, kPlayerConfig)));
    if (!e) throw std::runtime_error("no player entity");
    e->SetPosition(at);
    EntityManager::AddEntity(e);
    EXPECT_TRUE(StepUntil([&] { return e->Ready(); }, 10));
    for (MovementMode m : modes) e->EnableMovementMode(m);
    e->SetMovementMode(modes.front());
    for (MovementMode m : {MovementMode::AStarAuto, MovementMode::Run, MovementMode::ServerAction})
      if (std::find(modes.begin(), modes.end(), m) == modes.end()) e->DisableMovementMode(m);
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
    for (auto& e : EffectManager::Instance()->activeEffects) n += e->EffectID == id;
    return n;
  }

  engine::Camera* camera = nullptr;
};

}  // namespace entities_test
