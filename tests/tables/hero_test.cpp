// Hero tables: growth formulas, load numbers, the level walk, random picks, strict sound ids,
// entity bindings; hero qualities, stars and attribute kinds.
#include <gtest/gtest.h>

#include <climits>
#include <deque>

#include "world_fixture.h"
#include "tables/table_cells.h"
#include "tables/td_hero.h"
#include "tables/td_hero_growth.h"
#include "tables/td_language_table.h"
#include "world_file.h"

namespace Pellon {
namespace {

using engine::Channel;
using tables_test::LoadWorld;
using tables_test::TableText;

// Loads nine world tables before each test and checks the numbers, lists and lookups that the hero
// tables derive from their cells. SetUp installs the entity binder ahead of the loads, so the
// bindings they make are recorded in bound, and then clears the console and events so that a test
// sees just its own output. It leaves bound filled, so the binding tests clear it before they load
// again. Tests that need known draws swap the random source with Script.
class HeroTest : public tables_test::WorldTableFixture {
 protected:
  void SetUp() override {
    WorldTableFixture::SetUp();
    EntityBinder::Install([this](int32_t id, EntityClass cls) { bound.emplace_back(id, cls); });
    LoadWorld<TDLanguageTable>("language");
    LoadWorld<TDHeroTable>("hero");
    LoadWorld<TDHeroProTable>("heropro");
    LoadWorld<TDHeroInstTable>("heroinst");
    LoadWorld<TDHeroChipTable>("herochip");
    LoadWorld<TDHeroLevelTable>("herolevel");
    LoadWorld<TDHeroQualityTable>("heroquality");
    LoadWorld<TDHeroStarTable>("herostar");
    LoadWorld<TDHeroValueTable>("herovalue");
    console().Clear();
    events.clear();
  }
  void TearDown() override {
    // The divisor is static and outlives a test, and the growth test sets it to 0, so it goes back
    // to 100 here for whichever test runs next.
    TDHeroTable::SetDenominator(100);
    WorldTableFixture::TearDown();
  }
  // Picks from a fixed sequence instead of the world's generator.
  void Script(std::deque<int32_t> picks) {
    TableRandom::Install([picks = std::move(picks)](int32_t n) mutable {
      // Each draw uses up the front value, or gives 0 once the script is empty, and the result is
      // capped at n - 1: a scripted 5 with n = 2 gives 1. The lambda is mutable because it
      // consumes its own copy of the picks.
      int32_t i = picks.empty() ? 0 : picks.front();
      if (!picks.empty()) picks.pop_front();
      return i < n ? i : n - 1;
    });
  }
  std::vector<std::pair<int32_t, EntityClass>> bound;
};

TEST_F(HeroTest, GrowthFormulas) {
  struct Case {
    int32_t hero, hp, attack, defense;
  } cases[] = {
      {1, 2000, 200, 80},  // Stamina 199, Strength 350 (x4 for attack and defense), LeaderShip 500 ignored
      {2, 3000, 50, 20},   // Stamina 200, Strength 99
      {3, 0, 0, 0},        // Stamina -100, Strength -199
  };
  for (auto& c : cases) {
    auto h = TDHeroTable::GetData(c.hero);
    ASSERT_TRUE(h);
    // The expected values fit base * (attribute / 100 + 1) in whole numbers: hero 1 has 1000 *
    // (199 / 100 + 1) = 2000 hp and 50 * (350 / 100 + 1) = 200 attack. For hero 3, -199 / 100 is
    // cut toward zero to -1, so the factor is 0 and not -1.
    EXPECT_EQ(h->CalcHeroHp(), c.hp) << c.hero;
    EXPECT_EQ(h->CalcHeroAttack(), c.attack) << c.hero;
    EXPECT_EQ(h->CalcHeroDefense(), c.defense) << c.hero;
  }
  // A zero divisor set by a script does not trap; a product past 32 bits wraps.
  TDHeroTable::SetDenominator(0);
  EXPECT_EQ(TDHeroTable::GetData(1)->CalcHeroHp(), 2000);
  TDHeroTable::ParseText(TableText({{"Id", "int"}, {"Hp", "int"}, {"Stamina", "int"}}).Row({"1", "2147483647", "100"}).str());
  TDHeroTable::SetDenominator(100);
  // The factor is 100 / 100 + 1 = 2, and 2147483647 * 2 = 4294967294, which reads as -2 in a
  // signed 32-bit value.
  EXPECT_EQ(TDHeroTable::GetData(1)->CalcHeroHp(), -2);
}

TEST_F(HeroTest, DerivedMembersAreBuiltOnceAndNamesGoThroughTheLanguage) {
  auto h = TDHeroTable::GetData(1);
  EXPECT_EQ(h->BasicAttrs(), (std::array<int32_t, 3>{1000, 50, 20}));
  // The order is Strength, LeaderShip, Stamina, so the value that raises hp stands last here,
  // while hp stands first in BasicAttrs.
  EXPECT_EQ(h->PotentialAttrs(), (std::array<int32_t, 3>{350, 500, 199}));
  EXPECT_EQ(h->SpecailAttrs(), (std::array<float, 4>{1.5f, 2, 3, 1500}));
  EXPECT_EQ(h->BasicGrowAttrs(), (std::array<float, 3>{0.1f, 0.2f, 0.3f}));
  // The blank part keeps its place, so "b" stays at index 2.
  EXPECT_EQ(h->Speciality(), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_TRUE(h->Location().empty());
  // Equal addresses show that the list is kept in the row and not built anew for each call.
  EXPECT_EQ(&h->Speciality(), &h->Speciality());
  EXPECT_EQ(TDHeroInstTable::GetData(201)->GetSkillList(), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));

  EXPECT_EQ(TDHeroTable::GetHeroName(1), "Arden");
  EXPECT_EQ(TDHeroTable::GetHeroName(2), "HeroPro_NoText");  // no language entry: the key
  EXPECT_EQ(TDHeroTable::GetHeroName(3), "");
  // A name can be missed at two steps: hero 3 exists but its prototype 999 does not, while hero 77
  // itself is missing. Both give an empty name, and the log tells which table lacked the key.
  EXPECT_TRUE(console().Has(Channel::Error, "Can't find key 999 in TDHeroPro"));
  EXPECT_EQ(TDHeroTable::GetHeroName(77), "");
  EXPECT_TRUE(console().Has(Channel::Error, "Can't find key 77 in TDHero"));
}

TEST_F(HeroTest, EveryRowReadTakesALoadNumberAndABinding) {
  bound.clear();
  TDHeroTable::ParseText(TableText({{"Id", "int"}}).Row({"5"}).Row({"5"}).Row({"6"}).str());
  ASSERT_EQ(TDHeroTable::count(), 2);
  EXPECT_EQ(TDHeroTable::GetData(5)->index(), 1);
  // The repeated row 5 is dropped from the table but has already taken number 2, so row 6 gets 3:
  // the index counts rows read, not rows kept.
  EXPECT_EQ(TDHeroTable::GetData(6)->index(), 3);
  EXPECT_EQ(bound, (std::vector<std::pair<int32_t, EntityClass>>{
                       {5, EntityClass::NpcEntity}, {5, EntityClass::NpcEntity}, {6, EntityClass::NpcEntity}}));
  TDHeroTable::ParseText(TableText({{"Id", "int"}}).Row({"7"}).str());
  // The count starts again with each parse.
  EXPECT_EQ(TDHeroTable::GetData(7)->index(), 1);
}

TEST_F(HeroTest, WorldBindsHeroesPrototypesAndInstances) {
  bound.clear();
  LoadWorld<TDHeroTable>("hero");
  LoadWorld<TDHeroProTable>("heropro");
  LoadWorld<TDHeroInstTable>("heroinst");
  LoadWorld<TDHeroChipTable>("herochip");
  std::vector<int32_t> ids;
  for (auto& [id, cls] : bound) {
    EXPECT_EQ(cls, EntityClass::NpcEntity);
    ids.push_back(id);
  }
  // The ids come in load order: three heroes, two prototypes, one instance. The chip table is
  // loaded as well and must add nothing.
  EXPECT_EQ(ids, (std::vector<int32_t>{1, 2, 3, 101, 102, 201}));
}

TEST_F(HeroTest, SoundIdsAreStrictAtLoad) {
  auto p = TDHeroProTable::GetData(101);
  EXPECT_EQ(p->moveSoundId, 11u);
  EXPECT_EQ(p->apperSoundID, 12u);
  // An empty ActionVoice is allowed and gives 0, whereas an empty MoveAudioId stops the parse, as
  // the first bad case shows.
  EXPECT_EQ(p->uintActionVoice, 0u);  // empty ActionVoice
  EXPECT_EQ(TDHeroProTable::GetData(102)->uintActionVoice, 13u);

  struct Case {
    std::string move, apper;
  } bad[] = {{"", "1"}, {"x", "1"}, {"1", "4294967296"}, {"-1", "1"}};
  for (auto& c : bad) {
    // Without this the error line of the previous case could satisfy the check for this one.
    console().Clear();
    events.clear();
    std::string text = "Id\tMoveAudioId\tApperAudioId\nint\tstring\tstring\nId\tMoveAudioId\tApperAudioId\n"
                       "1\t5\t6\n2\t" + c.move + "\t" + c.apper + "\n3\t5\t6\n";
    EXPECT_THROW(TDHeroProTable::ParseText(text), TableParseError) << c.move << "/" << c.apper;
    // The rows before it, the failing one included, stay; no success line, no event.
    EXPECT_EQ(TDHeroProTable::count(), 2);
    EXPECT_FALSE(TDHeroProTable::HasData(3));
    EXPECT_TRUE(console().Has(Channel::Error, "HeroPro:5: column")) << console().Dump();
    EXPECT_FALSE(console().Has(Channel::Plain, "Parse Success"));
    EXPECT_TRUE(events.empty());
  }
}

TEST_F(HeroTest, RandomPicksGoThroughTheSeededPort) {
  auto p = TDHeroProTable::GetData(101);
  // One value for each draw: two for GetEnterVoice and one for GetKillVoice.
  Script({0, 1, 0});
  EXPECT_EQ(p->GetEnterVoice(), "a");
  EXPECT_EQ(p->GetEnterVoice(), " b");  // untrimmed
  EXPECT_EQ(p->GetKillVoice(), "k");
  EXPECT_EQ(p->GetWinVoice(), "");  // empty cell: nothing to draw

  EXPECT_EQ(TDHeroTable::GetData(1)->GetBubbleId(), 7);
  EXPECT_EQ(TDHeroTable::GetData(3)->GetBubbleId(), 0);
  Script({0, 1});
  EXPECT_EQ(TDHeroTable::GetData(2)->GetBubbleId(), 5);
  EXPECT_EQ(TDHeroTable::GetData(2)->GetBubbleId(), 0);  // "x"

  // The world's generator: the same seed, the same picks.
  TableRandom::Install(nullptr);
  auto draw = [&] {
    std::vector<int32_t> v;
    for (int i = 0; i < 16; ++i) v.push_back(TDHeroTable::GetData(2)->GetBubbleId());
    return v;
  };
  world().random().Seed(7);
  auto first = draw();
  // Seeding again restarts the sequence; otherwise the second batch would go on from where the
  // first one stopped.
  world().random().Seed(7);
  EXPECT_EQ(draw(), first);
}

TEST_F(HeroTest, ChipScansTakeTheFirstRow) {
  EXPECT_EQ(TDHeroChipTable::GetTDHeroChip(500)->id(), 1);
  EXPECT_EQ(TDHeroChipTable::GetTDHeroChipByHeroId(2)->id(), 2);
  EXPECT_EQ(TDHeroChipTable::GetTDHeroId(501), 2);
  // The two directions are not inverse. Chip 501 leads to hero 2, but the first row of hero 2
  // holds chip 500, which row 1 holds as well.
  EXPECT_EQ(TDHeroChipTable::GetTDChipId(2), 500);
  EXPECT_EQ(TDHeroChipTable::GetTDHeroId(9), 0);
  EXPECT_EQ(TDHeroChipTable::GetTDChipId(9), 0);
  EXPECT_FALSE(TDHeroChipTable::GetTDHeroChip(9));
  // The lookups of 9 above all miss, and none of them may log an error.
  EXPECT_EQ(console().Count(Channel::Error), 0);
}

TEST_F(HeroTest, LevelQueries) {
  struct Walk {
    int32_t hero, level, exp, wantLevel, wantExp;
  } walks[] = {
      {1, 1, 250, 3, 50}, {1, 1, 200, 3, 0}, {1, 1, 99, 1, 99}, {1, 1, 400, 3, 100},
      {1, 2, 150, 3, 50}, {1, 4, 10, 4, 10},  // no row from level 4 up: stays
      {2, 6, 65, 9, 5},                        // levels 6, 8, 9 (7 missing): the walk does not check
  };
  for (auto& w : walks) {
    int32_t exp = w.exp;
    // The call changes exp to what is left, hence the copy. Hero 1 with 250 pays 100 for level 1
    // and 100 for level 2, and stops at 3 with 50. With 400 the level also ends at 3, but 300 is
    // used up and 100 comes back.
    EXPECT_EQ(TDHeroLevelTable::GetTDHeroNextLevel(w.hero, w.level, exp), w.wantLevel) << w.hero << "/" << w.exp;
    EXPECT_EQ(exp, w.wantExp) << w.hero << "/" << w.exp;
  }
  struct Need {
    int32_t cur, target, want;
  } needs[] = {{5, 5, 10}, {6, 5, 0}, {5, 9, 150}, {INT_MIN, INT_MAX, 150}, {10, INT_MAX, 0}};
  // Both ends count, since 5 to 5 costs 10, and a reversed range costs 0. The full int range gives
  // the same 150 as 5 to 9; a loop stepping through each level up to INT_MAX would overflow.
  for (auto& n : needs) EXPECT_EQ(TDHeroLevelTable::GetTDHeroNeedExp(2, n.cur, n.target), n.want) << n.cur;
  EXPECT_EQ(TDHeroLevelTable::GetTDHeroExp(2, 5), 10);  // the first row of the level
  EXPECT_EQ(TDHeroLevelTable::GetTDHeroExp(2, 7), 0);
  EXPECT_EQ(TDHeroLevelTable::GetTDHeroMaxLevel(2), 9);
  EXPECT_EQ(TDHeroLevelTable::GetTDHeroMaxLevel(77), 0);
  std::vector<int32_t> ids;
  // The query takes rows from the given level up and sorts them by level, not by id, so row 4
  // comes last.
  for (auto& r : TDHeroLevelTable::GetTDHeroes(2, 6)) ids.push_back(r->id());
  EXPECT_EQ(ids, (std::vector<int32_t>{6, 7, 4}));
  ids.clear();
  for (auto& r : TDHeroLevelTable::GetTDHeroes(2, 0)) ids.push_back(r->id());
  EXPECT_EQ(ids, (std::vector<int32_t>{5, 8, 6, 7, 4}));  // equal levels keep file order
}

TEST_F(HeroTest, QualityHolesEquipmentAndCost) {
  auto q = [](int32_t id) { return TDHeroQualityTable::GetData(id); };
  EXPECT_EQ(q(3)->AllSkillHoles(), (std::vector<int32_t>{1, 2, 3, 4}));
  EXPECT_EQ(q(1)->AllSkillHoles(), (std::vector<int32_t>{1}));
  EXPECT_EQ(&q(3)->AllSkillHoles(), &q(3)->AllSkillHoles());
  // Numeric order, not member order (Equip6 is the fourth column); "11,x" and "16,2" give their first.
  EXPECT_EQ(q(3)->EquipIds(), (std::vector<int32_t>{11, 12, 13, 14, 15, 16}));
  struct Cost {
    int32_t row, item, num;
  } costs[] = {{3, 101, 5}, {1, 0, 0}, {2, 0, 0}, {4, 0, 0}};
  // Item and number go to 0 together, so a row without a usable cost never gives half a pair.
  for (auto& c : costs) {
    EXPECT_EQ(q(c.row)->CostItemId(), c.item) << c.row;
    EXPECT_EQ(q(c.row)->CostItemNum(), c.num) << c.row;
  }
  EXPECT_EQ(TDHeroQualityTable::GetTDHeroMax(2)->id(), 5);
  EXPECT_FALSE(TDHeroQualityTable::GetTDHeroMax(4));
  EXPECT_EQ(TDHeroQualityTable::GetTDHeroMaxQuality(4), 0);
  EXPECT_EQ(TDHeroQualityTable::GetTDHeroMaxQuality(1), 3);
  EXPECT_EQ(TDHeroQualityTable::GetUnLockQuality(3, 9), 4);  // first in file order, not the lowest
  EXPECT_EQ(TDHeroQualityTable::GetUnLockQuality(1, 4), 3);
  EXPECT_EQ(TDHeroQualityTable::GetUnLockQuality(1, 8), 0);
  q(1)->setItemCostNum1(4);
  // Each q call looks the row up afresh, so the 4 shows up only because GetData hands out the
  // stored row and not a copy.
  EXPECT_EQ(q(1)->itemCostNum1(), 4);
}

TEST_F(HeroTest, StarSkillsAndStarMaps) {
  auto s1 = TDHeroStarTable::GetData(1);
  EXPECT_EQ(s1->HoleSkillIds(), (std::array<int32_t, 6>{11, 12, 13, 401, 402, 0}));
  // Hole 3 of star 1 holds "401,2": the first number goes to HoleSkillIds and the second to
  // RoleValues at the same index. A cell with one number, such as "402", leaves 0 there.
  EXPECT_EQ(s1->RoleValues(), (std::array<int32_t, 6>{0, 0, 0, 2, 0, 0}));
  EXPECT_EQ(s1->BasicGrowAttrs(), (std::array<float, 3>{0.5f, 0.25f, 0.125f}));
  EXPECT_EQ(TDHeroStarTable::GetTDHeroMaxStar(1), 2);
  EXPECT_EQ(TDHeroStarTable::GetTDHeroMaxStar(9), 0);
  EXPECT_EQ(TDHeroStarTable::GetDHeroStar(1, 2)->id(), 2);

  using M = TDHeroStarTable::StarTexts;
  EXPECT_EQ(TDHeroStarTable::GetDictSkillId(1, 3), (M{{1, "401,2"}, {2, "411,3"}}));
  EXPECT_EQ(TDHeroStarTable::GetDictSkillId(1, 2), (M{{1, "13"}, {2, "-23"}}));
  // Talents start at hole 3, so talent 1 is hole 4 with its "402". Talent 3 would be hole 6, past
  // the last of the six, so its map is empty.
  EXPECT_EQ(TDHeroStarTable::GetDictTalentId(1, 1), (M{{1, "402"}, {2, "412,1"}}));
  for (int32_t hole : {6, -1}) EXPECT_TRUE(TDHeroStarTable::GetDictSkillId(1, hole).empty()) << hole;
  EXPECT_TRUE(TDHeroStarTable::GetDictTalentId(1, 3).empty());
  // Two rows of hero 2 share star 1.
  EXPECT_THROW(TDHeroStarTable::GetDictSkillId(2, 0), std::invalid_argument);
}

TEST_F(HeroTest, AttributeKindsAreKeptInTypeOrder) {
  auto types = [](const std::vector<TDHeroValueTable::RowPtr>& rows) {
    std::vector<int32_t> t;
    for (auto& r : rows) t.push_back(r->type());
    return t;
  };
  EXPECT_EQ(types(TDHeroValueTable::dataList()), (std::vector<int32_t>{0, 1, 2, 3, 9}));
  auto basic = TDHeroValueTable::BasicAttrList();
  EXPECT_EQ(types(*basic), (std::vector<int32_t>{1, 2}));
  // Type 0 is in neither list: the basic one takes 1 and 2 here, the additive one 3 and 9.
  EXPECT_EQ(types(*TDHeroValueTable::AdditiveAttrList()), (std::vector<int32_t>{3, 9}));
  EXPECT_EQ(basic, TDHeroValueTable::BasicAttrList());
  EXPECT_EQ(TDHeroValueTable::GetData(1)->name(), "crit");

  TDHeroValueTable::ParseText(
      TableText({{"Id", "int"}, {"Type", "int"}}).Row({"1", "2"}).Row({"2", "1"}).Row({"3", "2"}).Row({"3", "0"}).str());
  // The parse empties the old list in place, so a holder keeps a valid pointer but has to ask
  // again to see the new rows.
  EXPECT_TRUE(basic->empty());  // handed out before the parse
  std::vector<int32_t> ids;
  for (auto& r : TDHeroValueTable::dataList()) ids.push_back(r->id());
  // Had the repeated id 3 with Type 0 been kept, it would lead this list.
  EXPECT_EQ(ids, (std::vector<int32_t>{2, 1, 3}));  // equal types in file order; the duplicate dropped
  EXPECT_EQ(TDHeroValueTable::BasicAttrList()->size(), 3u);
}

}  // namespace
}  // namespace Pellon
