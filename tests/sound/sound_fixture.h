#pragma once
// A world with the sound layer over the fake engine.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/scene_object.h"
#include "engine_testing/testing.h"
#include "fx/audio.h"

namespace sound_test {

using namespace Tolvane::Audio;

inline std::string Id(uint64_t id) { return std::to_string(id); }
inline constexpr uint64_t kFirstId = 0x8000000000000001ull;

class SoundFixture : public engine::testing::WorldFixture {
 protected:
  std::shared_ptr<FakeSoundEngine> fake = std::make_shared<FakeSoundEngine>();

  void SetUp() override {
    WorldFixture::SetUp();
    SoundLayer::Get().downloadedPackages = [this] { return packages; };
  }
  void Start() { AudioManager::Initialize(fake); }
  // The manager on an object of the caller's, as the battle sound player carries it.
  void UseEngineAndAddTo(const std::string& name) {
    AudioManager::UseEngine(fake);
    engine::SceneObject::Create(name).AddComponent<AudioManager>();
  }
  std::string BankFolder() const { return "Audio/GeneratedSoundBanks/"; }
  std::string DataPath() { return world().app().dataPath.string(); }

  std::vector<std::string> packages;
};

}  // namespace sound_test
