/*
 * Builds the vertex and index lists that UI graphics are drawn from. A dirty graphic clears its
 * helper, fills it with quads, then passes it through the mesh effects on the same object, and the
 * final vertex count goes to the canvas renderer. Effects work on a flat triangle stream, so a
 * quad of four shared vertices comes back as six separate ones. Image meshes are a single quad, a
 * three by three grid whose centre may repeat, or a quad cut to the fill amount.
 */
#include "engine/ui_mesh.h"

#include <algorithm>
#include <cmath>

#include "engine/rect_transform.h"
#include "engine/scene_object.h"
#include "engine/type_registry.h"

namespace engine {

// Indices must name vertices already added; a triangle that does not is dropped silently.
// GetUIVertexStream looks vertices up unchecked and depends on this.
void VertexHelper::AddTriangle(int a, int b, int c) {
  const int n = currentVertCount();
  if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) return;
  indices_.push_back(a);
  indices_.push_back(b);
  indices_.push_back(c);
}

// start is read before the push so the indices are relative to this quad. The corners must go
// round the edge: with 8 vertices present, the triangles are 8 9 10 and 10 11 8, sharing one
// diagonal.
void VertexHelper::AddUIVertexQuad(const UiVertex (&quad)[4]) {
  const int start = currentVertCount();
  for (const UiVertex& v : quad) verts_.push_back(v);
  AddTriangle(start, start + 1, start + 2);
  AddTriangle(start + 2, start + 3, start);
}

// Replaces out with three vertices per triangle. A vertex that no triangle names is lost here.
void VertexHelper::GetUIVertexStream(std::vector<UiVertex>& out) const {
  out.clear();
  out.reserve(indices_.size());
  for (int32_t i : indices_) out.push_back(verts_[static_cast<size_t>(i)]);
}

// Replaces the whole mesh. Vertex i gets index i, so corners unrolled earlier are not merged
// again; a stream of 8 vertices keeps 6, two triangles.
void VertexHelper::AddUIVertexTriangleStream(const std::vector<UiVertex>& stream) {
  Clear();
  const size_t whole = stream.size() / 3 * 3;  // a partial triangle at the end is dropped
  verts_.assign(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(whole));
  indices_.resize(whole);
  for (size_t i = 0; i < whole; ++i) indices_[i] = static_cast<int32_t>(i);
}

void ShadowEffect::ModifyMesh(VertexHelper& vh) {
  if (!activeAndEnabled()) return;
  std::vector<UiVertex> verts;
  vh.GetUIVertexStream(verts);
  // The range spans the whole stream, so triangles added by an earlier effect are included.
  ApplyShadow(verts, effectColor, 0, verts.size(), effectDistance.x, effectDistance.y);
  vh.AddUIVertexTriangleStream(verts);
}

void ShadowEffect::Describe(TypeBuilder<ShadowEffect>& t) {
  t.Field("effectColor", &ShadowEffect::effectColor)
      .Field("effectDistance", &ShadowEffect::effectDistance)
      .Field("useGraphicAlpha", &ShadowEffect::useGraphicAlpha);
}

void OutlineEffect::ModifyMesh(VertexHelper& vh) {
  if (!activeAndEnabled()) return;
  std::vector<UiVertex> verts;
  vh.GetUIVertexStream(verts);
  // The settings are copied for this one call; changing them later does not touch a mesh already
  // built.
  Outline o{effectColor, effectDistance, useGraphicAlpha};
  o.Modify(verts);
  vh.AddUIVertexTriangleStream(verts);
}

// ---- MeshGraphic ----

void MeshGraphic::OnPopulateMesh(VertexHelper& vh) {
  vh.Clear();
  const Rect r = GetPixelAdjustedRect();
  const Rgba8 c = Rgba8::FromColor(color);
  const UiVertex q[4] = {{{r.xMin(), r.yMin(), 0}, c, {0, 0}},
                         {{r.xMin(), r.yMax(), 0}, c, {0, 1}},
                         {{r.xMax(), r.yMax(), 0}, c, {1, 1}},
                         {{r.xMax(), r.yMin(), 0}, c, {1, 0}}};
  vh.AddUIVertexQuad(q);
}

const VertexHelper& MeshGraphic::Rebuild() {
  if (!dirty_) return mesh_;
  // Cleared before the build, so a change that sets the flag during the build still causes another
  // one next time.
  dirty_ = false;
  ++rebuildCount_;
  OnPopulateMesh(mesh_);
  for (auto* e : owner().GetComponents<BaseMeshEffect>()) e->ModifyMesh(mesh_);
  // Counted after the effects, because a pass through the triangle stream alone turns 4 vertices
  // into 6.
  if (auto* cr = GetComponent<CanvasRenderer>()) cr->SetVertexCount(mesh_.currentVertCount());
  return mesh_;
}

Rect MeshGraphic::GetPixelAdjustedRect() const {
  RectTransform* rt = rectTransform();
  if (!rt) return {};
  Rect r = rt->rect();
  Canvas* c = canvas();
  // Snapping applies only under a pixel-perfect root canvas that is not in world space.
  if (!c || !c->rootCanvas().pixelPerfect || c->rootCanvas().renderMode == RenderMode::WorldSpace) return r;
  const float s = c->rootCanvas().scaleFactor > 0 ? c->rootCanvas().scaleFactor : 1.0f;
  // Edges are snapped one by one, so rects that share an edge still share it. At scale 2 an edge
  // at 10.3 becomes 20.6, rounds to 21 and lands on 10.5.
  auto snap = [s](float v) { return std::isfinite(v) ? std::round(v * s) / s : v; };
  return Rect::MinMaxRect(snap(r.xMin()), snap(r.yMin()), snap(r.xMax()), snap(r.yMax()));
}

// ---- image meshes ----

namespace {

void Quad(VertexHelper& vh, Vector2 p0, Vector2 p1, Vector2 uv0, Vector2 uv1, Rgba8 c) {
  const UiVertex q[4] = {{{p0.x, p0.y, 0}, c, {uv0.x, uv0.y}},
                         {{p0.x, p1.y, 0}, c, {uv0.x, uv1.y}},
                         {{p1.x, p1.y, 0}, c, {uv1.x, uv1.y}},
                         {{p1.x, p0.y, 0}, c, {uv1.x, uv0.y}}};
  vh.AddUIVertexQuad(q);
}

// In each vector x and y belong to the left and bottom edges, z and w to the right and top.
struct SpriteUv {
  Vector4 outer{0, 0, 1, 1};
  Vector4 inner{0, 0, 1, 1};
  Vector4 border;  // UI units
};

SpriteUv UvOf(const Image& image) {
  SpriteUv u;
  Sprite* s = image.activeSprite();
  if (!s) return u;
  u.outer = s->outerUV();
  const float ppu = s->pixelsPerUnit > 0 ? s->pixelsPerUnit : 100;
  // Turns sprite pixels into UI units: at 50 pixels per unit and a multiplier of 1 the scale is 2,
  // so an 8 pixel border takes 16 units.
  const float scale = 100.0f / ppu / (image.pixelsPerUnitMultiplier > 0 ? image.pixelsPerUnitMultiplier : 1.0f);
  u.border = {s->border.x * scale, s->border.y * scale, s->border.z * scale, s->border.w * scale};
  const float tw = s->texture ? static_cast<float>(s->texture->width()) : 0;
  const float th = s->texture ? static_cast<float>(s->texture->height()) : 0;
  // The texture size is a divisor here; without one the inner area falls back to the outer.
  if (tw > 0 && th > 0)
    u.inner = {(s->rect.x + s->border.x) / tw, (s->rect.y + s->border.y) / th,
               (s->rect.xMax() - s->border.z) / tw, (s->rect.yMax() - s->border.w) / th};
  else
    u.inner = u.outer;
  return u;
}

// Borders larger than the rect shrink in proportion, so cells never overlap.
Vector4 FitBorders(Vector4 b, Rect r) {
  for (int axis = 0; axis < 2; ++axis) {
    float& lo = axis == 0 ? b.x : b.y;
    float& hi = axis == 0 ? b.z : b.w;
    const float size = axis == 0 ? r.width : r.height;
    const float sum = lo + hi;
    // Borders of 30 and 10 on a side 20 long become 15 and 5. Testing the sum keeps zero out of
    // the division.
    if (size < sum && sum > 0) {
      lo = lo / sum * size;
      hi = hi / sum * size;
    }
  }
  return b;
}

}  // namespace

void PopulateImageMesh(const Image& image, Rect r, VertexHelper& vh) {
  vh.Clear();
  const Rgba8 c = Rgba8::FromColor(image.color);
  const SpriteUv u = UvOf(image);
  const bool border = image.activeSprite() && image.hasBorder();
  switch (image.imageType) {
    case Image::Type::Sliced:
    case Image::Type::Tiled:
      // A tiled image uses the grid even without borders, where the empty cells are skipped. A
      // sliced image without borders breaks out to the single quad at the end.
      if (border || image.imageType == Image::Type::Tiled) {
        const Vector4 b = FitBorders(u.border, r);
        const float xs[4] = {r.xMin(), r.xMin() + b.x, r.xMax() - b.z, r.xMax()};
        const float ys[4] = {r.yMin(), r.yMin() + b.y, r.yMax() - b.w, r.yMax()};
        const float us[4] = {u.outer.x, u.inner.x, u.inner.z, u.outer.z};
        const float vs[4] = {u.outer.y, u.inner.y, u.inner.w, u.outer.w};
        for (int x = 0; x < 3; ++x)
          for (int y = 0; y < 3; ++y) {
            if (x == 1 && y == 1 && !image.fillCenter) continue;
            if (xs[x + 1] - xs[x] <= 0 || ys[y + 1] - ys[y] <= 0) continue;
            if (x == 1 && y == 1 && image.imageType == Image::Type::Tiled) {
              // The centre repeats at the sprite's own centre size; the last tile is cut.
              Sprite* s = image.activeSprite();
              float tw = s ? s->rect.width - s->border.x - s->border.z : 0;
              float th = s ? s->rect.height - s->border.y - s->border.w : 0;
              if (s) {
                const float k = 100.0f / (s->pixelsPerUnit > 0 ? s->pixelsPerUnit : 100);
                tw *= k;
                th *= k;
              }
              // Up to 16250 tiles, estimated by area, are drawn at four vertices each. Beyond
              // that, or with no usable tile size, one stretched quad fills the centre; a zero
              // step would keep the loops below from ending.
              if (!(tw > 0) || !(th > 0) || (xs[2] - xs[1]) / tw * (ys[2] - ys[1]) / th > 65000.0f / 4) {
                Quad(vh, {xs[1], ys[1]}, {xs[2], ys[2]}, {us[1], vs[1]}, {us[2], vs[2]}, c);
                continue;
              }
              for (float y0 = ys[1]; y0 < ys[2]; y0 += th) {
                const float y1 = std::min(ys[2], y0 + th);
                for (float x0 = xs[1]; x0 < xs[2]; x0 += tw) {
                  const float x1 = std::min(xs[2], x0 + tw);
                  // A cut tile shows only its share of the picture: with tiles 32 wide in a centre
                  // 100 wide, the last spans 96 to 100 and takes 4/32 of the u range.
                  const float u1 = us[1] + (us[2] - us[1]) * (x1 - x0) / tw;
                  const float v1 = vs[1] + (vs[2] - vs[1]) * (y1 - y0) / th;
                  Quad(vh, {x0, y0}, {x1, y1}, {us[1], vs[1]}, {u1, v1}, c);
                }
              }
              continue;
            }
            Quad(vh, {xs[x], ys[y]}, {xs[x + 1], ys[y + 1]}, {us[x], vs[y]}, {us[x + 1], vs[y + 1]}, c);
          }
        return;
      }
      break;
    case Image::Type::Filled: {
      const float f = image.fillAmount();
      if (f <= 0) return;
      Vector2 p0{r.xMin(), r.yMin()}, p1{r.xMax(), r.yMax()};
      Vector2 t0{u.outer.x, u.outer.y}, t1{u.outer.z, u.outer.w};
      const bool vertical = image.fillMethod == Image::FillMethod::Vertical;
      const bool fromEnd = image.fillOrigin == 1;
      if (!vertical) {
        // Position and UV are cut by the same fraction, so the picture is cropped and not
        // squashed. At 0.25 of a width of 200 from the end, the quad covers the last 50 units and
        // the last quarter of the u range.
        const float w = r.width * f, uw = (t1.x - t0.x) * f;
        if (fromEnd) {
          p0.x = p1.x - w;
          t0.x = t1.x - uw;
        } else {
          p1.x = p0.x + w;
          t1.x = t0.x + uw;
        }
      } else {
        const float h = r.height * f, vh2 = (t1.y - t0.y) * f;
        if (fromEnd) {
          p0.y = p1.y - h;
          t0.y = t1.y - vh2;
        } else {
          p1.y = p0.y + h;
          t1.y = t0.y + vh2;
        }
      }
      Quad(vh, p0, p1, t0, t1, c);
      return;
    }
    case Image::Type::Simple:
      break;
  }
  Quad(vh, {r.xMin(), r.yMin()}, {r.xMax(), r.yMax()}, {u.outer.x, u.outer.y}, {u.outer.z, u.outer.w}, c);
}

}  // namespace engine
