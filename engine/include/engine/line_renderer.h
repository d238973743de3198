#pragma once
// A line through a list of points, as data: headless nothing is drawn, the points and widths
// are what a renderer would draw.
#include <cstdint>
#include <vector>

#include "engine/component.h"
#include "engine/math/color.h"
#include "engine/math/vector3.h"
#include "engine/render.h"

namespace engine {

class LineRenderer : public Component {
  ENGINE_COMPONENT(LineRenderer, "engine.LineRenderer", Component)

 public:
  LineRenderer() = default;

  float startWidth = 1;
  float endWidth = 1;
  bool useWorldSpace = true;
  Color startColor = Color::white;
  Color endColor = Color::white;

  int positionCount() const { return static_cast<int>(points_.size()); }
  // Grows with points at the origin or drops the last ones; a negative count is 0.
  void SetPositionCount(int count) { points_.resize(count > 0 ? static_cast<size_t>(count) : 0); }
  // Out of range: ignored (false) / the origin.
  bool SetPosition(int index, const Vector3& p) {
    if (index < 0 || index >= positionCount()) return false;
    points_[static_cast<size_t>(index)] = p;
    return true;
  }
  Vector3 GetPosition(int index) const {
    return index < 0 || index >= positionCount() ? Vector3() : points_[static_cast<size_t>(index)];
  }
  void SetPositions(std::vector<Vector3> points) { points_ = std::move(points); }
  const std::vector<Vector3>& positions() const { return points_; }

  // Per-line shader values over its material, as renderers carry them (tint, scroll speed).
  void SetPropertyBlock(const MaterialPropertyBlock& block) {
    block_ = block;
    ++blockWrites_;
  }
  void GetPropertyBlock(MaterialPropertyBlock& out) const { out = block_; }
  uint64_t propertyBlockWrites() const { return blockWrites_; }

  static void Describe(TypeBuilder<LineRenderer>& t) {
    t.Field("startWidth", &LineRenderer::startWidth)
        .Field("endWidth", &LineRenderer::endWidth)
        .Field("useWorldSpace", &LineRenderer::useWorldSpace)
        .Field("startColor", &LineRenderer::startColor)
        .Field("endColor", &LineRenderer::endColor);
  }

 private:
  std::vector<Vector3> points_;
  MaterialPropertyBlock block_;
  uint64_t blockWrites_ = 0;
};

}  // namespace engine
