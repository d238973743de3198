/*
 * Fixes the texts of the animation states as compile-time constants and turns a text into a small
 * number and back. Both directions read one private table, so a number means the same text on
 * either side of a thread handover. Numbers are positions in that table and hold only as long as
 * its order does.
 */
#pragma once
// The animation state names battle models carry.
#include <array>
#include <cstddef>
#include <cstdint>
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

  // The names above by number, so that a closure handing one to the main thread carries a
  // number instead of a string (small enough for std::function's own storage): the number of
  // that text, -1 for any other; At gives the text back.
  static constexpr int32_t IndexOf(std::string_view name) {
    const auto all = All();
    // Exact, case-sensitive match by text, not by constant: FLY_RUN is also "run", so it gives 2,
    // the number of RUN.
    for (size_t i = 0; i < all.size(); ++i)
      if (all[i] == name) return static_cast<int32_t>(i);
    return -1;
  }
  static constexpr std::string_view At(int32_t index) {
    const auto all = All();
    // The views point at string literals, so the result outlives the call; -1 or 25 gives an empty
    // view.
    return index >= 0 && static_cast<size_t>(index) < all.size() ? all[static_cast<size_t>(index)] : std::string_view();
  }

 private:
  static constexpr std::array<std::string_view, 25> All() {
    // FLY_RUN is left out because RUN already holds its text. A new name needs the array size
    // raised with it: too small does not compile, too large leaves empty entries at the end that
    // IndexOf would match for an empty name.
    return {IDLE,       WALK,         RUN,       ATTACK,   HIT,          DIE,          WIN,         ENTER,
            KNOCK_FLY,  FLOWNSTART,   FLOWN_LOOP, FLOWN_END_ALIVE, FLOWN_END_DIE, KNOCK_BACK, SUMMON,
            KINGDOM_ATTACK, FLY_START, FLY_IDLE, FLY_ATTACK, FLY_DIE, FLY_DIESTART, FLY_DIEEND, FLY_Dive,
            Fly_Diving, Fly_Landfall};
  }
};
