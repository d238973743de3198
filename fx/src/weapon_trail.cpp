/*
 * Draws a ribbon behind a moving transform as a triangle strip mesh. Each frame the controller
 * cuts the elapsed time into sub-steps that record sections through Iterate, then has UpdateTrail
 * drop expired sections and rebuild the mesh in local space. Sections sit in a ring buffer, newest
 * at index 0, so vertices and indices run from the emitter back to the tail. The trail's time is
 * both the lifetime of a section and the on switch: InitMesh must set it above 0 before anything
 * is recorded.
 */
#include "fx/weapon_trail.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/camera.h"
#include "engine/transform.h"
#include "engine/world.h"

namespace Tolvane {

namespace {
bool Playing() { return engine::World::Current().app().isPlaying; }
float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
bool Finite(const engine::Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
// Unlike ==, a NaN matches itself here, so a NaN height does not force the edges to be rebuilt
// every frame.
bool SameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }
// A matrix whose last row is (0, 0, 0, 1) gives w = 1 exactly for finite points, so the
// divide of the general point transform changes nothing there and can be left out.
bool Affine(const engine::Matrix4x4& m) { return m.m[3] == 0 && m.m[7] == 0 && m.m[11] == 0 && m.m[15] == 1; }
// Sub-steps one frame may run: a tiny step against a long frame must not hang the frame.
constexpr int kMaxSubSteps = 4096;
}  // namespace

TweenWeaponTrail::TweenWeaponTrail() {
  engine::Keyframe a{0, 0, 0, 0};
  engine::Keyframe b{1, 1, 0, 0};
  uvCurve = engine::Curve({a, b});
}

// Outside play mode each call makes a new mesh; in play mode the mesh is reused while the filter
// still holds it.
void TweenWeaponTrail::InitMesh(engine::MeshFilter* meshFilter) {
  time = 2;
  if (!meshFilter) return;
  if (!Playing()) {
    mesh = std::make_shared<engine::Mesh>("Simulator");
    meshFilter->SetMesh(mesh);
    return;
  }
  // The filter's own instance: made once, then kept across plays.
  if (mesh && meshFilter->mesh() == mesh) return;
  auto shared = meshFilter->mesh();
  mesh = std::make_shared<engine::Mesh>(shared ? shared->name() + " Instance" : std::string("Trail"));
  mesh->MarkDynamic();
  meshFilter->SetMesh(mesh);
}

void TweenWeaponTrail::Edges(Recorded& r) const {
  const engine::Vector3 half = r.section.upDir * (edgeHeight_ * 0.5f);
  r.lower = r.section.point - half;
  r.upper = r.section.point + half;
  r.finite = Finite(r.lower) && Finite(r.upper);
}

// The ring size stays a power of two (16, 32, 64), which lets a mask replace the modulo. Growing
// copies the sections newest first to slot 0 onwards, so head_ must restart at 0.
void TweenWeaponTrail::PushFront(const TronTrailSection& s) {
  if (ring_.empty()) ring_.resize(16);
  if (count_ == ring_.size()) {
    std::vector<Recorded> grown(ring_.size() * 2);
    for (size_t i = 0; i < count_; ++i) grown[i] = ring_[Slot(i)];
    ring_.swap(grown);
    head_ = 0;
  }
  // Steps head_ back one slot with wrap-around: from 0 in a ring of 16 it goes to 15. Adding the
  // size first keeps the unsigned value from underflowing.
  head_ = (head_ + ring_.size() - 1) & (ring_.size() - 1);
  Recorded& r = ring_[head_];
  r.section = s;
  // Before the first draw no height has been taken, so edges wait for UpdateTrail to fill them in.
  if (edgesKnown_) Edges(r);
  ++count_;
}

void TweenWeaponTrail::Iterate(float itterateTime, const engine::Transform& transform) {
  position = transform.position();
  now = itterateTime;
  // An emitter that has not moved adds no section, which also keeps the cross product below from
  // getting a zero travel vector.
  if (count_ > 0 && (section(0).point - position).sqrMagnitude() == 0) return;
  TronTrailSection s(position, now);
  if (alwaysUp) {
    s.upDir = engine::Vector3::up;
  } else if (!billboard || count_ == 0) {
    s.upDir = transform.up();
  } else {
    engine::Camera* cam = engine::Camera::Main();
    if (cam) {
      // Perpendicular to both the view ray and the direction of travel, so the ribbon turns its
      // face to the camera. It needs an earlier section, hence the transform's up for the first
      // one.
      s.upDir = engine::Vector3::Cross(position - cam->transform().position(), position - section(0).point).normalized();
    } else {
      s.upDir = transform.up();
    }
  }
  currentSection = s;
  PushFront(s);
}

void TweenWeaponTrail::UpdateTrail(float currentTime, float deltaTime, const engine::Matrix4x4& localSpace) {
  if (mesh) mesh->Clear();
  while (count_ > 0 && section(count_ - 1).time + time < currentTime) DropOldest();
  if (count_ < 2) return;
  const size_t n = count_;
  // A changed height moves every edge; otherwise the edges recorded with the sections stand.
  if (!edgesKnown_ || !SameBits(edgeHeight_, height)) {
    // Stored before the loop because Edges reads edgeHeight_, as does PushFront for later
    // sections.
    edgeHeight_ = height;
    edgesKnown_ = true;
    for (size_t s = 0; s < n; ++s) Edges(ring_[Slot(s)]);
  }
  // resize keeps the storage: once grown, a frame of the same length allocates nothing.
  vertices.resize(n * 2);
  colors.resize(n * 2);
  uv.resize(n * 2);
  const bool affine = Affine(localSpace);
  const engine::Color gradientMid = enableGradient ? gradientColor.Evaluate(0.5f) : engine::Color();
  const size_t mask = ring_.size() - 1;
  for (size_t s = 0; s < n; ++s) {
    const Recorded& r = ring_[(head_ + s) & mask];
    // With time 2, a section recorded at 4.5 has age 0.25 at 5. The newest is pinned to 0.
    const float age = s == 0 ? 0.0f : Clamp01((currentTime - r.section.time) / time);
    // The curve input falls from 1 at the newest section and never reaches 0: four sections give
    // 1, 0.75, 0.5, 0.25.
    const float u = enableUVCurve ? uvCurve.Evaluate(1.0f - static_cast<float>(s) / static_cast<float>(n)) : age;
    // A non-finite point takes the full transform, since zero times infinity makes w NaN.
    if (affine && r.finite) {
      vertices[2 * s] = localSpace.MultiplyPoint3x4(r.lower);
      vertices[2 * s + 1] = localSpace.MultiplyPoint3x4(r.upper);
    } else {
      vertices[2 * s] = localSpace.MultiplyPoint(r.lower);
      vertices[2 * s + 1] = localSpace.MultiplyPoint(r.upper);
    }
    uv[2 * s] = {u, 0};
    uv[2 * s + 1] = {u, 1};
    const engine::Color c = enableGradient ? gradientMid : engine::Color::Lerp(startColor, endColor, age);
    colors[2 * s] = c;
    colors[2 * s + 1] = c;
  }
  // The strip's indices depend on the count only: write just the entries past those kept.
  const size_t indices = (n - 1) * 6;
  triangles_.resize(indices);
  // Shrinking discards the tail entries and regrowing zero-fills them, so the written count must
  // shrink too. Three sections give 0,1,2, 2,1,3 and then 2,3,4, 4,3,5.
  trianglesWritten_ = std::min(trianglesWritten_, indices);
  for (size_t j = trianglesWritten_ / 6; j + 1 < n; ++j) {
    const int32_t v = static_cast<int32_t>(2 * j);
    int32_t* t = &triangles_[j * 6];
    t[0] = v, t[1] = v + 1, t[2] = v + 2;
    t[3] = v + 2, t[4] = v + 1, t[5] = v + 3;
  }
  trianglesWritten_ = indices;
  if (mesh) {
    mesh->vertices.assign(vertices.begin(), vertices.end());
    mesh->colors.assign(colors.begin(), colors.end());
    mesh->uv0.assign(uv.begin(), uv.end());
    mesh->CopyTriangles(triangles_);
  }
  const float stepBy = timeTransitionSpeed * deltaTime;
  // Moves time towards desiredTime without overshooting, after this frame's ages have used the old
  // value.
  if (time > desiredTime) time = time - stepBy < desiredTime ? desiredTime : time - stepBy;
  else if (time < desiredTime) time = time + stepBy > desiredTime ? desiredTime : time + stepBy;
}

// Sets a rate rather than hiding anything: time 2 with fade 0.5 gives 4 per second, applied by
// UpdateTrail.
void TweenWeaponTrail::FadeOut(float fade) {
  desiredTime = 0;
  if (time > 0) timeTransitionSpeed = time / fade;
}

void TweenWeaponTrail::ClearTrail() {
  time = 0;
  desiredTime = 0;
  if (mesh) {
    mesh->Clear();
    count_ = 0;
  }
}

// ---- controller ----

void TweenWeaponTrailController::Describe(engine::TypeBuilder<TweenWeaponTrailController>& t) {
  t.Field("clampDeltaTime", &TweenWeaponTrailController::clampDeltaTime);
}

TweenWeaponTrail& TweenWeaponTrailController::weaponTrail() {
  if (!_weaponTrail) _weaponTrail = std::make_unique<TweenWeaponTrail>();
  return *_weaponTrail;
}

void TweenWeaponTrailController::Play(engine::Vector3 rangePos, engine::Vector3 rangeRot) {
  TweenBase::Play(rangePos, rangeRot);
  weaponTrail().InitMesh(owner().GetComponent<engine::MeshFilter>());
}

void TweenWeaponTrailController::Stop() {
  TweenBase::Stop();
  // Must precede ClearTrail, which zeroes the time this speed is derived from.
  weaponTrail().FadeOut(0.1f);
  weaponTrail().ClearTrail();
}

TweenBase* TweenWeaponTrailController::SimulateCreate() {
  TweenBase* copy = TweenBase::SimulateCreate();
  if (auto* c = dynamic_cast<TweenWeaponTrailController*>(copy))
    c->weaponTrail().InitMesh(owner().GetComponent<engine::MeshFilter>());
  return copy;
}

void TweenWeaponTrailController::TweenUpdate() {
  float run = _startedTime - delay;
  // Wraps long runs into two durations: duration 1 and run 5.5 give 1.5.
  if (duration > 0 && run > 2 * duration) run = std::fmod(run, 2 * duration);
  const float dt = _deltaTime();
  // NaN and infinite frames record nothing.
  if (!(dt > 0) || !std::isfinite(dt)) return;
  // A step of 0 or less would never end the sub-step loop.
  const float inc = _incrementTime > 0 ? _incrementTime : 0.003f;
  TweenWeaponTrail& trail = weaponTrail();
  int steps = 0;
  // _tempTime carries the overshoot between frames. With dt 0.01 and inc 0.003, four steps reach
  // 0.012 and 0.002 is left, so the next frame needs three.
  while (_tempTime < dt && steps++ < kMaxSubSteps) {
    _tempTime += inc;
    if (trail.time > 0) trail.Iterate(run - dt + _tempTime, transform());
    else trail.ClearTrail();
  }
  _tempTime -= dt;
  // Negative only when the step cap ended the loop; the uncovered time is dropped instead of being
  // caught up later.
  if (_tempTime < 0) _tempTime = 0;
  if (trail.time > 0) trail.UpdateTrail(run, dt, transform().worldToLocal());
}

}  // namespace Tolvane
