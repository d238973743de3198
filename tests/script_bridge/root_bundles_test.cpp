// The game root over the bundle manager and a built-in package written at test time.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "client_game/root.h"
#include "client_script/resource_source.h"
#include "engine/bundles.h"
#include "engine/scene_object.h"
#include "engine_testing/testing.h"
#include "fixture.h"
#include "packer_lib/zip_writer.h"
#include "platform_archivedrive/archivedrive.h"
#include "resources/resource_manager.h"

namespace bridge_test {
namespace {

using engine::AssetKind;
using Tolvane::ResourceManager;

std::string AsText(const std::vector<std::byte>& b) { return {reinterpret_cast<const char*>(b.data()), b.size()}; }

constexpr std::string_view kTemplate = R"({"format":"engine-scene/1","kind":"template","objects":[
  {"id":1,"parent":0,"name":"UIRoot","components":[{"type":"UIRoot"}]}]})";

class RootBundlesTest : public engine::testing::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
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

  void StartPackage(const std::string& assembly) {
    const std::string bundles[][3] = {
        {"hotfix/quarrin", "quarrin", assembly},
        {"assets/ui/uiroot.prefab", "assets/ui/uiroot.prefab", std::string(kTemplate)},
        {"shader/mfm", "mfm", R"({"variants":[{"shader":"UI/Default","keywords":[]}]})"},
    };
    const AssetKind kinds[] = {AssetKind::Text, AssetKind::Template, AssetKind::ShaderVariants};
    packer::ZipWriter w;
    std::string error;
    const auto path = dataDir() / "main.pkg";
    ASSERT_TRUE(w.Open(path, &error)) << error;
    std::vector<engine::ManifestEntry> manifest;
    for (size_t i = 0; i < 3; ++i) {
      auto bytes = engine::BundleWriter(bundles[i][0]).Add(bundles[i][1], kinds[i], bundles[i][2]).Finish();
      ASSERT_TRUE(w.Add(bundles[i][0], AsText(bytes), archivedrive::Method::Stored, &error)) << error;
      manifest.push_back({bundles[i][0], "", {}});
    }
    ASSERT_TRUE(w.Add("main", AsText(engine::testing::ManifestBundle(manifest)), archivedrive::Method::Stored, &error));
    ASSERT_TRUE(w.Close(&error)) << error;
    ResourceManager::SetPackagePath(path.string());
    ResourceManager::Initialize();
    ASSERT_TRUE(ResourceManager::IsInitialized());
  }
};

TEST_F(RootBundlesTest, AssemblyBundleHoldsNoSynchronousReferenceAfterTheLoad) {
  StartPackage(std::string(kNotes) + "class('MainRoot') function MainRoot.Start() T.Note('start') end");
  engine::SceneObject::Create("Gestures").AddComponent<ScreenRaycaster>();
  Root& root = engine::SceneObject::Create("Root").AddComponent<Root>();
  ASSERT_TRUE(root.appdomain) << console().Dump();
  EXPECT_EQ(Noted(*root.appdomain), "start");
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
