#include "rvo/kd_tree.h"

#include <algorithm>
#include <utility>

namespace RVO {

namespace {

using M = RVOMath;
using Quarrin::Mathf;

}  // namespace

void KdTree::buildAgentTree(const std::vector<Agent*>& agents) {
  agents_.clear();
  for (Agent* a : agents) agents_.push_back({a->position_, a});
  agentTree_.assign(2 * agents_.size(), AgentTreeNode{});
  if (!agents_.empty()) buildAgentTreeRecursive(0, agents_.size(), 0);
}

void KdTree::buildAgentTreeRecursive(size_t begin, size_t end, size_t node) {
  AgentTreeNode& n = agentTree_[node];
  n.begin_ = begin;
  n.end_ = end;
  n.minx = n.maxx = agents_[begin].position.x;
  n.miny = n.maxy = agents_[begin].position.y;
  for (size_t i = begin + 1; i < end; ++i) {
    const Vector2 p = agents_[i].position;
    n.maxx = Mathf::Max(n.maxx, p.x);
    n.minx = Mathf::Min(n.minx, p.x);
    n.maxy = Mathf::Max(n.maxy, p.y);
    n.miny = Mathf::Min(n.miny, p.y);
  }
  if (end - begin <= MAX_LEAF_SIZE) return;

  const bool isVertical = (n.maxx - n.minx) > (n.maxy - n.miny);
  const Fix splitValue = Agent::HalfOne * (isVertical ? (n.maxx + n.minx) : (n.maxy + n.miny));
  auto coordinate = [&](size_t i) { return isVertical ? agents_[i].position.x : agents_[i].position.y; };
  size_t left = begin;
  size_t right = end;
  while (left < right) {
    while (left < right && coordinate(left) < splitValue) ++left;
    while (right > left && coordinate(right - 1) >= splitValue) --right;
    if (left < right) {
      std::swap(agents_[left], agents_[right - 1]);
      ++left;
      --right;
    }
  }
  if (left == begin) {
    // Every agent on the far side: the first one forms the left part.
    ++left;
    ++right;
  }
  const size_t leftNode = node + 1;
  const size_t rightNode = node + 2 * (left - begin);
  n.left_ = leftNode;
  n.right_ = rightNode;
  buildAgentTreeRecursive(begin, left, leftNode);
  buildAgentTreeRecursive(left, end, rightNode);
}

Fix KdTree::distSqToNode(Vector2 p, size_t node) const {
  const AgentTreeNode& n = agentTree_[node];
  return M::sqr(Mathf::Max(Fix::Zero, n.minx - p.x)) + M::sqr(Mathf::Max(Fix::Zero, p.x - n.maxx)) +
         M::sqr(Mathf::Max(Fix::Zero, n.miny - p.y)) + M::sqr(Mathf::Max(Fix::Zero, p.y - n.maxy));
}

void KdTree::computeAgentNeighbors(Agent* agent, Fix& rangeSq) const {
  if (!agents_.empty()) queryAgentTreeRecursive(agent, rangeSq, 0);
}

void KdTree::queryAgentTreeRecursive(Agent* agent, Fix& rangeSq, size_t node) const {
  const AgentTreeNode& n = agentTree_[node];
  if (n.end_ - n.begin_ <= MAX_LEAF_SIZE) {
    const Vector2 own = agent->position_;
    for (size_t i = n.begin_; i < n.end_; ++i) {
      const Entry& e = agents_[i];
      if (e.agent == agent) continue;
      const Fix distSq = M::absSq(own - e.position);
      if (distSq < rangeSq) agent->insertAgentNeighbor(e.agent, distSq, rangeSq);
    }
    return;
  }
  const Fix distSqLeft = distSqToNode(agent->position_, n.left_);
  const Fix distSqRight = distSqToNode(agent->position_, n.right_);
  // rangeSq shrinks while the first child is visited.
  if (distSqLeft < distSqRight) {
    if (distSqLeft < rangeSq) {
      queryAgentTreeRecursive(agent, rangeSq, n.left_);
      if (distSqRight < rangeSq) queryAgentTreeRecursive(agent, rangeSq, n.right_);
    }
  } else if (distSqRight < rangeSq) {
    queryAgentTreeRecursive(agent, rangeSq, n.right_);
    if (distSqLeft < rangeSq) queryAgentTreeRecursive(agent, rangeSq, n.left_);
  }
}

bool KdTree::computeAgentNeighbors(const Agent* agent, Fix rangeSq,
                                   const std::function<bool(const Agent&)>& queryCallback) const {
  return !agents_.empty() && queryAgentTreeRecursive(agent, rangeSq, 0, queryCallback);
}

bool KdTree::queryAgentTreeRecursive(const Agent* agent, Fix rangeSq, size_t node,
                                     const std::function<bool(const Agent&)>& queryCallback) const {
  const AgentTreeNode& n = agentTree_[node];
  if (n.end_ - n.begin_ <= MAX_LEAF_SIZE) {
    for (size_t i = n.begin_; i < n.end_; ++i) {
      const Agent* other = agents_[i].agent;
      if (other == agent) continue;
      if (M::absSq(other->position_ - agent->position_) <= rangeSq && queryCallback(*other)) return true;
    }
    return false;
  }
  const Fix distSqLeft = distSqToNode(agent->position_, n.left_);
  const Fix distSqRight = distSqToNode(agent->position_, n.right_);
  if (distSqLeft < distSqRight) {
    if (distSqLeft < rangeSq) {
      if (queryAgentTreeRecursive(agent, rangeSq, n.left_, queryCallback)) return true;
      if (distSqRight < rangeSq) return queryAgentTreeRecursive(agent, rangeSq, n.right_, queryCallback);
    }
  } else if (distSqRight < rangeSq) {
    if (queryAgentTreeRecursive(agent, rangeSq, n.right_, queryCallback)) return true;
    if (distSqLeft < rangeSq) return queryAgentTreeRecursive(agent, rangeSq, n.left_, queryCallback);
  }
  return false;
}

}  // namespace RVO
