#pragma once
// game-client --sample deploy=STAGE: the sample scripts deploy the stage before its battle (the
// grids from its battle-scene row, the groups from the army, prototype and formation rows), the
// input file's touches select and drag the player's groups, and the deployment is written as a
// battle set-up that the battle road then fights.
#include <cstdint>
#include <string>

// "deploy=N" as a stage number of 1 or more; false for anything else.
bool ParseDeployStage(const std::string& sample, int32_t& stage);
