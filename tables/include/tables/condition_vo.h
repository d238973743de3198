#pragma once
// The city's requirement record: a building at a level, a queue, a resource or item amount, a
// spell, a talent or a reputation. Made with every flag false, every number 0 and no text.
#include <cstdint>

namespace Pellon {

struct ConditionVo {
  bool isBuild = false;
  bool isBuildQueue = false;
  bool isResearchQueue = false;
  int32_t buildObjID = 0;
  int32_t researchQueueId = 0;
  bool isNeedResource = false;
  int32_t id = 0;     // the required building, item, talent or reputation
  int32_t count = 0;  // the required level or amount
  int32_t unLockType = 0;
  int32_t sortIndex = 0;  // display order, highest first
  bool isSpell = false;
  bool isTalent = false;
  bool isReputation = false;
  bool isNeedItem = false;
};

}  // namespace Pellon
