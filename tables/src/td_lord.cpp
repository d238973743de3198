/*
 * Serves the lord's tables: levels, names, buffs, head icons and speech bubbles. Values of the
 * main player arrive through a reader function installed in the table services, so these tables
 * need no direct link to the player object. Each query that uses the player has its own fallback
 * for when no reader is installed.
 */
#include "tables/td_lord.h"

#include "core/helper_parse.h"
#include "engine/random.h"
#include "engine/world.h"
#include "tables/table_services.h"

namespace Pellon {

namespace {

// Keeps table order and shares the rows instead of copying them.
template <class Row, class Pred>
std::vector<std::shared_ptr<const Row>> Select(const std::vector<std::shared_ptr<const Row>>& rows, Pred pred) {
  std::vector<std::shared_ptr<const Row>> out;
  for (const auto& r : rows)
    if (pred(*r)) out.push_back(r);
  return out;
}

// The row of the main player's "Level"; nullopt without a main player.
std::optional<TDRoleLevelUpTable::RowPtr> CurrentLevelRow() {
  // Two kinds of absence leave this function: nullopt means no player, while a null pointer inside
  // the optional means the level has no row. Callers must test both.
  auto level = MainPlayerProps::GetInt("Level", 1);
  if (!level) return std::nullopt;
  return TDRoleLevelUpTable::GetData(*level);
}

}  // namespace

void MainPlayerProps::Install(Reader reader) {
  // Plugging in needs an owner; unplugging where there is none has nothing to do.
  if (reader) TableServices::Ensure().mainPlayer = std::move(reader);
  else if (TableServices* services = TableServices::Find()) services->mainPlayer = nullptr;
}

// nullopt says that no reader is installed. defaultValue does not cover that case; it is only
// handed on to the reader.
std::optional<int32_t> MainPlayerProps::GetInt(std::string_view name, int32_t defaultValue) {
  TableServices* services = TableServices::Find();
  if (!services || !services->mainPlayer) return std::nullopt;
  return services->mainPlayer(name, defaultValue);
}

int32_t TDRole::GetBubbleId() const {
  if (m_Bubble.empty()) return 0;
  const std::vector<int32_t> ids = Helper::String2IntArray(m_Bubble, ",");
  if (ids.empty()) return 0;
  // The upper bound is exclusive, so the result is a valid index: three ids give 0, 1 or 2.
  const int32_t i = engine::World::Current().random().Int(0, static_cast<int32_t>(ids.size()));
  return ids[static_cast<size_t>(i)];
}

// Returns the icon of the first row whose id differs from the player's RoleKey, or 0 without a
// player or such a row.
int32_t TDRoleTable::GetNoShowHeadIcon() {
  auto key = MainPlayerProps::GetInt("RoleKey", 0);
  if (!key) return 0;
  for (const auto& row : dataList())
    if (row->id() != *key) return row->headIcon();
  return 0;
}

void TDRoleBuff::Reset() {
  m_ItemTypes.clear();
  if (!m_ShowItem.empty()) m_ItemTypes = Helper::String2IntArray(m_ShowItem, ",");
}

std::vector<TDRoleBuffTable::RowPtr> TDRoleBuffTable::GetRoleBuffsByType(int32_t clientType) {
  return Select(dataList(), [&](const TDRoleBuff& r) { return r.clientType() == clientType; });
}

void TDRoleHeadIcon::Reset() {
  // Rows made outside a shared pointer (none in the loader) have no group to join.
  auto self = weak_from_this().lock();
  // Rows join their type's group here, so a group follows the order in which its rows were reset.
  if (self) TDRoleHeadIconTable::Ext().s_HeadIconDic[m_Type].push_back(std::move(self));
}

// Points into the shared map without a copy, so do not keep it across a reload. An unknown type
// gives null and, thanks to find, adds no empty group.
const std::vector<TDRoleHeadIconTable::RowPtr>* TDRoleHeadIconTable::FindGroup(int32_t type) {
  auto it = Ext().s_HeadIconDic.find(type);
  return it == Ext().s_HeadIconDic.end() ? nullptr : &it->second;
}

std::vector<TDRoleInfoTable::RowPtr> TDRoleInfoTable::GetRoleValueList(RoleInfoLargeValueType type) {
  return Select(dataList(), [&](const TDRoleInfo& r) { return r.type() == static_cast<int32_t>(type); });
}

std::vector<TDRoleValueTable::RowPtr> TDRoleValueTable::GetRoleValueList(RoleLargeValueType type) {
  return Select(dataList(), [&](const TDRoleValue& r) { return r.type() == static_cast<int32_t>(type); });
}

int32_t TDRoleLevelUpTable::GetCurLevelExp() {
  auto row = CurrentLevelRow();
  // 1 is the fallback without a player or a row; 0 would read as the maximum level in IsMaxLevel.
  return row && *row ? (*row)->exp() : 1;
}

// A level that needs 0 experience is the last one. Without a player or a row the answer is also
// true.
bool TDRoleLevelUpTable::IsMaxLevel() {
  auto row = CurrentLevelRow();
  return row && *row ? (*row)->exp() == 0 : true;
}

// Prefix and name are drawn separately, so they can come from different rows. A drawn id without a
// row adds nothing to the name.
std::string TDRoleNameTable::GetRoleName(RoleNameType type) {
  auto& random = engine::World::Current().random();
  const int32_t n = count();
  // With one row or none there is no range to draw from, so id 1 is used and the random sequence
  // does not advance.
  auto draw = [&] { return n <= 1 ? 1 : random.Int(1, n); };
  const int32_t prefixId = draw();
  const int32_t nameId = draw();
  auto prefixRow = GetData(prefixId);
  auto nameRow = GetData(nameId);
  std::string name = prefixRow ? std::string(prefixRow->prefix()) : std::string();
  if (nameRow) name += type == RoleNameType::Male ? nameRow->male() : nameRow->female();
  return name;
}

}  // namespace Pellon
