#pragma once
// Talent tables: the lord's talent trees (values and point costs per level, prerequisites),
// the talent plan slots and types, and the race talents with their requirements.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tables/gen/talent-tables.h"
#include "tables/query_helpers.h"
#include "tables/table_records.h"

namespace Pellon {

class TDTalent : public TDTalentCols {
 public:
  // The value at a level (levels below 1 read level 1), 0 past the last piece of Value.
  int32_t GetValue(int32_t level) const;
  // The number of pieces of Value, empty ones included.
  int32_t GetValueMaxLevel() const;
  // The points this one level costs; 0 outside 1..number of TalentCost pieces.
  int32_t GetCostDot(int32_t level) const;
  // The points from curLevel to targetLevel (the levels in between plus the target).
  int32_t GetUpLevelNeedDot(int32_t targetLevel, int32_t curLevel) const;
  // "id,level;id,level": entries of exactly two numbers.
  const std::vector<UnlockContion>& preConditions() const;
  void Reset();

 private:
  const std::vector<int32_t>& costList() const;
  Lazy<std::vector<UnlockContion>> _preCondition;
  Lazy<std::vector<int32_t>> _costList;
};

class TDTalentTable : public GeneratedTable<TDTalentTable, TDTalent, TDTalentTraits> {
 public:
  using TreeIndex = std::map<int32_t, std::vector<RowPtr>>;  // DisplayIndex to rows, file order

  static const TreeIndex& developTalentDict() { return Ext().m_DevelopTalentDict; }
  static const TreeIndex& warTalentDict() { return Ext().m_WarTalentDict; }
  static const std::map<int32_t, TreeIndex>& talentDic() { return Ext().m_TalentDic; }

  // GetValueMaxLevel of the talent; 0 (after GetData's log) when there is none.
  static int32_t GetTalentLevelUpMaxLevel(int32_t talentID);
  static RowPtr GetTalentToGraceSkill(int32_t graceSkillId);
  // The talents that name tdTalent as a prerequisite, once per naming entry.
  static std::vector<RowPtr> GetTalentUnLockTalentList(const RowPtr& tdTalent);

 private:
  friend class GeneratedTable<TDTalentTable, TDTalent, TDTalentTraits>;
  static void ClearExtend();
  static void CompleteRowAdd(const RowPtr& row);
 public:
  // Derived indexes, kept beside the rows in the current TableSet.
  struct Extra {
    TreeIndex m_DevelopTalentDict;
    TreeIndex m_WarTalentDict;
    std::map<int32_t, TreeIndex> m_TalentDic;
  };

 private:
};

class TDTalentSlot : public TDTalentSlotCols {
 public:
  // Parameter cut at ","; an empty or absent cell gives one element, 0.
  const std::vector<int32_t>& ScienceResearch() const;
  void Reset() { _scienceResearch.Reset(); }

 private:
  Lazy<std::vector<int32_t>> _scienceResearch;
};

class TDTalentSlotTable : public GeneratedTable<TDTalentSlotTable, TDTalentSlot, TDTalentSlotTraits> {
 public:
  // The language text of the slot's Type cell; empty when there is no such slot.
  static std::string GetTalentPlanName(int32_t planID);
};

class TDTalentType : public TDTalentTypeCols {
 public:
  // Unlock cut at ","; an empty or absent cell gives one element, 0.
  const std::vector<int32_t>& UnLockArray() const;

 private:
  Lazy<std::vector<int32_t>> _UnlockArray;
};

class TDTalentTypeTable : public GeneratedTable<TDTalentTypeTable, TDTalentType, TDTalentTypeTraits> {};

class TDRaceMystic : public TDRaceMysticCols {
 public:
  static constexpr int32_t kPreNodeKind = 15;  // a PreCondition kind naming a race talent

  class TalentCondition {
   public:
    TalentCondition(int32_t spellType, int32_t conditionId, int32_t conditionLevel)
        : m_isPreNode(spellType == kPreNodeKind), m_conditionId(conditionId), m_conditionLevel(conditionLevel) {}
    bool isPreNode() const { return m_isPreNode; }
    int32_t conditionId() const { return m_conditionId; }
    int32_t conditionLevel() const { return m_conditionLevel; }

   private:
    bool m_isPreNode;
    int32_t m_conditionId;
    int32_t m_conditionLevel;
  };

  // The prerequisite race talents only (entries "15,raceId,level").
  const std::vector<UnlockContion>& preConditions() const;
  // Every requirement entry "kind,id,level"; an entry of fewer than three numbers is skipped.
  const std::vector<TalentCondition>& Conditions() const;
  // Requirements then item costs, sorted for display: talents, reputations, then items by
  // falling id. The list is the row's own; SortCondition sorts it again in place.
  std::vector<ConditionVo>& conditions() const;
  void SortCondition() const;

 private:
  void configIndex() const;
  static bool SortFunc(const ConditionVo& vo1, const ConditionVo& vo2);
  Lazy<std::vector<UnlockContion>> _preCondition;
  Lazy<std::vector<TalentCondition>> _Conditions;
  mutable std::optional<std::vector<ConditionVo>> _conditions;
};

class TDRaceMysticTable : public GeneratedTable<TDRaceMysticTable, TDRaceMystic, TDRaceMysticTraits> {
 public:
  using ColumnIndex = std::map<int32_t, std::vector<RowPtr>>;  // Column to level-1 rows

  static const std::map<int32_t, ColumnIndex>& talentDic() { return Ext().m_TalentDic; }

  // talentId is the RaceId of the rows.
  static RowPtr GetBasicTDRaceMystic(int32_t talentId);
  static RowPtr GetTDRaceMystic(int32_t talentId, int32_t level);
  static std::vector<RowPtr> GetTDRaceMysticList(int32_t talentId);
  static int32_t GetMaxLevel(int32_t talentId);
  // Each level costs its own number of points; 0 when targetLevel is not above curLevel.
  static int32_t GetUpLevelNeedDot(int32_t targetLevel, int32_t curLevel);
  // Level-1 rows of tdTalent's Type that name it ("15,RaceId,level"), once per naming entry.
  static std::vector<RowPtr> GetTalentUnLockTalentList(const RowPtr& tdTalent);

 private:
  friend class GeneratedTable<TDRaceMysticTable, TDRaceMystic, TDRaceMysticTraits>;
  static void ClearExtend() { Ext().m_TalentDic.clear(); }
  static void CompleteRowAdd(const RowPtr& row);
 public:
  // Derived indexes, kept beside the rows in the current TableSet.
  struct Extra {
    std::map<int32_t, ColumnIndex> m_TalentDic;
  };

 private:
};

}  // namespace Pellon
