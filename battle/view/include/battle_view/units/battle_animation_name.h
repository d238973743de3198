#pragma once
// The animation state names battle models carry.
#include <string_view>

struct BattleAnimationName {
  static constexpr std::string_view IDLE = "idle";
  static constexpr std::string_view WALK = "walk";
  static constexpr std::string_view RUN = "run";
  static constexpr std::string_view ATTACK = "attack";
  static constexpr std::string_view HIT = "hit";
  static constexpr std::string_view DIE = "die";
  static constexpr std::string_view WIN = "win";
  static constexpr std::string_view ENTER = "enter";
  static constexpr std::string_view KNOCK_FLY = "flown";
  static constexpr std::string_view FLOWNSTART = "flownstart";
  static constexpr std::string_view FLOWN_LOOP = "flownloop";
  static constexpr std::string_view FLOWN_END_ALIVE = "flownup";
  static constexpr std::string_view FLOWN_END_DIE = "flownend";
  static constexpr std::string_view KNOCK_BACK = "fightback";
  static constexpr std::string_view SUMMON = "resurrection";
  static constexpr std::string_view KINGDOM_ATTACK = "kingdomattack";
  static constexpr std::string_view FLY_START = "flystart";
  static constexpr std::string_view FLY_IDLE = "flyidle";
  static constexpr std::string_view FLY_RUN = "run";
  static constexpr std::string_view FLY_ATTACK = "flyattack";
  static constexpr std::string_view FLY_DIE = "flydie";
  static constexpr std::string_view FLY_DIESTART = "flydiestart";
  static constexpr std::string_view FLY_DIEEND = "flydieend";
  static constexpr std::string_view FLY_Dive = "flyskillfuchong";
  static constexpr std::string_view Fly_Diving = "flyskillfuchonging";
  static constexpr std::string_view Fly_Landfall = "flyskillluodi";
};
