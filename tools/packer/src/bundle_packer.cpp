// Bundles and packages from folder trees.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <span>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/audio.h"
#include "engine/bundle_format.h"
#include "engine/texture.h"
#include "packer_lib/packer.h"
#include "packer_lib/pixel_text.h"
#include "platform_archivedrive/zip_index.h"

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace packer {

namespace {

// Stores the reason and hands back false, so a caller can fail in a single return statement. The
// pointer is written through untested and must not be null.
bool Fail(std::string* error, std::string why) {
  *error = std::move(why);
  return false;
}

// Reads in binary mode through the stream buffer, so no byte is skipped or translated, which PNG
// and audio sources need. An empty file gives an empty string and counts as read.
bool ReadWhole(const fs::path& p, std::string* out, std::string* error) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return Fail(error, "cannot read " + p.string());
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) return Fail(error, "cannot read " + p.string());
  return true;
}

// A row maps the ending of a file name to an asset kind; a file that fits no row becomes a Text
// asset under its full name.
struct Kind {
  const char* suffix;
  engine::AssetKind kind;
  const char* keep;  // what stays of the suffix in the asset path
};
// AddSources takes the first row that fits. No suffix here is the tail of another, so their order
// has no effect; a new one such as ".big.png" would have to stand before ".png" to be reached.
constexpr Kind kKinds[] = {
    {".tmpl.json", engine::AssetKind::Template, ""},
    {".data.json", engine::AssetKind::Data, ""},
    {".shadervariants.json", engine::AssetKind::ShaderVariants, ""},
    {".mat.json", engine::AssetKind::Material, ""},
    {".scene.json", engine::AssetKind::Scene, ".scene"},
    {".controller.json", engine::AssetKind::AnimatorController, ""},
    {".clip.json", engine::AssetKind::AnimationClip, ""},
    {".sprite.json", engine::AssetKind::Sprite, ""},
    {".atlas.json", engine::AssetKind::SpriteList, ""},
    {".png", engine::AssetKind::Texture, ""},
    {".pixels.txt", engine::AssetKind::Texture, ""},
    {".font.json", engine::AssetKind::Font, ""},
    {".ogg", engine::AssetKind::AudioClip, ""},
    {".wav", engine::AssetKind::AudioClip, ""},
    {".mixer.json", engine::AssetKind::AudioMixer, ""},
};

// Checks what the engine will read, so a broken source fails the build rather than the game.
bool CheckJson(const std::string& name, engine::AssetKind kind, const std::string& text, std::string* error) {
  // Pictures and sounds come through here too, although they are not JSON. The engine's own reader
  // is run on the bytes and its result dropped; only success counts. A .pixels.txt source has
  // already become PNG bytes by this point.
  if (kind == engine::AssetKind::Texture) {
    engine::PngImage image;
    std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(text.data()), text.size());
    return engine::ReadPng(name, bytes, true, &image, error);
  }
  if (kind == engine::AssetKind::AudioClip) {
    std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(text.data()), text.size());
    return engine::AudioClip::FromBytes(name, bytes, error) != nullptr;
  }
  if (kind == engine::AssetKind::AudioMixer) return engine::AudioMixer::FromJson(name, text, error) != nullptr;
  // With exceptions turned off, broken text gives a discarded value. The object test has to come
  // before the value() calls below, because value() throws on anything but an object.
  json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return Fail(error, name + " is not a JSON object");
  // Templates and scenes share one format string and differ in kind, so a scene saved as
  // .tmpl.json is refused. A missing field reads as the empty string and fails the comparison.
  if (kind == engine::AssetKind::Template || kind == engine::AssetKind::Scene) {
    const char* want = kind == engine::AssetKind::Template ? "template" : "scene";
    if (doc.value("format", "") != "engine-scene/1" || doc.value("kind", "") != want)
      return Fail(error, name + " is not an engine-scene/1 " + want);
  }
  if (kind == engine::AssetKind::AnimatorController && doc.value("format", "") != "engine-controller/1")
    return Fail(error, name + " is not an engine-controller/1 text");
  if (kind == engine::AssetKind::AnimationClip && doc.value("format", "") != "engine-clip/1")
    return Fail(error, name + " is not an engine-clip/1 text");
  if ((kind == engine::AssetKind::Sprite || kind == engine::AssetKind::SpriteList || kind == engine::AssetKind::Font) &&
      !(doc.contains("texture") && doc["texture"].is_string()))
    return Fail(error, name + " names no texture");
  if (kind == engine::AssetKind::Data && !(doc.contains("type") && doc["type"].is_string()))
    return Fail(error, name + " has no data asset type");
  // Shader variants and materials have no rule of their own: being a JSON object is enough for
  // them.
  return true;
}

struct Source {
  std::string path;  // relative to the bundle's folder
  fs::path file;
};

bool CollectFiles(const fs::path& dir, const std::set<fs::path>& skipDirs, std::vector<Source>* out, std::string* error) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return Fail(error, dir.string() + " is not a directory");
  for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_directory(ec) && skipDirs.count(it->path())) {
      it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file(ec)) continue;
    std::string rel = fs::relative(it->path(), dir, ec).generic_string();
    if (ec) break;
    std::string why;
    if (!archivedrive::ValidateEntryName(rel, false, &why)) return Fail(error, why);
    out->push_back({std::move(rel), it->path()});
  }
  if (ec) return Fail(error, "cannot list " + dir.string() + ": " + ec.message());
  // A directory walk has no specified order; sorting gives the bundle writer the same sequence for
  // the same tree.
  std::sort(out->begin(), out->end(), [](const Source& a, const Source& b) { return a.path < b.path; });
  return true;
}

// Reads each file, derives its asset path and kind from the suffix table, checks the content and
// hands it to the writer. The two counters are added to and never reset, which lets BuildPackage
// total them over its bundles.
bool AddSources(engine::BundleWriter& w, const std::vector<Source>& files, size_t* assets, size_t* scenes,
                std::string* error) {
  // Keyed by path and kind together: icon.png and icon.pixels.txt both give the texture "icon" and
  // clash, while icon.png and icon.sprite.json can stand side by side.
  std::set<std::pair<std::string, engine::AssetKind>> seen;
  for (const auto& f : files) {
    std::string bytes;
    if (!ReadWhole(f.file, &bytes, error)) return false;
    std::string path = f.path;
    engine::AssetKind kind = engine::AssetKind::Text;
    for (const auto& k : kKinds) {
      std::string_view suffix = k.suffix;
      // The path must be longer than the suffix: a top-level file called just ".png" stays a text
      // asset instead of getting an empty path.
      if (path.size() > suffix.size() && path.ends_with(suffix)) {
        // For example, ui/hud.tmpl.json becomes "ui/hud", while levels/one.scene.json loses 11
        // characters and gets ".scene" back, giving "levels/one.scene".
        path = path.substr(0, path.size() - suffix.size()) + k.keep;
        kind = k.kind;
        // A picture written as text becomes the PNG texture the engine reads.
        if (std::string_view(k.suffix) == ".pixels.txt") {
          PixelPicture pic;
          if (!ReadPixelText(f.path, bytes, &pic, error)) return false;
          const std::vector<std::byte> png = engine::WritePng(pic.width, pic.height, pic.rgba);
          bytes.assign(reinterpret_cast<const char*>(png.data()), png.size());
        }
        // Runs after the picture conversion, so a texture is always checked as PNG bytes. It gets
        // f.path rather than the shortened path, so messages name the source file.
        if (!CheckJson(f.path, kind, bytes, error)) return false;
        // The path is already shortened, so the search must stop: beep.wav.ogg has become
        // "beep.wav", and the later ".wav" row would cut it again.
        break;
      }
    }
    if (!seen.insert({path, kind}).second) return Fail(error, "two sources give the asset " + path);
    if (kind == engine::AssetKind::Scene) {
      w.AddScene(path, bytes);
      ++*scenes;
    } else {
      w.Add(path, kind, bytes);
      ++*assets;
    }
  }
  return true;
}

// In a package the name is also a file path under vfs and an entry name in main.pkg, so it has to
// meet the rule for archive entries.
bool GoodBundleName(const std::string& name, std::string* error) {
  std::string why;
  if (!archivedrive::ValidateEntryName(name, false, &why)) return Fail(error, "bundle " + why);
  return true;
}

}  // namespace

// The output file is written only after every source has been read and checked, so a bad source
// leaves an earlier bundle alone. The summary pointer may be null.
bool BuildBundle(const fs::path& dir, const fs::path& out, const std::string& name, std::string* error,
                 std::string* summary) {
  if (!GoodBundleName(name, error)) return false;
  std::vector<Source> files;
  if (!CollectFiles(dir, {}, &files, error)) return false;
  engine::BundleWriter w(name);
  size_t assets = 0, scenes = 0;
  if (!AddSources(w, files, &assets, &scenes, error) || !w.WriteFile(out, error)) return false;
  if (summary)
    *summary = "wrote bundle " + name + " to " + out.string() + ": " + std::to_string(assets) + " assets, " +
               std::to_string(scenes) + " scenes";
  return true;
}

// Works in stages: find the bundle folders, read their descriptions, test the manifest, then clear
// and refill vfs, pack it into main.pkg and, if asked, wrap that in an application package. A bad
// bundle.json is thus reported before anything on disk changes, but a bad asset only after vfs was
// cleared.
bool BuildPackage(const fs::path& contentDir, const fs::path& outDir, const PackageOptions& options,
                  std::string* error, std::string* summary) {
  std::error_code ec;
  if (!fs::is_directory(contentDir, ec)) return Fail(error, contentDir.string() + " is not a directory");
  // Bundle folders: those holding a bundle.json.
  std::vector<fs::path> roots;
  for (fs::recursive_directory_iterator it(contentDir, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec) && it->path().filename() == "bundle.json") roots.push_back(it->path().parent_path());
  if (ec) return Fail(error, "cannot list " + contentDir.string() + ": " + ec.message());
  std::sort(roots.begin(), roots.end());
  // Collecting is recursive, so files of a nested bundle would land in the outer one as well.
  // Sorting puts a parent before its children, so comparing with earlier roots is enough. Against
  // content/ui, content/ui/icons gives "icons" and is refused; content/ux gives "../ux" and
  // passes.
  for (size_t i = 1; i < roots.size(); ++i)
    for (size_t j = 0; j < i; ++j) {
      auto rel = fs::relative(roots[i], roots[j], ec).generic_string();
      if (!rel.empty() && rel != "." && !rel.starts_with(".."))
        return Fail(error, "bundle folder " + roots[i].string() + " lies inside " + roots[j].string());
    }

  struct Planned {
    engine::ManifestEntry entry;
    fs::path dir;
  };
  std::vector<Planned> bundles;
  for (const auto& root : roots) {
    std::string text;
    if (!ReadWhole(root / "bundle.json", &text, error)) return false;
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return Fail(error, (root / "bundle.json").string() + " is not a JSON object");
    Planned p;
    p.dir = root;
    // Without a "name" field the folder decides: content/ui/hud under content becomes "ui/hud".
    p.entry.name = fs::relative(root, contentDir, ec).generic_string();
    if (doc.contains("name")) {
      if (!doc["name"].is_string()) return Fail(error, (root / "bundle.json").string() + ": bad name");
      p.entry.name = doc["name"].get<std::string>();
    }
    if (doc.contains("variant")) {
      if (!doc["variant"].is_string()) return Fail(error, (root / "bundle.json").string() + ": bad variant");
      p.entry.variant = doc["variant"].get<std::string>();
    }
    if (doc.contains("deps")) {
      if (!doc["deps"].is_array()) return Fail(error, (root / "bundle.json").string() + ": bad deps");
      for (const auto& d : doc["deps"]) {
        if (!d.is_string()) return Fail(error, (root / "bundle.json").string() + ": bad dependency");
        p.entry.deps.push_back(d.get<std::string>());
      }
    }
    if (!GoodBundleName(p.entry.name, error)) return false;
    // The manifest bundle is written to vfs/main below and would collide with a bundle of that
    // name.
    if (p.entry.name == "main") return Fail(error, "the bundle name \"main\" is the manifest's");
    bundles.push_back(std::move(p));
  }
  // A "name" field can differ from the folder, so the earlier sort by folder does not settle the
  // order of names in the manifest.
  std::sort(bundles.begin(), bundles.end(), [](const Planned& a, const Planned& b) { return a.entry.name < b.entry.name; });

  std::vector<engine::ManifestEntry> entries;
  for (const auto& b : bundles) entries.push_back(b.entry);
  const std::string manifest = engine::WriteManifest(entries);
  std::vector<engine::ManifestEntry> check;
  std::string why;
  // The engine's parser must accept the manifest text before vfs is cleared; the parsed entries
  // themselves are not used.
  if (!engine::ParseManifest(manifest, &check, &why)) return Fail(error, why);

  const fs::path vfs = outDir / "vfs";
  // BuildArchive packs whatever lies under vfs, so bundles left from an earlier run would end up
  // in main.pkg. A folder that does not exist yet is no error here.
  fs::remove_all(vfs, ec);
  if (ec) return Fail(error, "cannot clear " + vfs.string() + ": " + ec.message());
  size_t assets = 0, scenes = 0;
  for (const auto& b : bundles) {
    std::vector<Source> files;
    if (!CollectFiles(b.dir, {}, &files, error)) return false;
    // The description is input to the packer, not an asset. Comparing with the top-level path is
    // enough, since a deeper bundle.json was refused as a nested bundle.
    std::erase_if(files, [](const Source& s) { return s.path == "bundle.json"; });
    engine::BundleWriter w(b.entry.name);
    if (!AddSources(w, files, &assets, &scenes, error)) {
      *error = b.entry.name + ": " + *error;
      return false;
    }
    if (!w.WriteFile(vfs / b.entry.name, error)) return false;
  }
  engine::BundleWriter main("main");
  main.Add("AssetBundleManifest", engine::AssetKind::Manifest, manifest);
  if (!main.WriteFile(vfs / "main", error)) return false;

  ArchiveOptions archive;
  archive.deflate = options.deflate;
  const fs::path pkg = outDir / "main.pkg";
  if (!BuildArchive(vfs, pkg, archive, error)) return false;
  std::string appSummary;
  // Wraps the main.pkg just finished, and only when an output path was given; appWith has no
  // effect without it.
  if (!options.appPackage.empty() && !BuildAppPackage(pkg, options.appPackage, options.appWith, error, &appSummary))
    return false;
  if (summary) {
    *summary = "wrote " + pkg.string() + ": " + std::to_string(bundles.size()) + " bundles and the manifest, " +
               std::to_string(assets) + " assets, " + std::to_string(scenes) + " scenes";
    if (!appSummary.empty()) *summary += "; " + appSummary;
  }
  return true;
}

}  // namespace packer
