// A siege deployment group's bars stand over its units' views: the squad bar sums their hit
// points, units that are no view are left out, and a group without views gets no bar.
#include <gtest/gtest.h>

#include <memory>

#include "battle_sim/battle/siege_units.h"
#include "battle_sim/battle/unit_attribute.h"
#include "battle_view/deploy/seige_army_group.h"
#include "battle_view/hud/hp_bar.h"
#include "battle_view/hud/turret_boss_bars.h"
#include "battle_view/units/army_unit.h"
#include "battle_view/units/siege_views.h"
#include "engine_testing/testing.h"
#include "tables/table_set.h"
#include "units_fixture.h"

namespace {

class SiegeGroupBars : public engine::testing::WorldFixture {
 protected:
  Pellon::ScopedTableSet tables;
};

TEST_F(SiegeGroupBars, BarsStandOverTheGroupsViewsOnly) {
  auto cams = units_test::MakeCameras(false, {});
  (void)cams;
  ArmyUnit a(nullptr), b(nullptr);
  a.hp = 100;
  b.hp = 50;
  Quarrin::Unit bare(nullptr);
  bare.hp = 1000;  // no view: no part of the bar
  SeigeArmyGroup& group = *SeigeArmyGroup::Create();
  group.units = {&a, &bare, &b};
  ArmyHpBar* bar = group.CreateArmyHpBar(Quarrin::Camp::Defender, true);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->maxHp(), 150);
  EXPECT_EQ(group.hpBar.get(), &bar->owner());
  ArmyHpBar* pvp = group.CreatePVPArmyHpBar(Quarrin::Camp::Attacker, false, true);
  ASSERT_NE(pvp, nullptr);
  EXPECT_EQ(pvp->maxHp(), 150);
  EXPECT_EQ(group.hpBar.get(), &pvp->owner());

  TurretUnit t1(nullptr), t2(nullptr);
  t1.hp = 300;
  t2.hp = 200;
  SeigeArmyGroup& turrets = *SeigeArmyGroup::Create();
  turrets.units = {&t1, &t2};
  TurretHpBar* tbar = turrets.CreateTurretHpBar(Quarrin::Camp::Defender, 3, true);
  ASSERT_NE(tbar, nullptr);
  EXPECT_EQ(turrets.hpBar.get(), &tbar->owner());

  // No views: no bar, and the one the group had stays.
  SeigeArmyGroup& none = *SeigeArmyGroup::Create();
  none.units = {&bare};
  EXPECT_EQ(none.CreateArmyHpBar(Quarrin::Camp::Attacker, true), nullptr);
  EXPECT_EQ(none.CreatePVPArmyHpBar(Quarrin::Camp::Attacker, false, false), nullptr);
  EXPECT_EQ(none.CreateTurretHpBar(Quarrin::Camp::Defender, 1, true), nullptr);
  EXPECT_EQ(none.hpBar.get(), nullptr);
}

}  // namespace
