#pragma once
// Timed keys and touches from a file, applied by frame number:
//   {"format": 1, "entries": [
//     {"frame": 30, "key": "Escape", "down": true},
//     {"frame": 31, "key": "Escape", "down": false},
//     {"frame": 40, "touch": 0, "phase": "Began", "x": 667, "y": 375}]}
// "key" is a key name (Escape, Return, Space, A ... Z, Alpha0 ... Alpha9, F1 ... F12, the arrows)
// held down ("down": true) or released; "touch" is a finger id from 0 to 9 with a phase (Began,
// Moved, Stationary, Ended, Canceled) and a screen position in pixels from the bottom left.
// Entries apply at the start of their frame, in file order within a frame.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input.h"

namespace inputfile {

struct Entry {
  uint64_t frame = 0;
  bool isKey = false;
  engine::KeyCode key = engine::KeyCode::None;
  bool down = false;
  engine::Touch touch;
};

// The entries of a file's text, ordered by frame (file order within a frame); false with
// `error` naming the file, the entry and the field ("in.json: entries[2].frame: expected a
// whole number from 1").
bool Parse(std::string_view file, std::string_view text, std::vector<Entry>* out, std::string* error);
bool Load(const std::string& path, std::vector<Entry>* out, std::string* error);

// Feeds the entries to the input at each frame's snapshot (replaces the input's feeder).
void Install(engine::Input& input, std::vector<Entry> entries);

}  // namespace inputfile
