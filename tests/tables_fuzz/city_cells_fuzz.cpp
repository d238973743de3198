// Any bytes as the list cells of the city and stage tables (and a small set of drop rows):
// every derived list and record must give a defined result, and drop groups must end.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_cells.h"
#include "tables/td_building_functions.h"
#include "tables/td_building_levels.h"
#include "tables/td_buildings.h"
#include "tables/td_dungeons.h"
#include "tables/td_items.h"
#include "tables/td_kingdom_city.h"
#include "tables/td_stage_objects.h"

namespace {

// Names and cells pair by position, so the two lists must keep the same order; the key column Id
// is added in front with the value 1.
std::string Table(const std::vector<std::string>& names, const std::vector<std::string>& cells) {
  return tables_fuzz::OneRowTable("Id", names, cells);
}

}  // namespace

// Nothing here catches, so an exception that leaves a parse or a getter ends the run as a failure.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace Pellon;
  // Made before the first parse because its constructor installs the table set that the parses
  // load into. Empty input still gives one empty cell, so the modulo in cell(i) has no zero
  // divisor.
  const tables_fuzz::InputCells cell(data, size);

  TDItemTable::ParseText(Table({"Parameter", "Channels", "AwardExhibition"}, {cell(0), cell(1), cell(2)}));
  for (auto& r : TDItemTable::dataList()) {
    (void)r->GetParameter();
    (void)r->GetSpecialParams();
  }
  TDBuildingLevelTable::ParseText(Table({"PreBuildingId", "Resources"}, {cell(0), cell(1)}));
  for (auto& r : TDBuildingLevelTable::dataList()) r->SortCondition();
  TDBuildingTable::ParseText(Table({"Function"}, {cell(0)}));
  for (auto& r : TDBuildingTable::dataList()) (void)r->functions();
  TDColliderTable::ParseText(Table({"GainScale1", "RecruitPos1", "BasePos"}, {cell(0), cell(1), cell(2)}));
  for (auto& r : TDColliderTable::dataList()) {
    (void)r->SoliderDetailTextureScale();
    (void)r->SoliderDetailPos();
    (void)r->SoliderDetailBasePos();
  }
  TDCityBuildingTable::ParseText(Table({"Consume", "Collectspeed"}, {cell(0), cell(1)}));
  for (auto& r : TDCityBuildingTable::dataList()) {
    (void)r->ConsumeId();
    (void)r->CollectSpeed();
  }
  TDDungeonTeamTable::ParseText(Table({"HeroId", "HeroPos", "GarrisonPos"}, {cell(0), cell(1), cell(2)}));
  for (auto& r : TDDungeonTeamTable::dataList()) {
    (void)r->GetHeros();
    (void)r->GetHeroPos();
    (void)r->GetStationPos();
  }
  TDDefeatPromoteMethodTable::ParseText(Table({"FightType"}, {cell(0)}));
  (void)TDDefeatPromoteMethodTable::GetSortedDatas(1);
  TDWallFunctionTable::ParseText(Table({"BloodRecovery", "Repair"}, {cell(0), cell(1)}));
  for (auto& r : TDWallFunctionTable::dataList()) (void)r->RepairBlood();

  // Up to twelve drop rows from the first bytes: groups 0-3 naming each other freely.
  std::string drops = "Id\tGroupId\tRewardType\tDropId\nint\tint\tint\tint\nId\tGroupId\tRewardType\tDropId\n";
  // Two bytes make a row, and i + 1 < size leaves out an odd last byte. Bytes 133 and 6 at i = 0
  // give Id 0, GroupId 133 % 4 = 1, RewardType 133 >> 7 = 1 and DropId 6 % 4 = 2. Ids are even, 0
  // to 22, and so do not repeat.
  for (size_t i = 0; i + 1 < size && i < 24; i += 2)
    drops += std::to_string(i) + "\t" + std::to_string(data[i] % 4) + "\t" + std::to_string(data[i] >> 7) + "\t" +
             std::to_string(data[i + 1] % 4) + "\n";
  // With fewer than two input bytes the text is only its three heading lines.
  TDDropTable::ParseText(drops);
  // A group can name itself or close a ring, such as 0 to 1 and back to 0, so each lookup has to
  // stop by itself. Four calls cover every value % 4 can give.
  for (int32_t g = 0; g < 4; ++g) (void)TDDropTable::GetDropItem(g);
  return 0;
}
