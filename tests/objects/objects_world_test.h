#pragma once
#include "engine_testing/testing.h"
#include "objects_test_util.h"

// Scenes, views and entity bindings reach managers that live on scene objects.
class ObjectsWorldTest : public ObjectsTestOn<engine::testing::WorldFixture> {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    GameEventManager::Instance();
  }
};
