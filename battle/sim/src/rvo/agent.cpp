/*
 * Picks a new velocity for an agent that avoids its neighbours while staying close to its
 * preferred velocity. computeNewVelocity turns each neighbour into a line with a permitted side;
 * linearProgram2 goes through the lines and calls linearProgram1 whenever the current choice
 * breaks one. If no velocity within the speed limit satisfies them all, linearProgram3 continues
 * from the failed line and seeks the smallest worst violation. Only newVelocity_ is written on the
 * agent, so its position and current velocity stay unchanged until update runs.
 */
#include "rvo/agent.h"

#include <algorithm>

#include "rvo/kd_tree.h"
#include "battle_sim/rvo/simulator.h"

namespace RVO {

namespace {

using M = RVOMath;

}  // namespace

static_assert(sizeof(Agent) == 128, "an agent is two cache lines");

// The caller provides room in lines for one entry per neighbour.
void Agent::computeNewVelocity(const KdTree& tree, std::span<const Neighbor> neighbors, Line* lines, Fix timeStep,
                               std::vector<Line>& projLines) {
  // Obstacle lines would come first; there are never obstacle neighbours.
  const size_t numObstLines = 0;
  Line* out = lines + numObstLines;

  const Fix invTimeHorizon = Fix::One / timeHorizon_;
  for (const Neighbor& neighbor : neighbors) {
    // Nobody has moved since the build: the copies are the agents' own values.
    const KdTree::Motion& other = tree.motionAt(neighbor.index);
    const Vector2 relativePosition = tree.positionAt(neighbor.index) - position_;
    const Vector2 relativeVelocity = velocity_ - other.velocity;
    const Fix distSq = M::absSq(relativePosition);
    const Fix combinedRadius = radius_ + other.radius;
    const Fix combinedRadiusSq = M::sqr(combinedRadius);

    Line line;
    Vector2 u;
    if (distSq > combinedRadiusSq) {
      // The velocities that lead to a collision within the horizon form a cone cut off by a
      // circle; w is measured from that circle's centre.
      const Vector2 w = relativeVelocity - invTimeHorizon * relativePosition;
      const Fix wLengthSq = M::absSq(w);
      const Fix dotProduct1 = M::dot(w, relativePosition);
      // Comparing squares avoids a root but loses the sign, so the sign of the dot product is
      // tested first.
      if (dotProduct1 < Fix::Zero && M::sqr(dotProduct1) > combinedRadiusSq * wLengthSq) {
        // Project on the cut-off circle.
        const Fix wLength = M::sqrt(wLengthSq);
        const Vector2 unitW = w / wLength;
        line.direction = Vector2(unitW.y, -unitW.x);
        // The smallest change that brings the relative velocity to the circle. With relative
        // position (4, 0), combined radius 2, horizon 2 and relative velocity (1.25, 0), w is
        // (-0.75, 0) and u is (1 - 0.75) * (-1, 0) = (-0.25, 0). At the resulting speed of 1 the
        // gap shrinks from 4 to 2, just touching.
        u = (combinedRadius * invTimeHorizon - wLength) * unitW;
      } else {
        // Project on a leg.
        const Fix leg = M::sqrt(distSq - combinedRadiusSq);
        const Vector2& rp = relativePosition;
        // The sign tells which side of the line between the agents w lies on, and so which leg is
        // nearer. Dividing by distSq makes the direction unit length, as the linear programs
        // require.
        if (M::det(relativePosition, w) > Fix::Zero) {
          line.direction = Vector2(rp.x * leg - rp.y * combinedRadius, rp.x * combinedRadius + rp.y * leg) / distSq;
        } else {
          line.direction =
              -Vector2(rp.x * leg + rp.y * combinedRadius, (-rp.x) * combinedRadius + rp.y * leg) / distSq;
        }
        const Fix dotProduct2 = M::dot(relativeVelocity, line.direction);
        u = dotProduct2 * line.direction - relativeVelocity;
      }
    } else {
      // Already overlapping: resolve within one step.
      const Fix invTimeStep = Fix::One / timeStep;
      const Vector2 w = relativeVelocity - invTimeStep * relativePosition;
      const Fix wLength = M::abs(w);
      const Vector2 unitW = w / wLength;
      line.direction = Vector2(unitW.y, -unitW.x);
      u = (combinedRadius * invTimeStep - wLength) * unitW;
    }
    // The agent takes half of the change and relies on the neighbour to take the other half.
    line.point = velocity_ + HalfOne * u;
    *out++ = line;
  }

  const std::span<const Line> all(lines, numObstLines + neighbors.size());
  // On failure newVelocity_ holds the best choice for the lines before lineFail, which is where
  // the third program starts.
  const size_t lineFail = linearProgram2(all, maxSpeed_, prefVelocity_, false, newVelocity_);
  if (lineFail < all.size()) linearProgram3(all, numObstLines, lineFail, maxSpeed_, newVelocity_, projLines);
}

// Finds the best point on line lineNo that lies in the speed circle and respects the earlier
// lines, by narrowing an interval of t along the line. Result is written only on success.
bool linearProgram1(std::span<const Line> lines, size_t lineNo, Fix radius, Vector2 optVelocity, bool directionOpt,
                    Vector2& result) {
  const Line& line = lines[lineNo];
  const Fix dotProduct = M::dot(line.point, line.direction);
  // With a unit direction, the line meets the circle at t = -dotProduct ± the root. Point (0, 3),
  // direction (1, 0) and radius 5 give 25 - 9 = 16, so t runs from -4 to 4.
  const Fix discriminant = (M::sqr(dotProduct) + M::sqr(radius)) - M::absSq(line.point);
  if (discriminant < Fix::Zero) return false;  // the speed circle misses the line

  const Fix sqrtDiscriminant = M::sqrt(discriminant);
  Fix tLeft = -dotProduct - sqrtDiscriminant;
  Fix tRight = -dotProduct + sqrtDiscriminant;

  for (size_t i = 0; i < lineNo; ++i) {
    const Fix denominator = M::det(line.direction, lines[i].direction);
    const Fix numerator = M::det(lines[i].direction, line.point - lines[i].point);
    if (M::fabs(denominator) <= M::RVO_EPSILON) {
      // Parallel: either line i rules this one out or it adds nothing.
      if (numerator < Fix::Zero) return false;
      continue;
    }
    const Fix t = numerator / denominator;
    // The sign shows whether moving along the line enters or leaves the permitted side of line i,
    // so the crossing limits either the right or the left end.
    if (denominator >= Fix::Zero) {
      tRight = Quarrin::Mathf::Min(tRight, t);
    } else {
      tLeft = Quarrin::Mathf::Max(tLeft, t);
    }
    if (tLeft > tRight) return false;
  }

  if (directionOpt) {
    result = M::dot(optVelocity, line.direction) > Fix::Zero ? line.point + tRight * line.direction
                                                              : line.point + tLeft * line.direction;
  } else {
    // The nearest point to optVelocity is its projection on the line, held within the interval.
    const Fix t = M::dot(line.direction, optVelocity - line.point);
    if (t < tLeft) {
      result = line.point + tLeft * line.direction;
    } else if (t > tRight) {
      result = line.point + tRight * line.direction;
    } else {
      result = line.point + t * line.direction;
    }
  }
  return true;
}

size_t linearProgram2(std::span<const Line> lines, Fix radius, Vector2 optVelocity, bool directionOpt,
                      Vector2& result) {
  if (directionOpt) {
    // In this mode optVelocity is a direction and must have unit length, or the start would not
    // lie on the speed circle.
    result = optVelocity * radius;
  } else if (M::absSq(optVelocity) > M::sqr(radius)) {
    result = M::normalize(optVelocity) * radius;
  } else {
    result = optVelocity;
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    // Positive means that result is on the forbidden right side, by that distance. Direction (1,
    // 0), point (0, 0) and result (0, -2) give 2. A line already satisfied leaves the optimum as
    // it is.
    if (M::det(lines[i].direction, lines[i].point - result) > Fix::Zero) {
      const Vector2 tempResult = result;
      if (!linearProgram1(lines, i, radius, optVelocity, directionOpt, result)) {
        result = tempResult;
        return i;
      }
    }
  }
  return lines.size();
}

void linearProgram3(std::span<const Line> lines, size_t numObstLines, size_t beginLine, Fix radius,
                    Vector2& result, std::vector<Line>& projLines) {
  Fix distance = Fix::Zero;
  // Written in place: at most every line before i goes in.
  if (projLines.size() < lines.size()) projLines.resize(lines.size());
  // Taken after the resize, which may move the storage.
  Line* const proj = projLines.data();
  for (size_t i = beginLine; i < lines.size(); ++i) {
    const Line& li = lines[i];
    // Distance is the violation accepted so far; a line broken by no more than that needs no work.
    if (!(M::det(li.direction, li.point - result) > distance)) continue;
    std::copy(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(numObstLines), proj);
    size_t count = numObstLines;
    for (size_t j = numObstLines; j < i; ++j) {
      const Line& lj = lines[j];
      Line line;
      const Fix determinant = M::det(li.direction, lj.direction);
      if (M::fabs(determinant) <= M::RVO_EPSILON) {
        if (M::dot(li.direction, lj.direction) > Fix::Zero) continue;  // same direction
        line.point = Agent::HalfOne * (li.point + lj.point);
      } else {
        // The new line passes through the crossing of the two lines, along the points that violate
        // both equally. Its permitted side is where lj is violated no more than li.
        line.point = li.point + (M::det(lj.direction, li.point - lj.point) / determinant) * li.direction;
      }
      line.direction = M::normalize(lj.direction - li.direction);
      proj[count++] = line;
    }
    const Vector2 tempResult = result;
    // The direction passed is li's left normal, so the program moves as far as it can towards li's
    // permitted side.
    if (linearProgram2(std::span<const Line>(proj, count), radius, Vector2(-li.direction.y, li.direction.x), true,
                       result) < count) {
      // Rounding can make this fail; the result then stays where it was.
      result = tempResult;
    }
    distance = M::det(li.direction, li.point - result);
  }
}

}  // namespace RVO
