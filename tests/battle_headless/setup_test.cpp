/*
 * Tests the set-up reader against one small valid document, kGood. Most tests use Replace to swap
 * a fragment of that text and Parse to read the result, then compare the start of the
 * SetupFileError message, which runs "file: field path: expected ...". Accepted documents are
 * checked through the values in the returned Setup, including the raw values of fixed-point
 * numbers. The remaining tests cover limits on size and count, documents that are not an object,
 * and missing files or folders.
 */
#include <gtest/gtest.h>

#include <string>

#include "battle_headless/setup.h"
#include "battle_headless/skill_source.h"

namespace battle_headless {
namespace {

// The edits in the tables below search for exact fragments of this text, so a change in spacing,
// key order or values here can break many cases. The hero stands before the squad, which matters
// because Replace takes the first match. Camps appear both as a number and as a name, to cover
// both forms.
constexpr const char* kGood = R"({
  "format": 1,
  "battle": {"type": "Monster", "subType": 1, "time": "10.5", "area": ["0", "0", "40", "30"], "cell": "0.5", "seed": -4},
  "trees": ".",
  "unitTypes": {"a": {"ai": "unit/idle", "armyType": "Shooter", "hp": 10, "attack": "1.05", "radius": 1,
                              "speed": 2, "unitSpace": "0.8", "unitType": 0, "airTime": 0}},
  "heroes": [{"camp": 1, "index": 9, "id": 90, "ai": "hero/idle",
              "unit": {"type": "a", "index": 9, "pos": ["1", "2.5"]}}],
  "squads": [{"camp": "Attacker", "index": 1, "id": 11, "aiType": "Figher", "ai": "squad/idle",
              "units": [{"type": "a", "index": 1, "pos": ["5", "15"]}]}]
})";

// Passes false as the last argument. AMissingTreesFolderOrFileIsNamed leaves that argument at its
// default and expects an error about the trees folder.
Setup Parse(const std::string& text) { return ParseSetup(text, "s.json", ".", false); }

// Changes only the first occurrence. A fragment that is not found fails the expectation and
// returns the text as it was, so an outdated table entry is reported and string::replace never
// gets npos.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(SetupReader, ReadsEveryFieldAndFixValuesFromTheirText) {
  const battle_headless::Setup s = Parse(kGood);
  EXPECT_EQ(s.battle.type, Quarrin::BattleType::Monster);
  EXPECT_EQ(s.battle.subType, Quarrin::SubBattleType::Normal);
  // A Fix counts in steps of 1/4096, so 10.5 is 40960 + 2048 = 43008. The cell of 0.5 gives 2048
  // in the same way, and 2.5 further down gives 10240.
  EXPECT_EQ(s.battle.time.RawValue(), 10 * 4096 + 2048);
  EXPECT_EQ(s.battle.cell.RawValue(), 2048);
  EXPECT_EQ(*s.battle.seed, -4);
  EXPECT_EQ(s.battle.area.xMax(), Quarrin::Fix::FromInt(40));
  ASSERT_EQ(s.unitTypes.size(), 1u);
  // The fraction's raw value is truncated: 0.05 * 4096 = 204.8.
  EXPECT_EQ(s.unitTypes[0].attack.RawValue(), 4300);
  EXPECT_EQ(s.unitTypes[0].radius, Quarrin::Fix::One);
  // kGood has no level, so this is the default.
  EXPECT_EQ(s.unitTypes[0].level, Quarrin::Fix::One);
  // The hero's camp is written as the number 1, which stands for the defender.
  EXPECT_EQ(s.heroes[0].camp, Quarrin::Camp::Defender);
  EXPECT_EQ(s.heroes[0].unit.pos.y.RawValue(), 10240);
  // Each unit keeps its place in the document, so that a later error can still name it.
  EXPECT_EQ(s.squads[0].units[0].path, "squads[0].units[0]");
  // The damage rule's defence parameter: 0 unless the set-up gives the game's value.
  EXPECT_EQ(s.battle.defParameter, Quarrin::Fix::Zero);
  EXPECT_EQ(battle_headless::ConfigFor(s, {}).defParameter, Quarrin::Fix::Zero);
  const battle_headless::Setup d = Parse(Replace(kGood, R"("seed": -4)", R"("seed": -4, "defParameter": "12.5")"));
  EXPECT_EQ(d.battle.defParameter.RawValue(), 12 * 4096 + 2048);
  // ConfigFor has to carry the parameter over from the set-up. The zero checked before could also
  // come from a default, and 12.5 could not.
  EXPECT_EQ(battle_headless::ConfigFor(d, {}).defParameter, d.battle.defParameter);
}

TEST(SetupReader, BrokenSetupsNameTheField) {
  struct Case {
    std::string from, to, error;
  };
  // Each entry is a fragment of kGood, its replacement and the start of the expected message.
  // Fixed-point values must be text or whole numbers, so "10.5" is read and a bare 10.5 is
  // refused. Enum names are matched by their exact spelling, which makes "Fighter" an error and
  // "Figher" correct. The edit that sets squads to 5 adds an "x" key to take over the old array,
  // so the document stays valid JSON and the error is about squads.
  const std::vector<Case> cases = {
      {R"("format": 1)", R"("format": 2)", "s.json: format: expected 1, got 2"},
      {R"("format": 1,)", "", "s.json: format: expected a value, the field is missing"},
      {R"("time": "10.5")", R"("time": 10.5)",
       "s.json: battle.time: expected a fixed-point number as text (\"1.25\") or a whole number, got 10.5"},
      {R"("time": "10.5")", R"("time": "ten")", "s.json: battle.time: expected a fixed-point number"},
      {R"("time": "10.5")", R"("time": "-1")", "s.json: battle.time: expected a positive number of seconds"},
      {R"("type": "Monster")", R"("type": "Brawl")", "s.json: battle.type: expected a battle type by name or by number, got \"Brawl\""},
      {R"("type": "Monster")", R"("type": 15)", "s.json: battle.type: expected a battle type"},
      {R"("subType": 1)", R"("subType": true)", "s.json: battle.subType: expected a battle sub-type"},
      {R"(["0", "0", "40", "30"])", R"(["0", "0", "40"])", "s.json: battle.area: expected [x, y, width, height]"},
      {R"(["0", "0", "40", "30"])", R"(["0", "0", "0", "30"])", "s.json: battle.area: expected a positive width and height"},
      {R"("cell": "0.5")", R"("cell": "0")", "s.json: battle.cell: expected a positive cell size"},
      {R"("seed": -4)", R"("seed": 4294967296)", "s.json: battle.seed: expected a whole number from"},
      {R"("seed": -4)", R"("seed": -4, "speed": 2)", "s.json: battle.speed: expected no such field (unknown key)"},
      {R"("seed": -4)", R"("seed": -4, "defParameter": "many")", "s.json: battle.defParameter: expected a fixed-point number"},
      {R"("seed": -4)", R"("seed": -4, "defParameter": [1])", "s.json: battle.defParameter: expected a fixed-point number"},
      {R"("seed": -4)", R"("seed": -4, "defParameter": "-1")", "s.json: battle.defParameter: expected a number of 0 or more, got -1"},
      {R"("hp": 10)", R"("hp": -1)", "s.json: unitTypes.a.hp: expected a whole number from 0"},
      {R"("hp": 10)", R"("hp": 10, "mana": 3)", "s.json: unitTypes.a.mana: expected no such field"},
      {R"("radius": 1,)", "", "s.json: unitTypes.a.radius: expected a value, the field is missing"},
      {R"("speed": 2)", R"("speed": "-0.5")", "s.json: unitTypes.a.speed: expected a number of 0 or more, got -0.5"},
      {R"("radius": 1)", R"("radius": -1)", "s.json: unitTypes.a.radius: expected a number of 0 or more"},
      {R"("unitSpace": "0.8")", R"("unitSpace": true)", "s.json: unitTypes.a.unitSpace: expected a fixed-point number"},
      {R"("unitType": 0)", R"("unitType": 8)", "s.json: unitTypes.a.unitType: expected a whole number from 0 to 7"},
      {R"("airTime": 0)", R"("airTime": "x")", "s.json: unitTypes.a.airTime: expected a fixed-point number"},
      {R"("squads": [)", R"("blocks": [{"pos": ["1", "2"], "radius": "-1"}], "squads": [)", "s.json: blocks[0].radius: expected a number of 0 or more"},
      {R"("squads": [)", R"("blocks": [{"pos": ["1"], "radius": 1}], "squads": [)", "s.json: blocks[0].pos: expected an array of two"},
      {R"("ai": "unit/idle")", R"("ai": "../idle")", "s.json: unitTypes.a.ai: expected a tree name inside the trees folder"},
      {R"("ai": "unit/idle")", R"("ai": "")", "s.json: unitTypes.a.ai: expected a non-empty text"},
      {R"("ai": "hero/idle")", R"("ai": "/etc/passwd")", "s.json: heroes[0].ai: expected a tree name inside the trees folder"},
      {R"("ai": "squad/idle")", R"("ai": "squad\\..\\x")", "s.json: squads[0].ai: expected a tree name inside the trees folder"},
      {R"("armyType": "Shooter")", R"("armyType": 11)", "s.json: unitTypes.a.armyType: expected a army type"},
      {R"("camp": 1)", R"("camp": "Neutral")", "s.json: heroes[0].camp: expected a camp (Attacker, Defender)"},
      {R"("unit": {"type": "a")", R"("unit": {"type": "b")", "s.json: heroes[0].unit.type: expected a name of unitTypes, got \"b\""},
      {R"(["1", "2.5"])", R"(["1"])", "s.json: heroes[0].unit.pos: expected an array of two fixed-point numbers"},
      {R"(["1", "2.5"])", R"(["1", 2.5])", "s.json: heroes[0].unit.pos[1]: expected a fixed-point number"},
      {R"("aiType": "Figher")", R"("aiType": "Fighter")", "s.json: squads[0].aiType: expected a AI type (Figher, Shooter, AirForce)"},
      {R"("aiType": "Figher")", R"("aiType": 4)", "s.json: squads[0].aiType: expected a AI type"},
      {R"("index": 1, "id": 11)", R"("index": "1", "id": 11)", "s.json: squads[0].index: expected a whole number, got \"1\""},
      {R"([{"type": "a", "index": 1, "pos": ["5", "15"]}])", "[]", "s.json: squads[0].units: expected at least one unit"},
      {R"("pos": ["5", "15"]})", R"("pos": ["5", "15"], "hp": 3})", "s.json: squads[0].units[0].hp: expected no such field"},
      {R"("squads": [)", R"("squads": 5, "x": [)", "s.json: squads: expected an array, got 5"},
      {R"("trees": ".")", R"("trees": 3)", "s.json: trees: expected a non-empty text, got 3"},
      {R"("unitTypes": {)", R"("unitTypes": {"z": 1, )", "s.json: unitTypes.z: expected unit stats (an object), got 1"},
      {R"("format": 1,)", R"("format": 1,,)", "s.json: (top): expected a JSON document: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    const std::string text = Replace(kGood, c.from, c.to);
    try {
      Parse(text);
      ADD_FAILURE() << "no error";
    } catch (const SetupFileError& e) {
      // rfind with position 0 can match only at the very start, so this is a prefix test. The
      // entries may leave out the end of a message, such as the value that was found.
      EXPECT_EQ(std::string(e.what()).rfind(c.error, 0), 0u) << e.what();
    }
  }
}

// Set-ups that would exhaust the machine, run for ever or run on silently with another battle:
// each is refused at its field. An empty error marks the largest accepted value.
TEST(SetupReader, HostileSetupsAreRefusedAtTheirField) {
  struct Case {
    std::string from, to, error;
  };
  // Makes count units with consecutive indexes beginning at from. They all share one position,
  // since only the number of units and their indexes matter in these cases.
  const auto units = [](int from, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
      out += std::string(i ? ", " : "") + R"({"type": "a", "index": )" + std::to_string(from + i) + R"(, "pos": ["5", "15"]})";
    }
    return out;
  };
  // Gives a "skills" entry with a trailing comma, ready to be put in front of the next key of a
  // unit type.
  const auto skills = [](int count) {
    std::string out = R"("skills": [)";
    for (int i = 0; i < count; ++i) out += std::string(i ? ", " : "") + std::to_string(1000 + i);
    return out + "], ";
  };
  // Must equal the squad's only unit in kGood character for character, because Replace looks for
  // it.
  const std::string unit1 = R"({"type": "a", "index": 1, "pos": ["5", "15"]})";
  // Limits are tried in pairs where possible, the last accepted value and the first refused one. A
  // width of 4096.25 makes 8192.5 cells of 0.5, which counts as 8193. Messages print the stored
  // value: 3600.01 keeps 40 of 4096 parts and shows as 3600.0098, and 40.001 keeps 4 and shows as
  // 40.000977. The far corner (40, 30) still lies inside the area. "squad/" has 6 characters, so
  // 249 more reach the limit of 255.
  const std::vector<Case> cases = {
      // 8,192 cells of 0.5 a side at most.
      {R"(["0", "0", "40", "30"])", R"(["0", "0", "4096", "30"])", ""},
      {R"(["0", "0", "40", "30"])", R"(["0", "0", "4096.25", "30"])",
       "s.json: battle.area: expected at most 8192 cells of 0.5 a side, got 8193 by 60"},
      {R"(["0", "0", "40", "30"])", R"(["0", "0", "40", "1000000"])", "s.json: battle.area: expected at most 8192 cells"},
      {R"("time": "10.5")", R"("time": 3600)", ""},
      {R"("time": "10.5")", R"("time": "3600.01")",
       "s.json: battle.time: expected a positive number of seconds up to 3600, got 3600.0098"},
      {R"("time": "10.5")", R"("time": 2147483647)", "s.json: battle.time: expected a positive number of seconds up to 3600"},
      {R"("index": 9, "pos")", R"("index": 1, "pos")",
       "s.json: squads[0].units[0].index: expected a unit index not used before, got 1 again (first at heroes[0].unit)"},
      {unit1, unit1 + ", " + units(1, 1), "s.json: squads[0].units[1].index: expected a unit index not used before"},
      {R"("ai": "squad/idle",)", R"("ai": "squad/idle", "rowNum": -1,)",
       "s.json: squads[0].rowNum: expected a whole number from 0 to 1000, got -1"},
      {R"("ai": "squad/idle",)", R"("ai": "squad/idle", "columnNum": 1001,)", "s.json: squads[0].columnNum: expected a whole number from 0 to 1000"},
      {R"("ai": "hero/idle",)", R"("ai": "hero/idle", "rowNum": 2147483647,)", "s.json: heroes[0].rowNum: expected a whole number from 0 to 1000"},
      {R"("pos": ["5", "15"])", R"("pos": ["40", "30"])", ""},
      {R"("pos": ["5", "15"])", R"("pos": ["40.001", "15"])",
       "s.json: squads[0].units[0].pos: expected a position inside battle.area, got [40.000977, 15]"},
      {R"(["1", "2.5"])", R"(["1", "-0.5"])", "s.json: heroes[0].unit.pos: expected a position inside battle.area"},
      // 10,000 units at most: the hero and 9,999 in the squad.
      {unit1, units(100, 9999), ""},
      {unit1, units(100, 10000), "s.json: squads[0].units[9999]: expected at most 10000 units in a set-up, got 10001"},
      {R"("radius": 1,)", R"("radius": 1, )" + skills(64), ""},
      {R"("radius": 1,)", R"("radius": 1, )" + skills(65), "s.json: unitTypes.a.skills: expected at most 64 skill ids, got 65"},
      {R"("ai": "squad/idle")", R"("ai": "squad/)" + std::string(249, 'x') + R"(")", ""},
      {R"("ai": "squad/idle")", R"("ai": "squad/)" + std::string(250, 'x') + R"(")",
       "s.json: squads[0].ai: expected a tree name of at most 255 characters, got 256"},
      {R"("ai": "unit/idle")", R"("ai": ")" + std::string(5 << 20, 'u') + R"(")",
       "s.json: unitTypes.a.ai: expected a tree name of at most 255 characters, got 5242880"},
  };
  for (const Case& c : cases) {
    // Some replacements are huge, one of them over five million characters, so the trace shows at
    // most 80 of them. An accepted case has no error text and is identified by its replacement.
    SCOPED_TRACE(c.error.empty() ? c.to.substr(0, 80) : c.error);
    const std::string text = Replace(kGood, c.from, c.to);
    try {
      Parse(text);
      // Reaching this line means the text was accepted, which is right only for entries without an
      // error.
      EXPECT_TRUE(c.error.empty()) << "no error";
    } catch (const SetupFileError& e) {
      // Needed besides the prefix test, because an empty prefix matches every message and would
      // let a wrongly refused set-up pass.
      EXPECT_FALSE(c.error.empty()) << e.what();
      EXPECT_EQ(std::string(e.what()).rfind(c.error, 0), 0u) << std::string(e.what()).substr(0, 300);
    }
  }
}

TEST(SetupReader, TheDocumentIsOneObject) {
  // The first three are valid JSON but not objects, and the empty text is no JSON at all. All four
  // are reported at (top), so the shared start of the message is enough to check.
  for (const char* text : {"[1]", "3", "null", ""}) {
    try {
      Parse(text);
      ADD_FAILURE() << text;
    } catch (const SetupFileError& e) {
      EXPECT_EQ(std::string(e.what()).rfind("s.json: (top): expected a", 0), 0u) << e.what();
    }
  }
}

TEST(SetupReader, AMissingTreesFolderOrFileIsNamed) {
  try {
    // The document is valid and its "trees" entry is ".", so the folder meant is the missing base
    // folder itself.
    ParseSetup(kGood, "s.json", "/nonexistent-battle-folder");
    ADD_FAILURE();
  } catch (const SetupFileError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("s.json: trees: expected a folder of tree files", 0), 0u) << e.what();
  }
  try {
    ReadSetup("/nonexistent-battle-folder/x.json");
    ADD_FAILURE();
  } catch (const SetupFileError& e) {
    // Compared in full, unlike the messages above. ReadSetup uses the path it was given as the
    // file name in the error.
    EXPECT_STREQ(e.what(), "/nonexistent-battle-folder/x.json: (top): expected a readable file");
  }
}

}  // namespace
}  // namespace battle_headless
