// Content trees packed by the packer load back through the bundle manager: the builder round
// trip from source files to assets, and the packer's refusals.
#include <gtest/gtest.h>

#include <sstream>

#include "engine/scene_object.h"
#include "engine/transform.h"
#include "fixture.h"
#include "packer_lib/packer.h"

namespace resources_test {
namespace {

// Writes content trees as loose files, packs them and either loads the result through the bundle
// manager or checks why the packer refused. Write creates missing parent folders, so a tree is
// just a list of paths and texts. The round trip runs from Tree through Pack to SetPackagePath,
// SetLocale and Initialize, and only then to the loads. The last test goes through the packer's
// command line and opens the single bundle file directly.
void Write(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

class PackageTest : public ManagerTest {
 protected:
  fs::path content() { return dataDir() / "content"; }
  // A folder with a bundle.json becomes a bundle named after its path, unless "name" overrides it
  // as for the lobby. The dependencies form a chain from the lobby scene to ui/banner to
  // config/welcome.
  void Tree() {
    Write(content() / "config/welcome/bundle.json", "{}");
    Write(content() / "config/welcome/welcome.txt", "welcome");
    Write(content() / "config/welcome/sub/notes.bytes", "notes");
    Write(content() / "ui/banner/bundle.json", R"({"deps":["config/welcome"]})");
    Write(content() / "ui/banner/banner.prefab.tmpl.json",
          R"({"format":"engine-scene/1","kind":"template","objects":[{"id":1,"name":"Banner"},{"id":2,"parent":1,"name":"Title"}]})");
    Write(content() / "shader/mfm/bundle.json", "{}");
    Write(content() / "shader/mfm/mfm.shadervariants.json", R"({"variants":[{"shader":"UI/Default"}]})");
    Write(content() / "lobby/bundle.json", R"({"name":"assets/scenes/game/lobby.scene","deps":["ui/banner"]})");
    Write(content() / "lobby/lobby.scene.json",
          R"({"format":"engine-scene/1","kind":"scene","objects":[{"id":1,"name":"Lobby"}]})");
    // The variant has to match the ending of the folder name, here "en" for text/hi.en; a mismatch
    // is among the refusals tested below.
    Write(content() / "text/hi.en/bundle.json", R"({"variant":"en"})");
    Write(content() / "text/hi.en/hi.txt", "hello");
    Write(content() / "text/hi.cn/bundle.json", R"({"variant":"cn"})");
    Write(content() / "text/hi.cn/hi.txt", "\xe4\xbd\xa0\xe5\xa5\xbd");
  }
  // The error text is copied out only if the caller passes a string, and the summary is dropped.
  bool Pack(const packer::PackageOptions& options = {}, std::string* error = nullptr) {
    std::string e, summary;
    bool ok = packer::BuildPackage(content(), dataDir() / "out", options, &e, &summary);
    if (error) *error = e;
    return ok;
  }
};

TEST_F(PackageTest, APackedTreeLoadsBackAssetByAsset) {
  Tree();
  // Both passes write to the same output folder and must give equal results; only the memory
  // warning may differ.
  for (bool deflate : {false, true}) {
    SCOPED_TRACE(deflate ? "deflated" : "stored");
    packer::PackageOptions options;
    options.deflate = deflate;
    options.appPackage = dataDir() / "out/client.apk";
    std::string error;
    ASSERT_TRUE(Pack(options, &error)) << error;
    ResourceManager::SetPackagePath((dataDir() / "out/main.pkg").string());
    ResourceManager::SetLocale("cn");
    ResourceManager::Initialize();
    // Drops whatever was logged during startup, so that the counts at the end cover the loads
    // alone.
    console().Clear();

    EXPECT_EQ(TextOf(ResourceManager::LoadAsset("config/welcome", "welcome", AssetKind::Text)), "welcome");
    // A nested file is found by its path inside the bundle, here with its extension, while
    // welcome.txt above is found by its bare name.
    EXPECT_EQ(TextOf(ResourceManager::LoadAsset("config/welcome", "sub/notes.bytes", AssetKind::Text)), "notes");
    // There is no plain text/hi bundle. The cn locale leads the base name to text/hi.cn, so the
    // Chinese text must come back and not "hello".
    EXPECT_EQ(TextOf(ResourceManager::LoadAsset("text/hi", "hi", AssetKind::Text)), "\xe4\xbd\xa0\xe5\xa5\xbd");
    auto tmpl = ResourceManager::LoadAsset<engine::TemplateAsset>("ui/banner", "banner.prefab", AssetKind::Template);
    ASSERT_TRUE(tmpl && tmpl->root());
    // The template's second object names the first as its parent, so the root has exactly one
    // child.
    EXPECT_EQ(tmpl->root()->transform().childCount(), 1);
    auto variants = ResourceManager::LoadAsset<engine::ShaderVariantCollection>("shader/mfm", "mfm", AssetKind::ShaderVariants);
    ASSERT_TRUE(variants);
    EXPECT_EQ(variants->variants().size(), 1u);
    // The closure leaves out the bundle itself and lists the direct dependency before the one
    // behind it.
    EXPECT_EQ(ResourceManager::Manifest()->dependencyClosure("assets/scenes/game/lobby.scene"),
              (std::vector<std::string>{"ui/banner", "config/welcome"}));

    auto op = ResourceManager::LoadLevelAsync("assets/scenes/game/lobby.scene", false);
    ASSERT_TRUE(StepUntil([&] { return op->IsAllDone(); }, 10));
    EXPECT_TRUE(engine::SceneObject::FindByName("Lobby"));
    EXPECT_EQ(console().Count(Channel::Error), 0) << console().Dump();
    // Stored entries must load without the memory warning, and deflated ones must cause it.
    EXPECT_EQ(console().Has(Channel::Warning, "will load from memory"), deflate);
    op->Unload();
    // The next pass packs again and needs a manager that starts from nothing.
    ResourceManager::Deinitialize();
  }
  uint32_t offset = 0, length = 0;
  // After both passes, the application package must contain main.pkg as an entry whose offset and
  // length can be looked up.
  EXPECT_TRUE(ZIP_get_file_offset_length((dataDir() / "out/client.apk").c_str(), "main.pkg", &offset, &length));
}

TEST_F(PackageTest, ThePackerRefusesTreesTheGameCouldNotRead) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, const char*>> files;
    // A fragment of the expected message, so a case passes only if it is refused for its own
    // reason and not for another fault in the tree.
    const char* reason;
  } cases[] = {
      {"unknown dependency", {{"a/bundle.json", R"({"deps":["b"]})"}}, "unknown bundle b"},
      {"nested bundle", {{"a/bundle.json", "{}"}, {"a/b/bundle.json", "{}"}}, "lies inside"},
      {"reserved name", {{"a/bundle.json", R"({"name":"main"})"}}, "manifest's"},
      {"bad template", {{"a/bundle.json", "{}"}, {"a/x.tmpl.json", R"({"format":"other"})"}}, "not an engine-scene/1 template"},
      {"bad variant", {{"a.cn/bundle.json", R"({"variant":"en"})"}}, "does not end the name"},
      {"bad bundle.json", {{"a/bundle.json", "[1]"}}, "not a JSON object"},
      {"escaping name", {{"a/bundle.json", R"({"name":"../x"})"}}, "bundle entry name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Leftover files would spoil the next case: a/b/bundle.json from the nested case would cause
    // its refusal again. Removing a folder that does not exist yet is no error.
    fs::remove_all(content());
    for (const auto& [path, text] : c.files) Write(content() / path, text);
    std::string error;
    EXPECT_FALSE(Pack({}, &error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

TEST_F(PackageTest, TheBundleCommandPacksOneFolder) {
  // This folder has no bundle.json, so the bundle's name comes from the --name option alone.
  Write(content() / "a.txt", "alpha");
  Write(content() / "b/lobby.scene.json", R"({"format":"engine-scene/1","kind":"scene","objects":[]})");
  std::ostringstream out, err;
  fs::path file = dataDir() / "one.bundle";
  EXPECT_EQ(packer::Run({"bundle", content().string(), file.string(), "--name", "misc/one"}, out, err), 0) << err.str();
  // A usage mistake returns 2. The file from the first run must survive it, because it is opened
  // next.
  EXPECT_EQ(packer::Run({"bundle", content().string(), file.string()}, out, err), 2) << "--name is required";
  auto b = world().bundles().OpenFile(file);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->name(), "misc/one");
  EXPECT_EQ(TextOf(b->Load("a")), "alpha");
  // The scene is listed by its path within the folder with only the final .json removed, so
  // b/lobby.scene.json becomes b/lobby.scene.
  EXPECT_EQ(b->scenePaths(), std::vector<std::string>{"b/lobby.scene"});
}

}  // namespace
}  // namespace resources_test
