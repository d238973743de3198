// The skill rows of the tables folder a set-up names, read with the config table
// engine. A file that cannot be read whole (a missing file, a short row, a bad cell) is a
// set-up error naming the file, row and column. Each load gives rows of its own: a source
// loaded earlier keeps answering with its rows.
#include <fstream>
#include <sstream>
#include <string>

#include "battle_config/skill_config.h"
#include "battle_config/table_ports.h"
#include "battle_headless/skill_source.h"
#include "battle_sim/battle/battle_manager.h"
#include "engine/console.h"
#include "tables/table_set.h"
#include "tables/td_buff.h"
#include "tables/td_skill.h"
#include "battle_view/skill_tables.h"

namespace {

using battle_headless::SetupFileError;
using battle_headless::SkillSource;

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw SetupFileError(file.string() + ": expected a table file, it cannot be read");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Parses one table file; the table engine's error line names the row and column.
template <class Table>
void Load(const std::filesystem::path& folder, const char* name) {
  const std::filesystem::path file = folder / name;
  const std::string text = ReadFile(file);
  // The first line of a row that was lost; a repeated key before it is harmless.
  std::string firstError;
  engine::Console& console = engine::Console::Current();
  const auto sink = console.AddSink([&](const engine::ConsoleEntry& e) {
    if (e.channel == engine::Channel::Error && firstError.empty() &&
        (e.text.find(": row skipped") != std::string::npos || e.text.find("parse stopped") != std::string::npos))
      firstError = e.text;
  });
  try {
    Table::ParseText(text);
  } catch (const std::exception& e) {
    console.RemoveSink(sink);
    throw SetupFileError(file.string() + ": " + (firstError.empty() ? std::string(e.what()) : firstError));
  }
  console.RemoveSink(sink);
  if (Table::skippedRows() > 0) throw SetupFileError(file.string() + ": " + firstError);
}

SkillSource LoadTables(const std::filesystem::path& folder) {
  // A set of this load's own: the ports keep the rows they were given after it goes, and the
  // client's own tables stay as they were.
  Pellon::ScopedTableSet tables;
  Load<Pellon::TDSkillValueTypeTable>(folder, "SkillValueType.txt");
  Load<Pellon::TDBuffTable>(folder, "Buff.txt");
  Load<Pellon::TDSkillTable>(folder, "Skill.txt");
  Pellon::SkillTablePorts ports = Pellon::TakeSkillTablePorts();
  SkillSource source;
  source.table = std::move(ports.skills);
  source.valueTypes = std::move(ports.valueTypes);
  for (const auto& row : Pellon::TDSkillTable::dataList()) source.skillIds.push_back(row->id());
  for (const auto& row : Pellon::TDSkillValueTypeTable::dataList()) source.valueTypeIds.push_back(row->id());
  source.initBuff = [](Quarrin::ISkillConfig& row, Quarrin::Unit* performer) {
    auto* config = dynamic_cast<Pellon::SkillConfig*>(&row);
    if (!config) return;
    try {
      config->InitBuff(performer, nullptr);
    } catch (const Pellon::BuffConfigError& e) {
      // The skill goes on without the buffs that could not be built.
      if (performer) performer->Report(std::string("skill ") + std::to_string(row.id()) + ": " + e.what());
    }
  };
  return source;
}

}  // namespace

battle_headless::SkillTableLoader battle_view::SkillTableLoader() { return &LoadTables; }
