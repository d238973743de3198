#pragma once
// Console lines of the object model (written straight to the engine console).
#include <cstdint>
#include <string>

#include "engine/console.h"
#include "net/protocol.h"

namespace objects_log {

inline void Info(const std::string& text) { engine::Console::Current().Write(engine::Channel::Plain, text); }
inline void Warn(const std::string& text) { engine::Console::Current().Write(engine::Channel::Warning, text); }
inline void Error(const std::string& text) { engine::Console::Current().Write(engine::Channel::Error, text); }

// A declared type that converts to a value (Byte to Object).
inline bool HasValueKind(int32_t type) { return type >= QVEngineProtocol::BYTE && type <= QVEngineProtocol::OBJECT; }

}  // namespace objects_log
