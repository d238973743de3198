/*
 * Implements the map's data layer: Base64 conversion, a grid that stores a block byte and a height
 * per cell, planting rules, field descriptions for the type registry, and checks on map assets.
 * IsRange is the gate that the checked grid operations pass before they read or write cells.
 * MapBlockInfoSo adds planting on ground, while MapPlantsInfoSo leads from a placed plant to its
 * asset's prefab. ValidateMapAsset stops at the first problem and names the field in its error
 * text.
 */
#include "world/map_data.h"
#include "world/fog_with_hole.h"

#include <openssl/evp.h>

#include <cmath>
#include <limits>

#include "engine/scene_object.h"
#include "engine/type_registry.h"
#include "world/dynamic_layer.h"
#include "world/kingdom_marks.h"
#include "world/terrain_map.h"
#include "world/map_layers.h"
#include "world/smooth_producer.h"
#include "world/world_map.h"

namespace Tolvane {

// Decodes strict Base64 and returns false for malformed text, leaving out empty, since it is
// filled at the very end. "QQ==" has two padding characters: its four characters give a three-byte
// buffer, which is cut by two to the single byte 0x41. Empty text is valid and gives no bytes.
bool DecodeBase64(std::string_view text, std::vector<uint8_t>* out) {
  out->clear();
  if (text.size() % 4 != 0) return false;
  if (text.size() > static_cast<size_t>(std::numeric_limits<int>::max())) return false;
  // OpenSSL's decoder tolerates whitespace around the text, so the alphabet is tested here to
  // refuse it.
  for (char c : text) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
                    c == '/' || c == '=';
    if (!ok) return false;
  }
  size_t pad = 0;
  if (!text.empty() && text.back() == '=') ++pad;
  if (text.size() >= 2 && text[text.size() - 2] == '=') ++pad;
  // '=' only as the last one or two characters.
  if (text.find('=') != std::string_view::npos && text.find('=') < text.size() - pad) return false;
  std::vector<uint8_t> bytes(text.size() / 4 * 3);
  if (text.empty()) return true;
  const int n = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                static_cast<int>(text.size()));
  if (n < 0 || static_cast<size_t>(n) != bytes.size()) return false;
  // EVP_DecodeBlock counts the padding as zero bytes.
  bytes.resize(bytes.size() - pad);
  *out = std::move(bytes);
  return true;
}

std::string EncodeBase64(const std::vector<uint8_t>& bytes) {
  // Four characters for every started group of three bytes: 4 bytes make 2 groups and 8
  // characters. The zero that EVP_EncodeBlock writes after the text falls on the string's own
  // terminator.
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  if (bytes.empty()) return out;
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(), static_cast<int>(bytes.size()));
  out.resize(static_cast<size_t>(n));
  return out;
}

namespace {
bool IsGround(BlockType g) {
  const auto v = static_cast<uint8_t>(g);
  return v >= 1 && v <= 7;
}
}  // namespace

// Each ground from 1 to 7 has four plant codes of its own, found by offset: ground 3 gives 11,
// 103, 111 and 118. The ranges do not overlap, so a plant code belongs to one ground at most.
// Other blocks give an empty list.
std::vector<BlockType> BlockUtil::PlantingList(BlockType ground) {
  if (!IsGround(ground)) return {};
  const auto g = static_cast<uint8_t>(ground);
  return {static_cast<BlockType>(8 + g), static_cast<BlockType>(100 + g), static_cast<BlockType>(108 + g),
          static_cast<BlockType>(115 + g)};
}

// Empty is treated as an open question here: the plant passes if one of the seven grounds takes
// it. Other non-ground blocks take nothing.
bool BlockUtil::CanPlanting(BlockType ground, int32_t plantType) {
  auto takes = [plantType](BlockType g) {
    for (BlockType k : PlantingList(g))
      if (static_cast<int32_t>(k) == plantType) return true;
    return false;
  };
  if (ground != BlockType::Empty) return takes(ground);
  for (uint8_t g = 1; g <= 7; ++g)
    if (takes(static_cast<BlockType>(g))) return true;
  return false;
}

// With 100 columns, a width of 2 at column 98 fits because 98 + 2 equals 100, while a width of 3
// does not. Consistent is part of the test because a cell inside rows and cols may be indexed only
// if both lists have their full length.
bool MapBlockGrid::IsRange(int32_t gx, int32_t gy, int32_t gw, int32_t gh) const {
  // 64-bit sums: a footprint near the int32 limits must not wrap into range.
  return gx >= 0 && gy >= 0 && int64_t{gx} + gw <= cols && int64_t{gy} + gh <= rows && Consistent();
}

bool MapBlockGrid::Get(int32_t gx, int32_t gy, int32_t& v) const {
  v = 0;
  if (!IsRange(gx, gy, 1, 1)) return false;
  v = _Get(gx, gy);
  return true;
}

void MapBlockGrid::SetInfo(int32_t gx, int32_t gy, int32_t block, float height) {
  blockList[Index(gx, gy)] = static_cast<uint8_t>(block);
  heightList[Index(gx, gy)] = height;
}

bool MapBlockGrid::Set(int32_t gx, int32_t gy, int32_t v) {
  if (!IsRange(gx, gy, 1, 1)) return false;
  _Set(gx, gy, v);
  return true;
}

bool MapBlockGrid::Set(int32_t gx, int32_t gy, int32_t gw, int32_t gh, int32_t v) {
  // The whole rectangle is tested before the first write, so a refused call changes nothing.
  if (!IsRange(gx, gy, gw, gh)) return false;
  for (int32_t y = 0; y < gh; ++y)
    for (int32_t x = 0; x < gw; ++x) _Set(gx + x, gy + y, v);
  return true;
}

// Stamps info's non-empty cells onto this grid and keeps what lies under its empty ones, so
// irregular shapes can be laid down. If the stamp's rectangle would reach outside, nothing is
// written.
void MapBlockGrid::Set(int32_t gx, int32_t gy, const MapBlockGrid& info) {
  if (!info.Consistent() || !IsRange(gx, gy, info.cols, info.rows)) return;
  for (int32_t y = 0; y < info.rows; ++y)
    for (int32_t x = 0; x < info.cols; ++x)
      if (!info._IsEmpty(x, y)) _Set(gx + x, gy + y, info._Get(x, y));
}

void MapBlockGrid::Set(int32_t gx, int32_t gy, const MapBlockGrid& mask, int32_t v) {
  if (!mask.Consistent() || !IsRange(gx, gy, mask.cols, mask.rows)) return;
  for (int32_t y = 0; y < mask.rows; ++y)
    for (int32_t x = 0; x < mask.cols; ++x)
      if (!mask._IsEmpty(x, y)) _Set(gx + x, gy + y, v);
}

bool MapBlockGrid::IsAvailable(int32_t gx, int32_t gy, int32_t gw, int32_t gh) const {
  if (!IsRange(gx, gy, gw, gh)) return false;
  for (int32_t y = 0; y < gh; ++y)
    for (int32_t x = 0; x < gw; ++x)
      if (BlockUtil::IsBlock(_Get(gx + x, gy + y))) return false;
  return true;
}

// A conflict needs two occupied cells in the same place, so shapes may interlock within
// overlapping rectangles. False also means that the rectangle leaves the grid or that plants is
// inconsistent.
bool MapBlockGrid::IsEmpty(int32_t gx, int32_t gy, const MapBlockGrid& plants) const {
  if (!plants.Consistent() || !IsRange(gx, gy, plants.cols, plants.rows)) return false;
  for (int32_t y = 0; y < plants.rows; ++y)
    for (int32_t x = 0; x < plants.cols; ++x)
      if (!plants._IsEmpty(x, y) && !_IsEmpty(gx + x, gy + y)) return false;
  return true;
}

void MapBlockGrid::Reset(int32_t c, int32_t r, int32_t v) {
  ResetWithoutSetValue(c, r);
  for (auto& b : blockList.data) b = static_cast<uint8_t>(v);
  for (auto& h : heightList) h = 0;
}

// Returns false and keeps the contents when the size is unchanged. Otherwise a list is zero-filled
// just when its length differs from the new cell count: going from 2 x 6 to 3 x 4 keeps all 12
// entries, now read under the new shape. Callers that need known values must write them, as Reset
// does.
bool MapBlockGrid::ResetWithoutSetValue(int32_t c, int32_t r) {
  if (c == cols && r == rows) return false;
  cols = c;
  rows = r;
  const size_t n = CellCount();
  if (blockList.size() != n) blockList.data.assign(n, 0);
  if (heightList.size() != n) heightList.assign(n, 0.0f);
  return true;
}

size_t MapBlockGrid::CellCount() const {
  if (rows <= 0 || cols <= 0) return 0;
  return static_cast<size_t>(rows) * static_cast<size_t>(cols);
}

bool MapBlockGrid::Consistent() const {
  // The sign tests are needed because CellCount gives 0 for negative sizes, which empty lists
  // would match.
  return rows >= 0 && cols >= 0 && blockList.size() == CellCount() && heightList.size() == CellCount();
}

// Tests the plant's full rectangle, including its own empty cells, against the ground blocks
// stored here. An Empty ground cell accepts a type that at least one ground takes.
bool MapBlockInfoSo::CanPlanting(int32_t gx, int32_t gy, const MapPlantSo& plant) const {
  if (!IsRange(gx, gy, plant.cols, plant.rows)) return false;
  for (int32_t y = 0; y < plant.rows; ++y)
    for (int32_t x = 0; x < plant.cols; ++x)
      if (!BlockUtil::CanPlanting(static_cast<BlockType>(_Get(gx + x, gy + y)), plant.plantType)) return false;
  return true;
}

std::shared_ptr<MapBlockInfoSo> MapBlockInfoSo::Clone() const {
  auto copy = std::make_shared<MapBlockInfoSo>();
  // Assigning through the base copies the grid part alone; whatever else the asset holds stays as
  // newly made.
  static_cast<MapBlockGrid&>(*copy) = static_cast<const MapBlockGrid&>(*this);
  return copy;
}

// Goes through two indices: the placed plant names an asset and the asset names the prefab. An
// index out of range at either step gives an empty string, so callers can test for that.
std::string MapPlantsInfoSo::GetPrefab(int32_t plantIdx) const {
  if (plantIdx < 0 || static_cast<size_t>(plantIdx) >= plants.size()) return {};
  const int32_t a = plants[static_cast<size_t>(plantIdx)].assetIndex;
  if (a < 0 || static_cast<size_t>(a) >= assets.size()) return {};
  return assets[static_cast<size_t>(a)].prefab;
}

size_t MapPlantInstance::Hash() const {
  const engine::SceneObject* o = instance.get();
  const size_t h = o ? std::hash<const void*>()(o) : std::hash<int>()(0);
  return std::hash<int32_t>()(plantIndex) ^ (h << 2);
}

// Templated on the asset type because each builder is typed by the asset it describes, while the
// fields belong to the shared MapBlockGrid base.
template <class T>
static void DescribeGrid(engine::TypeBuilder<T>& t) {
  t.Field("rows", &MapBlockGrid::rows)
      .Field("cols", &MapBlockGrid::cols)
      .Field("blockList", &MapBlockGrid::blockList)
      .Field("heightList", &MapBlockGrid::heightList);
}

void MapPlantSo::Describe(engine::TypeBuilder<MapPlantSo>& t) {
  DescribeGrid(t);
  t.Field("prefab", &MapPlantSo::prefab).Field("plantType", &MapPlantSo::plantType);
}

void MapConfigSo::Describe(engine::TypeBuilder<MapConfigSo>& t) {
  t.Field("mapGSize", &MapConfigSo::mapGSize)
      .Field("cullGSize", &MapConfigSo::cullGSize)
      .Field("gridSize", &MapConfigSo::gridSize)
      .Field("floorHeight", &MapConfigSo::floorHeight);
}

void MapBlockInfoSo::Describe(engine::TypeBuilder<MapBlockInfoSo>& t) { DescribeGrid(t); }

void MapPlantsInfoSo::Plant::Describe(engine::TypeBuilder<Plant>& t) {
  t.Field("assetIndex", &Plant::assetIndex)
      .Field("gpos", &Plant::gpos)
      .Field("scale", &Plant::scale)
      .Field("angleY", &Plant::angleY);
}

void MapPlantsInfoSo::Describe(engine::TypeBuilder<MapPlantsInfoSo>& t) {
  t.Field("assets", &MapPlantsInfoSo::assets).Field("plants", &MapPlantsInfoSo::plants);
}

void MapPrefabsInfoSo::Prefab::Describe(engine::TypeBuilder<Prefab>& t) {
  t.Field("assetIndex", &Prefab::assetIndex)
      .Field("pos", &Prefab::pos)
      .Field("scale", &Prefab::scale)
      .Field("angle", &Prefab::angle)
      .Field("prefab", &Prefab::prefab)
      .Field("rows", &Prefab::rows)
      .Field("cols", &Prefab::cols)
      .Field("offset", &Prefab::offset);
}

void MapPrefabsInfoSo::Describe(engine::TypeBuilder<MapPrefabsInfoSo>& t) {
  t.Field("plants", &MapPrefabsInfoSo::plants);
}

void MapMeshSo::KMPObstacle::Describe(engine::TypeBuilder<KMPObstacle>& t) {
  t.Field("vertices", &KMPObstacle::vertices);
}

void MapMeshSo::KMPLand::Describe(engine::TypeBuilder<KMPLand>& t) {
  t.Field("id", &KMPLand::id)
      .Field("areaId", &KMPLand::areaId)
      .Field("vertices", &KMPLand::vertices)
      .Field("obstacles", &KMPLand::obstacles);
}

void MapMeshSo::KMPTunnel::Describe(engine::TypeBuilder<KMPTunnel>& t) {
  t.Field("land1", &KMPTunnel::land1)
      .Field("land2", &KMPTunnel::land2)
      .Field("edge1", &KMPTunnel::edge1)
      .Field("edge2", &KMPTunnel::edge2)
      .Field("x0", &KMPTunnel::x0)
      .Field("y0", &KMPTunnel::y0)
      .Field("x1", &KMPTunnel::x1)
      .Field("y1", &KMPTunnel::y1);
}

void MapMeshSo::Describe(engine::TypeBuilder<MapMeshSo>& t) {
  t.Field("Lands", &MapMeshSo::Lands).Field("Tunnels", &MapMeshSo::Tunnels);
}

namespace {

std::string Entries(size_t have, size_t want) {
  return std::to_string(have) + " entries, expected " + std::to_string(want);
}

// The order matters: signs come first, as CellCount would turn a negative size into 0, then the
// limit, then list lengths and heights. The limit of 2^28 lets 16384 x 16384 cells pass exactly
// and refuses one more row. The prefix at places the error, as in "assets[2].rows: negative size".
bool ValidGrid(const MapBlockGrid& g, const std::string& at, std::string* error) {
  if (g.rows < 0 || g.cols < 0) {
    *error = at + (g.rows < 0 ? "rows" : "cols") + ": negative size";
    return false;
  }
  // Sizes a phone could never hold are refused before anything is multiplied out.
  if (int64_t{g.rows} * g.cols > (int64_t{1} << 28)) {
    *error = at + "rows: " + std::to_string(g.rows) + " x " + std::to_string(g.cols) + " cells is too large";
    return false;
  }
  const size_t want = g.CellCount();
  if (g.blockList.size() != want) {
    *error = at + "blockList: " + Entries(g.blockList.size(), want);
    return false;
  }
  if (g.heightList.size() != want) {
    *error = at + "heightList: " + Entries(g.heightList.size(), want);
    return false;
  }
  for (size_t i = 0; i < g.heightList.size(); ++i)
    if (!std::isfinite(g.heightList[i])) {
      *error = at + "heightList: entry " + std::to_string(i) + " is not finite";
      return false;
    }
  return true;
}

// The values are pairs, two per point, so 7 values are refused. An empty outline passes.
bool ValidOutline(const std::vector<float>& v, const std::string& at, std::string* error) {
  if (v.size() % 2 != 0) {
    *error = at + "vertices: " + std::to_string(v.size()) + " values, expected an even count";
    return false;
  }
  for (float f : v)
    if (!std::isfinite(f)) {
      *error = at + "vertices: a value is not finite";
      return false;
    }
  return true;
}

}  // namespace

// Picks the checks by the asset's dynamic type. error must not be null, as failures write to it
// unconditionally; on success it is left as it was. Types not handled below are refused.
bool ValidateMapAsset(const engine::DataAsset& asset, std::string* error) {
  if (auto* c = dynamic_cast<const MapConfigSo*>(&asset)) {
    if (!std::isfinite(c->gridSize) || !(c->gridSize > 0)) {
      *error = "gridSize: " + std::to_string(c->gridSize) + ", expected a finite value above 0";
      return false;
    }
    if (!std::isfinite(c->floorHeight)) {
      *error = "floorHeight: not finite";
      return false;
    }
    if (c->mapGSize.x < 0 || c->mapGSize.y < 0) {
      *error = "mapGSize: negative size";
      return false;
    }
    if (c->cullGSize.x < 0 || c->cullGSize.y < 0) {
      *error = "cullGSize: negative size";
      return false;
    }
    return true;
  }
  if (auto* b = dynamic_cast<const MapBlockInfoSo*>(&asset)) return ValidGrid(*b, "", error);
  if (auto* p = dynamic_cast<const MapPlantsInfoSo*>(&asset)) {
    for (size_t i = 0; i < p->assets.size(); ++i)
      if (!ValidGrid(p->assets[i], "assets[" + std::to_string(i) + "].", error)) return false;
    for (size_t i = 0; i < p->plants.size(); ++i) {
      const auto& pl = p->plants[i];
      // With 3 assets the accepted indices are 0 to 2. For the message, the size is made signed
      // before 1 is taken off, so a list without assets prints -1 instead of a huge number.
      if (pl.assetIndex < 0 || static_cast<size_t>(pl.assetIndex) >= p->assets.size()) {
        *error = "plants[" + std::to_string(i) + "].assetIndex: " + std::to_string(pl.assetIndex) + ", expected 0 to " +
                 std::to_string(static_cast<int64_t>(p->assets.size()) - 1);
        return false;
      }
      if (!std::isfinite(pl.scale) || !std::isfinite(pl.angleY)) {
        *error = "plants[" + std::to_string(i) + "]." + (std::isfinite(pl.scale) ? "angleY" : "scale") + ": not finite";
        return false;
      }
    }
    return true;
  }
  if (auto* m = dynamic_cast<const MapMeshSo*>(&asset)) {
    for (size_t i = 0; i < m->Lands.size(); ++i) {
      const std::string at = "Lands[" + std::to_string(i) + "].";
      if (!ValidOutline(m->Lands[i].vertices, at, error)) return false;
      for (size_t k = 0; k < m->Lands[i].obstacles.size(); ++k)
        if (!ValidOutline(m->Lands[i].obstacles[k].vertices, at + "obstacles[" + std::to_string(k) + "].", error))
          return false;
    }
    return true;
  }
  if (auto* o = dynamic_cast<const MapPrefabsInfoSo*>(&asset)) {
    auto finite = [](const engine::Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };
    for (size_t i = 0; i < o->plants.size(); ++i) {
      const auto& p = o->plants[i];
      const std::string at = "plants[" + std::to_string(i) + "].";
      // Holds the name of the first field that is not finite, or null when all four are finite;
      // the name goes straight into the error text.
      const char* bad = !finite(p.pos)                                                  ? "pos"
                        : !finite(p.scale)                                              ? "scale"
                        : !finite(p.angle)                                              ? "angle"
                        : !(std::isfinite(p.offset.x) && std::isfinite(p.offset.y))     ? "offset"
                                                                                        : nullptr;
      if (bad) {
        *error = at + bad + ": not finite";
        return false;
      }
      if (p.cols < 0 || p.rows < 0) {
        *error = at + (p.cols < 0 ? "cols: " + std::to_string(p.cols) : "rows: " + std::to_string(p.rows)) +
                 ", expected 0 or more";
        return false;
      }
    }
    return true;
  }
  *error = "type: not a map asset";
  return false;
}

void RegisterWorldMapTypes(engine::TypeRegistry& registry) {
  registry.Add<FogWithHole>();
  registry.Add<MapConfigSo>();
  registry.Add<MapBlockInfoSo>();
  registry.Add<MapPlantsInfoSo>();
  registry.Add<MapPrefabsInfoSo>();
  registry.Add<MapMeshSo>();
  registry.Add<WorldMap>();
  registry.Add<MapLayer>();
  registry.Add<MapFlag>();
  registry.Add<TerrainMap1::DynamicLayer>();
  registry.Add<TerrainMap1::GroundLayer>();
  registry.Add<TerrainMap1::PlantLayer>();
  registry.Add<TerrainMap1::PrefabsLayer>();
  registry.Add<TerrainMap1::InstanceLayer>();
  registry.Add<GridLayer>();
  registry.Add<SmoothFPSManager>();
  registry.Add<KingdomSmoothProducer>();
  registry.Add<KingdomLoadSmoothProducer>();
  registry.Add<KingdomFlagUtil>();
  registry.Add<KingdomMigrateGrids>();
  RegisterTerrainMapTypes(registry);
}

}  // namespace Tolvane
