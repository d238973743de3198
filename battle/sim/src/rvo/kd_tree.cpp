#include "rvo/kd_tree.h"

#include <algorithm>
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
  // A walk holds at most two waiting children a level, and there are fewer levels than nodes.
  if (stack_.size() < agentTree_.size() + 1) stack_.resize(agentTree_.size() + 1);
  if (!agents_.empty()) buildAgentTreeRecursive(0, agents_.size(), 0, nullptr);
  Motion* const motion = motion_.data();
  for (size_t i = 0; i < n; ++i) {
    if (i + kAhead < n) Quarrin::Prefetch(&store[entries[i + kAhead].agent]);
    const Agent& a = store[entries[i].agent];
    motion[i] = {a.velocity_, a.radius_};
  }
  return room;
}

void KdTree::clear() {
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

void KdTree::buildAgentTreeRecursive(size_t begin, size_t end, size_t node, const Bounds* known) {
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
  if (end - begin <= MAX_LEAF_SIZE) return;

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
  const size_t leftNode = node + 1;
  const size_t rightNode = node + 2 * (left - begin);
  n.left_ = static_cast<uint32_t>(leftNode);
  n.right_ = static_cast<uint32_t>(rightNode);
  buildAgentTreeRecursive(begin, left, leftNode, farSide ? nullptr : &leftBox);
  buildAgentTreeRecursive(left, end, rightNode, farSide ? nullptr : &rightBox);
}

Fix KdTree::distSqToNode(Vector2 p, size_t node) const { return BoxDistSq(agentTree_[node], p); }

void KdTree::computeAgentNeighbors(size_t self, size_t capacity, AgentNeighbor* list, size_t& count,
                                   Fix& rangeSq) const {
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
  stack[depth++] = {0, Fix::Zero};
  while (depth != 0) {
    const Pending next = stack[--depth];
    if (next.node != 0 && !(next.distSq < range)) continue;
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
