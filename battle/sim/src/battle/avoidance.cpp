#include "battle_sim/battle/avoidance.h"

#include <algorithm>
#include <utility>

namespace Quarrin {

// Stand-in until the avoidance simulator lands: keeps the agent table, moves nothing.
class AvoidanceEngine {
 public:
  std::vector<std::pair<int32_t, Vector2>> agents;
};

Avoidance::Avoidance() : m_engine(std::make_unique<AvoidanceEngine>()) {}
Avoidance::~Avoidance() = default;

void Avoidance::SetTimeStep(Fix timeStep) { m_timeStep = timeStep; }

void Avoidance::AddObstacle(const std::vector<Vector2>& vertices) { m_obstacles.push_back(vertices); }

void Avoidance::AddAgent(int32_t agentNo, Vector2 position) { m_engine->agents.emplace_back(agentNo, position); }

void Avoidance::RemoveAgent(int32_t agentNo) {
  auto& a = m_engine->agents;
  a.erase(std::remove_if(a.begin(), a.end(), [&](const auto& e) { return e.first == agentNo; }), a.end());
}

size_t Avoidance::AgentCount() const { return m_engine->agents.size(); }

void Avoidance::DoStep() { ++m_steps; }

void Avoidance::Clear() {
  m_engine->agents.clear();
  m_obstacles.clear();
}

}  // namespace Quarrin
