/*
 * Turns numbered columns and ";" lists of equipment rows into compact lists while the rows are
 * reset. Two things wait until they are needed: an item's quality, which comes from the item
 * table, and the sorting of the suit attributes.
 */
#include "tables/td_lord_equipment.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "core/helper_parse.h"
#include "tables/td_items.h"

namespace Pellon {

namespace {

// One record per (id, value) pair whose id is 1 or more, in column order.
template <class Vo>
std::vector<Vo> PairList(std::initializer_list<std::pair<int32_t, int32_t>> pairs) {
  // The pairs must be passed in column order. Ids 7,0,9 with values 1,2,3 give (7,1) and (9,3), so
  // a position in the result is not a column number.
  std::vector<Vo> list;
  for (auto [id, value] : pairs)
    if (id >= 1) list.push_back({id, value});
  return list;
}

std::vector<int32_t> IdList(const std::string& text) {
  return Helper::StringSplit(text, [](std::string_view p) { return Helper::String2Int(p); }, ';');
}

}  // namespace

void TDRoleEquip::Reset() {
  // -1 marks the quality as not looked up yet; quliaty fills it in.
  m_Quality = -1;
  m_Attrs = PairList<AttrVo>({{m_Attribute1, m_Number1},
                              {m_Attribute2, m_Number2},
                              {m_Attribute3, m_Number3},
                              {m_Attribute4, m_Number4},
                              {m_Attribute5, m_Number5}});
}

// The lookup waits for the first call, so the item table may load after this one, but it must be
// there by then: a missing item is stored as 0 and not looked up again until Reset.
int32_t TDRoleEquip::quliaty() const {
  if (m_Quality == -1) {
    auto item = TDItemTable::GetData(m_Id);
    m_Quality = item ? item->quality() : 0;
  }
  return m_Quality;
}

void TDRoleEquipAttribute::Reset() {
  m_Attrs = PairList<AttrVo>({{m_SuitAttribute1, m_Number1}, {m_SuitAttribute2, m_Number2}});
}

// Suits ascend, and within a suit the row needing more pieces comes first: (1,4), (1,2), (2,6).
bool TDRoleEquipAttributeTable::AttrCompare(const RowPtr& a, const RowPtr& b) {
  if (a->suitId() != b->suitId()) return a->suitId() < b->suitId();
  return a->equipNum() > b->equipNum();
}

// Sorts the table's own list in place, so later walks over it see this order too. Rows that
// compare equal may end up in either order.
const std::vector<TDRoleEquipAttributeTable::RowPtr>& TDRoleEquipAttributeTable::SortList() {
  auto& list = MutableDataList();
  // Later calls skip the sort while this flag is set.
  if (!Ext().s_Sorted) {
    std::sort(list.begin(), list.end(), AttrCompare);
    Ext().s_Sorted = true;
  }
  return list;
}

// Materials keep column order, and slots without a material id leave no gap.
void TDRoleEquipFormula::Reset() {
  m_Materials = PairList<Material>({{m_Material1, m_Number1},
                                    {m_Material2, m_Number2},
                                    {m_Material3, m_Number3},
                                    {m_Material4, m_Number4},
                                    {m_Material5, m_Number5}});
}

void TDRoleEquipQuality::Reset() { m_QualityEquipIds = IdList(m_Quality); }

void TDRoleSuit::Reset() { m_EffectEquipIds = IdList(m_EquipIdList); }

}  // namespace Pellon
