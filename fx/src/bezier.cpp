/*
 * Evaluates Bezier curves and moves a tween's target along them. TweenBezier follows one cubic
 * curve whose points are offsets from its own position, while TweenBezierMulti follows a chain of
 * cubic curves in local space. In the chain, neighbouring curves share a joint at every third
 * point, and each joint has a mode that ties its two handles together. On every update the tween's
 * progress is turned into a curve position and written to the target; the recorded origin allows
 * the target to be put back.
 */
#include "fx/bezier.h"

#include <cmath>

#include "core/logger.h"
#include "engine/transform.h"

namespace Tolvane {

namespace {
// NaN fails both comparisons and is returned unchanged.
float Clamp01(float t) { return t < 0 ? 0 : (t > 1 ? 1 : t); }
}  // namespace

// ---- curve ----

void Bezier::SetConstant() {
  // Turns the four points into polynomial coefficients, in the order c, b, a, because each needs
  // the ones before it. For x values 0, 1, 2, 3 this gives c = 3, b = 0, a = 0, so x runs evenly
  // as 3t.
  cx = 3 * (p1.x - p0.x), bx = 3 * (p2.x - p1.x) - cx, ax = p3.x - p0.x - cx - bx;
  cy = 3 * (p1.y - p0.y), by = 3 * (p2.y - p1.y) - cy, ay = p3.y - p0.y - cy - by;
  cz = 3 * (p1.z - p0.z), bz = 3 * (p2.z - p1.z) - cz, az = p3.z - p0.z - cz - bz;
}

// b0 to b3 remember the points the coefficients were built from, so callers may change p0 to p3
// freely and the coefficients are rebuilt only when needed. t is not clamped, and values outside 0
// to 1 extend the curve.
engine::Vector3 Bezier::GetPointAtTime(float t) {
  if (p0 != b0 || p1 != b1 || p2 != b2 || p3 != b3) {
    SetConstant();
    b0 = p0, b1 = p1, b2 = p2, b3 = p3;
  }
  const float t2 = t * t, t3 = t2 * t;
  return {ax * t3 + bx * t2 + cx * t + p0.x, ay * t3 + by * t2 + cy * t + p0.y, az * t3 + bz * t2 + cz * t + p0.z};
}

engine::Vector3 BezierUtility::GetPoint(engine::Vector3 p0, engine::Vector3 p1, engine::Vector3 p2, float t) {
  t = Clamp01(t);
  const float u = 1 - t;
  return p0 * (u * u) + p1 * (2 * u * t) + p2 * (t * t);
}

engine::Vector3 BezierUtility::GetFirstDerivative(engine::Vector3 p0, engine::Vector3 p1, engine::Vector3 p2, float t) {
  return (p1 - p0) * (2 * (1 - t)) + (p2 - p1) * (2 * t);
}

engine::Vector3 BezierUtility::GetPoint(engine::Vector3 p0, engine::Vector3 p1, engine::Vector3 p2, engine::Vector3 p3,
                                        float t) {
  t = Clamp01(t);
  const float u = 1 - t;
  // The four weights add up to 1; at t = 0.5 they are 0.125, 0.375, 0.375 and 0.125.
  return p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t);
}

engine::Vector3 BezierUtility::GetFirstDerivative(engine::Vector3 p0, engine::Vector3 p1, engine::Vector3 p2,
                                                  engine::Vector3 p3, float t) {
  t = Clamp01(t);
  const float u = 1 - t;
  return (p1 - p0) * (3 * u * u) + (p2 - p1) * (6 * u * t) + (p3 - p2) * (3 * t * t);
}

// ---- one curve ----

void TweenBezier::Describe(engine::TypeBuilder<TweenBezier>& t) {
  t.Field("pointS", &TweenBezier::pointS)
      .Field("pointE", &TweenBezier::pointE)
      .Field("pointC1", &TweenBezier::pointC1)
      .Field("pointC2", &TweenBezier::pointC2);
}

void TweenBezier::OnStarted() {
  TweenBase::OnStarted();
  ReBuildBezier();
}

void TweenBezier::ReBuildBezier() {
  // Only the position is added, so rotating or scaling this object does not change the curve.
  const engine::Vector3 o = transform().position();
  _bezier = Bezier(o + pointS, o + pointC1, o + pointC2, o + pointE);
}

void TweenBezier::TweenUpdate() {
  const engine::Vector3 o = transform().position();
  // Refreshed on every update so that the curve follows this object as it moves.
  _bezier.p0 = o + pointS, _bezier.p1 = o + pointC1, _bezier.p2 = o + pointC2, _bezier.p3 = o + pointE;
  if (engine::Transform* target = targetObj.get()) target->SetPosition(_bezier.GetPointAtTime(CalcProcess()));
}

void TweenBezier::RecordOrigin() {
  if (engine::Transform* target = targetObj.get()) _originPos = target->position();
}

void TweenBezier::RestoreOrigin() {
  TweenBase::RestoreOrigin();
  if (engine::Transform* target = targetObj.get()) target->SetPosition(_originPos);
}

// ---- chain ----

void TweenBezierMulti::Describe(engine::TypeBuilder<TweenBezierMulti>& t) {
  t.Field("points", &TweenBezierMulti::points);
}

// Sets up one curve. The modes list has one entry per joint, ends included, so it is one longer
// than the number of curves.
void TweenBezierMulti::Reset() {
  points = {{1, 0, 0}, {2, 0, 1}, {3, 0, -1}, {4, 0, 0}};
  modes = {BezierControlPointMode::Free, BezierControlPointMode::Free};
}

engine::Vector3 TweenBezierMulti::GetControlPoint(int32_t index) const {
  if (index < 0 || index >= controlPointCount()) return {};
  return points[static_cast<size_t>(index)];
}

BezierControlPointMode TweenBezierMulti::GetControlPointMode(int32_t index) const {
  // Groups each joint with the handles on both sides: points 2, 3 and 4 share mode 1, while points
  // 0 and 1 share mode 0.
  const int32_t m = (index + 1) / 3;
  if (index < 0 || m >= static_cast<int32_t>(modes.size())) return BezierControlPointMode::Free;
  return modes[static_cast<size_t>(m)];
}

void TweenBezierMulti::SetControlPoint(int32_t index, engine::Vector3 point) {
  if (index < 0 || index >= controlPointCount()) return;
  const size_t i = static_cast<size_t>(index);
  // Moving a joint carries its handles along by the same offset, which keeps the curve's shape
  // around it.
  if (index % 3 == 0) {
    const engine::Vector3 delta = point - points[i];
    if (i > 0) points[i - 1] = points[i - 1] + delta;
    if (i + 1 < points.size()) points[i + 1] = points[i + 1] + delta;
  }
  points[i] = point;
  EnforceMode(index);
}

void TweenBezierMulti::SetControlPointMode(int32_t index, BezierControlPointMode mode) {
  const int32_t m = (index + 1) / 3;
  if (index < 0 || m >= static_cast<int32_t>(modes.size())) return;
  modes[static_cast<size_t>(m)] = mode;
  EnforceMode(index);
}

// Re-aims the handle opposite the edited one across their joint. With seven points, editing point
// 4 keeps 4 and moves 2, while editing point 2 or the joint 3 keeps 2 and moves 4.
void TweenBezierMulti::EnforceMode(int32_t index) {
  const int32_t m = (index + 1) / 3;
  const int32_t count = controlPointCount();
  if (index < 0 || m >= static_cast<int32_t>(modes.size())) return;
  const BezierControlPointMode mode = modes[static_cast<size_t>(m)];
  // The first and last joints have a handle on one side only, so there is nothing to align.
  if (mode == BezierControlPointMode::Free || m == 0 || m == static_cast<int32_t>(modes.size()) - 1) return;
  const int32_t middle = m * 3;
  int32_t fixedIdx, enforcedIdx;
  if (index <= middle) {
    fixedIdx = middle - 1;
    if (fixedIdx < 0) fixedIdx = count - 2;
    enforcedIdx = middle + 1;
    if (enforcedIdx >= count) enforcedIdx = 1;
  } else {
    fixedIdx = middle + 1;
    if (fixedIdx >= count) fixedIdx = 1;
    enforcedIdx = middle - 1;
    if (enforcedIdx < 0) enforcedIdx = count - 2;
  }
  if (middle >= count || fixedIdx < 0 || fixedIdx >= count || enforcedIdx < 0 || enforcedIdx >= count) return;
  const engine::Vector3 mid = points[static_cast<size_t>(middle)];
  engine::Vector3 tangent = mid - points[static_cast<size_t>(fixedIdx)];
  // Aligned keeps the opposite handle's own distance, the remaining mode copies the length too.
  // With the joint at x = 3, the kept handle at 2 and the other 2 units away, Aligned puts that
  // one at 5, mirroring at 4.
  if (mode == BezierControlPointMode::Aligned) {
    const float len = tangent.magnitude();
    const float want = engine::Vector3::Distance(mid, points[static_cast<size_t>(enforcedIdx)]);
    // A handle lying on its joint has no direction; the zero vector avoids a division by zero and
    // puts the other handle on the joint too.
    tangent = len > 0 ? tangent * (want / len) : engine::Vector3();
  }
  points[static_cast<size_t>(enforcedIdx)] = mid + tangent;
}

// Maps overall progress to a curve's first point and the position within that curve. With two
// curves, t = 0.75 becomes 1.5, so the curve starts at point 3 and local is 0.5. Fewer than four
// points return false and are logged once, not on every frame.
bool TweenBezierMulti::Segment(float t, size_t& first, float& local) {
  if (points.size() < 4) {
    if (!m_ShortLogged) {
      m_ShortLogged = true;
      Logger::LogWarningFormat("[TweenBezierMulti] {0} points make no curve; the path does not move",
                               {engine::Value(static_cast<int32_t>(points.size()))});
    }
    return false;
  }
  // The end is handled apart, since scaling it would point one curve past the last.
  if (t >= 1) {
    first = points.size() - 4;
    local = 1;
    return true;
  }
  // NaN reads as the start.
  t = t > 0 ? t : 0;
  t *= static_cast<float>(CurveCount());
  const float whole = std::floor(t);
  first = static_cast<size_t>(whole) * 3;
  // Guards against a t just below 1 that rounds up to the curve count.
  if (first + 3 >= points.size()) first = points.size() - 4;
  local = t - whole;
  return true;
}

engine::Vector3 TweenBezierMulti::GetPoint(float t) {
  size_t i = 0;
  float u = 0;
  if (!Segment(t, i, u)) return transform().position();
  return transform().PointToWorld(BezierUtility::GetPoint(points[i], points[i + 1], points[i + 2], points[i + 3], u));
}

engine::Vector3 TweenBezierMulti::GetVelocity(float t) {
  size_t i = 0;
  float u = 0;
  if (!Segment(t, i, u)) return {};
  const engine::Vector3 d = BezierUtility::GetFirstDerivative(points[i], points[i + 1], points[i + 2], points[i + 3], u);
  // Subtracting the position removes the translation from the transformed derivative, leaving only
  // a direction and speed in world space.
  return transform().PointToWorld(d) - transform().position();
}

engine::Vector3 TweenBezierMulti::GetDirection(float t) { return GetVelocity(t).normalized(); }

void TweenBezierMulti::AddCurve() {
  const engine::Vector3 p = points.empty() ? engine::Vector3() : points.back();
  points.push_back({p.x + 1, p.y, p.z});
  points.push_back({p.x + 2, p.y, p.z});
  points.push_back({p.x + 3, p.y, p.z});
  modes.push_back(modes.empty() ? BezierControlPointMode::Free : modes.back());
  // This is the joint where the old and new curves meet. As the index is the joint itself, the old
  // handle is kept and the new one adjusted to it. Starting from no points the index is negative
  // and nothing is enforced.
  EnforceMode(controlPointCount() - 4);
}

// Needs at least five points and an index of 3 or more. For an inner curve it removes a joint with
// both handles: with seven points, index 3 erases 2, 3 and 4. For the last curve it removes the
// tail: index 6 erases 4, 5 and 6.
void TweenBezierMulti::RemoveCurve(int32_t index) {
  if (index < 3 || points.size() < 5) return;
  const int32_t k = (index - 1) / 3;
  const int32_t a = 3 * k;
  const int32_t last = controlPointCount() - 1;
  const int32_t from = a + 4 <= last ? a + 2 : a + 1;
  if (from < 0 || from + 3 > controlPointCount()) return;
  points.erase(points.begin() + from, points.begin() + from + 3);
  if (k < static_cast<int32_t>(modes.size())) modes.erase(modes.begin() + k);
}

void TweenBezierMulti::TweenUpdate() {
  engine::Transform* target = targetObj.get();
  if (!target) return;
  size_t i = 0;
  float u = 0;
  // Checked before GetPoint, whose fallback for a short chain is this object's position and would
  // make the target jump there.
  if (!Segment(CalcProcess(), i, u)) return;
  target->SetPosition(GetPoint(CalcProcess()));
}

void TweenBezierMulti::RecordOrigin() {
  if (engine::Transform* target = targetObj.get()) _originPos = target->position();
}

void TweenBezierMulti::RestoreOrigin() {
  TweenBase::RestoreOrigin();
  if (engine::Transform* target = targetObj.get()) target->SetPosition(_originPos);
}

}  // namespace Tolvane
