#pragma once
// One of the battle's two avoidance simulators (heroes, everyone else), as the manager uses
// it. The manager steps it, feeds it the border obstacles and clears it; the movement agents
// add and steer their agents through `simulator()`.
#include <cstdint>
#include <memory>
#include <vector>

#include "battle_sim/math/fix.h"
#include "battle_sim/math/vector2.h"

namespace Quarrin {

class AvoidanceEngine;

class Avoidance {
 public:
  Avoidance();
  ~Avoidance();
  Avoidance(const Avoidance&) = delete;
  Avoidance& operator=(const Avoidance&) = delete;

  void SetTimeStep(Fix timeStep);
  Fix TimeStep() const { return m_timeStep; }
  // A polygon, vertices in the order given (the border bands of the battle area).
  void AddObstacle(const std::vector<Vector2>& vertices);
  void AddAgent(int32_t agentNo, Vector2 position);
  void RemoveAgent(int32_t agentNo);
  size_t AgentCount() const;
  void DoStep();
  void Clear();

  // Steps taken since creation (Clear does not reset it); tests read the alternation off it.
  int64_t Steps() const { return m_steps; }
  size_t ObstacleCount() const { return m_obstacles.size(); }
  const std::vector<std::vector<Vector2>>& Obstacles() const { return m_obstacles; }

 private:
  std::unique_ptr<AvoidanceEngine> m_engine;
  std::vector<std::vector<Vector2>> m_obstacles;
  Fix m_timeStep;
  int64_t m_steps = 0;
};

}  // namespace Quarrin
