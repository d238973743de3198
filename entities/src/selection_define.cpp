#include "entities/selection_define.h"

#include "engine/world.h"

ENGINE_RESET_HOOK(&SelectionDefine::ResetClassState);

void SelectionDefine::ResetClassState() {
  ZoomFactor = 0;
  ScaleMin = 0;
  ScaleMax = 0;
}

float SelectionDefine::GetSelectionScale(float value) {
  float v = ZoomFactor * value;
  if (v > ScaleMax) return ScaleMax;
  if (v < ScaleMin) return ScaleMin;
  return v;
}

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
