#pragma once
// Props that bring the main city to life: a walker that loads a character and walks it along a
// Bezier path (and back, and again), a region outline whose reveal grows from its centre, a
// scrolling tinted line, a fruit tree whose big fruit the scripts show, the markers that
// building states show and hide, and a holder of scene references. Main thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math/color.h"
#include "engine/math/vector3.h"
#include "engine/ref.h"
#include "engine/render.h"
#include "engine/routine.h"

namespace engine {
class Animator;
class LineRenderer;
class SceneObject;
}  // namespace engine

class MainCityAnimation : public engine::Component {
  ENGINE_COMPONENT(MainCityAnimation, "MainCityAnimation", engine::Component)

 public:
  MainCityAnimation() = default;
  std::string modelResPath = "maincityanimationres/model/";
  bool isStaticAnimation = true;
  int32_t animationModel = 0;
  float delayedPlayTime = 0;
  float resetDelayedPlayTime = 0;
  float moveTime = 1;
  bool isReverse = false;
  float reverseDelayedPlayTime = 0;
  bool isLoop = false;
  engine::Ref<engine::SceneObject> mainCityAnimationRoot;
  bool hasPath = false;  // movePathList is set (an empty list is still set)
  std::vector<engine::Vector3> movePathList;
  std::vector<engine::Ref<engine::SceneObject>> movePathGamoeObjectList;
  engine::RoutineHandle m_DelayCallHandler;
  engine::Ref<engine::Animator> m_Animator;
  int32_t m_CurIndex = 0;

  void InitModel();
  // Walks started so far (forward and back), for logs and tests.
  int walks() const { return m_Walks; }
  const std::string& lastState() const { return m_LastState; }
  engine::SceneObject* model() const { return m_Model.get(); }
  static void Describe(engine::TypeBuilder<MainCityAnimation>& t);

 protected:
  void OnContactBegin(engine::Collider& other) override;
  void OnDestroyed() override;

 private:
  void ForwardStart(bool isReset);
  void Walk();
  void WalkEnd();
  void WalkBack();
  void WalkBackEnd();
  void Delay(float seconds, void (MainCityAnimation::*step)());
  void CancelDelay();
  void LookAtMarker(int32_t index);
  void PlayState(const char* state);
  void MoveAlong(std::vector<engine::Vector3> path, void (MainCityAnimation::*done)());

  engine::Ref<engine::SceneObject> m_Model;
  std::string m_Bundle;
  int m_Walks = 0;
  std::string m_LastState;
  int m_PathTween = 0;
};

class CityRegion : public engine::Component {
  ENGINE_COMPONENT(CityRegion, "CityRegion", engine::Component)

 public:
  CityRegion() = default;
  engine::Ref<engine::LineRenderer> _renderer;
  engine::MaterialPropertyBlock block;
  int32_t shaderColorId = 0;
  engine::Vector3 points[4];
  engine::Vector3 m_Min, m_Max, m_Center;
  float _speed = 1;
  engine::Color _color = engine::Color::white;
  float m_TotalTime = 0;

  float Speed() const { return _speed; }
  void SetSpeed(float v);
  engine::Color Color() const { return _color; }
  void SetColor(engine::Color c);
  void SetRegion(engine::Vector3 min, engine::Vector3 max, float offsetY);
  void PlayAnimation();
  // One reveal step at a real time in seconds (the per-frame step passes the time since start-up).
  void RevealAt(double realTime);
  static void Describe(engine::TypeBuilder<CityRegion>& t);

 protected:
  void OnCreated() override;
  void OnDestroyed() override;

 private:
  void ShowOutline(engine::Vector3 a, engine::Vector3 b);
  void ComputeTime();
  int m_Subscription = 0;
};

class MovingLine : public engine::Component {
  ENGINE_COMPONENT(MovingLine, "MovingLine", engine::Component)

 public:
  MovingLine() = default;
  engine::Ref<engine::LineRenderer> _renderer;
  engine::MaterialPropertyBlock block;
  int32_t shaderColorId = 0, shaderSpeedId = 0;
  float OffsetY = 0;
  float _speed = 1;
  engine::Color _color = engine::Color::white;

  float Speed() const { return _speed; }
  void SetSpeed(float v);
  engine::Color Color() const { return _color; }
  void SetColor(engine::Color c);
  void SetPositions(const std::vector<engine::Vector3>& points);
  static void Describe(engine::TypeBuilder<MovingLine>& t);

 protected:
  void OnCreated() override;
};

class FruitTreeBuildModel : public engine::Component {
  ENGINE_COMPONENT(FruitTreeBuildModel, "FruitTreeBuildModel", engine::Component)

 public:
  FruitTreeBuildModel() = default;
  std::function<void(bool)> OnMatureAct;
  engine::Ref<engine::SceneObject> SmallFruit, BigFruit, Day, Night;
  bool isNight = false;
  static void Describe(engine::TypeBuilder<FruitTreeBuildModel>&) {}

 protected:
  void OnCreated() override;
  void OnStarted() override;
  void OnDestroyed() override;

 private:
  int64_t m_StartTime = 0;
  int m_Subscription = 0;
};

// Animation-state behaviours: the engine calls them as a building's state is entered or left.
class MaincityShowBuildAnimator {
 public:
  void OnStateEnter(engine::Animator& animator, int layer, int32_t stateHash);
};
class MaincityHideBuildAnimator {
 public:
  void OnStateExit(engine::Animator& animator, int layer, int32_t stateHash);
};

class MaincitySceneRecorder : public engine::Component {
  ENGINE_COMPONENT(MaincitySceneRecorder, "MaincitySceneRecorder", engine::Component)

 public:
  MaincitySceneRecorder() = default;
  engine::Ref<engine::SceneObject> root;
  std::vector<engine::Ref<engine::SceneObject>> needInitRootArray, GOArray;
  static void Describe(engine::TypeBuilder<MaincitySceneRecorder>&) {}
};

void RegisterCityPropTypes(engine::TypeRegistry& registry);
