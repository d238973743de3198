#pragma once
// RVO::KdTree: the agent tree, rebuilt from the simulator's table (in table order) at every
// step, and the two neighbour queries over it. The obstacle tree is never built: the battle
// stores its border polygons but lets no agent see them.
// The tree keeps, in tree order, copies of what a step's passes read of other agents, so that
// the neighbour walk and the velocity pass read contiguous memory instead of the agent store.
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

  // What the velocity pass reads of a neighbour, as of the build.
  struct Motion {
    Vector2 velocity;
    Fix radius;
  };

  // Fills the agent array in the given order (store indices) and builds the nodes over it. Returns the room the step's neighbour lists need, short of
  // blocked agents' lists that outgrew their capacity: the sum of the list capacities, each at
  // most the number of other agents. It reads only the agents' first cache lines.
  size_t buildAgentTree(const std::vector<Agent>& store, const std::vector<uint32_t>& order);
  void clear();
  // The neighbours of the agent at tree index self into list (count entries, nearest first,
  // at most capacity); rangeSq shrinks to the farthest once the list is full. The walk starts
  // at node start: the root, or startNode's answer for the same agent and a reach whose
  // square is rangeSq.
  void computeAgentNeighbors(size_t self, size_t capacity, AgentNeighbor* list, size_t& count, Fix& rangeSq,
                             size_t start = 0) const;
  // The smallest node on the agent's path whose cell holds its whole disc of radius reach:
  // every subtree the walk would leave on the way down from the root lies at least reach
  // away, so a walk from there with range reach * reach finds the same list in the same
  // order. The root where nothing smaller is proven.
  size_t startNode(size_t self, Fix reach) const;
  // Offers every agent within rangeSq (inclusive) of position but the one at store index self
  // to the predicate, at their positions in the store; true at the first true answer.
  bool computeAgentNeighbors(const std::vector<Agent>& store, size_t self, Vector2 position, Fix rangeSq,
                             const std::function<bool(const Agent&)>& queryCallback) const;

  size_t nodeCount() const { return agentTree_.size(); }
  // The agents in tree order: neighbours in space sit side by side.
  size_t agentCount() const { return agents_.size(); }
  // The store index of the agent at tree index i.
  uint32_t agentAt(size_t i) const { return agents_[i].agent; }
  Vector2 positionAt(size_t i) const { return agents_[i].position; }
  const Motion& motionAt(size_t i) const { return motion_[i]; }
  const std::vector<AgentTreeNode>& nodes() const { return agentTree_; }
  // Every position of the last build lies within 2^29 raw of the origin.
  bool distancesExact() const { return distancesExact_; }

 private:
  struct Bounds;
  // Where a node's agents are walled off from the subtrees beside its path (raw values): every
  // agent of a sibling of the node or of one of its ancestors lies at or below lo or at or
  // above hi on an axis, so a disc inside the cell reaches none of them. Empty below a split
  // that could not separate.
  struct Cell {
    int32_t lox, hix, loy, hiy;
    uint32_t parent;
  };
  // known: the bounds of [begin, end) when the caller gathered them, else null. Returns the
  // first node number after the subtree's.
  size_t buildAgentTreeRecursive(size_t begin, size_t end, size_t node, const Bounds* known);
  bool queryAgentTreeRecursive(const std::vector<Agent>& store, size_t self, Vector2 position, Fix rangeSq,
                               size_t node, const std::function<bool(const Agent&)>& queryCallback) const;
  Fix distSqToNode(Vector2 p, size_t node) const;

  // The agents in tree order with their positions as of the build, side by side: a step's
  // queries run right after the build, before any agent moves, and read the copies instead of
  // visiting every agent they pass over.
  struct Entry {
    Vector2 position;
    uint32_t agent;  // store index
    int32_t id;
  };
  std::vector<Entry> agents_;
  // Beside agents_, filled once the order is settled: the walk reads only positions.
  std::vector<Motion> motion_;
  std::vector<AgentTreeNode> agentTree_;
  // By node (written only when distancesExact_); by tree index, its leaf.
  std::vector<Cell> cells_;
  std::vector<uint32_t> leafOf_;
  // Every position lies within 2^29 raw of the origin, so no distance of the step wraps and a
  // box is never farther than an agent in it.
  bool distancesExact_ = false;
  // The neighbour walk's stack, sized at each build so that queries never allocate; queries of
  // one tree run one at a time.
  struct Pending {
    size_t node;
    Fix distSq;
  };
  mutable std::vector<Pending> stack_;
};

}  // namespace RVO
