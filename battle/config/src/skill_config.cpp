/*
 * Builds a skill's buff slots for one performer from the five buff texts of its row. InitBuff
 * reads each text through ReadBuff, which also has the preloader load what the buff will need,
 * then links buffs to their predecessors with SeriesPreBuff, and last moves some of the remaining
 * ones to the hurt slots. Each pass relies on the one before being finished for all five slots.
 */
#include "battle_config/skill_config.h"

#include <mutex>
#include <set>
#include <utility>

#include "engine/console.h"
#include "engine/format.h"
// The army tables tell a monster summon from a player summon.
#include "tables/td_army.h"  // TDArmyProTable, TDArmyInstTable

namespace Pellon {

namespace {

[[noreturn]] void Fail(const std::string& message) {
  engine::Console::Current().Write(engine::Channel::Error, message);
  throw BuffConfigError(message);
}

}  // namespace

bool ShortBuffTextLog::First(int32_t skill, int32_t slot) {
  // The insert is also the test, so under the lock two threads naming the same cell cannot both
  // get true.
  std::lock_guard lock(m_Mutex);
  return m_Warned.emplace(skill, slot).second;
}

// The row must not be null. m_Row is declared before m_Text and so is set first, which lets the
// texts be copied from it after the parameter was moved away.
SkillConfig::SkillConfig(std::shared_ptr<const TDSkill> row, std::shared_ptr<const BuffRows> buffRows,
                         std::shared_ptr<ShortBuffTextLog> shortTexts)
    : m_Row(std::move(row)),
      m_Text{std::string(m_Row->name()),
             std::string(m_Row->behavior()),
             std::string(m_Row->subBehavior()),
             std::string(m_Row->findValue()),
             {std::string(m_Row->buff1()), std::string(m_Row->buff2()), std::string(m_Row->buff3()),
              std::string(m_Row->buff4()), std::string(m_Row->buff5())}},
      m_BuffRows(std::move(buffRows)),
      m_ShortTexts(std::move(shortTexts)) {
  for (const auto& [type, value] : m_Row->valueTypes())
    m_ValueTypes.Add(static_cast<Quarrin::SkillValueType>(type), value);
}

const std::string& SkillConfig::BuffText(int32_t i) const {
  switch (i) {
    case 0: return m_Text.buff[0];
    case 1: return m_Text.buff[1];
    case 2: return m_Text.buff[2];
    case 3: return m_Text.buff[3];
    default: return m_Text.buff[4];
  }
}

std::shared_ptr<BuffConfig> SkillConfig::ReadBuff(std::string_view data, Quarrin::Unit* performer,
                                                  IBuffPreloader* preloader, const BuffRows* rows) {
  if (data.empty()) return nullptr;
  auto config = std::make_shared<BuffConfig>();
  config->ReadDatas(data, rows);
  if (preloader) {
    preloader->LoadBuffTree(config->behavior);
    int32_t army = 0;
    if (config->valueTypes.TryGetValue(Quarrin::SkillValueType::ArmyID1, army)) {
      const bool monster = rows ? rows->monsterArmies.count(army) > 0 : TDArmyInstTable::HasData(army);
      const bool player = rows ? rows->playerArmies.count(army) > 0 : TDArmyProTable::HasData(army);
      // An id found in both army sets counts as a monster; one in neither preloads no summon
      // skills.
      if (monster) preloader->PreLoadMonsterSummonSkill(performer, army);
      else if (player) preloader->PreLoadPlayerSummonSkill(*config, performer, army);
    }
  }
  return config;
}

namespace {

void WarnShortBuffText(int32_t skill, int32_t slot, const std::string& text, int32_t missing) {
  engine::Console::Current().Write(
      engine::Channel::Warning,
      engine::Format("{0}: row {1}, column Buff{2}: buff text \"{3}\" has {4} of {5} fields; the missing ones read 0",
                     TDSkillTable::metaData().tableName(), skill, slot + 1, text, BuffConfig::kFieldCount - missing,
                     BuffConfig::kFieldCount));
}

}  // namespace

void SkillConfig::InitBuff(Quarrin::Unit* performer, IBuffPreloader* preloader) {
  for (int32_t i = 0; i < kSlots; ++i) {
    try {
      auto buff = ReadBuff(BuffText(i), performer, preloader, m_BuffRows.get());
      // First is asked last, so a complete text never uses up the cell's one warning.
      if (buff && buff->missingFields() > 0 && (!m_ShortTexts || m_ShortTexts->First(id(), i)))
        WarnShortBuffText(id(), i, BuffText(i), buff->missingFields());
      m_Buff[i] = std::move(buff);
    } catch (const BuffConfigError& e) {
      Fail(engine::Format("TDSkill {0} Buff{1}: {2}", id(), i + 1, std::string(e.what())));
    }
  }
  // Needs all slots filled, as a predecessor may sit in a later one. If slot 1 names 2 and slot 2
  // names 3, the first buff joins the second, which then joins the third with its series, and of
  // these only slot 3 stays filled.
  for (int32_t i = 0; i < kSlots; ++i)
    if (SeriesPreBuff(i)) m_Buff[i] = nullptr;
  // Runs after the joining, since a buff already moved to its hurt slot could no longer be found
  // as a predecessor. -1 stands for an empty slot and matches neither type.
  for (int32_t i = 0; i < kSlots; ++i) {
    const int32_t attach = m_Buff[i] ? m_Buff[i]->attachType : -1;
    if (attach == 0 || attach == 3) m_Hurt[i] = std::move(m_Buff[i]);
  }
}

bool SkillConfig::SeriesPreBuff(int32_t i) {
  auto* buff = dynamic_cast<BuffConfig*>(m_Buff[i].get());
  if (!buff) return false;
  const int32_t p = buff->preBuff();
  // 0, which a missing field also reads, or a number outside 1 to 5 means no predecessor.
  if (p < 1 || p > kSlots) return false;
  // Its own slot would make the buff its own successor. A later slot is fine: the slot this
  // buff leaves is empty by then, so a buff that names it back fails below instead of closing
  // a loop.
  if (p - 1 == i) {
    engine::Console::Current().Write(
        engine::Channel::Warning,
        engine::Format("TDSkill {0} Buff{1}: buff {2} names slot {3} as predecessor, its own slot; kept in it",
                       id(), i + 1, buff->id, p));
    return false;
  }
  if (!m_Buff[p - 1])
    Fail(engine::Format("TDSkill {0} Buff{1}: buff {2} names slot {3} as predecessor, which holds no buff", id(),
                        i + 1, buff->id, p));
  m_Buff[p - 1]->AddSeriesBuff(m_Buff[i]);
  return true;
}

}  // namespace Pellon
