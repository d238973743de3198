#pragma once
// Small mesh components of the grid terrain map's scenes and test scenes: a coloured square,
// the vision rectangle with its line and polyline tests, the vision holder and the keyboard
// test harness of the radar chart. Main thread only.
#include <memory>
#include <vector>

#include "engine/camera.h"
#include "engine/component.h"
#include "engine/line_renderer.h"
#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/ref.h"
#include "engine/render.h"

class PropertyMesh;

// A flat 10 × 10 square under its object, recoloured on request.
class TerrainMapMeshTriangles : public engine::Component {
  ENGINE_COMPONENT(TerrainMapMeshTriangles, "TerrainMapMeshTriangles", engine::Component)

 public:
  TerrainMapMeshTriangles() = default;

  engine::Ref<engine::MeshFilter> m_meshFilter;
  engine::Ref<engine::Renderer> m_render;
  std::shared_ptr<engine::Mesh> mesh;
  std::vector<engine::Color> colors;
  std::vector<engine::Vector3> m_vertices;
  std::vector<int32_t> m_triangles;
  std::vector<engine::Vector2> m_uvs;

  void ChangeColor(float r, float g, float b, float a);
  // The queue of the renderer's material's shader; -1 without one.
  int32_t GetRenderQueue();

 protected:
  void OnCreated() override;
};

// The vision rectangle in cells (6 units a cell) as a green quad, a line between two cells and
// the polyline tests.
class TerrainMapVisionLayer : public engine::Component {
  ENGINE_COMPONENT(TerrainMapVisionLayer, "TerrainMapVisionLayer", engine::Component)

 public:
  TerrainMapVisionLayer() = default;

  engine::Ref<engine::MeshFilter> m_mFilter;
  std::vector<engine::Vector3> m_vertices;
  std::vector<int32_t> m_triangles;
  std::vector<engine::Vector2> m_uvs;
  std::vector<engine::Color> colors;
  std::shared_ptr<engine::Mesh> m_mesh;
  int32_t r_farX = 0, r_farY = 0, r_nearX = 0, r_nearY = 0;
  engine::Ref<engine::LineRenderer> l_lRender;
  engine::Vector3 startV{1, 1, 1};
  engine::Vector3 endV{1, 1, 1};

  void SetGridPos(int32_t farX, int32_t farY, int32_t nearX, int32_t nearY);
  void drawLine(float startX, float startY, float endX, float endY);
  // Whether the polyline passes within `accuracy` of the point (a square of edge 2 × accuracy).
  static bool PointInLine(engine::Vector2 point, const std::vector<engine::Vector2>& vertices, float accuracy);
  static bool LineIntersectRect(const std::vector<engine::Vector2>& vertices, const engine::Rect& rect);

 private:
  void EnsureMesh();
};

// A vision holder: a camera, a floor height and a centre cell.
class VisionLayer : public engine::Component {
  ENGINE_COMPONENT(VisionLayer, "VisionLayer", engine::Component)

 public:
  VisionLayer() = default;
  engine::Ref<engine::Camera> camera;
  float floor = 0;
  int32_t m_CenterGposX = 0, m_CenterGposY = 0;

  static void Describe(engine::TypeBuilder<VisionLayer>& t);

 protected:
  void OnStep() override;
};

// Key M feeds six sample values to the radar chart; key T builds a one-triangle mesh.
class TestMesh : public engine::Component {
  ENGINE_COMPONENT(TestMesh, "TestMesh", engine::Component)

 public:
  TestMesh() = default;
  engine::Ref<PropertyMesh> m_Mesh;
  std::shared_ptr<engine::Material> mat;

  void DrawTriangle();

 protected:
  void OnStep() override;
};
