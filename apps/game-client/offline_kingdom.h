#pragma once
#include <functional>
#include <vector>

#include "engine/world.h"
#include "platform_inputfile/input_file.h"
// game-client --sample kingdom: once the scripts have loaded the map's data and switched to the
// kingdom scene (a scene row of type 3 and its bundle, offline or after the login), the map of
// that scene streams around a camera that walks a fixed path. Each centre-cell change, each
// layer's refresh and each frame's queue production is printed; along the walk it draws march
// lines over the terrain, gathering flags of the three kinds and a relocation grid, and prints
// what each drew.

// Steps the booted client's world to the end of the walk. 0 ok, 1 when the scene does not open
// with its map or the layers disagree with what the walk expects. With input entries (frames
// counted from the walk's first) the walk gives way to the map's camera mover and a minimap
// page, driven by the file's touches and keys. `online`: the frames before the scene are paced
// in real time even on the stepped clock, as the peers answer in real time.
int RunKingdomSample(engine::World& world, std::vector<inputfile::Entry> input, bool stepped, bool online,
                     const std::function<bool()>& startupFailed);
