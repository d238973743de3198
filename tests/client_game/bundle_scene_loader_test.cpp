// The scene switch loading its scenes out of mounted bundles through the bundle manager.
#include "client_game/bundle_scene_loader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/bundles.h"
#include "engine/scenes.h"
#include "packer_lib/zip_writer.h"
#include "platform_archivedrive/archivedrive.h"
#include "resources/load_operation.h"
#include "resources/resource_manager.h"
#include "scene_switch_fixture.h"

namespace {

using namespace client_game_test;
using engine::AssetKind;
using engine::Channel;
using Tolvane::ResourceManager;

// Packs small scene and text bundles into a package, mounts it through ResourceManager and runs
// scene switches on it with BundleSceneLoader. The fixture must write and close the package before
// the manager is initialized, and it sets the loader last. After a switch the tests compare the
// loaded scenes, the count of active operations and the bundles still recorded, which shows
// whether the loader gave back what it took. The scene text made here holds one camera object with
// the given root name, by which a test can find it.
std::string Scene(const std::string& root) {
  return R"({"format":"engine-scene/1","kind":"scene","objects":[{"id":1,"parent":0,"name":")" + root +
         R"(","tag":"MainCamera","components":[{"type":"engine.Camera"}]}]})";
}

// The length is passed along with the pointer, so zero bytes inside a bundle do not cut the text
// short.
std::string AsText(const std::vector<std::byte>& b) { return {reinterpret_cast<const char*>(b.data()), b.size()}; }

class BundleSceneSwitchTest : public SceneSwitchTest {
 protected:
  void SetUp() override {
    SceneSwitchTest::SetUp();
    // Called here and again at the end of TearDown, so archive drive state from one test does not
    // reach the next.
    ARCHIVEDRIVE_resetForTests();
    Tolvane::RegisterResourcesTypes(world().types());
    // The last value names the scene file: harbour leads to assets/scenes/game/harbour.scene, the
    // path in kHarbour.
    Pellon::TDSceneTable::AddRow(Row(50, 4, "harbour"));
    Pellon::TDSceneTable::AddRow(Row(60, 2, "arena"));
    Pellon::TDSceneTable::AddRow(Row(70, 4, "hollow"));  // its bundle holds no scene
    Pellon::TDSceneTable::AddRow(Row(98, 4, "lost"));    // no bundle at all

    // One string serves as the package entry, the bundle's name and the scene's path inside it, so
    // the three cannot drift apart.
    auto sceneBundle = [](const std::string& res, const std::string& root) {
      const std::string name = "assets/scenes/game/" + res + ".scene";
      return Entry{name, AsText(engine::BundleWriter(name).AddScene(name, Scene(root)).Finish())};
    };
    // Makes a valid bundle with a single text asset. Used for hollow.scene, it gives a bundle that
    // opens but has no scene to load.
    auto textBundle = [](const std::string& name) {
      return Entry{name, AsText(engine::BundleWriter(name).Add(name, AssetKind::Text, "x").Finish())};
    };
    // The entry named main is the manifest. It makes props/harbour a dependency of the harbour
    // scene, while props/shared belongs to no scene. The lost scene is in neither the manifest nor
    // the package.
    const std::vector<Entry> entries = {
        {"main", AsText(engine::testing::ManifestBundle({{kHarbour, "", {"props/harbour"}},
                                                         {"assets/scenes/game/arena.scene", "", {}},
                                                         {"assets/scenes/game/hollow.scene", "", {}},
                                                         {"props/harbour", "", {}},
                                                         {"props/shared", "", {}}}))},
        sceneBundle("harbour", "Harbour"),
        sceneBundle("arena", "Arena"),
        textBundle("assets/scenes/game/hollow.scene"),
        textBundle("props/harbour"),
        textBundle("props/shared"),
    };
    const std::filesystem::path package = dataDir() / "main.pkg";
    packer::ZipWriter zip;
    std::string error;
    ASSERT_TRUE(zip.Open(package, &error)) << error;
    for (const auto& e : entries) ASSERT_TRUE(zip.Add(e.name, e.bytes, archivedrive::Method::Stored, &error)) << error;
    // A zip's directory is written at its end, so the package can be read only after Close. This
    // has to come before Initialize.
    ASSERT_TRUE(zip.Close(&error)) << error;
    ResourceManager::SetPackagePath(package.string());
    ResourceManager::Initialize();
    ASSERT_TRUE(ResourceManager::IsInitialized());
    SceneManager::SetSceneLoader(std::make_shared<Tolvane::BundleSceneLoader>());
  }
  void TearDown() override {
    SceneSwitchTest::TearDown();
    ARCHIVEDRIVE_resetForTests();
  }

  // One file of the package: its path there and the complete bytes of a bundle.
  struct Entry {
    std::string name;
    std::string bytes;
  };
  static inline const std::string kHarbour = "assets/scenes/game/harbour.scene";
};

TEST_F(BundleSceneSwitchTest, ASceneFromAMountedBundleLoadsAndItsOperationIsGivenBack) {
  std::vector<std::string> held;  // at each progress step: active operations, scene bundle recorded
  LoadingRecorder::onProgress = [&](float p) {
    // A record such as 0.4:1+ means that at progress 0.4 one operation was active and the scene's
    // bundle was recorded; a minus means it was not.
    held.push_back(engine::Format("{0}:{1}{2}", p, ResourceManager::ActiveAsyncLoadOperationsCount(),
                                  ResourceManager::IsRecorded(kHarbour) ? "+" : "-"));
  };
  Switch(50);
  // Held from the load until step 18, which releases it and collects its bundle at once.
  EXPECT_EQ(held, (std::vector<std::string>{"0.1:0-", "0.3:0-", "0.4:1+", "0.5:1+", "0.6:0-", "0.7:0-", "1:0-"}));
  EXPECT_EQ(Count("EnterScene 50"), 1);
  EXPECT_EQ(world().scenes().active().name(), "harbour");
  // The scene takes its name from the file, harbour, and this object takes its own from the scene
  // text, Harbour. Finding it shows that the bundle's content was loaded.
  ASSERT_NE(engine::SceneObject::FindByName("Harbour"), nullptr);
  EXPECT_NE(SceneManager::Instance()->mainCamera(), nullptr) << "the camera of the bundle's scene";
  EXPECT_FALSE(ResourceManager::IsRecorded("props/harbour")) << "the scene's dependency goes with it";
  EXPECT_EQ(ResourceManager::GetLoadingOperationCount(), 0);
  EXPECT_EQ(console().Count(Channel::Error), 0) << console().Dump();
}

TEST_F(BundleSceneSwitchTest, ASubSceneIsAddedFromItsBundle) {
  // The first id is the main scene and the second the sub-scene. The main one is loaded first and
  // stays active after the other is added.
  SceneManager::LoadLevel(60, 50);
  ASSERT_TRUE(Finish()) << console().Dump();
  std::vector<std::string> names;
  for (engine::Scene* s : world().scenes().loaded()) names.push_back(s->name());
  EXPECT_EQ(names, (std::vector<std::string>{"arena", "harbour"}));
  EXPECT_EQ(world().scenes().active().name(), "arena");
  EXPECT_EQ(ResourceManager::ActiveAsyncLoadOperationsCount(), 0);
  EXPECT_EQ(Count("EnterScene 60"), 1);
  EXPECT_EQ(console().Count(Channel::Error), 0) << console().Dump();
}

TEST_F(BundleSceneSwitchTest, BundlesOfThePreviousSceneAreCollectedAfterASwitch) {
  Switch(50);
  // What the harbour's objects hold: a bundle given back when its object goes with the scene.
  ASSERT_TRUE(ResourceManager::LoadAsset("props/harbour", AssetKind::Text));
  engine::SceneObject::FindByName("Harbour")->AddComponent<LoadedObj>().abName = "props/harbour";
  // Held from outside the scene.
  ASSERT_TRUE(ResourceManager::LoadAsset("props/shared", AssetKind::Text));
  ASSERT_TRUE(ResourceManager::IsRecorded("props/harbour"));

  Switch(60);
  EXPECT_EQ(world().scenes().active().name(), "arena");
  // Three views of the same release: the manager's record, the engine's bundle and the reference
  // count. Checking only one could miss a bundle that is half given back.
  EXPECT_FALSE(ResourceManager::IsRecorded("props/harbour"));
  EXPECT_EQ(world().bundles().Find("props/harbour"), nullptr) << "unloaded from the engine too";
  EXPECT_EQ(ResourceManager::SyncReferenceCount("props/harbour"), 0);
  EXPECT_TRUE(ResourceManager::IsRecorded("props/shared"));
  // The new scene's own bundle is gone as well, since its operation was released during the
  // switch.
  EXPECT_FALSE(ResourceManager::IsRecorded("assets/scenes/game/arena.scene"));
  EXPECT_EQ(console().Count(Channel::Error), 0) << console().Dump();
}

// One way for a bundle's scene to fail. The path goes into the switch's own error text and is also
// the bundle's key; logged is the error in which the resource manager states the cause.
struct BundleFailureCase {
  const char* name;
  int32_t scene;
  const char* path;
  const char* logged;
};

class BundleSceneSwitchFailure : public BundleSceneSwitchTest,
                                 public ::testing::WithParamInterface<BundleFailureCase> {};

TEST_P(BundleSceneSwitchFailure, FailsTheSwitchAndGivesTheOperationBack) {
  const BundleFailureCase& c = GetParam();
  // A good switch comes first, so that there is a previous scene for the failure to leave alone.
  // The log is then cleared, and the counts below cover only the failing switch.
  Switch(50);
  Seq().clear();
  SceneManager::LoadLevel(c.scene);
  // Finish waits for the end of the switch, not for its success, so it also holds for a failed
  // one.
  ASSERT_TRUE(Finish()) << console().Dump();
  const std::string id = std::to_string(c.scene);
  EXPECT_TRUE(console().Has(Channel::Error, "[SceneManager] Failed to switch to scene " + id + ": the scene " +
                                                c.path + " did not load"))
      << console().Dump();
  EXPECT_TRUE(console().Has(Channel::Error, c.logged)) << console().Dump();
  EXPECT_TRUE(GameEventManager::EnableEventFiring);
  EXPECT_FALSE(SceneManager::isLoading());
  EXPECT_FALSE(SceneManager::isPlayAv());
  EXPECT_EQ(Count("SceneLoadFailed " + id), 1);
  EXPECT_EQ(Count("CloseLoading"), 1);
  EXPECT_EQ(Count("EnterScene " + id), 0);
  // The failed scene must not become the one to return to, so the id stays at 50.
  EXPECT_EQ(SceneManager::scenePreId(), 50);
  EXPECT_EQ(SceneManager::Instance()->SceneData(), nullptr);
  EXPECT_EQ(ResourceManager::ActiveAsyncLoadOperationsCount(), 0);

  // The game switches again; that switch's collection drops the failed record, so a later
  // request tries the bundle anew.
  Switch(60);
  EXPECT_EQ(Count("EnterScene 60"), 1);
  EXPECT_FALSE(ResourceManager::IsRecorded(c.path));
}

// The two cases fail at different depths: lost.scene has no file to open, while hollow.scene opens
// and turns out to hold no scene. The case names become the test name suffixes.
INSTANTIATE_TEST_SUITE_P(
    Cases, BundleSceneSwitchFailure,
    ::testing::Values(BundleFailureCase{"MissingBundle", 98, "assets/scenes/game/lost.scene",
                                        "[ResourceManager] [Async]assets/scenes/game/lost.scene file not exists"},
                      BundleFailureCase{"BundleWithoutScene", 70, "assets/scenes/game/hollow.scene",
                                        "[ResourceManager] Bundle assets/scenes/game/hollow.scene holds no scene"}),
    [](const ::testing::TestParamInfo<BundleFailureCase>& info) { return info.param.name; });

TEST_F(BundleSceneSwitchTest, AStoppedBundleManagerFailsTheSwitchAtOnce) {
  ResourceManager::Deinitialize();
  SceneManager::LoadLevel(50);
  ASSERT_TRUE(Finish()) << console().Dump();
  // The text differs from the failure cases above: here the load is refused before it starts,
  // there it started and brought no scene.
  EXPECT_TRUE(console().Has(Channel::Error, "[SceneManager] Failed to switch to scene 50: the scene " + kHarbour +
                                                " cannot be loaded"));
  EXPECT_EQ(Count("SceneLoadFailed 50"), 1);
  EXPECT_TRUE(GameEventManager::EnableEventFiring);
}

}  // namespace
