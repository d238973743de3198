#pragma once
// Stage object tables: what stands on the walk-around stages (NPC buildings, traps, triggers,
// transfer points, strongholds, unlock, information, recruit points, resource fields) and how
// it looks. Models come from the stage model lookup; name plates from the language table.
#include <cstdint>
#include <string>

#include "tables/gen/walk-around-stage-objects.h"
#include "tables/query_helpers.h"

namespace Pellon {

class TDBuildNpcTable : public GeneratedTable<TDBuildNpcTable, TDBuildNpc, TDBuildNpcTraits> {
 public:
  enum class BuildType : int32_t { None = 0, GodStone = 1, Trap = 2 };
  // Binds the row's Id by its Type (every parsed row, a dropped duplicate too).
  static void InitBindEntityType(const TDBuildNpc& row);
};

class TDTrapTable : public GeneratedTable<TDTrapTable, TDTrap, TDTrapTraits> {
 public:
  static std::string GetModel(int32_t id);
};

class TDTriggerTable : public GeneratedTable<TDTriggerTable, TDTrigger, TDTriggerTraits> {
 public:
  // The object id whose model is scaled per axis.
  static constexpr int32_t NotEqualRatioScale = 109001001;
  static std::string GetModel(int32_t id);
  static bool GetNotEqualRatioScale(int32_t id);
};

class TDTransferTable : public GeneratedTable<TDTransferTable, TDTransfer, TDTransferTraits> {
 public:
  static std::string GetModel(int32_t id);
};

class TDStrongHoldTable : public GeneratedTable<TDStrongHoldTable, TDStrongHold, TDStrongHoldTraits> {
 public:
  static std::string GetModel(int32_t id);
  static std::string GetNpcName(int32_t id);
};

class TDUnlockTable : public GeneratedTable<TDUnlockTable, TDUnlock, TDUnlockTraits> {
 public:
  static std::string GetModel(int32_t id);
  static std::string GetNpcName(int32_t id);
};

class TDInformationProTable : public GeneratedTable<TDInformationProTable, TDInformationPro, TDInformationProTraits> {
 public:
  static std::string GetModel(int32_t id);
};

class TDRecruitTable : public GeneratedTable<TDRecruitTable, TDRecruit, TDRecruitTraits> {
 public:
  static std::string GetModel(int32_t id);
};

class TDResourceFieldTable : public GeneratedTable<TDResourceFieldTable, TDResourceField, TDResourceFieldTraits> {
 public:
  static std::string GetModel(int32_t id);
  static std::string GetOccupyModel(int32_t id);
  static std::string GetNpcName(int32_t id);
  // The first row of the item, or null (no log line).
  static RowPtr GetResFieldData(int32_t itemId);
};

}  // namespace Pellon
