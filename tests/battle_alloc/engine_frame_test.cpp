// A steady scene's engine frame: the render phase's walk over renderers and cameras, the
// physics step's trigger contacts and the input phase allocate nothing per object. The one
// allocation a frame left is the render phase's list of loaded scenes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "bench/counting_new.h"
#include "engine/camera.h"
#include "engine/physics.h"
#include "engine/render.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine_testing/testing.h"

namespace {

using engine::SceneObject;

class EngineFrameAllocations : public engine::testing::WorldFixture {
 protected:
  // `count` models, each a root with two children carrying renderers, and a trigger pair that
  // stays in contact; two cameras look at them.
  void Build(int count) {
    for (int i = 0; i < count; ++i) {
      auto& root = SceneObject::Create("model" + std::to_string(i));
      root.transform().SetPosition({static_cast<float>(i % 10), 0, static_cast<float>(i / 10)});
      root.AddComponent<engine::MeshRenderer>();
      for (int k = 0; k < 2; ++k) {
        auto& part = SceneObject::Create("part");
        part.transform().SetParent(&root.transform());
        part.AddComponent<engine::MeshRenderer>();
      }
      auto& box = root.AddComponent<engine::BoxCollider>();
      box.trigger = i % 2 == 0;
    }
    for (float depth : {0.0f, 1.0f}) {
      auto& cam = SceneObject::Create("camera").AddComponent<engine::Camera>();
      cam.depth = depth;
      cam.owner().transform().SetPosition({5, 30, -10});
      cam.owner().transform().SetEulerAngles({60, 0, 0});
    }
  }
  // Allocations over `frames` frames once the scene has run a while.
  int64_t Counted(int frames) {
    Step(30);
    alloc_count::Start();
    Step(frames);
    return alloc_count::Stop().news;
  }
};

TEST_F(EngineFrameAllocations, DoNotGrowWithTheScene) {
  constexpr int kFrames = 60;
  Build(10);
  const int64_t small = Counted(kFrames);
  Build(190);
  const int64_t large = Counted(kFrames);
  EXPECT_EQ(large, small) << "a steady frame allocates per object";
  EXPECT_LE(large, kFrames) << "more than the loaded-scene list a frame";
}

}  // namespace
