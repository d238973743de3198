// The first byte picks the parser, the rest is its text: each must end in a value or its
// error, never a crash, a hang or a read past a split's end.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "battle_config/buff_config.h"
#include "engine/world.h"
#include "battle_config/skill_config.h"
#include "tables/td_buff.h"
#include "tables/td_skill.h"
#include "tables/table_set.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A quiet world: the tables' completion events run at once (no queue grows) and their log
  // lines go nowhere. Never destroyed, as the process ends with the run.
  static engine::World* world = [] {
    engine::World::Options o;
    o.echoConsole = false;
    auto* w = new engine::World(o);
    // The tables of the run, installed for good (static storage: nothing for a leak check).
    static Pellon::TableSet tables;
    static Tolvane::CurrentScope<Pellon::TableSet> tablesScope(tables);
    return w;
  }();
  (void)world;
  if (size == 0) return 0;
  std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  try {
    switch (data[0] % 4) {
      case 0: {
        Pellon::TDSkill::DamageValues values;
        std::string error;
        Pellon::TDSkill::ParseDamage(text, values, error);
        break;
      }
      case 1: {
        Pellon::BuffConfig config;
        config.ReadDatas(text);
        break;
      }
      case 2:
        Pellon::TDBuffTable::ParseText(text);
        break;
      default:
        Pellon::TDSkillTable::ParseText(text);
        for (const auto& row : Pellon::TDSkillTable::dataList()) {
          Pellon::SkillConfig skill(row);
          skill.InitBuff(nullptr, nullptr);
        }
        break;
    }
  } catch (const std::exception&) {
    // A malformed text is reported by an exception the loader and the unit factory catch.
  }
  return 0;
}
