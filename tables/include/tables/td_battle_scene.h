#pragma once
// Battle scene, turret and barrack tables.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "battle_sim/math/vector2.h"
#include "tables/gen/battle-scene-tables.h"
#include "tables/query_helpers.h"

namespace Pellon {

class TDBattleField : public TDBattleFieldCols {
 public:
  int32_t x = 0;  // 0-based grid coordinates from Coordinate
  int32_t y = 0;
  // Strict: a Coordinate without two integers stops the parse at this row.
  void Reset();
};

class TDBattleFieldTable : public GeneratedTable<TDBattleFieldTable, TDBattleField, TDBattleFieldTraits> {};

class TDBattleScene : public TDBattleSceneCols {
 public:
  // Vehicle root index (0 or 1) on the battle plane: x and z of Pos in hundredths. Both groups
  // are parsed together and kept only when both parse; a bad cell fails every call.
  Quarrin::Vector2 GetVehiclesRootPos(int32_t index) const;
  // Forgets the kept positions.
  void Reset() { m_vehiclesRootPos.reset(); }

 private:
  mutable std::optional<std::vector<Quarrin::Vector2>> m_vehiclesRootPos;
};

class TDBattleSceneTable : public GeneratedTable<TDBattleSceneTable, TDBattleScene, TDBattleSceneTraits> {};

class TDBulletArmy : public TDBulletArmyCols {
 public:
  // SkillID as one text; rebuilt when a caller has emptied it.
  std::vector<std::string>& SkillList() const;

 private:
  mutable std::vector<std::string> m_skillList;
};

class TDBulletArmyTable : public GeneratedTable<TDBulletArmyTable, TDBulletArmy, TDBulletArmyTraits> {};

class TDTurretArmyTable : public GeneratedTable<TDTurretArmyTable, TDTurretArmy, TDTurretArmyTraits> {
 public:
  static RowPtr GetTDbulletByProtoAndLevel(int32_t prototype, int32_t level);
};

class TDTurretArmyPro : public TDTurretArmyProCols {
 public:
  // One of the ApperAudioId sound ids at random; 0 for an empty cell. Every piece is checked
  // on each call, so a bad id fails whichever piece the draw picks.
  uint32_t GetEnterAudio() const;
};

class TDTurretArmyProTable : public GeneratedTable<TDTurretArmyProTable, TDTurretArmyPro, TDTurretArmyProTraits> {
 public:
  static RowPtr GetTurretByType_Quality(int32_t type);
};

class TDSummonBarrack : public TDSummonBarrackCols {
 public:
  class UnitVO {
   public:
    int32_t id = 0;
    int32_t num = 0;
    int32_t weight = 0;
  };
  // The drop list of a state: GeneralDrop for 1 and 2, MonthlyCardDrop for 3, else none.
  std::vector<UnitVO> ItemList(int32_t state) const;
  int32_t AllWeight(int32_t state) const;
};

class TDSummonBarrackTable : public GeneratedTable<TDSummonBarrackTable, TDSummonBarrack, TDSummonBarrackTraits> {
 public:
  static std::string GetModel(int32_t id);
};

}  // namespace Pellon
