#pragma once
// The bundle manager: the one way the system and its scripts obtain assets. Every bundle is a
// file of the package file system, named by its relative path; an asset path names a bundle and,
// inside it, the asset of the same name (the two-name forms name them apart). The manifest (asset
// "AssetBundleManifest" of the bundle "main") gives each bundle's locale variant and
// dependencies.
//
// Callers give back what they take: one UnloadSyncLoadedBundle(path) per LoadAsset that returned
// a bundle's asset, and Unload() on each operation. Nothing is unloaded by a release alone:
// bundles that nothing holds go when the collection (GC) runs.
//
// The state belongs to the client's resource services; one hidden persistent object
// "ResourceManager" carries the component that steps load operations once per frame. Main
// thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/bundles.h"
#include "engine/component.h"
#include "engine/ref.h"
#include "resources/archive_drive.h"
#include "resources/load_operation.h"

namespace engine {
class TypeRegistry;
class SceneObject;
}  // namespace engine

namespace Tolvane {

class ResourceManager {
 public:
  ResourceManager() = delete;

  static void Initialize();
  static void Deinitialize();
  static bool IsInitialized() { return S().m_Started; }

  // Read when the variant map is built; set before Initialize.
  static const std::string& Locale() { return S().m_Locale; }
  static void SetLocale(std::string locale) { S().m_Locale = std::move(locale); }
  // The built-in package: a file (or directory) set before Initialize, or found by it.
  static const std::optional<std::string>& PackagePath() { return S().m_PackagePath; }
  static void SetPackagePath(std::optional<std::string> path) { S().m_PackagePath = std::move(path); }
  static uint32_t PackageOffset() { return S().m_PackageOffset; }
  static uint32_t PackageSize() { return S().m_PackageSize; }
  static bool IsUnloadingUnusedAssets() { return static_cast<bool>(S().m_UnloadUnusedAssetsAsyncOperation); }

  // In front of the search path; a failure logs "[ResourceManager] Failed to mount: <path>".
  static bool Mount(const std::string& path, uint32_t offset, uint32_t length, const std::string& alias);
  static bool Unmount(const std::string& path, const std::string& alias);

  static engine::AssetPtr LoadAsset(const std::string& assetPath, engine::AssetKind type);
  static engine::AssetPtr LoadAsset(const std::string& bundlePath, const std::string& assetName, engine::AssetKind type);
  template <class T> static std::shared_ptr<T> LoadAsset(const std::string& bundlePath, const std::string& assetName,
                                                         engine::AssetKind type) {
    return std::dynamic_pointer_cast<T>(LoadAsset(bundlePath, assetName, type));
  }
  static std::shared_ptr<LoadAssetOperation> LoadAssetAsync(const std::string& assetPath, engine::AssetKind type,
                                                            AssetCallback callback = {}, int32_t priority = 0);
  static std::shared_ptr<LoadAssetOperation> LoadAssetAsync(const std::string& bundleName, const std::string& assetName,
                                                            engine::AssetKind type, AssetCallback callback = {},
                                                            int32_t priority = 0);
  // The first scene of the bundle, added to the open scenes or replacing them.
  static std::shared_ptr<LoadLevelOperation> LoadLevelAsync(const std::string& levelPath, bool isAdditive,
                                                            AssetCallback callback = {});
  static void LoadAssetBundleManifest();

  static void UnloadSyncLoadedBundle(const std::string& path);
  static void UnloadSyncLoadedBundleImmediate(const std::string& path, bool unloadAllLoadedObjects);
  static void UnloadAsyncLoadedBundle(LoadOperation* op);
  static void Preserve(const std::string& path);
  static void ClearPreserve(const std::string& path);
  static void GC();
  static void UnloadUnusedAssets();
  static void Clear() { DoClear(false); }

  static int32_t GetLoadingOperationCount() { return static_cast<int32_t>(S().m_LoadingOperations.size()); }
  static std::string GetMappedName(const std::string& path);
  static std::shared_ptr<LoadedAssetBundle> GetLoadedAssetBundleWithDependencies(const std::string& name);
  static std::shared_ptr<LoadedAssetBundle> OnAssetBundleLoaded(const std::string& name,
                                                                std::shared_ptr<engine::Bundle> bundle);

  // Diagnostics; with dumpToConsole the lines go out at information level.
  static int32_t LoadedAssetBundlesCount(bool dumpToConsole = false);
  static int32_t AsyncLoadTasksCount(bool dumpToConsole = false);
  static int32_t AsyncLoadingOperationsCount(bool dumpToConsole = false);
  static int32_t ActiveAsyncLoadOperationsCount(bool dumpToConsole = false);
  static int32_t ActiveSyncLoadedBundlesCount(bool dumpToConsole = false);  // the sum of all counts

  // Read-only views for tests and tools.
  static bool IsRecorded(const std::string& mappedName) { return S().m_LoadedAssetBundles.count(mappedName) != 0; }
  static int32_t SyncReferenceCount(const std::string& path);
  static const std::shared_ptr<engine::BundleManifest>& Manifest() { return S().m_AssetBundleManifest; }
  static TextBuffer& FileNameBuffer() { return S().m_FileNameBuffer; }

  // The per-frame step (the component's).
  static void Update();

  // One client's bundles, loads and operations.
  struct State {
    TextBuffer m_FileNameBuffer{256};
    std::string m_Locale;
    std::optional<std::string> m_PackagePath;
    uint32_t m_PackageOffset = 0;
    uint32_t m_PackageSize = 0;
    std::map<std::string, std::shared_ptr<LoadedAssetBundle>> m_LoadedAssetBundles;
    std::map<std::string, std::vector<std::string>> m_Dependencies;
    std::map<std::string, std::string> m_VariantMap;
    std::shared_ptr<engine::BundleManifest> m_AssetBundleManifest;
    std::map<std::string, std::shared_ptr<LoadTask>> m_LoadingBundles;
    std::vector<std::shared_ptr<LoadTask>> m_LoadingTasks;
    std::vector<std::shared_ptr<LoadOperation>> m_LoadingOperations;
    // Released operations leave at once; creation order is kept for the immediate unload's walk.
    std::map<uint64_t, std::shared_ptr<LoadOperation>> m_ActiveOptions;
    std::map<const LoadOperation*, uint64_t> m_ActiveSeq;
    uint64_t m_NextSeq = 1;
    std::map<std::string, int32_t> m_ActiveSyncBundles;
    std::set<std::string> m_PreservedBundles;
    std::set<std::string> m_GCBundles;
    engine::Ref<engine::SceneObject> m_SceneObject;
    bool m_Started = false;
    bool m_NeedUnloadUnusedAssets = false;
    std::shared_ptr<engine::AsyncOp> m_UnloadUnusedAssetsAsyncOperation;
    uint64_t m_ClearCount = 0;  // a clear during the per-frame walk ends the walk
  };

 private:
  friend class LoadTask;
  friend class LoadAssetOperation;
  friend class LoadLevelOperation;

  static State& S();
  static void DoClear(bool unloadAllLoadedObjects);
  static bool UpdatePackagePath();
  static const std::vector<std::string>& GetDependencies(const std::string& mappedName);
  static std::shared_ptr<LoadedAssetBundle> LoadAssetBundleInternal(const std::string& name, bool async,
                                                                    int32_t priority);
  static std::shared_ptr<engine::Bundle> LoadAssetBundleFromVFS(const std::string& name);
  static void StartLoads(const std::string& mappedName, int32_t priority);
  static void Track(const std::shared_ptr<LoadOperation>& op);
  static void UnloadRecord(const std::string& name, bool destroyLoaded);

};

// The hidden object's component: steps the bundle manager each frame; its end when destroyed.
class ResourceManagerComponent : public engine::Component {
  ENGINE_COMPONENT(ResourceManagerComponent, "Tolvane.ResourceManagerComponent", engine::Component)

 protected:
  void OnStep() override;
  void OnDestroyed() override;
};

// Registers the resource types with a world's type registry.
void RegisterResourcesTypes(engine::TypeRegistry& registry);

}  // namespace Tolvane
