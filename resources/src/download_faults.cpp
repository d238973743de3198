/*
 * Logs a download problem once while it lasts. Report and Note enter a (mirror, cause) pair in one
 * shared set and stay silent if it is already there; Clear removes a mirror's pairs, so the next
 * failure is logged again.
 */
#include "download_faults.h"

#include <cstdio>

#include "core/logger.h"

namespace Tolvane {

std::string EscapeControl(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    // Where char is signed, bytes from 0x80 up would be negative and count as control characters,
    // which would break up UTF-8 names.
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char hex[8];
          std::snprintf(hex, sizeof hex, "\\x%02X", c);
          out += hex;
        } else {
          out += ch;
        }
    }
  }
  return out;
}

void FaultLog::Report(std::string_view cause, std::string_view file, std::string_view mirror,
                      std::string_view detail) {
  // The insertion is also the test: it yields false for a pair already active.
  if (!active_.emplace(std::string(mirror), std::string(cause)).second) return;
  std::string line = "[" + tag_ + "] " + std::string(cause) + " for " + EscapeControl(file) + " from " +
                     EscapeControl(mirror);
  if (!detail.empty()) line += ": " + EscapeControl(detail);
  line += " (retrying; further failures of this kind are not logged until it recovers)";
  Logger::LogWarning(line);
}

void FaultLog::Note(std::string_view key, std::string_view mirror, std::string_view text) {
  if (!active_.emplace(std::string(mirror), std::string(key)).second) return;
  Logger::LogWarning("[" + tag_ + "] " + EscapeControl(text));
}

void FaultLog::Clear(std::string_view mirror, std::string_view except) {
  // Erasing returns the next iterator, so the loop stays valid while it removes.
  for (auto it = active_.begin(); it != active_.end();)
    it = it->first == mirror && it->second != except ? active_.erase(it) : std::next(it);
}

}  // namespace Tolvane
