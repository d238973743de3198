#pragma once
// The effect templates' own tween engine: TweenBase owns a tween's clock, its play modes, its
// evaluation curve, the origin record and restore, random start offsets and the finished
// callbacks; TweenReset, on a template's root, plays, pauses, resumes and stops the template's
// tweens, particle systems, trails and clip animations together, hides listed children after
// their delays and hides or destroys the effect when its duration is over. Outside play mode
// (the editor's preview) the clocks run on the fixed step. Main thread only.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/math/curve.h"
#include "engine/math/vector3.h"
#include "engine/ref.h"
#include "engine/scene_object.h"
#include "fx/event_delegate.h"

namespace engine {
class ParticleSystem;
class TrailRenderer;
class ClipAnimation;
}  // namespace engine

namespace Tolvane {

class TweenUtils {
 public:
  TweenUtils() = delete;
  // "[Tween Error] errorMsg = {0}" while the host exists.
  static void ErrorReport(const engine::EngineObject* hostObject, const std::string& errorMessage);
  static std::string GetAssetPath(const engine::EngineObject*) { return {}; }
};

class TweenBase : public engine::Component {
  ENGINE_COMPONENT(TweenBase, "Tolvane.TweenBase", engine::Component)

 public:
  enum class PlayTypes : int32_t { Hold = 0, Once = 1, Loop = 2, PingPong = 3 };
  TweenBase() = default;

  PlayTypes _style = PlayTypes::Hold;
  engine::Curve _aniCurve = engine::Curve::Linear(0, 0, 1, 1);
  float duration = 1;
  float delay = 0;
  bool ignoreTimeScale = false;
  EventDelegateList onFinished;
  EventDelegateList _onEDBuffer;
  float _startedTime = 0;
  bool isPause = true;
  bool isStop = true;
  float _percent = 0;
  bool simulated = false;
  bool _hasRecorded = false;
  engine::Vector3 _curRdmPos;
  engine::Vector3 _curRdmRot;

  virtual void BeforePlay(float offsetTime) { _startedTime += offsetTime; }
  virtual void Play(engine::Vector3 rangePos, engine::Vector3 rangeRot);
  virtual void Pause() { isPause = true; }
  virtual void Stop();
  virtual void RestoreOrigin();
  virtual void RecordOrigin() {}
  virtual void TweenUpdate() {}
  virtual TweenBase* SimulateCreate();
  virtual void SimulatePlay();
  virtual void SimulateUpdate();
  virtual void SimulateStop();
  virtual void SimulatePause();

  // One step of the clock and the mode; the frame's step and the preview both call it.
  void TweenStep();
  // 0 when stopped, else the curve at the period fraction.
  float CalcProcess() const;
  float _deltaTime() const;
  engine::Transform& CachedTransform() { return transform(); }
  void AddRandomPos(engine::Vector3 range);
  void AddRandomRot(engine::Vector3 range);

  static void Describe(engine::TypeBuilder<TweenBase>& t);

 protected:
  void OnStarted() override;
  void OnStep() override { TweenStep(); }
  void OnDisabled() override { Stop(); }

 private:
  void RunFinished();
  bool m_OnceEnding = false;
};

// One child the controller hides once its timer reaches the delay.
struct HideItem {
  engine::Ref<engine::SceneObject> sceneObject;
  float duration = 0;
  static void Describe(engine::TypeBuilder<HideItem>& t);
};

class TweenReset : public engine::Component {
  ENGINE_COMPONENT(TweenReset, "Tolvane.TweenReset", engine::Component)

 public:
  enum class ENDACTION : int32_t { DESTORY = 0, HIDE = 1 };
  enum class OperationType : int32_t { Hide = 0, Show = 1, Play = 2, Stop = 3, Pause = 4, Resume = 5 };
  TweenReset() = default;

  ENDACTION endAction = ENDACTION::HIDE;
  float duration = -1;
  float timer = 0;
  bool _isStarted = false;
  bool isPause = false;
  std::vector<engine::Ref<TweenBase>> effects;
  std::vector<engine::Ref<engine::ParticleSystem>> particleSystems;
  std::vector<engine::Ref<engine::TrailRenderer>> trailRenderers;
  std::vector<HideItem> hideList;
  std::vector<engine::Ref<engine::ClipAnimation>> animations;
  // Trail lengths saved by Pause.
  std::vector<std::pair<engine::Ref<engine::TrailRenderer>, float>> _trailRenderersTime;
  bool isPlaying = false;
  bool simulated = false;
  engine::Vector3 rangePos;
  engine::Vector3 rangeRot;
  float offsetTime = 0;

  void Play();
  void Pause();
  void Resume();
  void Stop();
  void FillAll();
  TweenReset* SimulatePlay();
  // One frame's step (the preview calls it too).
  void ResetStep();

  static void Describe(engine::TypeBuilder<TweenReset>& t);

 protected:
  void OnStarted() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnStep() override { ResetStep(); }

 private:
  void Apply(OperationType op);
  void Report(OperationType op);
};

}  // namespace Tolvane
