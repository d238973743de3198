// A steady scene's engine frame: the render phase's walk over renderers and cameras, the
// physics step's trigger contacts and the input phase allocate nothing per object. The one
// allocation a frame left is the render phase's list of loaded scenes. Objects switched on
// mid-run (a bar shown again, a model's timers at a death) start and join the step lists
// without allocating once those lists have grown.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/counting_new.h"
#include "engine/camera.h"
#include "engine/physics.h"
#include "engine/render.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine_testing/testing.h"

namespace {

using engine::SceneObject;

class Stepper : public engine::Component {
  ENGINE_COMPONENT(Stepper, "Test.Stepper", engine::Component)

 public:
  int steps = 0;
  bool started = false;

 protected:
  void OnStarted() override { started = true; }
  void OnStep() override { ++steps; }
};

// Runs before the default order, so that joining the list is a merge, not an append.
class EarlyStepper : public Stepper {
  ENGINE_COMPONENT(EarlyStepper, "Test.EarlyStepper", Stepper)

 public:
  static constexpr int kExecutionOrder = -10;
};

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

TEST_F(EngineFrameAllocations, ObjectsSwitchedOnJoinTheFrameWithoutAllocating) {
  constexpr int kFrames = 10, kPerFrame = 4;
  Build(20);
  std::vector<SceneObject*> off;
  std::vector<Stepper*> steppers;
  for (int i = 0; i < 2 * kFrames * kPerFrame; ++i) {
    auto& o = SceneObject::Create("switched" + std::to_string(i));
    steppers.push_back(i % 2 ? &o.AddComponent<EarlyStepper>() : &o.AddComponent<Stepper>());
    o.SetActive(false);
    off.push_back(&o);
  }
  const int64_t steady = Counted(kFrames);
  size_t next = 0;
  const auto switchOn = [&] {
    for (int k = 0; k < kPerFrame; ++k) off[next++]->SetActive(true);
    Step(1);
  };
  for (int f = 0; f < kFrames; ++f) switchOn();  // the lists grow
  alloc_count::Start();
  for (int f = 0; f < kFrames; ++f) switchOn();
  const int64_t switching = alloc_count::Stop().news;
  EXPECT_EQ(switching, steady) << "starting and joining the step lists allocates";
  for (Stepper* s : steppers) {
    EXPECT_TRUE(s->started);
    EXPECT_GT(s->steps, 0);
  }
}

// A death hides the unit's bar and shadow, childless objects hidden for the first time: that
// keeps no walk list for them, and they still stop and start as before.
TEST_F(EngineFrameAllocations, ChildlessObjectsHiddenTheFirstTimeAllocateNothing) {
  constexpr int kCount = 40;
  Build(20);
  std::vector<SceneObject*> objects;
  std::vector<Stepper*> steppers;
  for (int i = 0; i < kCount + 1; ++i) {
    auto& o = SceneObject::Create("bar" + std::to_string(i));
    steppers.push_back(&o.AddComponent<Stepper>());
    objects.push_back(&o);
  }
  Step(5);
  // One object hidden and shown: the shared walk buffers have grown.
  objects.back()->SetActive(false);
  objects.back()->SetActive(true);
  alloc_count::Start();
  for (int i = 0; i < kCount; ++i) objects[static_cast<size_t>(i)]->SetActive(false);
  const int64_t hiding = alloc_count::Stop().news;
  EXPECT_EQ(hiding, 0) << "a childless object's first hiding allocates";
  const int before = steppers.front()->steps;
  Step(3);
  EXPECT_EQ(steppers.front()->steps, before);
  EXPECT_EQ(steppers.back()->steps, before + 3);
  for (int i = 0; i < kCount; ++i) objects[static_cast<size_t>(i)]->SetActive(true);
  Step(2);
  EXPECT_EQ(steppers.front()->steps, before + 2);
  EXPECT_TRUE(objects.front()->activeInTree());
}

}  // namespace
