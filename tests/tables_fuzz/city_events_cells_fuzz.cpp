// Any bytes as the list cells of the research, store, task, sign-in, reputation, decoration,
// mystery-box, rank and completion tables: every derived list, record and price must give a
// defined result.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_cells.h"
#include "tables/td_city_misc.h"
#include "tables/td_events.h"
#include "tables/td_research.h"
#include "tables/td_store.h"
#include "tables/td_tasks.h"

using tables_fuzz::OneRowTable;

// The calls run unguarded: a malformed cell has to come back as a value, since an exception would
// end the run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace Pellon;
  const tables_fuzz::InputCells cell(data, size);

  TDSpellsTable::ParseText(OneRowTable("Id", {"Condition", "Resources"}, {cell(0), cell(1)}));
  for (auto& r : TDSpellsTable::dataList()) r->SortCondition();
  // InitNodes receives the same map that both loops are walking. If it came to insert or erase
  // entries there, the loops' iterators could become invalid.
  auto map = TDSpellsTable::GetSpellBasicDicList(0);
  for (auto& [group, nodes] : map)
    for (auto& n : nodes) n->InitNodes(map);
  TDBooksTable::ParseText(OneRowTable("Id", {"Unlock"}, {cell(2)}));
  for (auto& r : TDBooksTable::dataList()) (void)r->Condition();

  // Column n takes cell(n), so a one-line input of 5 puts 5 in all five columns. The getters below
  // then read different columns of the same row.
  TDStoreDropTable::ParseText(OneRowTable("Id", {"OriginalPrice", "Price", "StateType", "Condition", "Bounus"},
                                    {cell(0), cell(1), cell(2), cell(3), cell(4)}));
  for (auto& r : TDStoreDropTable::dataList()) {
    (void)r->originalPriceNum();
    (void)r->priceNum();
    (void)r->resCostId();
    (void)r->limitBuyCount();
    (void)r->limitBuyTime();
    (void)r->rebate();
    (void)r->GetBounusData();
  }
  TDStoreTable::ParseText(OneRowTable("Id", {"ResetExpend"}, {cell(5)}));
  for (auto& r : TDStoreTable::dataList()) (void)r->resetExpendList();

  // The key column is called TaskId here, and BoxId or QualityId further down. OneRowTable types
  // whichever name it is given as int and sets it to 1, so the name has to be the table's own key.
  TDActiveTaskTable::ParseText(OneRowTable("TaskId", {"TaskType", "FinishTheTask", "ItemId"}, {cell(0), cell(1), cell(2)}));
  for (auto& r : TDActiveTaskTable::dataList()) {
    (void)r->MainType();
    (void)r->SubType();
    (void)r->RewardItems();
  }
  // The makeup list comes from a single cell, so it may be empty or short. Days -1 and 0 try the
  // low edge and 100 a day far beyond a short list; each has to give a defined result.
  TDSignRulerTable::ParseText(OneRowTable("Id", {"SignMakeup"}, {cell(3)}));
  for (auto& r : TDSignRulerTable::dataList())
    for (int32_t d : {-1, 0, 1, 2, 100}) (void)r->GetSignMakeUpItem(d);
  TDReputationLevelTable::ParseText(OneRowTable("Id", {"Item", "Unlock"}, {cell(4), cell(5)}));
  for (auto& r : TDReputationLevelTable::dataList()) (void)r->UnlockData();

  TDDecorateTable::ParseText(OneRowTable("Id", {"ServiceLife", "UseAttribute"}, {cell(0), cell(1)}));
  for (auto& r : TDDecorateTable::dataList()) {
    (void)r->ArrayServiceLife();
    (void)r->ArrayUseAttribute();
  }
  TDMysteryBoxTable::ParseText(OneRowTable("BoxId", {"RewardSection1", "RewardSection6"}, {cell(2), cell(3)}));
  for (auto& r : TDMysteryBoxTable::dataList()) (void)r->RewardSelections();
  TDRankRewardTable::ParseText(OneRowTable("Id", {"Reward"}, {cell(4)}));
  for (auto& r : TDRankRewardTable::dataList()) (void)r->rewardList();
  TDMaterialQualityTable::ParseText(OneRowTable("QualityId", {"Quality"}, {cell(5)}));
  for (auto& r : TDMaterialQualityTable::dataList()) (void)r->qualityItemIds();

  // Cells 0 to 2 return here as conditions and rewards, after serving as prices, task fields and
  // others above.
  TDCondCompleteTable::ParseText(OneRowTable("Id", {"CompleteCond", "Reward", "RewardMore"}, {cell(0), cell(1), cell(2)}));
  for (auto& r : TDCondCompleteTable::dataList()) {
    (void)r->getList();
    (void)r->finishParams();
  }
  (void)TDCondCompleteTable::GetRewards(1);
  (void)TDCondCompleteTable::GetMoreRewards(1);
  (void)TDScorePhaseTable::GetListByPoolType(std::string_view(cell(3)));
  return 0;
}
