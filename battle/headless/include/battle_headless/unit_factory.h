#pragma once
// The headless stand-in for the presentation's unit factory: builds the units of a set-up
// (the stats a troop or hero row would give, their trees loaded and current) and the set-up
// record that LogicMain::BeginBattle turns into a battle.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "battle_headless/setup.h"
#include "battle_sim/battle/config_ports.h"
#include "battle_sim/battle/skill.h"
#include "battle_sim/battle/records.h"
#include "battle_sim/battle/tree_agent.h"
#include "battle_sim/battle/siege_units.h"
#include "battle_sim/battle/unit.h"
#include "battle_sim/battle/unit_slab.h"
#include "battle_sim/path_finder.h"

namespace battle_headless {

// The kinds of unit a set-up places.
enum class UnitKind : uint8_t { Troop, AirTroop, Hero, Wall, Turret, Station };

// Makes one unit of a unit type in the workspace: the simulation's own kind headless, a unit
// view of that kind in the client (null: the simulation's kind). `summoned` for the units of a
// summon made during the battle.
using UnitMaker = std::function<Quarrin::UnitPtr(Quarrin::TreeWorkspace* workspace, const UnitTypeDef& type,
                                                 UnitKind kind, bool summoned)>;

class UnitFactory {
 public:
  UnitFactory(const Setup& setup, Quarrin::TreeWorkspace& workspace);

  // Configures a new unit from its stats; `airTroop` for squads of AI type AirForce. Throws
  // SetupFileError (naming the stats' tree field) when the unit's tree does not load.
  void Configure(Quarrin::Unit& unit, const UnitTypeDef& type, bool airTroop) const;
  void ConfigureHero(Quarrin::HeroUnit& unit, const UnitTypeDef& type) const;

  // The path finder the battle's units search and block in (may be null).
  void SetPathFinder(Quarrin::IPathFinder* pf, int32_t h) {
    m_pf = pf;
    m_h = h;
  }

  // Where skill rows come from (null: units get no skills), and how a row builds its buffs for
  // one performer before the skill takes it (may be empty).
  using BuffInit = std::function<void(Quarrin::ISkillConfig& row, Quarrin::Unit* performer)>;
  void SetSkillSource(std::shared_ptr<const Quarrin::ISkillTable> table, BuffInit initBuff) {
    m_skillTable = std::move(table);
    m_initBuff = std::move(initBuff);
  }

  // A skill for each non-zero id of the list, in order, configured from its row and added to
  // the unit. A missing row is skipped (the table logs it).
  void LoadUnitSkill(Quarrin::Unit& unit, const std::vector<int32_t>& skills) const;
  // Configures one skill from its row for the performer (null: trees prepared only) and adds
  // it to the performer. The rows a sub-skill chain names are prepared once each.
  void SkillInit(const std::shared_ptr<Quarrin::Skill>& skill, const Quarrin::SkillConfigPtr& config,
                 Quarrin::Unit* performer) const;

  // The set-up record of the whole file, with every unit made; the workspace rides along.
  std::unique_ptr<Quarrin::BattleInfo> BuildBattleInfo(int32_t seed) const;

  // Summons: one unit of a set-up unit type, configured and with its skills, as the set-up's own.
  Quarrin::UnitPtr MakeUnit(const UnitDef& def, Quarrin::Camp camp, bool airTroop, bool summoned = false) const;
  void SetUnitMaker(UnitMaker maker) { m_maker = std::move(maker); }

 private:
  template <class U>
  std::shared_ptr<U> Make(const UnitDef& def, Quarrin::Camp camp, bool airTroop, bool summoned = false) const;

  // Siege: walls with their turrets, stations, plunder caps and factors; development maps.
  static void SetPlunder(Quarrin::PlunderAmounts& to, const PlunderDef& from);
  std::shared_ptr<Quarrin::TurretUnit> MakeTurret(const TurretDef& def) const;
  void BuildSiege(Quarrin::BattleInfo& info) const;
  void BuildDevelop(Quarrin::BattleInfo& info) const;

  const Setup& m_setup;
  Quarrin::TreeWorkspace& m_workspace;
  void SkillInit(const std::shared_ptr<Quarrin::Skill>& skill, const Quarrin::SkillConfigPtr& config,
                 Quarrin::Unit* performer, std::set<int32_t>& prepared) const;

  std::shared_ptr<const Quarrin::ISkillTable> m_skillTable;
  BuffInit m_initBuff;
  UnitMaker m_maker;
  // The battle's own units, side by side in creation order; copies of the factory (the summons')
  // add to the same slab.
  std::shared_ptr<Quarrin::UnitSlab> m_slab = std::make_shared<Quarrin::UnitSlab>();
  Quarrin::IPathFinder* m_pf = nullptr;
  int32_t m_h = 0;
};

}  // namespace battle_headless
