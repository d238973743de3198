#pragma once
#include <string>
#include <string_view>

namespace peer_util {

// A whole decimal number, nothing else around it.
bool ParseInt(std::string_view text, long long& out);

// Blocks SIGINT and SIGTERM in the calling thread; call before any server thread starts so
// that only WaitForStopSignal sees them.
void BlockStopSignals();
// Waits for SIGINT or SIGTERM; returns the signal.
int WaitForStopSignal();

// Writes the port under another name and renames it, so a reader never sees half a number.
bool WritePortFile(const std::string& path, int port);

}  // namespace peer_util
