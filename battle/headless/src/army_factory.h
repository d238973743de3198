#pragma once
// The headless army factory: builds summoned squads from the set-up's `summons` prototypes, on
// the battle thread, as the presentation's unit factory does for the game.
#include "battle_headless/setup.h"
#include "battle_headless/unit_factory.h"
#include "battle_sim/battle/ports.h"
#include "battle_sim/battle/records.h"

namespace battle_headless {

class ArmyFactory : public Quarrin::IArmyFactory {
 public:
  ArmyFactory(const Setup& setup, UnitFactory units) : m_setup(setup), m_units(std::move(units)) {}

  // Level and star from the summon's values, else the side's development data for the
  // prototype, else the prototype's own; a squad of the prototype's AI type with one unit per
  // position, its tree current and its agent inactive. An unknown summon id is logged and
  // raised as a BattleError.
  void SummonArmy(Quarrin::SummonData& data) override;

 private:
  const Setup& m_setup;
  UnitFactory m_units;
};

}  // namespace battle_headless
