#pragma once
// The selection marker under an entity: its kinds, names, effect ids and scale rule.
#include <cstdint>
#include <string>

class SelectionDefine {
 public:
  SelectionDefine() = delete;

  // The scale rule of one client (held by its EntityServices): filled by the base entity the
  // first time it shows a marker (0 until then).
  struct Scale {
    float zoomFactor = 0;
    float scaleMin = 0;
    float scaleMax = 0;
  };

  static constexpr const char* OPPONENT = "opponent";
  static constexpr const char* BUILD = "build";
  static constexpr const char* SELECT = "select";
  static constexpr const char* TEAMMATE = "teammate";

  // An object's marker kind is its property "Selection".
  enum class SelectionEnum : int32_t { None = 0, Opponent = 1, Teammate = 2, Build = 3, Boss = 4, GodStone = 5 };

  // zoomFactor x value, held to at most scaleMax, then to at least scaleMin (the maximum is
  // tested first), by this thread's rule; 0 without entity services.
  static float GetSelectionScale(float value);
  // "opponent", "teammate", "build"; "" for any other kind.
  static std::string GetSelectionName(SelectionEnum kind);
  // The marker's effect id; 0 (no marker) for None and unknown kinds.
  static int32_t GetSelectionEffectId(SelectionEnum kind);
};
