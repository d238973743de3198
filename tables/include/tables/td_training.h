#pragma once
// Barracks training slots, barracks levels, and ammunition slots (each slot offering three
// choices with their unlock conditions).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tables/gen/training-and-ammunition-slots.h"
#include "tables/query_helpers.h"

namespace Pellon {

class TDBarracks : public TDBarracksCols {
 public:
  class TrainUnlockVO {
   public:
    TrainUnlockVO() = default;
    TrainUnlockVO(int32_t prototype_, int32_t type_, std::string typeId_, int32_t quality_, int32_t lockType_)
        : quality(quality_), prototype(prototype_), type(type_), lockType(lockType_), typeId(std::move(typeId_)) {}
    int32_t quality = 0;  // the choice number, 1 to 3
    int32_t prototype = 0;
    int32_t type = 0;
    int32_t lockType = 0;
    std::string typeId;
  };

  // Always three records, choice 1 first; built once.
  const std::vector<TrainUnlockVO>& UnlockTypes() const;
  bool FindProtoType(int32_t protoType) const {
    return protoType == m_ArmyID1 || protoType == m_ArmyID2 || protoType == m_ArmyID3;
  }

 private:
  Lazy<std::vector<TrainUnlockVO>> m_unlockTypes;
};

class TDBarracksTable : public GeneratedTable<TDBarracksTable, TDBarracks, TDBarracksTraits> {
 public:
  // The barracks' rows by ascending Id; none (not an empty list) when it has none.
  static std::optional<std::vector<RowPtr>> GetTDBarracks(int32_t buildId);
  static RowPtr GetDBarrack(int32_t buildId);
};

class TDBarracksFunctionTable
    : public GeneratedTable<TDBarracksFunctionTable, TDBarracksFunction, TDBarracksFunctionTraits> {
 public:
  // The building's rows above level 0 by ascending level; a new list.
  static std::vector<RowPtr> DataListLevel(int32_t buildId);
  static RowPtr DataByLvId(int32_t level, int32_t buildId);
};

class TDBulletManufacture : public TDBulletManufactureCols {
 public:
  class BulletUnlockVO {
   public:
    BulletUnlockVO() = default;
    BulletUnlockVO(int32_t bulletId_, int32_t jumpType_, std::string jumpParam_, int32_t quality_,
                   std::string condition)
        : bulletId(bulletId_),
          jumpType(jumpType_),
          jumpParam(std::move(jumpParam_)),
          quality(quality_),
          typeId(std::move(condition)) {}
    int32_t bulletId = 0;
    int32_t jumpType = 0;
    std::string jumpParam;
    int32_t quality = 0;  // the choice number, 1 to 3
    std::string typeId;
  };

  // Always three records, choice 1 first; built once.
  const std::vector<BulletUnlockVO>& UnlockVOs() const;
  // The first choice whose ammunition kind has that quality; a choice naming no ammunition row
  // is skipped. Null when none matches.
  const BulletUnlockVO* FindUnlockVOByQuality(int32_t quality) const;

 private:
  Lazy<std::vector<BulletUnlockVO>> m_unlockVOs;
};

class TDBulletManufactureTable
    : public GeneratedTable<TDBulletManufactureTable, TDBulletManufacture, TDBulletManufactureTraits> {
 public:
  static RowPtr GetTDManuByType(int32_t type);
  static RowPtr FindTDManuBySlot(int32_t slotPosition);
};

}  // namespace Pellon
