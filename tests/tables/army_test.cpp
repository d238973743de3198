// Army tables: skill lists, cure conditions, level searches, audio picks and the strict move
// sound; star grades, bond groups, squad formations, property ranges, display models and
// training-attribute conditions.
#include <gtest/gtest.h>

#include "fixture.h"
#include "tables/table_cells.h"
#include "tables/td_army.h"
#include "tables/td_army_growth.h"
#include "tables/td_const_table.h"
#include "tables/td_language_table.h"
#include "world_file.h"

namespace Pellon {
namespace {

using engine::Channel;
using tables_test::LoadWorld;
using tables_test::TableText;

// Starts each test with freshly loaded tables and an empty console and event list, so a test can
// count log lines from zero. A test that calls ParseText itself works on the new rows from then
// on.
class ArmyTest : public tables_test::TableFixture {
 protected:
  void SetUp() override {
    TableFixture::SetUp();
    // Installed ahead of the loads, so binds made while the tables are read reach the recorder
    // too. A test that checks binds must therefore clear the list first.
    EntityBinder::Install([this](int32_t id, EntityClass cls) { bound.emplace_back(id, cls); });
    LoadWorld<TDLanguageTable>("language");
    LoadWorld<TDConstTable>("const");
    LoadWorld<TDArmyProTable>("armypro");
    LoadWorld<TDArmyTable>("army");
    LoadWorld<TDArmyInstTable>("armyinst");
    LoadWorld<TDArmyStarTable>("armystar");
    LoadWorld<TDArmyFettersGroupTable>("armyfettersgroup");
    LoadWorld<TDArmyPositionTable>("armyposition");
    LoadWorld<TDArmyPropertyTable>("armyproperty");
    LoadWorld<TDArmyShowModelTable>("armyshowmodel");
    LoadWorld<TDArmyTrainAttrTable>("armytrainattr");
    // Dropped after the last load: several tests expect zero error lines, and a message from
    // loading would spoil that count.
    console().Clear();
    events.clear();
  }
  // Pairs in the order of the bind calls; SetUp does not clear it.
  std::vector<std::pair<int32_t, EntityClass>> bound;
};

TEST_F(ArmyTest, ShowSkillsAndSkillLists) {
  using V = std::vector<std::string>;
  // The digit after the comma is 1 for as many leading skills as the quality says: quality 2 marks
  // a and b and leaves c at 0, quality 0 marks none.
  EXPECT_EQ(TDArmyTable::GetData(2)->GetShowSkillList(), (V{"a,1", "b,1", "c,0"}));  // Quality 2
  EXPECT_EQ(TDArmyTable::GetData(1)->GetShowSkillList(), (V{"a,0", "b,0", "c,0"}));  // Quality 0
  EXPECT_TRUE(TDArmyTable::GetData(3)->GetShowSkillList().empty());
  EXPECT_TRUE(TDArmyTable::GetData(5)->GetShowSkillList().empty());  // prototype missing
  // The missing prototype shows up as a log line and an empty list, so callers get no exception to
  // handle.
  EXPECT_TRUE(console().Has(Channel::Error, "Can't find key 9 in TDArmyPro"));
  EXPECT_EQ(TDArmyTable::GetData(2)->GetSkillList(), (std::vector<int32_t>{13, 15, 16}));
  EXPECT_EQ(TDArmyTable::GetArmyName(2), "Arden");
  EXPECT_EQ(TDArmyTable::GetArmyName(1), "ArmyName_2");
  EXPECT_EQ(TDArmyTable::GetArmyName(5), "");
  EXPECT_EQ(TDArmyInstTable::GetData(1)->GetTDArmyPro()->id(), 1);
  EXPECT_FALSE(TDArmyInstTable::GetData(2)->GetTDArmyPro());
}

TEST_F(ArmyTest, CureConditionsTakeTheResourceItemsOfTheConstTable) {
  auto army = TDArmyTable::GetData(2);
  const auto& c = army->conditions();
  // ASSERT rather than EXPECT, because the loop below indexes six entries.
  ASSERT_EQ(c.size(), 6u);
  // Silver, wood, food, iron are 1001..1004 in the const fixture; crystal and dragon crystal
  // have no constant.
  const int32_t ids[] = {1001, 1002, 1003, 1004, 0, 0};
  for (size_t i = 0; i < 6; ++i) {
    // An item without a constant still takes its place with id 0, so the position in the list
    // tells which resource it is.
    EXPECT_EQ(c[i].id, ids[i]) << i;
    EXPECT_EQ(c[i].count, static_cast<int32_t>(i) + 1) << i;  // TimeCure takes no part
    EXPECT_FALSE(c[i].isBuild);
  }
  // The same address on the second call means the list is kept by the row and not built anew.
  EXPECT_EQ(&army->conditions(), &c);
  const auto& zero = TDArmyTable::GetData(3)->conditions();
  // Zero amounts stay in the list as entries with count 0. The cure table in
  // building_levels_test.cpp differs: it leaves them out.
  ASSERT_EQ(zero.size(), 6u);
  for (auto& z : zero) EXPECT_EQ(z.count, 0);
}

TEST_F(ArmyTest, LevelSearches) {
  EXPECT_EQ(TDArmyTable::GetMaxTDArmyByProto(1)->id(), 3);  // the first of two level-3 rows
  EXPECT_EQ(TDArmyTable::GetMaxTDArmyByProto(2)->id(), 1);
  EXPECT_FALSE(TDArmyTable::GetMaxTDArmyByProto(3));
  EXPECT_EQ(TDArmyTable::GetTDArmyByProtoAndLevel(1, 3)->id(), 3);
  EXPECT_FALSE(TDArmyTable::GetTDArmyByProtoAndLevel(1, 2));
  // The misses above return null without logging; searching for a level that does not exist is an
  // ordinary question here.
  EXPECT_EQ(console().Count(Channel::Error), 0);
}

TEST_F(ArmyTest, AudioPicksAndTheStrictMoveSound) {
  auto pro1 = TDArmyProTable::GetData(1), pro2 = TDArmyProTable::GetData(2);
  EXPECT_EQ(pro1->moveSoundId, 0u);
  EXPECT_EQ(pro2->moveSoundId, 21u);
  // Replaces the draw with a fixed one: for n pieces it returns n - 1, the last index, which makes
  // the picked ids predictable.
  TableRandom::Install([](int32_t n) { return n - 1; });
  EXPECT_EQ(pro1->GetEnterAudio(), 7u);
  EXPECT_EQ(pro1->GetShowAudio(), 8u);
  EXPECT_EQ(pro2->GetEnterAudio(), 0u);  // empty cell
  // "5,x" fails whichever piece is drawn.
  for (int32_t pick : {0, 1}) {
    // Pick 0 lands on the valid 5 and must still throw, which shows that the whole cell is checked
    // and not just the drawn piece.
    TableRandom::Install([pick](int32_t) { return pick; });
    EXPECT_THROW(pro2->GetShowAudio(), CellFormatError) << pick;
  }

  // Forgets what SetUp recorded, so the comparison at the end sees just the binds of this parse.
  bound.clear();
  const std::string head = "Id\tMoveAudioId\nint\tstring\nId\tMoveAudioId\n";
  EXPECT_THROW(TDArmyProTable::ParseText(head + "1\t3\n1\tx\n2\t4\n"), TableParseError);
  // The dropped duplicate is still read; the rows after it are not.
  EXPECT_EQ(TDArmyProTable::count(), 1);
  EXPECT_FALSE(TDArmyProTable::HasData(2));
  EXPECT_TRUE(console().Has(Channel::Error, "ArmyPro:5: column MoveAudioId")) << console().Dump();
  // A parse that throws raises no event, so listeners are not told of a half-filled table.
  EXPECT_TRUE(events.empty());
  // One bind, for the row that was kept; the failing duplicate of Id 1 adds no second one.
  EXPECT_EQ(bound, (std::vector<std::pair<int32_t, EntityClass>>{{1, EntityClass::NpcEntity}}));
}

TEST_F(ArmyTest, StarGrades) {
  EXPECT_EQ(TDArmyStarTable::MaxStarArmy(7)->id(), 2);  // the first grade-3 row
  EXPECT_FALSE(TDArmyStarTable::MaxStarArmy(9));
  EXPECT_EQ(TDArmyStarTable::GetData(7, 2)->id(), 3);
  EXPECT_EQ(TDArmyStarTable::GetData(3)->armyStar(), 2);  // the key lookup stays
  // Grades 6 and 4 are both absent, but only 4 is logged. The zero count is checked between the
  // two calls for that reason, and the order matters.
  EXPECT_FALSE(TDArmyStarTable::GetData(7, 6));
  EXPECT_EQ(console().Count(Channel::Error), 0);
  EXPECT_FALSE(TDArmyStarTable::GetData(7, 4));
  EXPECT_TRUE(console().Has(Channel::Error, "tdArmyStar armyProID:7,starCount:4"));
  EXPECT_EQ(console().Count(Channel::Error), 1);

  // Grades 2 and 3 both name skill 12; "icon_123" does not name it.
  EXPECT_EQ(TDArmyStarTable::GetSkillUnlockStar(7, 12), 2);
  EXPECT_EQ(TDArmyStarTable::GetSkillUnlockStar(7, 123), 3);
  EXPECT_EQ(TDArmyStarTable::GetSkillUnlockStar(7, 40), 2);
  // Skill numbers are compared whole: 23 is the tail of 123 and 12 the start of 120, and neither
  // counts. The result 0 stands for "no grade unlocks it", as it does for the unknown prototype 9.
  EXPECT_EQ(TDArmyStarTable::GetSkillUnlockStar(7, 23), 0);
  EXPECT_EQ(TDArmyStarTable::GetSkillUnlockStar(8, 12), 0);  // "skill_120"
  EXPECT_EQ(TDArmyStarTable::GetSkillUnlockStar(9, 12), 0);

  auto s = TDArmyStarTable::GetData(1);
  EXPECT_EQ(s->GetSkills(), (std::vector<int32_t>{101, 102}));
  EXPECT_EQ(&s->GetSkills(), &s->GetSkills());
  EXPECT_TRUE(TDArmyStarTable::GetData(2)->GetSkills().empty());
  // A bad piece fails every call alike, not once and then a short list.
  for (int32_t id : {3, 5})
    for (int i = 0; i < 2; ++i) EXPECT_THROW(TDArmyStarTable::GetData(id)->GetSkills(), CellFormatError) << id;
}

TEST_F(ArmyTest, BondGroups) {
  auto g = TDArmyFettersGroupTable::GetFetterGroup(4);
  std::vector<int32_t> levels;
  // Conditions come out in rising level order, which the comparison below relies on.
  for (auto& c : g.conditions) levels.push_back(c.tdData->level());
  EXPECT_EQ(levels, (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(g.maxLevel, 3);
  EXPECT_EQ(g.minLevel, 1);
  EXPECT_EQ(g.conditionDic.size(), 3u);
  // The dictionary is keyed by level, so at(3) is the level-3 condition.
  const auto& star = g.conditionDic.at(3);
  EXPECT_EQ(star.fetterType, TDArmyFettersGroupTable::FetterType::SoliderStar);
  EXPECT_EQ(star.param1, 5);
  EXPECT_EQ(star.param2, 0);
  EXPECT_EQ(star.skillID, 9003);
  // A skill cell that is not a number becomes 0 quietly, unlike the short cell and the repeated
  // level below, which throw.
  EXPECT_EQ(g.conditionDic.at(2).skillID, 0);  // "x"

  // An unknown group gives an empty group with both levels at 0, not null and not an exception.
  auto none = TDArmyFettersGroupTable::GetFetterGroup(99);
  EXPECT_TRUE(none.conditions.empty());
  EXPECT_EQ(none.maxLevel, 0);
  EXPECT_EQ(none.minLevel, 0);
  EXPECT_THROW(TDArmyFettersGroupTable::GetFetterGroup(5), std::out_of_range);     // "1,2"
  EXPECT_THROW(TDArmyFettersGroupTable::GetFetterGroup(6), std::invalid_argument);  // level 1 twice
}

TEST_F(ArmyTest, FormationGrids) {
  using G = TDArmyPositionTable::Grid;
  EXPECT_EQ(TDArmyPositionTable::GetGroupData(1, 2), (G{{0, 0}, {1, -1}}));
  EXPECT_EQ(console().Count(Channel::Error), 0);
  // Two positions are configured for one soldier: the grid is cut to the first, and the line
  // logged says that group 1, count 1 has a wrong number of positions, length 2.
  EXPECT_EQ(TDArmyPositionTable::GetGroupData(1, 1), (G{{0, 0}}));
  EXPECT_EQ(console().Texts(Channel::Error), (std::vector<std::string>{"站位组1数量1配置的个数错误,长度为2"}));

  // Needed because the next check compares the full list of error texts, which would still hold
  // the length message.
  console().Clear();
  // The two misses log different texts: one names just the group, the other the group and the
  // count.
  EXPECT_FALSE(TDArmyPositionTable::GetGroupData(7, 1));
  EXPECT_FALSE(TDArmyPositionTable::GetGroupData(1, 5));
  EXPECT_EQ(console().Texts(Channel::Error),
            (std::vector<std::string>{"站位组7配置不存在", "站位组1数量5配置不存在"}));

  // Fewer positions than soldiers, a position without z, a number that is not one: errors.
  EXPECT_THROW(TDArmyPositionTable::GetGroupData(2, 3), std::out_of_range);
  EXPECT_THROW(TDArmyPositionTable::GetGroupData(2, 2), std::out_of_range);
  EXPECT_THROW(TDArmyPositionTable::GetGroupData(3, 1), CellFormatError);
}

TEST_F(ArmyTest, ASecondFormationOfOneGroupAndCountStopsTheParse) {
  const auto file = TableText({{"Id", "int"}, {"Group", "int"}, {"Num", "int"}, {"Pos", "string"}})
                        .Row({"1", "1", "1", "0,0"})
                        .Row({"1", "1", "2", "0,0;1,1"})  // a dropped duplicate id still enters the index
                        .Row({"2", "1", "1", "5,5"})
                        .Row({"3", "2", "1", "0,0"})
                        .str();
  EXPECT_THROW(TDArmyPositionTable::ParseText(file), TableParseError);
  // Ids 1 and 2: the repeated Id 1 is dropped, the failing row stays, and the row after it is not
  // read.
  EXPECT_EQ(TDArmyPositionTable::count(), 2);
  EXPECT_FALSE(TDArmyPositionTable::HasData(3));
  EXPECT_TRUE(console().Has(Channel::Error, "ArmyPosition:6: column Num")) << console().Dump();
  EXPECT_TRUE(events.empty());
  // The first formation wins: "0,0" is still there and "5,5" did not replace it.
  EXPECT_EQ(TDArmyPositionTable::GetGroupData(1, 1), (TDArmyPositionTable::Grid{{0, 0}}));
  EXPECT_EQ(TDArmyPositionTable::GetGroupData(1, 2), (TDArmyPositionTable::Grid{{0, 0}, {1, 1}}));
}

TEST_F(ArmyTest, PropertiesModelsAndTrainAttributes) {
  using T = TDArmyPropertyTable::ArmyPropertyType;
  // An id of 0 means that no row is expected. Both ends of a range belong to it: Attack 10 is
  // still row 1, 11 is already row 2, and 0 and 21 lie outside.
  struct Case {
    T type;
    int32_t num, id;
  } cases[] = {{T::Attack, 1, 1}, {T::Attack, 10, 1}, {T::Attack, 11, 2}, {T::Attack, 20, 2},
               {T::Attack, 21, 0}, {T::Attack, 0, 0},  {T::Defense, 5, 3}, {T::Hp, 5, 0}};
  for (auto& c : cases) {
    auto row = TDArmyPropertyTable::GetSpecialData(c.type, c.num);
    EXPECT_EQ(row ? row->id() : 0, c.id) << c.num;
  }
  EXPECT_EQ(TDArmyShowModelTable::GetDataByPhyle(3)->modelPath(), "models/a");
  EXPECT_FALSE(TDArmyShowModelTable::GetDataByPhyle(5));

  // Row 3 has four zeros and yet is not common, so isCommon cannot be worked out from the other
  // fields.
  struct Cond {
    int32_t id;
    bool common;
    int32_t armyType, quality, protoType, phyle;
  } conds[] = {{1, true, 0, 0, 0, 0}, {2, false, 2, 3, 0, 0}, {3, false, 0, 0, 0, 0}, {4, false, 5, 0, 0, 7}};
  for (auto& c : conds) {
    const auto& a = TDArmyTrainAttrTable::GetData(c.id)->attrCondition();
    EXPECT_EQ(a.isCommon, c.common) << c.id;
    EXPECT_EQ(std::make_tuple(a.armyType, a.quality, a.protoType, a.armyPhyle),
              std::make_tuple(c.armyType, c.quality, c.protoType, c.phyle))
        << c.id;
  }
  std::vector<int32_t> ids;
  for (auto& r : TDArmyTrainAttrTable::GetArrtListByType(ConstDefine::ArmyTrainAttrType::TrainSpeed)) ids.push_back(r->id());
  EXPECT_EQ(ids, (std::vector<int32_t>{1, 3, 4}));
  EXPECT_TRUE(TDArmyTrainAttrTable::GetArrtListByType(ConstDefine::ArmyTrainAttrType::TrainCost).empty());

  TDArmyTrainAttr::AttrCondition fromPro;
  // Set beforehand to show that Init leaves the flag standing while it fills the four other fields
  // from the prototype.
  fromPro.isCommon = true;
  fromPro.Init(*TDArmyProTable::GetData(1));
  EXPECT_EQ(std::make_tuple(fromPro.isCommon, fromPro.armyType, fromPro.quality, fromPro.protoType, fromPro.armyPhyle),
            std::make_tuple(true, 4, 2, 1, 3));
}

TEST_F(ArmyTest, ABadTrainConditionStopsTheParse) {
  // A trailing semicolon is enough to fail: "ArmyType,2;" leaves an empty entry behind it.
  for (std::string cond : {"ArmyType,2;", "Quality", "ArmyPhyle,x", "X,1;;"}) {
    // Without this, the message of the previous turn would satisfy the Has check.
    console().Clear();
    const auto file = TableText({{"Id", "int"}, {"Cond", "string"}}).Row({"1", ""}).Row({"2", cond}).Row({"3", ""}).str();
    EXPECT_THROW(TDArmyTrainAttrTable::ParseText(file), TableParseError) << cond;
    EXPECT_EQ(TDArmyTrainAttrTable::count(), 2) << cond;  // the failing row stays
    EXPECT_TRUE(console().Has(Channel::Error, "ArmyTrainAttr:5: column Cond")) << console().Dump();
  }
  // The failing row keeps the condition filled up to the bad entry.
  EXPECT_THROW(TDArmyTrainAttrTable::ParseText(
                   TableText({{"Id", "int"}, {"Cond", "string"}}).Row({"1", "ArmyType,2;Quality,x"}).str()),
               TableParseError);
  // Traced for "ArmyType,2;Quality,x": the first entry clears isCommon and sets armyType to 2,
  // then x throws and quality stays 0.
  const auto& a = TDArmyTrainAttrTable::GetData(1)->attrCondition();
  EXPECT_EQ(std::make_tuple(a.isCommon, a.armyType, a.quality), std::make_tuple(false, 2, 0));
}

}  // namespace
}  // namespace Pellon
