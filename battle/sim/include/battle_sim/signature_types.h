#pragma once
// Battle types that the script bridge names in registered delegate signatures; the simulation
// fills them in.

namespace Quarrin {

// A unit of the simulation.
class Unit;

// The battle's result record.
class Statistics {
 public:
  class GroupInfo;
  class TurretInfo;
};

}  // namespace Quarrin
