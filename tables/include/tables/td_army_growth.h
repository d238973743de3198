#pragma once
// The army growth, bond and formation tables: star grades with their skills, bond groups,
// squad formations, property ranges, display models by race and training attributes.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/const_define.h"
#include "tables/gen/army-growth-bond-and-formation-tables.h"
#include "tables/query_helpers.h"
#include "tables/table_cells.h"

namespace Pellon {

class TDArmyPro;

class TDArmyStar : public TDArmyStarCols {
 public:
  // Skill as decimal ids separated by ","; built on the first call that succeeds. A piece that
  // is not a number (an empty one included) throws CellFormatError on every call.
  const std::vector<int32_t>& GetSkills() const;

  // Builds the skills while the table loads (a bad cell is left to fail its calls), so that a
  // battle thread reading them later only reads.
  void Reset();

 private:
  Lazy<std::vector<int32_t>> skills;
};

class TDArmyStarTable : public GeneratedTable<TDArmyStarTable, TDArmyStar, TDArmyStarTraits> {
 public:
  using GeneratedTable::GetData;
  // The first row of the prototype and grade; a miss logs unless the grade is above 5.
  static RowPtr GetData(int32_t armyProID, int32_t starCount);
  // The prototype's highest grade, its first row in file order; null when none.
  static RowPtr MaxStarArmy(int32_t armyProID);
  // The lowest grade of the prototype whose ShowSkillIcon names the skill id (as a whole
  // number, not inside a longer one); 0 when none.
  static int32_t GetSkillUnlockStar(int32_t armyproID, int32_t skillID);

 private:
  static int32_t SortTDArmyStarByStar(const TDArmyStar& a, const TDArmyStar& b);
};

class TDArmyFettersGroupTable
    : public GeneratedTable<TDArmyFettersGroupTable, TDArmyFettersGroup, TDArmyFettersGroupTraits> {
 public:
  enum class FetterType : int32_t { None = 0, SoliderUnlock = 1, SoliderStar = 2, SoliderLevel = 3 };
  struct FettersCondition {
    RowPtr tdData;
    FetterType fetterType = FetterType::None;
    int32_t param1 = 0;
    int32_t param2 = 0;
    int32_t skillID = 0;
  };
  struct FetterGroup {
    int32_t group = 0;
    int32_t minLevel = 0;  // the lowest Level of the group (0 when it has none)
    int32_t maxLevel = 0;
    std::vector<FettersCondition> conditions;  // by Level, lowest first
    std::map<int32_t, FettersCondition> conditionDic;
  };
  // The bond group's conditions. A Condition with fewer than three numbers throws
  // std::out_of_range; two rows of the group with one Level throw std::invalid_argument.
  static FetterGroup GetFetterGroup(int32_t groupID);

 private:
  static int32_t SortConditions(const FettersCondition& a, const FettersCondition& b);
};

class TDArmyPositionTable : public GeneratedTable<TDArmyPositionTable, TDArmyPosition, TDArmyPositionTraits> {
 public:
  using Grid = std::vector<std::array<int32_t, 2>>;  // one (x, z) per soldier
  // The formation of `num` soldiers of the group from Pos ("x,z;x,z;..."); null (logged) when
  // the group or count is missing. A piece count other than num is logged; fewer pieces than
  // num, a piece without z or a number that is not one throws.
  static std::optional<Grid> GetGroupData(int32_t group, int32_t num);

  static void ClearExtend() { Ext().m_groupData.Clear(); }
  // Fails on a second row of one (Group, Num), which stops the parse.
  static void CompleteRowAdd(const RowPtr& row) { Ext().m_groupData.Add(row); }

 private:
 public:
  // Derived indexes, kept beside the rows in the current TableSet.
  struct Extra {
    GroupNumIndex<RowPtr> m_groupData;
  };

 private:
};

class TDArmyPropertyTable : public GeneratedTable<TDArmyPropertyTable, TDArmyProperty, TDArmyPropertyTraits> {
 public:
  enum class ArmyPropertyType : int32_t { None = 0, Attack = 1, Defense = 2, Hp = 3 };
  // The first row of the type whose Min..Max (both included) holds num; null when none.
  static RowPtr GetSpecialData(ArmyPropertyType type, int32_t num);
};

class TDArmyShowModelTable : public GeneratedTable<TDArmyShowModelTable, TDArmyShowModel, TDArmyShowModelTraits> {
 public:
  static RowPtr GetDataByPhyle(int32_t phyle);  // null when none
};

class TDArmyTrainAttr : public TDArmyTrainAttrCols {
 public:
  // What a training attribute applies to; scripts also make one for a prototype.
  class AttrCondition {
   public:
    bool isCommon = false;  // applies to every army
    int32_t armyType = 0;
    int32_t quality = 0;
    int32_t protoType = 0;
    int32_t armyPhyle = 0;
    // Fills the four values from the prototype; isCommon stays.
    void Init(const TDArmyPro& tdArmyPro);
  };

  const AttrCondition& attrCondition() const { return m_attrCondition; }

  // Reads Cond; an empty entry, a known key without a value or a value that is not a number
  // stops the table's parse.
  void Reset() { InitCondition(); }

 private:
  void InitCondition();
  AttrCondition m_attrCondition;
};

class TDArmyTrainAttrTable : public GeneratedTable<TDArmyTrainAttrTable, TDArmyTrainAttr, TDArmyTrainAttrTraits> {
 public:
  // Every row of the UseType, in file order.
  static std::vector<RowPtr> GetArrtListByType(ConstDefine::ArmyTrainAttrType type);
};

}  // namespace Pellon
