// Generated scenarios: every mix gives a set-up the reader takes, with the asked number of
// units split between the sides, inside the area; the same options give the same file.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "battle_headless/scenario_gen.h"
#include "battle_headless/setup.h"

namespace battle_headless {
namespace {

// Dumps the scenario to text and parses it again, so a generated set-up has to pass the same
// checks as one written by hand.
Setup Read(const Scenario& s) { return ParseSetup(s.setup.dump(), "gen.json", GC_SAMPLE_BATTLES, true); }

// The counts include 2, the smallest allowed, and odd numbers, where the attackers get the extra
// unit: 101 splits into 51 and 50, and 7 into 4 and 3. Only the siege case expects a note.
TEST(ScenarioGen, EveryMixIsReadableWithTheAskedUnits) {
  struct Case {
    ScenarioMix mix;
    int32_t units;
    Quarrin::AIType attackers;
    Quarrin::AIType defenders;
    bool note;
  } cases[] = {
      {ScenarioMix::Melee, 2, Quarrin::AIType::Figher, Quarrin::AIType::Figher, false},
      {ScenarioMix::Melee, 101, Quarrin::AIType::Figher, Quarrin::AIType::Figher, false},
      {ScenarioMix::Ranged, 7, Quarrin::AIType::Shooter, Quarrin::AIType::Shooter, false},
      {ScenarioMix::Air, 12, Quarrin::AIType::AirForce, Quarrin::AIType::Shooter, false},
      {ScenarioMix::Buffs, 10, Quarrin::AIType::Figher, Quarrin::AIType::Figher, false},
      {ScenarioMix::Siege, 400, Quarrin::AIType::Figher, Quarrin::AIType::Shooter, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.mix)) + " " + std::to_string(c.units));
    ScenarioOptions o;
    o.mix = c.mix;
    o.units = c.units;
    o.seed = 5;
    const Scenario s = GenerateScenario(o);
    EXPECT_EQ(!s.notes.empty(), c.note);
    const battle_headless::Setup setup = Read(s);
    int32_t counts[2] = {0, 0};
    // Collects the unit indexes of both sides in one set. A repeated index would make the set
    // smaller than the number of units, which the size check after the loop catches.
    std::set<int32_t> indexes;
    for (const SquadDef& q : setup.squads) {
      const int side = q.camp == Quarrin::Camp::Attacker ? 0 : 1;
      EXPECT_EQ(q.aiType, side == 0 ? c.attackers : c.defenders);
      // A squad holds one to five units, so the 51 attackers of the second case need at least
      // eleven squads.
      EXPECT_LE(q.units.size(), 5u);
      EXPECT_FALSE(q.units.empty());
      counts[side] += static_cast<int32_t>(q.units.size());
      for (const UnitDef& u : q.units) {
        indexes.insert(u.index);
        EXPECT_TRUE(setup.battle.area.ContainsPoint(u.pos)) << u.pos.x.ToString() << "," << u.pos.y.ToString();
      }
    }
    EXPECT_EQ(counts[0], (c.units + 1) / 2);
    EXPECT_EQ(counts[1], c.units / 2);
    EXPECT_EQ(static_cast<int32_t>(indexes.size()), c.units);
    EXPECT_EQ(*setup.battle.seed, 5);
  }
}

TEST(ScenarioGen, TheSeedDecidesTheFile) {
  ScenarioOptions o;
  o.units = 30;
  o.seed = 11;
  const std::string first = GenerateScenario(o).setup.dump();
  // Calling again with unchanged options must give identical text, so the generator may not carry
  // state from one call to the next.
  EXPECT_EQ(GenerateScenario(o).setup.dump(), first);
  o.seed = 12;
  EXPECT_NE(GenerateScenario(o).setup.dump(), first);
}

TEST(ScenarioGen, RefusesCountsOutOfRange) {
  // Two units are the minimum, one for each side. The list tries the values just outside both
  // limits, along with zero and a negative count.
  for (int32_t units : {-1, 0, 1, kMaxScenarioUnits + 1}) {
    ScenarioOptions o;
    o.units = units;
    EXPECT_THROW(GenerateScenario(o), std::invalid_argument) << units;
  }
  // Left unset until a parse succeeds, so it is read only after the "air" call. Names are matched
  // in lower case, which is why "Melee" is refused.
  ScenarioMix mix;
  EXPECT_FALSE(ParseScenarioMix("Melee", mix));
  EXPECT_TRUE(ParseScenarioMix("air", mix));
  EXPECT_EQ(mix, ScenarioMix::Air);
}

}  // namespace
}  // namespace battle_headless
