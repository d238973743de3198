#pragma once
// game-client --offline --sample city: the main city's camera rig, ground and buildings, in a
// world of its own with no peers, driven by the touches of an input file. It prints the camera
// pose at each gesture's end and each move's end, the far view's entry and exit, the building
// a tap chooses and every notification the city's facade hears.
#include <vector>

#include "platform_inputfile/input_file.h"

// `package` is the built-in package holding the building rows. 0 ok, 1 when they do not load.
int RunOfflineCity(const char* package, bool stepped, std::vector<inputfile::Entry> input);
