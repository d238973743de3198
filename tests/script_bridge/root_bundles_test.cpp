// The game root over the bundle manager and a built-in package written at test time.
#include <gtest/gtest.h>

#include <string>

#include "client_game/root.h"
#include "client_script/resource_source.h"
#include "engine/bundles.h"
#include "engine/scene_object.h"
#include "engine_testing/testing.h"
#include "fixture.h"
#include "resources/resource_manager.h"

namespace bridge_test {
namespace {

using engine::AssetKind;
using Tolvane::ResourceManager;

// A scene template with a single object whose component is given by type name, so the game types
// must be registered before it can be built.
constexpr std::string_view kTemplate = R"({"format":"engine-scene/1","kind":"template","objects":[
  {"id":1,"parent":0,"name":"UIRoot","components":[{"type":"UIRoot"}]}]})";

// Runs the real Root on bundles read from a package. The camera and the container still come from
// the world's own resources, and the container is left empty because these checks do not look at
// its roots.
class RootBundlesTest : public engine::testing::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    // The reset runs both here and in TearDown, since the package state would otherwise carry over
    // between tests in one process.
    ARCHIVEDRIVE_resetForTests();
    Tolvane::RegisterResourcesTypes(world().types());
    RegisterGameTypes(world().types());
    GameEventManager::CreateInstance();
    world().resources().Add("MainCamera", engine::TemplateAsset::Build("MainCamera", [](engine::SceneObject& root) {
      root.AddComponentByName("engine.Camera");
    }));
    world().resources().Add("ConstantContainer", engine::TemplateAsset::Build("C", [](engine::SceneObject&) {}));
  }
  void TearDown() override {
    WorldFixture::TearDown();
    ARCHIVEDRIVE_resetForTests();
  }

  // Each entry gives a bundle, an asset name, a kind and the content. The script text is the
  // caller's, so a test chooses what MainRoot does.
  void StartPackage(const std::string& assembly) {
    StartBuiltinPackage(dataDir() / "main.pkg",
                        {{"hotfix/quarrin", "quarrin", AssetKind::Text, assembly},
                         {"assets/ui/uiroot.prefab", "assets/ui/uiroot.prefab", AssetKind::Template, std::string(kTemplate)},
                         {"shader/mfm", "mfm", AssetKind::ShaderVariants, R"({"variants":[{"shader":"UI/Default","keywords":[]}]})"}});
  }
};

TEST_F(RootBundlesTest, AssemblyBundleHoldsNoSynchronousReferenceAfterTheLoad) {
  // The package has to be started before Root is added, because adding the component runs the
  // whole set-up at once.
  StartPackage(std::string(kNotes) + "class('MainRoot') function MainRoot.Start() T.Note('start') end");
  engine::SceneObject::Create("Gestures").AddComponent<ScreenRaycaster>();
  Root& root = engine::SceneObject::Create("Root").AddComponent<Root>();
  ASSERT_TRUE(root.appdomain) << console().Dump();
  EXPECT_EQ(Noted(*root.appdomain), "start");
  // The three counts are read before the LoadAsset call below, which is itself a load from the
  // shader bundle. The script text is needed just once, so its count is back at 0, while the UI
  // root and the shaders each keep one.
  EXPECT_EQ(ResourceManager::SyncReferenceCount("hotfix/quarrin"), 0);
  EXPECT_EQ(ResourceManager::SyncReferenceCount("assets/ui/uiroot.prefab"), 1);
  EXPECT_EQ(ResourceManager::SyncReferenceCount("shader/mfm"), 1);
  auto variants = ResourceManager::LoadAsset<engine::ShaderVariantCollection>("shader/mfm", "mfm", AssetKind::ShaderVariants);
  ASSERT_TRUE(variants);
  EXPECT_TRUE(variants->isWarmedUp());
  EXPECT_FALSE(console().Has(engine::Channel::Error, "")) << console().Dump();
}

}  // namespace
}  // namespace bridge_test
