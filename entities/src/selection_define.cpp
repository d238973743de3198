/*
 * Maps a selection kind to its name and effect id, and limits the selection scale to the
 * configured range.
 */
#include "entities/selection_define.h"

#include "entities/entity_services.h"

// Returns 0 without services. With zoomFactor 2 and limits 1 to 5, a value of 4 gives 8 and is cut
// to 5.
float SelectionDefine::GetSelectionScale(float value) {
  EntityServices* services = EntityServices::Get();
  if (!services) return 0;
  const Scale& s = services->selection;
  float v = s.zoomFactor * value;
  if (v > s.scaleMax) return s.scaleMax;
  if (v < s.scaleMin) return s.scaleMin;
  return v;
}

// Boss and GodStone have effect ids but no case here, so they take the default.
std::string SelectionDefine::GetSelectionName(SelectionEnum kind) {
  switch (kind) {
    case SelectionEnum::Opponent: return OPPONENT;
    case SelectionEnum::Teammate: return TEAMMATE;
    case SelectionEnum::Build: return BUILD;
    default: return "";
  }
}

int32_t SelectionDefine::GetSelectionEffectId(SelectionEnum kind) {
  switch (kind) {
    case SelectionEnum::Opponent: return 602000003;
    case SelectionEnum::Teammate: return 602000002;
    case SelectionEnum::Build: return 602000005;
    case SelectionEnum::Boss: return 602000035;
    case SelectionEnum::GodStone: return 602000036;
    default: return 0;
  }
}
