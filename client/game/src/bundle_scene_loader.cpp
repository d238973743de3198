/*
 * Passes the scene switch's load, failure check, release and clean-up requests on to the bundle
 * manager, wrapping its level operation in a BundleLoad that the later calls unwrap again.
 */
#include "client_game/bundle_scene_loader.h"

#include "core/logger.h"
#include "resources/resource_manager.h"

namespace Tolvane {

std::shared_ptr<ISceneLoader::Load> BundleSceneLoader::LoadSceneAsync(const std::string& path, engine::LoadMode mode) {
  if (!ResourceManager::IsInitialized()) {
    Logger::LogError("[BundleSceneLoader] The bundle manager is not started: " + path + " cannot load");
    return nullptr;
  }
  return std::make_shared<BundleLoad>(ResourceManager::LoadLevelAsync(path, mode == engine::LoadMode::Additive));
}

bool BundleSceneLoader::LoadFailed(const Load& load) const {
  const auto* bundleLoad = dynamic_cast<const BundleLoad*>(&load);
  // A load of any other type counts as failed; for a BundleLoad the answer is whether its
  // operation started a scene, so it means something only once the load is done.
  return !bundleLoad || !bundleLoad->operation()->SceneStarted();
}

void BundleSceneLoader::Release(const std::shared_ptr<Load>& load) {
  if (auto* bundleLoad = dynamic_cast<BundleLoad*>(load.get())) bundleLoad->operation()->Unload();
}

void BundleSceneLoader::CollectUnusedBundles() { ResourceManager::GC(); }

void BundleSceneLoader::UnloadUnusedAssets() { ResourceManager::UnloadUnusedAssets(); }

}  // namespace Tolvane
