// Any bytes as a file of one of the hero, army, deployment or formation tables (the first byte
// picks the table): the parse and every cell query over the rows read give defined results, or
// throw the table's errors; never a crash, a hang or an out-of-range read.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>

#include "engine/world.h"
#include "tables/td_army.h"
#include "tables/td_army_growth.h"
#include "tables/td_auto_deploy.h"
#include "tables/td_hero.h"
#include "tables/td_hero_growth.h"
#include "tables/td_rpg_army_position.h"
#include "tables/table_set.h"

namespace {

using namespace Pellon;

template <class Fn>
void Try(Fn&& fn) {
  try {
    fn();
  } catch (const std::exception&) {
  }
}

template <class Table>
void ParseAnd(std::string_view text, void (*queries)(const typename Table::RowPtr&)) {
  Try([&] { Table::ParseText(text); });
  for (const auto& row : Table::dataList()) Try([&] { queries(row); });
}

void Run(uint8_t which, std::string_view text) {
  switch (which % 12) {
    case 0:
      ParseAnd<TDHeroTable>(text, [](const auto& r) {
        (void)r->CalcHeroHp(), (void)r->CalcHeroAttack(), (void)r->CalcHeroDefense();
        (void)r->Speciality(), (void)r->Location(), (void)r->GetBubbleId();
      });
      break;
    case 1:
      ParseAnd<TDHeroProTable>(text, [](const auto& r) { (void)r->GetEnterVoice(), (void)r->GetKillVoice(); });
      break;
    case 2:
      ParseAnd<TDHeroLevelTable>(text, [](const auto& r) {
        int32_t exp = r->exp();
        (void)TDHeroLevelTable::GetTDHeroNextLevel(r->idHero(), r->level(), exp);
        (void)TDHeroLevelTable::GetTDHeroNeedExp(r->idHero(), INT32_MIN, INT32_MAX);
      });
      break;
    case 3:
      ParseAnd<TDHeroQualityTable>(text, [](const auto& r) {
        (void)r->AllSkillHoles(), (void)r->EquipIds(), (void)r->CostItemId(), (void)r->CostItemNum();
      });
      break;
    case 4:
      ParseAnd<TDHeroStarTable>(text, [](const auto& r) {
        (void)r->HoleSkillIds(), (void)r->RoleValues();
        for (int32_t hole = -1; hole <= 6; ++hole) Try([&] { (void)TDHeroStarTable::GetDictSkillId(r->idHero(), hole); });
      });
      break;
    case 5:
      ParseAnd<TDArmyProTable>(text, [](const auto& r) { (void)r->GetEnterAudio(), (void)r->GetShowAudio(); });
      break;
    case 6:
      ParseAnd<TDArmyTable>(text, [](const auto& r) { (void)r->GetShowSkillList(), (void)r->conditions(); });
      break;
    case 7:
      ParseAnd<TDArmyStarTable>(text, [](const auto& r) {
        Try([&] { (void)r->GetSkills(); });
        (void)TDArmyStarTable::GetSkillUnlockStar(r->armyProId(), r->combatPower());
      });
      break;
    case 8:
      ParseAnd<TDArmyFettersGroupTable>(text, [](const auto& r) { (void)TDArmyFettersGroupTable::GetFetterGroup(r->group()); });
      break;
    case 9:
      ParseAnd<TDArmyPositionTable>(text, [](const auto& r) { (void)TDArmyPositionTable::GetGroupData(r->group(), r->num()); });
      break;
    case 10:
      ParseAnd<TDAutoDeployTable>(text, [](const auto& r) {
        for (int32_t t : {1, 2, 4}) Try([&] { (void)TDAutoDeployTable::GetGroup(t, r->arrayType(), r->heroNumber()); });
        (void)TDAutoDeployTable::GetGatherGroup(r->heroNumber(), r->round1());
      });
      break;
    default:
      ParseAnd<TDRpgArmyPositionTable>(text, [](const auto& r) {
        (void)TDRpgArmyPositionTable::GetGroupData(r->group(), r->num());
        (void)TDRpgArmyPositionTable::GetWallGroupData(r->group(), r->num());
      });
      // The train-attribute conditions are read while the table loads.
      Try([&] { TDArmyTrainAttrTable::ParseText(text); });
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A quiet world: completion events run at once (no queue grows) and log lines go nowhere.
  // Never destroyed, as the process ends with the run.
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
  Run(data[0], std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  return 0;
}
