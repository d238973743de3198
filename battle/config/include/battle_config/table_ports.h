#pragma once
// The loaded skill and value-type tables as the battle's table ports; the game layer installs
// them in Quarrin::Tables before battles. Stateless: every look-up reads the tables.
#include <cstdint>
#include <memory>
#include <string>

#include "battle_sim/battle/config_ports.h"
#include "tables/td_skill.h"

namespace Pellon {

class SkillValueTypeConfig : public Quarrin::ISkillValueTypeConfig {
 public:
  explicit SkillValueTypeConfig(std::shared_ptr<const TDSkillValueType> row) : m_Row(std::move(row)) {}
  int32_t id() const override { return m_Row->id(); }
  const std::string& code() const override { return m_Row->code(); }
  int32_t type() const override { return m_Row->type(); }

 private:
  std::shared_ptr<const TDSkillValueType> m_Row;
};

class SkillTableWarpper : public Quarrin::ISkillTable {
 public:
  // A new skill config (empty buff slots) of the row; null after the table's missing-key line.
  Quarrin::SkillConfigPtr GetData(int32_t key) const override;
};

class SkillValueTypeTableWarpper : public Quarrin::ISkillValueTypeTable {
 public:
  // By id (a missing id is logged by the table), and by code (silent).
  Quarrin::SkillValueTypeConfigPtr GetData(int32_t key) const override;
  Quarrin::SkillValueTypeConfigPtr GetDataByCode(const std::string& code) const override;
};

// Installs both adapters in Quarrin::Tables (main thread, before any battle starts).
void InstallSkillTablePorts();

}  // namespace Pellon
