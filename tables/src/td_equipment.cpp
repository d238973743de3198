/*
 * Supplies lookups over equipment rows and the lists derived from their cells. Most derived lists
 * are built lazily: the accessor hands a builder to a cache's Get, which runs it when the list is
 * wanted. Material and attribute cells share the strict ReadPairs, which throws on an entry that
 * is too short. TDEquip's two attribute arrays are created on first use, can be written through
 * the returned references, and feed the combined Attrs list; Reset() drops all three.
 */
#include "tables/td_equipment.h"

#include <stdexcept>

#include "core/helper_parse.h"
#include "engine/console.h"
#include "engine/format.h"

namespace Pellon {

namespace {

// "a,b;a,b" into records made from the first two numbers of each entry.
template <class T, class Make>
std::vector<T> ReadPairs(const TDEquip& row, const char* column, const std::string& cell, Make make) {
  // "101,5;102,3,9" gives records from (101,5) and (102,3); "101,5;102" throws at entry 2, and the
  // caller gets no partial list.
  std::vector<T> out;
  int32_t entry = 0;
  for (const std::string& piece : Helper::StringSplit(cell, ';')) {
    ++entry;
    std::vector<int32_t> parts = Helper::String2ListInt(piece, ",");
    if (parts.size() < 2) {
      // Built once for both the log and the exception, so each names the row, the column and the
      // entry, counted from 1.
      std::string what = engine::Format("TDEquip {0}: {1} entry {2} (\"{3}\") holds fewer than two numbers", row.id(),
                                        column, entry, piece);
      engine::Console::Current().Write(engine::Channel::Error, what);
      throw std::out_of_range(what);
    }
    out.push_back(make(parts[0], parts[1]));
  }
  return out;
}

}  // namespace

// Returns a writable reference although const: the optional is filled on demand with three zeros.
// Reset() destroys the array, so no reference may be kept across it.
std::array<int32_t, 3>& TDEquip::PotentialAttrs() const {
  if (!_PotentialAttrs) _PotentialAttrs.emplace();
  return *_PotentialAttrs;
}

std::array<int32_t, 3>& TDEquip::BasicAttrs() const {
  if (!_BasicAttrs) _BasicAttrs.emplace();
  return *_BasicAttrs;
}

const std::vector<int32_t>& TDEquip::Attrs() const {
  return mAttrs.Get([this] {
    const auto& potential = PotentialAttrs();
    const auto& basic = BasicAttrs();
    // Potential values take positions 0 to 2 and basic ones 3 to 5. This is a copy, so both arrays
    // have to be filled before the list is first asked for.
    std::vector<int32_t> all(potential.begin(), potential.end());
    all.insert(all.end(), basic.begin(), basic.end());
    return all;
  });
}

const std::vector<ComposeMaterial>& TDEquip::Materials() const {
  return _Materials.Get([this] {
    return ReadPairs<ComposeMaterial>(*this, "Material", m_Material,
                                      [](int32_t id, int32_t num) { return ComposeMaterial(id, num); });
  });
}

const std::vector<HeroAttributes>& TDEquip::EquipAttributes() const {
  return _Attributes.Get([this] {
    return ReadPairs<HeroAttributes>(*this, "EquipAttribute", m_EquipAttribute,
                                     [](int32_t id, int32_t value) { return HeroAttributes(id, value, false); });
  });
}

// The lists parsed from text cells are left alone; just the arrays and the list copied from them
// are dropped.
void TDEquip::Reset() {
  _BasicAttrs.reset();
  _PotentialAttrs.reset();
  mAttrs.Reset();
}

TDEquipTable::RowPtr TDEquipTable::GetTDEquip(int32_t equipId) {
  return FindFirst(dataList(), [&](const TDEquip& r) { return r.equipId() == equipId; });
}

TDEquipTable::RowPtr TDEquipTable::GetTDEquip(int32_t equipId, int32_t equipLevel) {
  return FindFirst(dataList(),
                   [&](const TDEquip& r) { return r.equipId() == equipId && r.equipLevel() == equipLevel; });
}

TDEquipTable::RowPtr TDEquipTable::GetComposeTDEquip(int32_t equipId, int32_t equipLevel) {
  return FindFirst(dataList(), [&](const TDEquip& r) {
    // The first match in dataList() order wins. With upgrade rows at levels 10 and 20, in that
    // order, asking for 12 gives 20; the nearest level comes out where levels ascend in the table.
    return r.equipId() == equipId && r.isUpgrade() == 1 && r.equipLevel() >= equipLevel;
  });
}

std::vector<TDEquipTable::RowPtr> TDEquipTable::GetTDEquips(int32_t equipId) {
  return FindAll(dataList(), [&](const TDEquip& r) { return r.equipId() == equipId; });
}

int32_t TDEquipTable::GetMaxUpgradeLevel(int32_t equipId, int32_t equipLevel) {
  auto row = GetComposeTDEquip(equipId, equipLevel);
  return row ? row->equipLevel() : 0;
}

int32_t TDEquipTable::GetLimitLevel(int32_t equipId) {
  auto row = MaxAboveZero(
      dataList(), [&](const TDEquip& r) { return r.equipId() == equipId; },
      [](const TDEquip& r) { return r.equipLevel(); });
  return row ? row->equipLevel() : 0;
}

int32_t TDEquipTable::GetLimitQuality(int32_t equipId) {
  auto row = MaxAboveZero(
      dataList(), [&](const TDEquip& r) { return r.equipId() == equipId; },
      [](const TDEquip& r) { return r.equipQuality(); });
  return row ? row->equipQuality() : 0;
}

void TDEquipDeComp::AppendResolvent(std::vector<Resol>& list, int32_t id, int32_t value) {
  // An id of 0 or below marks an unused slot, so the list can be shorter than four and its
  // positions need not match the column numbers.
  if (id > 0) list.emplace_back(id, value);
}

const std::vector<TDEquipDeComp::Resol>& TDEquipDeComp::resolvents() const {
  return _resolvents.Get([this] {
    std::vector<Resol> list;
    AppendResolvent(list, m_Resolvent1, m_Num1);
    AppendResolvent(list, m_Resolvent2, m_Num2);
    AppendResolvent(list, m_Resolvent3, m_Num3);
    AppendResolvent(list, m_Resolvent4, m_Num4);
    return list;
  });
}

const std::vector<ComposeMaterial>& TDEquipMenu::Materials() const {
  return _Materials.Get([this] {
    std::vector<ComposeMaterial> list;
    const std::pair<int32_t, int32_t> pairs[] = {{m_Material1, m_MaterialNum1},
                                                 {m_Material2, m_MaterialNum2},
                                                 {m_Material3, m_MaterialNum3},
                                                 {m_Material4, m_MaterialNum4},
                                                 {m_Material5, m_MaterialNum5}};
    // Unlike in AppendResolvent, just 0 marks an unused slot: a negative id is kept.
    for (auto [id, num] : pairs)
      if (id != 0) list.emplace_back(id, num);
    return list;
  });
}

TDEquipMenuTable::RowPtr TDEquipMenuTable::GetTDEquipMenu(int32_t menuId) {
  return FindFirst(dataList(), [&](const TDEquipMenu& r) { return r.menuId() == menuId; });
}

const std::vector<int32_t>& TDTreasureEquip::Occupations() const {
  return m_Occupations.Get([this] { return Helper::String2ListInt(m_Occupation, ","); });
}

const std::vector<int32_t>& TDTreasureEquipSuit::suitEquipIds() const {
  return _suitEquipIds.Get([this] { return Helper::String2ListInt(m_TreasureList, ","); });
}

}  // namespace Pellon
