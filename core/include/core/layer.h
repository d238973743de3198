/*
 * Compile-time layer indices, each usable as a bit position, and int32_t masks in which bit n
 * stands for layer n.
 */
#pragma once
// Render layer numbers and masks shared by compiled code and scripts.
#include <cstdint>

class Layer {
 public:
  Layer() = default;

  // Indices must stay within 0 to 31 to fit a 32-bit mask.
  static constexpr int32_t Default = 0;
  static constexpr int32_t UI = 5;
  static constexpr int32_t FLOOR = 8;
  static constexpr int32_t AVATAR_SHOW = 9;
  static constexpr int32_t HIDE_UI = 10;
  static constexpr int32_t NPC = 11;
  static constexpr int32_t PLAYER = 12;
  static constexpr int32_t CAN_CLICK_OBJ = 13;
  static constexpr int32_t GRADIENT_BLOCK = 14;
  static constexpr int32_t INVISIBLE = 15;
  static constexpr int32_t MAIN_PLAYER = 16;
  static constexpr int32_t PARTICLE_BLOCK = 17;
  static constexpr int32_t TRANSFER = 18;
  static constexpr int32_t PREBUILD = 19;
  static constexpr int32_t BuildBase = 20;
  static constexpr int32_t BATTLE = 21;
  static constexpr int32_t KINGDOM_MAP = 22;
  static constexpr int32_t KINGDOM_MAP_GROUND = 23;
  static constexpr int32_t AVATAR_IN_SCENE = 24;
  // Numbers 25 to 27 have no name here.
  static constexpr int32_t PLOT_POST_PROCESSING = 28;
  static constexpr int32_t AVATAR_SHOW_SCENE = 29;
  static constexpr int32_t GROUND_BLEND = 30;  // terrain painting

  // Masks.
  static constexpr int32_t Everything = -1;
  // 1 << 8 is 256; the bare index 8 used as a mask would select layer 3 instead.
  static constexpr int32_t ONLY_FLOOR = 1 << FLOOR;
  // Masks combine with |: ONLY_FLOOR | ONLY_BATTLE is 256 + 2097152 = 2097408.
  static constexpr int32_t ONLY_BATTLE = 1 << BATTLE;
};
