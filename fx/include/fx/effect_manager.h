#pragma once
// The general effect player (least form: the effects it holds and their clearing on scene exit).
#include <cstdint>
#include <list>
#include <memory>

#include "core/game_event_manager.h"
#include "core/singleton.h"
#include "engine/math/vector3.h"
#include "engine/ref.h"
#include "engine/scene_object.h"

namespace engine {
class Transform;
}

// One played effect: its table id and the holder object its model lives under.
class EffectObject {
 public:
  int32_t EffectID = 0;
  engine::Ref<engine::SceneObject> sceneObject;
  // The effect's model under the holder; empty until loaded.
  engine::Ref<engine::SceneObject> Model;
  float ScaleValue = 1;

  // Destroys the holder at once.
  void Destroy();
  // Ends the effect at once and hides it (the holder goes back under no parent).
  void StopImmediate();
  // The holder's local position.
  void SetPos(engine::Vector3 position);
  // Uniform scale of the model, now when it is loaded, else when it loads.
  void SetScale(float scale);
};
using EffectObjectPtr = std::shared_ptr<EffectObject>;

class EffectManager : public ManagerTemplate<EffectManager> {
  ENGINE_COMPONENT(EffectManager, "EffectManager", ManagerTemplate<EffectManager>)

 public:
  // Plays the effect at a world position; null for an id of 0 or less. (Least form: the model
  // is an empty object made at once; effect rows are not read yet.)
  static EffectObjectPtr Play(int32_t effectId, engine::Vector3 position);
  // Plays the effect following the transform; null for an id of 0 or less.
  static EffectObjectPtr Play(int32_t effectId, engine::Transform& target);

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
