/*
 * Maps a point from one list of triangles to another by barycentric weights. Fill turns a flat
 * point list into triangles, three points each, and Map finds the first input triangle holding the
 * point, then applies its weights to the output triangle at the same index. Both lists must
 * therefore be built in the same triangle order.
 */
#include "world/affine_transformation.h"

namespace Tolvane {

namespace {
bool Same(engine::Vector2 p, engine::Vector2 q) {
  const float dx = p.x - q.x, dy = p.y - q.y;
  return dx * dx + dy * dy < 1e-10f;
}
}  // namespace

// Signed area: positive when a, b, c run counter-clockwise with y up, negative otherwise.
float BarycentricCoordinates::S(engine::Vector2 a, engine::Vector2 b, engine::Vector2 c) {
  return 0.5f * (a.y * c.x + a.x * b.y + b.x * c.y - b.y * c.x - a.y * b.x - a.x * c.y);
}

void BarycentricCoordinates::SetTriangle(engine::Vector2 a, engine::Vector2 b, engine::Vector2 c) {
  _a = a;
  _b = b;
  _c = c;
  isTriangle_ = !Same(a, b) && !Same(a, c) && !Same(b, c);
  if (isTriangle_) _s = S(a, b, c);
}

// The winding sign cancels in the division, so either order of corners works. For (0,0), (4,0),
// (0,4) and p (1,1) the areas 4, 2, 2 over 8 give 0.5, 0.25, 0.25.
engine::Vector3 BarycentricCoordinates::CalcBarycentricPos(engine::Vector2 p) const {
  return {S(p, _b, _c) / _s, S(p, _c, _a) / _s, S(p, _a, _b) / _s};
}

engine::Vector2 BarycentricCoordinates::CalcCartesianPos(engine::Vector3 v) const {
  return {_a.x * v.x + _b.x * v.y + _c.x * v.z, _a.y * v.x + _b.y * v.y + _c.y * v.z};
}

bool BarycentricCoordinates::InTriangle(engine::Vector3 v) {
  auto in = [](float w) { return w >= 0 && w <= 1; };
  return in(v.x) && in(v.y) && in(v.z);
}

// A null list or a stray point fails before out is touched; a triangle with coinciding corners
// fails midway, leaving those before it in out.
bool AffineTransformation::Fill(const std::vector<engine::Vector2>* plist,
                                std::unique_ptr<std::vector<BarycentricCoordinates>>& out) {
  if (!plist || plist->size() % 3 != 0) return false;
  if (!out) {
    out = std::make_unique<std::vector<BarycentricCoordinates>>();
    out->reserve(plist->size() / 3);
  }
  out->clear();
  for (size_t i = 0; i < plist->size(); i += 3) {
    BarycentricCoordinates t;
    t.SetTriangle((*plist)[i], (*plist)[i + 1], (*plist)[i + 2]);
    if (!t.IsTriangle()) return false;
    out->push_back(t);
  }
  return true;
}

bool AffineTransformation::Map(const std::unique_ptr<std::vector<BarycentricCoordinates>>& in,
                               const std::unique_ptr<std::vector<BarycentricCoordinates>>& out, engine::Vector2 p,
                               engine::Vector2& outP) {
  outP = {0, 0};
  if (!in || !out || in->size() != out->size()) return false;
  for (size_t i = 0; i < in->size(); ++i) {
    const engine::Vector3 w = (*in)[i].CalcBarycentricPos(p);
    // Edges count as inside, so a point on a shared edge goes to the lower index.
    if (BarycentricCoordinates::InTriangle(w)) {
      outP = (*out)[i].CalcCartesianPos(w);
      return true;
    }
  }
  return false;
}

}  // namespace Tolvane
