#pragma once
// An army group on a deployment grid (least form: the drag check the scripts give it).
#include "core/delegate.h"
#include "engine/component.h"

class RpgArmyGroup : public engine::Component {
  ENGINE_COMPONENT(RpgArmyGroup, "RpgArmyGroup", engine::Component)

 public:
  // Validates a drag position; given by the scripts.
  using CheckDrag = Tolvane::Delegate<bool()>;
};
