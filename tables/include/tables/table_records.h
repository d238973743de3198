#pragma once
// Small records that list cells of several table families are turned into.
#include <cstdint>

#include "tables/td_building_levels.h"

namespace Pellon {

// One prerequisite: the id of a required entry and its level.
struct UnlockContion {
  UnlockContion(int32_t id_, int32_t level_) : id(id_), level(level_) {}
  int32_t id = 0;
  int32_t level = 0;
};

// One material of a recipe and the number needed.
struct ComposeMaterial {
  ComposeMaterial(int32_t materialId, int32_t needNum) : MaterialId(materialId), NeedNum(needNum) {}
  int32_t MaterialId = 0;
  int32_t NeedNum = 0;
};

// One attribute entry; isDValue marks a value that is a difference.
struct HeroAttributes {
  HeroAttributes(int32_t attrId_, int32_t attrValue_, bool isDValue_)
      : attrId(attrId_), attrValue(attrValue_), isDValue(isDValue_) {}
  int32_t attrId = 0;
  int32_t attrValue = 0;
  bool isDValue = false;
};

}  // namespace Pellon
