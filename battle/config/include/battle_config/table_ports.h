#pragma once
// Skill and value-type rows as a battle's table ports. Each port holds the rows it was given
// (shared, read-only): a later load of the tables does not change what it answers, so battles
// built from different loads, on any threads, each read their own rows.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle_config/buff_config.h"
#include "battle_config/skill_config.h"
#include "battle_sim/battle/config_ports.h"
#include "tables/td_skill.h"

namespace Pellon {

class SkillValueTypeConfig : public Quarrin::ISkillValueTypeConfig {
 public:
  explicit SkillValueTypeConfig(std::shared_ptr<const TDSkillValueType> row)
      : m_Row(std::move(row)), m_Code(m_Row->code()) {}
  int32_t id() const override { return m_Row->id(); }
  const std::string& code() const override { return m_Code; }
  int32_t type() const override { return m_Row->type(); }

 private:
  std::shared_ptr<const TDSkillValueType> m_Row;
  std::string m_Code;  // read by reference
};

class SkillTableWarpper : public Quarrin::ISkillTable {
 public:
  // Its configs read their buff texts against `buffRows` (null: the tables as loaded then).
  explicit SkillTableWarpper(const std::vector<std::shared_ptr<const TDSkill>>& rows,
                             std::shared_ptr<const BuffRows> buffRows = nullptr);
  // A new skill config (empty buff slots) of the row; null after "Can't find key {id} in TDSkill".
  Quarrin::SkillConfigPtr GetData(int32_t key) const override;

 private:
  std::map<int32_t, std::shared_ptr<const TDSkill>> m_Rows;
  std::shared_ptr<const BuffRows> m_BuffRows;
  // Warned once per cell for all the configs this table gives.
  std::shared_ptr<ShortBuffTextLog> m_ShortTexts;
};

class SkillValueTypeTableWarpper : public Quarrin::ISkillValueTypeTable {
 public:
  explicit SkillValueTypeTableWarpper(const std::vector<std::shared_ptr<const TDSkillValueType>>& rows);
  // By id (a missing id is logged as the table does), and by code (silent).
  Quarrin::SkillValueTypeConfigPtr GetData(int32_t key) const override;
  Quarrin::SkillValueTypeConfigPtr GetDataByCode(const std::string& code) const override;

 private:
  std::map<int32_t, std::shared_ptr<const TDSkillValueType>> m_Rows;
  std::map<std::string, std::shared_ptr<const TDSkillValueType>, std::less<>> m_ByCode;
};

struct SkillTablePorts {
  std::shared_ptr<const Quarrin::ISkillTable> skills;
  std::shared_ptr<const Quarrin::ISkillValueTypeTable> valueTypes;
};

// Ports over the rows the Skill, SkillValueType and Buff tables hold now (the skills' buffs are
// read against the same load). The tables are process-wide: load and take them on one thread
// at a time.
SkillTablePorts TakeSkillTablePorts();

}  // namespace Pellon
