/*
 * Shows the parts of a map near its centre: PrefabsLayer spawns pooled templates, InstanceLayer
 * switches ready-made objects on and off, and GridLayer rebuilds a mesh of the visible cells. The
 * first two put their rectangles in a quad tree at Init, keyed by list index. UpdatePosition then
 * moves a double window, and when the inner window leaves the outer one, Refresh drops what no
 * longer touches the outer window and adds what the tree finds there. GridLayer has no tree and
 * compares the window's corner cell instead.
 */
#include "world/map_layers.h"

#include <cmath>
#include <vector>

#include "engine/math/quaternion.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/world.h"
#include "world/grid_util.h"
#include "world/list_pool.h"

namespace Tolvane {
namespace TerrainMap1 {

namespace {
// The window set-up the windowed layers share: nothing shown until the first real centre.
std::unique_ptr<QuadTree> SetUpWindows(const MapLayer& layer, DoubleBuffer& buffer) {
  std::shared_ptr<MapConfigSo> config = layer.GetConfig();
  const engine::Int2 cull = config ? config->cullGSize : engine::Int2(0, 0);
  // The outer window has two cells of slack on each side, half of the 4 added here, so small moves
  // of the centre cost no refresh. The far-off start centre makes the first real one fall outside
  // it.
  buffer.Init(cull, {cull.x + 4, cull.y + 4}, {-999999, -999999});
  const engine::Int2 size = config ? config->mapGSize : engine::Int2(0, 0);
  return std::make_unique<QuadTree>(QuadTree::DepthFor(size), RectInt(0, 0, size.x, size.y));
}
}  // namespace

RectInt PrefabsLayer::Footprint(const MapPrefabsInfoSo::Prefab& p) {
  // The difference in float, as the placements were authored; the conversion saturates.
  const float x = p.pos.x - p.offset.x, z = p.pos.z - p.offset.y;
  return {FloorToInt32(x), FloorToInt32(z), p.cols, p.rows};
}

void PrefabsLayer::Init(WorldMap& worldMap) {
  m_OriginInfo = worldMap.prefabInfo.shared();
  m_InstancePool = engine::Ref<pool::SpawnPool>(&pool::PoolManager::Create(kPoolName));
  MapLayer::Init(worldMap);
  m_QuadTree = SetUpWindows(*this, m_DoubleBuffer);
  if (!m_OriginInfo) return;
  for (size_t k = 0; k < m_OriginInfo->plants.size(); ++k) {
    const RectInt r = Footprint(m_OriginInfo->plants[k]);
    // The key is the index into plants, which AddInstance uses to look the placement up again, so
    // the list must keep its order while the tree is in use.
    m_QuadTree->Insert(static_cast<int32_t>(k), r.min(), r.width, r.height);
  }
}

void PrefabsLayer::UpdatePosition() {
  MapLayer::UpdatePosition();
  // The tree is null before Init and after OnDestroyed, and the window then stays put. Otherwise
  // the inner window moves on each call, but true comes back only when the outer one had to
  // follow.
  if (m_QuadTree && m_DoubleBuffer.UpdateInnerPos(m_CenterGPos)) Refresh(m_DoubleBuffer.GetOuter());
}

void PrefabsLayer::Refresh(const RectInt& window) {
  std::vector<int32_t>* gone = ListPool<int32_t>::Get();
  // Erasing from m_IndexRectMap inside this loop would invalidate its iterator, so the keys are
  // collected first.
  for (const auto& [key, rect] : m_IndexRectMap)
    if (!RectIntUtil::ContainOrOverlap(window, rect)) gone->push_back(key);
  for (int32_t key : *gone) {
    RemoveInstance(key);
    m_IndexRectMap.erase(key);
  }
  ListPool<int32_t>::Release(gone);

  std::vector<int32_t>* found = ListPool<int32_t>::Get();
  m_QuadTree->Search(window, *found);
  // Search returns each key once in ascending order, so this walk spawns the highest index first.
  // It tests m_InstanceMap, not m_IndexRectMap, so a plant whose spawn failed is tried again at
  // each refresh that finds it.
  for (auto it = found->rbegin(); it != found->rend(); ++it)
    if (!m_InstanceMap.count(*it)) AddInstance(*it);
  ListPool<int32_t>::Release(found);
}

void PrefabsLayer::AddInstance(int32_t k) {
  if (!m_OriginInfo || k < 0 || static_cast<size_t>(k) >= m_OriginInfo->plants.size()) return;
  const MapPrefabsInfoSo::Prefab& p = m_OriginInfo->plants[static_cast<size_t>(k)];
  // Known even when its template cannot be made, so that it leaves by its rectangle as well.
  m_IndexRectMap[k] = Footprint(p);
  pool::SpawnPool* pool = m_InstancePool.get();
  if (!pool || p.prefab.empty()) return;
  if (!pool->HasTemplate(p.prefab)) {
    auto tmpl = engine::World::Current().resources().Load<engine::TemplateAsset>(p.prefab, engine::AssetKind::Template);
    pool::TemplatePoolSettings settings;
    settings.name = p.prefab;
    settings.asset = tmpl;
    if (!tmpl || !pool->CreateTemplatePool(settings)) return;
  }
  engine::Transform* t = pool->Spawn(p.prefab);
  if (!t) return;
  t->SetPositionAndRotation(p.pos, engine::Quaternion::Euler(p.angle));
  t->SetLocalScale(p.scale);
  m_InstanceMap[k] = MapPlantInstance{k, engine::Ref<engine::SceneObject>(&t->owner())};
}

// Leaves m_IndexRectMap to the caller. A key without an instance is fine here: a plant that failed
// to spawn still has a rectangle and comes through this way.
void PrefabsLayer::RemoveInstance(int32_t k) {
  auto it = m_InstanceMap.find(k);
  if (it == m_InstanceMap.end()) return;
  engine::SceneObject* o = it->second.instance.get();
  m_InstanceMap.erase(it);
  if (o && m_InstancePool) m_InstancePool->Despawn(&o->transform());
}

std::set<int32_t> PrefabsLayer::SpawnedKeys() const {
  std::set<int32_t> out;
  for (const auto& entry : m_InstanceMap) out.insert(entry.first);
  return out;
}

void PrefabsLayer::OnDestroyed() {
  if (pool::SpawnPool* pool = m_InstancePool.get())
    for (auto& entry : m_InstanceMap)
      if (engine::SceneObject* o = entry.second.instance.get()) pool->Despawn(&o->transform());
  m_InstanceMap.clear();
  m_InstancePool = {};
  m_OriginInfo.reset();
  m_QuadTree.reset();
  m_IndexRectMap.clear();
  MapLayer::OnDestroyed();
}

void InstanceLayer::Describe(engine::TypeBuilder<InstanceLayer>& t) {
  t.Field("sceneObjects", &InstanceLayer::sceneObjects).Field("rects", &InstanceLayer::rects);
}

void InstanceLayer::Init(WorldMap& worldMap) {
  MapLayer::Init(worldMap);
  for (auto& o : sceneObjects)
    if (engine::SceneObject* so = o.get()) so->SetActive(false);
  m_QuadTree = SetUpWindows(*this, m_DoubleBuffer);
  // The two lists are parallel: rects[k] belongs to sceneObjects[k]. When their lengths differ the
  // tree stays empty, so the objects hidden above stay hidden.
  if (rects.empty() || rects.size() != sceneObjects.size()) return;
  for (size_t k = 0; k < rects.size(); ++k)
    m_QuadTree->Insert(static_cast<int32_t>(k), rects[k].min(), rects[k].width, rects[k].height);
}

void InstanceLayer::UpdatePosition() {
  MapLayer::UpdatePosition();
  if (m_QuadTree && m_DoubleBuffer.UpdateInnerPos(m_CenterGPos)) Refresh(m_DoubleBuffer.GetOuter());
}

void InstanceLayer::SetObjectActive(int32_t k, bool active) {
  if (k < 0 || static_cast<size_t>(k) >= sceneObjects.size()) return;
  if (engine::SceneObject* so = sceneObjects[static_cast<size_t>(k)].get()) so->SetActive(active);
}

void InstanceLayer::Refresh(const RectInt& window) {
  std::vector<int32_t>* gone = ListPool<int32_t>::Get();
  for (const auto& [key, rect] : m_IndexRectMap)
    if (!RectIntUtil::ContainOrOverlap(window, rect)) gone->push_back(key);
  for (int32_t key : *gone) {
    SetObjectActive(key, false);
    m_IndexRectMap.erase(key);
  }
  ListPool<int32_t>::Release(gone);

  std::vector<int32_t>* found = ListPool<int32_t>::Get();
  m_QuadTree->Search(window, *found);
  for (auto it = found->rbegin(); it != found->rend(); ++it)
    if (!m_IndexRectMap.count(*it) && static_cast<size_t>(*it) < rects.size()) {
      // m_IndexRectMap doubles as the record of what is shown, so SetActive is called only when an
      // object enters or leaves the window.
      m_IndexRectMap[*it] = rects[static_cast<size_t>(*it)];
      SetObjectActive(*it, true);
    }
  ListPool<int32_t>::Release(found);
}

std::set<int32_t> InstanceLayer::ActiveKeys() const {
  std::set<int32_t> out;
  for (const auto& entry : m_IndexRectMap) out.insert(entry.first);
  return out;
}

void InstanceLayer::OnDestroyed() {
  sceneObjects.clear();
  rects.clear();
  m_QuadTree.reset();
  m_IndexRectMap.clear();
  MapLayer::OnDestroyed();
}

}  // namespace TerrainMap1

void GridLayer::OnCreated() {
  auto* filter = owner().GetComponent<engine::MeshFilter>();
  if (!filter) return;
  m_MeshFilter = engine::Ref<engine::MeshFilter>(filter);
  m_Mesh = filter->mesh();
  if (!m_Mesh) {
    m_Mesh = std::make_shared<engine::Mesh>("KingdomGrid");
    filter->SetMesh(m_Mesh);
  }
  m_Mesh->MarkDynamic();
}

void GridLayer::UpdatePosition() {
  MapLayer::UpdatePosition();
  // While the layer is off, m_LastGPos keeps its old value, so the first update after it comes
  // back on still sees the move.
  if (m_Mesh && enabled() && owner().activeInTree()) Rebuild();
}

bool GridLayer::Rebuild() {
  WorldMap* map = m_WorldMap.get();
  std::shared_ptr<MapConfigSo> config = GetConfig();
  if (!map || !config || !m_Mesh) return false;
  const engine::Int2 m = map->MinGPos();
  // m_Inited covers the first call, when the corner could happen to equal the initial m_LastGPos.
  if (m_Inited && m == m_LastGPos) return false;
  m_Inited = true;
  m_LastGPos = m;
  m_indexCounter = 0;
  m_vertices.clear();
  m_uvs.clear();
  m_triangles.clear();
  const float g = config->gridSize;
  const float h = config->floorHeight;
  auto vertex = [&](int32_t u, int32_t v) {
    // In 64 bits and then float: a window near the int32 limits does not wrap.
    m_vertices.emplace_back(g * static_cast<float>(int64_t{u} + m.x), h, g * static_cast<float>(int64_t{v} + m.y));
    m_uvs.emplace_back(static_cast<float>(u), static_cast<float>(v));
  };
  for (int32_t gy = 0; gy < config->cullGSize.y; ++gy)
    for (int32_t gx = 0; gx < config->cullGSize.x; ++gx) {
      const int64_t cx = int64_t{m.x} + gx, cy = int64_t{m.y} + gy;
      // With m.x = -2, columns gx 0 and 1 lie off the map and are skipped, so the mesh may hold
      // fewer cells than the window, or none.
      if (cx < 0 || cy < 0 || cx >= config->mapGSize.x || cy >= config->mapGSize.y) continue;
      const int32_t a = m_indexCounter;
      vertex(gx, gy);
      vertex(gx + 1, gy);
      vertex(gx, gy + 1);
      vertex(gx + 1, gy + 1);
      m_indexCounter += 4;
      // Cells share no vertices, so each adds its own four from a. For a = 4 the triangles are 4,
      // 6, 5 and 5, 6, 7, both wound the same way.
      for (int32_t i : {a, a + 2, a + 1, a + 1, a + 2, a + 3}) m_triangles.push_back(i);
    }
  m_Mesh->Clear();
  m_Mesh->vertices.assign(m_vertices.begin(), m_vertices.end());
  m_Mesh->uv0.assign(m_uvs.begin(), m_uvs.end());
  m_Mesh->CopyTriangles(m_triangles, 0);
  m_Mesh->RecalculateBounds();
  ++builds_;
  return true;
}

void GridLayer::OnDestroyed() {
  m_MeshFilter = {};
  m_Mesh.reset();
  m_vertices.clear();
  m_uvs.clear();
  m_triangles.clear();
  MapLayer::OnDestroyed();
}

}  // namespace Tolvane
