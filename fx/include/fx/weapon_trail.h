#pragma once
// A ribbon that follows a moving object of an effect template: the controller (a tween) records
// the object's path as timed sections in fixed sub-steps of tween time, drops sections older
// than the trail's length and rebuilds a quad strip in the object's local space every frame.
// The mesh buffers and the section ring keep their storage between frames, so a trail in
// steady motion allocates nothing; each section keeps its ribbon edge points, and the strip's
// indices are only written where the section count grew. Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/curve.h"
#include "engine/math/gradient.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/render.h"
#include "fx/tween_base.h"

namespace engine {
class MeshFilter;
class Transform;
}  // namespace engine

namespace Tolvane {

struct TronTrailSection {
  TronTrailSection() = default;
  TronTrailSection(engine::Vector3 p, float t) : point(p), time(t) {}
  engine::Vector3 point;
  engine::Vector3 upDir;
  float time = 0;
};

class TweenWeaponTrail {
 public:
  TweenWeaponTrail();
  float height = 1;
  bool alwaysUp = false;
  bool billboard = false;
  engine::Color startColor = engine::Color::white;
  engine::Color endColor = engine::Color::white;
  bool enableGradient = false;
  engine::Gradient gradientColor;
  bool enableUVCurve = false;
  engine::Curve uvCurve;
  float time = 2;
  float desiredTime = 0.5f;
  float fadeTime = 0.5f;
  float timeTransitionSpeed = 1;
  engine::Vector3 position;
  float now = 0;
  TronTrailSection currentSection;
  std::shared_ptr<engine::Mesh> mesh;
  std::vector<engine::Vector3> vertices;
  std::vector<engine::Color> colors;
  std::vector<engine::Vector2> uv;

  void InitMesh(engine::MeshFilter* meshFilter);
  void Iterate(float itterateTime, const engine::Transform& transform);
  void UpdateTrail(float currentTime, float deltaTime, const engine::Matrix4x4& localSpaceTransform);
  void FadeOut(float fadeTime);
  void ClearTrail();

  // Sections newest first.
  size_t sectionCount() const { return count_; }
  const TronTrailSection& section(size_t newestFirst) const { return ring_[Slot(newestFirst)].section; }

 private:
  // A section with its ribbon edges in world space (point ∓ upDir × height / 2) for `edgeHeight_`.
  struct Recorded {
    TronTrailSection section;
    engine::Vector3 lower, upper;
    bool finite = false;  // both edges finite
  };
  size_t Slot(size_t newestFirst) const { return (head_ + newestFirst) & (ring_.size() - 1); }
  void PushFront(const TronTrailSection& s);
  void DropOldest() { --count_; }
  void Edges(Recorded& r) const;

  // A ring of sections: head_ is the newest; its size is a power of two, grown by doubling
  // and never shrunk.
  std::vector<Recorded> ring_;
  size_t head_ = 0;
  size_t count_ = 0;
  // The height the recorded edges were made with (none yet: every edge is made afresh).
  float edgeHeight_ = 0;
  bool edgesKnown_ = false;
  std::vector<int32_t> triangles_;
  size_t trianglesWritten_ = 0;  // leading entries of triangles_ that hold the strip's indices
};

class TweenWeaponTrailController : public TweenBase {
  ENGINE_COMPONENT(TweenWeaponTrailController, "Tolvane.TweenWeaponTrailController", TweenBase)

 public:
  TweenWeaponTrailController() = default;
  bool clampDeltaTime = true;
  float _tempTime = 0;
  float _incrementTime = 0.003f;

  TweenWeaponTrail& weaponTrail();
  void TweenUpdate() override;
  void Stop() override;
  void Pause() override { isPause = true; }
  void Play(engine::Vector3 rangePos, engine::Vector3 rangeRot) override;
  TweenBase* SimulateCreate() override;
  static void Describe(engine::TypeBuilder<TweenWeaponTrailController>& t);

 private:
  std::unique_ptr<TweenWeaponTrail> _weaponTrail = std::make_unique<TweenWeaponTrail>();
};

}  // namespace Tolvane
