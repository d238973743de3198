#pragma once
// Moves the framework's requests on once per frame: a world subsystem that pumps the default
// HTTP client at the start of every frame, so completion callbacks run on the main thread before
// the routines waiting on them resume. Services that send requests call Ensure() first.
#include "engine/world.h"

namespace Tolvane {

class HttpFramePump final : public engine::WorldSubsystem {
 public:
  // Adds the pump to the live world once.
  static void Ensure();
  void OnPhase(engine::Phase phase, engine::World& world) override;
};

}  // namespace Tolvane
