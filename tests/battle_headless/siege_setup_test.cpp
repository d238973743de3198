// The siege and development parts of battle set-up files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle_headless/setup.h"

namespace battle_headless {
namespace {

// Both tests start from this one valid set-up, and the second breaks it by swapping small pieces
// of its text. Those swaps hit the first match, so the spelling, spacing and order here matter:
// the text "skill": 1002}, with its trailing comma occurs only in the first bullet, since the
// second is followed by a bracket. Fixed-point values are quoted strings, whole numbers are bare.
constexpr const char* kSiege = R"({
  "format": 1,
  "battle": {"type": "Siege", "subType": "Siege", "time": "60", "area": ["0", "0", "40", "30"]},
  "trees": ".",
  "unitTypes": {"a": {"ai": "unit/idle", "armyType": "Fighter", "hp": 10, "radius": 0, "speed": 0, "unitSpace": 1,
                      "unitType": 0, "haveCorpse": true}},
  "squads": [{"camp": "Attacker", "index": 1, "id": 11, "aiType": "Figher", "ai": "squad/idle",
              "units": [{"type": "a", "index": 1, "pos": ["5", "5"]}],
              "plunder": {"silverPlunder": "2", "crystalPlunder": "0.5"}}],
  "siege": {"wallDamageFactor1": "0.5", "wallDamageFactor2": "0.25", "maxSliverPlunder": 100,
            "sliverPlunderFactor": "0.1",
            "walls": [{"index": 20, "id": 900, "destoryDefense": 50,
                       "unit": {"type": "a", "index": 200, "pos": ["20", "22"]},
                       "wallHitPos": [["14", "22"], ["26.5", "22"]],
                       "turretGroups": [{"index": 21, "id": 901, "units": [
                         {"type": "a", "index": 210, "pos": ["16", "24"], "bulletNumOnceAtk": 10, "canAtkTime": 3,
                          "turretType": 2, "bullets": [{"id": 1, "num": 5, "priority": 9, "skill": 1002},
                                                       {"id": 2, "num": 20, "skill": 1002}]}]}]}],
            "stations": [{"index": 22, "id": 902, "wall": 20, "ai": "squad/station",
                          "units": [{"type": "a", "index": 220, "pos": ["18", "23"]}]}]},
  "develop": {"atkArmyDevelopDatas": [{"proID": 11, "level": 3, "star": 1}],
              "defBarrackDeplop": [{"race": 1, "configId": 501, "phyle": 1, "level": 2}]}
})";

// The set-up comes from the string itself; s.json is the name that starts each error message
// expected below.
Setup Parse(const std::string& text) { return ParseSetup(text, "s.json", ".", false); }

// Changes the first match only. A fragment that is not found is reported and the text comes back
// unchanged, so an outdated case shows up by its own text. EXPECT is used because a gtest ASSERT
// cannot return from a function that yields a value.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(SiegeSetup, ReadsWallsTurretsStationsPlunderAndDevelopment) {
  // The namespace is spelled out because gtest's Test class has a member named Setup of its own,
  // which hides the type inside a test body.
  const battle_headless::Setup s = Parse(kSiege);
  ASSERT_TRUE(s.siege);
  const SiegeDef& g = *s.siege;
  EXPECT_EQ(g.wallDamageFactor1, Quarrin::Fix::FromFraction(1, 2));
  EXPECT_EQ(g.maxSliverPlunder, 100);
  // The text gives no maxWoodPlunder, so a limit left out reads as 0.
  EXPECT_EQ(g.maxWoodPlunder, 0);
  ASSERT_EQ(g.walls.size(), 1u);
  const WallDef& w = g.walls[0];
  EXPECT_EQ(w.destoryDefense, 50);
  ASSERT_EQ(w.wallHitPos.size(), 2u);
  // "26.5" has to arrive as exactly 53/2, with no rounding.
  EXPECT_EQ(w.wallHitPos[1].x, Quarrin::Fix::FromFraction(53, 2));
  ASSERT_EQ(w.turretGroups.size(), 1u);
  const TurretDef& t = w.turretGroups[0].turrets[0];
  EXPECT_EQ(t.bulletNumOnceAtk, 10);
  EXPECT_EQ(t.canAtkTime, 3);
  ASSERT_EQ(t.bullets.size(), 2u);
  EXPECT_EQ(t.bullets[0].priority, 9);
  EXPECT_EQ(t.bullets[1].num, 20);
  // A station refers to its wall by the wall's index, 20, not by its id 900 or its place 0 in the
  // array.
  EXPECT_EQ(g.stations[0].wall, 20);
  EXPECT_EQ(g.stations[0].ai, "squad/station");
  EXPECT_EQ(s.squads[0].plunder.silverPlunder, Quarrin::Fix::FromInt(2));
  EXPECT_EQ(s.squads[0].plunder.woodPlunder, Quarrin::Fix::Zero);
  ASSERT_TRUE(s.develop.atkArmyDevelopDatas);
  EXPECT_EQ((*s.develop.atkArmyDevelopDatas)[0].level, 3);
  // A develop list the text leaves out stays unset, which differs from a list that is present but
  // empty.
  EXPECT_FALSE(s.develop.defArmyDevelopDatas);
  EXPECT_EQ((*s.develop.defBarrackDeplop)[0].configId, 501);
}

TEST(SiegeSetup, BrokenSiegesNameTheField) {
  struct Case {
    std::string from, to, error;
  };
  // Each case makes one change and expects the path of the field at fault, with array places
  // counted from 0. An empty replacement takes the field out. Misspelling a known name, as in
  // maxSilverPlunder, is reported under the unknown name, so typing errors do not pass as
  // defaults.
  const std::vector<Case> cases = {
      {R"({"id": 2, "num": 20)", R"({"id": 1, "num": 20)",
       "s.json: siege.walls[0].turretGroups[0].units[0].bullets[1].id: expected a bullet id not used before in this "
       "turret, got 1 again"},
      {R"("num": 5,)", R"("num": -5,)", "s.json: siege.walls[0].turretGroups[0].units[0].bullets[0].num: expected a whole number from 0"},
      {R"("skill": 1002},)", R"("skill": 0},)", "s.json: siege.walls[0].turretGroups[0].units[0].bullets[0].skill: expected a whole number from 1"},
      {R"("canAtkTime": 3,)", "", "s.json: siege.walls[0].turretGroups[0].units[0].canAtkTime: expected a value"},
      {R"("turretType": 2)", R"("turretType": 5)", "s.json: siege.walls[0].turretGroups[0].units[0].turretType: expected a whole number from 0 to 4"},
      {R"(["26.5", "22"])", R"(["26.5"])", "s.json: siege.walls[0].wallHitPos[1]: expected an array of two fixed-point numbers"},
      {R"(["26.5", "22"])", R"(["26.5", 22.5])", "s.json: siege.walls[0].wallHitPos[1][1]: expected a fixed-point number"},
      {R"("wall": 20)", R"("wall": 19)", "s.json: siege.stations[0].wall: expected the index of a wall of siege.walls, got 19"},
      {R"("ai": "squad/station")", R"("ai": "../station")", "s.json: siege.stations[0].ai: expected a tree name inside the trees folder"},
      {R"("maxSliverPlunder": 100)", R"("maxSliverPlunder": -1)", "s.json: siege.maxSliverPlunder: expected a whole number from 0"},
      {R"("maxSliverPlunder": 100)", R"("maxSilverPlunder": 100)", "s.json: siege.maxSilverPlunder: expected no such field"},
      {R"("silverPlunder": "2")", R"("silverPlunder": 2.5)", "s.json: squads[0].plunder.silverPlunder: expected a fixed-point number"},
      {R"({"type": "a", "index": 210)", R"({"type": "b", "index": 210)", "s.json: siege.walls[0].turretGroups[0].units[0].type: expected a name of unitTypes"},
      {R"("level": 2})", R"("level": 2}, {"race": 1, "level": 4})", "s.json: develop.defBarrackDeplop[1].race: expected each race once, got 1 again"},
      {R"({"proID": 11, "level": 3)", R"({"proID": 11)", "s.json: develop.atkArmyDevelopDatas[0].level: expected a value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    try {
      Parse(Replace(kSiege, c.from, c.to));
      // Reached only when the broken text was accepted; without it such a case would pass
      // unnoticed.
      ADD_FAILURE() << "no error";
    } catch (const SetupFileError& e) {
      // rfind with position 0 can match only at the very start, so this is a prefix test. The
      // message may go on after the expected part, for instance to say what it got instead.
      EXPECT_EQ(std::string(e.what()).rfind(c.error, 0), 0u) << e.what();
    }
  }
}

}  // namespace
}  // namespace battle_headless
