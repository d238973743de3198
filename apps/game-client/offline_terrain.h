#pragma once
// game-client --offline --sample terrain: a scene of the grid terrain map in a world of its own
// with no peers. A player object walks by the keys A, D, W and S (from --input), the camera
// rides on it and the map's window follows the ground under the view; each window move, the
// coloured and invalid cells the grid layer draws and the army base outlines are printed.
#include <vector>

#include "platform_inputfile/input_file.h"

// 0 ok; 1 when the scene did not draw what the walk expects.
int RunOfflineTerrain(std::vector<inputfile::Entry> input, bool stepped);
