#pragma once
// Shared set-up of the entity tests: a world with the object model and the entity manager, a
// test kind whose model arrives a chosen number of frames after the set-up begins, and a
// recorder of the game events the entities raise.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/game_event_manager.h"
#include "engine/physics.h"
#include "engine/render.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine_testing/testing.h"
#include "../fx/effect_package.h"
#include "fx/effect_manager.h"
#include "entities/entity_manager.h"
#include "objects/net_object.h"
#include "entities/scene_components.h"
#include "objects/server_engine_data_manager.h"
#include "tables/table_set.h"

namespace entities_test {

// A kind whose model is the fixture's template, handed over `loadFrames` frames after the
// set-up begins (none when the template is null).
class TestKind final : public BaseEntity {
  ENGINE_COMPONENT(TestKind, "Test.TestKind", BaseEntity)

 public:
  TestKind() = default;
  static inline std::shared_ptr<engine::TemplateAsset> model;
  static inline int loadFrames = 2;
  int updates = 0;
  int layerSetups = 0;

  using BaseEntity::OnPropertyChange;
  using BaseEntity::RegisterNetPropListener;

 protected:
  void OnSetupLayer() override { ++layerSetups, SetLayer(11); }
  engine::Routine OnSetupAvatar() override {
    for (int i = 0; i < loadFrames; ++i) co_await engine::NextFrame{};
    if (!model || !model->root()) co_return;
    engine::Ref<engine::SceneObject> m = engine::Instantiate(*model->root());
    if (m) SetAvatar(*m);
  }
  void OnSetupMovementMode() override {
    EnableMovementMode(MovementMode::Run);
    EnableMovementMode(MovementMode::Rush);
    SetMovementMode(MovementMode::Run);
  }
  void OnUpdate() override { ++updates; }
};

constexpr int32_t kKindConfig = 7001;

class EntityFixture : public engine::testing::WorldFixture {
 protected:
  Pellon::ScopedTableSet tableSet_;  // the tables this test loads, installed on this thread

 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    RegisterObjectsTypes(world().types());
    world().types().Add<TestKind>();
    GameEventManager::CreateInstance();
    NetObjectManager::CreateInstance();
    ServerEngineDataManager::CreateInstance();
    EntityManager::CreateInstance();
    ServerEngineDataManager::BindEntityType(kKindConfig, EntityClass{"Test.TestKind"});
    ControllerParameterName::Initialize();
    // The effects the entities play, each showing a small marker template.
    std::vector<fx_test::Row> rows;
    for (int32_t id : {15, 602000002, 602000003, 602000005, 602000010, 602000011, 602000012, 602000026, 602000033,
                       602000035, 602000036})
      rows.push_back({id, "marker", 0, 0, 2});
    fx_test::LoadEffectRows(rows);
    EffectManager::CreateInstance();
    TestKind::model = nullptr;
    TestKind::loadFrames = 2;
    for (auto e : {GameEventTypes::EntityCreated, GameEventTypes::OnClickEntity, GameEventTypes::OnEntityStateChange,
                   GameEventTypes::PlayMusic})
      GameEventManager::RegisterEvent(e, [this](GameEventTypes t, const engine::ValueList& args) {
        events[t].push_back(args);
      });
  }
  void TearDown() override {
    TestKind::model = nullptr;
    WorldFixture::TearDown();
    ARCHIVEDRIVE_resetForTests();
  }

  // The effects' templates from their bundles (tests that show effects call it first).
  void MountEffects() {
    Tolvane::RegisterResourcesTypes(world().types());
    std::string error;
    ASSERT_TRUE(fx_test::MountEffectBundles(dataDir(), {{"marker", fx_test::SimpleTemplate("marker")}}, &error)) << error;
  }

  // A model whose root carries `build`'s components, with one renderer on a child.
  static std::shared_ptr<engine::TemplateAsset> Model(const std::function<void(engine::SceneObject&)>& build) {
    return engine::TemplateAsset::Build("model", [&](engine::SceneObject& root) {
      build(root);
      auto& body = engine::SceneObject::Create("body");
      body.AddComponent<engine::Renderer>();
      body.transform().SetParent(&root.transform(), false);
    });
  }

  NetObjectPtr Object(int64_t id, int32_t config = kKindConfig) {
    auto o = std::make_shared<NetObject>(id, config);
    return o;
  }

  // A registered entity of the test kind, stepped until it is ready.
  TestKind& ReadyEntity(const NetObjectPtr& object, engine::Vector3 at = {}) {
    auto* e = dynamic_cast<TestKind*>(EntityManager::CreateEntityFromNetObject(object));
    EXPECT_NE(e, nullptr);
    e->SetPosition(at);
    EntityManager::AddEntity(e);
    EXPECT_TRUE(StepUntil([&] { return e->Ready(); }, 10));
    return *e;
  }

  size_t Count(GameEventTypes t) { return events[t].size(); }
  std::map<GameEventTypes, std::vector<engine::ValueList>> events;
};

}  // namespace entities_test
