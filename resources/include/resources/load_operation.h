#pragma once
// The handles and records with which the bundle manager tracks asynchronous work: load
// operations (one asset, or a bundle's scene), load tasks (one bundle file), loaded-bundle
// records with their asset cache, and the component that gives references back on destroy.
//
// Operations are made by ResourceManager only, stepped by its per-frame step and released by
// their callers (Unload). A caller passes a callback, which gets the asset once, or waits in a
// routine (`co_await *op`: an operation reports done once it is AllDone). Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/bundles.h"
#include "engine/component.h"
#include "engine/resources.h"
#include "engine/value.h"

namespace Tolvane {

using AssetCallback = std::function<void(engine::AssetPtr)>;

enum class LoadState : int32_t {
  WaitAssetBundle = 0,  // until the bundle and each of its dependencies are recorded
  WaitMainAsset = 1,    // the engine request for the asset or scene is under way
  AllDone = 2,          // finished, with or without an asset
};

class LoadedAssetBundle;

class LoadOperation : public std::enable_shared_from_this<LoadOperation> {
 public:
  virtual ~LoadOperation() = default;
  LoadOperation(const LoadOperation&) = delete;
  LoadOperation& operator=(const LoadOperation&) = delete;

  // The enumerator a waiting routine polls: true while not AllDone; its value is always empty.
  bool MoveNext() { return m_State != LoadState::AllDone; }
  engine::Value Current() const { return {}; }
  void Reset() {}
  // One step; answers whether the callback is due now.
  virtual bool Update() = 0;

  void SetCallback(AssetCallback callback) { m_Callback = std::move(callback); }
  // Calls the callback once with the asset (an exception it raises is logged, not passed on)
  // and clears it.
  void FireCallback();

  const std::string& BundleName() const { return m_BundleName; }
  const std::string& DebugName() const { return m_DebugName ? *m_DebugName : m_BundleName; }
  void SetDebugName(std::optional<std::string> name) { m_DebugName = std::move(name); }
  LoadState State() const { return m_State; }
  bool IsAllDone() const { return m_State == LoadState::AllDone; }
  bool done() const { return IsAllDone(); }  // awaitable from routines
  // Releases the operation: the callback is cleared and the bundle no longer held.
  void Unload();
  void Preserve();

 protected:
  LoadOperation() = default;
  bool CallbackDue() const { return static_cast<bool>(m_Callback); }

  std::string m_BundleName;
  engine::AssetPtr m_Asset;
  LoadState m_State = LoadState::WaitAssetBundle;
  AssetCallback m_Callback;
  std::optional<std::string> m_DebugName;
};

class LoadAssetOperation final : public LoadOperation {
 public:
  LoadAssetOperation(const std::string& bundleName, std::string assetName, engine::AssetKind type);
  LoadAssetOperation(const std::string& name, engine::AssetKind type) : LoadAssetOperation(name, name, type) {}
  // Finished from the start: the asset given, the name unmapped.
  LoadAssetOperation(engine::AssetPtr asset, std::string name);

  bool Update() override;

  engine::AssetPtr GetAsset() const { return m_Asset; }
  // Null when there is no asset or it is not a T.
  template <class T> std::shared_ptr<T> GetAsset() const { return std::dynamic_pointer_cast<T>(m_Asset); }
  const std::string& AssetName() const { return m_AssetName; }
  engine::AssetKind Type() const { return m_Type; }

  int32_t priority = 0;  // the caller's; the engine's asset request gets the default

 private:
  void Finish(engine::AssetPtr asset);

  std::string m_AssetName;
  engine::AssetKind m_Type = engine::AssetKind::Any;
  std::shared_ptr<LoadedAssetBundle> m_Bundle;
};

class LoadLevelOperation final : public LoadOperation {
 public:
  LoadLevelOperation(const std::string& name, bool isAdditive);
  // Around an engine scene load already under way.
  explicit LoadLevelOperation(std::shared_ptr<engine::AsyncOp> op);

  bool Update() override;

  // 1 once AllDone; else the engine request's progress, 0 without one.
  float progress() const;
  const std::shared_ptr<engine::AsyncOp>& request() const { return m_Request; }
  bool IsAdditive() const { return m_IsAdditive; }
  // True once the engine's load of the scene began: a finished operation without it brought
  // no scene (its bundle failed, held none, or the engine refused the scene).
  bool SceneStarted() const { return m_SceneStarted; }

 private:
  std::shared_ptr<engine::AsyncOp> m_Request;
  bool m_IsAdditive = false;
  bool m_SceneStarted = false;
};

// The asynchronous load of one bundle file through the package file system.
class LoadTask {
 public:
  explicit LoadTask(std::string bundleName) : m_BundleName(std::move(bundleName)) {}
  // False when the bundle cannot be started (missing, unreadable); the manager then records it
  // as failed.
  bool Start(int32_t priority);
  bool IsDone() const { return m_Request && m_Request->done(); }
  // Finishes the engine load at once when still pending; null when it failed or never started.
  std::shared_ptr<engine::Bundle> AssetBundle() const { return m_Request ? m_Request->bundle() : nullptr; }
  const std::string& BundleName() const { return m_BundleName; }

 private:
  std::string m_BundleName;
  std::shared_ptr<engine::BundleRequest> m_Request;
};

// A loaded (or failed: no engine bundle) bundle with the assets loaded from it asynchronously.
class LoadedAssetBundle {
 public:
  struct AssetWrapper {
    std::shared_ptr<engine::AssetRequest> request;
    engine::AssetPtr asset;
    bool isDone = false;
  };
  enum class AssetState : int32_t { None = 0, Loading = 1, Done = 2 };

  explicit LoadedAssetBundle(std::shared_ptr<engine::Bundle> bundle) : m_AssetBundle(std::move(bundle)) {}

  const std::shared_ptr<engine::Bundle>& AssetBundle() const { return m_AssetBundle; }
  AssetState TryGetAsset(const std::string& assetName, engine::AssetKind type, engine::AssetPtr& asset);
  void SetAsset(const std::string& assetName, engine::AssetKind type, std::shared_ptr<engine::AssetRequest> request);
  void ClearAssets() { m_LoadedAssetMap.clear(); }
  size_t CachedCount() const { return m_LoadedAssetMap.size(); }

 private:
  std::shared_ptr<engine::Bundle> m_AssetBundle;
  std::map<std::pair<std::string, engine::AssetKind>, AssetWrapper> m_LoadedAssetMap;
};

}  // namespace Tolvane

// Gives a bundle reference or an operation back when its scene object is destroyed.
class LoadedObj : public engine::Component {
  ENGINE_COMPONENT(LoadedObj, "LoadedObj", engine::Component)

 public:
  static void Describe(engine::TypeBuilder<LoadedObj>& t) { t.Field("abName", &LoadedObj::abName); }

  std::string abName;                          // bundle path of one synchronous reference
  std::shared_ptr<Tolvane::LoadOperation> op;  // an operation to release
  std::function<void()> onDestroy;             // run once on destroy

 protected:
  void OnDestroyed() override;
};
