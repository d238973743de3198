/*
 * Gives scene objects small pieces of behaviour that either react to an engine call or simply hold
 * references for other code to read. The event components keep one optional callback per animation
 * event, and their handlers pass control through a shared null-tolerant helper, so a scene works
 * whether or not a script listens. The idle components begin from their start hook, while the
 * patrol and two of the layout markers work frame by frame. The patrol shares its point list with
 * the code that supplied it, so both sides see the same points.
 */
#pragma once
// Small components of the deployment and battle scenes: the entry-then-idle animation of
// deployed models, a decorative patrolling soldier, relays from animation events to script
// callbacks, anchor holders of a city battle scene and the layout markers scene authors
// place. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/animation.h"
#include "engine/component.h"
#include "engine/math/vector3.h"
#include "engine/ref.h"

// Only a Ref to the animator is held here, so this declaration is enough; code that calls into it
// needs the full definition.
class GpuAnimator;

// Calls a script callback when one is set.
inline void Relay(const std::function<void()>& f) {
  // Calling an empty std::function throws std::bad_function_call, so this test lets an event fire
  // with no callback set.
  if (f) f();
}

class HeroDeployIdle : public engine::Component {
  ENGINE_COMPONENT(HeroDeployIdle, "HeroDeployIdle", engine::Component)

 public:
  HeroDeployIdle() = default;
  engine::Ref<engine::Animator> animator;
  // Public, so outside code may call it at any moment, even while the entry animation is still
  // running.
  void PlayIdle();
  static void Describe(engine::TypeBuilder<HeroDeployIdle>& t);

 protected:
  void OnStarted() override;

 private:
  // A routine, so the wait can spread over frames; blocking here would stall the main thread.
  engine::Routine WaitEntry();
};

// Unlike HeroDeployIdle it declares no waiting routine and no step, so its work has to be set
// going from OnStarted or PlayIdle.
class ArmyDeployIdle : public engine::Component {
  ENGINE_COMPONENT(ArmyDeployIdle, "ArmyDeployIdle", engine::Component)

 public:
  ArmyDeployIdle() = default;
  engine::Ref<GpuAnimator> animator;
  void PlayIdle();
  static void Describe(engine::TypeBuilder<ArmyDeployIdle>& t);

 protected:
  void OnStarted() override;
};

class SoliderPatrol : public engine::Component {
  ENGINE_COMPONENT(SoliderPatrol, "SoliderPatrol", engine::Component)

 public:
  SoliderPatrol() = default;
  // The caller's list itself (it may change it between frames).
  std::shared_ptr<std::vector<engine::Vector3>> m_PointsList = std::make_shared<std::vector<engine::Vector3>>();
  float speed = 0.5f;
  engine::Vector3 prePoint, nextPoint;
  bool StartRun = false;
  int32_t preIndex = 0, nextIndex = 0;
  int32_t count = 0;
  engine::Vector3 dir;

  // Takes a share in the list's ownership, so the points stay alive after the caller drops its own
  // pointer.
  void SetData(std::shared_ptr<std::vector<engine::Vector3>> points);
  void StopRun();
  static void Describe(engine::TypeBuilder<SoliderPatrol>& t);

 protected:
  void OnStep() override;

 private:
  void Face();
};

class SoliderAnimationEvent : public engine::Component {
  ENGINE_COMPONENT(SoliderAnimationEvent, "SoliderAnimationEvent", engine::Component)

 public:
  SoliderAnimationEvent() = default;
  // Each slot holds a single callback, so a second assignment replaces the first. A raw pointer
  // captured in one is not tracked: clear the slot before the captured object goes away.
  std::function<void()> onStand, onTalk, onFormationChange, onSkill, onCross, onEnterWall, onEnterWallComplete;
  // The animation events, by name.
  void OnStandHandle() { Relay(onStand); }
  void OnTalkHandle() { Relay(onTalk); }
  void OnFormationChangeHandle() { Relay(onFormationChange); }
  void OnSkillHandle() { Relay(onSkill); }
  void OnCrossHandle() { Relay(onCross); }
  void OnEnterWallHandle() { Relay(onEnterWall); }
  void OnEnterWallCompleteHandle() { Relay(onEnterWallComplete); }
  static void Describe(engine::TypeBuilder<SoliderAnimationEvent>& t);
};

class CityBattleEvent : public engine::Component {
  ENGINE_COMPONENT(CityBattleEvent, "CityBattleEvent", engine::Component)

 public:
  CityBattleEvent() = default;
  // Every handler below is named after its slot plus "Handle". These slots start with a capital,
  // so OnTalk here corresponds to onTalk in SoliderAnimationEvent.
  std::function<void()> DefenseNoArmyTalk, DefenseNoArmySkill, DefenseNoArmyCross, DefenseNoArmyBack,
      DefenseNoArmyComplete, OnTalk, OnLevelTalk, OnFormationChange, OnSkill, OnCross, OnChaos, OnLeave, OnComplete;
  void OnTalkHandle() { Relay(OnTalk); }
  void OnLevelTalkHandle() { Relay(OnLevelTalk); }
  void OnFormationChangeHandle() { Relay(OnFormationChange); }
  void OnSkillHandle() { Relay(OnSkill); }
  void OnCrossHandle() { Relay(OnCross); }
  void OnChaosHandle() { Relay(OnChaos); }
  void OnLeaveHandle() { Relay(OnLeave); }
  void OnCompleteHandle() { Relay(OnComplete); }
  void DefenseNoArmyTalkHandle() { Relay(DefenseNoArmyTalk); }
  void DefenseNoArmySkillHandle() { Relay(DefenseNoArmySkill); }
  void DefenseNoArmyCrossHandle() { Relay(DefenseNoArmyCross); }
  void DefenseNoArmyBackHandle() { Relay(DefenseNoArmyBack); }
  void DefenseNoArmyCompleteHandle() { Relay(DefenseNoArmyComplete); }
  static void Describe(engine::TypeBuilder<CityBattleEvent>& t);
};

// Pure data with no start or step hook, so readers must allow for empty lists and an unset Hero.
class CityBattleArmyCache : public engine::Component {
  ENGINE_COMPONENT(CityBattleArmyCache, "CityBattleArmyCache", engine::Component)

 public:
  CityBattleArmyCache() = default;
  engine::Ref<engine::SceneObject> Hero;
  std::vector<engine::Ref<engine::Transform>> TopList, MidList, BottomList;
  static void Describe(engine::TypeBuilder<CityBattleArmyCache>& t);
};

// Carries no fields; its presence on an object is the whole information.
class EditorDeployGrid : public engine::Component {
  ENGINE_COMPONENT(EditorDeployGrid, "EditorDeployGrid", engine::Component)

 public:
  EditorDeployGrid() = default;
};

class EditorDeployGroup : public engine::Component {
  ENGINE_COMPONENT(EditorDeployGroup, "EditorDeployGroup", engine::Component)

 public:
  EditorDeployGroup() = default;
  int32_t rowNum = 0, columnNum = 0;
  // The default width is 2, while RpgDeployGridGroup defaults to 2.5: four columns span 8 units
  // here against 10 there, so set it explicitly when the two must line up.
  float gridWidth = 2, gridHeight = 2;
  engine::Ref<engine::SceneObject> gridPrefab;
  // Starts equal to rowNum and columnNum, all zero, so comparing the pairs shows no difference
  // until a count is set.
  int32_t m_LastRowNum = 0, m_lastColumnNum = 0;

  void Refresh();
  static void Describe(engine::TypeBuilder<EditorDeployGroup>& t);

 protected:
  void OnStep() override;
};

class EditorDeployUnit : public engine::Component {
  ENGINE_COMPONENT(EditorDeployUnit, "EditorDeployUnit", engine::Component)

 public:
  EditorDeployUnit() = default;
  float width = 0.5f, height = 0.5f;
  static void Describe(engine::TypeBuilder<EditorDeployUnit>& t);

 protected:
  void OnStarted() override { Apply(); }
  // Repeating Apply each frame lets a changed width or height take effect without a restart. Apply
  // must therefore stay repeatable: multiplying an existing scale by 0.5 would give 0.25 on the
  // second call.
  void OnStep() override { Apply(); }

 private:
  void Apply();
};

class EditorWall : public engine::Component {
  ENGINE_COMPONENT(EditorWall, "EditorWall", engine::Component)

 public:
  EditorWall() = default;
  // Transforms rather than copied points, so a marker that is moved later is read at its new
  // position.
  std::vector<engine::Ref<engine::Transform>> allPos;
  static void Describe(engine::TypeBuilder<EditorWall>& t);
};
