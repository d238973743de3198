#pragma once
// RVO::Agent: one steering point of the avoidance simulator, and RVO::Obstacle, one vertex of
// an obstacle polygon. Both are created and owned by RVO::Simulator only.
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "battle_sim/rvo/rvo_math.h"

namespace RVO {

class KdTree;
class Simulator;

class Obstacle {
 public:
  Obstacle* next_ = nullptr;
  Obstacle* previous_ = nullptr;
  Vector2 direction_;
  Vector2 point_;
  int32_t id_ = 0;
  bool convex_ = false;
};

class Agent;

struct AgentNeighbor {
  Fix distSq;
  const Agent* agent;
};

class Agent {
 public:
  using Neighbor = AgentNeighbor;

  static constexpr Fix HalfOne = Fix::FromFraction(1, 2);

  virtual ~Agent() = default;
  Agent(const Agent&) = delete;
  Agent& operator=(const Agent&) = delete;

  int32_t Id() const { return id_; }
  Vector2 Position() const { return position_; }
  void Position(Vector2 value) { position_ = value; }
  Vector2 Velocity() const { return velocity_; }
  void Velocity(Vector2 value) { velocity_ = value; }
  Vector2 PrefVelocity() const { return prefVelocity_; }
  void PrefVelocity(Vector2 value) { prefVelocity_ = value; }
  Fix Radius() const { return radius_; }
  void Radius(Fix value) { radius_ = value; }
  const std::vector<Neighbor>& Neighbors() const { return agentNeighbors_; }

 protected:
  explicit Agent(Simulator* simulator) : simulator_(simulator) {}

  // velocity = newVelocity; position += newVelocity * timeStep.
  virtual void update();

 private:
  friend class KdTree;
  friend class Simulator;

  void computeNeighbors();
  void computeNewVelocity();
  // Another agent at distSq, below rangeSq.
  void insertAgentNeighbor(const Agent* agent, Fix distSq, Fix& rangeSq);

  // What other agents read of this one in their steps, side by side at the front.
  Vector2 position_;
  Vector2 velocity_;
  Fix radius_;
  // Its own step.
  int32_t maxNeighbors_ = 0;
  bool blocked = false;
  std::vector<Neighbor> agentNeighbors_;
  Vector2 prefVelocity_;
  Fix maxSpeed_;
  Fix neighborDist_;
  Fix timeHorizon_;
  Vector2 newVelocity_;
  Simulator* simulator_;
  std::vector<Line> orcaLines_;
  std::vector<std::pair<Fix, const Obstacle*>> obstacleNeighbors_;
  int32_t id_ = 0;
  Fix timeHorizonObst_;
};

// Called for every agent the tree walk passes within range: inline, beside the walk.
inline void Agent::insertAgentNeighbor(const Agent* agent, Fix distSq, Fix& rangeSq) {
  const size_t capacity = static_cast<size_t>(maxNeighbors_);
  if (agentNeighbors_.size() < capacity) agentNeighbors_.push_back({distSq, agent});
  size_t i = agentNeighbors_.size() - 1;
  while (i != 0 && distSq < agentNeighbors_[i - 1].distSq) {
    agentNeighbors_[i] = agentNeighbors_[i - 1];
    --i;
  }
  agentNeighbors_[i] = {distSq, agent};
  if (agentNeighbors_.size() == capacity) rangeSq = agentNeighbors_.back().distSq;
}

// The three linear programs of the velocity choice, public for tests.
// projLines is the third program's scratch; it grows to the size of lines when shorter.
bool linearProgram1(std::span<const Line> lines, size_t lineNo, Fix radius, Vector2 optVelocity, bool directionOpt,
                    Vector2& result);
size_t linearProgram2(std::span<const Line> lines, Fix radius, Vector2 optVelocity, bool directionOpt,
                      Vector2& result);
void linearProgram3(std::span<const Line> lines, size_t numObstLines, size_t beginLine, Fix radius,
                    Vector2& result, std::vector<Line>& projLines);

}  // namespace RVO
