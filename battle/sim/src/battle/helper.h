#pragma once
// The battle's static helpers: range and facing tests, the point-in-polygon test, the column
// overlap of squads, the index orders, batch removal from lists, the boss-battle win rule, the
// skill log line and the rush-curve set-up.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "battle_sim/math/fix.h"
#include "battle_sim/math/vector2.h"

namespace Quarrin {

class Actor;
class BattleManager;
class Skill;
class Unit;
enum class ArmyType : int32_t;

class Helper {
 public:
  static const Fix TenPercent;  // raw 409
  static const Fix OnePercent;  // raw 40
  static const Fix Thousand;    // raw 4,096,000
  static const Fix LineLength;  // 300

  static bool IsUnitInRange(const Vector2& from, const Unit& unit, Fix range);
  static bool IsInSectorRange(const Unit& from, const Unit& to, Fix range, int32_t haflSectorAngle);
  static bool IsInFront(const Unit& from, const Unit& to);
  // 0 outside, 1 on an edge line, 2 inside (clockwise polygon).
  static int32_t Crosscheck(const std::vector<Vector2>& pol, Vector2 point);
  static bool IsActorOverlapsAtColumn(const Actor& actor1, const Actor& actor2);
  static int32_t SortUnit(const Unit& unit1, const Unit& unit2);
  static int32_t SortActor(const Actor& actor1, const Actor& actor2);
  // Removes each element of willClear from list (first occurrence), then empties willClear.
  template <class T>
  static void ClearList(std::vector<T>& list, std::vector<T>& willClear) {
    if (willClear.empty()) return;
    for (const T& item : willClear) {
      auto it = std::find(list.begin(), list.end(), item);
      if (it != list.end()) list.erase(it);
    }
    willClear.clear();
  }
  template <class T>
  static bool IsArrayContain(const std::vector<T>& array1, const std::vector<T>& array2) {
    for (const T& item : array2) {
      if (std::find(array1.begin(), array1.end(), item) == array1.end()) return false;
    }
    return true;
  }
  static bool IsLongRangeAtk(ArmyType armyType);
  static int32_t CalcSummonLevel(const Unit& performer);
  static bool IsMainCityBossBattleWin(const BattleManager& battleManager);
  static void LogSkill(const Skill& skill);
  static void ClacAngularVelocity(Unit& unit);

 private:
  static bool IsLeft(const Actor& actor, const Unit& unit);
  static bool FacingWithin(const Unit& from, const Unit& to, int32_t haflSectorAngle);
};

}  // namespace Quarrin
