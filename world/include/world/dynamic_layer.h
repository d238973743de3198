#pragma once
// The ground and plant layers: placements streamed in and out of a named object pool around the
// driver's centre. Whenever the outer window moves, placements whose footprint rectangle no
// longer touches it go (overwritten or empty footprints too) and those the quadtree finds for
// it come; plant cells can be disabled so that plants on them stay hidden.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "platform_pool/pool.h"
#include "world/map_data.h"
#include "world/quad_tree.h"
#include "world/rect_int.h"
#include "world/world_map.h"

namespace Tolvane {
namespace TerrainMap1 {

class DynamicLayer : public MapLayer {
  ENGINE_COMPONENT(DynamicLayer, "TerrainMap1.DynamicLayer", MapLayer)

 public:
  using Cell = std::pair<int32_t, int32_t>;
  static void Describe(engine::TypeBuilder<DynamicLayer>&) {}

  void Init(WorldMap& worldMap) override;
  void UpdatePosition() override;

  // Keys of the placements with an instance, ascending.
  std::set<int32_t> SpawnedKeys() const;
  const std::map<int32_t, MapPlantInstance>& instances() const { return m_InstanceMap; }
  const RectInt& outerWindow() const { return m_DoubleBuffer.GetOuter(); }

 protected:
  // The subclass's placements and pool, set before the shared set-up.
  void SetUp(WorldMap& worldMap, std::shared_ptr<MapPlantsInfoSo> info, const std::string& poolName);
  virtual void SetPosIndexMapWithAddInstance(int32_t plantIdx, engine::Int2 gpos);
  void Refresh(const RectInt& window);
  // Maps the placement's occupied cells; true when one of them is disabled.
  bool MapCells(int32_t k, engine::Int2 gpos, const std::set<Cell>* disabled);
  void AddInstance(int32_t k);
  void RemoveInstance(int32_t k);
  void OnDestroyed() override;

  std::shared_ptr<MapPlantsInfoSo> m_OriginInfo;
  engine::Ref<pool::SpawnPool> m_InstancePool;
  DoubleBuffer m_DoubleBuffer;
  std::unique_ptr<QuadTree> m_QuadTree;
  std::map<Cell, int32_t> m_gposIndexMap;
  std::map<int32_t, RectInt> m_IndexRectMap;
  std::map<int32_t, MapPlantInstance> m_InstanceMap;
};

class GroundLayer final : public DynamicLayer {
  ENGINE_COMPONENT(GroundLayer, "TerrainMap1.GroundLayer", DynamicLayer)
 public:
  static constexpr const char* kPoolName = "__KingdomGroundLayerPools";
  static void Describe(engine::TypeBuilder<GroundLayer>&) {}
  void Init(WorldMap& worldMap) override { SetUp(worldMap, worldMap.groundInfo, kPoolName); }
};

class PlantLayer final : public DynamicLayer {
  ENGINE_COMPONENT(PlantLayer, "TerrainMap1.PlantLayer", DynamicLayer)
 public:
  static constexpr const char* kPoolName = "__KingdomPlantLayerPools";
  static void Describe(engine::TypeBuilder<PlantLayer>&) {}
  void Init(WorldMap& worldMap) override { SetUp(worldMap, worldMap.plantInfo, kPoolName); }

  void DisablePlant(int32_t gx, int32_t gy, int32_t gw, int32_t gh);
  void EnablePlant(int32_t gx, int32_t gy, int32_t gw, int32_t gh);
  bool IsDisabled(int32_t gx, int32_t gy) const { return m_DisabledMap.count({gx, gy}) != 0; }

 protected:
  void SetPosIndexMapWithAddInstance(int32_t plantIdx, engine::Int2 gpos) override;
  void OnDestroyed() override;

 private:
  std::set<Cell> m_DisabledMap;
};

}  // namespace TerrainMap1
}  // namespace Tolvane
