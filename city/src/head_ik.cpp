/*
 * Adds look-at turns for waist, neck and eyes on top of an animated pose, and hands spring chains
 * their root bones from a list of paths. BeforeAnimation puts back the pose saved last time;
 * AfterAnimation saves the newly animated one and then turns the bones, so the turns do not pile
 * up from frame to frame. The target direction is range-tested, smoothed into m_CurNeckDir and
 * shared out by angle: the waist takes what it can, the neck the rest, the eyes what is left. In
 * all the angles, negative yaw is left and negative pitch is up.
 */
#include "city/head_ik.h"

#include <algorithm>
#include <cmath>

#include "engine/console.h"
#include "engine/scene_object.h"

using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

namespace {

Vector3 Flat(Vector3 v) { return {v.x, 0, v.z}; }

Vector3 Lerp(Vector3 a, Vector3 b, float t) {
  if (!(t > 0)) t = 0;  // NaN too: a speed that is no number holds the direction
  if (t > 1) t = 1;
  return a + (b - a) * t;
}

// A world-space turn of the bone about its own position, on top of its orientation.
void TurnWorld(Transform* bone, Vector3 axis, float degrees) {
  // A zero-length axis has no direction to normalise, and a NaN angle would spread into the bone's
  // rotation, so both leave the bone as it is.
  if (!bone || degrees == 0 || !std::isfinite(degrees) || axis.sqrMagnitude() < 1e-12f) return;
  bone->SetRotation(Quaternion::AngleAxis(degrees, axis.normalized()) * bone->rotation());
}

// The horizontal axis about which a positive turn tilts horizontal direction h downwards.
Vector3 TiltAxis(Vector3 h) {
  Vector3 flat = Flat(h);
  if (flat.sqrMagnitude() < 1e-12f) return Vector3::right;
  return Vector3::Cross(Vector3::up, flat);
}

}  // namespace

void HeadIK::Describe(engine::TypeBuilder<HeadIK>& t) {
  t.Field("NeckMaxPitchAngle", &HeadIK::NeckMaxPitchAngle)
      .Field("NeckMinPitchAngle", &HeadIK::NeckMinPitchAngle)
      .Field("NeckMaxYawAngle", &HeadIK::NeckMaxYawAngle)
      .Field("NeckMinYawAngle", &HeadIK::NeckMinYawAngle)
      .Field("EyeMaxPitchAngle", &HeadIK::EyeMaxPitchAngle)
      .Field("EyeMinPitchAngle", &HeadIK::EyeMinPitchAngle)
      .Field("EyeMaxYawAngle", &HeadIK::EyeMaxYawAngle)
      .Field("EyeMinYawAngle", &HeadIK::EyeMinYawAngle)
      .Field("WaistMaxPitchAngle", &HeadIK::WaistMaxPitchAngle)
      .Field("WaistMinPitchAngle", &HeadIK::WaistMinPitchAngle)
      .Field("WaistMaxYawAngle", &HeadIK::WaistMaxYawAngle)
      .Field("WaistMinYawAngle", &HeadIK::WaistMinYawAngle)
      .Field("OutInShakeAngle", &HeadIK::OutInShakeAngle)
      .Field("EyeKeepOutAngle", &HeadIK::EyeKeepOutAngle)
      .Field("NeckRotSpeed", &HeadIK::NeckRotSpeed)
      .Field("EyeRotSpeed", &HeadIK::EyeRotSpeed)
      .Field("NeckEyeHeight", &HeadIK::NeckEyeHeight)
      .Field("Target", &HeadIK::Target)
      .Field("NeckTransform", &HeadIK::NeckTransform)
      .Field("EyeLeftTransform", &HeadIK::EyeLeftTransform)
      .Field("EyeRightTransform", &HeadIK::EyeRightTransform)
      .Field("WaistTransform", &HeadIK::WaistTransform);
}

// The unsigned angle between the horizontal parts gets its sign from the side of f on which v
// lies. With f along +z, v along +x gives 90 and v along -x gives -90.
float HeadIK::Yaw(Vector3 v, Vector3 f) {
  Vector3 hv = Flat(v), hf = Flat(f);
  float a = Vector3::Angle(hv, hf);
  return Vector3::Dot(Vector3::Cross(Vector3::up, hf), hv) < 0 ? -a : a;
}

// The size is v's own elevation above or below the horizontal, not its angle to f; f.y decides the
// sign alone. With a level f, (0, 1, 1) gives -45 and (0, -1, 1) gives 45.
float HeadIK::Pitch(Vector3 v, Vector3 f) {
  Vector3 hv = Flat(v);
  // Straight up or down has no horizontal part: its elevation is the whole quarter turn.
  float a = hv.sqrMagnitude() < 1e-12f ? (v.sqrMagnitude() < 1e-12f ? 0.0f : 90.0f) : Vector3::Angle(hv, v);
  return v.y > f.y ? -a : a;
}

// Limits are positive magnitudes and inclusive: with left = 60, a yaw of -60 is already out. A
// zero or negative limit on either side switches the test off for both sides.
HeadIK::EOutType HeadIK::OutRangeYaw(Vector3 v, Vector3 f, float left, float right) {
  if (left <= 0 || right <= 0) return EOutType::EOT_NotOut;
  float y = Yaw(v, f);
  if (y <= -left) return EOutType::EOT_Left;
  if (y >= right) return EOutType::EOT_Right;
  return EOutType::EOT_NotOut;
}

HeadIK::EOutType HeadIK::OutRangePitch(Vector3 v, Vector3 f, float up, float down) {
  if (up <= 0 || down <= 0) return EOutType::EOT_NotOut;
  float p = Pitch(v, f);
  if (p <= -up) return EOutType::EOT_Top;
  if (p >= down) return EOutType::EOT_Bottom;
  return EOutType::EOT_NotOut;
}

// Narrows a neck limit while the target counts as out, so that it does not flicker at the edge.
// With a limit of 60 and OutInShakeAngle 5, the neck alone loses the target at 60 and takes it
// back under 55.
float HeadIK::Reduced(int32_t limit) const {
  return std::max(static_cast<float>(limit) - static_cast<float>(m_OffsetRot), 0.0f);
}

// Records the rotations that OnDisabled returns to, so it has to run while the bones carry no
// look-at turn.
void HeadIK::InitTransform() {
  if (NeckTransform) m_InitNeckRot = NeckTransform->localRotation();
  if (EyeLeftTransform) m_InitEyeLeftRot = EyeLeftTransform->localRotation();
  if (EyeRightTransform) m_InitEyeRightRot = EyeRightTransform->localRotation();
  if (WaistTransform) m_InitWaistRot = WaistTransform->localRotation();
}

void HeadIK::StoreLastPose() {
  if (NeckTransform) m_LastNeckRot = NeckTransform->localRotation();
  if (Eyes()) {
    m_LastEyeLeftRot = EyeLeftTransform->localRotation();
    m_LastEyeRightkRot = EyeRightTransform->localRotation();
  }
  if (WaistTransform) m_LastWaistkRot = WaistTransform->localRotation();
}

void HeadIK::RestoreLastPose() {
  if (NeckTransform) NeckTransform->SetLocalRotation(m_LastNeckRot);
  if (Eyes()) {
    EyeLeftTransform->SetLocalRotation(m_LastEyeLeftRot);
    EyeRightTransform->SetLocalRotation(m_LastEyeRightkRot);
  }
  if (WaistTransform) WaistTransform->SetLocalRotation(m_LastWaistkRot);
}

void HeadIK::OnEnabled() { StoreLastPose(); }

void HeadIK::OnDisabled() {
  RestoreLastPose();
  if (NeckTransform) NeckTransform->SetLocalRotation(m_InitNeckRot);
  if (Eyes()) {
    EyeLeftTransform->SetLocalRotation(m_InitEyeLeftRot);
    EyeRightTransform->SetLocalRotation(m_InitEyeRightRot);
  }
  if (WaistTransform) WaistTransform->SetLocalRotation(m_InitWaistRot);
}

void HeadIK::BeforeAnimation() {
  if (!Ready()) return;
  RestoreLastPose();
}

void HeadIK::AfterAnimation() {
  if (!Ready()) return;
  StoreLastPose();
  turns_ = Turns{};
  const Vector3 f = transform().forward();
  if (m_CurNeckDir.sqrMagnitude() == 0) m_CurNeckDir = f;
  // Lowering the target by NeckEyeHeight makes up for measuring from the neck. With the neck at
  // height 1.4, NeckEyeHeight 0.2 and the target at 1.6, the direction is level.
  const Vector3 dir = (Target->position() - Vector3(0, NeckEyeHeight, 0)) - NeckTransform->position();
  const bool out = Eyes() ? RotNeckAndEye(f, dir) : RotNeck(f, dir);
  turns_.out = out;
  m_CurFrameState = out ? ETargetState::ETS_Out : ETargetState::ETS_In;
  // The offset changes on a transition and after this call's range tests, so the narrowed or full
  // range applies from the next call on.
  if (m_LastFrameState == ETargetState::ETS_Out && m_CurFrameState == ETargetState::ETS_In) m_OffsetRot = 0;
  else if (m_LastFrameState == ETargetState::ETS_In && m_CurFrameState == ETargetState::ETS_Out)
    m_OffsetRot = OutInShakeAngle;
  m_LastFrameState = m_CurFrameState;
}

// Shares angle a between waist and neck, waist first. waistMax bounds the negative side and
// waistMin the positive one. With both at 20, a = 35 gives waist 20 and neck 15, while a = -12
// goes wholly to the waist. Without a waist bone the neck takes all of a.
void HeadIK::Split(float a, int32_t waistMax, int32_t waistMin, Vector3 axis, bool yaw) {
  float waist = 0, neck = a;
  if (WaistTransform) {
    if (a > static_cast<float>(waistMin)) {
      waist = static_cast<float>(waistMin);
      neck = a - waist;
    } else if (a < -static_cast<float>(waistMax)) {
      waist = -static_cast<float>(waistMax);
      neck = a - waist;
    } else {
      waist = a;
      neck = 0;
    }
    TurnWorld(WaistTransform.get(), axis, waist);
  }
  TurnWorld(NeckTransform.get(), axis, neck);
  (yaw ? turns_.waistYaw : turns_.waistPitch) = waist;
  (yaw ? turns_.neckYaw : turns_.neckPitch) = neck;
}

// Serves directions past the neck limit: the waist goes to the given angle and the neck takes the
// difference, so a = -60 with waist = -20 leaves the neck -40.
void HeadIK::Edge(float a, float waist, Vector3 axis, bool yaw) {
  float neck = a;
  if (WaistTransform) {
    neck = a - waist;
    TurnWorld(WaistTransform.get(), axis, waist);
  } else {
    waist = 0;
  }
  TurnWorld(NeckTransform.get(), axis, neck);
  (yaw ? turns_.waistYaw : turns_.waistPitch) = waist;
  (yaw ? turns_.neckYaw : turns_.neckPitch) = neck;
}

bool HeadIK::RotNeck(Vector3 f, Vector3 dir) {
  const bool out = OutRangeYaw(dir, f, Reduced(NeckMaxYawAngle), Reduced(NeckMinYawAngle)) != EOutType::EOT_NotOut ||
                   OutRangePitch(dir, f, Reduced(NeckMaxPitchAngle), Reduced(NeckMinPitchAngle)) != EOutType::EOT_NotOut;
  // NeckRotSpeed is the share of the remaining gap closed per call: 0.1 covers a tenth of it, 1 or
  // more snaps. Out of range, the goal becomes forward.
  m_CurNeckDir = Lerp(m_CurNeckDir, out ? f : dir, NeckRotSpeed);
  Split(Yaw(m_CurNeckDir, f), WaistMaxYawAngle, WaistMinYawAngle, Vector3::up, true);
  Split(Pitch(m_CurNeckDir, f), WaistMaxPitchAngle, WaistMinPitchAngle, TiltAxis(m_CurNeckDir), false);
  return out;
}

bool HeadIK::RotNeckAndEye(Vector3 f, Vector3 dir) {
  const bool out =
      OutRangeYaw(dir, f, Reduced(NeckMaxYawAngle) + EyeMaxYawAngle, Reduced(NeckMinYawAngle) + EyeMinYawAngle) !=
          EOutType::EOT_NotOut ||
      OutRangePitch(dir, f, Reduced(NeckMaxPitchAngle) + EyeMaxPitchAngle, Reduced(NeckMinPitchAngle) + EyeMinPitchAngle) !=
          EOutType::EOT_NotOut;
  m_CurNeckDir = Lerp(m_CurNeckDir, out ? f : dir, NeckRotSpeed);

  const float pitchNow = Pitch(m_CurNeckDir, f);
  float y = 0;
  Vector3 n = m_CurNeckDir;
  // The full limits apply here, without Reduced, because this test bounds the pose and does not
  // decide between in and out.
  const EOutType yawOut = OutRangeYaw(m_CurNeckDir, f, static_cast<float>(NeckMaxYawAngle), static_cast<float>(NeckMinYawAngle));
  if (yawOut == EOutType::EOT_NotOut) {
    y = Yaw(m_CurNeckDir, f);
    Split(y, WaistMaxYawAngle, WaistMinYawAngle, Vector3::up, true);
  } else {
    y = yawOut == EOutType::EOT_Left ? -static_cast<float>(NeckMaxYawAngle) : static_cast<float>(NeckMinYawAngle);
    Vector3 turned = Quaternion::AngleAxis(y, Vector3::up) * f;
    // n is the direction left after the yaw is pinned to its limit: forward turned by y, then
    // tilted by the smoothed pitch. The pitch axis below comes from it.
    n = Quaternion::AngleAxis(pitchNow, TiltAxis(turned)) * turned;
    const float waist = yawOut == EOutType::EOT_Left ? -static_cast<float>(WaistMaxYawAngle) : static_cast<float>(WaistMinYawAngle);
    Edge(y, waist, Vector3::up, true);
  }

  float p = 0;
  const Vector3 axis = TiltAxis(n);
  const EOutType pitchOut =
      OutRangePitch(m_CurNeckDir, f, static_cast<float>(NeckMaxPitchAngle), static_cast<float>(NeckMinPitchAngle));
  if (pitchOut == EOutType::EOT_NotOut) p = Pitch(n, f);
  if (pitchOut == EOutType::EOT_NotOut) {
    Split(p, WaistMaxPitchAngle, WaistMinPitchAngle, axis, false);
  } else {
    p = pitchOut == EOutType::EOT_Top ? -static_cast<float>(NeckMaxPitchAngle) : static_cast<float>(NeckMinPitchAngle);
    const float waist = pitchOut == EOutType::EOT_Top ? -static_cast<float>(WaistMaxPitchAngle) : static_cast<float>(WaistMinPitchAngle);
    Edge(p, waist, axis, false);
  }

  // Out of range, the eyes keep their animated rotation while waist and neck ease back to forward.
  if (out) return true;
  RotEyes(f, y, p);
  return false;
}

void HeadIK::RotEyes(Vector3 f, float y, float p) {
  // Measured from each eye after waist and neck have turned, and without the NeckEyeHeight
  // correction.
  const Vector3 leftGoal = Target->position() - EyeLeftTransform->position();
  const Vector3 rightGoal = Target->position() - EyeRightTransform->position();
  if (m_CurEyeLeftDir.sqrMagnitude() == 0) m_CurEyeLeftDir = f;
  if (m_CurEyeRightDir.sqrMagnitude() == 0) m_CurEyeRightDir = f;
  m_CurEyeLeftDir = Lerp(m_CurEyeLeftDir, leftGoal, EyeRotSpeed);
  m_CurEyeRightDir = Lerp(m_CurEyeRightDir, rightGoal, EyeRotSpeed);
  turns_.eyes = true;
  RotEye(*EyeLeftTransform, m_CurEyeLeftDir, f, y, p, 0);
  RotEye(*EyeRightTransform, m_CurEyeRightDir, f, y, p, 1);
}

// y and p are the angles that waist and neck already cover, so the eye adds the remainder, within
// its limit less EyeKeepOutAngle. With c at yaw 70, y = 40, a limit of 20 and a keep-out of 5, the
// remaining 30 is cut to 15. Flooring the bounds at 0 keeps them in the order std::clamp requires.
void HeadIK::RotEye(Transform& eye, Vector3 c, Vector3 f, float y, float p, int index) {
  const float keep = static_cast<float>(EyeKeepOutAngle);
  const float yaw = std::clamp(Yaw(c, f) - y, -std::max(EyeMaxYawAngle - keep, 0.0f), std::max(EyeMinYawAngle - keep, 0.0f));
  TurnWorld(&eye, Vector3::up, yaw);
  const float pitch =
      std::clamp(Pitch(c, f) - p, -std::max(EyeMaxPitchAngle - keep, 0.0f), std::max(EyeMinPitchAngle - keep, 0.0f));
  TurnWorld(&eye, TiltAxis(c), pitch);
  turns_.eyeYaw[index] = yaw;
  turns_.eyePitch[index] = pitch;
}

void SpringChainConfig::Describe(engine::TypeBuilder<SpringChainConfig>& t) {
  t.Field("springChainArray", &SpringChainConfig::springChainArray)
      .Field("transfromPathArray", &SpringChainConfig::transfromPathArray);
}

void SpringChainConfig::ApplyConfig(Transform* root) {
  // Chains and paths pair up by index. Too few paths are reported once per object, however often
  // this runs; surplus paths are ignored silently.
  if (springChainArray.size() > transfromPathArray.size() && !shortLogged_) {
    shortLogged_ = true;
    engine::Console::Current().Write(engine::Channel::Warning,
                                     "[SpringChainConfig] " + owner().name() + ": " +
                                         std::to_string(transfromPathArray.size()) + " paths for " +
                                         std::to_string(springChainArray.size()) +
                                         " chains; the chains past the paths keep their root bones",
                                     this);
  }
  const size_t n = std::min(springChainArray.size(), transfromPathArray.size());
  for (size_t i = 0; i < n; ++i) {
    sequence::SpringChain* chain = springChainArray[i].get();
    if (!chain) continue;
    // A null root clears the chain's root bone instead of keeping the old one.
    chain->rootBone = root ? root->FindChild(transfromPathArray[i]) : nullptr;
  }
}
