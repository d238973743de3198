/*
 * Answers a battle's look-ups of skills and value types from maps filled once in the constructors,
 * so no look-up goes back to the tables. Each hit is wrapped in a new config object over the
 * shared row. TakeSkillTablePorts fills both ports from what the tables hold at that moment.
 */
#include "battle_config/table_ports.h"

#include "battle_config/skill_config.h"
#include "engine/console.h"

namespace Pellon {

namespace {

void LogMissing(int32_t key, const char* rowClass) {
  engine::Console::Current().Write(engine::Channel::Error,
                                   "Can't find key " + std::to_string(key) + " in " + rowClass);
}

}  // namespace

SkillTableWarpper::SkillTableWarpper(const std::vector<std::shared_ptr<const TDSkill>>& rows,
                                     std::shared_ptr<const BuffRows> buffRows)
    : m_BuffRows(std::move(buffRows)), m_ShortTexts(std::make_shared<ShortBuffTextLog>()) {
  for (const auto& row : rows) m_Rows.emplace(row->id(), row);
}

Quarrin::SkillConfigPtr SkillTableWarpper::GetData(int32_t key) const {
  auto it = m_Rows.find(key);
  if (it == m_Rows.end()) {
    LogMissing(key, "TDSkill");
    return nullptr;
  }
  // A new config per call gives each caller buff slots of its own, while the row, the buff rows
  // and the warning log are shared.
  return std::make_shared<SkillConfig>(it->second, m_BuffRows, m_ShortTexts);
}

SkillValueTypeTableWarpper::SkillValueTypeTableWarpper(
    const std::vector<std::shared_ptr<const TDSkillValueType>>& rows) {
  for (const auto& row : rows) {
    m_Rows.emplace(row->id(), row);
    // Where two rows share a code, the first one given is kept.
    m_ByCode.emplace(row->code(), row);
  }
}

Quarrin::SkillValueTypeConfigPtr SkillValueTypeTableWarpper::GetData(int32_t key) const {
  auto it = m_Rows.find(key);
  if (it == m_Rows.end()) {
    LogMissing(key, "TDSkillValueType");
    return nullptr;
  }
  return std::make_shared<const SkillValueTypeConfig>(it->second);
}

Quarrin::SkillValueTypeConfigPtr SkillValueTypeTableWarpper::GetDataByCode(const std::string& code) const {
  auto it = m_ByCode.find(code);
  return it == m_ByCode.end() ? nullptr : std::make_shared<const SkillValueTypeConfig>(it->second);
}

SkillTablePorts TakeSkillTablePorts() {
  // No table load may run between these takes, or skills, buffs and value types would come from
  // different loads.
  return {std::make_shared<const SkillTableWarpper>(TDSkillTable::dataList(), BuffRows::Take()),
          std::make_shared<const SkillValueTypeTableWarpper>(TDSkillValueTypeTable::dataList())};
}

}  // namespace Pellon
