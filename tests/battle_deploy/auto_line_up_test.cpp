/*
 * Parses small tab-separated tables of deployment rows and checks how armies are matched to them
 * and where a matched row lands on the grid. Rows are fetched as a group by battle kind, side and
 * hero number, then handed to the matcher with the armies' types and a round. The origin test goes
 * the other way: it builds a table with one row per case and turns that row into a grid origin.
 * Both tests share the table set that the fixture holds, so a new parse changes what the next
 * lookup sees.
 */
#include "battle_view/deploy/auto_line_up.h"

#include <string>
#include <vector>

#include "deploy_fixture.h"
#include "tables/table_set.h"

namespace deploy_test {
namespace {

using battle_view::AutoDeployOrigin;
using battle_view::MatchAutoDeployRows;
using Pellon::TDAutoDeployTable;

// Battle kind 3 serves rows 1 to 4 on the player's side (deploy type 1) and row 6 on the
// enemy's; row 5 serves other kinds only.
constexpr const char* kRows =
    "Id\tFightType\tArrayType\tHeroNumber\tPosition\tRowType\tRound1\tRound2\tRound3\tRound4\tRound5\tRound6\n"
    "int\tstring\tint\tint\tint\tint\tint\tint\tint\tint\tint\tint\n"
    "Id\tFightType\tArrayType\tHeroNumber\tPosition\tRowType\tRound1\tRound2\tRound3\tRound4\tRound5\tRound6\n"
    "1\t3\t1\t0\t8\t0\t1\t2\t0\t0\t0\t0\n"
    "2\t3,4\t1\t0\t9\t3\t2\t1\t0\t0\t0\t0\n"
    "3\t3\t1\t0\t2\t0\t1\t1\t0\t0\t0\t0\n"
    "4\t3\t1\t0\t19\t0\t1\t1\t0\t0\t0\t0\n"
    "5\t1,2\t1\t0\t0\t0\t1\t1\t0\t0\t0\t0\n"
    "6\t3\t2\t0\t4\t2\t1\t1\t0\t0\t0\t0\n";

// A null entry, meaning an army without a row, becomes 0; the test rows' ids start at 1, so the
// two can't be confused.
std::vector<int32_t> Ids(const std::vector<const Pellon::TDAutoDeploy*>& rows) {
  std::vector<int32_t> out;
  for (const auto* r : rows) out.push_back(r ? r->id() : 0);
  return out;
}

class AutoLineUpTest : public DeployFixture {
 protected:
  void SetUp() override {
    DeployFixture::SetUp();
    TDAutoDeployTable::ParseText(kRows);
  }
  // As a member it exists before SetUp parses the rows and outlives the test body.
  Pellon::ScopedTableSet tables_;
};

// A row is used up once taken. With types 2, 1, 1 in round 1, the first army skips row 1 and takes
// row 2, and the next two take rows 1 and 3.
TEST_F(AutoLineUpTest, EachArmyTakesTheFirstFreeRowOfItsType) {
  const auto side = TDAutoDeployTable::GetGroup(3, battle_view::kPlayerDeployType, 0);
  struct Case {
    const char* what;
    std::vector<int32_t> types;
    int32_t round;
    std::vector<int32_t> want;
  } cases[] = {
      {"melee, ranged, melee", {1, 2, 1}, 1, {1, 2, 3}},
      {"ranged first keeps the melee rows", {2, 1, 1}, 1, {2, 1, 3}},
      {"more melee than rows", {1, 1, 1, 1}, 1, {1, 3, 4, 0}},
      {"a type no row names", {7, 1}, 1, {0, 1}},
      {"the second round's types", {1, 2}, 2, {2, 1}},
      {"a round past the sixth names none", {1}, 7, {0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Ids(MatchAutoDeployRows(*side, c.types, c.round)), c.want);
  }
  // The enemy's side and the hero count choose their own rows.
  EXPECT_EQ(Ids(MatchAutoDeployRows(*TDAutoDeployTable::GetGroup(3, battle_view::kEnemyDeployType, 0), {1, 1}, 1)),
            (std::vector<int32_t>{6, 0}));
  // The test rows have hero number 0, so a lookup for 1 gives an empty group, not null.
  EXPECT_TRUE(TDAutoDeployTable::GetGroup(3, battle_view::kPlayerDeployType, 1)->empty());
}

// With 12 rows in all, a footprint of 2 rows has its front origin at 12 - 2 = 10 on the attacker's
// side. Row type 3 moves it back to 7, and 11 would give -1, so there is no origin. The defender
// counts up from 0.
TEST_F(AutoLineUpTest, OriginsCountRowsFromTheSidesFront) {
  struct Case {
    const char* what;
    int32_t position, rowType, rowNum;
    bool frontIsLast;
    bool placed;
    int32_t row, column;
  } cases[] = {
      {"attacker's front", 8, 0, 2, true, true, 10, 8},
      {"three rows behind it", 9, 3, 2, true, true, 7, 9},
      {"defender's front", 4, 0, 2, false, true, 0, 4},
      {"defender two rows back", 4, 2, 3, false, true, 2, 4},
      {"behind the attacker's last row", 0, 11, 2, true, false, 0, 0},
      {"a huge row type does not wrap", 0, 2147483647, 2, true, false, 0, 0},
      {"a negative column", -1, 0, 2, true, false, 0, 0},
      {"a negative row type", 3, -2, 2, false, false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Cutting at the first data row keeps the three header lines, and row 9 is then the only data.
    TDAutoDeployTable::ParseText(std::string(kRows).substr(0, std::string(kRows).find("1\t3\t1")) + "9\t3\t1\t0\t" +
                                 std::to_string(c.position) + "\t" + std::to_string(c.rowType) + "\t1\t1\t0\t0\t0\t0\n");
    const auto origin = AutoDeployOrigin(*TDAutoDeployTable::GetData(9), c.rowNum, 2, 12, c.frontIsLast);
    ASSERT_EQ(origin.has_value(), c.placed);
    if (!origin) continue;
    EXPECT_EQ(origin->row, c.row);
    EXPECT_EQ(origin->column, c.column);
    EXPECT_EQ(origin->rowNum, c.rowNum);
    // Where the row points inside the grid, the footprint fits there.
    EXPECT_TRUE(grid->Fits(origin->row, origin->column, origin->rowNum, origin->columnNum));
  }
}

}  // namespace
}  // namespace deploy_test
