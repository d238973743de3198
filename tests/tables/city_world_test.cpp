// The committed world fixture's city tables read together: ids agree across the files.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "city_fixture.h"
#include "tables/td_building_functions.h"
#include "tables/td_building_levels.h"
#include "tables/td_buildings.h"
#include "tables/td_items.h"
#include "tables/td_stage_objects.h"

namespace Pellon {
namespace {

// Loads the city tables from text files on disk and checks that ids in one table exist in the
// others. The files are read in binary mode, so line ends reach the parser unchanged. A file that
// can't be opened yields empty text here, and the gap shows only in the later checks. The
// constants are parsed first, then the items, drops and buildings that the final checks join.
std::string World(const std::string& name) {
  std::ifstream in(std::string(TABLES_WORLD_DIR) + "/" + name + ".txt", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class CityWorldTest : public tables_test::CityTableTest {};

TEST_F(CityWorldTest, TheFixtureFilesAgree) {
  TDConstTable::ParseText(World("const"));
  TDItemTable::ParseText(World("item"));
  TDDropTable::ParseText(World("drop"));
  TDBuildingTable::ParseText(World("building"));
  TDBuildingLevelTable::ParseText(World("buildinglevel"));
  TDWallFunctionTable::ParseText(World("wallfunction"));
  // Checked before any look-up, so an error counted here comes from parsing; the dump shows which.
  EXPECT_EQ(console().Count(engine::Channel::Error), 0) << console().Dump();

  for (int32_t sub = 1; sub <= 4; ++sub) EXPECT_EQ(TDItemTable::GetResID(sub), 1000 + sub);
  auto chest = TDItemTable::GetData(2001)->GetSpecialParams();
  ASSERT_EQ(chest.size(), 2u);
  EXPECT_EQ(chest[1].item->id(), 1003);

  auto drops = TDDropTable::GetDropItem(10);
  ASSERT_EQ(drops.size(), 2u);
  // Follows the id from the drop table into the item table.
  EXPECT_TRUE(TDItemTable::HasData(drops[1].itemID));

  auto level = TDBuildingLevelTable::GetData(100, 2);
  // The order checked below is that of the sorted list, so the sort has to run before the
  // conditions are read.
  level->SortCondition();
  auto& conds = level->conditions();
  ASSERT_EQ(conds.size(), 5u);
  EXPECT_TRUE(TDBuildingTable::GetData(conds[0]->id) != nullptr);  // the pre-building exists
  EXPECT_EQ(conds[1]->id, 2001);                                   // the Resources entry
  EXPECT_EQ(conds[2]->id, 1003);                                   // then food, wood, silver
  EXPECT_EQ(conds[4]->id, 1001);
  EXPECT_EQ(TDBuildingTable::NoRingBuildIdList(), (std::vector<int32_t>{300}));
  EXPECT_EQ(TDWallFunctionTable::dataListLevel()->front()->buildId(), 300);
}

}  // namespace
}  // namespace Pellon
