#include "rvo/kd_tree.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "battle_sim/prefetch.h"

namespace RVO {

namespace {

using M = RVOMath;
using Quarrin::Mathf;

// Squared distance from p to the node's box (0 inside).
[[gnu::always_inline]] inline Fix BoxDistSq(const KdTree::AgentTreeNode& n, Vector2 p) {
  return M::sqr(Mathf::Max(Fix::Zero, n.minx - p.x)) + M::sqr(Mathf::Max(Fix::Zero, p.x - n.maxx)) +
         M::sqr(Mathf::Max(Fix::Zero, n.miny - p.y)) + M::sqr(Mathf::Max(Fix::Zero, p.y - n.maxy));
}

// Within it, differences of two coordinates or of a coordinate and a reach stay below 2^30
// raw and their squares below 2^48: nothing wraps.
constexpr int64_t kExactLimit = int64_t{1} << 29;
bool Exact(Fix v) { return v.RawValue() > -kExactLimit && v.RawValue() < kExactLimit; }
int32_t Raw32(Fix exact) { return static_cast<int32_t>(exact.RawValue()); }

// A cell side with no wall: beyond any exact coordinate plus reach.
constexpr int32_t kOpenLow = std::numeric_limits<int32_t>::min();
constexpr int32_t kOpenHigh = std::numeric_limits<int32_t>::max();

}  // namespace

size_t KdTree::buildAgentTree(const std::vector<Agent>& store, const std::vector<uint32_t>& order) {
  constexpr size_t kAhead = 8;
  size_t room = 0;
  const size_t n = order.size();
  const size_t others = n == 0 ? 0 : n - 1;
  agents_.resize(n);
  motion_.resize(n);
  Entry* const entries = agents_.data();
  for (size_t i = 0; i < n; ++i) {
    if (i + kAhead < n) Quarrin::Prefetch(&store[order[i + kAhead]]);
    const Agent& a = store[order[i]];
    entries[i] = {a.position_, order[i], a.id_};
    // A list never holds more than the other agents.
    room += std::min(static_cast<size_t>(std::max(a.maxNeighbors_, 0)), others);
  }
  // Every node the build reaches is written whole; the others are never read.
  agentTree_.resize(2 * agents_.size());
  cells_.resize(agentTree_.size());
  leafOf_.resize(n);
  // A walk holds at most two waiting children a level, and there are fewer levels than nodes.
  if (stack_.size() < agentTree_.size() + 1) stack_.resize(agentTree_.size() + 1);
  distancesExact_ = false;
  if (!agents_.empty()) {
    cells_[0] = {kOpenLow, kOpenHigh, kOpenLow, kOpenHigh, 0};
    buildAgentTreeRecursive(0, agents_.size(), 0, nullptr);
  }
  Motion* const motion = motion_.data();
  for (size_t i = 0; i < n; ++i) {
    if (i + kAhead < n) Quarrin::Prefetch(&store[entries[i + kAhead].agent]);
    const Agent& a = store[entries[i].agent];
    motion[i] = {a.velocity_, a.radius_};
  }
  return room;
}

void KdTree::clear() {
  distancesExact_ = false;
  agents_.clear();
  motion_.clear();
  agentTree_.clear();
}

struct KdTree::Bounds {
  Fix minx, maxx, miny, maxy;
  bool empty = true;
  void Add(Vector2 p) {
    if (empty) {
      minx = maxx = p.x;
      miny = maxy = p.y;
      empty = false;
      return;
    }
    maxx = Mathf::Max(maxx, p.x);
    minx = Mathf::Min(minx, p.x);
    maxy = Mathf::Max(maxy, p.y);
    miny = Mathf::Min(miny, p.y);
  }
};

size_t KdTree::buildAgentTreeRecursive(size_t begin, size_t end, size_t node, const Bounds* known) {
  AgentTreeNode& n = agentTree_[node];
  n.begin_ = static_cast<uint32_t>(begin);
  n.end_ = static_cast<uint32_t>(end);
  n.left_ = 0;
  n.right_ = 0;
  if (known) {
    // Gathered while the parent was split: the same agents, so the same bounds.
    const Bounds& b = *known;
    n.minx = b.minx;
    n.maxx = b.maxx;
    n.miny = b.miny;
    n.maxy = b.maxy;
  } else {
    n.minx = n.maxx = agents_[begin].position.x;
    n.miny = n.maxy = agents_[begin].position.y;
    for (size_t i = begin + 1; i < end; ++i) {
      const Vector2 p = agents_[i].position;
      n.maxx = Mathf::Max(n.maxx, p.x);
      n.minx = Mathf::Min(n.minx, p.x);
      n.maxy = Mathf::Max(n.maxy, p.y);
      n.miny = Mathf::Min(n.miny, p.y);
    }
  }
  // The root's bounds hold every agent: the cells are kept only when they are exact.
  if (node == 0) distancesExact_ = Exact(n.minx) && Exact(n.maxx) && Exact(n.miny) && Exact(n.maxy);
  if (end - begin <= MAX_LEAF_SIZE) {
    for (size_t i = begin; i < end; ++i) leafOf_[i] = static_cast<uint32_t>(node);
    return node + 1;
  }

  const bool isVertical = (n.maxx - n.minx) > (n.maxy - n.miny);
  const Fix splitValue = Agent::HalfOne * (isVertical ? (n.maxx + n.minx) : (n.maxy + n.miny));
  auto coordinate = [&](size_t i) { return isVertical ? agents_[i].position.x : agents_[i].position.y; };
  // Each agent's side is settled once below; the children's bounds are gathered as it is.
  Bounds leftBox, rightBox;
  size_t left = begin;
  size_t right = end;
  while (left < right) {
    while (left < right && coordinate(left) < splitValue) leftBox.Add(agents_[left++].position);
    while (right > left && coordinate(right - 1) >= splitValue) rightBox.Add(agents_[--right].position);
    if (left < right) {
      std::swap(agents_[left], agents_[right - 1]);
      leftBox.Add(agents_[left].position);
      rightBox.Add(agents_[right - 1].position);
      ++left;
      --right;
    }
  }
  const bool farSide = left == begin;
  if (farSide) {
    // Every agent on the far side: the first one forms the left part.
    ++left;
    ++right;
  }
  // Nodes are numbered in walk order with no gaps (the left part's nodes, then the right's), so
  // that a walk reads few cache lines.
  const size_t leftNode = node + 1;
  Cell rightCell{};
  if (distancesExact_) {
    const Cell cell = cells_[node];
    Cell& leftCell = cells_[leftNode];
    leftCell = rightCell = cell;
    leftCell.parent = rightCell.parent = static_cast<uint32_t>(node);
    if (farSide) {
      // The two sides share a coordinate: no wall, and none below either.
      leftCell.lox = rightCell.lox = kOpenHigh;
    } else if (isVertical) {
      leftCell.hix = std::min(cell.hix, Raw32(rightBox.minx));
      rightCell.lox = std::max(cell.lox, Raw32(leftBox.maxx));
    } else {
      leftCell.hiy = std::min(cell.hiy, Raw32(rightBox.miny));
      rightCell.loy = std::max(cell.loy, Raw32(leftBox.maxy));
    }
  }
  const size_t rightNode = buildAgentTreeRecursive(begin, left, leftNode, farSide ? nullptr : &leftBox);
  n.left_ = static_cast<uint32_t>(leftNode);
  n.right_ = static_cast<uint32_t>(rightNode);
  if (distancesExact_) cells_[rightNode] = rightCell;
  return buildAgentTreeRecursive(left, end, rightNode, farSide ? nullptr : &rightBox);
}

Fix KdTree::distSqToNode(Vector2 p, size_t node) const { return BoxDistSq(agentTree_[node], p); }

size_t KdTree::startNode(size_t self, Fix reach) const {
  // Each wall keeps its side's agents at least reach away along one axis, so their boxes are
  // no nearer than reach * reach, and the walk from the root pushes and drops them on its way
  // down. A negative reach squares to a range the disc test would not cover; a range of zero
  // takes nobody, wherever the walk starts.
  if (!distancesExact_ || !Exact(reach) || reach < Fix::Zero || !(Fix::Zero < M::sqr(reach))) return 0;
  const Vector2 own = agents_[self].position;
  const int64_t r = reach.RawValue();
  const int64_t lox = own.x.RawValue() - r;
  const int64_t hix = own.x.RawValue() + r;
  const int64_t loy = own.y.RawValue() - r;
  const int64_t hiy = own.y.RawValue() + r;
  // Cells only grow towards the root, whose cell is open.
  size_t node = leafOf_[self];
  while (node != 0) {
    const Cell& c = cells_[node];
    if (c.lox <= lox && hix <= c.hix && c.loy <= loy && hiy <= c.hiy) return node;
    node = c.parent;
  }
  return 0;
}

void KdTree::computeAgentNeighbors(size_t self, size_t capacity, AgentNeighbor* list, size_t& count,
                                   Fix& rangeSq, size_t start) const {
  if (agents_.empty()) return;
  // The recursive walk with its own stack: a child waits with its distance, which is compared
  // with the range as it stands when the child's turn comes, as the recursion compares it after
  // the nearer child returns.
  const Entry* const entries = agents_.data();
  const Vector2 own = entries[self].position;
  Pending* const stack = stack_.data();
  const AgentTreeNode* const nodes = agentTree_.data();
  // Kept in registers: the list's entries could otherwise alias them.
  size_t size = count;
  Fix range = rangeSq;
  size_t depth = 0;
  stack[depth++] = {start, Fix::Zero};
  while (depth != 0) {
    const Pending next = stack[--depth];
    if (next.node != start && !(next.distSq < range)) continue;
    // The nearer child is taken at once rather than pushed and popped straight back: the range
    // it was compared with cannot have changed in between.
    for (const AgentTreeNode* n = &nodes[next.node];;) {
      if (n->end_ - n->begin_ <= MAX_LEAF_SIZE) {
        for (size_t i = n->begin_; i < n->end_; ++i) {
          if (i == self) continue;
          const Entry& e = entries[i];
          const Fix distSq = M::absSq(own - e.position);
          if (!(distSq < range)) continue;
          // Sorted insertion; a full list drops its farthest and narrows the range to the new
          // farthest. Ties keep the earlier one first.
          const AgentNeighbor found{distSq, static_cast<uint32_t>(i), e.id};
          if (size < capacity) list[size++] = found;
          size_t k = size - 1;
          while (k != 0 && distSq < list[k - 1].distSq) {
            list[k] = list[k - 1];
            --k;
          }
          list[k] = found;
          if (size == capacity) range = list[size - 1].distSq;
        }
        break;
      }
      const Fix distSqLeft = BoxDistSq(nodes[n->left_], own);
      const Fix distSqRight = BoxDistSq(nodes[n->right_], own);
      if (distSqLeft < distSqRight) {
        if (!(distSqLeft < range)) break;
        stack[depth++] = {n->right_, distSqRight};
        n = &nodes[n->left_];
      } else {
        if (!(distSqRight < range)) break;
        stack[depth++] = {n->left_, distSqLeft};
        n = &nodes[n->right_];
      }
    }
  }
  count = size;
  rangeSq = range;
}

bool KdTree::computeAgentNeighbors(const std::vector<Agent>& store, size_t self, Vector2 position, Fix rangeSq,
                                   const std::function<bool(const Agent&)>& queryCallback) const {
  return !agents_.empty() && queryAgentTreeRecursive(store, self, position, rangeSq, 0, queryCallback);
}

bool KdTree::queryAgentTreeRecursive(const std::vector<Agent>& store, size_t self, Vector2 position, Fix rangeSq,
                                     size_t node, const std::function<bool(const Agent&)>& queryCallback) const {
  const AgentTreeNode& n = agentTree_[node];
  if (n.end_ - n.begin_ <= MAX_LEAF_SIZE) {
    for (size_t i = n.begin_; i < n.end_; ++i) {
      if (agents_[i].agent == self) continue;
      const Agent& other = store[agents_[i].agent];
      if (M::absSq(other.position_ - position) <= rangeSq && queryCallback(other)) return true;
    }
    return false;
  }
  const Fix distSqLeft = distSqToNode(position, n.left_);
  const Fix distSqRight = distSqToNode(position, n.right_);
  if (distSqLeft < distSqRight) {
    if (distSqLeft < rangeSq) {
      if (queryAgentTreeRecursive(store, self, position, rangeSq, n.left_, queryCallback)) return true;
      if (distSqRight < rangeSq) return queryAgentTreeRecursive(store, self, position, rangeSq, n.right_, queryCallback);
    }
  } else if (distSqRight < rangeSq) {
    if (queryAgentTreeRecursive(store, self, position, rangeSq, n.right_, queryCallback)) return true;
    if (distSqLeft < rangeSq) return queryAgentTreeRecursive(store, self, position, rangeSq, n.left_, queryCallback);
  }
  return false;
}

}  // namespace RVO
