#include "battle_config/table_ports.h"

#include "battle_config/skill_config.h"

namespace Pellon {

Quarrin::SkillConfigPtr SkillTableWarpper::GetData(int32_t key) const {
  auto row = TDSkillTable::GetData(key);
  return row ? std::make_shared<SkillConfig>(std::move(row)) : nullptr;
}

Quarrin::SkillValueTypeConfigPtr SkillValueTypeTableWarpper::GetData(int32_t key) const {
  auto row = TDSkillValueTypeTable::GetData(key);
  return row ? std::make_shared<const SkillValueTypeConfig>(std::move(row)) : nullptr;
}

Quarrin::SkillValueTypeConfigPtr SkillValueTypeTableWarpper::GetDataByCode(const std::string& code) const {
  auto row = TDSkillValueTypeTable::GetData(std::string_view(code));
  return row ? std::make_shared<const SkillValueTypeConfig>(std::move(row)) : nullptr;
}

void InstallSkillTablePorts() {
  Quarrin::Tables::skillTable = std::make_shared<const SkillTableWarpper>();
  Quarrin::Tables::skillValueTable = std::make_shared<const SkillValueTypeTableWarpper>();
}

}  // namespace Pellon
