#pragma once
// RVO::CircleSwap: the standard avoidance check. Agents stand evenly on a circle and each heads
// for the opposite point, so all of them meet in the middle. The tests, the determinism hash
// and the benchmark run this one set-up.
#include <cstdint>
#include <vector>

#include "battle_sim/rvo/simulator.h"

namespace RVO {

class CircleSwap {
 public:
  struct Settings {
    int32_t count = 64;
    Fix circleRadius = Fix::FromInt(20);
    Fix agentRadius = Fix::FromFraction(1, 2);
    Fix maxSpeed = Fix::FromInt(2);
    Fix prefSpeed = Fix::FromInt(1);  // below maxSpeed, which leaves room to swerve
    Fix neighborDist = Fix::FromInt(5);
    int32_t maxNeighbors = 10;
    Fix timeHorizon = Fix::FromInt(10);
    Fix timeHorizonObst = Fix::FromRaw(409);
    Fix timeStep = Fix::FromRaw(270);  // the battle's: two ticks
  };

  // Adds agents 0 .. count-1 to the (empty) simulator.
  CircleSwap(Simulator& simulator, const Settings& settings);

  // Preferred velocities toward the goals (at most prefSpeed), then one step.
  Fix Step();
  Vector2 Goal(int32_t agent) const { return m_goals[static_cast<size_t>(agent)]; }
  const Settings& settings() const { return m_settings; }

 private:
  Simulator& m_simulator;
  Settings m_settings;
  std::vector<Vector2> m_goals;
};

}  // namespace RVO
