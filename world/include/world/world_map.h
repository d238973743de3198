#pragma once
// The kingdom map's driver: each frame it finds the cell under the screen centre and, only when
// that cell changes, tells its layers in order to bring what they show up to date.
#include <memory>
#include <vector>

#include "engine/camera.h"
#include "engine/component.h"
#include "engine/math/int2.h"
#include "engine/math/vector3.h"
#include "engine/ref.h"
#include "world/map_data.h"

namespace Tolvane {

class WorldMap;

// Base of every map layer.
class MapLayer : public engine::Component {
  ENGINE_COMPONENT(MapLayer, "Tolvane.MapLayer", engine::Component)

 public:
  static void Describe(engine::TypeBuilder<MapLayer>& t);
  virtual void Init(WorldMap& worldMap) { m_WorldMap = engine::Ref<WorldMap>(&worldMap); }
  // Overrides call this first.
  virtual void UpdatePosition();
  std::shared_ptr<MapConfigSo> GetConfig() const;
  WorldMap* worldMap() const { return m_WorldMap.get(); }
  engine::Int2 centerGPos() const { return m_CenterGPos; }
  engine::Vector3 centerWPos() const { return m_CenterWPos; }

 protected:
  void OnDestroyed() override { m_WorldMap = {}; }

  engine::Ref<WorldMap> m_WorldMap;
  engine::Vector3 m_CenterWPos;
  engine::Int2 m_CenterGPos;
};

// Marks objects of the map that the minimap's clicks pass over.
class MapFlag final : public engine::Component {
  ENGINE_COMPONENT(MapFlag, "Tolvane.MapFlag", engine::Component)
 public:
  static void Describe(engine::TypeBuilder<MapFlag>&) {}
};

class WorldMap final : public engine::Component {
  ENGINE_COMPONENT(WorldMap, "Tolvane.WorldMap", engine::Component)

 public:
  static void Describe(engine::TypeBuilder<WorldMap>& t);

  engine::Ref<engine::Camera> camera;
  // Unset and empty are one here: a map without layers has nothing to drive.
  std::vector<engine::Ref<MapLayer>> layers;
  engine::AssetRef<MapPrefabsInfoSo> prefabInfo;

  std::shared_ptr<MapConfigSo> config;
  std::shared_ptr<MapBlockInfoSo> blockInfo;
  std::shared_ptr<MapPlantsInfoSo> plantInfo;
  std::shared_ptr<MapPlantsInfoSo> groundInfo;
  std::shared_ptr<MapMeshSo> mapMeshInfo;

  engine::Int2 CenterGPos() const { return m_CenterGPos; }
  engine::Vector3 CenterWPos() const { return m_CenterWPos; }
  engine::Int2 MinGPos() const;

  // The first layer of kind T, in list order; null when none.
  template <class T>
  T* GetLayer() const {
    for (const auto& l : layers)
      if (T* t = dynamic_cast<T*>(l.get())) return t;
    return nullptr;
  }

  // The frame's centre search; true when the centre cell changed (the layers were told).
  bool Refresh();

 protected:
  void OnCreated() override;
  void OnStep() override { Refresh(); }
  void OnDestroyed() override;

 private:
  bool layersSet_ = false;
  bool m_Centred = false;  // a first centre was found (CenterGPos reads (0, 0) until then)
  engine::Int2 m_CenterGPos{0, 0};
  engine::Vector3 m_CenterWPos;
};

}  // namespace Tolvane
