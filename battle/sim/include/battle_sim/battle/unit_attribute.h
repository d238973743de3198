#pragma once
// The second half of a unit's state: the stats' base values, the capability flags, the rush,
// knock and flight parameters, and the control states with what each of them blocks.
#include <cstdint>
#include <vector>

#include "battle_sim/math/fix.h"
#include "battle_sim/math/vector2.h"

namespace Quarrin {

class IEffectObject;
class Unit;

enum class UnitStatus : int32_t { Normal = 0, Freeze = 1, Dizzy = 2, Stone = 3, Twine = 4, KnockFly = 5, KnockBack = 6 };

// Size class, compared by value: a killer of a greater class knocks the corpse away.
enum class UnitType : int32_t { Small = 0, Middle = 1, Big = 2, Huge = 3, Hero = 4, Boss = 5, Wall = 6, Turret = 7 };

enum class PhyleType : int32_t { ALL = 0, Human = 1, Dwarves = 2, Elf = 3, Barbarian = 4, Undead = 5, Boss = 6 };

class UnitAttribute {
 public:
  static const Fix ExtTime;  // 2.16 s beyond the top of a knock-fly's arc, raw 8847

  // The flags every unit's tick reads (and every target check: isFly), first: they share the
  // unit's hot lines when the attribute sits in the unit.
  bool canMove = true;
  bool canAttack = true;
  bool canSkill = true;
  bool canKnockfly = false;
  bool canKnockback = false;
  bool isRush = false;
  bool isKnockfly = false;
  bool isKnockback = false;
  bool isTakeoff = false;
  bool isDive = false;
  bool isFly = false;
  Fix baseAttack;
  Fix baseDefense;
  int32_t baseHp = 0;
  int32_t baseCritical = 0;
  int32_t baseDodge = 0;
  int32_t baseTenacity = 0;
  int32_t baseHit = 0;
  Fix baseSelfDrFactor;
  Fix baseSpd;
  Fix baseAttackSpeed;
  Fix baseAttackRange;
  Fix baseAdTakeCure;
  Fix baseRealDamage;
  Fix baseRealDefense;
  Fix drPer;
  Fix daPer;
  int32_t rushNum = 0;
  Vector2 knockPos;
  int32_t rushSec = 0;
  IEffectObject* rushEffect = nullptr;
  static constexpr int32_t kncokFlyMinDistance = 5;
  static constexpr int32_t knockFlyMaxDistance = 8;
  Fix knockflyDistance;
  int32_t knockFlyStep = 0;
  Fix knockSpeed = Fix::FromInt(4);
  Fix knockBeginTime;
  Fix knockFlyTime = Fix::FromInt(4);
  Fix knockEndTime;
  int32_t rushTargetNum = 2;
  bool jumping = false;
  Fix jumpHeight;
  Fix jumpSpeed = Fix::FromInt(4);
  int32_t jumpStep = 0;
  // The states in force, in order of adding; a state may stand more than once.
  std::vector<UnitStatus> m_StatusList;
  Unit* unit = nullptr;
  bool kiteAI = false;
  Fix airHeight = Fix::FromInt(10);
  Fix airTime = Fix::FromInt(3);
  Fix airSpeed;
  int32_t diveSpeed = 30;

  void AddStatus(UnitStatus s);
  // Takes out the first s, runs its off action, then applies every state still in force again.
  void RemoveStatus(UnitStatus s);
  bool HasStatus(UnitStatus s) const;
  void StatusOn(UnitStatus s);

  void OnFreezeStatus();
  void OnDizzyStatus();
  void OnStoneStatus();
  void OnTwineStatus();
  void EnterKnockfly();
  void EnterKnockback();
  void OffFrezzStatus();
  void OffDizzyStatus();
  void OffStoneStatus();
  void OffTwineStatus();
  void ExitKonckfly();
  void ExitKnockback();

  void BeginJump() {
    jumping = true;
    jumpStep = 1;
  }
  void ExitJump() { jumpStep = 2; }

  void CalcKnockbackPos(Fix knockBackDis);
  void CalcKnockflyPos(Fix flyDis);

  void Log() const;
  void Destory();

 private:
  void BlockAll(bool pause);
  void UnblockAll(bool resume);
  void EndRush();
  void ClampKnockPos();
};

}  // namespace Quarrin
