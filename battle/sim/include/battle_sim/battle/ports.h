#pragma once
// What the battle shows, sounds and summons leaves through these ports; the presentation
// implements them. Every call comes on the battle thread in the middle of a tick (except
// IHpBar::SetActor, during set-up on the main thread): an implementation must not block, must
// not call back into the simulation, and hands engine work to the main thread itself.
// The grid path finder's port is IPathFinder (path_finder.h). Optional ports (effect factory, sound player, HP bar, debug sink) may be null: the battle
// then runs exactly the same.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "battle_sim/math/fix.h"
#include "battle_sim/path_finder.h"
#include "battle_sim/math/vector2.h"

namespace Quarrin {

class Actor;
class BattleEffect;
struct IBuffConfig;
class Unit;
struct SummonData;

// The kinds of effect view. The simulation asks SpawnEffect only for the first three (the
// projectiles); the others name the views the factory's other operations hand out.
enum class EffectType : int32_t {
  BALLISTIC = 0,
  BEZIRE = 1,
  REBOUND_BALLISTIC = 2,
  SHUTTLE_BALLISTIC = 3,
  BUFF = 4,
  WORLD = 5,
  BIND = 6,
  MATERIAL = 7,
  CHANGE_METARIAL_ALPHA = 8,
  FLOAT_TEXT = 9,
  FLOAT_IMAGE = 10,
  FACE_TO_CAMERA = 11,
  LASER = 12,
  HIT = 13,
};

class IEffectObjectFactory;

// One effect view, held by the simulated thing that asked for it until it calls Over.
class IEffectObject {
 public:
  virtual ~IEffectObject() = default;
  virtual void SetEffect(BattleEffect* effect) = 0;
  virtual void SetPath(int32_t id) = 0;
  virtual void Load(IEffectObjectFactory* factory) = 0;
  virtual void Unload() = 0;
  virtual void Over(bool fadeOut) = 0;
  virtual void Update(float deltaTime) = 0;
  virtual bool needUpdate() const = 0;
  virtual Fix totalTime() const = 0;
  virtual void totalTime(Fix value) = 0;
};

class IEffectObjectFactory {
 public:
  virtual ~IEffectObjectFactory() = default;
  virtual IEffectObject* SpawnEffect(EffectType type, int32_t asset) = 0;
  virtual void DespawnEffect(IEffectObject* view) = 0;
  virtual IEffectObject* SpawnBuffEffect(Unit* unit, int32_t effectId, IBuffConfig* config, bool showBuffText) = 0;
  virtual IEffectObject* SpawnWorldEffect(Unit* unit, Unit* performer, int32_t effectId, bool ignoreHeight,
                                          bool removeWhenPerformerDies, int32_t rotation) = 0;
  virtual IEffectObject* SpawnBindEffect(Unit* unit, int32_t effectId) = 0;
  virtual IEffectObject* SpawnMaterialEffect(Unit* unit, std::string_view material) = 0;
  virtual IEffectObject* SpawnChangeMetarialAlphaEffect(Unit* unit, int32_t materialIndex, std::string_view param,
                                                        int32_t value) = 0;
  virtual void SpawnBuffTextToLeader(Actor* actor, IBuffConfig* config) = 0;
  virtual void SpawnBuffText(Unit* unit, IBuffConfig* config, bool isTriggerDesc) = 0;
  virtual void ShakeCamera(int32_t level, float seconds) = 0;
  virtual void SpanFloatText(Unit* unit, std::string_view text) = 0;
  virtual void SpanFloatImage(Unit* unit, std::string_view sprite) = 0;
  virtual void ReloadEffect(IEffectObject* view) = 0;
  virtual void SpawnFaceToCameraEffect(int32_t effectId) = 0;
  virtual void SpawnLaserEffect(Unit* target, Unit* performer, int32_t effectId, int32_t hitEffectId) = 0;
  virtual void SpawnShuttleEffect(Unit* unit, Vector2 target, int32_t effectId, int32_t speed) = 0;
  virtual void SpawnHitEffect(Unit* unit, int32_t effectId) = 0;
};

// Builds summoned squads. Not optional: a battle that can summon needs one.
class IArmyFactory {
 public:
  virtual ~IArmyFactory() = default;
  virtual void SummonArmy(SummonData& data) = 0;
};

// A port the battle cannot go on without failed or is missing (a summon's army factory or its
// prototype). Raised on the battle thread; the driver ends the battle with its text.
class BattleError : public std::runtime_error {
 public:
  explicit BattleError(const std::string& what) : std::runtime_error(what) {}
};

class IHpBar {
 public:
  virtual ~IHpBar() = default;
  virtual void SetActor(Actor* actor) = 0;
};

class ISoundPlayer {
 public:
  virtual ~ISoundPlayer() = default;
  virtual void PlaySound(std::string_view eventID) = 0;
  virtual void StopSound(std::string_view eventID) = 0;
  virtual void PlayHeroSound(std::string_view filenName) = 0;
};

class IDebuger {
 public:
  virtual ~IDebuger() = default;
  virtual void Log(std::string_view message) = 0;
};

}  // namespace Quarrin
