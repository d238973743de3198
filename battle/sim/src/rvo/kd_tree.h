#pragma once
// RVO::KdTree: the agent tree, rebuilt from the simulator's table (in table order) at every
// step, and the two neighbour queries over it. The obstacle tree is never built: the battle
// stores its border polygons but lets no agent see them.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "rvo/agent.h"

namespace RVO {

class KdTree {
 public:
  static constexpr size_t MAX_LEAF_SIZE = 10;

  // 48 bytes: a walk reads a node's box and its links from one cache line more often.
  struct AgentTreeNode {
    Fix minx;
    Fix maxx;
    Fix miny;
    Fix maxy;
    uint32_t begin_ = 0;
    uint32_t end_ = 0;
    uint32_t left_ = 0;
    uint32_t right_ = 0;
  };

  // Orders split candidates: by a_, then b_.
  struct FixPair {
    Fix a_;
    Fix b_;
    friend bool operator<(FixPair p, FixPair q) { return p.a_ < q.a_ || (!(q.a_ < p.a_) && p.b_ < q.b_); }
    friend bool operator<=(FixPair p, FixPair q) { return (p.a_ == q.a_ && p.b_ == q.b_) || p < q; }
    friend bool operator>(FixPair p, FixPair q) { return !(p <= q); }
    friend bool operator>=(FixPair p, FixPair q) { return !(p < q); }
  };

  // Fills the agent array in the given order and builds the nodes over it.
  void buildAgentTree(const std::vector<Agent*>& agents);
  void computeAgentNeighbors(Agent* agent, Fix& rangeSq) const;
  // Offers every agent within rangeSq (inclusive) but the given one to the predicate; true at
  // the first true answer.
  bool computeAgentNeighbors(const Agent* agent, Fix rangeSq,
                             const std::function<bool(const Agent&)>& queryCallback) const;

  size_t nodeCount() const { return agentTree_.size(); }
  // The agents in tree order: neighbours in space sit side by side.
  size_t agentCount() const { return agents_.size(); }
  Agent* agentAt(size_t i) const { return agents_[i].agent; }
  const std::vector<AgentTreeNode>& nodes() const { return agentTree_; }

 private:
  struct Bounds;
  // known: the bounds of [begin, end) when the caller gathered them, else null.
  void buildAgentTreeRecursive(size_t begin, size_t end, size_t node, const Bounds* known);
  bool queryAgentTreeRecursive(const Agent* agent, Fix rangeSq, size_t node,
                               const std::function<bool(const Agent&)>& queryCallback) const;
  Fix distSqToNode(Vector2 p, size_t node) const;

  // The agents in tree order with their positions as of the build, side by side: a step's
  // queries run right after the build, before any agent moves, and read the copies instead of
  // visiting every agent they pass over.
  struct Entry {
    Vector2 position;
    Agent* agent;
  };
  std::vector<Entry> agents_;
  std::vector<AgentTreeNode> agentTree_;
  // The neighbour walk's stack, sized at each build so that queries never allocate; queries of
  // one tree run one at a time.
  struct Pending {
    size_t node;
    Fix distSq;
  };
  mutable std::vector<Pending> stack_;
};

}  // namespace RVO
