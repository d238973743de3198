/*
 * Checks the JSON form of resolved skill tables in both directions. Tables builds a document, Read
 * turns it into a SkillSource through ReadResolvedTables, and ResolveTables writes that source
 * back for comparison. Further tests fetch one skill several times to show that the copies share
 * no buffs, and damage one field at a time to check the path named in the error. Skill configs
 * come out of the table without buffs, so initBuff has to run before buffConfig1 can be used.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "battle_headless/resolved_tables.h"
#include "battle_headless/setup.h"

namespace battle_headless {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// Builds one buff row. A null series leaves the key out altogether. Pairs that start with a string
// become object members, while number pairs such as {1, -20} stay arrays.
ordered_json Buff(int32_t id, ordered_json series = nullptr) {
  ordered_json b = {{"id", id}, {"behavior", "buff/dot"}, {"name", "Burn"}, {"status", 3}, {"effect", 4},
                    {"valueTypes", {{1, -20}, {40, 1000}}}, {"probability", 10000}, {"triggerType", 0},
                    {"interval", 500}, {"attachType", 1}, {"attachTargetType", 2}, {"attachRangeRaw", 4091904},
                    {"phyle", 0}, {"armyType", 0}, {"armyQuality", 0}, {"affectRangeRaw", -4096},
                    {"valueSource", 1}, {"limitType", 2}, {"limitNum", 3}};
  // The series goes in before the update below, which places it between limitNum and time.
  // ordered_json keeps insertion order and its comparison depends on it, so the round trip checks
  // this position too.
  if (!series.is_null()) b["series"] = std::move(series);
  b.update(ordered_json{{"time", 3000}, {"superposition", 1}, {"mutexGroup", 2}, {"priority", 5},
                        {"triggerDesc", "td"}, {"floatImage", "fi"}, {"triggerFloatImage", "tfi"}});
  return b;
}

// Two skills: one whose first slot carries a series of two, one with a hurt buff only.
ordered_json Tables() {
  // Both buff lists have exactly five slots, with null for an unused one. The reader refuses any
  // other length.
  ordered_json skill = {{"id", 7}, {"name", "Flame"}, {"behavior", "skill/normal_melee"}, {"subBehavior", "sub"},
                        {"range", 3}, {"targetType", 1}, {"cd", 1500}, {"skillType", 10}, {"findTarget", 2},
                        {"findValue", "1,2"}, {"rangeType", 3}, {"damamgeFrom", 1},
                        {"valueTypes", {{54, 1000}, {2, 8000}}},
                        {"buffs", {Buff(100, {Buff(101), Buff(102)}), nullptr, nullptr, nullptr, nullptr}},
                        {"hurtBuffs", {nullptr, nullptr, nullptr, nullptr, nullptr}}};
  // The second skill starts as a copy and covers the sparse cases: no value types, no buffs, and a
  // hurt buff in the second slot only.
  ordered_json other = skill;
  other["id"] = 8;
  other["valueTypes"] = ordered_json::array();
  other["buffs"] = {nullptr, nullptr, nullptr, nullptr, nullptr};
  other["hurtBuffs"] = {nullptr, Buff(200), nullptr, nullptr, nullptr};
  return {{"skills", {skill, other}}, {"valueTypes", {{{"id", 1}, {"code", "Atk"}, {"type", 1}}}}};
}

// One static Setup serves all calls. Only its file name is set, and that name starts the error
// texts compared below.
SkillSource Read(const json& tables) {
  static Setup setup;
  setup.fileName = "r.json";
  return ReadResolvedTables(setup, tables, "resolvedTables");
}

TEST(ResolvedTables, WritingWhatWasReadGivesTheSameRows) {
  // Every field the ports give goes out and comes back: a field dropped or swapped on either
  // side shows here.
  const ordered_json tables = Tables();
  // Going through text and plain json sorts the keys, so the order of the input is lost here.
  // ResolveTables has to produce the expected field order by itself.
  const SkillSource source = Read(json::parse(tables.dump()));
  EXPECT_EQ(source.skillIds, (std::vector<int32_t>{7, 8}));
  EXPECT_EQ(ResolveTables(source, source.skillIds, source.valueTypeIds), tables);
  ASSERT_TRUE(source.valueTypes->GetDataByCode("Atk"));
  EXPECT_EQ(source.valueTypes->GetDataByCode("Atk")->id(), 1);
  // An id that is not in the table gives null and does not throw.
  EXPECT_FALSE(source.table->GetData(9));
}

TEST(ResolvedTables, EverySkillConfigOwnsItsBuffs) {
  const SkillSource source = Read(json::parse(Tables().dump()));
  // Two fetches of the same id. If they shared buffs, the edits to a below would show in b.
  auto a = source.table->GetData(7);
  auto b = source.table->GetData(7);
  EXPECT_FALSE(a->buffConfig1());  // empty until its buffs are built
  source.initBuff(*a, nullptr);
  source.initBuff(*b, nullptr);
  ASSERT_TRUE(a->buffConfig1() && a->buffConfig1()->seriesBuffs);
  a->buffConfig1()->probability = 1;
  (*a->buffConfig1()->seriesBuffs)[1]->time = 1;
  // Adds a third entry to a's list, so b's size of 2 proves that the list itself is separate and
  // not only its elements.
  a->buffConfig1()->AddSeriesBuff(nullptr);
  EXPECT_EQ(b->buffConfig1()->probability, 10000);
  ASSERT_EQ(b->buffConfig1()->seriesBuffs->size(), 2u);
  EXPECT_EQ((*b->buffConfig1()->seriesBuffs)[1]->time, 3000);
  // A fetch made after the edits shows that the data kept by the source did not change either.
  auto c = source.table->GetData(7);
  source.initBuff(*c, nullptr);
  EXPECT_EQ(c->buffConfig1()->probability, 10000);
}

TEST(ResolvedTables, MalformedRowsNameTheirField) {
  struct Case {
    const char* what;
    std::function<void(ordered_json&)> edit;
    const char* error;
  };
  // Each case makes one edit to a valid document and gives the path of the damaged field.
  // 4294967296 is 2^32, too large for 32 bits. 18446744073709551615 is 2^64 - 1, which fits an
  // unsigned 64-bit number but not a signed one. Erasing slot 0 leaves four of the five slots.
  const Case cases[] = {
      {"no skills", [](ordered_json& t) { t.erase("skills"); }, "resolvedTables.skills: expected a value"},
      {"text for a number", [](ordered_json& t) { t["skills"][0]["cd"] = "1"; },
       "resolvedTables.skills[0].cd: expected a whole number"},
      {"beyond 32 bits", [](ordered_json& t) { t["skills"][1]["range"] = 4294967296; },
       "resolvedTables.skills[1].range: expected a 32-bit whole number"},
      {"four slots", [](ordered_json& t) { t["skills"][0]["buffs"].erase(0); },
       "resolvedTables.skills[0].buffs: expected an array of five"},
      {"a series member missing a field",
       [](ordered_json& t) { t["skills"][0]["buffs"][0]["series"][1].erase("limitNum"); },
       "resolvedTables.skills[0].buffs[0].series[1].limitNum: expected a value"},
      {"a null in a series", [](ordered_json& t) { t["skills"][0]["buffs"][0]["series"][0] = nullptr; },
       "resolvedTables.skills[0].buffs[0].series[0]: expected a buff"},
      {"a bad value pair", [](ordered_json& t) { t["skills"][0]["valueTypes"][1] = {2}; },
       "resolvedTables.skills[0].valueTypes[1]: expected [type, value]"},
      {"a value type twice", [](ordered_json& t) { t["skills"][0]["valueTypes"][1] = {54, 3}; },
       "resolvedTables.skills[0].valueTypes[1]: expected each type once"},
      {"a skill twice", [](ordered_json& t) { t["skills"][1]["id"] = 7; },
       "resolvedTables.skills[1].id: expected each skill id once"},
      {"a raw range beyond 64 bits", [](ordered_json& t) { t["skills"][1]["hurtBuffs"][1]["attachRangeRaw"] = 18446744073709551615u; },
       "resolvedTables.skills[1].hurtBuffs[1].attachRangeRaw: expected a whole number"},
  };
  for (const Case& c : cases) {
    ordered_json t = Tables();
    c.edit(t);
    try {
      Read(json::parse(t.dump()));
      ADD_FAILURE() << c.what << ": read";
    } catch (const SetupFileError& e) {
      // The text is searched for and not compared whole, so the message may go on after the
      // expected part.
      EXPECT_NE(std::string(e.what()).find(std::string("r.json: ") + c.error), std::string::npos)
          << c.what << ": " << e.what();
    }
  }
}

TEST(ResolvedTables, ASeriesNestedTooDeepIsRefused) {
  ordered_json buff = Buff(1);
  // Each round wraps the previous buff in the series of a new one. The innermost has id 1 and the
  // outermost id 11, with ten series levels between them.
  for (int i = 0; i < 10; ++i) buff = Buff(2 + i, {buff});
  ordered_json t = Tables();
  t["skills"][0]["buffs"][0] = buff;
  EXPECT_THROW(Read(json::parse(t.dump())), SetupFileError);
}

}  // namespace
}  // namespace battle_headless
