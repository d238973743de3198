// Probe casts on four job workers read the colliders as they stood when the batch was scheduled.
#include <gtest/gtest.h>

#include "engine/physics.h"
#include "engine/scene_object.h"
#include "engine_testing/testing.h"
#include "fx/ambient_sound.h"

namespace {

using namespace Tolvane::Audio;

// Moves its object out of the way after the frame's batch was scheduled, before it completes.
class LateMover final : public engine::Component {
  ENGINE_COMPONENT(LateMover, "sound_threads.LateMover", engine::Component)

 public:
  void OnLateStep() override { owner().transform().SetPosition({100, 0, 5}); }
};

class ProbeWorkers : public engine::testing::WorldFixture {
 protected:
  void Configure(engine::World::Options& o) override { o.jobWorkers = 4; }
  void SetUp() override {
    WorldFixture::SetUp();
    SoundLayer::Get().downloadedPackages = [] { return std::vector<std::string>{}; };
    AudioManager::Initialize(std::make_shared<FakeSoundEngine>());
    auto& listener = engine::SceneObject::Create("listener");
    AudioManager::SetListenerTransform(&listener.transform());
    Step();
  }
};

TEST_F(ProbeWorkers, CastsIgnoreColliderMovesAfterScheduling) {
  auto& wall = engine::SceneObject::Create("wall");
  wall.transform().SetPosition({0, 0, 5});
  wall.AddComponent<engine::BoxCollider>().size = {20, 4, 1};
  auto& go = engine::SceneObject::Create("probes");
  go.SetActive(false);
  auto& g = go.AddComponent<AmbientSoundProbeGroup>();
  for (int i = 0; i < 6; ++i) g.probePositions.push_back({static_cast<float>(i) - 2.5f, 0, 10});
  go.SetActive(true);
  wall.AddComponent<LateMover>();
  Step();
  EXPECT_EQ(g.visibilities(), std::vector<bool>(6, false)) << "the wall stood there when the batch was taken";
  EXPECT_FLOAT_EQ(g.visiblePercent(), 0.0f);
  Step();
  EXPECT_EQ(g.visibilities(), std::vector<bool>(6, true)) << "the next batch sees it moved";
}

}  // namespace
