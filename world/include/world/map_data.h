#pragma once
// The kingdom map's data: the map configuration, the block grid (a cell kind and a terrain
// height per cell), plant and ground placements, placed objects and land outlines, as engine
// data assets. Cells are (gx, gy) pairs; a grid's lists are row-major, index gx + gy * cols.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/int2.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/ref.h"
#include "engine/scene_object.h"
#include "engine/resources.h"
#include "engine/type_registry.h"

namespace engine {
class TypeRegistry;
}  // namespace engine

namespace Tolvane {

// Bytes stored as one base64 string.
struct ByteList {
  std::vector<uint8_t> data;
  size_t size() const { return data.size(); }
  uint8_t& operator[](size_t i) { return data[i]; }
  uint8_t operator[](size_t i) const { return data[i]; }
  friend bool operator==(const ByteList&, const ByteList&) = default;
};
// Standard base64 with padding; false for anything else (whitespace included).
bool DecodeBase64(std::string_view text, std::vector<uint8_t>* out);
std::string EncodeBase64(const std::vector<uint8_t>& bytes);

enum class BlockType : uint8_t {
  Empty = 0,
  Grassland = 1, Sandyland = 2, Snowland = 3, ScorchedEarth = 4, Marshland = 5, Fortress = 6, Soil = 7,
  Tree = 8,
  TreeInGrassland = 9, TreeInSandyland = 10, TreeInSnowland = 11, TreeInScorchedEarth = 12, TreeInMarshland = 13,
  TreeInFortress = 14, TreeInSoil = 15,
  BlockStart = 100,
  HillInGrassland = 101, HillInSandyland = 102, HillInSnowland = 103, HillInScorchedEarth = 104,
  HillInMarshland = 105, HillInFortress = 106, HillInSoil = 107,
  Water = 108,
  LakeInGrassland = 109, LakeInSandyland = 110, LakeInSnowland = 111, LakeInScorchedEarth = 112,
  LakeInMarshland = 113, LakeInFortress = 114, LakeInSoil = 115,
  DecoratorInGrassland = 116, DecoratorInSandyland = 117, DecoratorInSnowland = 118,
  DecoratorInScorchedEarth = 119, DecoratorInMarshland = 120, DecoratorInFortress = 121, DecoratorInSoil = 122,
  MAX = 123,
};

class BlockUtil {
 public:
  BlockUtil() = delete;
  static bool IsBlock(int32_t v) { return v > 99; }
  static bool IsBlock(BlockType v) { return static_cast<uint8_t>(v) > 99; }
  static bool IsEmpty(int32_t v) { return v == 0; }
  // Whether a cell of kind `ground` takes a plant of kind `plantType`; the empty ground takes
  // what any ground takes.
  static bool CanPlanting(BlockType ground, int32_t plantType);
  // The kinds a ground takes, in order; empty for kinds that take nothing.
  static std::vector<BlockType> PlantingList(BlockType ground);
};

// A cell grid: the block grid itself, and the footprint of a plant kind.
struct MapBlockGrid {
  struct Info {
    uint8_t block = 0;
    float height = 0;
  };

  int32_t rows = 0;
  int32_t cols = 0;
  ByteList blockList;
  std::vector<float> heightList;

  // The footprint lies in the grid.
  bool IsRange(int32_t gx, int32_t gy, int32_t gw, int32_t gh) const;
  bool Get(int32_t gx, int32_t gy, int32_t& v) const;
  // Unchecked forms: the caller keeps the cell inside the grid.
  uint8_t _Get(int32_t gx, int32_t gy) const { return blockList[Index(gx, gy)]; }
  bool _IsEmpty(int32_t gx, int32_t gy) const { return _Get(gx, gy) == 0; }
  void _Set(int32_t gx, int32_t gy, int32_t v) { blockList[Index(gx, gy)] = static_cast<uint8_t>(v); }
  float GetHeight(int32_t gx, int32_t gy) const { return heightList[Index(gx, gy)]; }
  void SetHeight(int32_t gx, int32_t gy, float h) { heightList[Index(gx, gy)] = h; }
  void SetInfo(int32_t gx, int32_t gy, int32_t block, float height);

  bool Set(int32_t gx, int32_t gy, int32_t v);
  bool Set(int32_t gx, int32_t gy, BlockType v) { return Set(gx, gy, static_cast<int32_t>(v)); }
  bool Set(int32_t gx, int32_t gy, int32_t gw, int32_t gh, int32_t v);
  // Copies info's non-empty cells; heights stay.
  void Set(int32_t gx, int32_t gy, const MapBlockGrid& info);
  // Cells under mask's non-empty cells become v.
  void Set(int32_t gx, int32_t gy, const MapBlockGrid& mask, int32_t v);

  bool IsAvailable(int32_t gx, int32_t gy) const { return IsAvailable(gx, gy, 1, 1); }
  bool IsAvailable(int32_t gx, int32_t gy, int32_t gw, int32_t gh) const;
  bool IsEmpty(int32_t gx, int32_t gy, const MapBlockGrid& plants) const;

  void Reset(int32_t cols, int32_t rows) { Reset(cols, rows, 0); }
  void Reset(int32_t cols, int32_t rows, int32_t v);
  bool ResetWithoutSetValue(int32_t cols, int32_t rows);

  // Cell count as the lists should hold it; 0 for a negative size.
  size_t CellCount() const;
  // Lists hold rows * cols entries and neither size is negative.
  bool Consistent() const;

 protected:
  size_t Index(int32_t gx, int32_t gy) const {
    return static_cast<size_t>(gx) + static_cast<size_t>(gy) * static_cast<size_t>(cols);
  }
};

// A plant kind: its footprint grid (non-zero cells occupied), the template spawned for each
// placement (an asset path) and its own cell kind.
struct MapPlantSo : MapBlockGrid {
  std::string prefab;
  int32_t plantType = 0;
  static void Describe(engine::TypeBuilder<MapPlantSo>& t);
};

class MapConfigSo final : public engine::DataAsset {
  ENGINE_DATA_ASSET(MapConfigSo, "Tolvane.MapConfigSo", engine::DataAsset)

 public:
  MapConfigSo() = default;
  static void Describe(engine::TypeBuilder<MapConfigSo>& t);

  engine::Int2 mapGSize{500, 500};
  engine::Int2 cullGSize{20, 20};
  float gridSize = 1;
  float floorHeight = 0;

  engine::Int2 halfCullGSize() const { return {cullGSize.x / 2, cullGSize.y / 2}; }
};

class MapBlockInfoSo final : public engine::DataAsset, public MapBlockGrid {
  ENGINE_DATA_ASSET(MapBlockInfoSo, "Tolvane.MapBlockInfoSo", engine::DataAsset)

 public:
  MapBlockInfoSo() = default;
  static void Describe(engine::TypeBuilder<MapBlockInfoSo>& t);

  // Every cell of the plant kind's whole footprint rectangle takes the kind.
  bool CanPlanting(int32_t gx, int32_t gy, const MapPlantSo& plant) const;
  std::shared_ptr<MapBlockInfoSo> Clone() const;
};

class MapPlantsInfoSo final : public engine::DataAsset {
  ENGINE_DATA_ASSET(MapPlantsInfoSo, "Tolvane.MapPlantsInfoSo", engine::DataAsset)

 public:
  struct Plant {
    int32_t assetIndex = 0;
    engine::Int2 gpos;
    float scale = 0;  // 0 means 1
    float angleY = 0;
    static void Describe(engine::TypeBuilder<Plant>& t);
  };

  MapPlantsInfoSo() = default;
  static void Describe(engine::TypeBuilder<MapPlantsInfoSo>& t);

  std::vector<MapPlantSo> assets;
  std::vector<Plant> plants;

  // The template path of placement plantIdx's kind; empty when either index is out of range.
  std::string GetPrefab(int32_t plantIdx) const;
};

class MapPrefabsInfoSo final : public engine::DataAsset {
  ENGINE_DATA_ASSET(MapPrefabsInfoSo, "Tolvane.MapPrefabsInfoSo", engine::DataAsset)

 public:
  struct Prefab {
    int32_t assetIndex = 0;
    engine::Vector3 pos;
    engine::Vector3 scale{1, 1, 1};
    engine::Vector3 angle;
    std::string prefab;
    int32_t rows = 0;
    int32_t cols = 0;
    engine::Vector2 offset;
    static void Describe(engine::TypeBuilder<Prefab>& t);
  };

  MapPrefabsInfoSo() = default;
  static void Describe(engine::TypeBuilder<MapPrefabsInfoSo>& t);

  std::vector<Prefab> plants;
};

class MapMeshSo final : public engine::DataAsset {
  ENGINE_DATA_ASSET(MapMeshSo, "Tolvane.MapMeshSo", engine::DataAsset)

 public:
  struct KMPObstacle {
    std::vector<float> vertices;
    static void Describe(engine::TypeBuilder<KMPObstacle>& t);
  };
  struct KMPLand {
    int32_t id = 0;
    int32_t areaId = 0;
    std::vector<float> vertices;
    std::vector<KMPObstacle> obstacles;
    static void Describe(engine::TypeBuilder<KMPLand>& t);
  };
  struct KMPTunnel {
    int32_t land1 = 0, land2 = 0, edge1 = 0, edge2 = 0;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    static void Describe(engine::TypeBuilder<KMPTunnel>& t);
  };

  MapMeshSo() = default;
  static void Describe(engine::TypeBuilder<MapMeshSo>& t);

  std::vector<KMPLand> Lands;
  std::vector<KMPTunnel> Tunnels;

  void Reset() {
    Lands.clear();
    Tunnels.clear();
  }
};

// A spawned placement.
struct MapPlantInstance {
  int32_t plantIndex = 0;
  engine::Ref<engine::SceneObject> instance;
  friend bool operator==(const MapPlantInstance& a, const MapPlantInstance& b) {
    return a.plantIndex == b.plantIndex && a.instance.get() == b.instance.get();
  }
  size_t Hash() const;
};

// Checks a loaded map asset against the rules the map code relies on; on failure `error` is
// "<field>: <what>" (the caller puts the bundle in front).
bool ValidateMapAsset(const engine::DataAsset& asset, std::string* error);

void RegisterWorldMapTypes(engine::TypeRegistry& registry);

}  // namespace Tolvane

template <>
struct std::hash<Tolvane::MapPlantInstance> {
  size_t operator()(const Tolvane::MapPlantInstance& r) const { return r.Hash(); }
};

namespace engine {
template <>
struct FieldTraits<Tolvane::ByteList> {
  static bool Read(Tolvane::ByteList& v, const FieldReader& r) {
    std::string text;
    if (!r.GetString(text)) return false;
    return Tolvane::DecodeBase64(text, &v.data);
  }
  static void Clone(const Tolvane::ByteList& s, Tolvane::ByteList& d, CloneContext&) { d = s; }
  static Value ToValue(const Tolvane::ByteList& v) { return Value(Tolvane::EncodeBase64(v.data)); }
  static bool FromValue(Tolvane::ByteList& v, const Value& x) {
    auto* s = x.TryGet<std::string>();
    return s && Tolvane::DecodeBase64(*s, &v.data);
  }
};
}  // namespace engine
