#pragma once
// The stage scenario (scenarios/stage.json): one role, whose main player stands in stage 3, and
// view 1 with six stage objects. These build the
// messages a test broadcasts afterwards to change a stage object or take it out of the view.
#include <cstdint>

#include "S2C.pb.h"

namespace gameserver::stage {

// View 1's slots in the scenario; the object of slot s has the stage id 4000 + s.
enum Slot : int32_t { kNpc = 1, kItem = 2, kTrap = 3, kTrigger = 4, kTransfer = 5, kLastAct = 6 };
inline constexpr int32_t kViewId = 1;
// The one role the scenario lists: choosing it enters the scene with the main player in stage 3.
inline constexpr int64_t kMainPlayerId = 100001;
inline constexpr int64_t StageId(int32_t slot) { return 4000 + slot; }
// Index of "Show" in the scenario's property declaration.
inline constexpr int32_t kShowIndex = 0;

// Sets the slot's "Show" (opcode of SetObjectAttrMsg).
QVEngineProtocol::SetObjectAttrMsg SetShow(int32_t slot, int32_t show);
// Takes the slot out of view 1 (opcode of CViewRemoveMsg).
QVEngineProtocol::CViewRemoveMsg Remove(int32_t slot);

}  // namespace gameserver::stage
