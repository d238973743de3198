#pragma once
// Assets and the built-in resources: a directory whose file names, without extension, are
// asset names ("MainCamera", "appconfig"), the extension giving the kind: ".txt"/".bytes"
// text, ".tmpl.json" template, ".data.json" data asset ({"type":"Tolvane.AppConfig",
// "fields":{...}}). Later stages register more kinds. Tests add assets with Add().
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/async_op.h"
#include "engine/field_traits.h"
#include "engine/object.h"
#include "engine/ref.h"
#include "engine/type_registry.h"

namespace engine {

class SceneObject;
class World;
class Scenes;

// Open set: later stages add kinds after the core ones.
enum class AssetKind : uint16_t {
  Any = 0,
  Text,
  Template,
  Data,
  Scene,
  Material,
  Shader,
  ShaderVariants,
  Texture,
  Sprite,
  Mesh,
  Font,
  AnimationClip,
  AnimatorController,
  AudioClip,
  Manifest,
  SpriteList,
  AudioMixer,
  RenderTexture,
  User = 100,
};
// "text", "template", "data" ...; Any for an unknown name.
AssetKind AssetKindFromName(std::string_view name);
const char* AssetKindName(AssetKind kind);

class Asset : public EngineObject {
 public:
  virtual AssetKind kind() const = 0;

 protected:
  Asset();  // a positive instance id
};
using AssetPtr = std::shared_ptr<Asset>;

// A held reference that reads empty once the asset is destroyed (holders keep the memory).
template <class T>
class AssetRef {
 public:
  AssetRef() = default;
  AssetRef(std::shared_ptr<T> p) : p_(std::move(p)) {}  // NOLINT
  T* get() const { return p_ && p_->alive() ? p_.get() : nullptr; }
  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  std::shared_ptr<T> shared() const { return get() ? p_ : nullptr; }
  friend bool operator==(const AssetRef& a, const AssetRef& b) { return a.p_ == b.p_; }

 private:
  std::shared_ptr<T> p_;
};

class TextAsset final : public Asset {
 public:
  explicit TextAsset(std::vector<std::byte> bytes) : bytes_(std::move(bytes)) {}
  static std::shared_ptr<TextAsset> FromText(std::string_view text);
  AssetKind kind() const override { return AssetKind::Text; }
  std::string_view text() const { return {reinterpret_cast<const char*>(bytes_.data()), bytes_.size()}; }
  const std::vector<std::byte>& bytes() const { return bytes_; }

 private:
  std::vector<std::byte> bytes_;
};

// A detached hierarchy in asset space (positive ids, no hooks) that Instantiate clones.
class TemplateAsset final : public Asset {
 public:
  ~TemplateAsset() override;
  AssetKind kind() const override { return AssetKind::Template; }
  // Null once the template's contents are gone (the asset destroyed, the world torn down).
  SceneObject* root() const;
  // A template from a ".tmpl.json" text; null and an error when malformed.
  static std::shared_ptr<TemplateAsset> FromJson(std::string_view text, std::string name = {});
  // A template built in code: `build` fills the root (add components, create children with
  // SceneObject::Create and parent them under the root).
  static std::shared_ptr<TemplateAsset> Build(std::string name, const std::function<void(SceneObject& root)>& build);

 private:
  friend class World;
  friend class Scenes;
  TemplateAsset() = default;
  Ref<SceneObject> root_;
};

// Base of game data assets (declare them with ENGINE_DATA_ASSET); fields as for components.
class DataAsset : public Asset {
  ENGINE_DATA_ASSET(DataAsset, "engine.DataAsset", DataAsset)

 public:
  AssetKind kind() const override { return AssetKind::Data; }

 protected:
  DataAsset() = default;
};

// A data asset copied field by field (data assets are copied on load by their users).
std::unique_ptr<EngineObject> CloneDataAsset(const DataAsset& original);
template <class T>
std::shared_ptr<T> Instantiate(const T& dataAsset) {
  static_assert(std::is_base_of_v<DataAsset, T>);
  std::unique_ptr<EngineObject> copy = CloneDataAsset(dataAsset);
  return std::shared_ptr<T>(static_cast<T*>(copy.release()));
}

class ResourceRequest final : public AsyncOp {
 public:
  AssetPtr asset() const { return asset_; }

 private:
  friend class BuiltinResources;
  AssetPtr asset_;
};

class BuiltinResources {
 public:
  // bytes → asset; null (after logging why) when malformed.
  using Loader = std::function<AssetPtr(std::string_view name, std::vector<std::byte> bytes)>;

  // Kind Any tries every registered kind. Names are relative paths without extension;
  // absolute names and ".." are refused with an error. Missing: null.
  AssetPtr Load(std::string_view name, AssetKind kind = AssetKind::Any);
  template <class T> std::shared_ptr<T> Load(std::string_view name, AssetKind kind = AssetKind::Any) {
    return std::dynamic_pointer_cast<T>(Load(name, kind));
  }
  // Completes after the world's latency; asset() null when missing.
  std::shared_ptr<ResourceRequest> LoadAsync(std::string_view name, AssetKind kind = AssetKind::Any);
  // Tests: an asset under a name (found before the directory).
  void Add(std::string name, AssetPtr asset);
  void Remove(std::string_view name);
  // A file extension (".mat.json") for a kind; later extensions of a kind are tried later.
  void RegisterLoader(AssetKind kind, std::string extension, Loader loader);
  // The first loader of a kind (asset bundles decode with these), or null.
  const Loader* FindLoader(AssetKind kind) const;

  const std::filesystem::path& root() const { return root_; }
  void SetRoot(std::filesystem::path root) { root_ = std::move(root); }

 private:
  friend class World;
  explicit BuiltinResources(World& world);
  void Clear();
  struct LoaderEntry {
    AssetKind kind;
    std::string extension;
    Loader load;
  };

  World& world_;
  std::filesystem::path root_;
  std::vector<LoaderEntry> loaders_;
  std::multimap<std::string, AssetPtr, std::less<>> added_;
  std::map<std::pair<std::string, AssetKind>, AssetPtr, std::less<>> cache_;
};

template <class T>
struct FieldTraits<AssetRef<T>> {
  static bool Read(AssetRef<T>& v, const FieldReader& r) {
    if (r.isNull()) return v = {}, true;
    std::string name, kind;
    if (!r.isObject() || !r.Member("asset").GetString(name)) return false;
    r.Member("kind").GetString(kind);
    if (!r.context()) return false;
    auto a = std::dynamic_pointer_cast<T>(r.context()->ResolveAsset(name, kind));
    v = AssetRef<T>(std::move(a));
    return true;
  }
  static void Clone(const AssetRef<T>& s, AssetRef<T>& d, CloneContext&) { d = s; }
  static Value ToValue(const AssetRef<T>& v) { return Value(AssetPtr(v.shared())); }
  static bool FromValue(AssetRef<T>& v, const Value& x) {
    auto* p = x.TryGet<AssetPtr>();
    if (!p) return false;
    auto t = std::dynamic_pointer_cast<T>(*p);
    if (*p && !t) return false;
    v = AssetRef<T>(std::move(t));
    return true;
  }
};

}  // namespace engine
