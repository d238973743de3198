#pragma once
// game-client --offline: the start-up scene's component when there are no peers. It runs the
// start-up's local steps (the resource manager over the built-in package, which it mounts) and
// loads the game scene; the remote configuration, patching and the server list are skipped, and
// the scripts skip the login (they read that the run is offline).
#include <string>

#include "engine/component.h"

// Every run without peers starts here: the resource manager over the built-in package (`package`
// when given, else the one the app's settings name) in the settings' locale. False when the
// resource manager did not start.
bool MountBuiltinPackage(const std::string& package = {});

class OfflineStartup final : public engine::Component {
  ENGINE_COMPONENT(OfflineStartup, "GameClient.OfflineStartup", engine::Component)

 protected:
  void OnStarted() override;
};
