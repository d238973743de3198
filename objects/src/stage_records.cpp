/*
 * Looks up and updates stage act entries by linear search, and parses comma-separated integers
 * into action and trigger records.
 */
#include "objects/stage_records.h"

#include <utility>

#include "core/helper_parse.h"

bool StageActFuncData::IsExitsActType(int32_t funcType) const {
  for (const auto& a : actDataList)
    if (a.funcType == funcType) return true;
  return false;
}

void StageActFuncData::AddActDataHandler(int32_t funcType, std::string param, int32_t timeType) {
  // Overwrites the entry with this funcType if there is one, so adding through here keeps one
  // entry per type.
  for (auto& a : actDataList)
    if (a.funcType == funcType) {
      a.param = std::move(param);
      a.timeType = timeType;
      return;
    }
  actDataList.push_back({funcType, std::move(param), timeType});
}

const StageActFuncData* StageActFuncDataGroup::GetStageActFuncData(int32_t kind) const {
  for (const auto& a : actFuncDataList)
    if (a.funcActType == kind) return &a;
  return nullptr;
}

void ActionData::DataFormat(std::string_view text) {
  const std::vector<int32_t> pieces = Helper::String2ListInt(text, ",");
  // Takes exactly two numbers: "5,1" gives id 5 and condition 1, while "5" or "5,1,2" resets both
  // to 0.
  if (pieces.size() == 2) {
    id = pieces[0];
    condition = pieces[1];
  } else {
    id = 0;
    condition = 0;
  }
}

void TriggerLinkData::AnalyticalData(std::string_view text, int32_t index_, int32_t maxCount_) {
  index = index_;
  maxCount = maxCount_;
  // Cleared first, so missing trailing pieces read as 0: "3,7" gives type 3, id 7, func 0.
  type = id = func = 0;
  if (text.empty()) return;
  const std::vector<int32_t> pieces = Helper::String2ListInt(text, ",");
  if (pieces.size() > 0) type = pieces[0];
  if (pieces.size() > 1) id = pieces[1];
  if (pieces.size() > 2) func = pieces[2];
}
