#pragma once
// Where the game root and the script services take their bundle assets from: a small port whose
// default is the bundle manager. The built-in form reads the engine's built-in resources, where
// the asset of a bundle lives under "<bundle>/<asset name without extension>" (an asset named by
// a path, such as "assets/ui/uiroot.prefab", under that path without extension), and keeps a count
// of the synchronous references each bundle holds (tools and tests without packages).
#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/resources.h"
#include "ui/pages.h"

namespace Tolvane::Script {

class IResourceSource {
 public:
  virtual ~IResourceSource() = default;
  // Loads synchronously; the bundle gains one synchronous reference when the asset is there.
  // Null (logged) when missing or of another kind.
  virtual engine::AssetPtr LoadAsset(const std::string& bundle, const std::string& asset, engine::AssetKind kind) = 0;
  // Gives one synchronous reference back.
  virtual void UnloadSyncLoadedBundle(const std::string& bundle) = 0;
  // Keeps the bundle loaded through collections.
  virtual void Preserve(const std::string& bundle) = 0;
  // Loads the shader-variant collection and warms it up; false (logged) when it is missing.
  virtual bool WarmUpShaders(const std::string& bundle, const std::string& asset) = 0;
  // Synchronous references the bundle holds.
  virtual int32_t SyncReferences(const std::string& bundle) const = 0;
};

class BundleResourceSource final : public IResourceSource {
 public:
  engine::AssetPtr LoadAsset(const std::string& bundle, const std::string& asset, engine::AssetKind kind) override;
  void UnloadSyncLoadedBundle(const std::string& bundle) override;
  void Preserve(const std::string& bundle) override;
  bool WarmUpShaders(const std::string& bundle, const std::string& asset) override;
  int32_t SyncReferences(const std::string& bundle) const override;
};

// Page assets from the bundle manager: the asset path names the bundle and the asset.
class BundlePageAssetSource final : public Pellon::UI::IPageAssetSource {
 public:
  std::shared_ptr<engine::TemplateAsset> Load(const std::string& path) override;
  std::shared_ptr<engine::AsyncOp> LoadAsync(const std::string& path,
                                             std::function<void(std::shared_ptr<engine::TemplateAsset>)> done) override;
  void Release(const std::string& path) override;
};

class BuiltinResourceSource final : public IResourceSource {
 public:
  engine::AssetPtr LoadAsset(const std::string& bundle, const std::string& asset, engine::AssetKind kind) override;
  void UnloadSyncLoadedBundle(const std::string& bundle) override;
  void Preserve(const std::string& bundle) override { m_preserved.insert(bundle); }
  // The built-in resources hold no shader variants: nothing to warm.
  bool WarmUpShaders(const std::string&, const std::string&) override { return true; }
  int32_t SyncReferences(const std::string& bundle) const override;
  bool IsPreserved(const std::string& bundle) const { return m_preserved.count(bundle) != 0; }

  static std::string BuiltinName(const std::string& bundle, const std::string& asset);

 private:
  std::map<std::string, int32_t> m_refs;
  std::set<std::string> m_preserved;
};

class ResourceSource {
 public:
  ResourceSource() = delete;
  static IResourceSource& Current();
  // Null restores the default (the bundle manager).
  static void Set(std::shared_ptr<IResourceSource> source);

 private:

 public:
  // One client's source.
  struct State {
    std::shared_ptr<IResourceSource> s_source;
  };

 private:
  static State& S();
};

}  // namespace Tolvane::Script
