#pragma once
// Console lines of the scene entities (written straight to the engine console).
#include <cstdint>
#include <string>

#include "engine/console.h"

namespace entities_log {

inline void Info(const std::string& text) { engine::Console::Current().Write(engine::Channel::Plain, text); }
inline void Warn(const std::string& text) { engine::Console::Current().Write(engine::Channel::Warning, text); }
inline void Error(const std::string& text) { engine::Console::Current().Write(engine::Channel::Error, text); }

}  // namespace entities_log
