/*
 * Maps world positions to grid cells, decides whether a block's footprint fits on the map, and
 * looks up the plants at a cell. TerrainMapConfig derives the map's bounds from cell size and
 * dimensions, so Init must run before its position range check. Block grids are row-major bytes: a
 * shared block asset is viewed through Temp, which checks its size, then tested with IsAvailable
 * and stamped with Set. Plant queries go to a holder component found by name. The Temp wrapper and
 * the cached holder share one state object.
 */
#include "world/terrain_map_data.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/world_owned.h"
#include "engine/console.h"
#include "engine/scene_object.h"
#include "world/grid_util.h"

namespace Tolvane {

namespace {

// Class-wide state of the terrain map's data: the shared block wrapper and the cached plant
// holder, kept by the world or context that runs the map.
struct TerrainDataState {
  TerrainMapBlockInfoVo temp;
  engine::Ref<TerrainMapLayerPlant> wp;
};

// Pins a 64-bit result to the int32 range instead of wrapping: 2147483648 becomes 2147483647.
int32_t Saturate(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Searches again whenever the cached reference is empty, so a failed search is not final. Callers
// turn a null result into an empty answer.
TerrainMapLayerPlant* FindPlantHolder() {
  TerrainDataState* s = TryCurrentOrWorld<TerrainDataState>();
  if (!s) return nullptr;
  if (!s->wp) {
    engine::SceneObject* o = engine::SceneObject::FindByName("PlantSceneObject");
    s->wp = engine::Ref<TerrainMapLayerPlant>(o ? o->GetComponent<TerrainMapLayerPlant>() : nullptr);
  }
  return s->wp.get();
}

}  // namespace

GridDim operator+(GridDim d, int32_t one) {
  return {Saturate(int64_t{d.x} + one), Saturate(int64_t{d.y} + one)};
}

// Derives the map's extent from gridSize and gridDim and must run again when either changes. With
// gridSize 2 and gridDim 10 x 6, the half size is 1, the origin is (10, 6) and the far corner is
// (20, 12).
void TerrainMapConfig::Init() {
  const float g = gridSize, h = g * 0.5f;
  m_halfGridSize = h;
  m_origin = {g * static_cast<float>(gridDim.x) * 0.5f, g * static_cast<float>(gridDim.y) * 0.5f};
  m_min = {0, 0};
  m_max = {static_cast<float>(gridDim.x) * g, static_cast<float>(gridDim.y) * g};
  // Nine offsets within one cell, row by row from its low corner: corners, edge midpoints and
  // centre.
  m_gridDitherTable = {engine::Vector2(0, 0), {h, 0}, {g, 0}, {0, h}, {h, h}, {g, h}, {0, g}, {h, g}, {g, g}};
  m_heightLimits = {0, 0.5f};
}

// Rounds down rather than toward zero, so with gridSize 2 a position of -0.5 lands in cell -1 and
// not in cell 0. gridSize must not be zero.
GridCoord TerrainMapConfig::PosToGPos(engine::Vector2 pos) const {
  return {FloorToInt32(static_cast<double>(pos.x) / gridSize), FloorToInt32(static_cast<double>(pos.y) / gridSize)};
}

engine::Vector2 TerrainMapConfig::GPosToPos(GridCoord gpos, bool isCenter) const {
  engine::Vector2 p(static_cast<float>(gpos.x) * gridSize, static_cast<float>(gpos.y) * gridSize);
  if (isCenter) p += engine::Vector2(gridSize * 0.5f, gridSize * 0.5f);
  return p;
}

// A point exactly on the border is outside, although cell 0 is inside for the overload below. The
// bounds come from Init.
bool TerrainMapConfig::IsOutOfRange(engine::Vector2 pos) const {
  return pos.x <= m_min.x || pos.x >= m_max.x || pos.y <= m_min.y || pos.y >= m_max.y;
}

bool TerrainMapConfig::IsOutOfRange(GridCoord gpos) const {
  return gpos.x < 0 || gpos.x >= gridDim.x || gpos.y < 0 || gpos.y >= gridDim.y;
}

void TerrainMapBlockInfoVo::Describe(engine::TypeBuilder<TerrainMapBlockInfoVo>& t) {
  t.Field("rows", &TerrainMapBlockInfoVo::rows)
      .Field("cols", &TerrainMapBlockInfoVo::cols)
      .Field("blockList", &TerrainMapBlockInfoVo::blockList);
}

// Row-major index with no bounds check: gx 3, gy 2 in a grid 10 wide gives 23.
int32_t TerrainMapBlockInfoVo::Index(int32_t gx, int32_t gy, int32_t cols) {
  // Wraps as 32-bit arithmetic would, without the undefined overflow.
  return static_cast<int32_t>(static_cast<uint32_t>(gx) + static_cast<uint32_t>(gy) * static_cast<uint32_t>(cols));
}

// An empty string means the byte count matches rows x cols. A negative dimension becomes -1 cells,
// which no byte count matches, and the 64-bit product keeps large dimensions from overflowing.
std::string TerrainMapBlockInfoVo::SizeError() const {
  const int64_t cells = rows < 0 || cols < 0 ? -1 : int64_t{rows} * cols;
  if (cells >= 0 && static_cast<uint64_t>(cells) == bytes().size()) return {};
  return "blockList: " + std::to_string(bytes().size()) + " bytes for " + std::to_string(cols) + " x " +
         std::to_string(rows) + " cells";
}

// Points the one shared wrapper at a block asset and returns it, or null if there is no state, no
// asset or a size mismatch. Use the result before the next Temp call, which refills the same
// wrapper.
TerrainMapBlockInfoVo* TerrainMapBlockInfoVo::Temp(const std::shared_ptr<MapBlockInfoSo>& info) {
  TerrainDataState* s = TryCurrentOrWorld<TerrainDataState>();
  if (!s) return nullptr;
  TerrainMapBlockInfoVo& w = s->temp;
  w.blockList.data.clear();
  w.shared_ = info;
  w.rows = info ? info->rows : 0;
  w.cols = info ? info->cols : 0;
  if (!info) return nullptr;
  if (std::string why = w.SizeError(); !why.empty()) {
    engine::Console::Current().Write(engine::Channel::Error,
                                     "block grid \"" + info->name() + "\": " + why + ", refused");
    w.shared_.reset();
    w.rows = w.cols = 0;
    return nullptr;
  }
  return &w;
}

const uint8_t* TerrainMapBlockInfoVo::Cell(int32_t gx, int32_t gy) const {
  if (gx < 0 || gy < 0 || gx >= cols || gy >= rows) return nullptr;
  const size_t i = static_cast<size_t>(gx) + static_cast<size_t>(gy) * static_cast<size_t>(cols);
  const std::vector<uint8_t>& b = bytes();
  return i < b.size() ? &b[i] : nullptr;
}

bool TerrainMapBlockInfoVo::Get(int32_t gx, int32_t gy, int32_t& v) const {
  v = 0;
  const uint8_t* c = Cell(gx, gy);
  if (!c) return false;
  v = *c;
  return true;
}

// Sums in 64 bits so that a large gw cannot wrap and pass. In a grid 10 wide, gx 8 fits gw 2 but
// not gw 3.
bool TerrainMapBlockInfoVo::IsRange(int32_t gx, int32_t gy, int32_t gw, int32_t gh) const {
  return gx >= 0 && gy >= 0 && int64_t{gx} + gw <= cols && int64_t{gy} + gh <= rows;
}

// Stores only the low byte, so 256 is written as 0.
bool TerrainMapBlockInfoVo::Set(int32_t gx, int32_t gy, int32_t v) {
  const uint8_t* c = Cell(gx, gy);
  if (!c) return false;
  *const_cast<uint8_t*>(c) = static_cast<uint8_t>(v & 0xff);
  return true;
}

// Fills the rectangle entirely or not at all. Both checks come before the first write because the
// loop indexes the bytes directly, without Cell's bounds test.
bool TerrainMapBlockInfoVo::Set(int32_t gx, int32_t gy, int32_t gw, int32_t gh, int32_t v) {
  if (!IsRange(gx, gy, gw, gh) || !SizeError().empty()) return false;
  std::vector<uint8_t>& b = bytes();
  for (int32_t j = 0; j < gh; ++j)
    for (int32_t i = 0; i < gw; ++i)
      b[static_cast<size_t>(gx + i) + static_cast<size_t>(gy + j) * static_cast<size_t>(cols)] = static_cast<uint8_t>(v & 0xff);
  return true;
}

// Stamps another grid with its cell (0, 0) at (gx, gy). Parts that hang over the edge are skipped,
// and zeros in the source overwrite too, so call IsAvailable first when overlap matters.
void TerrainMapBlockInfoVo::Set(int32_t gx, int32_t gy, const TerrainMapBlockInfoVo& info) {
  for (int32_t row = 0; row < info.rows; ++row)
    for (int32_t col = 0; col < info.cols; ++col) {
      int32_t v = 0;
      if (!info.Get(col, row, v)) continue;
      const int64_t x = int64_t{gx} + col, y = int64_t{gy} + row;
      if (x <= std::numeric_limits<int32_t>::max() && y <= std::numeric_limits<int32_t>::max())
        Set(static_cast<int32_t>(x), static_cast<int32_t>(y), v);
    }
}

void TerrainMapBlockInfoVo::Set(int32_t gx, int32_t gy, const std::shared_ptr<MapBlockInfoSo>& info) {
  if (const TerrainMapBlockInfoVo* w = Temp(info)) Set(gx, gy, *w);
}

// The whole footprint must lie inside this grid, but only cells that block in both grids collide,
// so an open cell of the block may lie over a blocking one.
bool TerrainMapBlockInfoVo::IsAvailable(int32_t gx, int32_t gy, const TerrainMapBlockInfoVo& info) const {
  if (gx < 0 || gy < 0 || int64_t{gx} + info.cols > cols || int64_t{gy} + info.rows > rows) return false;
  for (int32_t row = 0; row < info.rows; ++row)
    for (int32_t col = 0; col < info.cols; ++col) {
      int32_t mine = 0, under = 0;
      // A cell either grid cannot read refuses: its bytes disagree with its size.
      if (!info.Get(col, row, mine) || !Get(gx + col, gy + row, under)) return false;
      if (BlockUtil::IsBlock(mine) && BlockUtil::IsBlock(under)) return false;
    }
  return true;
}

// A missing or refused block counts as not available.
bool TerrainMapBlockInfoVo::IsAvailable(int32_t gx, int32_t gy, const std::shared_ptr<MapBlockInfoSo>& info) const {
  const TerrainMapBlockInfoVo* w = Temp(info);
  return w && IsAvailable(gx, gy, *w);
}

bool TerrainMapBlockInfoVo::IsAvailable(int32_t gx, int32_t gy, int32_t gw, int32_t gh) const {
  if (!IsRange(gx, gy, gw, gh)) return false;
  for (int32_t i = 0; i < gw; ++i)
    for (int32_t j = 0; j < gh; ++j) {
      int32_t v = 0;
      if (!Get(gx + i, gy + j, v) || BlockUtil::IsBlock(v)) return false;
    }
  return true;
}

// Makes the grid own its cells at the new size, with negative dimensions taken as 0. The shared
// block is dropped first and its bytes stay as they were.
void TerrainMapBlockInfoVo::Reset(int32_t c, int32_t r, int32_t v) {
  shared_.reset();
  cols = std::max(c, 0);
  rows = std::max(r, 0);
  const size_t n = static_cast<size_t>(cols) * static_cast<size_t>(rows);
  if (blockList.data.size() != n) blockList.data.assign(n, 0);
  std::fill(blockList.data.begin(), blockList.data.end(), static_cast<uint8_t>(v & 0xff));
}

void TerrainMapInfo::Describe(engine::TypeBuilder<TerrainMapInfo>& t) {
  t.Field("blockInfo", &TerrainMapInfo::blockInfo)
      .Field("assetPath", &TerrainMapInfo::assetPath)
      .Field("indexList", &TerrainMapInfo::indexList)
      .Field("posList", &TerrainMapInfo::posList);
}

void TerrainMapInfo::Reset(int32_t cols, int32_t rows) {
  assetPath.clear();
  indexList.clear();
  posList.clear();
  blockInfo.Reset(cols, rows, 0);
}

bool ValidateTerrainMapInfo(const TerrainMapInfo& info, std::string* error) {
  std::string why = info.blockInfo.SizeError();
  if (why.empty()) return true;
  if (error) *error = "blockInfo." + why;
  return false;
}

void TerrainMapData::Describe(engine::TypeBuilder<TerrainMapData>& t) {
  t.Field("data", &TerrainMapData::data).Field("config", &TerrainMapData::config).Field("blockInfo", &TerrainMapData::blockInfo);
}

void TerrainMapTool::Describe(engine::TypeBuilder<TerrainMapTool>& t) {
  t.Field("data", &TerrainMapTool::data)
      .Field("blockInfo", &TerrainMapTool::blockInfo)
      .Field("container", &TerrainMapTool::container)
      .Field("rows", &TerrainMapTool::rows)
      .Field("cols", &TerrainMapTool::cols)
      .Field("prefabs", &TerrainMapTool::prefabs)
      .Field("addCount", &TerrainMapTool::addCount);
}

// The component destroys itself on creation, so nothing may use this object after the call.
void TerrainMapBlock::OnCreated() { engine::DestroyNow(*this); }

void TerrainMapLayerPlant::TerrainType::Describe(engine::TypeBuilder<TerrainType>& t) {
  t.Field("prefab", &TerrainType::prefab).Field("type", &TerrainType::type);
}

void TerrainMapLayerPlant::Terrain::Describe(engine::TypeBuilder<Terrain>& t) {
  t.Field("name", &Terrain::name)
      .Field("path", &Terrain::path)
      .Field("type", &Terrain::type)
      .Field("pos", &Terrain::pos)
      .Field("rect", &Terrain::rect);
}

void TerrainMapLayerPlant::Describe(engine::TypeBuilder<TerrainMapLayerPlant>& t) {
  t.Field("plantMap", &TerrainMapLayerPlant::plantMap)
      .Field("terrainType", &TerrainMapLayerPlant::terrainType)
      .Field("terrainData", &TerrainMapLayerPlant::terrainData);
}

std::string TerrainMapLayerPlant::SizeError() const {
  const size_t n = plantMap.size();
  if (n % kColumn == 0 && n <= size_t{kColumn} * kColumn) return {};
  return "plantMap: " + std::to_string(n) + " bytes, expected whole columns of 1024 (at most 1024 of them)";
}

// Emptying a malformed map makes GetModeId answer 0 everywhere.
void TerrainMapLayerPlant::OnCreated() {
  if (std::string why = SizeError(); !why.empty()) {
    engine::Console::Current().Write(engine::Channel::Error, "plant holder \"" + owner().name() + "\": " + why + ", refused");
    plantMap.data.clear();
  }
}

// Columns are stored one after another. Both coordinates are clamped to 1 through kColumn - 1, so
// 0 reads as 1; then, with columns of 1024, x 2 and y 5 give (2 - 1) * 1024 + 5 = 1029.
int16_t TerrainMapLayerPlant::GetModeId(int32_t x, int32_t y) const {
  if (plantMap.size() == 0) return 0;
  const int32_t cx = std::max(std::min(x, kColumn - 1), 1);
  const int32_t cy = std::max(std::min(y, kColumn - 1), 1);
  const size_t i = static_cast<size_t>(cx - 1) * kColumn + static_cast<size_t>(cy);
  // The authored maps are read at this index; a shorter map reads 0 past its end.
  return i < plantMap.size() ? static_cast<int16_t>(plantMap[i]) : 0;
}

// Collects entries whose rectangle overlaps the query, touching edges included. z and w serve as
// width and height: x 10.5 with width 4 spans 10 to 14, so minX 14 still matches. The returned
// list is a member refilled by the next call.
const std::vector<TerrainMapLayerPlant::Terrain>& TerrainMapLayerPlant::GetBigPlantInfo(int32_t minX, int32_t minY,
                                                                                         int32_t maxX, int32_t maxY) {
  _terrains.clear();
  for (const Terrain& t : terrainData) {
    const int32_t rx0 = TruncToInt32(t.rect.x), ry0 = TruncToInt32(t.rect.y);
    const int32_t rx1 = TruncToInt32(static_cast<double>(t.rect.x) + t.rect.z);
    const int32_t ry1 = TruncToInt32(static_cast<double>(t.rect.y) + t.rect.w);
    if (std::max(minX, rx0) <= std::min(maxX, rx1) && std::max(minY, ry0) <= std::min(maxY, ry1)) _terrains.push_back(t);
  }
  return _terrains;
}

// Keeps the low 16 bits of x - 1 as signed: 1 gives 0, 0 gives -1 and 32769 gives -32768.
int16_t TerrainMapLayerPlant::Getrow(int32_t x) {
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(x) - 1u));
}

int16_t MapPlantConfig::GetModelIdByPos(int32_t x, int32_t y) {
  TerrainMapLayerPlant* wp = FindPlantHolder();
  return wp ? wp->GetModeId(x, y) : 0;
}

// Returns a copy, so the caller's list survives the next query on the holder.
std::vector<TerrainMapLayerPlant::Terrain> MapPlantConfig::GetBigModelInfoByPos(int32_t minX, int32_t minY,
                                                                                int32_t maxX, int32_t maxY) {
  TerrainMapLayerPlant* wp = FindPlantHolder();
  if (!wp) return {};
  return wp->GetBigPlantInfo(minX, minY, maxX, maxY);
}

}  // namespace Tolvane
