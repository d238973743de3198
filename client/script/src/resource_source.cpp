/*
 * Gives script code one replaceable place to load assets from. ResourceSource::Current returns the
 * source given to Set, or makes a bundle source when there is none. The built-in source loads from
 * the current world's resources and keeps its own count for each bundle, while the bundle source
 * passes its calls to ResourceManager. Page templates go through a separate source that uses one
 * path as both bundle and asset name.
 */
#include "client_script/resource_source.h"

#include "core/logger.h"
#include "core/world_owned.h"
#include "client_script/script_services.h"
#include "engine/bundles.h"
#include "engine/world.h"
#include "resources/load_operation.h"
#include "resources/resource_manager.h"

namespace Tolvane::Script {

namespace {

std::string Stem(const std::string& path) {
  // A dot before the last slash belongs to a folder, not to an extension: "ui/icon.png" becomes
  // "ui/icon", but "v1.2/icon" is returned whole.
  const size_t dot = path.rfind('.');
  const size_t slash = path.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
  return path.substr(0, dot);
}

}  // namespace

ResourceSource::State& ResourceSource::S() { return CurrentOrWorld<ScriptServices>().resourceSource; }

std::string BuiltinResourceSource::BuiltinName(const std::string& bundle, const std::string& asset) {
  // An asset that contains a slash is taken as a full path and the bundle is ignored. Otherwise
  // bundle "ui/main" with asset "icon.png" gives "ui/main/icon".
  if (asset.find('/') != std::string::npos) return Stem(asset);
  return bundle + "/" + Stem(asset);
}

engine::AssetPtr BuiltinResourceSource::LoadAsset(const std::string& bundle, const std::string& asset,
                                                  engine::AssetKind kind) {
  engine::AssetPtr a = engine::World::Current().resources().Load(BuiltinName(bundle, asset), kind);
  if (!a) {
    Logger::LogError("[ResourceSource] Can't load " + asset + " from " + bundle);
    return nullptr;
  }
  // Counted after the null test, so a failed load needs no matching unload. The count belongs to
  // the bundle, whichever asset was asked for.
  ++m_refs[bundle];
  return a;
}

void BuiltinResourceSource::UnloadSyncLoadedBundle(const std::string& bundle) {
  auto it = m_refs.find(bundle);
  if (it == m_refs.end()) return;
  // The entry goes when its count reaches zero, and an unload without an entry is ignored, so the
  // count cannot fall below zero. This is bookkeeping alone: no asset is released here.
  if (--it->second <= 0) m_refs.erase(it);
}

int32_t BuiltinResourceSource::SyncReferences(const std::string& bundle) const {
  auto it = m_refs.find(bundle);
  return it == m_refs.end() ? 0 : it->second;
}

engine::AssetPtr BundleResourceSource::LoadAsset(const std::string& bundle, const std::string& asset,
                                                 engine::AssetKind kind) {
  engine::AssetPtr a = ResourceManager::LoadAsset(bundle, asset, kind);
  if (!a) Logger::LogError("[ResourceSource] Can't load " + asset + " from " + bundle);
  return a;
}

void BundleResourceSource::UnloadSyncLoadedBundle(const std::string& bundle) {
  ResourceManager::UnloadSyncLoadedBundle(bundle);
}

void BundleResourceSource::Preserve(const std::string& bundle) { ResourceManager::Preserve(bundle); }

bool BundleResourceSource::WarmUpShaders(const std::string& bundle, const std::string& asset) {
  auto variants = ResourceManager::LoadAsset<engine::ShaderVariantCollection>(bundle, asset,
                                                                             engine::AssetKind::ShaderVariants);
  if (!variants) return false;
  variants->WarmUp();
  return true;
}

int32_t BundleResourceSource::SyncReferences(const std::string& bundle) const {
  return ResourceManager::SyncReferenceCount(bundle);
}

std::shared_ptr<engine::TemplateAsset> BundlePageAssetSource::Load(const std::string& path) {
  // The reference is taken under the path as bundle name, which is why Release needs just that
  // path to give it back.
  return ResourceManager::LoadAsset<engine::TemplateAsset>(path, path, engine::AssetKind::Template);
}

std::shared_ptr<engine::AsyncOp> BundlePageAssetSource::LoadAsync(
    const std::string& path, std::function<void(std::shared_ptr<engine::TemplateAsset>)> done) {
  // The page keeps the marker only to know that a completion is still due; the bundle
  // manager's operation is given back once it has called back.
  auto slot = std::make_shared<std::shared_ptr<LoadAssetOperation>>();
  *slot = ResourceManager::LoadAssetAsync(path, engine::AssetKind::Template,
                                          [slot, done = std::move(done)](engine::AssetPtr a) {
                                            // The page gets its template before the operation is
                                            // unloaded below. An asset of another type reaches it
                                            // as null.
                                            if (done) done(std::dynamic_pointer_cast<engine::TemplateAsset>(a));
                                            if (*slot) (*slot)->Unload();
                                            // The operation's own callback captures this slot, so
                                            // a slot left filled could keep the two alive through
                                            // each other.
                                            slot->reset();
                                          });
  return std::make_shared<engine::AsyncOp>();
}

void BundlePageAssetSource::Release(const std::string& path) { ResourceManager::UnloadSyncLoadedBundle(path); }

IResourceSource& ResourceSource::Current() {
  // Because the test is made on each call, Set(nullptr) brings back the bundle source at the next
  // use.
  if (!S().s_source) S().s_source = std::make_shared<BundleResourceSource>();
  return *S().s_source;
}

void ResourceSource::Set(std::shared_ptr<IResourceSource> source) { S().s_source = std::move(source); }

}  // namespace Tolvane::Script
