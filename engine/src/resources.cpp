/*
 * Serves assets by slash-separated name: first from those added in memory, then from a cache, then
 * by reading a file under the root folder. A loader registered for a kind and an extension turns
 * the file's bytes into an asset, and registration order decides which file wins when several
 * match. A loaded asset is cached under its name and its loader's kind, so later loads share one
 * object while it is alive. LoadAsync schedules the same Load and puts its result into a request.
 * Failures are reported to the console and come back as null.
 */
#include "engine/resources.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/animation.h"

#include "engine/bundles.h"
#include "engine/scene_object.h"
#include "engine/audio.h"
#include "engine/font.h"
#include "engine/texture.h"
#include "world_impl.h"

namespace engine {

using json = nlohmann::json;

namespace {
// Relative, no "..", no empty steps: a name never leaves the resources folder.
bool SafeName(std::string_view name) {
  // A backslash also separates folders on Windows, so it is refused on every platform; a NUL would
  // end the path early in a system call.
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos ||
      name.find('\0') != std::string_view::npos)
    return false;
  size_t start = 0;
  // The bound includes name.size() so that a trailing slash is caught: for "a/" the second round
  // starts at 2, finds an empty step and refuses the name.
  while (start <= name.size()) {
    size_t slash = name.find('/', start);
    std::string_view step = name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (step.empty() || step == "." || step == "..") return false;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return true;
}

// "ui/icons/ok" gives "ok"; a name without a slash comes back whole.
std::string StemOf(std::string_view name) {
  auto slash = name.rfind('/');
  return std::string(slash == std::string_view::npos ? name : name.substr(slash + 1));
}

// Used while reading a data asset's fields. References to scene objects come out null here, while
// asset references are looked up through the bundles.
class AssetOnlyContext final : public ReadContext {
 public:
  explicit AssetOnlyContext(World& w) : world_(w) {}
  EngineObject* ResolveObject(int64_t, std::string_view) override { return nullptr; }
  AssetPtr ResolveAsset(std::string_view name, std::string_view kind) override {
    return world_.bundles().ResolveReference(name, AssetKindFromName(kind));
  }

 private:
  World& world_;
};
}  // namespace

std::shared_ptr<TextAsset> TextAsset::FromText(std::string_view text) {
  std::vector<std::byte> bytes(text.size());
  std::memcpy(bytes.data(), text.data(), text.size());
  return std::make_shared<TextAsset>(std::move(bytes));
}

// Copies by running each field's clone on a freshly created object. Remap returns its argument, so
// a reference in the copy points at the same object as in the original. Gives null for a type that
// cannot be created.
std::unique_ptr<EngineObject> CloneDataAsset(const DataAsset& original) {
  const TypeInfo& type = original.type();
  if (!type.create) return nullptr;
  std::unique_ptr<EngineObject> copy = type.create();
  struct Same final : CloneContext {
    EngineObject* Remap(EngineObject* o) override { return o; }
  } ctx;
  for (const auto& f : type.fields) f.clone(static_cast<const EngineObject*>(&original), copy.get(), ctx);
  copy->SetName(original.name());
  return copy;
}

BuiltinResources::BuiltinResources(World& world) : world_(world) {
  RegisterAnimationLoaders(*this);
  RegisterTextureLoaders(*this);
  RegisterAudioLoaders(*this);
  RegisterFontLoaders(*this);
  auto text = [](std::string_view, std::vector<std::byte> bytes) -> AssetPtr {
    return std::make_shared<TextAsset>(std::move(bytes));
  };
  // With both "a.txt" and "a.bytes" on disk, the first is loaded, because Load tries the loaders
  // in this order.
  RegisterLoader(AssetKind::Text, ".txt", text);
  RegisterLoader(AssetKind::Text, ".bytes", text);
  RegisterLoader(AssetKind::Template, ".tmpl.json", [](std::string_view name, std::vector<std::byte> bytes) -> AssetPtr {
    return TemplateAsset::FromJson(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                   std::string(name));
  });
  // A malformed document or unknown type fails the whole load, but an unknown or unreadable field
  // costs just a warning and leaves that field at its default.
  RegisterLoader(AssetKind::Data, ".data.json", [this](std::string_view name, std::vector<std::byte> bytes) -> AssetPtr {
    Console& con = world_.console();
    std::string src = "[BuiltinResources] " + std::string(name) + ": ";
    // The last argument turns parse exceptions off; bad JSON shows up as a discarded value
    // instead.
    json doc = json::parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("type") || !doc["type"].is_string() ||
        (doc.contains("fields") && !doc["fields"].is_object())) {
      con.Write(Channel::Error, src + "malformed data asset");
      return nullptr;
    }
    std::string typeName = doc["type"].get<std::string>();
    const TypeInfo* type = world_.types().Find(typeName);
    if (!type || type->kind != TypeKind::DataAsset || !type->create) {
      con.Write(Channel::Error, src + "unknown data asset type \"" + typeName + "\"");
      return nullptr;
    }
    std::unique_ptr<EngineObject> made = type->create();
    auto* asset = dynamic_cast<DataAsset*>(made.get());
    if (!asset) return nullptr;
    // Ownership is given up only after the cast has succeeded; until then an early return frees
    // the object through made.
    made.release();
    std::shared_ptr<DataAsset> out(asset);
    AssetOnlyContext ctx(world_);
    if (doc.contains("fields"))
      for (auto& [key, value] : doc["fields"].items()) {
        const FieldInfo* f = type->FindField(key);
        if (!f) {
          con.Write(Channel::Warning, src + typeName + " has no field \"" + key + "\"");
          continue;
        }
        if (!f->read(static_cast<EngineObject*>(asset), FieldReader(&value, &ctx)))
          con.Write(Channel::Warning, src + "field \"" + key + "\" of " + typeName + " has the wrong kind; default kept");
      }
    return out;
  });
}

void BuiltinResources::RegisterLoader(AssetKind kind, std::string extension, Loader loader) {
  loaders_.push_back({kind, std::move(extension), std::move(loader)});
}

const BuiltinResources::Loader* BuiltinResources::FindLoader(AssetKind kind) const {
  for (const auto& l : loaders_)
    if (l.kind == kind) return &l.load;
  return nullptr;
}

// A null asset is ignored. An asset that already has a name keeps it; a nameless one added as
// "ui/logo" is called "logo".
void BuiltinResources::Add(std::string name, AssetPtr asset) {
  if (!asset) return;
  if (asset->name().empty()) asset->SetName(StemOf(name));
  added_.emplace(std::move(name), std::move(asset));
}

// Drops what was added under the name, whatever its kind. The cache is untouched, so Load may
// still find a cached asset or a file of that name.
void BuiltinResources::Remove(std::string_view name) {
  auto range = added_.equal_range(name);
  added_.erase(range.first, range.second);
}

void BuiltinResources::Clear() {
  // Assets may destroy template contents in their destructors: drop them in order.
  auto cache = std::move(cache_);
  auto added = std::move(added_);
  // A moved-from container has no guaranteed contents, so the members are emptied explicitly
  // before the asset destructors run below.
  cache_.clear();
  added_.clear();
  cache.clear();
  added.clear();
}

AssetPtr BuiltinResources::Load(std::string_view name, AssetKind kind) {
  ENGINE_MAIN_THREAD();
  if (!SafeName(name)) {
    world_.console().Write(Channel::Error, "[BuiltinResources] Invalid resource name \"" + std::string(name) + "\"");
    return nullptr;
  }
  auto range = added_.equal_range(name);
  // A destroyed asset still listed here is passed over, and the search goes on to the cache and
  // then to disk.
  for (auto it = range.first; it != range.second; ++it)
    if (it->second->alive() && (kind == AssetKind::Any || it->second->kind() == kind)) return it->second;
  for (auto& [key, asset] : cache_)
    if (key.first == name && (kind == AssetKind::Any || key.second == kind) && asset->alive()) return asset;
  if (root_.empty()) return nullptr;
  for (const auto& l : loaders_) {
    if (kind != AssetKind::Any && l.kind != kind) continue;
    std::filesystem::path file = root_ / (std::string(name) + l.extension);
    std::error_code ec;
    // The error_code form does not throw, so a missing or unreachable file simply moves on to the
    // next loader.
    if (!std::filesystem::is_regular_file(file, ec)) continue;
    std::ifstream in(file, std::ios::binary);
    if (!in) continue;
    std::ostringstream ss;
    ss << in.rdbuf();
    std::string s = ss.str();
    std::vector<std::byte> bytes(s.size());
    std::memcpy(bytes.data(), s.data(), s.size());
    AssetPtr asset;
    try {
      asset = l.load(name, std::move(bytes));
    } catch (...) {
      world_.LogException("BuiltinResources loader " + l.extension);
    }
    // A loader that fails ends the search. Nothing is cached, so the next call reads the file
    // again.
    if (!asset) return nullptr;
    // Templates keep the full name their loader gave them, such as "ui/menu"; other assets are
    // renamed to the last step, "menu".
    if (asset->name().empty() || asset->kind() != AssetKind::Template) asset->SetName(StemOf(name));
    // The key holds the loader's kind and not the requested one, so an asset first loaded as Any
    // is found later by its real kind. It also replaces a dead entry under the same key.
    cache_[{std::string(name), l.kind}] = asset;
    return asset;
  }
  return nullptr;
}

std::shared_ptr<ResourceRequest> BuiltinResources::LoadAsync(std::string_view name, AssetKind kind) {
  ENGINE_MAIN_THREAD();
  auto req = std::make_shared<ResourceRequest>();
  std::weak_ptr<ResourceRequest> weak = req;
  // The name is copied because the caller's view may be gone when the job runs. If the request no
  // longer exists by then, the load is skipped.
  world_.Schedule(req, [this, weak, n = std::string(name), kind] {
    if (auto r = weak.lock()) r->asset_ = Load(n, kind);
  });
  return req;
}

}  // namespace engine
