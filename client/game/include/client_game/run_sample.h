#pragma once
// What a run of the client asks its scripts to show once the game scene is in: a sample by name
// ("battle"; empty for the plain game) and whether the run is offline (no peers: the scripts
// skip the login). The program installs it with Tolvane::CurrentScope; the scripts' entry reads
// it through RunSample.Name and RunSample.Offline.
#include <string>

struct RunSample {
  std::string name;
  bool offline = false;
};
