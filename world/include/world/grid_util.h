#pragma once
// The kingdom map's data as the whole client reads it, and conversions between world points
// and cells. World x, z lie in cell (floor(x / gridSize), floor(z / gridSize)); height look-ups
// take the cell by truncation. Without a loaded configuration every conversion answers (0, 0),
// the zero point or 0.
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/math/int2.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "world/map_data.h"

namespace Tolvane {

// Float to int32 without undefined behaviour: NaN gives 0, values past the range its ends.
int32_t SaturatingInt32(double v);
inline int32_t FloorToInt32(double v) { return SaturatingInt32(std::floor(v)); }
inline int32_t TruncToInt32(double v) { return SaturatingInt32(std::trunc(v)); }

class GridUtil {
 public:
  GridUtil() = delete;

  static constexpr const char* kBundles[5] = {"game/kingdom/mapconfig", "game/kingdom/mapblockinfo",
                                              "game/kingdom/mapplantsinfo", "game/kingdom/mapgroundinfo",
                                              "game/kingdom/mapmeshinfo"};

  // Loads the five map assets from their bundles, copies them and hands the land outlines to
  // the land-area tests. A missing, mistyped or inconsistent asset logs one error naming the
  // bundle, asset and field, leaves all five unset and gives every bundle reference back;
  // false then.
  static bool LoadKingdomData();

  // Installs map data made elsewhere (a generator, a test) as a load would, land outlines
  // included; any of them may be null.
  static void Install(std::shared_ptr<MapConfigSo> config, std::shared_ptr<MapBlockInfoSo> block,
                      std::shared_ptr<MapPlantsInfoSo> plantsInfo, std::shared_ptr<MapPlantsInfoSo> groundInfo,
                      std::shared_ptr<MapMeshSo> mapMeshInfo);

  static std::shared_ptr<MapConfigSo> config();
  static std::shared_ptr<MapBlockInfoSo> block();
  static std::shared_ptr<MapPlantsInfoSo> plantsInfo();
  static std::shared_ptr<MapPlantsInfoSo> groundInfo();
  static std::shared_ptr<MapMeshSo> mapMeshInfo();
  // The scripts may replace these two.
  static void SetConfig(std::shared_ptr<MapConfigSo> c);
  static void SetBlock(std::shared_ptr<MapBlockInfoSo> b);

  static engine::Int2 ToIntGPos(const engine::Vector3& worldPoint) { return ToIntGPos(worldPoint.x, worldPoint.z); }
  static engine::Int2 ToIntGPos(float wx, float wz);
  // The min cell of a cols x rows footprint centred on the point.
  static engine::Int2 ToIntGPos(float wx, float wz, int32_t cols, int32_t rows);
  static engine::Vector2 ToGPos(const engine::Vector3& worldPoint) { return ToGPos(worldPoint.x, worldPoint.z); }
  static engine::Vector2 ToGPos(float wx, float wz);
  static engine::Vector3 ToWPos(engine::Vector2 g);
  static float GetHeight(engine::Vector2 g);
  static engine::Vector3 ToCenterWPos(float gx, float gy, int32_t gw, int32_t gh);
  static engine::Vector3 ToCenterWPos(engine::Vector2 g) { return ToCenterWPos(g.x, g.y, 1, 1); }
  static engine::Vector3 ToCenterWPos(engine::Int2 g, engine::Int2 size) {
    return ToCenterWPos(static_cast<float>(g.x), static_cast<float>(g.y), size.x, size.y);
  }

  // Terrain height of a cell plus the floor; the floor alone outside the grid or without a
  // block grid, 0 without a configuration.
  static float CellHeight(int32_t gx, int32_t gy);
};

}  // namespace Tolvane
