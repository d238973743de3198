/*
 * Loads the map's data assets, keeps them in state tied to the current context or world, and
 * converts between world positions and grid cells. LoadKingdomData collects its assets in a local
 * set and installs them only if all loads pass. The conversions fetch the config on each call and
 * return zeros when there is none. Heights are the block data's value plus the config's floor
 * height, or the floor alone off the grid.
 */
#include "world/grid_util.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/world_owned.h"
#include "engine/console.h"
#include "resources/resource_manager.h"
#include "world/area_mesh_test.h"

namespace Tolvane {

namespace {

// The loaded map data; the world that runs the map owns it.
struct GridUtilState {
  std::shared_ptr<MapConfigSo> config;
  std::shared_ptr<MapBlockInfoSo> block;
  std::shared_ptr<MapPlantsInfoSo> plantsInfo;
  std::shared_ptr<MapPlantsInfoSo> groundInfo;
  std::shared_ptr<MapMeshSo> mapMeshInfo;
};

// Can be null, so each caller tests it before use.
GridUtilState* State() { return TryCurrentOrWorld<GridUtilState>(); }

// Takes the part after the last slash, "a/b/c" giving "c". Without a slash, npos + 1 wraps to 0
// and the whole string is kept.
std::string AssetName(const std::string& bundle) { return bundle.substr(bundle.rfind('/') + 1); }

template <class T>
std::shared_ptr<T> LoadOne(const std::string& bundle, std::vector<std::string>* taken, std::string* error) {
  engine::AssetPtr a = ResourceManager::LoadAsset(bundle, AssetName(bundle), engine::AssetKind::Data);
  // Noted before the type and content checks, so a bundle whose asset is then rejected is still
  // given back.
  if (a) taken->push_back(bundle);
  auto typed = std::dynamic_pointer_cast<T>(a);
  if (!typed) {
    *error = bundle + ": " + (a ? "asset \"" + AssetName(bundle) + "\" has another type" : "missing asset \"" + AssetName(bundle) + "\"");
    return nullptr;
  }
  std::string why;
  if (!ValidateMapAsset(*typed, &why)) {
    *error = bundle + ": " + why;
    return nullptr;
  }
  // Hands out an instance of its own rather than the loaded asset, because the caller unloads the
  // bundle afterwards.
  return engine::Instantiate(*typed);
}

}  // namespace

// Converting an out-of-range double to int32_t is undefined in C++, so the ends are clamped first:
// 3e9 becomes 2147483647. NaN becomes 0.
int32_t SaturatingInt32(double v) {
  if (std::isnan(v)) return 0;
  if (v <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  if (v >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(v);
}

// The old state is emptied before loading, so a failed load leaves no map data rather than the
// previous map's.
bool GridUtil::LoadKingdomData() {
  GridUtilState* s = State();
  if (!s) return false;
  *s = {};
  std::string error;
  GridUtilState loaded;
  // Every load that returned an asset holds its bundle; each is given back below, in order.
  std::vector<std::string> taken;
  loaded.config = LoadOne<MapConfigSo>(kBundles[0], &taken, &error);
  // LoadOne writes error only on failure, so the first failure skips the remaining loads and keeps
  // its message.
  if (error.empty()) loaded.block = LoadOne<MapBlockInfoSo>(kBundles[1], &taken, &error);
  if (error.empty()) loaded.plantsInfo = LoadOne<MapPlantsInfoSo>(kBundles[2], &taken, &error);
  if (error.empty()) loaded.groundInfo = LoadOne<MapPlantsInfoSo>(kBundles[3], &taken, &error);
  if (error.empty()) loaded.mapMeshInfo = LoadOne<MapMeshSo>(kBundles[4], &taken, &error);
  const bool ok = error.empty();
  if (ok) {
    Install(loaded.config, loaded.block, loaded.plantsInfo, loaded.groundInfo, loaded.mapMeshInfo);
  } else {
    engine::Console::Current().Write(engine::Channel::Error, error);
  }
  // Runs on success and failure alike, and only after Install has taken the data.
  for (const std::string& bundle : taken) ResourceManager::UnloadSyncLoadedBundle(bundle);
  return ok;
}

void GridUtil::Install(std::shared_ptr<MapConfigSo> config, std::shared_ptr<MapBlockInfoSo> block,
                       std::shared_ptr<MapPlantsInfoSo> plantsInfo, std::shared_ptr<MapPlantsInfoSo> groundInfo,
                       std::shared_ptr<MapMeshSo> mapMeshInfo) {
  GridUtilState* s = State();
  if (!s) return;
  *s = {std::move(config), std::move(block), std::move(plantsInfo), std::move(groundInfo), std::move(mapMeshInfo)};
  // Reads the mesh from the state because the parameter has been moved from.
  AreaMeshTest::Init(s->mapMeshInfo);
}

// Returns a shared pointer, so the caller's config stays alive even if another is installed
// meanwhile.
std::shared_ptr<MapConfigSo> GridUtil::config() {
  GridUtilState* s = State();
  return s ? s->config : nullptr;
}
std::shared_ptr<MapBlockInfoSo> GridUtil::block() {
  GridUtilState* s = State();
  return s ? s->block : nullptr;
}
std::shared_ptr<MapPlantsInfoSo> GridUtil::plantsInfo() {
  GridUtilState* s = State();
  return s ? s->plantsInfo : nullptr;
}
std::shared_ptr<MapPlantsInfoSo> GridUtil::groundInfo() {
  GridUtilState* s = State();
  return s ? s->groundInfo : nullptr;
}
std::shared_ptr<MapMeshSo> GridUtil::mapMeshInfo() {
  GridUtilState* s = State();
  return s ? s->mapMeshInfo : nullptr;
}
// Replaces this one part and leaves the others as they were.
void GridUtil::SetConfig(std::shared_ptr<MapConfigSo> c) {
  if (GridUtilState* s = State()) s->config = std::move(c);
}
void GridUtil::SetBlock(std::shared_ptr<MapBlockInfoSo> b) {
  if (GridUtilState* s = State()) s->block = std::move(b);
}

engine::Int2 GridUtil::ToIntGPos(float wx, float wz) {
  auto c = config();
  if (!c) return {0, 0};
  const double g = c->gridSize;
  return {FloorToInt32(wx / g), FloorToInt32(wz / g)};
}

// Finds the first cell of a cols x rows footprint centred on the point. With cell size 1 and 3
// columns, x 5.5 shifts back by 1 to 4.5, in cell 4, and the footprint covers 4 to 6.
engine::Int2 GridUtil::ToIntGPos(float wx, float wz, int32_t cols, int32_t rows) {
  auto c = config();
  if (!c) return {0, 0};
  const double g = c->gridSize;
  return {FloorToInt32((wx - (cols - 1.0) * 0.5 * g) / g), FloorToInt32((wz - (rows - 1.0) * 0.5 * g) / g)};
}

engine::Vector2 GridUtil::ToGPos(float wx, float wz) {
  auto c = config();
  if (!c) return {0, 0};
  // Floor, not truncation, keeps negative positions in the right cell: with cell size 2, x -1
  // gives -0.5 and so cell -1.
  return {static_cast<float>(std::floor(wx / c->gridSize)), static_cast<float>(std::floor(wz / c->gridSize))};
}

float GridUtil::CellHeight(int32_t gx, int32_t gy) {
  auto c = config();
  if (!c) return 0;
  auto b = block();
  // Outside the grid (or without one) the floor is the ground.
  if (!b || !b->IsRange(gx, gy, 1, 1)) return c->floorHeight;
  return b->GetHeight(gx, gy) + c->floorHeight;
}

// Gives the cell's low corner, not its centre; a fractional g keeps its fraction in x and z, while
// the height comes from the truncated cell.
engine::Vector3 GridUtil::ToWPos(engine::Vector2 g) {
  auto c = config();
  if (!c) return {0, 0, 0};
  return {g.x * c->gridSize, CellHeight(TruncToInt32(g.x), TruncToInt32(g.y)), g.y * c->gridSize};
}

float GridUtil::GetHeight(engine::Vector2 g) {
  if (!config()) return 0;
  return CellHeight(TruncToInt32(g.x), TruncToInt32(g.y));
}

// Centre of a gw x gh footprint, at the height of its middle cell alone. With cell size 2, gx 4
// and gw 3, x is 3 + 8 = 11 and the height is read at column 5, from 5.5.
engine::Vector3 GridUtil::ToCenterWPos(float gx, float gy, int32_t gw, int32_t gh) {
  auto c = config();
  if (!c) return {0, 0, 0};
  const float s = c->gridSize;
  const float x = s * static_cast<float>(gw) * 0.5f + s * gx;
  const float z = s * static_cast<float>(gh) * 0.5f + s * gy;
  return {x, CellHeight(TruncToInt32(gx + gw * 0.5), TruncToInt32(gy + gh * 0.5)), z};
}

}  // namespace Tolvane
