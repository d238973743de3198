// Start-up, ids, search paths and the second manager.
#include <filesystem>
#include <fstream>

#include "core/app_config.h"
#include "resources/sdk_proxy_manager.h"
#include "sound_fixture.h"

namespace sound_test {
namespace {

// Unlike the bank tests, nothing is started in advance, so a test can first swap the fake engine,
// set forced results or list packages.
class Manager : public SoundFixture {};

TEST_F(Manager, StartUpSendsTheSettingsPathsInitBankListenerAndFourGlobals) {
  Start();
  ASSERT_TRUE(AudioManager::Initialized());
  // The full call list in order. The manager registers itself as the listener under the first id,
  // and the four global sources take the next four.
  std::vector<std::string> expected = {
      "log_forwarding on",
      "init pools 20 default 2097152 lower 2097152 streaming 102400 prepare 5242880 game " + world().app().identifier,
      "add_base_path " + DataPath() + " " + BankFolder() + " append",
      "set_language English(US)",
      "load_bank Init.bnk id 1",
      "register " + Id(kFirstId) + " Tolvane.AudioManager",
      "add_listener " + Id(kFirstId),
  };
  for (uint64_t i = 1; i <= 4; ++i) expected.push_back("register " + Id(kFirstId + i));
  EXPECT_EQ(fake->calls(), expected);
  // The log gives this size in units of 1024 bytes: the 102400 sent to the engine shows as 100.
  EXPECT_TRUE(console().Has("streamingPoolSize 100"));
  EXPECT_TRUE(console().Has("spatialAudioPoolSize 1024, maxSoundPropagationDepth 8, diffractionFlags 11"));
  EXPECT_TRUE(console().Has("Tolvane.AudioManager intialized"));
  EXPECT_EQ(AudioManager::GetGlobalAudioSource(GlobalAudioSourceType::SCENE_MUSIC)->ID(), kFirstId + 4);
}

TEST_F(Manager, EachFailingStartUpStepLogsItsLineAndLeavesTheManagerDown) {
  struct Case {
    const char* op;
    bool byDataPath;
    const char* name;
    int32_t code;
    std::string line;
    bool up;
  };
  // The first three rows each fail a later step of the start-up. In the last one, an Init.bnk that
  // is already loaded counts as success, so the manager comes up.
  const std::vector<Case> cases = {
      {"init", false, "", Fail, "VelmoEngine: Failed to initialize the sound engine. Abort.", false},
      {"add_base_path", true, "", Fail, "Velmo AddBasePath {data} error 2", false},
      {"load_bank", false, "Init.bnk", FileNotFound, "VelmoEngine: Failed load Init.bnk with result: 66", false},
      {"load_bank", false, "Init.bnk", BankAlreadyLoaded, "Tolvane.AudioManager intialized", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.op) + " " + c.line);
    // A new fake for each row, put in place before Start(), so that an earlier row's forced result
    // cannot leak in and the last recorded call belongs to this run.
    fake = std::make_shared<FakeSoundEngine>();
    std::string line = c.line;
    if (c.byDataPath) {
      fake->SetResultFor(c.op, DataPath(), c.code);
      // The data path is known only at run time, so the row holds a placeholder of six characters
      // that is replaced here.
      line.replace(line.find("{data}"), 6, DataPath());
    } else {
      fake->SetResultFor(c.op, c.name, c.code);
    }
    Start();
    Step();
    EXPECT_TRUE(console().Has(line));
    EXPECT_EQ(AudioManager::Initialized(), c.up);
    EXPECT_EQ(AudioManager::Instance() != nullptr, c.up);
    EXPECT_EQ(fake->IsInitialized(), c.up);
    if (!c.up) {
      // The general failure line is required for the first two rows; the Init.bnk row is let off
      // by the second half of the condition.
      EXPECT_TRUE(console().Has("Failed to intialize Velmo sound engine.") || c.line.find("Init.bnk") != std::string::npos);
      EXPECT_EQ(AudioManager::GetGlobalAudioSource(0), nullptr);
      // A failed start must still end by terminating the engine, whichever step failed.
      EXPECT_EQ(fake->calls().back(), "term");
    }
    AudioManager::Deinitialize();
    Step();
  }
}

TEST_F(Manager, SearchPathsInOrderTheExpansionFileOnlyWithUseOBBAndMissingPackagesSkipped) {
  namespace fs = std::filesystem;
  fs::create_directories(dataDir() / "pkgs");
  const std::string a = (dataDir() / "pkgs" / "a.pkg").string();
  const std::string b = (dataDir() / "pkgs" / "velmo_bank.pkg").string();
  // The temporary stream closes at the end of the statement, so the file is on disk before the
  // manager starts. "gone.pkg" is listed but never written, which is the case to be skipped.
  std::ofstream(a) << "a";
  std::ofstream(b) << "b";
  packages = {a, (dataDir() / "pkgs" / "gone.pkg").string(), b};
  // Must precede the loop, which sets UseOBB through the instance.
  Tolvane::AppConfig::Initialize("game", "en-US");
  Tolvane::SDKProxyManager::Initialize();
  const std::string obbPath = Tolvane::SDKProxyManager::Get("ObbPath");
  for (bool obb : {false, true}) {
    SCOPED_TRACE(obb);
    fake = std::make_shared<FakeSoundEngine>();
    Tolvane::AppConfig::Instance()->UseOBB = obb;
    Start();
    std::vector<std::string> expected;
    // The expansion file comes before the data path, and packages follow in their listed order.
    // The two folders are sent with "append", the packages without it.
    if (obb) expected.push_back("add_base_path " + obbPath + " " + BankFolder() + " append");
    expected.push_back("add_base_path " + DataPath() + " " + BankFolder() + " append");
    expected.push_back("add_base_path " + a + " " + BankFolder());
    expected.push_back("add_base_path " + b + " " + BankFolder());
    EXPECT_EQ(fake->calls("add_base_path"), expected);
    // Shuts down so that the second pass runs a complete start-up with the other setting.
    AudioManager::Deinitialize();
    Step();
  }
  // Both were set up through static calls, so they are taken down here instead of staying behind
  // for later tests.
  Tolvane::AppConfig::Deinitialize();
  Tolvane::SDKProxyManager::Deinitialize();
}

TEST_F(Manager, IdsStartAtTheListenerAndKeepGrowingAcrossPoolReuseAndARestart) {
  Start();
  EXPECT_EQ(AudioManager::GetDefaultListenerID(), INVALID_SCENEOBJECT_ID) << "no listener transform yet";
  AudioSourceHandle first = AudioManager::CreateAudioSourceAt({1, 2, 3}, engine::Quaternion::identity);
  const uint64_t firstId = first->ID();
  // The listener holds kFirstId and the global sources the four after it, so the first created
  // source gets kFirstId + 5.
  EXPECT_EQ(firstId, kFirstId + 5);
  AudioSourceObject* object = first.get();
  first.Release();
  Step();
  EXPECT_FALSE(first) << "the handle of a recycled source is stale";
  AudioSourceHandle second = AudioManager::CreateAudioSourceAt({0, 0, 0}, engine::Quaternion::identity);
  EXPECT_EQ(second.get(), object) << "taken from the pool";
  // The object is reused but its id is not: each hand-out takes the next number.
  EXPECT_EQ(second->ID(), firstId + 1);
  first.Release();  // stale: must not release the new hand-out
  Step();
  EXPECT_TRUE(second);
  // Kept as a raw pointer and, for another source, as a handle, because the two behave differently
  // after the shut-down: the pointer still reaches an object, now with an invalid id, while the
  // handle tests false.
  AudioSourceObject* oldVoice = AudioManager::GetGlobalAudioSource(GlobalAudioSourceType::UI_VOICE);
  AudioSourceHandle oldMusic = AudioManager::GlobalAudioSourceHandle(3);
  AudioManager::Deinitialize();
  EXPECT_TRUE(console().Has("Tolvane.AudioManager deinitialized"));
  EXPECT_EQ(fake->calls().back(), "term");
  // A caller that kept a global source past the shut-down reaches a source without an id.
  oldVoice->PostEvent(3);
  EXPECT_EQ(oldVoice->ID(), INVALID_SCENEOBJECT_ID);
  EXPECT_FALSE(oldMusic);
  Step();
  fake->Clear();
  Start();
  // The last id given out was firstId + 1, so the restarted manager takes firstId + 2; the counter
  // survives the shut-down.
  EXPECT_EQ(fake->calls("register").front(), "register " + Id(firstId + 2) + " Tolvane.AudioManager");
}

TEST_F(Manager, DeinitialisingRemovesTheManagerButNotTheObjectCarryingIt) {
  UseEngineAndAddTo("Player");
  // The manager sits on an object with a life of its own here, so shutting down may remove only
  // the component.
  auto* carrier = engine::SceneObject::FindByName("Player");
  ASSERT_NE(carrier, nullptr);
  EXPECT_TRUE(AudioManager::Initialized());
  AudioManager::Deinitialize();
  Step();
  EXPECT_FALSE(AudioManager::Initialized());
  EXPECT_EQ(carrier->GetComponent<AudioManager>(), nullptr);
  EXPECT_TRUE(carrier->alive());
}

TEST_F(Manager, ASecondManagerDestroysItselfAndTheFirstStays) {
  Start();
  AudioManager* first = AudioManager::Instance();
  auto& other = engine::SceneObject::Create("Other");
  other.AddComponent<AudioManager>();
  Step();
  EXPECT_EQ(AudioManager::Instance(), first);
  EXPECT_EQ(other.GetComponent<AudioManager>(), nullptr);
  EXPECT_TRUE(AudioManager::Initialized());
  // The second manager must go without starting the engine again.
  EXPECT_EQ(fake->calls("init").size(), 1u);
}

TEST_F(Manager, ListenerFollowsItsTransformEveryFrameAndGoesWithIt) {
  Start();
  auto& player = engine::SceneObject::Create("Player");
  player.transform().SetPosition({4, 5, 6});
  AudioManager::SetListenerTransform(&player.transform());
  // Cleared after the transform is set, so the single position call expected below comes from the
  // frame.
  fake->Clear();
  Step();
  EXPECT_EQ(fake->calls("position"), std::vector<std::string>{"position " + Id(kFirstId) + " (4,5,6)"});
  EXPECT_EQ(AudioManager::GetDefaultListenerID(), kFirstId);
  // Destroys at once, so the checks that follow need no frame in between.
  engine::DestroyNow(player);
  engine::Vector3 p;
  // Returns false for want of a live transform, yet still fills p with the last position.
  EXPECT_FALSE(AudioManager::GetDefaultListenerPosition(p));
  EXPECT_EQ(p, (engine::Vector3{4, 5, 6})) << "the last copied pose stays";
  AudioSourceHandle s = AudioManager::CreateAudioSourceAt({0, 0, 0}, engine::Quaternion::identity);
  fake->Clear();
  // With the listener's transform gone, the call names the invalid id as its listener.
  s->SetObstructionAndOcclusion(0.5f, 0.25f);
  EXPECT_EQ(fake->calls(), std::vector<std::string>{"obstruction " + Id(s->ID()) + " " + Id(INVALID_SCENEOBJECT_ID) +
                                                    " 0.5 0.25"});
}

}  // namespace
}  // namespace sound_test
