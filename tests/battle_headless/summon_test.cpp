// Summons headless: the set-up's prototypes, the army factory that builds from them, and a
// battle whose skills and buffs summon.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "battle_headless/battle_run.h"
#include "battle_headless/setup.h"
#include "battle_headless/skill_source.h"
#include "battle_sim/battle/actor.h"
#include "battle_sim/battle/ports.h"
#include "../battle_sim/skill_row.h"
#include "../battle_sim/test_buff_config.h"

namespace battle_headless {
namespace {

namespace fs = std::filesystem;
using namespace Quarrin;

const fs::path kSamples = GC_SAMPLE_BATTLES;

// The base for the parse, factory and battle tests. The three prototypes differ on purpose: 3001
// leaves out proID, level and star, 3002 gives all of them, and 3003 asks for an air squad. Both
// armies are idle squads of one unit, 30 apart, until a test changes the text.
constexpr const char* kSetup = R"({
  "format": 1,
  "battle": {"type": "Monster", "time": "10", "area": ["0", "0", "40", "30"], "seed": 3},
  "trees": "trees",
  "unitTypes": {"a": {"ai": "unit/idle", "armyType": "Fighter", "hp": 10, "radius": "0.4", "speed": 2,
                      "unitSpace": 1, "unitType": 0, "haveCorpse": true}},
  "squads": [{"camp": "Attacker", "index": 1, "id": 11, "aiType": "Figher", "ai": "squad/idle",
              "units": [{"type": "a", "index": 1, "pos": ["5", "15"]}]},
             {"camp": "Defender", "index": 2, "id": 21, "aiType": "Figher", "ai": "squad/idle",
              "units": [{"type": "a", "index": 2, "pos": ["35", "15"]}]}],
  "summons": [{"id": 3001, "type": "a", "aiType": "Figher", "ai": "squad/idle"},
              {"id": 3002, "proID": 32, "type": "a", "aiType": "Shooter", "ai": "squad/idle", "level": 2, "star": 1},
              {"id": 3003, "type": "a", "aiType": "AirForce", "ai": "squad/air"}]
})";

// Changes the first match only; a fragment that is not there is reported and the text is returned
// as it was.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  if (at == std::string::npos) ADD_FAILURE() << "no " << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// The samples folder is handed over as the base folder, so that the relative name "trees" can lead
// to the sample trees.
Setup Parse(const std::string& text) { return ParseSetup(text, "s.json", kSamples, true); }

void Quiet(std::string_view) {}

TEST(SummonSetup, PrototypesAndTheFieldsOfBrokenOnes) {
  const battle_headless::Setup good = Parse(kSetup);
  ASSERT_EQ(good.summons.size(), 3u);
  const SummonDef* d = good.FindSummon(3002);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->proID, 32);
  EXPECT_EQ(d->aiType, AIType::Shooter);
  EXPECT_EQ(d->level, 2);
  EXPECT_EQ(d->star, 1);
  // Prototype 3001 names no level, and a level left out reads as 1.
  EXPECT_EQ(good.FindSummon(3001)->level, 1);
  // An unknown id gives null, not an error; it is the factory that turns it into one, as a later
  // test shows.
  EXPECT_EQ(good.FindSummon(4000), nullptr);

  struct Case {
    std::string from, to, error;
  };
  // Each change lands on the first match, so the fragments are chosen to occur first in the
  // prototype meant: "type": "a" followed directly by "aiType" is found in no squad. The last case
  // moves the old array to a key "x", which keeps the JSON well formed, so the error is about the
  // kind of value and not about syntax. A repeated id is reported at its second use.
  const std::vector<Case> cases = {
      {R"({"id": 3001, )", R"({)", "s.json: summons[0].id: expected a value, the field is missing"},
      {R"("id": 3001)", R"("id": "3001")", "s.json: summons[0].id: expected a whole number"},
      {R"("id": 3002)", R"("id": 3001)", "s.json: summons[1].id: expected a summon id not given before, got 3001"},
      {R"("type": "a", "aiType": "Figher")", R"("type": "b", "aiType": "Figher")",
       "s.json: summons[0].type: expected a name of unitTypes, got \"b\""},
      {R"("aiType": "AirForce")", R"("aiType": 7)", "s.json: summons[2].aiType: expected a AI type"},
      {R"("ai": "squad/air")", R"("ai": "../air")", "s.json: summons[2].ai: expected a tree name inside the trees folder"},
      {R"("level": 2)", R"("level": 0)", "s.json: summons[1].level: expected a whole number from 1"},
      {R"("star": 1)", R"("star": -1)", "s.json: summons[1].star: expected a whole number from 0"},
      {R"("star": 1)", R"("star": 1, "hp": 3)", "s.json: summons[1].hp: expected no such field"},
      {R"("summons": [)", R"("summons": {"a": 1}, "x": [)", "s.json: summons: expected an array"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    try {
      Parse(Replace(kSetup, c.from, c.to));
      ADD_FAILURE() << "no error";
    } catch (const SetupFileError& e) {
      // A prefix test: the search may match at position 0 only, and the message may go on after
      // the expected part.
      EXPECT_EQ(std::string(e.what()).rfind(c.error, 0), 0u) << e.what();
    }
  }
}

// A battle with its army factory, for calling the factory directly. Begin is not called and no
// frame runs. Each member is built from the ones above it, so their order matters.
struct FactoryFixture {
  Setup setup = Parse(kSetup);
  TreeLibrary trees{setup.trees, Quiet};
  Battle battle{setup, trees, 3};
  BattleManager& m() { return battle.manager(); }

  // Fills a request as a summoning skill would: one unit for each cell, for the defenders. Unit
  // indexes count up from 50001, so three cells give 50001, 50002 and 50003.
  SummonData Request(int32_t id, std::vector<Vector2> at) {
    SummonData d;
    d.manager = &m();
    d.camp = Camp::Defender;
    d.summonID = id;
    d.soliderNum = static_cast<int32_t>(at.size());
    for (size_t i = 0; i < at.size(); ++i) d.indexs.push_back(50001 + static_cast<int32_t>(i));
    // Has to stay last: the unit count and the loop above both read the size of the vector, which
    // cannot be relied on once it has been moved from.
    d.postions = std::move(at);
    return d;
  }
};

TEST(SummonFactory, SquadKindLevelStarAndUnitsOfThePrototype) {
  FactoryFixture f;
  ASSERT_NE(f.m().armyFactory, nullptr);
  const Fix x = Fix::FromInt(9), y = Fix::FromInt(4);

  // Values first, then the side's development data, then the prototype's own.
  SummonData d = f.Request(3002, {{x, y}, {x + Fix::One, y}});
  // This value of 4 must win over the prototype's level 2. No star is given, so star still comes
  // from the prototype as 1.
  d.valueTypes = {{static_cast<int32_t>(SkillValueType::SummonLevel), 4}};
  // The factory answers through the request itself, writing the new squad and the level, star, id
  // and proID it settled on.
  f.m().armyFactory->SummonArmy(d);
  ASSERT_NE(d.actor, nullptr);
  EXPECT_NE(dynamic_cast<Shooter*>(d.actor.get()), nullptr);
  EXPECT_EQ(d.level, 4);
  EXPECT_EQ(d.star, 1);
  EXPECT_EQ(d.proID, 32);
  EXPECT_EQ(d.id, 3002);
  const Actor& squad = *d.actor;
  EXPECT_EQ(squad.id, 3002);
  EXPECT_EQ(squad.camp, Camp::Defender);
  EXPECT_EQ(squad.manager, &f.m());
  // Building a squad does not activate it; the factory hands it over inactive.
  EXPECT_FALSE(squad.IsActive());
  ASSERT_EQ(squad.units.size(), 2u);
  EXPECT_EQ(squad.units[0]->index, 50001);
  EXPECT_EQ(squad.units[1]->index, 50002);
  // Cells and indexes are paired by position: the second unit gets the second cell.
  EXPECT_EQ(squad.units[1]->pos, (Vector2{x + Fix::One, y}));
  EXPECT_EQ(squad.units[0]->camp, Camp::Defender);
  EXPECT_EQ(squad.units[0]->level, Fix::FromInt(4));
  EXPECT_EQ(squad.units[0]->hp, 10);

  // The side's development data is unset at first, so it has to be created before an entry can be
  // added. Entries are keyed by the prototype's proID, 32, and not by its summon id 3002.
  f.m().battleInfo->defArmyDevelopDatas.emplace();
  (*f.m().battleInfo->defArmyDevelopDatas)[32] = ArmyDevelopData{32, 6, 3};
  SummonData dev = f.Request(3002, {{x, y}});
  f.m().armyFactory->SummonArmy(dev);
  // With no level among the values, the development data comes next: its 6 and 3 win over the
  // prototype's 2 and 1.
  EXPECT_EQ(dev.level, 6);
  EXPECT_EQ(dev.star, 3);

  SummonData fighter = f.Request(3001, {});
  f.m().armyFactory->SummonArmy(fighter);
  ASSERT_NE(fighter.actor, nullptr);
  EXPECT_NE(dynamic_cast<Fighter*>(fighter.actor.get()), nullptr);
  EXPECT_TRUE(fighter.actor->units.empty());  // no free cell: an empty squad
  EXPECT_EQ(fighter.level, 1);

  SummonData air = f.Request(3003, {{x, y}});
  f.m().armyFactory->SummonArmy(air);
  ASSERT_NE(dynamic_cast<AirForce*>(air.actor.get()), nullptr);
  EXPECT_TRUE(air.actor->isAirForce);
  // Prototype 3003 uses the same unit type as the others, so the kind of unit follows the squad's
  // aiType, not the type's armyType.
  EXPECT_NE(dynamic_cast<AirForceUnit*>(air.actor->units.at(0).get()), nullptr);
}

// The error says in Chinese that no configuration was found for soldiers of prototype 9999 at
// level 1. The request names no level, so the 1 is what an unset level comes to.
TEST(SummonFactory, AMissingPrototypeIsABattleError) {
  FactoryFixture f;
  SummonData d = f.Request(9999, {{Fix::One, Fix::One}});
  try {
    f.m().armyFactory->SummonArmy(d);
    ADD_FAILURE() << "no error";
  } catch (const BattleError& e) {
    EXPECT_EQ(std::string(e.what()), "召唤 原型9999 等级1 的士兵无法找到配置");
  }
  // A request that fails must not be left with a half-built squad.
  EXPECT_EQ(d.actor, nullptr);
}

// Rows made by hand: a capped summon as the attackers' normal attack and, for the defenders, a
// passive whose buff summons one unit where its owner stands.
class HandRows : public ISkillTable {
 public:
  // Makes a new row at each call, so callers share no state through it. Keys 1 and 2 are the ones
  // named in the "skills" of the two unit types added by the battle test; for other keys null
  // means there is no such row.
  SkillConfigPtr GetData(int32_t key) const override {
    auto row = std::make_shared<skill_test::Row>();
    row->rid = key;
    if (key == 1) {
      row->rbehavior = "skill/limit_summon";
      row->rtype = 0;
      row->rfind = 2;
      row->rrange = 1;
      row->values.Add(SkillValueType::NormalAtkCd, 1500);
      row->values.Add(SkillValueType::Num, 2);
      // Names the Shooter prototype, which is how the battle test can tell the attackers' summons
      // by their class.
      row->values.Add(SkillValueType::ArmyID1, 3002);
    } else if (key == 2) {
      row->rbehavior = "skill/passive_attach";
      row->rtype = 18;
      row->rtarget = 8;
      auto buff = std::make_shared<buff_test::TestConfig>();
      buff->id = 77;
      buff->behavior = "buff/summon";
      buff->attachTargetType = -1;
      // Names prototype 3001, a squad kind other than the one used by the attackers' skill.
      buff->valueTypes.Add(SkillValueType::ArmyID1, 3001);
      row->slots[0] = buff;
    } else {
      return nullptr;
    }
    return row;
  }
};

TEST(SummonBattle, SkillAndBuffSummonsJoinTheirSides) {
  SkillSource rows;
  rows.table = std::make_shared<HandRows>();
  // Adds two unit types after "a". The fragment ends with the brace that closes "a", and the brace
  // after it in the base text then closes the whole of unitTypes, so the new text must end right
  // after "caller" is closed.
  std::string text = Replace(kSetup, R"("unitType": 0, "haveCorpse": true})",
                             R"("unitType": 0, "haveCorpse": true},
                 "summoner": {"ai": "unit/melee", "armyType": "Fighter", "hp": 60, "radius": "0.4", "speed": 3,
                              "unitSpace": 1, "unitType": 0, "haveCorpse": true, "attack": "5", "attackRange": "1",
                              "attackSpeed": "1", "skills": [1]},
                 "caller": {"ai": "unit/melee", "armyType": "Fighter", "hp": 60, "radius": "0.4", "speed": 3,
                            "unitSpace": 1, "unitType": 0, "haveCorpse": true, "attack": "5", "attackRange": "1",
                            "attackSpeed": "1", "skills": [2]})");
  text = Replace(text, R"("trees": "trees",)", R"("trees": "trees", "tables": "tables",)");
  // The fragment spans a line break, so its indentation must equal that of kSetup. It picks the
  // attackers' squad by the unit index 1, and gives it a fighting tree and the summoner type.
  text = Replace(text, R"("squad/idle",
              "units": [{"type": "a", "index": 1)", R"("squad/fighter",
              "units": [{"type": "summoner", "index": 1)");
  // Also moves the defender from x 35 to x 8, which leaves it 3 away from the summoner at x 5, so
  // the two meet early in a battle of 10.
  text = Replace(text, R"("squad/idle",
              "units": [{"type": "a", "index": 2, "pos": ["35", "15"]})", R"("squad/fighter",
              "units": [{"type": "caller", "index": 2, "pos": ["8", "15"]})");
  const battle_headless::Setup setup = Parse(text);
  TreeLibrary trees(setup.trees, Quiet);
  Battle battle(setup, trees, 7, rows);
  BattleManager& m = battle.manager();
  DriverOptions o = battle.Options();
  o.log = Quiet;
  // Every summoned squad that joined, in order of joining.
  std::vector<std::shared_ptr<Actor>> joined;
  // Looks through the manager's squads at each trace call and notes a summoned one the first time
  // it appears. The shared pointers keep these squads alive for the checks below, even if the
  // battle drops them before it ends.
  o.trace = [&](int32_t, uint64_t) {
    for (const ActorPtr& a : m.actors) {
      if (a->isSummon && std::find(joined.begin(), joined.end(), a) == joined.end()) joined.push_back(a);
    }
  };
  // The run ends before the checks start, so they see the squads as the battle left them.
  const DriveResult r = InlineDriver(m, o).Run();
  ASSERT_FALSE(r.failed) << r.error;
  ASSERT_GE(joined.size(), 2u);
  // The buff summon at the start comes first: one unit where its caster stood.
  EXPECT_EQ(joined[0]->camp, Camp::Defender);
  // Summoned squads are numbered across both camps: the defenders' takes 90001 and the attackers'
  // next one 90002.
  EXPECT_EQ(joined[0]->index, 90001);
  ASSERT_EQ(joined[0]->units.size(), 1u);
  EXPECT_EQ(joined[0]->units[0]->index, 50001);
  // The caller was set up at y 15, so the summoned unit must be on that row; x is not compared.
  EXPECT_EQ(joined[0]->units[0]->pos.y, Fix::FromInt(15));
  EXPECT_EQ(joined[1]->camp, Camp::Attacker);
  EXPECT_EQ(joined[1]->index, 90002);
  EXPECT_NE(dynamic_cast<Shooter*>(joined[1].get()), nullptr);
  // Unit indexes go on counting across the camps as well, so the attackers' summons lie above the
  // 50001 already given to the defenders' unit.
  for (const UnitPtr& u : joined[1]->units) EXPECT_GT(u->index, 50001);
}

}  // namespace
}  // namespace battle_headless
