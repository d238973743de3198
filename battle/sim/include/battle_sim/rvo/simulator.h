#pragma once
// RVO::Simulator: reciprocal velocity avoidance (ORCA) in fixed point, bit for bit the same on
// every device. Agents are keyed by a caller-chosen number and kept in a slot table whose order
// (vacated slots reused last-vacated first) decides the tree and the neighbour order; the agents
// themselves sit side by side in one store. A blocked agent stays in the tree, so others avoid
// it, but neither moves nor recomputes. Obstacles are stored only: no agent ever sees them.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "battle_sim/rvo/rvo_math.h"

namespace RVO {

// The agent, obstacle and tree classes are the simulator's own.
class Agent;
class KdTree;
class Obstacle;
struct AgentNeighbor;

class Simulator {
 public:
  Simulator();
  virtual ~Simulator();
  Simulator(const Simulator&) = delete;
  Simulator& operator=(const Simulator&) = delete;

  void Clear();

  // Returns agentNo, or -1 when the number is taken (the existing agent stays as it was).
  int32_t addAgent(int32_t agentNo, Vector2 position, Fix neighborDist, int32_t maxNeighbors, Fix timeHorizon,
                   Fix timeHorizonObst, Fix radius, Fix maxSpeed, Vector2 velocity);
  // With the values of setAgentDefaults; -1 also when there are none.
  int32_t addAgent(int32_t agentNo, Vector2 position);
  void setAgentDefaults(Fix neighborDist, int32_t maxNeighbors, Fix timeHorizon, Fix timeHorizonObst, Fix radius,
                        Fix maxSpeed, Vector2 velocity);
  void removeAgent(int32_t agentNo);
  // Fewer than two vertices: -1. Otherwise the index of the first new vertex.
  int32_t addObstacle(const std::vector<Vector2>& vertices);

  virtual Fix doStep();

  int32_t nextAgentNO() { return agentNO++; }

  // Unknown numbers: getters answer (0, 0), 0 or -1, setters do nothing.
  Vector2 getAgentPosition(int32_t agentNo) const;
  Vector2 getAgentVelocity(int32_t agentNo) const;
  Vector2 getAgentPrefVelocity(int32_t agentNo) const;
  int32_t getAgentMaxNeighbors(int32_t agentNo) const;
  int32_t getAgentNumAgentNeighbors(int32_t agentNo) const;
  int32_t getAgentNumObstacleNeighbors(int32_t agentNo) const;
  int32_t getAgentAgentNeighbor(int32_t agentNo, size_t i) const;
  int32_t getAgentObstacleNeighbor(int32_t agentNo, size_t i) const;
  Fix getAgentMaxSpeed(int32_t agentNo) const;
  Fix getAgentNeighborDist(int32_t agentNo) const;
  Fix getAgentRadius(int32_t agentNo) const;
  Fix getAgentTimeHorizon(int32_t agentNo) const;
  Fix getAgentTimeHorizonObst(int32_t agentNo) const;
  bool getAgentBlocked(int32_t agentNo) const;
  // The lines of the agent's last velocity choice, one a neighbour; none for unknown numbers.
  std::optional<std::span<const Line>> getAgentOrcaLines(int32_t agentNo) const;

  void setAgentPosition(int32_t agentNo, Vector2 position);
  void setAgentPrefVelocity(int32_t agentNo, Vector2 prefVelocity);
  void setAgentVelocity(int32_t agentNo, Vector2 velocity);
  void setAgentBlocked(int32_t agentNo, bool blocked);
  void setAgentMaxNeighbors(int32_t agentNo, int32_t maxNeighbors);
  void setAgentMaxSpeed(int32_t agentNo, Fix maxSpeed);
  void setAgentNeighborDist(int32_t agentNo, Fix neighborDist);
  void setAgentRadius(int32_t agentNo, Fix radius);
  void setAgentTimeHorizon(int32_t agentNo, Fix timeHorizon);
  void setAgentTimeHorizonObst(int32_t agentNo, Fix timeHorizonObst);

  size_t getNumAgents() const { return agentCount_; }
  // Agent numbers in table order.
  std::vector<int32_t> getAgentOrder() const;
  Fix getGlobalTime() const { return globalTime_; }
  void setGlobalTime(Fix globalTime) { globalTime_ = globalTime; }
  Fix getTimeStep() const { return timeStep_; }
  void setTimeStep(Fix timeStep) { timeStep_ = timeStep; }

  size_t getNumObstacleVertices() const { return obstacles_.size(); }
  Vector2 getObstacleVertex(size_t vertexNo) const;
  int32_t getNextObstacleVertexNo(size_t vertexNo) const;
  int32_t getPrevObstacleVertexNo(size_t vertexNo) const;

  // Over the tree of the last step; the neighbour list is left as it is.
  bool computeAgentNeighbors(int32_t agentNo, std::vector<AgentNeighbor>& neighbors, Fix rangeSq,
                             const std::function<bool(const Agent&)>& queryCallback) const;

  const KdTree& kdTree() const { return *kdTree_; }

 // Starts loading the agent's state (a hint only: nothing is read or written).
  void prefetchAgent(int32_t agentNo) const;

 private:
  Agent* find(int32_t agentNo);
  const Agent* find(int32_t agentNo) const;
  // The store index of the agent, or -1.
  int64_t storeIndex(int32_t agentNo) const;
  int64_t sparseIndex(int32_t agentNo) const;
  void packKept();
  template <class T>
  T get(int32_t agentNo, T Agent::*field, T missing) const;
  template <class T>
  void set(int32_t agentNo, T Agent::*field, T value);

  // Every agent in one block, by store index; an index is reused only after the next step's
  // build, so that the last tree never names an agent that was not in it.
  std::vector<Agent> store_;
  std::vector<uint32_t> freeStore_;
  std::vector<uint32_t> removedStore_;
  // Store index + 1 by slot, in table order (0: a vacated slot).
  std::vector<uint32_t> slots_;
  std::vector<uint32_t> vacated_;
  // The step's agents (store indices) in table order.
  std::vector<uint32_t> order_;
  // Store index + 1 by agent number (0: none). Battles number their agents from 1 up, so the
  // numbers below kDenseNumbers are looked up by index; any others go to the map.
  static constexpr size_t kDenseNumbers = size_t{1} << 20;
  std::vector<uint32_t> dense_;
  std::map<int32_t, uint32_t> sparse_;
  size_t agentCount_ = 0;

  std::vector<std::unique_ptr<Obstacle>> obstacles_;
  std::unique_ptr<KdTree> kdTree_;
  // Neighbour lists and lines of every agent, in tree order, as of the last step; a step writes
  // the other pair (carrying the blocked agents' lists over) and then swaps.
  std::vector<AgentNeighbor> neighbors_;
  std::vector<AgentNeighbor> nextNeighbors_;
  std::vector<Line> lines_;
  std::vector<Line> nextLines_;
  // Blocked agents' lists and lines, moved here once at the first step they are blocked, so
  // that later steps leave them alone; packed again when half of it is left behind.
  std::vector<AgentNeighbor> keptNeighbors_;
  std::vector<Line> keptLines_;
  std::vector<AgentNeighbor> packNeighbors_;
  std::vector<Line> packLines_;
  size_t keptUsed_ = 0;
  // The third linear program's scratch, shared by every agent: steps run one agent at a time.
  std::vector<Line> projLines_;
  Fix timeStep_;
  std::unique_ptr<Agent> defaultAgent_;
  Fix globalTime_;
  int32_t agentNO = 0;
};

}  // namespace RVO
