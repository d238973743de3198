#pragma once
// Scene switches that load out of the mounted bundles: the scene's asset path names its bundle,
// whose first scene the bundle manager loads; the switch's releases, bundle collection and
// unused-asset sweep go to the bundle manager. Main thread only.
#include <memory>
#include <string>

#include "client_game/scene_manager.h"
#include "resources/load_operation.h"

namespace Tolvane {

class BundleSceneLoader final : public ISceneLoader {
 public:
  // The bundle manager's load operation of one scene bundle.
  class BundleLoad final : public Load {
   public:
    explicit BundleLoad(std::shared_ptr<LoadLevelOperation> op) : m_Operation(std::move(op)) {}
    bool done() const override { return m_Operation->IsAllDone(); }
    const std::shared_ptr<LoadLevelOperation>& operation() const { return m_Operation; }

   private:
    std::shared_ptr<LoadLevelOperation> m_Operation;
  };

  // Null while the bundle manager is stopped: nothing would step the operation.
  std::shared_ptr<Load> LoadSceneAsync(const std::string& path, engine::LoadMode mode) override;
  // The bundle (or a dependency's record) failed, it held no scene, or the engine refused it.
  bool LoadFailed(const Load& load) const override;
  // Gives the operation back (its bundle is then no longer held).
  void Release(const std::shared_ptr<Load>& load) override;
  void CollectUnusedBundles() override;
  void UnloadUnusedAssets() override;
};

}  // namespace Tolvane
