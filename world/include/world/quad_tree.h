#pragma once
// A quadtree over the map's cells that finds the placed items touching a window. Built once per
// layer, never changed. Each item is stored once, in the leaf holding its min corner (clamped
// to the tree's cells), and each node keeps the closed bounds of every item below it. A search
// prunes by those bounds, so it finds exactly what a scan of every stored item finds, a window
// that only touches an item's far corner beyond the map's far edge included, and no item twice.
// The tree's searches read a copy of the nodes in depth-first order and of the items leaf after
// leaf (made on the first search after a change): a search walks that copy forward, jumping
// over the subtrees out of reach, and takes a subtree whose bounds lie inside the window whole,
// its items side by side, without testing them one by one.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/int2.h"
#include "world/rect_int.h"

namespace Tolvane {
namespace TerrainMap1 {

struct QuadNodeData {
  int32_t key = 0;
  RectInt rect;
};

// Closed bounds (max edges included) of the items below a node; empty until one arrives.
struct QuadReach {
  int64_t xMin = 1, yMin = 1, xMax = 0, yMax = 0;
  void Add(const RectInt& r);
  // Could an item within these bounds touch the half-open window?
  bool MayTouch(const RectInt& window) const {
    return xMin <= xMax && xMin < window.xMax() && window.xMin() <= xMax && yMin < window.yMax() &&
           window.yMin() <= yMax;
  }
};

class QuadTreeNode {
 public:
  static constexpr size_t kLeafCapacity = 8;

  QuadTreeNode(int32_t depth, RectInt rect, QuadTreeNode* parent);
  ~QuadTreeNode();
  QuadTreeNode(const QuadTreeNode&) = delete;
  QuadTreeNode& operator=(const QuadTreeNode&) = delete;

  // Stores the item when it touches the node's cells.
  void Insert(const QuadNodeData& data);
  bool Search(const RectInt& searchRect, std::vector<int32_t>& results) const;

  int32_t depth;
  RectInt rect;
  QuadTreeNode* parent;
  std::array<std::unique_ptr<QuadTreeNode>, 4> childs;
  // Borrowed from the list pool; filled only through Insert, which keeps the counts in step.
  std::vector<QuadNodeData>* datas = nullptr;
  QuadReach reach;
  // Items stored below, and whether every one of them has a width and a height of 1 or more
  // (bounds inside a window then mean that each of them touches it).
  int64_t count = 0;
  bool proper = true;
  // The children's bounds kept here as well, so that a search skips a child without reading it.
  std::array<QuadReach, 4> childReach;

 private:
  // Stores an item this node takes, in the leaf below holding its clamped min corner.
  void Place(const QuadNodeData& data);
  void Split();
  void Append(const QuadNodeData& data);
};

class QuadTree {
 public:
  QuadTree(int32_t depth, RectInt rect) : depth(depth), node(depth, rect, nullptr) {}
  void Insert(int32_t key, engine::Int2 pos, int32_t width, int32_t height);
  // Appends the keys found, then sorts results and drops repeats.
  void Search(const RectInt& rect, std::vector<int32_t>& results) const;

  // The depth for a map of that many cells: trunc(ln(cells * 3 / 8 + 1) / ln 4), without
  // overflow for any size and 0 for an empty map.
  static int32_t DepthFor(engine::Int2 mapGSize);

  int32_t depth;
  QuadTreeNode node;

 private:
  // Keys 0 .. n-1 (as the layers give them) are deduplicated and ordered through one bit per
  // key; any other key falls back to sorting the found list.
  static constexpr int64_t kMaxBitKeys = int64_t{1} << 26;
  bool bitKeys_ = true;
  int64_t stored_ = 0;
  mutable std::vector<uint64_t> bits_;     // all zero between searches
  mutable std::vector<uint64_t> summary_;  // a bit per word of bits_ that has one set; the same
  // The nodes depth first and the items leaf after leaf, for the node count they were made at
  // (-1: never). A node's subtree is the nodes up to `skip`, its items [begin, end).
  struct FlatNode {
    QuadReach reach;
    uint32_t begin = 0, end = 0, skip = 0;
    bool leaf = false, proper = true;
  };
  mutable std::vector<FlatNode> flatNodes_;
  mutable std::vector<int32_t> flatKeys_;
  mutable std::vector<RectInt> flatRects_;
  mutable int64_t flatCount_ = -1;
  void Layout() const;
  void LayOut(const QuadTreeNode& n) const;
  bool MarkFlat(const RectInt& window, size_t& lo, size_t& hi) const;
  void MarkKey(int32_t key, bool& fits, size_t& lo, size_t& hi) const;
};

}  // namespace TerrainMap1
}  // namespace Tolvane
