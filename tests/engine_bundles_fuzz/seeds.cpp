// Writes the seed bundles and manifests of the bundle fuzz target into the folder given.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/bundle_format.h"

// Writes three bundles, one empty, one with mixed assets and a scene, and one holding a manifest,
// plus that manifest as plain JSON. Later files are still attempted after a failure, and the exit
// code is 1 if a bundle could not be written.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: engine_bundles_fuzz_seeds <dir>\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);
  using engine::AssetKind;
  std::string error;
  bool ok = true;
  ok &= engine::BundleWriter("empty").WriteFile(dir / "empty.bundle", &error);
  ok &= engine::BundleWriter("config/building")
            .Add("building.txt", AssetKind::Text, "wall=3\ngate=1\n")
            .Add("assets/ui/banner.prefab", AssetKind::Template,
                 R"({"format":"engine-scene/1","kind":"template","objects":[{"id":1,"name":"Banner"}]})")
            .AddScene("assets/scenes/game/lobby.scene", R"({"format":"engine-scene/1","kind":"scene","objects":[]})")
            .WriteFile(dir / "mixed.bundle", &error);
  const std::string manifest =
      engine::WriteManifest({{"ui/login.cn", "cn", {"shader/mfm"}}, {"ui/login.en", "en", {}}, {"shader/mfm", "", {}}});
  ok &= engine::BundleWriter("main").Add("AssetBundleManifest", AssetKind::Manifest, manifest).WriteFile(dir / "main.bundle", &error);
  // The fuzz target hands the same input to the index reader and to the manifest parser, so the
  // parser needs a seed that is bare JSON rather than a bundle.
  std::ofstream(dir / "manifest.json") << manifest;
  if (!ok) std::fprintf(stderr, "seeds: %s\n", error.c_str());
  return ok ? 0 : 1;
}
