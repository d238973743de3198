#pragma once
// Scene switching: tears the current scene down through the empty engine scene, loads the new
// scene (and optionally one additive sub-scene), starts its music, places the camera, opens the
// standard pop-ups, tells everybody through game events and keeps the loading page informed.
// Remembers the last main-city, kingdom-map or stage scene so that the game can return to it.
//
// A switch runs as a routine over several frames; while it runs every further switch is
// refused and game events are held between the exit of the old scene and the arrival of the
// new one. A switch that fails (a scene that cannot be loaded, a step that throws) or is
// stopped still re-enables event firing and clears the loading flag; a failure also logs an
// error, closes the loading page and sends "SceneLoadFailed" (body: the scene id) to
// "LoadingFacade" instead of entering the scene. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/singleton.h"
#include "engine/camera.h"
#include "engine/ref.h"
#include "engine/routine.h"
#include "engine/scenes.h"
#include "entities/entity_manager.h"
#include "tables/td_scene.h"

namespace Tolvane {

// Where the switch loads its scenes from. The game root installs the bundle manager's loader
// (BundleSceneLoader) when the bundles are the resource source; the default loads the engine's
// registered scenes by path and has nothing to collect (tools and tests without packages).
class ISceneLoader {
 public:
  // One scene load under way; the switch's routine waits until it is done.
  class Load {
   public:
    virtual ~Load() = default;
    virtual bool done() const = 0;
  };

  virtual ~ISceneLoader() = default;
  // Begins an asynchronous load of a scene asset; null when it cannot begin.
  virtual std::shared_ptr<Load> LoadSceneAsync(const std::string& path, engine::LoadMode mode) = 0;
  // True when a finished load brought no scene.
  virtual bool LoadFailed(const Load& /*load*/) const { return false; }
  // Gives a load back.
  virtual void Release(const std::shared_ptr<Load>& /*load*/) {}
  // Unloads the bundles that nothing holds any more.
  virtual void CollectUnusedBundles() {}
  // Unloads every asset that is no longer referenced.
  virtual void UnloadUnusedAssets() {}
};

}  // namespace Tolvane

class SceneManager : public ManagerTemplate<SceneManager>, public ISceneSwitch {
  ENGINE_COMPONENT(SceneManager, "SceneManager", ManagerTemplate<SceneManager>)

 public:
  static constexpr int32_t LOGIN_SCENE_ID = 0;
  // {0}: the scene row's res. Scenes in bundles carry ".scene" (the packer drops the file's
  // ".json"); the path also names the scene's bundle.
  static inline const std::string SCENE_PATH = "assets/scenes/game/{0}.scene";
  static inline const std::string LOADING_FAILED = "SceneLoadFailed";

  // Refused with a console error while a switch runs; otherwise starts the switch (its first
  // step runs before this returns).
  static void LoadLevel(int32_t sceneID);
  static void LoadLevel(int32_t mainSceneID, int32_t subSceneID);
  // Back to the last main-city, kingdom-map or stage scene (with its sub-scene); false when
  // there is none. True also when the start was refused because a switch runs.
  static bool LoadPreLevel();

  static int32_t sceneId() { return S().m_SceneID; }
  static int32_t scenePreId() { return S().m_ScenePreID; }
  static int32_t subScenePreId() { return S().m_SubScenePreID; }
  static bool isLoading() { return S().s_isLoading; }
  static bool isPlayAv() { return S().s_isPlayAv; }
  // While set, the switch leaves CloseLoading() to the scripts.
  static void SetPlayAv(bool playAv) { S().s_isPlayAv = playAv; }

  // Ends a switch: flags cleared, loading settings back to normal, "CloseLoading" to
  // "LoadingFacade", then OnCloseLoading.
  void CloseLoading();
  // Sends "SavePlayerPos" to "RpgFacade", then, when the main player and the stage scene
  // exist, sends the main player's stage position to the server and stores it in the stage
  // scene's "MainPlayerPos".
  void SaveMainPlayerDataToScene();
  // Applies the scene row's camera position, field of view and angles to the main camera.
  void RefreshCameraPos();

  std::shared_ptr<const Pellon::TDScene> SceneData() const { return m_SceneData; }
  void SetSceneData(std::shared_ptr<const Pellon::TDScene> row) { m_SceneData = std::move(row); }
  // The row's type; -1 without a row.
  int32_t SceneType() const override { return m_SceneData ? m_SceneData->type() : -1; }
  bool isStageRpg() const { return SceneType() == 0 || SceneType() == 1; }
  bool isBattle() const { return SceneType() == 2; }
  bool isKingdomMap() const { return SceneType() == 3; }
  bool isMainCity() const { return SceneType() == 4; }
  bool isWallStationed() const { return SceneType() == 7; }

  // The cached main camera, fetched again when empty or destroyed.
  engine::Camera* mainCamera();
  // The main camera in stage scenes, otherwise the scene camera; null without a scene row.
  engine::Camera* GetCamera();
  engine::Camera* sceneCamera() const { return m_SceneCamera.get(); }

  // Forgets the scene row.
  void OnLogout() override { m_SceneData = nullptr; }

  // Where scenes load from; null restores the engine's registered scenes.
  static void SetSceneLoader(std::shared_ptr<Tolvane::ISceneLoader> loader) { S().s_loader = std::move(loader); }
  static Tolvane::ISceneLoader& sceneLoader();
  // The path-finding package's active graph object, when it has one (it plugs in here).


 protected:
  // Plugs the switch into the entity layer.
  void InitManager() override;
  void OnDestroyed() override;

 private:
  class SwitchGuard;
  void StartLevel(int32_t sceneID) override { LoadLevel(sceneID); }
  void LoadStage(int32_t stageID) override;
  int32_t DefaultStageSceneId() const override;
  int32_t CurrentSceneId() const override { return sceneId(); }
  bool IsStageRpg() const override { return isStageRpg(); }

  static void Start(int32_t sceneID);
  engine::Routine Switch(int32_t sceneID);
  static void Progress(float progress);

  std::shared_ptr<const Pellon::TDScene> m_SceneData;
  engine::Ref<engine::Camera> m_MainCamera;
  engine::Ref<engine::Camera> m_SceneCamera;

 public:
  static std::function<engine::SceneObject*()>& findActivePathGraph() { return S().findActivePathGraph; }

 public:
  // One client's scene switch.
  struct State {
    std::function<engine::SceneObject*()> findActivePathGraph;
    int32_t m_SceneID = 0;
    int32_t m_ScenePreID = 0;
    int32_t m_SubScenePreID = 0;
    std::shared_ptr<const Pellon::TDScene> m_SubSceneData;
    bool s_isLoading = false;
    bool s_isPlayAv = false;
    std::shared_ptr<Tolvane::ISceneLoader> s_loader;
  };

 private:
  static State& S();
};
