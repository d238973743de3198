/*
 * Builds small overlay meshes in code and tests lines against rectangles. The mesh builders follow
 * one path: make sure the mesh and its filter exist, clear the mesh, fill in vertices and
 * triangles, and hand it to the filter if it is not there yet. The line tests need no component
 * state: PointInLine turns a point into a small square and passes it to LineIntersectRect, which
 * checks the polyline segment by segment.
 */
#include "world/overlay_meshes.h"

#include <algorithm>
#include <cstdint>

#include "engine/input.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "world/world_view.h"

// ---- TerrainMapMeshTriangles ----

void TerrainMapMeshTriangles::OnCreated() {
  m_meshFilter = engine::Ref<engine::MeshFilter>(owner().GetComponent<engine::MeshFilter>());
  m_render = engine::Ref<engine::Renderer>(owner().GetComponent<engine::Renderer>());
  mesh = std::make_shared<engine::Mesh>("TerrainMapMeshTriangles");
  mesh->MarkDynamic();
}

void TerrainMapMeshTriangles::ChangeColor(float r, float g, float b, float a) {
  // A call may come before OnCreated has run, so the mesh is made here when it is missing.
  if (!mesh) OnCreated();
  colors.clear();
  m_vertices.clear();
  m_triangles.clear();
  m_vertices = {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}};
  m_triangles = {0, 1, 2, 2, 3, 0};
  if (m_uvs.empty()) m_uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  colors.assign(4, engine::Color(r, g, b, a));
  mesh->Clear();
  mesh->vertices = m_vertices;
  mesh->colors = colors;
  mesh->uv0 = m_uvs;
  mesh->CopyTriangles(m_triangles);
  // The filter may have been added after OnCreated looked for it, so it is looked up once more.
  if (!m_meshFilter) m_meshFilter = engine::Ref<engine::MeshFilter>(owner().GetComponent<engine::MeshFilter>());
  if (engine::MeshFilter* f = m_meshFilter.get()) f->SetMesh(mesh);
}

// Gives -1 when the renderer, its material or the shader is missing.
int32_t TerrainMapMeshTriangles::GetRenderQueue() {
  engine::Renderer* r = m_render.get();
  auto m = r ? r->sharedMaterial() : nullptr;
  auto s = m ? m->shader() : nullptr;
  return s ? s->renderQueue() : -1;
}

// ---- TerrainMapVisionLayer ----

void TerrainMapVisionLayer::EnsureMesh() {
  if (!m_mFilter) {
    auto* f = owner().GetComponent<engine::MeshFilter>();
    m_mFilter = engine::Ref<engine::MeshFilter>(f ? f : &owner().AddComponent<engine::MeshFilter>());
  }
  if (!m_mesh) {
    m_mesh = std::make_shared<engine::Mesh>("TerrainMapVisionLayer");
    m_mesh->MarkDynamic();
  }
}

void TerrainMapVisionLayer::SetGridPos(int32_t farX, int32_t farY, int32_t nearX, int32_t nearY) {
  // Cells are 6 units; the product is taken in 64 bits and saturated so huge cells stay defined.
  auto units = [](int32_t cells) {
    const int64_t v = static_cast<int64_t>(cells) * 6;
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
  };
  r_farX = units(farX);
  r_farY = units(farY);
  r_nearX = units(nearX);
  r_nearY = units(nearY);
  EnsureMesh();
  m_vertices.clear();
  m_triangles.clear();
  m_mesh->Clear();
  const float fx = static_cast<float>(r_farX), fy = static_cast<float>(r_farY);
  const float nx = static_cast<float>(r_nearX), ny = static_cast<float>(r_nearY);
  // The quad lies in the xy plane. Far (5, 4) and near (2, 1) in cells give the corners (30, 6),
  // (12, 6), (12, 24) and (30, 24).
  m_vertices = {{fx, ny, 0}, {nx, ny, 0}, {nx, fy, 0}, {fx, fy, 0}};
  m_triangles = {0, 1, 2, 2, 3, 0};
  // Colours or texture coordinates that are already set are kept; they need four entries, one for
  // each corner.
  if (colors.empty()) colors.assign(4, engine::Color(0, 1, 0, 1));
  if (m_uvs.empty()) m_uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  m_mesh->vertices = m_vertices;
  m_mesh->uv0 = m_uvs;
  m_mesh->colors = colors;
  m_mesh->CopyTriangles(m_triangles);
  if (engine::MeshFilter* f = m_mFilter.get()) f->SetMesh(m_mesh);
}

void TerrainMapVisionLayer::drawLine(float startX, float startY, float endX, float endY) {
  if (!l_lRender) {
    auto* l = owner().GetComponent<engine::LineRenderer>();
    l_lRender = engine::Ref<engine::LineRenderer>(l ? l : &owner().AddComponent<engine::LineRenderer>());
  }
  // The extra 6 moves the point on by one cell: cell 2 becomes 2 * 6 + 6 = 18. The line runs at a
  // fixed height of 2.
  startV = {startX * 6 + 6, 2, startY * 6 + 6};
  endV = {endX * 6 + 6, 2, endY * 6 + 6};
  l_lRender->SetPositionCount(2);
  l_lRender->SetPosition(0, startV);
  l_lRender->SetPosition(1, endV);
}

namespace {

// Whether segment s-e crosses the horizontal edge y = y0 between x1 and x2.
bool CrossesHorizontal(engine::Vector2 s, engine::Vector2 e, float y0, float x1, float x2) {
  if (s.y > y0 && e.y > y0) return false;
  if (s.y < y0 && e.y < y0) return false;
  // A level segment would divide by zero below, so it is settled by whether its x range overlaps
  // x1 to x2.
  if (s.y == e.y) {
    if (s.y != y0) return false;
    if (s.x < x1 && e.x < x1) return false;
    return s.x <= x2 || e.x <= x2;
  }
  // The x where the segment reaches y0: from (0, 0) to (4, 8) with y0 = 2 it is 0 + 4 * 2 / 8 = 1.
  const float x = s.x + (e.x - s.x) * (y0 - s.y) / (e.y - s.y);
  return x1 <= x && x <= x2;
}

// Exchanging x and y lets the horizontal test serve the left and right edges too.
engine::Vector2 Swap(engine::Vector2 v) { return {v.y, v.x}; }

bool SegmentMeetsRect(engine::Vector2 s, engine::Vector2 e, const engine::Rect& r) {
  auto inside = [&](engine::Vector2 p) { return p.x >= r.xMin() && p.x < r.xMax() && p.y >= r.yMin() && p.y < r.yMax(); };
  // A segment wholly within the rectangle crosses no edge, so its ends are tested first. The max
  // edges do not count as inside, but a touch there is still caught by the crossing tests, which
  // include their limits.
  if (inside(s) || inside(e)) return true;
  return CrossesHorizontal(s, e, r.yMin(), r.xMin(), r.xMax()) || CrossesHorizontal(s, e, r.yMax(), r.xMin(), r.xMax()) ||
         CrossesHorizontal(Swap(s), Swap(e), r.xMin(), r.yMin(), r.yMax()) ||
         CrossesHorizontal(Swap(s), Swap(e), r.xMax(), r.yMin(), r.yMax());
}

}  // namespace

bool TerrainMapVisionLayer::PointInLine(engine::Vector2 point, const std::vector<engine::Vector2>& vertices, float accuracy) {
  if (vertices.size() < 2) return false;
  // The zone is a square, not a circle: point (3, 2) with accuracy 0.5 covers 2.5 to 3.5 by 1.5 to
  // 2.5, so it reaches further along the diagonals.
  return LineIntersectRect(vertices, engine::Rect(point.x - accuracy, point.y - accuracy, 2 * accuracy, 2 * accuracy));
}

bool TerrainMapVisionLayer::LineIntersectRect(const std::vector<engine::Vector2>& vertices, const engine::Rect& rect) {
  if (vertices.size() < 2) return false;
  // The polyline is open: the last vertex is not joined back to the first.
  for (size_t i = 0; i + 1 < vertices.size(); ++i)
    if (SegmentMeetsRect(vertices[i], vertices[i + 1], rect)) return true;
  return false;
}

// ---- VisionLayer ----

void VisionLayer::Describe(engine::TypeBuilder<VisionLayer>& t) {
  t.Field("camera", &VisionLayer::camera).Field("floor", &VisionLayer::floor);
}

void VisionLayer::OnStep() {
  // Holds its values only; the camera test is all it does each frame.
  (void)static_cast<bool>(camera);
}

// ---- TestMesh ----

void TestMesh::OnStep() {
  engine::Input& input = engine::World::Current().input();
  if (input.GetKeyDown(engine::KeyCode::M)) {
    if (PropertyMesh* p = m_Mesh.get()) p->RefreshProp({50, 70, 90, 110, 130, 150});
  } else if (input.GetKeyDown(engine::KeyCode::T)) {
    DrawTriangle();
  }
}

void TestMesh::DrawTriangle() {
  auto* filter = owner().GetComponent<engine::MeshFilter>();
  if (!filter) filter = &owner().AddComponent<engine::MeshFilter>();
  auto* renderer = owner().GetComponent<engine::MeshRenderer>();
  if (!renderer) renderer = &owner().AddComponent<engine::MeshRenderer>();
  renderer->SetSharedMaterial(mat);
  // A mesh already on the filter is reused, and its content is replaced by the triangle.
  auto mesh = filter->mesh();
  if (!mesh) {
    mesh = std::make_shared<engine::Mesh>("TestMesh");
    filter->SetMesh(mesh);
  }
  mesh->Clear();
  mesh->vertices = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  mesh->SetTriangles({0, 1, 2});
}
