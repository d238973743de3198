/*
 * Parses the cells of city rows and answers a few lookups over them. Collider cells are parsed
 * anew at each call, whereas building costs and speeds are parsed once by the Make methods, which
 * the getters call first. A malformed building cell is reported to the console and leaves the
 * value at what it was.
 */
#include "tables/td_kingdom_city.h"

#include <string_view>

#include "core/helper_parse.h"
#include "engine/console.h"
#include "engine/format.h"
#include "row_cells.h"
#include "tables/td_kingdom.h"  // KingdomBuild
#include "tables/query_helpers.h"

namespace Pellon {

namespace {
// Removes the whole run of the special character at each end but leaves those inside alone. The
// result is a view into s, so the text behind it must outlive its use.
std::string_view StripQuotes(std::string_view s) {
  while (!s.empty() && s.front() == TDCollider::SpecialChar[0]) s.remove_prefix(1);
  while (!s.empty() && s.back() == TDCollider::SpecialChar[0]) s.remove_suffix(1);
  return s;
}

// Exactly two numbers, else the error line once (the caller stores the numbers either way).
bool IsPair(const std::vector<int32_t>& n, const char* what, int32_t id) {
  if (n.size() == 2) return true;
  engine::Console::Current().Write(engine::Channel::Error,
                                   engine::Format("TDCityBuilding {0} is not two numbers, id:{1}", what, id));
  return false;
}
}  // namespace

std::vector<float> TDCollider::SoliderDetailTextureScale() const {
  return Helper::String2ListFloat(StripQuotes(m_GainScale1), ";");
}

// Pieces are split by ";" and their numbers by ",". "1,2;3,4,5" gives (1,2,0) and (3,4,5).
std::vector<engine::Vector3> TDCollider::Vectors(const std::string& cell) {
  std::vector<engine::Vector3> out;
  if (cell.empty()) return out;
  for (const std::string& piece : Helper::String2ListString(StripQuotes(cell), ";")) {
    std::vector<float> n = Helper::String2ListFloat(piece, ",");
    // Short pieces are padded with zeros so the three reads below stay in range; numbers after the
    // third are ignored.
    n.resize(std::max<size_t>(n.size(), 3), 0.0f);
    out.push_back(engine::Vector3{n[0], n[1], n[2]});
  }
  return out;
}

// m_Consumes doubles as the "already parsed" mark. It is set before the pair check, so a bad cell
// is parsed and reported once and not at every getter call.
void TDCityBuilding::MakeConsume() const {
  if (m_Consumes) return;
  m_Consumes = Helper::String2IntArray(m_Consume, ",");
  if (IsPair(*m_Consumes, "consume", m_Id)) {
    m_ConsumeId = (*m_Consumes)[0];
    m_ConsumeValue = (*m_Consumes)[1];
  }
}

// The cell is "amount,divisor": "30,60" gives 0.5. As in MakeConsume, the parsed list marks the
// work as done, even when the cell is rejected.
void TDCityBuilding::MakeCollectSpeed() const {
  if (m_CollectSpeeds) return;
  m_CollectSpeeds = Helper::String2IntArray(m_Collectspeed, ",");
  if (!IsPair(*m_CollectSpeeds, "collectspeed", m_Id)) return;
  if ((*m_CollectSpeeds)[1] == 0) {
    // An infinite or undefined speed would reach the scripts as a number.
    engine::Console::Current().Write(engine::Channel::Error,
                                     engine::Format("TDCityBuilding collectspeed divides by 0, id:{0}", m_Id));
    return;
  }
  // Both sides are cast first, because integer division would cut 30/60 down to 0.
  m_CollectSpeed = static_cast<float>((*m_CollectSpeeds)[0]) / static_cast<float>((*m_CollectSpeeds)[1]);
}

int32_t TDCityBuilding::ConsumeId() const {
  MakeConsume();
  return m_ConsumeId;
}

int32_t TDCityBuilding::ConsumeValue() const {
  MakeConsume();
  return m_ConsumeValue;
}

float TDCityBuilding::CollectSpeed() const {
  MakeCollectSpeed();
  return m_CollectSpeed;
}

// Follows the order of the ids in the kingdom building's cell and leaves out ids without a row. An
// unknown kingdom building gives an empty list.
std::vector<TDCityBuildingTable::RowPtr> TDCityBuildingTable::GetCityBuildingList(int32_t kingdomBuild) {
  std::vector<RowPtr> out;
  auto kb = TDKingdomBuildTable::GetData(kingdomBuild);
  if (!kb) return out;
  for (int32_t id : Helper::String2ListInt(PELLON_ROW_STRING(*kb, buildMine, "BuildMine"), ";"))
    if (auto r = GetData(id)) out.push_back(r);
  return out;
}

// Both ends of the level range are inclusive, and where ranges overlap the first matching row is
// used.
TDCityBattleJoinRewardTable::RowPtr TDCityBattleJoinRewardTable::GetDataByLevel(int32_t level) {
  return FindFirst(dataList(),
                   [&](const TDCityBattleJoinReward& r) { return r.lvMin() <= level && level <= r.lvMax(); });
}

// Keeps the rows that name an atlas. The filter runs once, so call it after the rows are loaded.
const std::shared_ptr<TDExpressionTable::RowList>& TDExpressionTable::AvailableDataList() {
  if (!Ext().m_AvailableDataList)
    Ext().m_AvailableDataList =
        std::make_shared<RowList>(FindAll(dataList(), [](const TDExpression& r) { return !r.atlas().empty(); }));
  return Ext().m_AvailableDataList;
}

}  // namespace Pellon
