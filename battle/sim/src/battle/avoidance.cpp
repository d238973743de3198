/*
 * Adds agents at rest, with fixed neighbour count and time horizons, to the wrapped simulator, and
 * copies its obstacle vertices into a list the caller owns.
 */
#include "battle/avoidance.h"

namespace Quarrin {

void Avoidance::AddAgent(int32_t agentNo, Vector2 position, Fix neighborDist, Fix radius, Fix maxSpeed) {
  m_simulator.addAgent(agentNo, position, neighborDist, 10, Fix::FromInt(10), Fix::FromRaw(409), radius, maxSpeed,
                       Vector2::Zero);
}

std::vector<Vector2> Avoidance::ObstacleVertices() const {
  std::vector<Vector2> out;
  for (size_t i = 0; i < m_simulator.getNumObstacleVertices(); ++i) out.push_back(m_simulator.getObstacleVertex(i));
  return out;
}

}  // namespace Quarrin
