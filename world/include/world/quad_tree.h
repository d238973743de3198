#pragma once
// A quadtree over the map's cells that finds the placed items touching a window. Built once per
// layer, never changed; an item spanning several leaves is stored in each and found once.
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

class QuadTreeNode {
 public:
  static constexpr size_t kLeafCapacity = 8;

  QuadTreeNode(int32_t depth, RectInt rect, QuadTreeNode* parent);
  ~QuadTreeNode();
  QuadTreeNode(const QuadTreeNode&) = delete;
  QuadTreeNode& operator=(const QuadTreeNode&) = delete;

  void Insert(const QuadNodeData& data);
  bool Search(const RectInt& searchRect, std::vector<int32_t>& results) const;

  int32_t depth;
  RectInt rect;
  QuadTreeNode* parent;
  std::array<std::unique_ptr<QuadTreeNode>, 4> childs;
  std::vector<QuadNodeData>* datas = nullptr;  // borrowed from the list pool

 private:
  void Split();
};

class QuadTree {
 public:
  QuadTree(int32_t depth, RectInt rect) : depth(depth), node(depth, rect, nullptr) {}
  void Insert(int32_t key, engine::Int2 pos, int32_t width, int32_t height) {
    node.Insert({key, RectInt(pos.x, pos.y, width, height)});
  }
  // Appends the keys found, then sorts results and drops repeats.
  void Search(const RectInt& rect, std::vector<int32_t>& results) const;

  // The depth for a map of that many cells: trunc(ln(cells * 3 / 8 + 1) / ln 4), without
  // overflow for any size and 0 for an empty map.
  static int32_t DepthFor(engine::Int2 mapGSize);

  int32_t depth;
  QuadTreeNode node;
};

}  // namespace TerrainMap1
}  // namespace Tolvane
