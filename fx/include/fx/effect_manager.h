#pragma once
// The general effect player (least form: the effects it holds and their clearing on scene exit).
#include <cstdint>
#include <list>
#include <memory>

#include "core/game_event_manager.h"
#include "core/singleton.h"
#include "engine/ref.h"
#include "engine/scene_object.h"

// One played effect: its table id and the holder object its model lives under.
class EffectObject {
 public:
  int32_t EffectID = 0;
  engine::Ref<engine::SceneObject> sceneObject;

  // Destroys the holder at once.
  void Destroy();
};
using EffectObjectPtr = std::shared_ptr<EffectObject>;

class EffectManager : public ManagerTemplate<EffectManager> {
  ENGINE_COMPONENT(EffectManager, "EffectManager", ManagerTemplate<EffectManager>)

 public:
  // Destroys every effect, active and pooled.
  static void Clear();
  // The handler of ExitScene and ClearEffectAll.
  static void Clear(GameEventTypes eventType, const engine::ValueList& args);
  // A restart drops the game-level handlers: take ExitScene and ClearEffectAll again.
  static void OnGameRestartHandler(GameEventTypes eventType, const engine::ValueList& args);

  // Objects being played, in order of admission, and expired ones kept for reuse.
  static inline std::list<EffectObjectPtr> activeEffects;
  static inline std::list<EffectObjectPtr> pool;

  static void ResetClassState();

 protected:
  void InitManager() override;

 private:
  static void RegisterClearHandlers();
};
