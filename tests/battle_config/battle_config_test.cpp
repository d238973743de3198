// The battle's skill and buff config ports served from loaded tables.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "battle_config/skill_config.h"
#include "battle_config/table_ports.h"
#include "fixture.h"
#include "tables/table_config.h"
#include "tables/td_buff.h"

namespace Pellon {
namespace {

using engine::Channel;
using Quarrin::SkillValueType;
using tables_test::TableText;

// A buff text of 17 fields; the overrides replace single fields.
std::string Buff(std::initializer_list<std::pair<int, std::string>> overrides) {
  // The fields the tests lean on, by index: 0 chance, 1 buff id, 2 the slot this buff chains to (0
  // for none), 3 attach type, 5 attach range, 11 interval, 15 value pairs, 16 time. An override
  // index must lie in 0 to 16; nothing here checks it.
  std::vector<std::string> f = {"10000", "100", "0", "1", "1", "5", "0", "0", "0", "3",
                                "0",     "0",   "0", "0", "0", "",  "1500"};
  for (auto& [i, v] : overrides) f[static_cast<size_t>(i)] = v;
  std::string s;
  // An empty field still gets its separator, so 17 fields always make 16 semicolons and the later
  // fields keep their positions.
  for (size_t i = 0; i < f.size(); ++i) s += (i ? ";" : "") + f[i];
  return s;
}

class Preloader : public IBuffPreloader {
 public:
  MOCK_METHOD(void, LoadBuffTree, (const std::string&), (override));
  MOCK_METHOD(void, PreLoadMonsterSummonSkill, (Quarrin::Unit*, int32_t), (override));
  MOCK_METHOD(void, PreLoadPlayerSummonSkill, (const BuffConfig&, Quarrin::Unit*, int32_t), (override));
};

// Gives each test two buff rows and three value types; the skill rows come from the test itself. A
// buff config needs all three tables: the skill cell holds the buff text, whose id picks the Buff
// row and whose value pairs pick the SkillValueType rows.
class BattleConfigTest : public tables_test::TableFixture {
 protected:
  void SetUp() override {
    TableFixture::SetUp();
    // The Mutex cell packs three numbers: "1,2,3" is read as superposition 1, mutex group 2,
    // priority 3. Row 101 leaves it empty and serves where a test needs a second, distinguishable
    // id.
    TDBuffTable::ParseText(TableText({{"Id", "int"},
                                      {"Behavior", "string"},
                                      {"Mutex", "string"},
                                      {"Status", "int"},
                                      {"Name", "string"},
                                      {"Effect", "int"},
                                      {"TriggerDesc", "string"},
                                      {"FloatImage", "string"},
                                      {"TriggerFloatImage", "string"}})
                               .Row({"100", "buff_tree", "1,2,3", "1", "Fury", "77", "td", "fi", "tfi"})
                               .Row({"101", "other_tree", "", "0", "Calm", "0", "", "", ""})
                               .str());
    // Type decides how a value is shown in the description arguments: type 1 as the plain number,
    // type 2 as hundredths of a percent. Row 43 is the one whose value names an army to summon,
    // which the preload tests use.
    TDSkillValueTypeTable::ParseText(TableText({{"Id", "int"}, {"Code", "string"}, {"Type", "int"}})
                                         .Row({"1", "Atk", "1"})
                                         .Row({"2", "AtkPer", "2"})
                                         .Row({"43", "ArmyID1", "1"})
                                         .str());
  }
  void TearDown() override { TableFixture::TearDown(); }
  // Each row needs nine cells in this order, the last five being buff slots 1 to 5. An empty cell
  // is a slot without a buff.
  static void LoadSkills(std::initializer_list<std::initializer_list<std::string>> rows) {
    TableText t({{"Id", "int"},
                 {"Behavior", "string"},
                 {"Range", "int"},
                 {"Damage", "string"},
                 {"Buff1", "string"},
                 {"Buff2", "string"},
                 {"Buff3", "string"},
                 {"Buff4", "string"},
                 {"Buff5", "string"}});
    for (auto& r : rows) t.Row(r);
    TDSkillTable::ParseText(t.str());
  }
  // Without a performer and a preloader the text is only parsed and joined with its rows. Errors
  // leave as BuffConfigError without the skill and slot, which only InitBuff can add.
  static std::shared_ptr<BuffConfig> Read(const std::string& text) { return SkillConfig::ReadBuff(text, nullptr, nullptr); }
  // The skill hands its buffs out as the base type, which lacks fields such as probability. The
  // result is null for an empty slot and owns nothing, so the skill must outlive it.
  static BuffConfig* Of(const Quarrin::BuffConfigPtr& p) { return dynamic_cast<BuffConfig*>(p.get()); }
};

TEST_F(BattleConfigTest, BuffTextFieldsAndTheBuffRowJoinIntoOneConfig) {
  auto c = Read(Buff({{0, "2500"}, {4, "x"}, {5, "-1"}, {6, "2"}, {7, "3"}, {8, "4"}, {9, "0"}, {10, "4"},
                      {11, "250"}, {12, "1"}, {13, "2"}, {14, "5"}, {15, "1,120,2,1550,2"}}));
  ASSERT_TRUE(c);
  EXPECT_EQ(c->probability, 2500);
  EXPECT_EQ(c->id, 100);
  EXPECT_EQ(c->attachTargetType, 0);  // not a number reads 0
  // An attach range of -1 is read as 999, and the raw value holds 4096 steps to the unit. The 0 in
  // field 9 stays 0.
  EXPECT_EQ(c->attachRange.RawValue(), 999 * 4096);
  EXPECT_EQ(c->affectRange.RawValue(), 0);
  EXPECT_EQ(c->phyle, 2);
  EXPECT_EQ(c->armyType, 3);
  EXPECT_EQ(c->armyQuality, 4);
  EXPECT_EQ(c->triggerType, 4);
  EXPECT_EQ(c->interval, 250);
  EXPECT_EQ(c->valueSource, 1);
  EXPECT_EQ(c->limitType, 2);
  EXPECT_EQ(c->limitNum, 5);
  EXPECT_EQ(c->time, 1500);
  // Reading one text never chains, even if it names a slot: the series is filled by InitBuff,
  // which sees all five slots, and stays null until then.
  EXPECT_FALSE(c->seriesBuffs);
  // Field 15: pairs in order; the odd last element is ignored.
  std::vector<Quarrin::ValueTypeMap::Entry> values(c->valueTypes.begin(), c->valueTypes.end());
  EXPECT_EQ(values, (std::vector<Quarrin::ValueTypeMap::Entry>{{SkillValueType::Atk, 120}, {SkillValueType::AtkPer, 1550}}));
  ASSERT_TRUE(c->descArgs());
  // 120 has type 1 and stays an integer; 1550 has type 2, is divided by 100 with the fraction
  // dropped, and becomes the string "15%".
  EXPECT_EQ(*c->descArgs(), (std::vector<BuffConfig::DescArg>{120, std::string("15%")}));
  // From the buff row, the mutex numbers included.
  EXPECT_EQ(c->name, "Fury");
  EXPECT_EQ(c->behavior, "buff_tree");
  EXPECT_EQ(c->superposition, 1);
  EXPECT_EQ(c->mutexGroup, 2);
  EXPECT_EQ(c->priority, 3);
  EXPECT_EQ(c->status, 1);
  EXPECT_EQ(c->effect, 77);
  EXPECT_EQ(c->triggerDesc, "td");
  EXPECT_EQ(c->floatImage, "fi");
  EXPECT_EQ(c->triggerFloatImage, "tfi");
}

TEST_F(BattleConfigTest, TimeAndDescriptionArgumentEdges) {
  // Zero means the longest time, 500000, and anything above is cut to it. Text that is no number
  // reads 0 and so ends up there too, while a negative time passes through unchanged.
  struct Case {
    std::string time;
    int32_t expected;
  } times[] = {{"0", 500000}, {"500001", 500000}, {"500000", 500000}, {"1500", 1500}, {"-3", -3}, {"abc", 500000}};
  for (auto& t : times) EXPECT_EQ(Read(Buff({{16, t.time}}))->time, t.expected) << t.time;

  // The division truncates toward zero: -250 / 100 gives -2, where rounding down would give -3.
  EXPECT_EQ(*Read(Buff({{15, "2,-250"}}))->descArgs(), (std::vector<BuffConfig::DescArg>{std::string("-2%")}));
  // A lone number forms no pair, yet the field is not empty, so the argument list exists with
  // nothing in it. An empty field, below, leaves the list null; callers have to tell the two
  // apart.
  auto single = Read(Buff({{15, "5"}}));
  ASSERT_TRUE(single->descArgs());
  EXPECT_TRUE(single->descArgs()->empty());
  EXPECT_TRUE(single->valueTypes.empty());
  auto none = Read(Buff({}));
  EXPECT_FALSE(none->descArgs());
  EXPECT_TRUE(none->valueTypes.empty());
  // An empty text is a slot without a buff, not an error: it gives null and does not throw.
  EXPECT_EQ(Read(""), nullptr);
}

TEST_F(BattleConfigTest, BadBuffTextsAreErrors) {
  struct Case {
    std::string text, message;
  } cases[] = {
      {Buff({{15, "1,x"}}), "pair 1 is not two integers"},
      {Buff({{15, "1,2,1,3"}}), "type 1 given twice"},
      {Buff({{15, "9,2"}}), "value type 9 is not in SkillValueType"},
      {Buff({{1, "555"}}), "buff 555 is not in Buff"},
  };
  for (auto& c : cases) {
    try {
      Read(c.text);
      // Reached only if the read did not throw, which would otherwise pass unnoticed because the
      // expectation sits in the handler.
      ADD_FAILURE() << c.text;
    } catch (const BuffConfigError& e) {
      EXPECT_THAT(e.what(), testing::HasSubstr(c.message));
    }
  }
  // The last two cases fail on a table lookup, which writes its own error line besides the
  // exception.
  EXPECT_TRUE(console().Has(Channel::Error, "Can't find key 9 in TDSkillValueType"));
  EXPECT_TRUE(console().Has(Channel::Error, "Can't find key 555 in TDBuff"));
}

TEST_F(BattleConfigTest, InitBuffChainsToEarlierSlotsAndMovesHurtBuffs) {
  // Slot 1: skill buff; 2 chains to 1; 3 is a hurt buff (attach 3); 4 names slot 6 (none);
  // 5 names its own slot and stays there.
  LoadSkills({{"1", "t", "0", "", Buff({}), Buff({{2, "1"}, {1, "101"}}), Buff({{3, "3"}}), Buff({{2, "6"}}),
               Buff({{2, "5"}, {3, "0"}})}});
  SkillConfig skill(TDSkillTable::GetData(1));
  skill.InitBuff(nullptr, nullptr);
  ASSERT_TRUE(skill.buffConfig1());
  ASSERT_TRUE(skill.buffConfig1()->seriesBuffs);
  ASSERT_EQ(skill.buffConfig1()->seriesBuffs->size(), 1u);
  EXPECT_EQ(skill.buffConfig1()->seriesBuffs->at(0)->id, 101);
  // Chaining moves the buff: slot 2 is empty in both lists, and its config is reached through the
  // series of slot 1 alone.
  EXPECT_FALSE(skill.buffConfig2());
  EXPECT_FALSE(skill.hurtBuffConfig2());
  EXPECT_FALSE(skill.buffConfig3());
  // Attach types 0 and 3 go to the hurt list, type 1 stays in the plain one. A buff is in one of
  // the two lists, never in both.
  ASSERT_TRUE(skill.hurtBuffConfig3());
  EXPECT_EQ(skill.hurtBuffConfig3()->attachType, 3);
  // Slots run from 1 to 5, so a predecessor of 6 counts as none and the buff stays where it is.
  EXPECT_TRUE(skill.buffConfig4());
  EXPECT_FALSE(skill.buffConfig5());
  ASSERT_TRUE(skill.hurtBuffConfig5());  // kept (attach 0 moves it), not in its own series
  // A buff placed in its own series would turn any walk along the chain into an endless loop, so
  // this case is only warned about.
  EXPECT_FALSE(skill.hurtBuffConfig5()->seriesBuffs);
  EXPECT_TRUE(console().Has(Channel::Warning, "TDSkill 1 Buff5: buff 100 names slot 5 as predecessor"));
}

TEST_F(BattleConfigTest, LaterSlotsChainForwardAndNamingBackFailsWithoutALoop) {
  // Slot 1 names 2 and slot 2 names 3: both chain, 1 behind 2 behind 3 (told apart by chance).
  LoadSkills({{"1", "t", "0", "", Buff({{0, "9001"}, {2, "2"}}), Buff({{0, "9002"}, {2, "3"}}), Buff({{0, "9003"}}),
               "", ""},
              {"2", "t", "0", "", Buff({{0, "9001"}, {2, "2"}}), Buff({{0, "9002"}, {2, "1"}}), "", "", ""}});
  // The pass goes up from slot 1. Slot 1 moves behind slot 2, then slot 2 moves behind slot 3 and
  // takes its own series along, which leaves the chain 9003, 9002, 9001 hanging from slot 3.
  SkillConfig forward(TDSkillTable::GetData(1));
  forward.InitBuff(nullptr, nullptr);
  EXPECT_FALSE(forward.buffConfig1());
  EXPECT_FALSE(forward.buffConfig2());
  ASSERT_TRUE(forward.buffConfig3());
  EXPECT_EQ(Of(forward.buffConfig3())->probability, 9003);
  ASSERT_TRUE(forward.buffConfig3()->seriesBuffs);
  ASSERT_EQ(forward.buffConfig3()->seriesBuffs->size(), 1u);
  const auto& second = forward.buffConfig3()->seriesBuffs->at(0);
  EXPECT_EQ(Of(second)->probability, 9002);
  ASSERT_TRUE(second->seriesBuffs);
  ASSERT_EQ(second->seriesBuffs->size(), 1u);
  EXPECT_EQ(Of(second->seriesBuffs->at(0))->probability, 9001);
  EXPECT_FALSE(second->seriesBuffs->at(0)->seriesBuffs);
  EXPECT_FALSE(console().Has(Channel::Warning, "predecessor"));
  EXPECT_EQ(console().Count(Channel::Error), 0);

  // Slot 1 names 2 and slot 2 names 1 back: slot 1 is empty by then, so the second chaining
  // fails and slot 2 keeps one successor that has none.
  SkillConfig mutual(TDSkillTable::GetData(2));
  EXPECT_THROW(mutual.InitBuff(nullptr, nullptr), BuffConfigError);
  EXPECT_TRUE(console().Has(Channel::Error, "TDSkill 2 Buff2: buff 100 names slot 1 as predecessor, which holds no buff"));
  ASSERT_TRUE(mutual.buffConfig2());
  ASSERT_TRUE(mutual.buffConfig2()->seriesBuffs);
  ASSERT_EQ(mutual.buffConfig2()->seriesBuffs->size(), 1u);
  EXPECT_FALSE(mutual.buffConfig2()->seriesBuffs->at(0)->seriesBuffs);
}

TEST_F(BattleConfigTest, ChainingToASlotChainedAwayIsOneErrorLine) {
  // Slot 2 names 1 (fine), slot 3 names 2, which the pass has already emptied.
  LoadSkills({{"1", "t", "0", "", Buff({}), Buff({{2, "1"}}), Buff({{2, "2"}}), "", ""},
              {"2", "t", "0", "", "", Buff({{2, "1"}}), "", "", ""}});
  // Skill 1 finds its predecessor slot emptied by the pass, skill 2 finds one that never had a
  // text. Both must end in the same message.
  for (int32_t id : {1, 2}) {
    console().Clear();
    SkillConfig skill(TDSkillTable::GetData(id));
    EXPECT_THROW(skill.InitBuff(nullptr, nullptr), BuffConfigError);
    // Exactly one line: the failure must not be reported once where it arises and again where it
    // is passed on. The console is cleared per skill so that the count covers one of them.
    EXPECT_EQ(console().Count(Channel::Error), 1);
    EXPECT_TRUE(console().Has(Channel::Error, "which holds no buff"));
  }
}

TEST_F(BattleConfigTest, BadBuffTextNamesSkillAndSlotAndKeepsEarlierSlots) {
  LoadSkills({{"4", "t", "0", "", Buff({}), Buff({{15, "9,2"}}), "", "", ""}});
  SkillConfig skill(TDSkillTable::GetData(4));
  EXPECT_THROW(skill.InitBuff(nullptr, nullptr), BuffConfigError);
  EXPECT_TRUE(console().Has(Channel::Error, "TDSkill 4 Buff2: buff 100: value type 9 is not in SkillValueType"));
  // InitBuff is not all or nothing. Slots are read in order, so what was read before the bad one
  // remains after the throw.
  EXPECT_TRUE(skill.buffConfig1());
}

TEST_F(BattleConfigTest, ShortBuffTextsReadZerosAndNameTheirCellOnce) {
  // Cut after the id, after the interval, and after the values: what is there is read, the
  // rest is 0 (a time of 0 is the longest).
  const std::string full = Buff({{11, "250"}, {15, "1,120"}});
  // Steps past one semicolon per field and then drops the last one, so cut(2) gives "10000;100".
  auto cut = [&full](int fields) {
    size_t at = 0;
    for (int i = 0; i < fields; ++i) at = full.find(';', at) + 1;
    return full.substr(0, at - 1);
  };
  // cut(12) ends with the interval at index 11 and cut(16) with the values at index 15, so the
  // last text lacks nothing but its time.
  LoadSkills({{"6", "t", "0", "", cut(2), "", cut(12), "", cut(16)}});
  // Shared by the three configs below. It remembers which cells have been reported, so units with
  // the same skill do not repeat the warning.
  const auto warned = std::make_shared<ShortBuffTextLog>();
  for (int unit = 0; unit < 3; ++unit) {
    SkillConfig skill(TDSkillTable::GetData(6), nullptr, warned);
    skill.InitBuff(nullptr, nullptr);
    // Attach type 0 of the two-field text makes it a hurt buff.
    ASSERT_TRUE(skill.hurtBuffConfig1() && skill.buffConfig3() && skill.buffConfig5());
    auto* two = Of(skill.hurtBuffConfig1());
    EXPECT_EQ(two->probability, 10000);
    EXPECT_EQ(two->id, 100);
    EXPECT_EQ(two->attachType, 0);
    EXPECT_EQ(two->attachRange.RawValue(), 0);
    EXPECT_EQ(two->time, BuffConfig::kMaxTime);
    EXPECT_EQ(Of(skill.buffConfig3())->interval, 250);
    EXPECT_EQ(Of(skill.buffConfig3())->limitNum, 0);
    EXPECT_TRUE(Of(skill.buffConfig3())->valueTypes.empty());
    EXPECT_EQ(Of(skill.buffConfig5())->valueTypes.size(), 1u);
    EXPECT_EQ(Of(skill.buffConfig5())->time, BuffConfig::kMaxTime);
  }
  // Three units read three short cells each, nine reads, but the shared log lets one line per cell
  // through.
  EXPECT_EQ(console().Count(Channel::Warning), 3);
  EXPECT_TRUE(console().Has(Channel::Warning, "Skill: row 6, column Buff1: buff text \"10000;100\" has 2 of 17 "
                                              "fields; the missing ones read 0"));
  EXPECT_TRUE(console().Has(Channel::Warning, "Skill: row 6, column Buff3:"));
  EXPECT_TRUE(console().Has(Channel::Warning, "column Buff5: buff text \"" + cut(16) + "\" has 16 of 17"));
  EXPECT_EQ(Read(full)->missingFields(), 0);
  // Each skill table warns once of its own: a second battle's configuration does so again.
  for (int battle = 0; battle < 2; ++battle) {
    const SkillTablePorts ports = TakeSkillTablePorts();
    for (int unit = 0; unit < 2; ++unit)
      std::dynamic_pointer_cast<SkillConfig>(ports.skills->GetData(6))->InitBuff(nullptr, nullptr);
  }
  // The 3 lines from above, plus 3 cells for each of the 2 battles. The second unit of a battle
  // adds none, as its ports share one log.
  EXPECT_EQ(console().Count(Channel::Warning), 9);
}

TEST_F(BattleConfigTest, EachSkillGetsItsOwnBuffConfigsAndTheRowStaysUntouched) {
  LoadSkills({{"1", "t", "0", "54,900;2,30", Buff({}), "", "", "", ""}});
  auto row = TDSkillTable::GetData(1);
  SkillConfig a(row), b(row);
  a.InitBuff(nullptr, nullptr);
  // The row is shared by a and b, the buffs are not: building them for one skill must not make
  // them appear in the other.
  EXPECT_FALSE(b.buffConfig1());
  b.InitBuff(nullptr, nullptr);
  EXPECT_NE(a.buffConfig1(), b.buffConfig1());
  a.buffConfig1()->time = 1;
  EXPECT_EQ(b.buffConfig1()->time, 1500);
  // The pair "54,900" is taken out of the damage values and served as cd(), so valueTypes() keeps
  // 2 with 30 but has no NormalAtkCd entry.
  EXPECT_EQ(a.cd(), 900);
  EXPECT_EQ(*a.valueTypes().Find(SkillValueType::AtkPer), 30);
  EXPECT_FALSE(a.valueTypes().ContainsKey(SkillValueType::NormalAtkCd));
}

TEST_F(BattleConfigTest, BattleThreadsBuildConfigsFromSharedRowsConcurrently) {
  LoadSkills({{"1", "t", "0", "", Buff({}), Buff({{2, "1"}}), Buff({{3, "0"}}), "", ""}});
  std::vector<std::thread> threads;
  // The threads count successes and the main thread checks the sum, 4 threads of 50 rounds, so no
  // expectation runs off the main thread. The counter is shared and has to be atomic.
  std::atomic<int> good{0};
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      // The loaded set, read (never written) by every battle thread.
      Tolvane::CurrentScope<TableSet> tables(tableSet_.set());
      for (int i = 0; i < 50; ++i) {
        SkillConfig skill(TDSkillTable::GetData(1));
        skill.InitBuff(nullptr, nullptr);
        if (skill.buffConfig1() && skill.hurtBuffConfig3() && skill.buffConfig1()->seriesBuffs->size() == 1) ++good;
      }
    });
  // All threads must have ended before the count is read, and before the locals they hold by
  // reference go away.
  for (auto& t : threads) t.join();
  EXPECT_EQ(good.load(), 200);
}

TEST_F(BattleConfigTest, ReadBuffPreloadsTheTreeAndSummonedUnits) {
  // Through the catalogue: which family file holds the army tables is not this test's business.
  auto parse = [](std::string_view file, const std::string& text) {
    for (auto& e : TableCatalog())
      if (e.file == file) return e.parseText(text);
    FAIL() << file;
  };
  // Army 7 is put in both tables and 8 in ArmyPro alone, so the expectations below also fix which
  // table wins.
  parse("ArmyInst", TableText({{"Id", "int"}}).Row({"7"}).str());
  parse("ArmyPro", TableText({{"Id", "int"}, {"MoveAudioId", "string"}}).Row({"8", "1"}).Row({"7", "1"}).str());
  testing::StrictMock<Preloader> pre;
  // A made-up address, good for comparison only: the mock matches it by value, and nothing may
  // read through it.
  auto* performer = reinterpret_cast<Quarrin::Unit*>(0x10);
  // Each of the three reads uses buff 100 and loads its tree once. Army 7 is found in ArmyInst and
  // goes the monster way although ArmyPro has it too; 8 goes the player way; 9 gives no summon
  // call. The strict mock fails on any further call.
  EXPECT_CALL(pre, LoadBuffTree("buff_tree")).Times(3);
  EXPECT_CALL(pre, PreLoadMonsterSummonSkill(performer, 7));
  EXPECT_CALL(pre, PreLoadPlayerSummonSkill(testing::_, performer, 8));
  SkillConfig::ReadBuff(Buff({{15, "43,7"}}), performer, &pre);
  SkillConfig::ReadBuff(Buff({{15, "43,8"}}), performer, &pre);
  SkillConfig::ReadBuff(Buff({{15, "43,9"}}), performer, &pre);  // in neither table
}

TEST_F(BattleConfigTest, ReadBuffLooksSummonedArmiesUpInItsOwnLoad) {
  auto parse = [](std::string_view file, const std::string& text) {
    for (auto& e : TableCatalog())
      if (e.file == file) return e.parseText(text);
    FAIL() << file;
  };
  parse("ArmyInst", TableText({{"Id", "int"}}).Row({"7"}).str());
  parse("ArmyPro", TableText({{"Id", "int"}, {"MoveAudioId", "string"}}).Row({"8", "1"}).str());
  const auto rows = BuffRows::Take();
  // A later load swaps the two: the taken rows still answer as before.
  parse("ArmyInst", TableText({{"Id", "int"}}).Row({"8"}).str());
  parse("ArmyPro", TableText({{"Id", "int"}, {"MoveAudioId", "string"}}).Row({"7", "1"}).str());
  testing::StrictMock<Preloader> pre;
  auto* performer = reinterpret_cast<Quarrin::Unit*>(0x10);
  // The tables loaded last have 8 in ArmyInst and 7 in ArmyPro. A read that asked them instead of
  // the taken rows would swap the two summon calls, and the strict mock would fail.
  EXPECT_CALL(pre, LoadBuffTree("buff_tree")).Times(2);
  EXPECT_CALL(pre, PreLoadMonsterSummonSkill(performer, 7));
  EXPECT_CALL(pre, PreLoadPlayerSummonSkill(testing::_, performer, 8));
  SkillConfig::ReadBuff(Buff({{15, "43,7"}}), performer, &pre, rows.get());
  SkillConfig::ReadBuff(Buff({{15, "43,8"}}), performer, &pre, rows.get());
}

TEST_F(BattleConfigTest, TablePortsAnswerFromTheLoadedTables) {
  LoadSkills({{"3", "skill_tree", "-1", "1,5", "", "", "", "", ""}});
  const SkillTablePorts ports = TakeSkillTablePorts();
  auto skill = ports.skills->GetData(3);
  ASSERT_TRUE(skill);
  EXPECT_EQ(skill->behavior(), "skill_tree");
  // A skill's range of -1 is handed out as it is, unlike a buff's attach range, where -1 becomes
  // 999.
  EXPECT_EQ(skill->range(), -1);
  EXPECT_EQ(*skill->valueTypes().Find(SkillValueType::Atk), 5);
  EXPECT_FALSE(skill->buffConfig1());
  EXPECT_EQ(ports.skills->GetData(4), nullptr);
  EXPECT_TRUE(console().Has(Channel::Error, "Can't find key 4 in TDSkill"));

  auto& values = *ports.valueTypes;
  EXPECT_EQ(values.GetData(2)->code(), "AtkPer");
  EXPECT_EQ(values.GetDataByCode("ArmyID1")->id(), 43);
  EXPECT_EQ(values.GetDataByCode("Atk")->type(), 1);
  console().Clear();
  // A code that is not found is a silent null, while an unknown id, checked next, also writes an
  // error line. Clearing the console first keeps the earlier key 4 line out of the count.
  EXPECT_EQ(values.GetDataByCode("None"), nullptr);
  EXPECT_EQ(console().Count(Channel::Error), 0);
  EXPECT_EQ(values.GetData(99), nullptr);
  EXPECT_TRUE(console().Has(Channel::Error, "Can't find key 99 in TDSkillValueType"));

  // A later load leaves the ports taken before with their own rows.
  LoadSkills({{"3", "other_tree", "2", "1,6", "", "", "", "", ""}});
  EXPECT_EQ(ports.skills->GetData(3)->behavior(), "skill_tree");
  EXPECT_EQ(TakeSkillTablePorts().skills->GetData(3)->behavior(), "other_tree");
}

// A file that cannot be opened gives an empty string and no failure here; the test notices it
// later, when a lookup finds no row.
std::string WorldFile(const std::string& name) {
  std::ifstream in(std::string(TABLES_WORLD_DIR) + "/" + name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(BattleConfigTest, TheWorldFixtureServesASkillWithItsBuffs) {
  TDBuffTable::ParseText(WorldFile("buff.txt"));
  TDSkillValueTypeTable::ParseText(WorldFile("skillvaluetype.txt"));
  TDSkillTable::ParseText(WorldFile("skill.txt"));
  // Taken after all three loads, because ports answer from the rows present at the moment they are
  // taken.
  const SkillTablePorts ports = TakeSkillTablePorts();
  auto normal = ports.skills->GetData(2001);
  ASSERT_TRUE(normal);
  EXPECT_EQ(normal->cd(), 1500);
  EXPECT_EQ(normal->valueTypes().size(), 1u);

  auto skill = std::dynamic_pointer_cast<SkillConfig>(ports.skills->GetData(2002));
  ASSERT_TRUE(skill);
  skill->InitBuff(nullptr, nullptr);
  auto* buff = Of(skill->buffConfig1());
  ASSERT_TRUE(buff);
  EXPECT_EQ(buff->name, "AtkUp");
  EXPECT_EQ(buff->mutexGroup, 5);
  EXPECT_EQ(buff->priority, 1);
  EXPECT_EQ(buff->superposition, 0);
  EXPECT_EQ(buff->attachRange.RawValue(), 999 * 4096);
  EXPECT_EQ(buff->time, 500000);
  EXPECT_EQ(*buff->descArgs(), (std::vector<BuffConfig::DescArg>{std::string("15%")}));
  ASSERT_TRUE(buff->seriesBuffs);
  auto& stun = *buff->seriesBuffs->at(0);
  EXPECT_EQ(stun.superposition, 1);
  EXPECT_EQ(stun.triggerFloatImage, "float_stun");
  EXPECT_FALSE(skill->buffConfig2());
  EXPECT_FALSE(skill->hurtBuffConfig2());
}

// Buffs are built when a unit gets its skills, often after another battle's tables were loaded:
// ports taken before join their buff texts with the Buff and SkillValueType rows of their own load.
TEST_F(BattleConfigTest, PortsBuildBuffsFromTheRowsOfTheirOwnLoad) {
  LoadSkills({{"3", "skill_tree", "2", "", Buff({{15, "1,120"}}), "", "", "", ""}});
  const SkillTablePorts before = TakeSkillTablePorts();
  TDBuffTable::ParseText(TableText({{"Id", "int"}, {"Behavior", "string"}, {"Mutex", "string"}, {"Name", "string"}})
                             .Row({"100", "later_tree", "4,5,6", "Later"})
                             .str());
  // The same value type changes from 1 to 2, so the unchanged pair "1,120" shows which load a
  // config used: 120 by the old rows, "1%" by the new ones.
  TDSkillValueTypeTable::ParseText(TableText({{"Id", "int"}, {"Code", "string"}, {"Type", "int"}})
                                       .Row({"1", "Atk", "2"})
                                       .str());
  // The priorities are the third numbers of the two Mutex cells, 3 from "1,2,3" and 6 from
  // "4,5,6". Both sets of ports exist before the loop starts, so the older one is read with the
  // newer tables already in place.
  const struct {
    const char* what;
    SkillTablePorts ports;
    const char* name;
    const char* behavior;
    int32_t priority;
    BuffConfig::DescArg arg;
  } cases[] = {{"taken before the later load", before, "Fury", "buff_tree", 3, 120},
               {"taken after it", TakeSkillTablePorts(), "Later", "later_tree", 6, std::string("1%")}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The port returns the skill through its interface; InitBuff belongs to the concrete class,
    // hence the cast.
    auto skill = std::dynamic_pointer_cast<SkillConfig>(c.ports.skills->GetData(3));
    ASSERT_TRUE(skill);
    skill->InitBuff(nullptr, nullptr);
    auto* buff = Of(skill->buffConfig1());
    ASSERT_TRUE(buff);
    EXPECT_EQ(buff->name, c.name);
    EXPECT_EQ(buff->behavior, c.behavior);
    EXPECT_EQ(buff->priority, c.priority);
    ASSERT_TRUE(buff->descArgs());
    EXPECT_EQ(*buff->descArgs(), (std::vector<BuffConfig::DescArg>{c.arg}));
  }

  // A buff id or value type the load lacks is refused as the tables refuse it.
  TDBuffTable::ParseText(TableText({{"Id", "int"}, {"Name", "string"}}).Row({"101", "Calm"}).str());
  LoadSkills({{"4", "skill_tree", "2", "", Buff({{15, "9,1"}}), "", "", "", ""},
              {"5", "skill_tree", "2", "", Buff({}), "", "", "", ""}});
  const SkillTablePorts lacking = TakeSkillTablePorts();
  console().Clear();
  auto noValueType = std::dynamic_pointer_cast<SkillConfig>(lacking.skills->GetData(4));
  EXPECT_THROW(noValueType->InitBuff(nullptr, nullptr), BuffConfigError);
  // Buff 100 is gone from this load as well, so the line for key 9 appears only if the value types
  // are looked up before the missing buff row ends the read.
  EXPECT_TRUE(console().Has(Channel::Error, "Can't find key 9 in TDSkillValueType"));
  auto noBuff = std::dynamic_pointer_cast<SkillConfig>(lacking.skills->GetData(5));
  // This text has no value pairs, so nothing fails before the lookup of buff 100.
  EXPECT_THROW(noBuff->InitBuff(nullptr, nullptr), BuffConfigError);
  EXPECT_TRUE(console().Has(Channel::Error, "Can't find key 100 in TDBuff"));
}

}  // namespace
}  // namespace Pellon
