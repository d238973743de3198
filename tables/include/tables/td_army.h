#pragma once
// The army unit tables: prototypes (one per kind of soldier), the player's troops by prototype
// and level, and fixed instances for the other sides.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tables/td_building_levels.h"
#include "tables/const_type.h"
#include "tables/gen/army-unit-tables.h"
#include "tables/query_helpers.h"

namespace Pellon {

class TDArmyPro : public TDArmyProCols {
 public:
  // MoveAudioId, read at load; 0: no movement sound.
  uint32_t moveSoundId = 0;

  // One id of ApperAudioId (ShowAudioId) drawn at random; 0 for an empty cell. A piece that is
  // not an unsigned 32-bit number throws CellFormatError on every call, whichever is drawn.
  uint32_t GetEnterAudio() const;
  uint32_t GetShowAudio() const;

  // Reads MoveAudioId; a cell that is not an unsigned 32-bit number stops the table's parse.
  void Reset();
};

class TDArmyProTable : public GeneratedTable<TDArmyProTable, TDArmyPro, TDArmyProTraits> {};

class TDArmy : public TDArmyCols {
 public:
  // The ShowSkillIcon entries (";"), each with ",1" while its index is below the prototype's
  // Quality, else ",0"; empty when the prototype is missing.
  std::vector<std::string> GetShowSkillList() const;
  // The non-zero ids of Skill2 to Skill6.
  std::vector<int32_t> GetSkillList() const;
  // The six healing costs: silver, wood, food, iron, crystal, dragon crystal, each with the
  // item id its constant names. Built once.
  const std::vector<ConditionVo>& conditions() const;

 private:
  static void PushSkillID(std::vector<int32_t>& list, int32_t skillID);
  static void AddVirtualCondition(std::vector<ConditionVo>& list, ConstType virtualId, int32_t count);
  Lazy<std::vector<ConditionVo>> _conditions;
};

class TDArmyTable : public GeneratedTable<TDArmyTable, TDArmy, TDArmyTraits> {
 public:
  // First in file order; null when none.
  static RowPtr GetTDArmyByProtoAndLevel(int32_t prototype, int32_t level);
  // The prototype's highest level, the first row of it in file order; null when none.
  static RowPtr GetMaxTDArmyByProto(int32_t prototype);
  // The prototype's Name through the language table; "" when the army or prototype is missing.
  static std::string GetArmyName(int32_t armyId);
};

class TDArmyInst : public TDArmyInstCols {
 public:
  // Null (with the prototype table's log line) when the prototype is missing.
  std::shared_ptr<const TDArmyPro> GetTDArmyPro() const;
};

class TDArmyInstTable : public GeneratedTable<TDArmyInstTable, TDArmyInst, TDArmyInstTraits> {};

}  // namespace Pellon
