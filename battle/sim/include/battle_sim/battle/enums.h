#pragma once
// Battle-level enumerations. The values are the set-up record's and the scripts' numbers.
#include <cstdint>
#include <optional>
#include <string_view>

namespace Quarrin {

enum class BattleType : int32_t {
  Rpg = 1,
  Gather = 2,
  Monster = 3,
  Siege = 4,
  Relic = 5,
  SiegeDefender = 6,
  ArenaDefender = 7,
  ArenaBattle = 8,
  RpgSiege = 9,
  RpgBoss = 10,
  MainCityBoss = 11,
  FightCitySmall = 12,
  FightCityMedium = 13,
  FightCityGiant = 14,
};

enum class SubBattleType : int32_t {
  Normal = 1,
  Siege = 2,
  Boss = 3,
  PVP_Robot = 4,
  PVP_Player = 5,
  FightCity_Monster = 6,
  FightCity_Player = 7,
};

// Declared for the scripts; the simulation does not use it.
enum class BattleMode : int32_t { rpg = 0, majorWar = 1 };

// Seen from the attacker.
enum class BattleResult : int32_t { Lose = 0, Win = 1, Timeout = 2 };

enum class BattlePhase : int32_t { AirForceTakOff = 0, AirBattle = 1, AirStrike = 2, LandBattle = 3 };

enum class Camp : int32_t { Attacker = 0, Defender = 1 };

// "Figher" is the enumeration's own spelling; set-up error texts quote it.
enum class AIType : int32_t { Figher = 1, Shooter = 2, AirForce = 3 };

enum class UnitAtkType : int32_t { Fighter = 0, Shooter = 1 };

enum class ArmyType : int32_t {
  Hero = 0,
  Fighter = 1,
  Shooter = 2,
  Rider = 3,
  Master = 4,
  Vehicles = 5,
  AirForce = 6,
  Summon = 7,
  None = 8,
  Wall = 9,
  Turret = 10,
};

// Names as the enumerations spell them, for set-up files, logs and error texts. A value
// without a name gives an empty view; an unknown name gives no value.
std::string_view EnumName(BattleType v);
std::string_view EnumName(SubBattleType v);
std::string_view EnumName(BattleResult v);
std::string_view EnumName(Camp v);
std::string_view EnumName(AIType v);
std::string_view EnumName(ArmyType v);

template <class E>
std::optional<E> EnumFromName(std::string_view name);
template <>
std::optional<BattleType> EnumFromName<BattleType>(std::string_view name);
template <>
std::optional<SubBattleType> EnumFromName<SubBattleType>(std::string_view name);
template <>
std::optional<BattleResult> EnumFromName<BattleResult>(std::string_view name);
template <>
std::optional<Camp> EnumFromName<Camp>(std::string_view name);
template <>
std::optional<AIType> EnumFromName<AIType>(std::string_view name);
template <>
std::optional<ArmyType> EnumFromName<ArmyType>(std::string_view name);

// The numbers that are enumerators (a cast alone would accept any 32-bit value).
template <class E>
bool IsEnumValue(int64_t value) {
  return value >= INT32_MIN && value <= INT32_MAX && !EnumName(static_cast<E>(value)).empty();
}

}  // namespace Quarrin
