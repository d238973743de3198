/*
 * Places agents evenly on a circle and sends each to the opposite point, so that their straight
 * paths meet at the centre. The constructor adds the agents and goals; each Step renews the
 * preferred velocities before the simulator moves anyone.
 */
#include "battle_sim/rvo/circle_swap.h"

namespace RVO {

CircleSwap::CircleSwap(Simulator& simulator, const Settings& settings)
    : m_simulator(simulator), m_settings(settings) {
  m_simulator.setTimeStep(settings.timeStep);
  const Fix turn = Quarrin::Mathf::PI * 2;
  for (int32_t i = 0; i < settings.count; ++i) {
    const Fix angle = turn * i / settings.count;
    const Vector2 position(settings.circleRadius * Quarrin::Mathf::Cos(angle),
                           settings.circleRadius * Quarrin::Mathf::Sin(angle));
    m_simulator.addAgent(i, position, settings.neighborDist, settings.maxNeighbors, settings.timeHorizon,
                         settings.timeHorizonObst, settings.agentRadius, settings.maxSpeed, Vector2());
    m_goals.push_back(-position);
  }
}

Fix CircleSwap::Step() {
  for (int32_t i = 0; i < m_settings.count; ++i) {
    Vector2 toGoal = Goal(i) - m_simulator.getAgentPosition(i);
    // Closer than prefSpeed, the remaining offset itself becomes the velocity, so the agent slows
    // down, and a zero offset is not normalized.
    if (RVOMath::absSq(toGoal) > RVOMath::sqr(m_settings.prefSpeed)) {
      toGoal = RVOMath::normalize(toGoal) * m_settings.prefSpeed;
    }
    m_simulator.setAgentPrefVelocity(i, toGoal);
  }
  return m_simulator.doStep();
}

}  // namespace RVO
