// game-client: the client running headless on the sample package.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/logger.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    if ((a == "--frames" || a == "--seconds") && i + 1 < argc) {
      ++i;
    } else {
      std::fprintf(stderr, "usage: game-client [--frames N | --seconds S]\n");
      return 2;
    }
  }
  Tolvane::Logger::Log("[game-client] started");
  return 0;
}
