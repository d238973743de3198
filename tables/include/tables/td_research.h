#pragma once
// Research books and their spell trees, and law secrets with their level totals per type.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tables/gen/law-secrets.h"
#include "tables/gen/research-tree.h"
#include "tables/query_helpers.h"
#include "tables/td_building_levels.h"
#include "tables/unique_row_index.h"

namespace Pellon {

// One piece of a spell's Condition cell: a spell (type 2) or a building at a level.
class SpellCondition {
 public:
  SpellCondition(int32_t type, int32_t id, int32_t level) : m_isSpell(type == 2), m_conditionId(id), m_conditionLevel(level) {}
  bool isSpell() const { return m_isSpell; }
  int32_t conditionId() const { return m_conditionId; }
  int32_t conditionLevel() const { return m_conditionLevel; }

 private:
  bool m_isSpell;
  int32_t m_conditionId;
  int32_t m_conditionLevel;
};

class TDSpells : public TDSpellsCols {
 public:
  using ConditionPtr = std::shared_ptr<const SpellCondition>;

  const std::vector<ConditionPtr>& Conditions() const;
  const std::vector<ConditionPtr>& SpellConditions() const;
  // The spells this level requires (the conditionId of every spell condition).
  const std::vector<int32_t>& SpellCondiIds() const;
  const std::vector<int32_t>& SpecialAttrType() const;
  const std::vector<int32_t>& SpecialAttrValue() const;
  // Condition pieces, Resources entries, then silver, wood, food and iron amounts. Kept: callers
  // may append records (a research queue) before SortCondition orders this same list.
  TDBuildingLevel::ConditionList& conditions() const;
  // Research queue 10000000, building 100000, spell 10000, Resources entry 10, plus 4/3/2/1 for
  // the food, wood, iron and silver items; heaviest first.
  void SortCondition() const;

  void Reset();

 private:
  Lazy<std::vector<ConditionPtr>> m_Conditions;
  Lazy<std::vector<ConditionPtr>> m_SpellConditions;
  Lazy<std::vector<int32_t>> m_SpellCondiIds;
  Lazy<std::vector<int32_t>> m_SpecialAttrType;
  Lazy<std::vector<int32_t>> m_SpecialAttrValue;
  mutable std::optional<TDBuildingLevel::ConditionList> m_conditions;
};

// A node of a book's research tree, new on every request.
class SpellBasic {
 public:
  using Ptr = std::shared_ptr<SpellBasic>;
  // Groups in the order they were first met, each with its nodes in order.
  using GroupMap = std::vector<std::pair<int32_t, std::vector<Ptr>>>;

  SpellBasic(int32_t id, int32_t group, int32_t yPosNum, std::shared_ptr<const TDSpells> initTDSpell)
      : m_id(id), m_group(group), m_yPosNum(yPosNum), m_initTDSpell(std::move(initTDSpell)) {}

  int32_t id() const { return m_id; }
  int32_t group() const { return m_group; }
  int32_t yPosNum() const { return m_yPosNum; }
  int32_t xPosition() const { return m_xPosition; }
  int32_t yPosition() const { return m_yPosition; }
  const std::shared_ptr<const TDSpells>& initTDSpell() const { return m_initTDSpell; }
  // The level-1 row's own SpellCondiIds list (not a copy); null until SetCondition.
  const std::shared_ptr<const std::vector<int32_t>>& preCondiList() const { return m_preCondiList; }
  const std::vector<int32_t>& backCondiList() const { return m_backCondiList; }
  const std::vector<Ptr>& preList() const { return m_preList; }

  void SetCondition(std::shared_ptr<const std::vector<int32_t>> preCondiList, std::vector<int32_t> backCondiList) {
    m_preCondiList = std::move(preCondiList);
    m_backCondiList = std::move(backCondiList);
  }
  void SetGroup(int32_t group) { m_group = group; }
  void InitPosition(int32_t xPosition, int32_t yPosition) {
    m_xPosition = xPosition;
    m_yPosition = yPosition;
  }
  // Resolves preCondiList to nodes of the map. A group outside 1..(number of groups) links
  // nothing, and only groups numbered up to this node's own are searched.
  void InitNodes(const GroupMap& groupDic);

 private:
  Ptr GetSpellBasicInMap(int32_t id, const GroupMap& map) const;

  int32_t m_id;
  int32_t m_group;
  int32_t m_yPosNum;
  int32_t m_xPosition = 0;
  int32_t m_yPosition = 0;
  std::shared_ptr<const TDSpells> m_initTDSpell;
  std::shared_ptr<const std::vector<int32_t>> m_preCondiList;
  std::vector<int32_t> m_backCondiList;
  std::vector<Ptr> m_preList;
};

class TDSpellsTable : public GeneratedTable<TDSpellsTable, TDSpells, TDSpellsTraits> {
 public:
  using GeneratedTable::GetData;
  // Distinct SpellsId of the book's level-1 rows, in the order of their first row.
  static std::vector<int32_t> GetSpellIdList(int32_t bookId);
  // The highest Level above 0 of that book and spell; 0 when none.
  static int32_t GetMaxLevel(int32_t bookId, int32_t spellId);
  // The first row of the spell in any book and level; null, silently.
  static RowPtr GetTDSpell(int32_t spellId);
  // The first row matching all three; null after an error line.
  static RowPtr GetTDSpell(int32_t bookId, int32_t spellId, int32_t level);
  static std::vector<RowPtr> GetLevelDataList(int32_t bookId, int32_t spellId);
  // The book's level-1 rows in file order (a spell with two such rows is listed twice).
  static std::vector<RowPtr> GetInitSpellList(int32_t bookId);
  static std::vector<SpellBasic::Ptr> GetSpellBasics(int32_t bookId);
  // The book's nodes by column; nodes whose column or row is below 1 are left out.
  static SpellBasic::GroupMap GetSpellBasicDicList(int32_t bookId);
  // Spell ids by the column of their first row, with diagnostic lines.
  static std::vector<std::pair<int32_t, std::vector<int32_t>>> GetSpellDicList(int32_t bookId);
  static RowPtr GetGroup(int32_t spellId) { return GetTDSpell(spellId); }

 private:
  static std::vector<int32_t> GetBackCondiIds(int32_t targetId, const std::vector<RowPtr>& all);
};

class TDSpellsSkillTable : public GeneratedTable<TDSpellsSkillTable, TDSpellsSkill, TDSpellsSkillTraits> {
 public:
  // The first row of that SkillId; null after an error line.
  static RowPtr GetTDSpellsSkill(int32_t skillId);
};

class TDBooks : public TDBooksCols {
 public:
  // Unlock split at "," (an empty cell gives one 0).
  const std::vector<int32_t>& Condition() const;
  void Reset() { m_Condition.Reset(); }

 private:
  Lazy<std::vector<int32_t>> m_Condition;
};

// dataList stays in ascending SortID order (the keyed look-up is unaffected).
class TDBooksTable : public GeneratedTable<TDBooksTable, TDBooks, TDBooksTraits> {
 public:
  static void CompleteRowAdd(const RowPtr& row);
};

class TDLawSecretTable : public GeneratedTable<TDLawSecretTable, TDLawSecret, TDLawSecretTraits> {
 public:
  using RowList = std::vector<RowPtr>;
  // The index's own list of the law secret's level rows, null when it has none.
  static std::shared_ptr<const RowList> GetLawSecretList(int32_t lawSecretId);
  // The number of level rows of the law secret (rows are counted, not levels compared).
  static int32_t GetMaxLevel(int32_t lawSecretId);

  static void ClearExtend();
  static void CompleteRowAdd(const RowPtr& row);

 private:
 public:
  // Derived indexes, kept beside the rows in the current TableSet.
  struct Extra {
    std::map<int32_t, std::shared_ptr<RowList>> lawSecretTypeDic;
  };

 private:
};

class TDLawSecretRelationTable
    : public GeneratedTable<TDLawSecretRelationTable, TDLawSecretRelation, TDLawSecretRelationTraits> {
 public:
  using RowList = std::vector<RowPtr>;
  static RowPtr GetLawSecretRelation(int32_t lawSecretId) { return Ext().m_SecretRelationData.Find(lawSecretId); }
  // The index's own list of the relation rows of that type, null when it has none.
  static std::shared_ptr<const RowList> GetLawSecretList(int32_t typeId);
  // The total number of level rows of the type's law secrets, cached per type 0..2 (other
  // types give 0). Either table's parse drops the cache.
  static int32_t GetSecretTypeMaxLevel(int32_t secretType);
  // The localised LawSecretName of the first row of that law secret; "" when none.
  static std::string GetLawSecretName(int32_t lawSecretId);

  static void ClearExtend();
  static void CompleteRowAdd(const RowPtr& row);
  static void ClearTotals() { Ext().m_MaxCount.fill(0); }

 private:
 public:
  // Derived indexes, kept beside the rows in the current TableSet.
  struct Extra {
    UniqueRowIndex<int32_t, RowPtr> m_SecretRelationData;
    std::map<int32_t, std::shared_ptr<RowList>> m_SecretRelationTypeDic;
    std::array<int32_t, 3> m_MaxCount{};
  };

 private:
};

}  // namespace Pellon
