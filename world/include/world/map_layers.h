#pragma once
// The kingdom map's other layers: placed objects streamed from a named pool, scene objects
// listed in the layer switched on and off, and a mesh of cell quads over the visible window.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/ref.h"
#include "engine/render.h"
#include "platform_pool/pool.h"
#include "world/map_data.h"
#include "world/quad_tree.h"
#include "world/rect_int.h"
#include "world/world_map.h"

namespace Tolvane {
namespace TerrainMap1 {

// Placed objects from the driver's prefabInfo: each record spawns its own template at its own
// position, rotation and scale while its footprint touches the outer window.
class PrefabsLayer final : public MapLayer {
  ENGINE_COMPONENT(PrefabsLayer, "TerrainMap1.PrefabsLayer", MapLayer)

 public:
  static constexpr const char* kPoolName = "__KingdomPrefabsLayerPools";
  static void Describe(engine::TypeBuilder<PrefabsLayer>&) {}

  void Init(WorldMap& worldMap) override;
  void UpdatePosition() override;

  // The footprint the record is found by: its min cell is floor(pos.x - offset.x),
  // floor(pos.z - offset.y).
  static RectInt Footprint(const MapPrefabsInfoSo::Prefab& p);
  std::set<int32_t> SpawnedKeys() const;
  const std::map<int32_t, MapPlantInstance>& instances() const { return m_InstanceMap; }
  const RectInt& outerWindow() const { return m_DoubleBuffer.GetOuter(); }

 protected:
  void OnDestroyed() override;

 private:
  void Refresh(const RectInt& window);
  void AddInstance(int32_t k);
  void RemoveInstance(int32_t k);

  std::shared_ptr<MapPrefabsInfoSo> m_OriginInfo;
  engine::Ref<pool::SpawnPool> m_InstancePool;
  DoubleBuffer m_DoubleBuffer;
  std::unique_ptr<QuadTree> m_QuadTree;
  std::map<int32_t, RectInt> m_IndexRectMap;
  std::map<int32_t, MapPlantInstance> m_InstanceMap;
};

// Scene objects placed by hand: each is active only while its rectangle touches the outer
// window. Nothing is shown unless both lists are set, equally long and not empty.
class InstanceLayer final : public MapLayer {
  ENGINE_COMPONENT(InstanceLayer, "TerrainMap1.InstanceLayer", MapLayer)

 public:
  static void Describe(engine::TypeBuilder<InstanceLayer>& t);

  std::vector<engine::Ref<engine::SceneObject>> sceneObjects;
  std::vector<RectInt> rects;

  void Init(WorldMap& worldMap) override;
  void UpdatePosition() override;
  std::set<int32_t> ActiveKeys() const;
  const RectInt& outerWindow() const { return m_DoubleBuffer.GetOuter(); }

 protected:
  void OnDestroyed() override;

 private:
  void Refresh(const RectInt& window);
  void SetObjectActive(int32_t k, bool active);

  DoubleBuffer m_DoubleBuffer;
  std::unique_ptr<QuadTree> m_QuadTree;
  std::map<int32_t, RectInt> m_IndexRectMap;
};

}  // namespace TerrainMap1

// Cell quads over the cullGSize window from the driver's MinGPos, only for cells inside the
// map, rebuilt when that window moves. Vertices are in world coordinates, so the layer's object
// belongs at the origin without rotation or scale. The lists keep their storage between builds.
class GridLayer final : public MapLayer {
  ENGINE_COMPONENT(GridLayer, "Tolvane.GridLayer", MapLayer)

 public:
  static void Describe(engine::TypeBuilder<GridLayer>&) {}

  void UpdatePosition() override;
  // True when the mesh was filled again.
  bool Rebuild();
  std::shared_ptr<engine::Mesh> mesh() const { return m_Mesh; }
  int32_t builds() const { return builds_; }

 protected:
  void OnCreated() override;
  void OnDestroyed() override;

 private:
  engine::Ref<engine::MeshFilter> m_MeshFilter;
  std::shared_ptr<engine::Mesh> m_Mesh;
  std::vector<engine::Vector3> m_vertices;
  std::vector<engine::Vector2> m_uvs;
  std::vector<int32_t> m_triangles;
  engine::Int2 m_LastGPos{0, 0};
  bool m_Inited = false;
  int32_t m_indexCounter = 0;
  int32_t builds_ = 0;
};

}  // namespace Tolvane
