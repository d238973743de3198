/*
 * Names the tag texts as compile-time constants, so code shares one spelling of each instead of
 * repeating literals.
 */
#pragma once
// Scene object tags.
#include <string_view>

class Tag {
 public:
  Tag() = default;

  // Views of string literals: they stay valid for the whole run and need no allocation. Comparison
  // is by exact content, case included.
  static constexpr std::string_view UNTAGGED = "Untagged";
  static constexpr std::string_view RESPAWN = "Respawn";
  static constexpr std::string_view FINISH = "Finish";
  static constexpr std::string_view EDITOR_ONLY = "EditorOnly";
  static constexpr std::string_view MAIN_CAMERA = "MainCamera";
  static constexpr std::string_view PLAYER = "Player";
  static constexpr std::string_view GAME_CONTROLLER = "GameController";
  static constexpr std::string_view SCENE_CAMERA = "SceneCamera";
  static constexpr std::string_view PLAYER_GRIDS = "PlayerGrids";
  static constexpr std::string_view ENEMY_GRIDS = "EnemyGrids";
  static constexpr std::string_view BATTLE_GRIDS = "BattleGrids";
  static constexpr std::string_view MAP = "Map";
  // The capital S counts: "Astar" does not equal this.
  static constexpr std::string_view ASTAR = "AStar";
  static constexpr std::string_view SCENE_EFFECT = "SceneEffect";
  // A separate tag from PLAYER; an equality test for one does not match the other.
  static constexpr std::string_view MAIN_PLAYER = "MainPlayer";
  static constexpr std::string_view CREATE_PLAYER = "CreatePlayer";
};
