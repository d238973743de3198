#pragma once
// Whether two points lie in the same land area, asked of the native land-area library, which
// holds the outlines that Init gives it.
#include <cstdint>
#include <memory>

#include "world/map_data.h"

namespace Tolvane {

class AreaMeshTest {
 public:
  AreaMeshTest() = delete;
  static constexpr const char* AREAMESHTEST_DLLNAME = "kingdommap";

  // Hands every land, each followed by its obstacles, to the library (cleared first).
  static void Init(std::shared_ptr<MapMeshSo> data);
  static bool IsBlock(float x, float y);
  // The areaId of the land holding the point; -1 for none or before any Init.
  static int32_t CheckInArea(float x, float y);
  static bool CheckInArea(int32_t areaId, float x, float y);
  static bool IsSameArea(float x1, float y1, float x2, float y2);

  // The data last given to Init (null before).
  static const MapMeshSo* Data();
};

}  // namespace Tolvane
