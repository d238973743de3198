/*
 * Builds the meshes of two UI graphics: an image that can slice a sprite in reverse, and a ring or
 * disc made of wedges. The image uses its own nine-quad builder only for a bordered, sliced sprite
 * with the reverse flag set, and otherwise hands its pixel-adjusted rectangle to the engine's
 * builder. The ring recomputes its wedges from its fields on every populate call and relies on the
 * texture corners that OnStarted sets. RegisterCustomGraphicTypes adds both types to the registry.
 */
#include "ui/custom_graphics.h"

#include <cmath>
#include <numbers>

#include "engine/rect_transform.h"
#include "engine/type_registry.h"
#include "engine/ui_canvas.h"

using engine::Rect;
using engine::Vector2;
using engine::Vector4;

// ---- CustomImage ----

Rect CustomImage::PixelAdjustedRect() const {
  engine::RectTransform* rt = rectTransform();
  if (!rt) return {};
  Rect r = rt->rect();
  engine::Canvas* c = canvas();
  // Snapping applies only to a pixel-perfect canvas that is not in world space; otherwise the
  // layout rectangle is returned as it is.
  if (!c || !c->rootCanvas().pixelPerfect || c->rootCanvas().renderMode == engine::RenderMode::WorldSpace) return r;
  const float s = c->rootCanvas().scaleFactor > 0 ? c->rootCanvas().scaleFactor : 1.0f;
  // Rounds in scaled pixels and converts back: at scale 2, an edge at 10.3 becomes 20.6, then 21,
  // then 10.5. Edges are snapped rather than the size, so rectangles sharing an edge still meet.
  auto snap = [s](float v) { return std::isfinite(v) ? std::round(v * s) / s : v; };
  return Rect::MinMaxRect(snap(r.xMin()), snap(r.yMin()), snap(r.xMax()), snap(r.yMax()));
}

void CustomImage::PopulateMesh(engine::VertexHelper& vh) const {
  engine::Sprite* s = activeSprite();
  if (s && imageType == Type::Sliced && m_ReverseSliced && hasBorder()) {
    GenerateReverseSliced(vh);
    return;
  }
  engine::PopulateImageMesh(*this, PixelAdjustedRect(), vh);
}

// Ordinary slicing keeps the borders fixed and stretches the centre; this keeps the centre at
// sprite size and stretches the borders.
void CustomImage::GenerateReverseSliced(engine::VertexHelper& vh) const {
  engine::Sprite* s = activeSprite();
  Vector4 o, in, pad, bd;
  float ppu = 100;
  if (s) {
    o = s->outerUV();
    // Without a texture size the inner coordinates fall back to the outer ones, which avoids a
    // division by zero.
    const float tw = s->texture ? static_cast<float>(s->texture->width()) : 0;
    const float th = s->texture ? static_cast<float>(s->texture->height()) : 0;
    in = tw > 0 && th > 0 ? Vector4{(s->rect.x + s->border.x) / tw, (s->rect.y + s->border.y) / th,
                                    (s->rect.xMax() - s->border.z) / tw, (s->rect.yMax() - s->border.w) / th}
                          : o;
    bd = s->border;
    ppu = s->pixelsPerUnit > 0 ? s->pixelsPerUnit : 100;
  }
  // Converts sprite pixels to layout units: 100 pixels per unit with multiplier 1 gives 1, and 200
  // gives 0.5.
  const float k = 100.0f / ppu / (pixelsPerUnitMultiplier > 0 ? pixelsPerUnitMultiplier : 1.0f);
  const Rect r = PixelAdjustedRect();
  const Vector2 S = s ? Vector2{s->rect.width * k, s->rect.height * k} : Vector2{};
  Vector4 b{bd.x * k, bd.y * k, bd.z * k, bd.w * k};
  const Vector2 L = rectTransform() ? rectTransform()->rect().size() : Vector2{};
  // Per axis: the centre keeps the sprite's centre size and the borders share what is left.
  auto adjust = [](float& lo, float& hi, float len, float spriteSize) {
    // For length 300, sprite size 100 and borders 20 and 30, the centre keeps 50 and the remaining
    // 250 is split in the same ratio, as 100 and 150. At length 40 the remainder is -10, so both
    // borders drop to 0 and the centre spans the whole axis.
    const float sum = lo + hi;
    if (len != 0 && sum != 0) {
      const float left = len - (spriteSize - sum);
      lo = lo / sum * left;
      hi = hi / sum * left;
    } else if (sum == 0) {
      lo = hi = 0;
    }
    if (lo + hi < 0) lo = hi = 0;
  };
  adjust(b.x, b.z, L.x, S.x);
  adjust(b.y, b.w, L.y, S.y);
  const Vector4 p{pad.x * k, pad.y * k, pad.z * k, pad.w * k};
  // Four diagonal points are enough: their x values give the column lines and their y values the
  // row lines of the 3 by 3 grid.
  const Vector2 vert[4] = {{p.x + r.x, p.y + r.y},
                           {b.x + r.x, b.y + r.y},
                           {r.width - b.z + r.x, r.height - b.w + r.y},
                           {r.width - p.z + r.x, r.height - p.w + r.y}};
  const Vector2 uv[4] = {{o.x, o.y}, {in.x, in.y}, {in.z, in.w}, {o.z, o.w}};
  vh.Clear();
  const engine::Rgba8 c = engine::Rgba8::FromColor(color);
  for (int x = 0; x < 3; ++x)
    for (int y = 0; y < 3; ++y) {
      if (!fillCenter && x == 1 && y == 1) continue;
      const engine::UiVertex q[4] = {{{vert[x].x, vert[y].y, 0}, c, {uv[x].x, uv[y].y}},
                                     {{vert[x].x, vert[y + 1].y, 0}, c, {uv[x].x, uv[y + 1].y}},
                                     {{vert[x + 1].x, vert[y + 1].y, 0}, c, {uv[x + 1].x, uv[y + 1].y}},
                                     {{vert[x + 1].x, vert[y].y, 0}, c, {uv[x + 1].x, uv[y].y}}};
      vh.AddUIVertexQuad(q);
    }
}

void CustomImage::Describe(engine::TypeBuilder<CustomImage>& t) { t.Field("m_ReverseSliced", &CustomImage::m_ReverseSliced); }

// ---- DrawSquald ----

void DrawSquald::SetTexture(engine::AssetRef<engine::Texture2D> t) {
  // Setting the same texture again must not trigger a rebuild.
  if (t.get() == m_Texture.get()) return;
  m_Texture = std::move(t);
  SetVerticesDirty();
  SetMaterialDirty();
}

// The order matches the corners in OnPopulateMesh: previous outer, new outer, new inner, previous
// inner. Each wedge therefore shows the full texture, with v = 1 along the outer edge.
void DrawSquald::OnStarted() { uvs = {Vector2{0, 1}, Vector2{1, 1}, Vector2{1, 0}, Vector2{0, 0}}; }

void DrawSquald::OnPopulateMesh(engine::VertexHelper& vh) {
  vh.Clear();
  engine::RectTransform* rt = rectTransform();
  const float w = rt ? rt->rect().width : 0;
  const float px = rt ? rt->pivot().x : 0.5f;
  // Both radii are signed x offsets from the pivot. With width 200, pivot 0.5 and thickness 10,
  // the outer one is -100 and the inner one -90, so the ring starts at the left and its second
  // quarter begins at the bottom.
  const float a = -px * w;
  const float t = thickness - px * w;
  // A share outside [0, 1], a non-finite one or fewer than one segment draws nothing: the
  // wedge count would leave the int range or divide by zero.
  if (segments < 1 || !std::isfinite(fillAmount)) return;
  // With 100 segments, a share of 0.5 gives floor(50.5) - 1 = 49 wedges and a share of 1 gives all
  // 100. A larger share is cut to the segment count below, and a result under 1 draws nothing.
  const double kd = std::floor(static_cast<double>(fillAmount) * (static_cast<double>(segments) + 1)) - 1;
  if (!(kd >= 1)) return;
  const int64_t k = static_cast<int64_t>(std::min(kd, static_cast<double>(segments)));
  Vector2 po{a, 0}, pi{t, 0};
  const engine::Rgba8 c = engine::Rgba8::FromColor(color);
  for (int64_t n = 1; n <= k; ++n) {
    const double phi = 360.0 / segments * static_cast<double>(n) * std::numbers::pi / 180.0;
    const float cs = static_cast<float>(std::cos(phi)), sn = static_cast<float>(std::sin(phi));
    const Vector2 outer{a * cs, a * sn};
    pos[0] = po;
    pos[1] = outer;
    if (fill) {
      // A filled wedge ends at the pivot, so its two inner corners coincide and one triangle is
      // enough.
      pos[2] = {0, 0};
      pos[3] = {0, 0};
    } else {
      pos[2] = {t * cs, t * sn};
      pos[3] = pi;
    }
    for (int i = 0; i < 4; ++i) uiVertices[static_cast<size_t>(i)] = {{pos[i].x, pos[i].y, 0}, c, uvs[static_cast<size_t>(i)]};
    const int start = vh.currentVertCount();
    vh.AddVert(uiVertices[0]);
    vh.AddVert(uiVertices[1]);
    vh.AddVert(uiVertices[2]);
    vh.AddTriangle(start, start + 2, start + 1);
    if (!fill) {
      vh.AddVert(uiVertices[3]);
      vh.AddTriangle(start, start + 3, start + 2);
    }
    // The next wedge starts on the edge where this one ended, which leaves no gap between them.
    po = outer;
    pi = pos[2];
  }
}

void DrawSquald::Describe(engine::TypeBuilder<DrawSquald>& t) {
  t.Field("m_Texture", &DrawSquald::m_Texture)
      .Field("fillAmount", &DrawSquald::fillAmount)
      .Field("fill", &DrawSquald::fill)
      .Field("thickness", &DrawSquald::thickness)
      .Field("segments", &DrawSquald::segments);
}

void RegisterCustomGraphicTypes(engine::TypeRegistry& registry) {
  registry.Add<CustomImage>();
  registry.Add<DrawSquald>();
}
