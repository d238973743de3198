#pragma once
// Vertex effects on a graphic's vertex list. A shadow step appends an unchanged copy of every
// vertex of a range (drawn later, so above) and turns the range itself into the shadow: moved
// by the distance and given the effect colour. An outline is four such steps, each on the
// copies the step before appended, so N vertices become 5N.
#include <cstddef>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/text_generator.h"

namespace engine {

// One shadow step on verts[start, end) (clamped to the list).
void ApplyShadowStep(std::vector<UiVertex>& verts, size_t start, size_t end, Rgba8 color, float x, float y,
                     bool useGraphicAlpha);

struct Shadow {
  Color effectColor{0, 0, 0, 0.5f};
  Vector2 effectDistance{1, -1};
  bool useGraphicAlpha = true;
  void Modify(std::vector<UiVertex>& verts) const;
};

struct Outline {
  Color effectColor{0, 0, 0, 0.5f};
  Vector2 effectDistance{1, -1};
  bool useGraphicAlpha = true;
  void Modify(std::vector<UiVertex>& verts) const;
};

}  // namespace engine
