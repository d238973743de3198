#pragma once
// One of the battle's two avoidance simulators (heroes, everyone else), as the manager uses
// it: stepped once every other tick, closed by the border bands, cleared at the end. The
// movement agents reach the simulator itself through `simulator()`.
#include <cstdint>
#include <vector>

#include "battle_sim/math/fix.h"
#include "battle_sim/math/vector2.h"
#include "battle_sim/rvo/simulator.h"

namespace Quarrin {

class Avoidance {
 public:
  void SetTimeStep(Fix timeStep) { m_simulator.setTimeStep(timeStep); }
  Fix TimeStep() const { return m_simulator.getTimeStep(); }
  // A polygon, vertices in the order given (the border bands of the battle area).
  void AddObstacle(const std::vector<Vector2>& vertices) { m_simulator.addObstacle(vertices); }
  // A unit's agent at rest: its neighbour distance, radius and top speed, 10 neighbours, time
  // horizons 10 s and raw 409 (0.1).
  void AddAgent(int32_t agentNo, Vector2 position, Fix neighborDist, Fix radius, Fix maxSpeed);
  void RemoveAgent(int32_t agentNo) { m_simulator.removeAgent(agentNo); }
  size_t AgentCount() const { return m_simulator.getNumAgents(); }
  void DoStep() {
    m_simulator.doStep();
    ++m_steps;
  }
  void Clear() { m_simulator.Clear(); }

  // Steps taken since creation (Clear does not reset it).
  int64_t Steps() const { return m_steps; }
  // The obstacle polygons' vertices, in the order added.
  std::vector<Vector2> ObstacleVertices() const;

  RVO::Simulator& simulator() { return m_simulator; }

 private:
  RVO::Simulator m_simulator;
  int64_t m_steps = 0;
};

}  // namespace Quarrin
