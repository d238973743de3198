/*
 * Tracks the grid cell the camera looks at. Refresh casts a ray through the screen centre onto a
 * horizontal plane at the configured floor height and turns the hit into a cell; when that cell
 * changes, the live layers copy the new centre from the map. OnCreated must run first, because
 * Refresh does nothing without the config and the layers flag it sets.
 */
#include "world/world_map.h"

#include "engine/console.h"
#include "engine/math/plane.h"
#include "engine/math/ray.h"
#include "engine/world.h"
#include "world/grid_util.h"

namespace Tolvane {

void MapLayer::Describe(engine::TypeBuilder<MapLayer>&) {}

void MapLayer::UpdatePosition() {
  if (WorldMap* map = m_WorldMap.get()) {
    m_CenterGPos = map->CenterGPos();
    m_CenterWPos = map->CenterWPos();
  }
}

std::shared_ptr<MapConfigSo> MapLayer::GetConfig() const {
  WorldMap* map = m_WorldMap.get();
  return map ? map->config : nullptr;
}

void WorldMap::Describe(engine::TypeBuilder<WorldMap>& t) {
  t.Field("camera", &WorldMap::camera)
      .Field("layers", &WorldMap::layers)
      .Field("prefabInfo", &WorldMap::prefabInfo);
}

// Low corner of the culling window: centre (10, 8) with half size (4, 3) gives (6, 5). Without a
// config it is the centre itself.
engine::Int2 WorldMap::MinGPos() const {
  const engine::Int2 half = config ? config->halfCullGSize() : engine::Int2(0, 0);
  return {m_CenterGPos.x - half.x, m_CenterGPos.y - half.y};
}

void WorldMap::OnCreated() {
  auto& console = engine::Console::Current();
  if (!camera) console.Write(engine::Channel::Error, "未设置camera", this);
  layersSet_ = !layers.empty();
  if (!layersSet_) console.Write(engine::Channel::Error, "未设置Layers", this);
  config = GridUtil::config();
  blockInfo = GridUtil::block();
  plantInfo = GridUtil::plantsInfo();
  groundInfo = GridUtil::groundInfo();
  mapMeshInfo = GridUtil::mapMeshInfo();
  // Layers are initialised last, when the shared grids above are already in place for them.
  for (auto& l : layers)
    if (MapLayer* layer = l.get()) layer->Init(*this);
}

bool WorldMap::Refresh() {
  engine::Camera* cam = camera.get();
  if (!cam || !config || !layersSet_) return false;
  const auto& app = engine::World::Current().app();
  const engine::Ray ray =
      cam->ScreenRay(engine::Vector2(static_cast<float>(app.screenWidth) * 0.5f, static_cast<float>(app.screenHeight) * 0.5f));
  // The distance counts whatever its sign; a ray along the plane stays at the camera.
  const engine::Plane floor(engine::Vector3(0, 1, 0), engine::Vector3(0, config->floorHeight, 0));
  float t = 0;
  floor.Intersect(ray, t);
  const engine::Vector3 hit = ray.origin + ray.direction * t;
  const engine::Int2 cell = GridUtil::ToIntGPos(hit.x, hit.z);
  // The first search always tells the layers: a first view over cell (0, 0) would otherwise
  // stream nothing until the camera left that cell.
  if (m_Centred && cell == m_CenterGPos) return false;
  m_Centred = true;
  // Stored before the loop, because UpdatePosition reads the centre back from this map.
  m_CenterGPos = cell;
  m_CenterWPos = hit;
  for (auto& l : layers)
    if (MapLayer* layer = l.get()) layer->UpdatePosition();
  return true;
}

void WorldMap::OnDestroyed() {
  camera = {};
  config.reset();
  blockInfo.reset();
  plantInfo.reset();
  groundInfo.reset();
  mapMeshInfo.reset();
  prefabInfo = {};
  layers.clear();
  layersSet_ = false;
}

}  // namespace Tolvane
