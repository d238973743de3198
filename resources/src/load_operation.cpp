/*
 * Loads assets and scenes from bundles as small state machines that are polled through Update. An
 * operation waits for its bundle and dependencies, starts or joins a request, waits for that, and
 * ends in AllDone. Update returns false while waiting and the answer of CallbackDue() once
 * finished. Bundle records cache requests by asset name and kind, so operations for the same asset
 * share one load. Destroying a LoadedObj hands its bundles back to the resource manager.
 */
#include "resources/load_operation.h"

#include "core/logger.h"
#include "engine/scenes.h"
#include "engine/world.h"
#include "resources/resource_manager.h"

namespace Tolvane {

void LoadOperation::FireCallback() {
  if (!m_Callback) return;
  // Moved out and cleared before the call, so it runs once even if the callback leads back here.
  AssetCallback callback = std::move(m_Callback);
  m_Callback = nullptr;
  try {
    callback(m_Asset);
  } catch (...) {
    // An exception from the callback is logged and goes no further, so the caller carries on.
    Logger::LogException(std::current_exception());
  }
}

void LoadOperation::Unload() { ResourceManager::UnloadAsyncLoadedBundle(this); }

void LoadOperation::Preserve() { ResourceManager::Preserve(m_BundleName); }

// ---------------------------------------------------------------------------------------------

LoadAssetOperation::LoadAssetOperation(const std::string& bundleName, std::string assetName, engine::AssetKind type)
    : m_AssetName(std::move(assetName)), m_Type(type) {
  m_BundleName = ResourceManager::GetMappedName(bundleName);
}

// Wraps an asset that is already at hand: the state starts at AllDone, so Update skips all
// loading. The name is stored as given, without mapping.
LoadAssetOperation::LoadAssetOperation(engine::AssetPtr asset, std::string name) {
  m_BundleName = std::move(name);
  m_Asset = std::move(asset);
  m_State = LoadState::AllDone;
}

void LoadAssetOperation::Finish(engine::AssetPtr asset) {
  m_State = LoadState::AllDone;
  m_Asset = std::move(asset);
  m_Bundle = nullptr;
}

bool LoadAssetOperation::Update() {
  using AssetState = LoadedAssetBundle::AssetState;
  engine::AssetPtr asset;
  switch (m_State) {
    case LoadState::WaitAssetBundle: {
      m_Bundle = ResourceManager::GetLoadedAssetBundleWithDependencies(m_BundleName);
      // No record means the bundle is not ready and polling goes on. A record without a bundle
      // ends the operation with a null asset.
      if (!m_Bundle) return false;
      if (!m_Bundle->AssetBundle()) {
        Finish(nullptr);
        return CallbackDue();
      }
      // While unused assets are being unloaded nothing is started or taken from the cache; the
      // operation tries again on a later Update.
      if (ResourceManager::IsUnloadingUnusedAssets()) return false;
      switch (m_Bundle->TryGetAsset(m_AssetName, m_Type, asset)) {
        case AssetState::Done:
          Finish(std::move(asset));
          return CallbackDue();
        case AssetState::Loading:
          m_State = LoadState::WaitMainAsset;
          return false;
        case AssetState::None:
          // Storing the request in the record lets a second operation for the same name and kind
          // find it as Loading instead of starting another.
          m_Bundle->SetAsset(m_AssetName, m_Type, m_Bundle->AssetBundle()->LoadAsync(m_AssetName, m_Type));
          m_State = LoadState::WaitMainAsset;
          return false;
      }
      return false;
    }
    case LoadState::WaitMainAsset:
      switch (m_Bundle->TryGetAsset(m_AssetName, m_Type, asset)) {
        case AssetState::Done:
          Finish(std::move(asset));
          return CallbackDue();
        case AssetState::None:
          // The collection emptied the record's cache under a released operation: it finishes
          // empty instead of waiting for ever (and holding up the unused-asset sweep).
          Finish(nullptr);
          return CallbackDue();
        case AssetState::Loading:
          return false;
      }
      return false;
    case LoadState::AllDone:
      return CallbackDue();
  }
  return false;
}

// ---------------------------------------------------------------------------------------------

LoadLevelOperation::LoadLevelOperation(const std::string& name, bool isAdditive) : m_IsAdditive(isAdditive) {
  m_BundleName = ResourceManager::GetMappedName(name);
}

LoadLevelOperation::LoadLevelOperation(std::shared_ptr<engine::AsyncOp> op) : m_Request(std::move(op)) {
  // The scene load was started elsewhere, so the bundle stage is skipped. With a null op the next
  // Update finishes at once.
  m_State = LoadState::WaitMainAsset;
  m_SceneStarted = static_cast<bool>(m_Request);
}

bool LoadLevelOperation::Update() {
  switch (m_State) {
    case LoadState::WaitAssetBundle: {
      auto record = ResourceManager::GetLoadedAssetBundleWithDependencies(m_BundleName);
      if (!record) return false;
      if (!record->AssetBundle()) {
        m_State = LoadState::AllDone;
        return CallbackDue();
      }
      if (ResourceManager::IsUnloadingUnusedAssets()) return false;
      std::vector<std::string> paths = record->AssetBundle()->scenePaths();
      if (paths.empty()) {
        Logger::LogError("[ResourceManager] Bundle " + m_BundleName + " holds no scene");
        m_State = LoadState::AllDone;
        return CallbackDue();
      }
      // When a bundle holds several scenes, the first path is the one loaded.
      m_Request = engine::World::Current().scenes().LoadAsync(
          paths.front(), m_IsAdditive ? engine::LoadMode::Additive : engine::LoadMode::Single);
      // Keeps the fact that a load began, since m_Request is dropped on completion.
      m_SceneStarted = static_cast<bool>(m_Request);
      m_State = m_Request ? LoadState::WaitMainAsset : LoadState::AllDone;
      // A request that is already done, or was not created, completes in this same Update.
      if (m_Request && !m_Request->done()) return false;
      m_Request = nullptr;
      m_State = LoadState::AllDone;
      return CallbackDue();
    }
    case LoadState::WaitMainAsset:
      if (m_Request && !m_Request->done()) return false;
      m_Request = nullptr;
      m_State = LoadState::AllDone;
      return CallbackDue();
    case LoadState::AllDone:
      return CallbackDue();
  }
  return false;
}

float LoadLevelOperation::progress() const {
  // A failed load also reports 1, as it ends in AllDone too; before a request exists the answer is
  // 0.
  if (m_State == LoadState::AllDone) return 1;
  return m_Request ? m_Request->progress() : 0;
}

// ---------------------------------------------------------------------------------------------

LoadedAssetBundle::AssetState LoadedAssetBundle::TryGetAsset(const std::string& assetName, engine::AssetKind type,
                                                              engine::AssetPtr& asset) {
  asset = nullptr;
  // The kind is part of the key, so one name requested as two kinds has two entries.
  auto it = m_LoadedAssetMap.find({assetName, type});
  if (it == m_LoadedAssetMap.end()) return AssetState::None;
  AssetWrapper& w = it->second;
  if (w.isDone) {
    asset = w.asset;
    return AssetState::Done;
  }
  if (!w.request) return AssetState::None;
  if (!w.request->done()) return AssetState::Loading;
  // A finished request is noticed here, when someone polls. Its result is stored even if null, so
  // a failed load counts as Done and is not repeated.
  w.asset = w.request->asset();
  w.isDone = true;
  asset = w.asset;
  return AssetState::Done;
}

void LoadedAssetBundle::SetAsset(const std::string& assetName, engine::AssetKind type,
                                 std::shared_ptr<engine::AssetRequest> request) {
  // Overwrites an existing entry for the same key, including a result already stored there.
  m_LoadedAssetMap[{assetName, type}] = AssetWrapper{std::move(request), nullptr, false};
}

}  // namespace Tolvane

void LoadedObj::OnDestroyed() {
  if (!abName.empty()) Tolvane::ResourceManager::UnloadSyncLoadedBundle(abName);
  if (op) Tolvane::ResourceManager::UnloadAsyncLoadedBundle(op.get());
  // Clearing both makes a second call release nothing again.
  abName.clear();
  op.reset();
  if (onDestroy) {
    // Runs after the bundles are handed back, and is moved out first so that it cannot run twice.
    auto run = std::move(onDestroy);
    onDestroy = nullptr;
    run();
  }
}
