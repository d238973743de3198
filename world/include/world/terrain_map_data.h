#pragma once
// The grid terrain map's data: integer cell types, the view's configuration, the editable byte
// grid of blocking cells, the authoring components and the plant placement holder. Cells are
// (x column, y row); cell (gx, gy) covers world x in [gx * gridSize, (gx + 1) * gridSize) and
// z likewise, the map's min corner at the world origin.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/math/vector4.h"
#include "engine/ref.h"
#include "engine/resources.h"
#include "engine/type_registry.h"
#include "world/map_data.h"

namespace Tolvane {

struct GridCoord {
  int32_t x = 0;
  int32_t y = 0;
  friend bool operator==(const GridCoord&, const GridCoord&) = default;
};

struct GridDim {
  int32_t x = 0;
  int32_t y = 0;
  friend bool operator==(const GridDim&, const GridDim&) = default;
  // The one addition the view makes (the cull window one cell larger each way); saturates.
  friend GridDim operator+(GridDim d, int32_t one);
};

struct GridRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  friend bool operator==(const GridRect&, const GridRect&) = default;
};

class TerrainMapConfig {
 public:
  float gridSize = 6;
  GridDim gridDim{500, 500};
  GridDim cullDim{30, 30};
  float elevation = 0.1f;  // kept for the layers; nothing reads it

  void Init();

  float halfGridSize() const { return m_halfGridSize; }
  engine::Vector2 origin() const { return m_origin; }
  engine::Vector2 min() const { return m_min; }
  engine::Vector2 max() const { return m_max; }
  // Corners, edge midpoints and centre of one cell, row by row.
  const std::array<engine::Vector2, 9>& gridDitherTable() const { return m_gridDitherTable; }
  engine::Vector2 heightLimits() const { return m_heightLimits; }

  // World (x, z) to its cell, by floor (saturating).
  GridCoord PosToGPos(engine::Vector2 pos) const;
  engine::Vector2 GPosToPos(GridCoord gpos, bool isCenter) const;
  // The bounds themselves count as out.
  bool IsOutOfRange(engine::Vector2 pos) const;
  bool IsOutOfRange(GridCoord gpos) const;
  bool IsValidHeight(float h) const { return m_heightLimits.x <= h && h <= m_heightLimits.y; }
  bool IsAboveHeight(float h) const { return h > m_heightLimits.y; }
  bool IsBelowHeight(float h) const { return h < m_heightLimits.x; }
  // The grid terrain map is flat.
  float CalcHeight(engine::Vector2) const { return 0; }

 private:
  float m_halfGridSize = 3;
  engine::Vector2 m_origin;
  engine::Vector2 m_min;
  engine::Vector2 m_max;
  std::array<engine::Vector2, 9> m_gridDitherTable{};
  engine::Vector2 m_heightLimits{0, 0.5f};
};

// A byte per cell, row-major (gx + gy * cols); a value above 99 blocks. Every access checks the
// cell against both the size and the bytes actually held, so a grid whose size and bytes
// disagree reads as outside, never past its end.
class TerrainMapBlockInfoVo {
 public:
  int32_t rows = 0;
  int32_t cols = 0;
  ByteList blockList;

  static void Describe(engine::TypeBuilder<TerrainMapBlockInfoVo>& t);

  static int32_t Index(int32_t gx, int32_t gy, int32_t cols);
  // The one shared wrapper pointed at the asset's grid (its bytes shared, not copied); null,
  // with an error naming the asset and field, when the asset's bytes disagree with its size.
  // The wrapper stays valid until the next call.
  static TerrainMapBlockInfoVo* Temp(const std::shared_ptr<MapBlockInfoSo>& info);

  bool Get(int32_t gx, int32_t gy, int32_t& v) const;
  bool IsRange(int32_t gx, int32_t gy, int32_t gw, int32_t gh) const;
  bool Set(int32_t gx, int32_t gy, int32_t v);
  bool Set(int32_t gx, int32_t gy, int32_t gw, int32_t gh, int32_t v);
  // Copies info's cells to (gx + col, gy + row); cells falling outside are dropped.
  void Set(int32_t gx, int32_t gy, const TerrainMapBlockInfoVo& info);
  void Set(int32_t gx, int32_t gy, const std::shared_ptr<MapBlockInfoSo>& info);
  // The footprint lies inside and none of its blocking cells is over a blocking cell.
  bool IsAvailable(int32_t gx, int32_t gy, const TerrainMapBlockInfoVo& info) const;
  bool IsAvailable(int32_t gx, int32_t gy, const std::shared_ptr<MapBlockInfoSo>& info) const;
  bool IsAvailable(int32_t gx, int32_t gy) const { return IsAvailable(gx, gy, 1, 1); }
  bool IsAvailable(int32_t gx, int32_t gy, int32_t gw, int32_t gh) const;
  // A negative size is taken as 0.
  void Reset(int32_t cols, int32_t rows, int32_t v);

  // The bytes read and written: the own list, or the asset's that Temp shares.
  std::vector<uint8_t>& bytes() { return shared_ ? shared_->blockList.data : blockList.data; }
  const std::vector<uint8_t>& bytes() const { return shared_ ? shared_->blockList.data : blockList.data; }
  // "blockList: N bytes for C x R cells" when they disagree; empty when they agree.
  std::string SizeError() const;

 private:
  const uint8_t* Cell(int32_t gx, int32_t gy) const;
  std::shared_ptr<MapBlockInfoSo> shared_;
};

class TerrainMapInfo final : public engine::DataAsset {
  ENGINE_DATA_ASSET(TerrainMapInfo, "Tolvane.TerrainMapInfo", engine::DataAsset)

 public:
  static void Describe(engine::TypeBuilder<TerrainMapInfo>& t);

  TerrainMapBlockInfoVo blockInfo;
  std::vector<std::string> assetPath;
  std::vector<int32_t> indexList;
  std::vector<engine::Vector3> posList;

  void Reset(int32_t cols, int32_t rows);
};

// Checks a loaded terrain asset; on failure `error` is "<field>: <what>".
bool ValidateTerrainMapInfo(const TerrainMapInfo& info, std::string* error);

// Map data carried by a scene for authoring; no behaviour.
class TerrainMapData final : public engine::Component {
  ENGINE_COMPONENT(TerrainMapData, "Tolvane.TerrainMapData", engine::Component)
 public:
  static void Describe(engine::TypeBuilder<TerrainMapData>& t);
  engine::AssetRef<TerrainMapInfo> data;
  engine::AssetRef<MapConfigSo> config;
  engine::AssetRef<MapBlockInfoSo> blockInfo;
};

class TerrainMapLayerTerrain;

// An authoring tool's state; nothing in the running game reads it.
class TerrainMapTool final : public engine::Component {
  ENGINE_COMPONENT(TerrainMapTool, "Tolvane.TerrainMapTool", engine::Component)
 public:
  static void Describe(engine::TypeBuilder<TerrainMapTool>& t);
  engine::AssetRef<TerrainMapInfo> data;
  TerrainMapBlockInfoVo blockInfo;
  engine::Ref<TerrainMapLayerTerrain> terrain;
  engine::Ref<engine::SceneObject> container;
  int32_t rows = 0;
  int32_t cols = 0;
  std::vector<engine::Ref<engine::SceneObject>> prefabs;
  int32_t addCount = 0;
};

// An authoring marker: it removes itself once the game runs.
class TerrainMapBlock final : public engine::Component {
  ENGINE_COMPONENT(TerrainMapBlock, "Tolvane.TerrainMapBlock", engine::Component)
 public:
  static void Describe(engine::TypeBuilder<TerrainMapBlock>&) {}

 protected:
  void OnCreated() override;
};

// Plant placement data (not a map layer despite its name).
class TerrainMapLayerPlant final : public engine::Component {
  ENGINE_COMPONENT(TerrainMapLayerPlant, "Tolvane.TerrainMapLayerPlant", engine::Component)

 public:
  struct TerrainType {
    engine::Ref<engine::SceneObject> prefab;
    int32_t type = 0;
    static void Describe(engine::TypeBuilder<TerrainType>& t);
  };
  struct Terrain {
    std::string name;
    std::string path;
    int32_t type = 0;
    engine::Vector2 pos;
    engine::Vector4 rect;  // x, y, width, height
    static void Describe(engine::TypeBuilder<Terrain>& t);
    friend bool operator==(const Terrain&, const Terrain&) = default;
  };

  static constexpr int32_t kColumn = 1024;

  static void Describe(engine::TypeBuilder<TerrainMapLayerPlant>& t);

  ByteList plantMap;
  std::vector<TerrainType> terrainType;
  std::vector<Terrain> terrainData;

  // The model id of (x, y): x and y are clamped to 1..1023 and the byte at
  // (x - 1) * 1024 + y is read; 0 without a map or past its end.
  int16_t GetModeId(int32_t x, int32_t y) const;
  // The large plants whose rectangle (corners truncated) overlaps or touches the query; the
  // list is reused, so the next call replaces it.
  const std::vector<Terrain>& GetBigPlantInfo(int32_t minX, int32_t minY, int32_t maxX, int32_t maxY);
  static int16_t Getrow(int32_t x);
  static bool CheckTerrainType(int32_t type, engine::Vector2) { return type == 0; }
  void Save() {}
  void Load() {}

  // "plantMap: N bytes, expected whole columns of 1024 (at most 1024 of them)"; empty when fine.
  std::string SizeError() const;

 protected:
  // A map whose length is not whole columns is refused (logged, emptied).
  void OnCreated() override;

 private:
  std::vector<Terrain> _terrains;
};

// Finds the plant holder of the scene object named "PlantSceneObject" (cached while it lives).
class MapPlantConfig {
 public:
  MapPlantConfig() = delete;
  // 0 when there is no such object or holder.
  static int16_t GetModelIdByPos(int32_t x, int32_t y);
  // Empty when there is no such object or holder.
  static std::vector<TerrainMapLayerPlant::Terrain> GetBigModelInfoByPos(int32_t minX, int32_t minY, int32_t maxX,
                                                                        int32_t maxY);
  static void FormationDataConfig() {}
};

void RegisterTerrainMapTypes(engine::TypeRegistry& registry);

}  // namespace Tolvane
