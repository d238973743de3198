/*
 * Adds shadows and outlines to a vertex list by turning existing vertices into shifted, recoloured
 * copies and appending the untouched ones behind them. Outline chains four such steps, each
 * working on the vertices the one before appended.
 */
#include "engine/mesh_modifiers.h"

#include <algorithm>

namespace engine {

void ApplyShadowStep(std::vector<UiVertex>& verts, size_t start, size_t end, Rgba8 color, float x, float y,
                     bool useGraphicAlpha) {
  end = std::min(end, verts.size());
  if (start >= end) return;
  // Grown geometrically: a list that several ranges extend in turn is not copied each time.
  if (const size_t need = verts.size() + (end - start); verts.capacity() < need)
    verts.reserve(std::max(need, 2 * verts.capacity()));
  for (size_t i = start; i < end; ++i) {
    verts.push_back(verts[i]);  // reserved above, so verts[i] stays valid
    UiVertex& v = verts[i];
    v.position.x += x;
    v.position.y += y;
    Rgba8 c = color;
    // Alphas multiply as fractions of 255: 128 and 128 give 64.
    if (useGraphicAlpha) c.a = static_cast<uint8_t>(c.a * v.color.a / 255);
    v.color = c;
  }
}

void Shadow::Modify(std::vector<UiVertex>& verts) const {
  ApplyShadowStep(verts, 0, verts.size(), Rgba8::FromColor(effectColor), effectDistance.x, effectDistance.y,
                  useGraphicAlpha);
}

void Outline::Modify(std::vector<UiVertex>& verts) const {
  const size_t n = verts.size();
  verts.reserve(n * 5);
  const Rgba8 c = Rgba8::FromColor(effectColor);
  const float dx = effectDistance.x, dy = effectDistance.y;
  const float signs[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
  // With n = 4 the steps cover 0-3, 4-7, 8-11 and 12-15, and the original vertices end up at
  // 16-19. That is the fivefold size reserved above.
  size_t start = 0;
  for (const auto& s : signs) {
    ApplyShadowStep(verts, start, start + n, c, dx * s[0], dy * s[1], useGraphicAlpha);
    start += n;
  }
}

}  // namespace engine
