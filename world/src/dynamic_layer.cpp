/*
 * Keeps pooled scene objects for the map placements whose rectangles touch a window around the map
 * centre. SetUp files the placements in a quadtree; UpdatePosition then calls Refresh whenever the
 * double buffer reports a new window, and Refresh drops what has left before adding what came in.
 * Known rectangles, cell owners and live instances sit in three separate maps, so a placement can
 * be known without being shown. PlantLayer relies on that: a set of disabled cells decides which
 * known placements get an instance.
 */
#include "world/dynamic_layer.h"

#include <algorithm>
#include <vector>

#include "engine/console.h"
#include "engine/math/quaternion.h"
#include "engine/transform.h"
#include "engine/world.h"
#include "world/grid_util.h"
#include "world/list_pool.h"

namespace Tolvane {
namespace TerrainMap1 {

namespace {
// Two lookups in a row, placement to asset index to asset, and null if either index is out of
// range. The pointer leads into info.assets, so it holds only while that vector is unchanged.
const MapPlantSo* KindOf(const MapPlantsInfoSo& info, int32_t k) {
  if (k < 0 || static_cast<size_t>(k) >= info.plants.size()) return nullptr;
  const int32_t a = info.plants[static_cast<size_t>(k)].assetIndex;
  if (a < 0 || static_cast<size_t>(a) >= info.assets.size()) return nullptr;
  return &info.assets[static_cast<size_t>(a)];
}
}  // namespace

void DynamicLayer::Init(WorldMap& worldMap) { MapLayer::Init(worldMap); }

void DynamicLayer::SetUp(WorldMap& worldMap, std::shared_ptr<MapPlantsInfoSo> info, const std::string& poolName) {
  m_OriginInfo = std::move(info);
  m_InstancePool = engine::Ref<pool::SpawnPool>(&pool::PoolManager::Create(poolName));
  MapLayer::Init(worldMap);
  std::shared_ptr<MapConfigSo> config = GetConfig();
  const engine::Int2 cull = config ? config->cullGSize : engine::Int2(0, 0);
  // The outer window is 4 cells larger than the cull size on both axes: a cull of 20 x 12 gives 24
  // x 16.
  m_DoubleBuffer.Init(cull, {cull.x + 4, cull.y + 4}, {-999999, -999999});
  const engine::Int2 size = config ? config->mapGSize : engine::Int2(0, 0);
  m_QuadTree = std::make_unique<QuadTree>(QuadTree::DepthFor(size), RectInt(0, 0, size.x, size.y));
  if (!m_OriginInfo) return;
  // The tree's key is the placement's index in plants, the same key the three maps use. Placements
  // whose kind can't be resolved are left out, so Refresh doesn't meet them.
  for (size_t k = 0; k < m_OriginInfo->plants.size(); ++k)
    if (const MapPlantSo* kind = KindOf(*m_OriginInfo, static_cast<int32_t>(k)))
      m_QuadTree->Insert(static_cast<int32_t>(k), m_OriginInfo->plants[k].gpos, kind->cols, kind->rows);
}

void DynamicLayer::UpdatePosition() {
  MapLayer::UpdatePosition();
  // The tree exists only between SetUp and OnDestroyed, so outside that span just the base update
  // runs.
  if (m_QuadTree && m_DoubleBuffer.UpdateInnerPos(m_CenterGPos)) Refresh(m_DoubleBuffer.GetOuter());
}

void DynamicLayer::Refresh(const RectInt& window) {
  // Leaving is decided per placement from its rectangle, so one whose cells were all
  // overwritten, or whose footprint is empty, still goes.
  std::vector<int32_t>* gone = ListPool<int32_t>::Get();
  // Keys are gathered first, because erasing from m_IndexRectMap inside this loop would invalidate
  // its iterator.
  for (const auto& [key, rect] : m_IndexRectMap)
    if (!RectIntUtil::ContainOrOverlap(window, rect)) gone->push_back(key);
  for (int32_t key : *gone) {
    RemoveInstance(key);
    const RectInt r = m_IndexRectMap[key];
    for (int32_t x = 0; x < r.width; ++x)
      for (int32_t y = 0; y < r.height; ++y) {
        auto it = m_gposIndexMap.find({r.x + x, r.y + y});
        // Footprints can overlap, and the later mapping takes the cell. If 7 was mapped over a
        // cell of 3, removing 3 must leave that cell to 7.
        if (it != m_gposIndexMap.end() && it->second == key) m_gposIndexMap.erase(it);
      }
    m_IndexRectMap.erase(key);
  }
  ListPool<int32_t>::Release(gone);

  std::vector<int32_t>* found = ListPool<int32_t>::Get();
  m_QuadTree->Search(window, *found);
  // Walked backwards, so among new placements that overlap, the one found first is mapped last and
  // owns the shared cells. Known placements are skipped and keep their instance.
  for (auto it = found->rbegin(); it != found->rend(); ++it)
    if (!m_IndexRectMap.count(*it))
      SetPosIndexMapWithAddInstance(*it, m_OriginInfo->plants[static_cast<size_t>(*it)].gpos);
  ListPool<int32_t>::Release(found);
}

// Records the rectangle and claims the filled cells for k. The result says only whether a filled
// cell is disabled: false also covers an unknown or inconsistent kind, and AddInstance makes its
// own check for the unknown one.
bool DynamicLayer::MapCells(int32_t k, engine::Int2 gpos, const std::set<Cell>* disabled) {
  const MapPlantSo* kind = KindOf(*m_OriginInfo, k);
  if (!kind) return false;
  // Stored before the consistency test, so a placement that claims no cells can still be found and
  // removed by Refresh.
  m_IndexRectMap[k] = RectInt(gpos.x, gpos.y, kind->cols, kind->rows);
  bool anyDisabled = false;
  if (!kind->Consistent()) return false;
  for (int32_t x = 0; x < kind->cols; ++x)
    for (int32_t y = 0; y < kind->rows; ++y) {
      if (kind->_IsEmpty(x, y)) continue;
      const Cell c{gpos.x + x, gpos.y + y};
      m_gposIndexMap[c] = k;
      if (disabled && disabled->count(c)) anyDisabled = true;
    }
  return anyDisabled;
}

void DynamicLayer::SetPosIndexMapWithAddInstance(int32_t k, engine::Int2 gpos) {
  MapCells(k, gpos, nullptr);
  AddInstance(k);
}

// Does nothing when k already has an instance, so callers may repeat the call freely.
void DynamicLayer::AddInstance(int32_t k) {
  const MapPlantSo* kind = KindOf(*m_OriginInfo, k);
  pool::SpawnPool* pool = m_InstancePool.get();
  if (!kind || !pool || m_InstanceMap.count(k)) return;
  // The template pool is made on the first use of a prefab. If loading fails no instance is
  // recorded, and a later call for k tries again.
  if (!pool->HasTemplate(kind->prefab)) {
    auto tmpl = engine::World::Current().resources().Load<engine::TemplateAsset>(kind->prefab, engine::AssetKind::Template);
    pool::TemplatePoolSettings settings;
    settings.name = kind->prefab;
    settings.asset = tmpl;
    if (!tmpl || !pool->CreateTemplatePool(settings)) return;
  }
  engine::Transform* t = pool->Spawn(kind->prefab);
  if (!t) return;
  const auto& p = m_OriginInfo->plants[static_cast<size_t>(k)];
  // A scale of 0 counts as 1; taken literally it would shrink the object to nothing.
  const float s = p.scale == 0 ? 1.0f : p.scale;
  t->SetPositionAndRotation(GridUtil::ToCenterWPos(static_cast<float>(p.gpos.x), static_cast<float>(p.gpos.y), kind->cols,
                                                   kind->rows),
                            engine::Quaternion::Euler(0, p.angleY, 0));
  t->SetLocalScale({s, s, s});
  m_InstanceMap[k] = MapPlantInstance{k, engine::Ref<engine::SceneObject>(&t->owner())};
}

// Gives back only the instance. The rectangle and cells stay mapped, which is how EnablePlant can
// find the placement again.
void DynamicLayer::RemoveInstance(int32_t k) {
  auto it = m_InstanceMap.find(k);
  if (it == m_InstanceMap.end()) return;
  engine::SceneObject* o = it->second.instance.get();
  m_InstanceMap.erase(it);
  if (o && m_InstancePool) m_InstancePool->Despawn(&o->transform());
}

std::set<int32_t> DynamicLayer::SpawnedKeys() const {
  std::set<int32_t> out;
  for (const auto& [k, v] : m_InstanceMap) out.insert(k);
  return out;
}

void DynamicLayer::OnDestroyed() {
  // Instances go back before the map and the pool reference are cleared, since both are needed to
  // reach them.
  if (pool::SpawnPool* pool = m_InstancePool.get())
    for (auto& [k, inst] : m_InstanceMap)
      if (engine::SceneObject* o = inst.instance.get()) pool->Despawn(&o->transform());
  m_InstanceMap.clear();
  m_InstancePool = {};
  m_OriginInfo.reset();
  m_QuadTree.reset();
  m_gposIndexMap.clear();
  m_IndexRectMap.clear();
  MapLayer::OnDestroyed();
}

void PlantLayer::SetPosIndexMapWithAddInstance(int32_t k, engine::Int2 gpos) {
  // A placement on a disabled cell is still known, only not shown.
  if (!MapCells(k, gpos, &m_DisabledMap)) AddInstance(k);
}

void PlantLayer::DisablePlant(int32_t gx, int32_t gy, int32_t gw, int32_t gh) {
  // The sum is taken in 64 bits so the end can't overflow: gx 2147483647 with gw 1 ends at
  // 2147483648 and the loop runs once. A zero or negative size covers no cells.
  for (int64_t x = gx; x < int64_t{gx} + gw; ++x)
    for (int64_t y = gy; y < int64_t{gy} + gh; ++y) {
      const Cell c{static_cast<int32_t>(x), static_cast<int32_t>(y)};
      if (!m_DisabledMap.insert(c).second) continue;
      auto it = m_gposIndexMap.find(c);
      if (it != m_gposIndexMap.end()) RemoveInstance(it->second);
    }
}

// Works in two passes: first all cells of the area are freed, then the placements on them are
// tested. Testing during the first pass would find a wide plant blocked by a cell about to be
// freed.
void PlantLayer::EnablePlant(int32_t gx, int32_t gy, int32_t gw, int32_t gh) {
  std::vector<int32_t>* keys = ListPool<int32_t>::Get();
  for (int64_t x = gx; x < int64_t{gx} + gw; ++x)
    for (int64_t y = gy; y < int64_t{gy} + gh; ++y) {
      const Cell c{static_cast<int32_t>(x), static_cast<int32_t>(y)};
      if (!m_DisabledMap.erase(c)) continue;
      auto it = m_gposIndexMap.find(c);
      if (it != m_gposIndexMap.end()) keys->push_back(it->second);
    }
  // A plant covering several freed cells was pushed once for each, so duplicates are removed
  // before the test.
  std::sort(keys->begin(), keys->end());
  keys->erase(std::unique(keys->begin(), keys->end()), keys->end());
  for (int32_t k : *keys) {
    const MapPlantSo* kind = KindOf(*m_OriginInfo, k);
    if (!kind || !kind->Consistent()) continue;
    const engine::Int2 gpos = m_OriginInfo->plants[static_cast<size_t>(k)].gpos;
    bool blocked = false;
    // The whole footprint counts, not just the freed area: a 2 x 1 plant on (4,4) and (5,4) stays
    // hidden if only (4,4) was enabled.
    for (int32_t x = 0; x < kind->cols && !blocked; ++x)
      for (int32_t y = 0; y < kind->rows && !blocked; ++y)
        if (!kind->_IsEmpty(x, y) && m_DisabledMap.count({gpos.x + x, gpos.y + y})) blocked = true;
    if (!blocked) AddInstance(k);
  }
  ListPool<int32_t>::Release(keys);
}

void PlantLayer::OnDestroyed() {
  m_DisabledMap.clear();
  DynamicLayer::OnDestroyed();
}

}  // namespace TerrainMap1
}  // namespace Tolvane
