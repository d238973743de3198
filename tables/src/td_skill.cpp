/*
 * Splits a skill's Damage cell into type and value pairs plus a separate cd, and indexes skill
 * value types by their code. Reset stores the parsed values and raises a TableParseError for a bad
 * cell.
 */
#include "tables/td_skill.h"

#include "core/helper_parse.h"
#include "engine/format.h"

namespace Pellon {

// Pieces are split by ';' and their parts by ','. With neither type equal to kNormalAtkCd,
// "1,50;2,30" gives the pairs (1, 50) and (2, 30). On failure, out keeps the pairs read before the
// bad piece.
bool TDSkill::ParseDamage(std::string_view text, DamageValues& out, std::string& error) {
  out = {};
  if (text.empty()) return true;
  int32_t index = 0;
  for (const auto& pair : Helper::StringSplit2(text, ';', ',')) {
    ++index;
    int32_t type = 0, value = 0;
    if (pair.empty() || !Helper::TryParseInt32(pair[0], type)) {
      error = engine::Format("piece {0}: type is not an integer", index);
      return false;
    }
    // Skipped before the value is looked at, so a lone "0" is accepted.
    if (type < 1) continue;
    if (pair.size() < 2 || !Helper::TryParseInt32(pair[1], value)) {
      error = engine::Format("piece {0}: value of type {1} is missing or not an integer", index, type);
      return false;
    }
    // Handled ahead of the duplicate check, so a repeated cd is no error and the last one wins.
    if (type == kNormalAtkCd) {
      out.cd = value;
      continue;
    }
    for (const auto& [t, v] : out.valueTypes)
      if (t == type) {
        error = engine::Format("piece {0}: type {1} given twice", index, type);
        return false;
      }
    out.valueTypes.emplace_back(type, value);
  }
  return true;
}

void TDSkill::Reset() {
  DamageValues values;
  std::string error;
  const bool ok = ParseDamage(m_Damage, values, error);
  // Stored before the throw, so a failing row does not keep values from an earlier cell.
  m_ValueTypes = std::move(values.valueTypes);
  m_Cd = values.cd;
  if (!ok) throw TableParseError(engine::Format("TDSkill {0}: Damage \"{1}\": {2}", m_Id, m_Damage.str(), error), "Damage");
  auto split = [](const std::string& text) -> std::optional<std::vector<std::string>> {
    if (text.empty()) return std::nullopt;
    return Helper::String2ListString(text, ",");
  };
  m_IntroList = split(m_SkillIntro);
  m_IntroList2 = split(m_SkillIntro2);
}

TDSkillValueTypeTable::RowPtr TDSkillValueTypeTable::GetData(std::string_view code) {
  auto it = Ext().s_Configs.find(code);
  return it == Ext().s_Configs.end() ? nullptr : it->second;
}

void TDSkillValueTypeTable::CompleteRowAdd(const RowPtr& row) {
  if (row->code().empty())
    throw TableParseError(engine::Format("TDSkillValueType {0}: Code is empty", row->id()), "Code");
  if (!Ext().s_Configs.emplace(row->code(), row).second)
    throw TableParseError(engine::Format("TDSkillValueType {0}: Code {1} already exists", row->id(), row->code()),
                          "Code");
}

}  // namespace Pellon
