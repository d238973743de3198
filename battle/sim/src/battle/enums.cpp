/*
 * Translates the battle enums to text and back, using one constant table per enum for both
 * directions. EnumName and the EnumFromName specialisations only pick the table; the two templates
 * NameOf and ValueOf do the search. A value without an entry gives an empty view, and a text
 * without one gives nullopt, so a new enumerator needs a table entry before either direction knows
 * it.
 */
#include "battle_sim/battle/enums.h"

#include <array>
#include <utility>

namespace Quarrin {

namespace {

// Scans from the front, so the first entry for a value wins. The returned view points at a string
// literal in the table and stays valid for the whole run.
template <class E, size_t N>
std::string_view NameOf(const std::array<std::pair<E, std::string_view>, N>& table, E v) {
  for (const auto& [value, name] : table) {
    if (value == v) return name;
  }
  return {};
}

// The match is exact, including case: "siege" does not find "Siege".
template <class E, size_t N>
std::optional<E> ValueOf(const std::array<std::pair<E, std::string_view>, N>& table, std::string_view n) {
  for (const auto& [value, name] : table) {
    if (name == n) return value;
  }
  return std::nullopt;
}

using BT = BattleType;
// The count must follow the entries. Too small a count does not compile; too large a one leaves
// trailing pairs with value zero and an empty name, which ValueOf would then return for an empty
// text.
constexpr std::array<std::pair<BT, std::string_view>, 14> kBattleTypes{{
    {BT::Rpg, "Rpg"},
    {BT::Gather, "Gather"},
    {BT::Monster, "Monster"},
    {BT::Siege, "Siege"},
    {BT::Relic, "Relic"},
    {BT::SiegeDefender, "SiegeDefender"},
    {BT::ArenaDefender, "ArenaDefender"},
    {BT::ArenaBattle, "ArenaBattle"},
    {BT::RpgSiege, "RpgSiege"},
    {BT::RpgBoss, "RpgBoss"},
    {BT::MainCityBoss, "MainCityBoss"},
    {BT::FightCitySmall, "FightCitySmall"},
    {BT::FightCityMedium, "FightCityMedium"},
    {BT::FightCityGiant, "FightCityGiant"},
}};
using SBT = SubBattleType;
constexpr std::array<std::pair<SBT, std::string_view>, 7> kSubBattleTypes{{
    {SBT::Normal, "Normal"},
    {SBT::Siege, "Siege"},
    {SBT::Boss, "Boss"},
    {SBT::PVP_Robot, "PVP_Robot"},
    {SBT::PVP_Player, "PVP_Player"},
    {SBT::FightCity_Monster, "FightCity_Monster"},
    {SBT::FightCity_Player, "FightCity_Player"},
}};
constexpr std::array<std::pair<BattleResult, std::string_view>, 3> kResults{{
    {BattleResult::Lose, "Lose"},
    {BattleResult::Win, "Win"},
    {BattleResult::Timeout, "Timeout"},
}};
constexpr std::array<std::pair<Camp, std::string_view>, 2> kCamps{{
    {Camp::Attacker, "Attacker"},
    {Camp::Defender, "Defender"},
}};
// The texts are lookup keys and must keep their spelling: "Figher" is found here, while "Fighter"
// is found only among the army types.
constexpr std::array<std::pair<AIType, std::string_view>, 3> kAITypes{{
    {AIType::Figher, "Figher"},
    {AIType::Shooter, "Shooter"},
    {AIType::AirForce, "AirForce"},
}};
constexpr std::array<std::pair<ArmyType, std::string_view>, 11> kArmyTypes{{
    {ArmyType::Hero, "Hero"},
    {ArmyType::Fighter, "Fighter"},
    {ArmyType::Shooter, "Shooter"},
    {ArmyType::Rider, "Rider"},
    {ArmyType::Master, "Master"},
    {ArmyType::Vehicles, "Vehicles"},
    {ArmyType::AirForce, "AirForce"},
    {ArmyType::Summon, "Summon"},
    {ArmyType::None, "None"},
    {ArmyType::Wall, "Wall"},
    {ArmyType::Turret, "Turret"},
}};

}  // namespace

std::string_view EnumName(BattleType v) { return NameOf(kBattleTypes, v); }
std::string_view EnumName(SubBattleType v) { return NameOf(kSubBattleTypes, v); }
std::string_view EnumName(BattleResult v) { return NameOf(kResults, v); }
std::string_view EnumName(Camp v) { return NameOf(kCamps, v); }
std::string_view EnumName(AIType v) { return NameOf(kAITypes, v); }
std::string_view EnumName(ArmyType v) { return NameOf(kArmyTypes, v); }

// The caller names the enum, since the text alone cannot choose: "Siege" is both a BattleType and
// a SubBattleType.
template <>
std::optional<BattleType> EnumFromName<BattleType>(std::string_view n) { return ValueOf(kBattleTypes, n); }
template <>
std::optional<SubBattleType> EnumFromName<SubBattleType>(std::string_view n) { return ValueOf(kSubBattleTypes, n); }
template <>
std::optional<BattleResult> EnumFromName<BattleResult>(std::string_view n) { return ValueOf(kResults, n); }
template <>
std::optional<Camp> EnumFromName<Camp>(std::string_view n) { return ValueOf(kCamps, n); }
template <>
std::optional<AIType> EnumFromName<AIType>(std::string_view n) { return ValueOf(kAITypes, n); }
template <>
std::optional<ArmyType> EnumFromName<ArmyType>(std::string_view n) { return ValueOf(kArmyTypes, n); }

}  // namespace Quarrin
