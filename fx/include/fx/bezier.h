#pragma once
// Moves along cubic Bezier curves for effect templates: one curve of four offsets from the
// tween's object (TweenBezier), or a chain of curves in the tween object's local space whose
// joints keep their tangents free, aligned or mirrored while edited (TweenBezierMulti). The
// progress is the curve parameter (no arc-length table). Main thread only.
#include <cstdint>
#include <vector>

#include "engine/math/vector3.h"
#include "engine/ref.h"
#include "fx/tween_base.h"

namespace engine {
class Transform;
}

namespace Tolvane {

// One cubic curve in polynomial form; the coefficients are recomputed when a point moved.
class Bezier {
 public:
  Bezier() = default;
  Bezier(engine::Vector3 v0, engine::Vector3 v1, engine::Vector3 v2, engine::Vector3 v3)
      : p0(v0), p1(v1), p2(v2), p3(v3) {}
  engine::Vector3 p0, p1, p2, p3;
  float ti = 0;
  engine::Vector3 b0, b1, b2, b3;
  float ax = 0, ay = 0, az = 0, bx = 0, by = 0, bz = 0, cx = 0, cy = 0, cz = 0;

  // Not clamped: outside 0..1 the polynomial extrapolates.
  engine::Vector3 GetPointAtTime(float t);

 private:
  void SetConstant();
};

class BezierUtility {
 public:
  BezierUtility() = delete;
  static engine::Vector3 GetPoint(engine::Vector3 p0, engine::Vector3 p1, engine::Vector3 p2, float t);
  static engine::Vector3 GetFirstDerivative(engine::Vector3 p0, engine::Vector3 p1, engine::Vector3 p2, float t);
  static engine::Vector3 GetPoint(engine::Vector3 p0, engine::Vector3 p1, engine::Vector3 p2, engine::Vector3 p3,
                                  float t);
  static engine::Vector3 GetFirstDerivative(engine::Vector3 p0, engine::Vector3 p1, engine::Vector3 p2,
                                            engine::Vector3 p3, float t);
};

enum class BezierControlPointMode : int32_t { Free = 0, Aligned = 1, Mirrored = 2 };

class TweenBezier : public TweenBase {
  ENGINE_COMPONENT(TweenBezier, "Tolvane.TweenBezier", TweenBase)

 public:
  TweenBezier() = default;
  engine::Ref<engine::Transform> targetObj;
  engine::Vector3 pointS{-5, 0, 0}, pointE{15, 0, 0}, pointC1{5, 0, 3}, pointC2{11, 0, -8};
  Bezier _bezier;
  engine::Vector3 _originPos;

  void ReBuildBezier();
  void Reset() { ReBuildBezier(); }
  void TweenUpdate() override;
  TweenBase* SimulateCreate() override { return this; }
  void RestoreOrigin() override;
  void RecordOrigin() override;
  static void Describe(engine::TypeBuilder<TweenBezier>& t);

 protected:
  void OnStarted() override;
};

class TweenBezierMulti : public TweenBase {
  ENGINE_COMPONENT(TweenBezierMulti, "Tolvane.TweenBezierMulti", TweenBase)

 public:
  TweenBezierMulti() = default;
  // Point 0 starts the chain; each curve adds three.
  std::vector<engine::Vector3> points;
  std::vector<BezierControlPointMode> modes;
  engine::Ref<engine::Transform> targetObj;
  engine::Vector3 _originPos;

  int32_t controlPointCount() const { return static_cast<int32_t>(points.size()); }
  int32_t CurveCount() const { return points.empty() ? 0 : (controlPointCount() - 1) / 3; }

  // Out-of-range indexes read zero / Free and write nothing.
  engine::Vector3 GetControlPoint(int32_t index) const;
  void SetControlPoint(int32_t index, engine::Vector3 point);
  BezierControlPointMode GetControlPointMode(int32_t index) const;
  void SetControlPointMode(int32_t index, BezierControlPointMode mode);
  // A chain of fewer than 4 points has no curve: these read the object's position (and zero
  // for the velocity), and the tween does not move its target.
  engine::Vector3 GetPoint(float t);
  engine::Vector3 GetVelocity(float t);
  engine::Vector3 GetDirection(float t);
  void AddCurve();
  void RemoveCurve(int32_t index);
  void Reset();

  void TweenUpdate() override;
  TweenBase* SimulateCreate() override { return this; }
  void RestoreOrigin() override;
  void RecordOrigin() override;
  static void Describe(engine::TypeBuilder<TweenBezierMulti>& t);

 private:
  // The first point of the curve for t and the local parameter; false without a curve.
  bool Segment(float t, size_t& first, float& local);
  void EnforceMode(int32_t index);
  bool m_ShortLogged = false;
};

}  // namespace Tolvane
