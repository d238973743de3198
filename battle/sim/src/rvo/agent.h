#pragma once
// RVO::Agent: one steering point of the avoidance simulator, and RVO::Obstacle, one vertex of
// an obstacle polygon. Both are created and owned by RVO::Simulator only; agents sit side by
// side in the simulator's store, their neighbour lists and lines in its step buffers.
#include <cstddef>
#include <cstdint>
#include <span>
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

// One entry of a neighbour list, nearest first.
struct AgentNeighbor {
  Fix distSq;
  // Its place in the tree of the step that found it; that step's velocity pass reads the
  // neighbour's copies there.
  uint32_t index;
  // Its number, which outlives the tree (a blocked agent keeps its list for many steps).
  int32_t id;
};

// Two cache lines: the first holds what the battle reads and writes every tick and all that the
// tree build reads, the second the rest of the agent's own step.
class alignas(64) Agent {
 public:
  using Neighbor = AgentNeighbor;

  static constexpr Fix HalfOne = Fix::FromFraction(1, 2);

  int32_t Id() const { return id_; }
  Vector2 Position() const { return position_; }
  void Position(Vector2 value) { position_ = value; }
  Vector2 Velocity() const { return velocity_; }
  void Velocity(Vector2 value) { velocity_ = value; }
  Vector2 PrefVelocity() const { return prefVelocity_; }
  void PrefVelocity(Vector2 value) { prefVelocity_ = value; }
  Fix Radius() const { return radius_; }
  void Radius(Fix value) { radius_ = value; }

 private:
  friend class KdTree;
  friend class Simulator;

  // Its lines against the neighbours, read from the tree's copies, into lines (one a
  // neighbour), then its new velocity.
  void computeNewVelocity(const KdTree& tree, std::span<const Neighbor> neighbors, Line* lines, Fix timeStep,
                          std::vector<Line>& projLines);
  // velocity = newVelocity; position += newVelocity * timeStep.
  void update(Fix timeStep) {
    velocity_ = newVelocity_;
    position_ = position_ + newVelocity_ * timeStep;
  }

  // What the tree build and the battle read and write every tick.
  Vector2 position_;
  Vector2 prefVelocity_;
  Vector2 velocity_;
  Fix radius_;
  int32_t id_ = 0;
  int32_t maxNeighbors_ = 0;

  Vector2 newVelocity_;
  Fix maxSpeed_;
  Fix neighborDist_;
  Fix timeHorizon_;
  Fix timeHorizonObst_;
  // Its place in the table.
  uint32_t slot_ = 0;
  // Its neighbours and lines in the simulator's current buffers, or in its kept ones while it
  // is blocked: as many lines as neighbours.
  uint32_t listBegin_ = 0;
  uint32_t listSize_ = 0;
  bool blocked = false;
  bool listKept_ = false;
};

// The three linear programs of the velocity choice, public for tests.
// projLines is the third program's scratch; it grows to the size of lines when shorter.
bool linearProgram1(std::span<const Line> lines, size_t lineNo, Fix radius, Vector2 optVelocity, bool directionOpt,
                    Vector2& result);
size_t linearProgram2(std::span<const Line> lines, Fix radius, Vector2 optVelocity, bool directionOpt,
                      Vector2& result);
void linearProgram3(std::span<const Line> lines, size_t numObstLines, size_t beginLine, Fix radius,
                    Vector2& result, std::vector<Line>& projLines);

}  // namespace RVO
