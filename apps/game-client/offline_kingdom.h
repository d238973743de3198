#pragma once
#include <vector>

#include "platform_inputfile/input_file.h"
// game-client --offline --sample kingdom: the sample kingdom map from the built-in package,
// streamed around a camera that walks a fixed path, in a world of its own with no peers. Each
// centre-cell change, each layer's refresh and each frame's queue production is printed; along
// the walk it draws march lines over the terrain, gathering flags of the three kinds and a
// relocation grid, and prints what each drew.

// `package` is the built-in package holding the game/kingdom bundles. 0 ok, 1 when the map does
// not load or the layers disagree with what the walk expects.
// With input entries the walk gives way to the map's camera mover and a minimap page, driven
// by the file's touches and keys.
int RunOfflineKingdom(const char* package, bool stepped, std::vector<inputfile::Entry> input = {});
