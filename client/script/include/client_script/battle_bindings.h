#pragma once
// The battle's script surface: the driver, its debug port, the sound player, a battle built
// from a set-up file, and the simulation's scripted layer (manager fields and queries, set-up
// records, statistics). Main thread only.
#include <memory>

namespace Tolvane::Script {

class AppDomain;

void RegisterBattleBindings(const std::shared_ptr<AppDomain>& domain);

}  // namespace Tolvane::Script
