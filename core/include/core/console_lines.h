#pragma once
// Lines the network, object and table code writes straight to the engine console, not through
// the logger: the logger hands every line on to the scripts' appenders (log upload, in-game
// consoles), which are not meant to see connection and table chatter, and the socket writes
// from its I/O thread, where the appenders would wait for the next frame.
#include <cstdint>
#include <string>

#include "engine/console.h"

namespace Tolvane::ConsoleLines {

inline void Info(const std::string& text) { engine::Console::Current().Write(engine::Channel::Plain, text); }
inline void Warn(const std::string& text) { engine::Console::Current().Write(engine::Channel::Warning, text); }
inline void Error(const std::string& text) { engine::Console::Current().Write(engine::Channel::Error, text); }

}  // namespace Tolvane::ConsoleLines
