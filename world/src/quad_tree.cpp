#include "world/quad_tree.h"

#include <algorithm>
#include <cmath>

#include "world/grid_util.h"
#include "world/list_pool.h"

namespace Tolvane {
namespace TerrainMap1 {

QuadTreeNode::QuadTreeNode(int32_t d, RectInt r, QuadTreeNode* p) : depth(d), rect(r), parent(p) {}

QuadTreeNode::~QuadTreeNode() {
  // A tree that outlives its world finds no pool: the lists went with it.
  if (datas)
    if (auto* pool = FindCurrentOrWorld<ListPool<QuadNodeData>::Pool>()) pool->Release(datas);
}

void QuadTreeNode::Insert(const QuadNodeData& data) {
  if (!RectIntUtil::ContainOrOverlap(rect, data.rect)) return;
  if (childs[0]) {
    for (auto& c : childs) c->Insert(data);
    return;
  }
  if (!datas) {
    datas = ListPool<QuadNodeData>::Get();
    datas->push_back(data);
    return;
  }
  if (depth > 0 && datas->size() >= kLeafCapacity) {
    Split();
    Insert(data);
    return;
  }
  datas->push_back(data);
}

void QuadTreeNode::Split() {
  const int32_t px = rect.x, py = rect.y, sx = rect.width, sy = rect.height;
  const int32_t hx = sx / 2, hy = sy / 2;
  childs[0] = std::make_unique<QuadTreeNode>(depth - 1, RectInt(px, py, hx, hy), this);
  childs[1] = std::make_unique<QuadTreeNode>(depth - 1, RectInt(px + hx, py, sx - hx, hy), this);
  childs[2] = std::make_unique<QuadTreeNode>(depth - 1, RectInt(px, py + hy, hx, sy - hy), this);
  childs[3] = std::make_unique<QuadTreeNode>(depth - 1, RectInt(px + hx, py + hy, sx - hx, sy - hy), this);
  std::vector<QuadNodeData>* old = datas;
  datas = nullptr;
  for (const QuadNodeData& d : *old)
    for (auto& c : childs) c->Insert(d);
  ListPool<QuadNodeData>::Release(old);
}

bool QuadTreeNode::Search(const RectInt& window, std::vector<int32_t>& results) const {
  if (!RectIntUtil::ContainOrOverlap(rect, window)) return false;
  if (childs[0]) {
    for (const auto& c : childs) c->Search(window, results);
    return false;
  }
  if (datas)
    for (const QuadNodeData& d : *datas)
      if (RectIntUtil::ContainOrOverlap(window, d.rect)) results.push_back(d.key);
  return false;
}

void QuadTree::Search(const RectInt& rect, std::vector<int32_t>& results) const {
  node.Search(rect, results);
  std::sort(results.begin(), results.end());
  results.erase(std::unique(results.begin(), results.end()), results.end());
}

int32_t QuadTree::DepthFor(engine::Int2 mapGSize) {
  // In double: the int32 product overflows past 26,754 cells a side, int64 near the limits.
  const double cells3 = static_cast<double>(mapGSize.x) * static_cast<double>(mapGSize.y) * 3.0;
  const float f = static_cast<float>(cells3) * 0.125f;
  // A negative size would give the log of a negative: no levels then.
  if (!(f > 0)) return 0;
  return TruncToInt32(std::log(f + 1.0f) / 1.3862944f);
}

}  // namespace TerrainMap1
}  // namespace Tolvane
