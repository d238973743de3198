#pragma once
// Graphics that fill their own vertices: the vertex list a graphic builds (quads and
// triangles), the mesh effects on its object that rewrite it (shadow and outline as
// components), and a maskable graphic that builds on request. Main thread only.
#include <cstdint>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/mesh_modifiers.h"
#include "engine/text_generator.h"
#include "engine/ui_graphics.h"

namespace engine {

class VertexHelper {
 public:
  void Clear() {
    verts_.clear();
    indices_.clear();
  }
  int currentVertCount() const { return static_cast<int>(verts_.size()); }
  int currentIndexCount() const { return static_cast<int>(indices_.size()); }
  void AddVert(const UiVertex& v) { verts_.push_back(v); }
  void AddVert(Vector3 position, Rgba8 color, Vector2 uv) { verts_.push_back({position, color, uv}); }
  // Indexes into this helper's vertices; a triangle naming a vertex it lacks is dropped.
  void AddTriangle(int a, int b, int c);
  // Four vertices (in order) and the triangles (0, 1, 2) and (2, 3, 0).
  void AddUIVertexQuad(const UiVertex (&quad)[4]);
  const std::vector<UiVertex>& vertices() const { return verts_; }
  const std::vector<int32_t>& indices() const { return indices_; }
  // The vertices as a triangle list (three per triangle), as mesh effects take them.
  void GetUIVertexStream(std::vector<UiVertex>& out) const;
  // Replaces the contents by a triangle list.
  void AddUIVertexTriangleStream(const std::vector<UiVertex>& stream);

 private:
  std::vector<UiVertex> verts_;
  std::vector<int32_t> indices_;
};

// A component that rewrites the vertex list of the graphic on its object.
class BaseMeshEffect : public Component {
  ENGINE_COMPONENT(BaseMeshEffect, "engine.BaseMeshEffect", Component)

 public:
  virtual void ModifyMesh(VertexHelper& vh) = 0;

 protected:
  BaseMeshEffect() = default;
};

class ShadowEffect : public BaseMeshEffect {
  ENGINE_COMPONENT(ShadowEffect, "engine.Shadow", BaseMeshEffect)

 public:
  ShadowEffect() = default;
  Color effectColor{0, 0, 0, 0.5f};
  Vector2 effectDistance{1, -1};
  bool useGraphicAlpha = true;
  void ModifyMesh(VertexHelper& vh) override;
  // One shadow step on verts[start, end), as the engine's mesh modifiers do it.
  void ApplyShadow(std::vector<UiVertex>& verts, Color color, size_t start, size_t end, float x, float y) const {
    ApplyShadowStep(verts, start, end, Rgba8::FromColor(color), x, y, useGraphicAlpha);
  }

  static void Describe(TypeBuilder<ShadowEffect>& t);
};

class OutlineEffect : public ShadowEffect {
  ENGINE_COMPONENT(OutlineEffect, "engine.Outline", ShadowEffect)

 public:
  OutlineEffect() = default;
  void ModifyMesh(VertexHelper& vh) override;
};

// A maskable graphic whose vertices come from OnPopulateMesh, then from the mesh effects on
// its object in add order. Rebuilt when marked dirty, at the latest before drawing.
class MeshGraphic : public MaskableGraphic {
  ENGINE_COMPONENT(MeshGraphic, "engine.MeshGraphic", MaskableGraphic)

 public:
  void SetVerticesDirty() { dirty_ = true; }
  void SetMaterialDirty() { ++materialVersion_; }
  int materialVersion() const { return materialVersion_; }
  bool verticesDirty() const { return dirty_; }
  // Builds now when dirty; the built mesh stays until the next rebuild.
  const VertexHelper& Rebuild();
  const VertexHelper& mesh() const { return mesh_; }
  int rebuildCount() const { return rebuildCount_; }
  // The rect of the rect transform with its corners on whole pixels of a pixel-perfect canvas
  // (the plain rect elsewhere).
  Rect GetPixelAdjustedRect() const;

 protected:
  MeshGraphic() = default;
  virtual void OnPopulateMesh(VertexHelper& vh);
  void OnLateStep() override { Rebuild(); }
  void OnRectSizeChanged() override { SetVerticesDirty(); }
  void OnEnabled() override { SetVerticesDirty(); }

 private:
  VertexHelper mesh_;
  bool dirty_ = true;
  int rebuildCount_ = 0;
  int materialVersion_ = 0;
};

// The vertices the engine's image draws: simple, sliced (nine cells, the centre dropped
// without fillCenter), tiled (the centre cell's sprite repeated, borders kept) and filled
// (horizontal and vertical shares; the radial methods fill as horizontal). `rect` is the
// image's pixel-adjusted rect.
void PopulateImageMesh(const Image& image, Rect rect, VertexHelper& vh);

}  // namespace engine
