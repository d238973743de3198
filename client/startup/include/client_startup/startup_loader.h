#pragma once
// The component of the start-up scene (build index 0) that starts the start-up controller.
#include "engine/component.h"

namespace Tolvane {

class StartupLoader : public engine::Component {
  ENGINE_COMPONENT(StartupLoader, "Tolvane.StartupLoader", engine::Component)

 protected:
  void OnStarted() override;
};

// Registers the start-up types with the live world's type registry.
void RegisterStartupTypes(engine::TypeRegistry& registry);

}  // namespace Tolvane
