#pragma once
// What a run of the client asks of its scripts once the game scene is in: a sample to show by
// name ("battle"; empty for the plain game), whether the run is offline (no peers: the scripts
// skip the login) and the account to log in as (empty: the scripts' own). The program installs
// it with Tolvane::CurrentScope; the scripts' entry reads it through RunSample.Name,
// RunSample.Offline and RunSample.Account.
#include <string>

struct RunSample {
  std::string name;
  bool offline = false;
  std::string account;
};
