#pragma once
// The start-up screens ("startup_" + locale): the controller with its panels, labels, bars,
// buttons and dialogs (all dialogs hidden), a canvas with a UI camera and the web view of the
// bulletin. Built in code; the program adds them to the built-in resources.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/resources.h"

namespace Tolvane {

// The bundle path of the game scene the screens load.
inline constexpr std::string_view kDefaultStartScene = "assets/scenes/game/lobby.scene";

std::shared_ptr<engine::TemplateAsset> BuildStartupScreen(std::string_view locale,
                                                          std::string_view startScene = kDefaultStartScene);
// "startup_cn" and "startup_en" (and any other locale given).
void AddStartupScreens(engine::BuiltinResources& resources, const std::vector<std::string>& locales = {"cn", "en"},
                       std::string_view startScene = kDefaultStartScene);

}  // namespace Tolvane
