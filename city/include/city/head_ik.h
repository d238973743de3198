#pragma once
// The head look-at: on top of the animated pose, turns the waist, the neck and both eyes
// toward a target within per-bone limits, smoothed per frame, with a hysteresis margin at the
// range's edge. And the spring-chain root binding by bone path. Main thread.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/ref.h"
#include "engine/transform.h"
#include "engine/type_registry.h"
#include "platform_sequence/sequence.h"

class HeadIK final : public engine::Component {
  ENGINE_COMPONENT(HeadIK, "HeadIK", engine::Component)

 public:
  enum class ETargetState : int32_t { ETS_None = 0, ETS_In = 1, ETS_Out = 2 };
  enum class EOutType : int32_t { EOT_NotOut = 0, EOT_Left = 1, EOT_Right = 2, EOT_Top = 3, EOT_Bottom = 4 };

  // What the last frame turned, in degrees (positive: right, down); for logs and tests.
  struct Turns {
    float waistYaw = 0, waistPitch = 0;
    float neckYaw = 0, neckPitch = 0;
    float eyeYaw[2] = {0, 0}, eyePitch[2] = {0, 0};
    bool out = false;
    bool eyes = false;  // the eyes were turned
  };

  HeadIK() = default;

  // In each pair, Max bounds the left or upward side and Min the right or downward one.
  int32_t NeckMaxPitchAngle = 30, NeckMinPitchAngle = 30, NeckMaxYawAngle = 60, NeckMinYawAngle = 60;
  int32_t EyeMaxPitchAngle = 15, EyeMinPitchAngle = 15, EyeMaxYawAngle = 15, EyeMinYawAngle = 15;
  int32_t WaistMaxPitchAngle = 15, WaistMinPitchAngle = 15, WaistMaxYawAngle = 15, WaistMinYawAngle = 15;
  int32_t OutInShakeAngle = 10;
  int32_t EyeKeepOutAngle = 10;
  float NeckRotSpeed = 0.05f;
  float EyeRotSpeed = 0.05f;
  float NeckEyeHeight = 0.15f;
  engine::Ref<engine::Transform> Target;
  engine::Ref<engine::Transform> NeckTransform;
  engine::Ref<engine::Transform> EyeLeftTransform, EyeRightTransform;
  engine::Ref<engine::Transform> WaistTransform;

  // Records the bones' current local rotations as the rest rotations.
  void InitTransform();

  // Angle measures against forward F, in degrees (see the sign rules above).
  static float Yaw(engine::Vector3 v, engine::Vector3 f);
  static float Pitch(engine::Vector3 v, engine::Vector3 f);
  static EOutType OutRangeYaw(engine::Vector3 v, engine::Vector3 f, float left, float right);
  static EOutType OutRangePitch(engine::Vector3 v, engine::Vector3 f, float up, float down);

  ETargetState currentState() const { return m_CurFrameState; }
  int32_t offsetRot() const { return m_OffsetRot; }
  engine::Vector3 currentNeckDir() const { return m_CurNeckDir; }
  const Turns& lastTurns() const { return turns_; }

  // The two per-frame steps (the engine calls them before and after the animation).
  void BeforeAnimation();
  void AfterAnimation();

  static void Describe(engine::TypeBuilder<HeadIK>& t);

 protected:
  void OnEnabled() override;
  void OnDisabled() override;
  void OnStep() override { BeforeAnimation(); }
  void OnLateStep() override { AfterAnimation(); }

 private:
  bool Ready() const { return NeckTransform && Target; }
  bool Eyes() const { return EyeLeftTransform && EyeRightTransform; }
  void StoreLastPose();
  void RestoreLastPose();
  bool RotNeck(engine::Vector3 f, engine::Vector3 dir);
  bool RotNeckAndEye(engine::Vector3 f, engine::Vector3 dir);
  void RotEyes(engine::Vector3 f, float y, float p);
  void RotEye(engine::Transform& eye, engine::Vector3 c, engine::Vector3 f, float y, float p, int index);
  // Splits angle a between waist and neck about `axis`; answers the waist's share.
  void Split(float a, int32_t waistMax, int32_t waistMin, engine::Vector3 axis, bool yaw);
  // At a range edge: the waist takes `waist` (when there is one) and the neck the rest of a.
  void Edge(float a, float waist, engine::Vector3 axis, bool yaw);
  float Reduced(int32_t limit) const;

  engine::Quaternion m_LastNeckRot = engine::Quaternion::identity, m_LastEyeLeftRot = engine::Quaternion::identity,
                     m_LastEyeRightkRot = engine::Quaternion::identity, m_LastWaistkRot = engine::Quaternion::identity;
  engine::Quaternion m_InitNeckRot = engine::Quaternion::identity, m_InitEyeLeftRot = engine::Quaternion::identity,
                     m_InitEyeRightRot = engine::Quaternion::identity, m_InitWaistRot = engine::Quaternion::identity;
  engine::Vector3 m_CurNeckDir{0, 0, 0}, m_CurEyeLeftDir{0, 0, 0}, m_CurEyeRightDir{0, 0, 0};
  ETargetState m_CurFrameState = ETargetState::ETS_None, m_LastFrameState = ETargetState::ETS_None;
  int32_t m_OffsetRot = 0;
  Turns turns_;
};

// Binds the root bones of a model's spring chains by path below a model root.
class SpringChainConfig final : public engine::Component {
  ENGINE_COMPONENT(SpringChainConfig, "SpringChainConfig", engine::Component)

 public:
  SpringChainConfig() = default;
  std::vector<engine::Ref<sequence::SpringChain>> springChainArray;
  std::vector<std::string> transfromPathArray;  // "a/b/c" below the root, one per chain

  // Each chain's root bone becomes the descendant at its path (none when the path finds
  // nothing). A chain without a path keeps its root bone; the shortfall is logged once.
  void ApplyConfig(engine::Transform* root);

  static void Describe(engine::TypeBuilder<SpringChainConfig>& t);

 private:
  bool shortLogged_ = false;
};
