#pragma once
// Small records that list cells of several table families are turned into.
#include <cstdint>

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

// A requirement shown in an upgrade or unlock list (a building at a level, a queue, a
// resource or item amount, a spell, a talent or a reputation). Every flag starts false and
// every number 0; sortIndex is the display key, highest first. The building-level row names
// it as its nested ConditionVo.
struct ConditionVo {
  bool isBuild = false;
  bool isBuildQueue = false;
  bool isResearchQueue = false;
  int32_t buildObjID = 0;
  int32_t researchQueueId = 0;
  bool isNeedResource = false;
  int32_t id = 0;
  int32_t count = 0;
  int32_t unLockType = 0;
  int32_t sortIndex = 0;
  bool isSpell = false;
  bool isTalent = false;
  bool isReputation = false;
  bool isNeedItem = false;
};

}  // namespace Pellon
