/*
 * Draws a sliding window of a large grid map as meshes and keeps the validity, value and colour
 * data of its cells. TerrainMap::Init builds the config and then initialises the layers, which
 * read it. Goto turns a world position into the window's lowest cell and only marks the map dirty;
 * MoveLayersIfDirty later passes that cell to the layers, which rebuild relative to the map's
 * position. The grid layer asks TerrainMapCull which cells the camera sees, while the terrain
 * layer samples heights over the whole window. PlayerFollow steers the window from the camera's
 * view of the ground.
 */
#include "world/terrain_map.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/console.h"
#include "engine/input.h"
#include "engine/math/plane.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/world.h"
#include "world/grid_util.h"

namespace Tolvane {

namespace {

// Clamps instead of wrapping: 2147483647 + 20 gives 2147483647, not a negative cell.
int32_t Saturate(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

// ---- layers ----

void TerrainMapLayer::Describe(engine::TypeBuilder<TerrainMapLayer>& t) {
  t.Field("alwaysShow", &TerrainMapLayer::alwaysShow)
      .Field("alphaMul", &TerrainMapLayer::alphaMul)
      .Field("defaultFadeoutTime", &TerrainMapLayer::defaultFadeoutTime);
}

void TerrainMapLayer::Init(TerrainMap& worldMap) {
  m_worldMap = engine::Ref<TerrainMap>(&worldMap);
  m_meshFilter = engine::Ref<engine::MeshFilter>(owner().GetComponent<engine::MeshFilter>());
  m_meshRenderer = engine::Ref<engine::MeshRenderer>(owner().GetComponent<engine::MeshRenderer>());
  if (!m_meshFilter || !m_meshRenderer) {
    engine::Console::Current().Write(engine::Channel::Warning, "Can't find mesh renderer in WorldMapLayer");
    // Returning here leaves m_mesh unset, which is why Clear, Refresh and the terrain layer's Init
    // test it before use.
    SetEnabled(false);
    return;
  }
  m_mesh = std::make_shared<engine::Mesh>(owner().name());
  m_mesh->MarkDynamic();
  m_meshFilter->SetMesh(m_mesh);
  if (!alwaysShow) owner().SetActive(false);
}

// Clear has to run first: the grid layer's Refresh appends to its buffers, and its index and
// visibility maps are relative to the window, so leftovers would be applied to the wrong cells.
void TerrainMapLayer::MoveTo(GridCoord pos) {
  Clear();
  DoMoveTo(pos);
}

void TerrainMapLayer::DoMoveTo(GridCoord pos) {
  // Vertices are stored relative to this position, so it is read again on each move, before a
  // derived layer rebuilds.
  if (TerrainMap* map = m_worldMap.get()) m_position = map->transform().localPosition();
  m_gpos = pos;
}

void TerrainMapLayer::Clear() {
  if (m_mesh) m_mesh->Clear();
}

void TerrainMapLayer::SetAlpha(float a) {
  // The floor of 0.1 applies before alphaMul: SetAlpha(0) with an alphaMul of 0.5 writes 0.05.
  alpha_ = std::clamp(a, 0.1f, 1.0f);
  engine::MeshRenderer* r = m_meshRenderer.get();
  if (!r || !r->sharedMaterial()) return;
  r->material()->SetColor("_Color", engine::Color(1, 1, 1, alpha_ * alphaMul));
}

// Resets the show time in any state, but starts a new ramp only from Hiding or FadeOut, so
// repeated calls on a visible layer do not make it flicker. A time of zero or less keeps it
// showing until FadeOut is called.
void TerrainMapLayer::FadeIn(float fadeTime, float time) {
  m_showTimer = time;
  if (m_fadeStatus == FadeStatus::Hiding || m_fadeStatus == FadeStatus::FadeOut) {
    m_fadeTimer = fadeTime;
    m_fadeStatus = FadeStatus::FadeIn;
    SetAlpha(0);
    owner().SetActive(true);
  }
  // The grid layer does not rebuild while inactive, so the map is marked dirty after the
  // activation above to get the mesh filled by the next MoveLayersIfDirty.
  if (TerrainMap* map = m_worldMap.get()) map->MarkDirty();
}

void TerrainMapLayer::FadeOut(float fadeTime) {
  if (m_fadeStatus == FadeStatus::FadeIn || m_fadeStatus == FadeStatus::Showing) {
    m_fadeStatus = FadeStatus::FadeOut;
    m_fadeTimer = fadeTime;
  }
  if (TerrainMap* map = m_worldMap.get()) map->MarkDirty();
}

void TerrainMapLayer::OnStep() {
  if (alwaysShow) return;
  const float dt = engine::World::Current().time().frameTime();
  switch (m_fadeStatus) {
    case FadeStatus::Showing:
      // The show time runs only in this state, so the seconds spent fading in are not taken from
      // it.
      if (m_showTimer > 0) {
        m_showTimer -= dt;
        if (m_showTimer <= 0) FadeOut(defaultFadeoutTime);
      }
      break;
    case FadeStatus::FadeOut:
      m_fadeTimer -= dt;
      if (m_fadeTimer > 0) {
        // Opacity is the remaining time over kRampSeconds, not over the fade time passed in. A
        // longer fade therefore holds the clamped starting value until the timer drops below
        // kRampSeconds.
        SetAlpha(m_fadeTimer / kRampSeconds);
      } else {
        m_fadeStatus = FadeStatus::Hiding;
        owner().SetActive(false);
      }
      break;
    case FadeStatus::FadeIn:
      m_fadeTimer -= dt;
      if (m_fadeTimer > 0) {
        SetAlpha(1 - m_fadeTimer / kRampSeconds);
      } else {
        SetAlpha(1);
        m_fadeStatus = FadeStatus::Showing;
        owner().SetActive(true);
      }
      break;
    case FadeStatus::Hiding:
      break;
  }
}

void TerrainMapLayer::OnDestroyed() {
  if (m_mesh) {
    if (engine::MeshFilter* f = m_meshFilter.get()) f->SetMesh(nullptr);
    m_mesh.reset();
  }
  m_worldMap = {};
}

// ---- culling ----

TerrainMapCull::TerrainMapCull(engine::Camera* camera, const TerrainMapConfig* config)
    : m_windows(static_cast<size_t>(std::max(config->cullDim.y, 0))), m_camera(camera), m_config(config) {}

void TerrainMapCull::Update(GridCoord pos) {
  m_curPos = pos;
  // {0, 0} stands for an empty row, because the visibility tests require start < end.
  std::fill(m_windows.begin(), m_windows.end(), std::pair<int32_t, int32_t>{0, 0});
  engine::Camera* cam = m_camera.get();
  if (!cam) return;  // no camera sees nothing
  const double g = m_config->gridSize;
  for (size_t sy = 0; sy < m_windows.size(); ++sy) {
    int32_t first = -1, last = -1;
    for (int32_t i = 0; i < m_config->cullDim.x; ++i) {
      // Tests the cell's centre at height 0. With pos.x 5, column 3 and a grid size of 2, x is (3
      // + 5 + 0.5) * 2 = 17. The sum is made in double, so a window start near the 32-bit limit
      // cannot overflow.
      const engine::Vector3 centre(static_cast<float>((i + int64_t{pos.x} + 0.5) * g), 0,
                                   static_cast<float>((static_cast<int64_t>(sy) + pos.y + 0.5) * g));
      const engine::Vector3 v = cam->WorldToViewport(centre);
      // The margins beyond 0 to 1 keep cells whose centre is just off screen while part of their
      // area may still show.
      const bool seen = v.x >= -0.2f && v.x <= 1.2f && v.y >= -0.2f && v.y <= 1.1f;
      if (seen) {
        if (first < 0) first = i;
        last = i;
      } else if (first >= 0) {
        // Visible columns are stored as one unbroken run, so the scan ends at the first miss after
        // a hit.
        break;
      }
    }
    if (first >= 0) m_windows[sy] = {first, last};
  }
}

// Row windows hold inclusive offsets from m_curPos, not map cells. With m_curPos.x 10 and a window
// of {4, 12}, cells 14 to 22 of that row are visible.
bool TerrainMapCull::IsPosVisible(GridCoord pos) const {
  const int64_t rx = int64_t{pos.x} - m_curPos.x, ry = int64_t{pos.y} - m_curPos.y;
  if (rx < 0 || ry < 0 || rx >= m_config->cullDim.x || ry >= static_cast<int64_t>(m_windows.size())) return false;
  const auto [start, end] = m_windows[static_cast<size_t>(ry)];
  return start < end && start <= rx && rx <= end;
}

bool TerrainMapCull::IsRectVisible(const GridRect& rect) const {
  const int64_t a = int64_t{rect.x} - m_curPos.x, b = int64_t{rect.y} - m_curPos.y;
  // The rectangle grows by two cells on its high sides. With m_curPos.x 5, a rectangle at x 10 of
  // width 3 gives a = 5 and c = 5, so it is visible in a row whose start is below 10 and whose end
  // is above 5.
  const int64_t c = int64_t{rect.width} + 2, n = int64_t{rect.height} + 2;
  const int64_t rows = static_cast<int64_t>(m_windows.size());
  for (int64_t r = std::max<int64_t>(b, 0); r < b + n && r < rows; ++r) {
    const auto [start, end] = m_windows[static_cast<size_t>(r)];
    if (a < end && a + c > start && start < end) return true;
  }
  return false;
}

// ---- grid layer ----

void TerrainMapLayerGrid::Init(TerrainMap& worldMap) {
  TerrainMapLayer::Init(worldMap);
  const TerrainMapConfig& c = worldMap.config();
  // The cull object keeps the address of the config, so the map's config has to outlive it.
  m_cull = std::make_unique<TerrainMapCull>(worldMap.cam(), &c);
  const size_t cx = static_cast<size_t>(std::max(c.cullDim.x, 0)), cy = static_cast<size_t>(std::max(c.cullDim.y, 0));
  // A row of cells has one more corner than cells, hence the + 1. Here -1 means that the corner
  // has no vertex yet; in m_gridVisibleMap it means that the cell's availability has not been
  // looked up.
  m_gridIndexMap.assign((cx + 1) * (cy + 1), -1);
  m_gridVisibleMap.assign(cx * cy, -1);
  m_vertices.reserve((cx + 1) * (cy + 1));
  m_uvs.reserve((cx + 1) * (cy + 1));
  m_color.reserve((cx + 1) * (cy + 1));
  m_triangles.reserve(cx * cy * 6);
}

void TerrainMapLayerGrid::Clear() {
  TerrainMapLayer::Clear();
  m_vertices.clear();
  m_uvs.clear();
  m_color.clear();
  m_triangles.clear();
  std::fill(m_gridIndexMap.begin(), m_gridIndexMap.end(), -1);
  std::fill(m_gridVisibleMap.begin(), m_gridVisibleMap.end(), int8_t{-1});
  // Has to restart together with m_vertices, since the counter is handed out as the index of the
  // next vertex pushed.
  m_indexCounter = 0;
}

void TerrainMapLayerGrid::DoMoveTo(GridCoord pos) {
  TerrainMapLayer::DoMoveTo(pos);
  // Refresh queries the cull windows, so they must be computed for the new position first.
  if (m_cull) m_cull->Update(pos);
  Refresh();
}

void TerrainMapLayerGrid::Show(bool show, float fadeInTime, float showTime, float fadeOutTime) {
  if (show) {
    // OnStep reads this field when the show time runs out, so the automatic fade uses the caller's
    // duration.
    defaultFadeoutTime = fadeOutTime;
    FadeIn(fadeInTime, showTime);
  } else {
    FadeOut(fadeOutTime);
  }
}

// Returns the vertex index of a window corner and creates the vertex on first use, so that
// neighbouring cells share it. With cullDim.x 20, corner (3, 2) has the key 3 + 2 * 21 = 45. gx
// may reach cullDim.x and gy may reach cullDim.y, both inclusive.
int32_t TerrainMapLayerGrid::AddVertex(int32_t gx, int32_t gy) {
  const TerrainMap& map = *m_worldMap;
  const TerrainMapConfig& c = map.config();
  const size_t key = static_cast<size_t>(gx) + static_cast<size_t>(gy) * static_cast<size_t>(c.cullDim.x + 1);
  if (m_gridIndexMap[key] >= 0) return m_gridIndexMap[key];
  const int64_t wx = int64_t{gx} + m_gpos.x, wy = int64_t{gy} + m_gpos.y;
  const float a = static_cast<float>(static_cast<double>(wx) * c.gridSize);
  const float b = static_cast<float>(static_cast<double>(wy) * c.gridSize);
  const float h = map.GetHeight({a, b});
  m_vertices.push_back(engine::Vector3(a, h, b) - m_position);
  m_uvs.emplace_back(static_cast<float>(gx), static_cast<float>(gy));
  m_color.push_back(map.GetGirdValueColor(Saturate(wx), Saturate(wy)));
  m_gridIndexMap[key] = m_indexCounter;
  return m_indexCounter++;
}

void TerrainMapLayerGrid::Refresh() {
  TerrainMap* map = m_worldMap.get();
  if (!map || !m_mesh || !m_cull || !enabled() || !owner().activeInTree()) return;
  const TerrainMapConfig& c = map->config();
  for (int32_t i = 0; i < c.cullDim.y; ++i)
    for (int32_t j = 0; j < c.cullDim.x; ++j) {
      const int64_t x = int64_t{m_gpos.x} + j, y = int64_t{m_gpos.y} + i;
      // Goto places the window start a full cullDim below the target cell, so near the low edge of
      // the map it can be negative.
      if (x < 0 || y < 0 || x >= c.gridDim.x || y >= c.gridDim.y) continue;
      const GridCoord cell{static_cast<int32_t>(x), static_cast<int32_t>(y)};
      if (!m_cull->IsPosVisible(cell)) continue;
      int8_t& seen = m_gridVisibleMap[static_cast<size_t>(j) + static_cast<size_t>(i) * static_cast<size_t>(c.cullDim.x)];
      if (seen < 0) seen = map->IsGridAvailable(cell) ? 1 : 0;
      if (!seen) continue;
      const int32_t p00 = AddVertex(j, i), p10 = AddVertex(j + 1, i);
      const int32_t p01 = AddVertex(j, i + 1), p11 = AddVertex(j + 1, i + 1);
      // Both triangles share the edge p01 to p10 and wind the same way, clockwise when x points
      // right and z points up.
      for (int32_t v : {p00, p01, p10, p10, p01, p11}) m_triangles.push_back(v);
    }
  m_mesh->vertices.assign(m_vertices.begin(), m_vertices.end());
  m_mesh->uv0.assign(m_uvs.begin(), m_uvs.end());
  m_mesh->colors.assign(m_color.begin(), m_color.end());
  m_mesh->CopyTriangles(m_triangles, 0);
}

// ---- terrain layer ----

void TerrainMapLayerTerrain::Describe(engine::TypeBuilder<TerrainMapLayerTerrain>& t) {
  t.Field("m_sliceCount", &TerrainMapLayerTerrain::m_sliceCount);
}

void TerrainMapLayerTerrain::Init(TerrainMap& worldMap) {
  TerrainMapLayer::Init(worldMap);
  if (!m_mesh) return;
  if (m_sliceCount < 1) m_sliceCount = 1;
  const GridDim window = worldMap.config().cullDim + 1;
  // Covers one cell more than the window, each cell split into m_sliceCount parts: cullDim.x 20
  // with 2 slices gives 42 quads and 43 vertices per row.
  m_sliceDim = {Saturate(int64_t{std::max(window.x, 0)} * m_sliceCount), Saturate(int64_t{std::max(window.y, 0)} * m_sliceCount)};
  const size_t w = static_cast<size_t>(m_sliceDim.x) + 1, h = static_cast<size_t>(m_sliceDim.y) + 1;
  m_vertices.assign(w * h, engine::Vector3());
  m_uvs.assign(w * h, engine::Vector2());
  m_triangles.clear();
  m_triangles.reserve(static_cast<size_t>(m_sliceDim.x) * static_cast<size_t>(m_sliceDim.y) * 6);
  for (int32_t j = 0; j < m_sliceDim.y; ++j)
    for (int32_t k = 0; k < m_sliceDim.x; ++k) {
      // Rows follow one another, in the same order in which Refresh writes the vertices. With W
      // 43, j 1 and k 0, d is 43 and the triangles are 43, 86, 44 and 44, 86, 87.
      const int32_t W = m_sliceDim.x + 1, d = j * W + k;
      for (int32_t v : {d, d + W, d + 1, d + 1, d + W, d + W + 1}) m_triangles.push_back(v);
    }
  m_mesh->vertices = m_vertices;
  m_mesh->uv0 = m_uvs;
  m_mesh->SetTriangles(m_triangles, 0);
}

void TerrainMapLayerTerrain::DoMoveTo(GridCoord pos) {
  TerrainMapLayer::DoMoveTo(pos);
  Refresh();
}

void TerrainMapLayerTerrain::Refresh() {
  TerrainMap* map = m_worldMap.get();
  if (!map || !m_mesh) return;
  const double s = static_cast<double>(map->config().gridSize) / m_sliceCount;
  const int32_t W = m_sliceDim.x + 1;
  for (int32_t i = 0; i <= m_sliceDim.y; ++i)
    for (int32_t j = 0; j <= m_sliceDim.x; ++j) {
      // Counted in slices from the map's origin, so the sample points stay on a fixed lattice as
      // the window moves. With gridSize 1, 2 slices, m_gpos.x 5 and j 3, wx is 0.5 * (10 + 3) =
      // 6.5.
      const float wx = static_cast<float>(s * (static_cast<double>(m_sliceCount) * m_gpos.x + j));
      const float wz = static_cast<float>(s * (static_cast<double>(m_sliceCount) * m_gpos.y + i));
      const float h = map->GetHeight({wx, wz});
      const size_t k = static_cast<size_t>(i) * static_cast<size_t>(W) + static_cast<size_t>(j);
      m_vertices[k] = {wx - m_position.x, h - m_position.y, wz - m_position.z};
      // World coordinates as uvs keep a texture fixed to the ground while the window slides over
      // it.
      m_uvs[k] = {wx, wz};
    }
  m_mesh->vertices.assign(m_vertices.begin(), m_vertices.end());
  m_mesh->uv0.assign(m_uvs.begin(), m_uvs.end());
  m_mesh->RecalculateBounds();
}

// ---- driver ----

void TerrainMap::Describe(engine::TypeBuilder<TerrainMap>& t) {
  t.Field("layers", &TerrainMap::layers)
      .Field("m_terrain", &TerrainMap::m_terrain)
      .Field("m_baseArea", &TerrainMap::m_baseArea)
      .Field("m_camera", &TerrainMap::m_camera);
}

void TerrainMap::OnStarted() {
  if (!inited_) Init(500, 500, 1, 20, 20, 0.1f);
}

// Order matters here: camera and config are set before the layers, as the grid layer's Init reads
// both, and the palette is filled before SetGridValueColor, which ignores an index outside it.
// Negative dimensions become 0, and a grid size that is not positive and finite becomes 1.
void TerrainMap::Init(int32_t w, int32_t h, float gridSize, int32_t cullW, int32_t cullH, float elevation) {
  inited_ = true;
  if (!m_camera) m_camera = engine::Ref<engine::Camera>(engine::Camera::Main());
  m_config = TerrainMapConfig();
  m_config.gridSize = gridSize > 0 && std::isfinite(gridSize) ? gridSize : 1;
  m_config.gridDim = {std::max(w, 0), std::max(h, 0)};
  m_config.cullDim = {std::max(cullW, 0), std::max(cullH, 0)};
  m_config.elevation = elevation;
  m_config.Init();
  for (auto& l : layers)
    if (TerrainMapLayer* layer = l.get()) layer->Init(*this);
  m_gridPalette.assign(kPaletteSize, engine::Color::white);
  m_gridPalette[0] = engine::Color::red;
  SetGridValueColor(1, engine::Color::red);
  SetGridValue(3, 3, 1);
  if (TerrainMapArmyBaseAreaMgr* bases = m_baseArea.get()) bases->SetGridSize(m_config.gridSize);
}

// Goto subtracts a whole cullDim, so adding half a window here puts the point near the middle.
// With gridSize 1, cullDim.x 20 and x 100, Goto receives 109.5; if that lies in cell 109, the
// window covers cells 89 to 108.
bool TerrainMap::GotoCenter(float x, float y) {
  const double g = m_config.gridSize;
  return Goto(static_cast<float>(x + g * (m_config.cullDim.x - 1) * 0.5), static_cast<float>(y + g * (m_config.cullDim.y - 1) * 0.5));
}

bool TerrainMap::Goto(engine::Vector2 pos, bool force) {
  const GridCoord cell = m_config.PosToGPos(pos);
  const GridCoord min{Saturate(int64_t{cell.x} - m_config.cullDim.x), Saturate(int64_t{cell.y} - m_config.cullDim.y)};
  // A move that stays within the same cell changes nothing, not even the transform, unless force
  // is set.
  if (!force && min == m_curPos) return false;
  m_curPos = min;
  transform().SetLocalPosition({pos.x, 0, pos.y});
  MarkDirty();
  return true;
}

// Goto and the fades only set the flag, so several of them between two calls cost a single
// rebuild.
bool TerrainMap::MoveLayersIfDirty() {
  if (!m_isPosDirty) return false;
  for (auto& l : layers)
    if (TerrainMapLayer* layer = l.get()) layer->MoveTo(m_curPos);
  m_isPosDirty = false;
  return true;
}

// Neither checks the range nor marks the map dirty; the grid layer picks the change up when it is
// next moved.
void TerrainMap::SetGridValid(int32_t x, int32_t y, bool valid) { m_gridValidMap[Key(x, y)] = valid; }

void TerrainMap::SetGridValidBatch(int32_t x, int32_t y, int32_t w, int32_t h, bool valid) {
  // The 64-bit counters let x + w pass the 32-bit limit without overflow. A size of zero or less
  // writes nothing.
  for (int64_t i = x; i < int64_t{x} + w; ++i)
    for (int64_t j = y; j < int64_t{y} + h; ++j) m_gridValidMap[Key(i, j)] = valid;
}

bool TerrainMap::IsGridValid(int32_t x, int32_t y) const {
  auto it = m_gridValidMap.find(Key(x, y));
  // A cell that was never set counts as valid, so only exceptions need to be stored.
  return it == m_gridValidMap.end() || it->second;
}

// One invalid cell fails the whole rectangle, while an empty rectangle passes. Map bounds are not
// tested here, unlike in IsGridAvailable.
bool TerrainMap::IsGridValidBatch(int32_t x, int32_t y, int32_t w, int32_t h) const {
  for (int64_t i = x; i < int64_t{x} + w; ++i)
    for (int64_t j = y; j < int64_t{y} + h; ++j) {
      auto it = m_gridValidMap.find(Key(i, j));
      if (it != m_gridValidMap.end() && !it->second) return false;
    }
  return true;
}

bool TerrainMap::IsGridAvailable(int32_t x, int32_t y) const {
  return !m_config.IsOutOfRange(GridCoord{x, y}) && IsGridValid(x, y);
}

void TerrainMap::SetGridValue(int32_t x, int32_t y, uint8_t b) { m_gridValueMap[Key(x, y)] = b; }

void TerrainMap::SetGridValueBatch(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t b) {
  for (int64_t i = x; i < int64_t{x} + w; ++i)
    for (int64_t j = y; j < int64_t{y} + h; ++j) m_gridValueMap[Key(i, j)] = b;
}

uint8_t TerrainMap::GetGridValue(int32_t x, int32_t y) const {
  auto it = m_gridValueMap.find(Key(x, y));
  // 255 is the answer for a cell without a value, so a stored 255 cannot be told apart from it.
  return it == m_gridValueMap.end() ? 255 : it->second;
}

void TerrainMap::SetGridValueColor(int32_t b, engine::Color clr) {
  if (b >= 0 && static_cast<size_t>(b) < m_gridPalette.size()) m_gridPalette[static_cast<size_t>(b)] = clr;
}

engine::Color TerrainMap::GetGirdValueColor(int32_t b) const {
  return b >= 0 && static_cast<size_t>(b) < m_gridPalette.size() ? m_gridPalette[static_cast<size_t>(b)] : engine::Color::white;
}

float TerrainMap::GetLayerRatio(int32_t x, int32_t y, int32_t layer) const {
  const TerrainMapLayerTerrain* t = m_terrain.get();
  return t ? t->GetLayerRatio(x, y, layer) : 0;
}

bool TerrainMap::IsArmyBaseValid(int32_t unitId, int32_t x, int32_t y, int32_t w, int32_t h, int32_t s) const {
  const TerrainMapArmyBaseAreaMgr* bases = m_baseArea.get();
  // Without a base area component there is nothing to collide with, so any placement is accepted.
  return !bases || bases->IsArmyBaseValid(unitId, x, y, w, h, s);
}

// ---- debug follower ----

void PlayerFollow::Describe(engine::TypeBuilder<PlayerFollow>& t) {
  t.Field("wordmap", &PlayerFollow::wordmap).Field("camera", &PlayerFollow::camera);
}

// Finds where the rays through the middle of the top and bottom screen edges hit the ground and
// centres the window between the two hits. Hits at z 40 and z 10 give a centre of z 25.
void PlayerFollow::OnStep() {
  const engine::Input& input = engine::World::Current().input();
  const float x = input.GetKey(engine::KeyCode::A) ? -1.0f : input.GetKey(engine::KeyCode::D) ? 1.0f : 0.0f;
  const float z = input.GetKey(engine::KeyCode::W) ? 1.0f : input.GetKey(engine::KeyCode::S) ? -1.0f : 0.0f;
  transform().SetPosition(transform().position() + engine::Vector3(x, 0, z));
  if (!camera) camera = engine::Ref<engine::Camera>(engine::Camera::Main());
  engine::Camera* cam = camera.get();
  TerrainMap* map = wordmap.get();
  if (!cam || !map) return;
  const engine::Plane ground(map->transform().up(), map->transform().position());
  const engine::Rect px = cam->pixelRect();
  float sumX = 0, sumZ = 0;
  for (float vy : {1.0f, 0.0f}) {
    const engine::Ray ray = cam->ScreenRay({px.x + px.width * 0.5f, px.y + px.height * vy});
    float d = 0;
    // A view edge that never meets the ground leaves the window where it is.
    if (!ground.Intersect(ray, d)) return;
    const engine::Vector3 hit = ray.GetPoint(d);
    sumX += hit.x;
    sumZ += hit.z;
  }
  map->GotoCenter(sumX / 2, sumZ / 2);
}

void RegisterTerrainMapTypes(engine::TypeRegistry& registry) {
  registry.Add<TerrainMapInfo>();
  registry.Add<TerrainMapData>();
  registry.Add<TerrainMapTool>();
  registry.Add<TerrainMapBlock>();
  registry.Add<TerrainMapLayerPlant>();
  registry.Add<TerrainMapArmyBaseAreaMgr>();
  registry.Add<TerrainMapLayer>();
  registry.Add<TerrainMapLayerGrid>();
  registry.Add<TerrainMapLayerTerrain>();
  registry.Add<TerrainMap>();
  registry.Add<PlayerFollow>();
}

}  // namespace Tolvane
