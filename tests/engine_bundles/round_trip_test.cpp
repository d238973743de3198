// Bundles written by the writer read back through every path: bytes, a file at an offset, each
// asset kind, lookups, the checksum, names and closing.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/scene_object.h"
#include "engine/transform.h"
#include "fixture.h"

namespace bundles_test {
namespace {

using engine::AssetKind;
using engine::Channel;

// Opens bundles made by the fixture's writer and checks what comes back, from memory and from
// disk. Later tests lean on rules shown here: a name can be open once, so a bundle is closed
// before its name is used again, and Close takes a flag saying whether loaded assets are destroyed
// too. The scene test joins two open bundles through one asset reference.
TEST_F(BundleTest, EveryKindReadsBackFromBytesAndFromAFileAtAnOffset) {
  std::vector<std::byte> bytes = Sample().Finish();
  std::filesystem::path file = dataDir() / "packed.bin";
  {
    // The inner scope closes the stream, so the data is on disk before the file is opened as a
    // bundle.
    std::ofstream out(file, std::ios::binary);
    // 4099 is 3 past a multiple of 16, so the payload is aligned counting from the bundle's own
    // start but not from the file's. A reader that mixed up the two would look in the wrong place.
    out << std::string(4099, 'x');  // the bundle sits inside a bigger file, as in an archive
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out << "trailing";
  }
  for (bool fromFile : {false, true}) {
    SCOPED_TRACE(fromFile ? "file" : "bytes");
    // The zero checksum asks for no check; 4099 is where the bundle begins.
    auto b = fromFile ? bundles().OpenFile(file, 0, 4099) : bundles().OpenBytes(bytes);
    ASSERT_TRUE(b) << console().Dump();
    EXPECT_EQ(b->name(), "config/sample");

    auto text = b->Load<engine::TextAsset>("Config/Building.txt", AssetKind::Text);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), "wall=3");
    EXPECT_EQ(text->name(), "Building");
    // Loaded assets have positive ids, while the copy instantiated from the template below has a
    // negative one.
    EXPECT_GT(text->instanceId(), 0);

    auto tmpl = b->Load<engine::TemplateAsset>("assets/ui/banner.prefab", AssetKind::Template);
    ASSERT_TRUE(tmpl && tmpl->root());
    EXPECT_EQ(tmpl->root()->name(), "Banner");
    EXPECT_EQ(tmpl->root()->transform().childCount(), 1);
    auto copy = engine::Instantiate(*tmpl->root());
    ASSERT_TRUE(copy);
    EXPECT_LT(copy->instanceId(), 0);

    auto variants = b->Load<engine::ShaderVariantCollection>("mfm");
    ASSERT_TRUE(variants);
    ASSERT_EQ(variants->variants().size(), 2u);
    EXPECT_EQ(variants->variants()[0].keywords, std::vector<std::string>{"FOG_ON"});
    EXPECT_FALSE(variants->isWarmedUp());
    variants->WarmUp();
    EXPECT_EQ(variants->warmUpCount(), 1);

    auto data = b->Load<TestConfig>("tuning", AssetKind::Data);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->level, 7);

    EXPECT_EQ(b->scenePaths(), std::vector<std::string>{"assets/scenes/game/lobby.scene"});
    // Both rounds open the same bundle name, so the second would be refused if the first were left
    // open.
    b->Close(false);
  }
  EXPECT_EQ(console().Count(Channel::Error), 0) << console().Dump();
}

TEST_F(BundleTest, LookupByPathNameOrStemIgnoresCaseAndHonoursTheKind) {
  auto b = bundles().OpenBytes(Sample().Finish());
  ASSERT_TRUE(b);
  // Kept to compare with a later lookup by stem: both must give the same object.
  auto byPath = b->Load("config/building.TXT");
  ASSERT_TRUE(byPath);
  struct Case {
    const char* path;
    AssetKind kind;
    bool found;
  } cases[] = {
      {"Config/Building.txt", AssetKind::Text, true}, {"building.txt", AssetKind::Any, true},
      {"BUILDING", AssetKind::Text, true},            {"banner", AssetKind::Template, true},
      {"banner.prefab", AssetKind::Any, true},        {"building", AssetKind::Template, false},
      {"config/building", AssetKind::Any, false},     {"nothing", AssetKind::Any, false},
  };
  // "building" exists but is a text, so asking for a template finds nothing. "config/building"
  // fails as well, being neither the full path, the file name nor the bare stem.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(b->Load(c.path, c.kind) != nullptr, c.found);
    EXPECT_EQ(b->Contains(c.path, c.kind), c.found);
  }
  // One asset, one object.
  EXPECT_EQ(b->Load("BUILDING", AssetKind::Text), byPath);
  // Lookups that miss return null quietly; they are not errors.
  EXPECT_EQ(console().Count(Channel::Error), 0) << console().Dump();
}

TEST_F(BundleTest, ChecksumMustMatchWhenGiven) {
  std::vector<std::byte> bytes = Sample().Finish();
  std::filesystem::path file = dataDir() / "a.bundle";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before it is read.
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
  uint32_t crc = engine::BundleCrc32(0, bytes.data(), bytes.size());
  // Flipping one bit makes sure the value differs from the real checksum.
  EXPECT_FALSE(bundles().OpenFile(file, crc ^ 1));
  EXPECT_TRUE(console().Has(Channel::Error, "checksum mismatch"));
  // This also shows that the refused open did not keep the name taken.
  EXPECT_TRUE(bundles().OpenFile(file, crc));
}

TEST_F(BundleTest, ANameIsOpenOnceAndClosingFreesIt) {
  auto first = bundles().OpenBytes(Sample().Finish());
  ASSERT_TRUE(first);
  EXPECT_FALSE(bundles().OpenBytes(Sample().Finish()));
  EXPECT_TRUE(console().Has(Channel::Error, "already loaded"));
  EXPECT_EQ(bundles().Find("config/sample"), first);

  auto kept = first->Load<engine::TextAsset>("building");
  // The shared pointer keeps the memory alive in any case; the reference is what tells whether the
  // asset still counts as loaded.
  engine::AssetRef<engine::TextAsset> ref(kept);
  first->Close(false);
  EXPECT_TRUE(ref) << "closing without destroying keeps loaded assets";
  EXPECT_FALSE(bundles().Find("config/sample"));
  EXPECT_FALSE(first->Load("building"));
  EXPECT_TRUE(console().Has(Channel::Error, "is closed"));

  auto second = bundles().OpenBytes(Sample().Finish());
  ASSERT_TRUE(second);
  auto fresh = second->Load<engine::TextAsset>("building");
  engine::AssetRef<engine::TextAsset> freshRef(fresh);
  // The old text is still held, yet the reopened bundle makes its own object instead of finding
  // that one.
  EXPECT_NE(fresh, kept);
  second->Close(true);
  EXPECT_FALSE(freshRef) << "closing with destroy marks loaded assets dead";
  EXPECT_EQ(fresh->text(), "wall=3") << "holders keep the memory";
}

TEST_F(BundleTest, BundleScenesLoadThroughScenesAndResolveReferencesAmongOpenBundles) {
  // The sample scene refers to "greeting", which lives only in this second bundle, so it must be
  // open by the time the scene loads.
  auto greeting = bundles().OpenBytes(
      engine::BundleWriter("text/greeting").Add("greeting.txt", AssetKind::Text, "hello").Finish());
  auto b = bundles().OpenBytes(Sample().Finish());
  ASSERT_TRUE(greeting && b);
  auto op = world().scenes().LoadAsync(b->scenePaths().front(), engine::LoadMode::Single);
  ASSERT_TRUE(op);
  EXPECT_TRUE(StepUntil([&] { return op->done(); }, 5));
  // The scene is named after the stem of its path.
  EXPECT_EQ(world().scenes().active().name(), "lobby");
  engine::SceneObject* root = engine::SceneObject::FindByName("LobbyRoot");
  ASSERT_TRUE(root);
  auto* holder = root->GetComponent<Holder>();
  ASSERT_TRUE(holder && holder->text);
  EXPECT_EQ(holder->text->text(), "hello");

  b->Close(false);
  // Closing the bundle withdraws its scene paths, so the same load that worked above now gives
  // null and an error.
  EXPECT_FALSE(world().scenes().LoadAsync("assets/scenes/game/lobby.scene", engine::LoadMode::Single));
  EXPECT_TRUE(console().Has(Channel::Error, "Unknown scene"));
}

}  // namespace
}  // namespace bundles_test
