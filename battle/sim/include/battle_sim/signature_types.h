#pragma once
// Battle types that the script bridge names in registered delegate signatures.
#include "battle_sim/battle/statistics.h"

namespace Quarrin {

// A unit of the simulation.
class Unit;

}  // namespace Quarrin
