// The sample battle scene's camera rig: it waits inactive (the scene switch and a deployment
// leave its camera alone), the scripts' look-up wakes it with the scene's values, and the
// effect factory shakes the rig's camera through the rig's own shake.
#include <fstream>
#include <sstream>
#include <string>

#include "battle_view/camera/battle_camera.h"
#include "battle_view/deploy/deploy_grids.h"
#include "battle_view/effects/battle_effect_factory.h"
#include "engine/camera.h"
#include "engine/random.h"
#include "engine/scene_object.h"
#include "engine/scenes.h"
#include "engine/transform.h"
#include "engine_testing/testing.h"
#include "platform_pool/pool.h"
#include "world/map_data.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class CameraRigTest : public engine::testing::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    RegisterBattleCameraTypes(world().types());
    RegisterDeployTypes(world().types());
    Tolvane::RegisterWorldMapTypes(world().types());
    pool::RegisterPoolTypes(world().types());
  }
  void TearDown() override {
    pool::PoolManager::ResetClassState();
    WorldFixture::TearDown();
  }
  void LoadScene(std::string text) {
    world().scenes().Register(0, "battle", engine::SceneDesc::FromJson(std::move(text)));
    world().Boot();
    Step();
  }
};

TEST_F(CameraRigTest, TheSampleBattleSceneHoldsTheRigAsleepUntilTheScriptsFindIt) {
  const std::string text = ReadFile(GC_SAMPLE_CONTENT "/scenes/battle/battle.scene.json");
  ASSERT_FALSE(text.empty());
  LoadScene(text);
  // Asleep: no main camera for the switch to move, no controller for a dragged group to follow.
  EXPECT_EQ(engine::Camera::Main(), nullptr);
  EXPECT_EQ(engine::SceneObject::FindByName("BattleCameraController"), nullptr);

  BattleCameraController* c = BattleCameraController::FromScene();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(engine::SceneObject::FindByName("BattleCameraController"), &c->owner());
  ASSERT_TRUE(c->gameCamera);
  ASSERT_TRUE(c->ground);
  EXPECT_EQ(engine::Camera::Main(), c->gameCamera.get());
  EXPECT_EQ(c->gameCamera->transform().position(), engine::Vector3(0, 50, -30));
  EXPECT_FLOAT_EQ(c->gameCamera->fieldOfView, 30);
  c->Init(*c->gameCamera, *c->ground);
  // The mover is the rig's own, with the file's values; Init keeps the heights at 45 to 69.
  ASSERT_TRUE(c->movement);
  EXPECT_EQ(c->movement.get(), c->owner().GetComponent<CameraMovements3>());
  EXPECT_EQ(c->movement->camera.get(), c->gameCamera.get());
  EXPECT_FLOAT_EQ(c->movement->maxFOV, 30);
  EXPECT_EQ(c->movement->worldBounds.size, engine::Vector3(500, 0, 500));
  EXPECT_FLOAT_EQ(c->movement->minY, 45);
  EXPECT_FLOAT_EQ(c->movement->maxY, 69);
  EXPECT_TRUE(c->drag);
  EXPECT_EQ(&c->drag->owner(), c->ground.get());
  // A second look-up finds the same rig.
  EXPECT_EQ(BattleCameraController::FromScene(), c);

  // The factory shakes through the camera's own shake: its time starts at the file's 0.2 s.
  auto* shake = c->gameCamera->owner().GetComponent<ShakeCamera>();
  ASSERT_NE(shake, nullptr);
  EXPECT_EQ(shake->selfCamers.get(), c->gameCamera.get());
  BattleEffectFactory* factory = BattleEffectFactory::Create();
  EXPECT_EQ(factory->shakeCamera.get(), shake);
  shake->Request(3, 0.1f);
  EXPECT_FLOAT_EQ(shake->shakeTime, 0.2f);
  EXPECT_FLOAT_EQ(shake->shakeFps, 45);
}

TEST_F(CameraRigTest, WithoutARigTheLookUpFindsNoneAndTheFactoryShakesWhatCameraThereIs) {
  LoadScene(R"({"format":"engine-scene/1","kind":"scene","objects":[{"id":1,"parent":0,"name":"Battlefield"}]})");
  EXPECT_EQ(BattleCameraController::FromScene(), nullptr);
  BattleEffectFactory* factory = BattleEffectFactory::Create();
  ASSERT_TRUE(factory->shakeCamera);
  EXPECT_EQ(&factory->shakeCamera->owner(), &factory->owner());
  EXPECT_EQ(factory->shakeCamera->selfCamers.get(), nullptr);
  // With no camera the shake runs down all the same.
  factory->shakeCamera->Request(3, 0.5f);
  engine::Random rnd(1);
  for (int i = 0; i < 40; ++i) factory->shakeCamera->Step(1.0f / 60, rnd);
  EXPECT_LE(factory->shakeCamera->shakeTime, 0);
}

}  // namespace
