#pragma once
// The entry of the framework: the hook the engine runs before the first scene, the loader of
// the start-up screen in scene 0, the restart that runs the whole start again, and the repair
// of downloaded data asked for at the previous run. Main thread only.
#include <cstdint>
#include <string>

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/routine.h"
#include "engine/scene_object.h"
#include "engine/type_registry.h"

namespace Tolvane {

// Writes a short report to stderr for an exception that nothing caught, then aborts.
void EnableUnhandledExceptionHandling();

class Startup final : public engine::Component {
  ENGINE_COMPONENT(Startup, "Tolvane.Startup", engine::Component)

 public:
  static void BeforeSceneLoad();
  // Ignored while a restart is under way.
  static void Restart();
  static bool Restarting() { return static_cast<bool>(S().s_restartObject); }

 protected:
  void OnStarted() override;

 private:
  engine::Routine RestartRoutine();

 public:
  // One client's restart.
  struct State {
    engine::Ref<engine::SceneObject> s_restartObject;
  };

 private:
  static State& S();
};

class AppRepair {
 public:
  AppRepair() = delete;
  enum class RepairType : int32_t { RepairPatches = 1, RepairPackages = 2, RepairPatchesAndPackages = 3 };
  static constexpr std::string_view REPAIR_PREFS_KEY = "Tolvane.RepairOnRestart";

  static void RequestRepairOnRestart(RepairType type);
  static void RepairImmediateIfNeeded();
  // The game cache directory by the configuration service's rule.
  static std::string GameCacheDir();
};

}  // namespace Tolvane
