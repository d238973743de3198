#pragma once
// Effect rows and effect bundles for tests: a package with one bundle per template
// ("effect/<name>", asset "<name>") mounted through the bundle manager.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/bundle_format.h"
#include "engine_testing/testing.h"
#include "resources/load_operation.h"
#include "resources/resource_manager.h"
#include "tables/gen/buff.h"
#include "test_support/package.h"

namespace fx_test {

// A template of one root with a child "head" under "body", and a particle system on the root.
inline std::string SimpleTemplate(const std::string& name) {
  return R"({"format":"engine-scene/1","kind":"template","objects":[
    {"id":1,"parent":0,"name":")" + name + R"(","components":[{"type":"engine.ParticleSystem"}]},
    {"id":2,"parent":1,"name":"body"},
    {"id":3,"parent":2,"name":"spark","components":[{"type":"engine.ParticleSystem"}]}]})";
}

// Effect rows: id, asset name, bind-pos id, lifetime, priority.
struct Row {
  int32_t id;
  std::string asset;
  int32_t bindPos = 0;
  float lifetime = 0;
  int32_t priority = 0;
};

inline void LoadEffectRows(const std::vector<Row>& rows) {
  std::string names = "Id\tAssetName\tBindPosId\tLifetime\tPriority";
  std::string text = names + "\nint\tstring\tint\tfloat\tint\n" + names + "\n";
  for (auto& r : rows)
    text += std::to_string(r.id) + "\t" + r.asset + "\t" + std::to_string(r.bindPos) + "\t" + std::to_string(r.lifetime) +
            "\t" + std::to_string(r.priority) + "\n";
  Pellon::TDEffectTable::ParseText(text);
}

inline void LoadBindPosRows(const std::vector<std::pair<int32_t, std::string>>& rows) {
  std::string names = "Id\tBoneName";
  std::string text = names + "\nint\tstring\n" + names + "\n";
  for (auto& [id, bone] : rows) text += std::to_string(id) + "\t" + bone + "\n";
  Pellon::TDBindPosTable::ParseText(text);
}

// Writes `dir`/main.pkg holding a bundle per (asset name, template text) and starts the bundle
// manager on it. False with a reason on failure.
inline bool MountEffectBundles(const std::filesystem::path& dir,
                               const std::vector<std::pair<std::string, std::string>>& templates, std::string* error) {
  auto text = [](const std::vector<std::byte>& b) { return std::string(reinterpret_cast<const char*>(b.data()), b.size()); };
  std::vector<std::pair<std::string, std::string>> bundles;
  std::vector<engine::ManifestEntry> manifest;
  for (auto& [name, json] : templates) {
    std::string bundle = "effect/" + name;
    bundles.emplace_back(bundle, text(engine::BundleWriter(bundle).Add(name, engine::AssetKind::Template, json).Finish()));
    manifest.push_back({bundle, "", {}});
  }
  bundles.emplace_back("main", text(engine::testing::ManifestBundle(manifest)));
  return test_support::MountPackage(dir / "main.pkg", bundles, error);
}

}  // namespace fx_test
