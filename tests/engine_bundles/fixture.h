/*
 * Gives the bundle tests a world that knows two extra types, and a ready bundle to open in it.
 * Sample returns an unfinished writer, so a test calls Finish to get the bytes. The sample's data
 * asset and scene name those two types by their registered strings, which is why SetUp adds them
 * before any test body runs.
 */
#pragma once
// Shared bits of the bundle tests: a data asset type, a component holding an asset reference,
// and small scene and template texts.
#include <cstring>
#include <string>
#include <vector>

#include "engine/bundles.h"
#include "engine/component.h"
#include "engine_testing/testing.h"

namespace bundles_test {

class TestConfig : public engine::DataAsset {
  ENGINE_DATA_ASSET(TestConfig, "Test.Config", engine::DataAsset)

 public:
  static void Describe(engine::TypeBuilder<TestConfig>& t) { t.Field("level", &TestConfig::level); }
  int32_t level = 0;
};

class Holder : public engine::Component {
  ENGINE_COMPONENT(Holder, "Test.Holder", engine::Component)

 public:
  static void Describe(engine::TypeBuilder<Holder>& t) { t.Field("text", &Holder::text); }
  engine::AssetRef<engine::TextAsset> text;
};

// Two objects, the second a child of the first, so a test can check that the hierarchy survives
// loading.
inline const char* kTemplate =
    R"({"format":"engine-scene/1","kind":"template","objects":[)"
    R"({"id":1,"parent":0,"name":"Banner"},{"id":2,"parent":1,"name":"Label"}]})";

// The component refers to an asset called "greeting", which Sample does not contain. A test that
// wants the reference filled must open another bundle holding it before loading the scene.
inline const char* kScene =
    R"({"format":"engine-scene/1","kind":"scene","objects":[{"id":1,"name":"LobbyRoot","components":[)"
    R"({"type":"Test.Holder","fields":{"text":{"asset":"greeting","kind":"text"}}}]}]})";

inline std::string AsText(const std::vector<std::byte>& b) { return {reinterpret_cast<const char*>(b.data()), b.size()}; }

// Goes through the string's size, not a terminator, so zero bytes in a binary header are kept.
inline std::vector<std::byte> AsBytes(const std::string& s) {
  std::vector<std::byte> b(s.size());
  std::memcpy(b.data(), s.data(), s.size());
  return b;
}

class BundleTest : public engine::testing::WorldFixture {
 protected:
  void SetUp() override {
    // The base SetUp has to come first, as the lines after it use the world.
    WorldFixture::SetUp();
    world().types().Add<TestConfig>();
    world().types().Add<Holder>();
  }
  engine::Bundles& bundles() { return world().bundles(); }

  // One bundle of every kind the engine reads.
  static engine::BundleWriter Sample(std::string name = "config/sample") {
    engine::BundleWriter w(std::move(name));
    w.Add("Config/Building.txt", engine::AssetKind::Text, "wall=3")
        .Add("assets/ui/banner.prefab", engine::AssetKind::Template, kTemplate)
        .Add("mfm", engine::AssetKind::ShaderVariants,
             R"({"variants":[{"shader":"Mobile/Diffuse","keywords":["FOG_ON"]},{"shader":"UI/Default"}]})")
        .Add("tuning", engine::AssetKind::Data, R"({"type":"Test.Config","fields":{"level":7}})")
        .AddScene("assets/scenes/game/lobby.scene", kScene);
    return w;
  }
};

}  // namespace bundles_test
