#pragma once
// game-client --sample deploy=STAGE: the stage's deployment before its battle. The grids come
// from the stage's battle-scene row, the groups from the army, prototype and formation rows;
// the input file's touches select and drag the player's groups, and once they are done the
// deployment is written as a battle set-up that the battle road then fights.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform_inputfile/input_file.h"

struct DeployStageArgs {
  int32_t stage = 0;
  std::optional<int32_t> seed;
  std::string package;             // the built-in package (main.pkg)
  std::filesystem::path samples;   // the sample battles folder: its trees and skill tables
  std::filesystem::path setupOut;  // where the set-up goes
  std::vector<inputfile::Entry> input;
};

// "deploy=N" as a stage number of 1 or more; false for anything else.
bool ParseDeployStage(const std::string& sample, int32_t& stage);

// 0 once the set-up is written; 1 when the stage opens no deployment (a missing row, named on
// standard error) or the set-up cannot be written.
int RunDeployStage(const DeployStageArgs& args);
