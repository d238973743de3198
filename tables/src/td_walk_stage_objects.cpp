/*
 * Finds the model and display name of objects placed on a walking stage, and ties build NPC rows
 * to an entity class. The string queries go through FromRow, which fetches the row by id, applies
 * a small function to it and turns a missing row into an empty string. The queries differ just in
 * the columns they pass on and in whether a lookup follows.
 */
#include "tables/td_walk_stage_objects.h"

#include "tables/td_language_table.h"
#include "tables/td_stage_common.h"

namespace Pellon {

namespace {
// The shape every model and name-plate query shares: the row or "" (GetData logs a miss).
template <class Table, class Fn>
std::string FromRow(int32_t id, Fn fn) {
  // The row is held in a local so that it stays alive while fn reads from it.
  auto row = Table::GetData(id);
  return row ? fn(*row) : std::string();
}
template <class Table>
std::string ModelOf(int32_t id) {
  // The generic lambda accepts any row type that has objectType and objectId. Tables that name
  // these columns differently call FromRow themselves.
  return FromRow<Table>(id, [](const auto& r) { return StageModelLookup::GetModel(r.objectType(), r.objectId()); });
}
}  // namespace

void TDBuildNpcTable::InitBindEntityType(const TDBuildNpc& row) {
  // Traps and god stones have classes of their own; any other type, even one that BuildType does
  // not list, becomes a plain build NPC.
  EntityClass cls = row.type() == static_cast<int32_t>(BuildType::Trap)       ? EntityClass::TrapEntity
                    : row.type() == static_cast<int32_t>(BuildType::GodStone) ? EntityClass::GodStoneEntity
                                                                              : EntityClass::BuildNpcEntity;
  EntityBinder::Bind(row.id(), cls);
}

std::string TDTrapTable::GetModel(int32_t id) { return ModelOf<TDTrapTable>(id); }
std::string TDStrongHoldTable::GetModel(int32_t id) { return ModelOf<TDStrongHoldTable>(id); }
std::string TDUnlockTable::GetModel(int32_t id) { return ModelOf<TDUnlockTable>(id); }
std::string TDInformationProTable::GetModel(int32_t id) { return ModelOf<TDInformationProTable>(id); }
std::string TDResourceFieldTable::GetModel(int32_t id) { return ModelOf<TDResourceFieldTable>(id); }

// The occupied look shares the object type with the normal one and differs only in the object id.
std::string TDResourceFieldTable::GetOccupyModel(int32_t id) {
  return FromRow<TDResourceFieldTable>(
      id, [](const TDResourceField& r) { return StageModelLookup::GetModel(r.objectType(), r.occupyObjectId()); });
}

std::string TDRecruitTable::GetModel(int32_t id) {
  return FromRow<TDRecruitTable>(id, [](const TDRecruit& r) { return StageModelLookup::GetModel(r.viewType(), r.viewId()); });
}

// No model lookup takes place here: the object id itself, written as text, is the answer, so 42
// gives "42". TDTransferTable does the same.
std::string TDTriggerTable::GetModel(int32_t id) {
  return FromRow<TDTriggerTable>(id, [](const TDTrigger& r) { return std::to_string(r.objectId()); });
}

std::string TDTransferTable::GetModel(int32_t id) {
  return FromRow<TDTransferTable>(id, [](const TDTransfer& r) { return std::to_string(r.objectId()); });
}

// The object id serves as a marker here, compared with one fixed value. A missing row counts as
// false.
bool TDTriggerTable::GetNotEqualRatioScale(int32_t id) {
  auto row = GetData(id);
  return row && row->objectId() == NotEqualRatioScale;
}

std::string TDStrongHoldTable::GetNpcName(int32_t id) {
  return FromRow<TDStrongHoldTable>(id, [](const TDStrongHold& r) { return TDLanguageTable::Get(r.topName()); });
}

// The name comes from titleName, while strongholds and resource fields use topName.
std::string TDUnlockTable::GetNpcName(int32_t id) {
  return FromRow<TDUnlockTable>(id, [](const TDUnlock& r) { return TDLanguageTable::Get(r.titleName()); });
}

std::string TDResourceFieldTable::GetNpcName(int32_t id) {
  return FromRow<TDResourceFieldTable>(id, [](const TDResourceField& r) { return TDLanguageTable::Get(r.topName()); });
}

// Searches by the item the field yields, not by row id. Several fields may share an item, in which
// case the first in the table is returned; without a match the result is null.
TDResourceFieldTable::RowPtr TDResourceFieldTable::GetResFieldData(int32_t itemId) {
  return FindFirst(dataList(), [&](const TDResourceField& r) { return r.itemId() == itemId; });
}

}  // namespace Pellon
