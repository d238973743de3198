#pragma once
// The skill and skill value-type tables, which the battle reads through its config ports.
// Loaded rows are read-only: everything a battle derives from them (buff configurations per
// performer) is built elsewhere, per skill, so battle threads can share the rows.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tables/gen/skill.h"

namespace Pellon {

class TDSkill : public TDSkillCols {
 public:
  // The value type that carries a skill's cool-down in its Damage text.
  static constexpr int32_t kNormalAtkCd = 54;

  // Damage without the cool-down: (type, value) in text order, each type once.
  const std::vector<std::pair<int32_t, int32_t>>& valueTypes() const { return m_ValueTypes; }
  // The value of type 54 in Damage, 0 when none.
  int32_t cd() const { return m_Cd; }
  // SkillIntro / SkillIntro2 split at ","; null for an empty cell.
  const std::vector<std::string>* SkillIntroList() const { return m_IntroList ? &*m_IntroList : nullptr; }
  const std::vector<std::string>* SkillIntroList2() const { return m_IntroList2 ? &*m_IntroList2 : nullptr; }

  // Reads Damage (strict: a piece that is not two integers, or a type named twice, throws
  // TableParseError and stops the parse at this row) and the introduction lists.
  void Reset();

  // Damage text to (type, value) pairs and the cool-down; the error text names the piece.
  struct DamageValues {
    std::vector<std::pair<int32_t, int32_t>> valueTypes;
    int32_t cd = 0;
  };
  static bool ParseDamage(std::string_view text, DamageValues& out, std::string& error);

 private:
  std::vector<std::pair<int32_t, int32_t>> m_ValueTypes;
  int32_t m_Cd = 0;
  std::optional<std::vector<std::string>> m_IntroList, m_IntroList2;
};

class TDSkillTable : public GeneratedTable<TDSkillTable, TDSkill, TDSkillTraits> {};

class TDSkillValueTypeTable
    : public GeneratedTable<TDSkillValueTypeTable, TDSkillValueType, TDSkillValueTypeTraits> {
 public:
  using GeneratedTable::GetData;
  // The row of that code, or null; logs nothing.
  static RowPtr GetData(std::string_view code);

  static void ClearExtend() { Ext().s_Configs.clear(); }
  // Indexes the row by Code; a repeated or empty code stops the parse at that row.
  static void CompleteRowAdd(const RowPtr& row);

 private:
 public:
  // Derived indexes, kept beside the rows in the current TableSet.
  struct Extra {
    std::unordered_map<std::string, RowPtr, TransparentStringHash, std::equal_to<>> s_Configs;
  };

 private:
};

}  // namespace Pellon
