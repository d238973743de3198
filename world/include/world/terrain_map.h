#pragma once
// The grid terrain map: a driver that keeps a window of cells (its cull window) over a square
// grid, per-cell validity and colour values, and ordered layers that rebuild their meshes once
// at the end of a frame in which the window moved. The grid layer draws a quad per visible and
// valid cell, culled against the camera row by row; the terrain layer is a sliced mesh under the
// window. Layers that are not always shown fade in and out.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/camera.h"
#include "engine/component.h"
#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/ref.h"
#include "engine/render.h"
#include "engine/type_registry.h"
#include "world/terrain_map_army_base.h"
#include "world/terrain_map_data.h"

namespace Tolvane {

class TerrainMap;

class TerrainMapLayer : public engine::Component {
  ENGINE_COMPONENT(TerrainMapLayer, "Tolvane.TerrainMapLayer", engine::Component)

 public:
  enum class FadeStatus : int32_t { Hiding = 0, FadeIn = 1, FadeOut = 2, Showing = 3 };
  // The alpha ramp's length, whatever the fade time.
  static constexpr float kRampSeconds = 0.3f;

  static void Describe(engine::TypeBuilder<TerrainMapLayer>& t);

  bool alwaysShow = true;
  float alphaMul = 1;
  float defaultFadeoutTime = 1;

  virtual void Init(TerrainMap& worldMap);
  // Clear, then DoMoveTo.
  void MoveTo(GridCoord pos);
  virtual void DoMoveTo(GridCoord pos);
  virtual void Clear();
  void FadeIn(float fadeTime, float time);
  void FadeOut(float fadeTime);

  FadeStatus fadeStatus() const { return m_fadeStatus; }
  // The alpha last applied (after the clamp, before alphaMul).
  float alpha() const { return alpha_; }
  std::shared_ptr<engine::Mesh> mesh() const { return m_mesh; }
  GridCoord gpos() const { return m_gpos; }

 protected:
  void OnStep() override;
  void OnDestroyed() override;
  void SetAlpha(float a);

  engine::Ref<engine::MeshFilter> m_meshFilter;
  engine::Ref<engine::MeshRenderer> m_meshRenderer;
  std::shared_ptr<engine::Mesh> m_mesh;
  engine::Ref<TerrainMap> m_worldMap;
  GridCoord m_gpos;
  engine::Vector3 m_position;
  FadeStatus m_fadeStatus = FadeStatus::Hiding;
  float m_fadeTimer = 0;
  float m_showTimer = 0;
  float alpha_ = 1;
};

// Per window row, the first and last column whose cell centre the camera sees.
class TerrainMapCull {
 public:
  TerrainMapCull(engine::Camera* camera, const TerrainMapConfig* config);
  void Update(GridCoord pos);
  // A row whose run is a single column counts as empty.
  bool IsPosVisible(GridCoord pos) const;
  bool IsRectVisible(const GridRect& rect) const;
  const std::vector<std::pair<int32_t, int32_t>>& windows() const { return m_windows; }

 private:
  std::vector<std::pair<int32_t, int32_t>> m_windows;
  engine::Ref<engine::Camera> m_camera;
  const TerrainMapConfig* m_config;
  GridCoord m_curPos;
};

class TerrainMapLayerGrid final : public TerrainMapLayer {
  ENGINE_COMPONENT(TerrainMapLayerGrid, "Tolvane.TerrainMapLayerGrid", TerrainMapLayer)

 public:
  static void Describe(engine::TypeBuilder<TerrainMapLayerGrid>&) {}

  void Init(TerrainMap& worldMap) override;
  void DoMoveTo(GridCoord pos) override;
  void Clear() override;
  void Refresh();
  void Show(bool show, float fadeInTime, float showTime, float fadeOutTime);

  const TerrainMapCull* cull() const { return m_cull.get(); }
  // Quads in the last build.
  int32_t quadCount() const { return static_cast<int32_t>(m_triangles.size() / 6); }

 private:
  int32_t AddVertex(int32_t gx, int32_t gy);

  std::unique_ptr<TerrainMapCull> m_cull;
  std::vector<engine::Vector3> m_vertices;
  std::vector<engine::Vector2> m_uvs;
  std::vector<engine::Color> m_color;
  std::vector<int32_t> m_triangles;
  int32_t m_indexCounter = 0;
  // Window-local corner (gx + gy * (cullDim.x + 1)) to its vertex, -1 when not made yet; and the
  // cached availability of window cells (-1 unknown). Flat, so a rebuild allocates nothing.
  std::vector<int32_t> m_gridIndexMap;
  std::vector<int8_t> m_gridVisibleMap;
};

class TerrainMapLayerTerrain final : public TerrainMapLayer {
  ENGINE_COMPONENT(TerrainMapLayerTerrain, "Tolvane.TerrainMapLayerTerrain", TerrainMapLayer)

 public:
  static void Describe(engine::TypeBuilder<TerrainMapLayerTerrain>& t);

  // Slices per cell edge; below 1 reads as 1.
  int32_t m_sliceCount = 1;

  void Init(TerrainMap& worldMap) override;
  void DoMoveTo(GridCoord pos) override;
  void Clear() override {}
  void Refresh();
  float GetLayerRatio(int32_t, int32_t, int32_t) const { return 0; }
  GridDim sliceDim() const { return m_sliceDim; }

 private:
  std::vector<engine::Vector3> m_vertices;
  std::vector<engine::Vector2> m_uvs;
  std::vector<int32_t> m_triangles;
  GridDim m_sliceDim;
};

class TerrainMap final : public engine::Component {
  ENGINE_COMPONENT(TerrainMap, "Tolvane.TerrainMap", engine::Component)

 public:
  static void Describe(engine::TypeBuilder<TerrainMap>& t);
  static constexpr int32_t kPaletteSize = 255;

  std::vector<engine::Ref<TerrainMapLayer>> layers;
  engine::Ref<TerrainMapLayerTerrain> m_terrain;
  engine::Ref<TerrainMapArmyBaseAreaMgr> m_baseArea;
  engine::Ref<engine::Camera> m_camera;

  // Sizes below 0 read as 0; a grid size that is not a positive finite number reads as 1.
  void Init(int32_t w, int32_t h, float gridSize, int32_t cullW, int32_t cullH, float elevation);
  bool inited() const { return inited_; }
  const TerrainMapConfig& config() const { return m_config; }
  engine::Camera* cam() const { return m_camera.get(); }
  GridCoord curPos() const { return m_curPos; }
  bool isPosDirty() const { return m_isPosDirty; }

  bool GotoCenter(float x, float y);
  bool Goto(float x, float z) { return Goto({x, z}, true); }
  void MarkDirty() { m_isPosDirty = true; }
  // Moves the layers now when dirty (the end of each frame does this); true when it moved them.
  bool MoveLayersIfDirty();

  void SetGridValid(int32_t x, int32_t y, bool valid);
  void SetGridValidBatch(int32_t x, int32_t y, int32_t w, int32_t h, bool valid);
  bool IsGridValid(int32_t x, int32_t y) const;
  bool IsGridValid(GridCoord c) const { return IsGridValid(c.x, c.y); }
  bool IsGridValidBatch(int32_t x, int32_t y, int32_t w, int32_t h) const;
  bool IsGridAvailable(int32_t x, int32_t y) const;
  bool IsGridAvailable(GridCoord c) const { return IsGridAvailable(c.x, c.y); }
  void SetGridValue(int32_t x, int32_t y, uint8_t b);
  void SetGridValueBatch(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t b);
  uint8_t GetGridValue(int32_t x, int32_t y) const;
  void SetGridValueColor(int32_t b, engine::Color clr);
  engine::Color GetGirdValueColor(int32_t b) const;
  engine::Color GetGirdValueColor(int32_t x, int32_t y) const { return GetGirdValueColor(GetGridValue(x, y)); }
  bool IsValid(engine::Vector2 pos) const { return m_config.IsValidHeight(m_config.CalcHeight(pos)); }
  bool IsValid(float x, float y) const { return IsValid(engine::Vector2(x, y)); }
  float GetHeight(engine::Vector2 wpos) const { return m_config.CalcHeight(wpos); }
  float GetLayerRatio(int32_t x, int32_t y, int32_t layer) const;
  bool IsArmyBaseValid(int32_t unitId, int32_t x, int32_t y, int32_t w, int32_t h, int32_t s) const;

 protected:
  void OnStarted() override;
  void OnLateStep() override { MoveLayersIfDirty(); }

 private:
  // False when not forced and the window stays where it is.
  bool Goto(engine::Vector2 pos, bool force);
  int64_t Key(int64_t x, int64_t y) const { return x + y * m_config.gridDim.x; }

  TerrainMapConfig m_config;
  GridCoord m_curPos;
  bool m_isPosDirty = false;
  bool inited_ = false;
  std::unordered_map<int64_t, bool> m_gridValidMap;
  std::unordered_map<int64_t, uint8_t> m_gridValueMap;
  std::vector<engine::Color> m_gridPalette;
};

// A debug mover: A and D step its object along x, W and S along z, one unit a frame, and the
// map's window follows the ground under the camera's view.
class PlayerFollow final : public engine::Component {
  ENGINE_COMPONENT(PlayerFollow, "Tolvane.PlayerFollow", engine::Component)

 public:
  static void Describe(engine::TypeBuilder<PlayerFollow>& t);
  engine::Ref<TerrainMap> wordmap;
  engine::Ref<engine::Camera> camera;

 protected:
  void OnStep() override;
};

}  // namespace Tolvane
