#include "world/quad_tree.h"

#include <algorithm>
#include <bit>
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

void QuadReach::Add(const RectInt& r) {
  if (xMin > xMax) {
    xMin = r.xMin(), yMin = r.yMin(), xMax = r.xMax(), yMax = r.yMax();
    return;
  }
  xMin = std::min(xMin, r.xMin());
  yMin = std::min(yMin, r.yMin());
  xMax = std::max(xMax, r.xMax());
  yMax = std::max(yMax, r.yMax());
}

void QuadTreeNode::Insert(const QuadNodeData& data) {
  if (!RectIntUtil::ContainOrOverlap(rect, data.rect)) return;
  Place(data);
}

void QuadTreeNode::Place(const QuadNodeData& data) {
  reach.Add(data.rect);
  if (childs[0]) {
    // The children split this node's cells: exactly one holds the clamped corner.
    const int64_t px = std::clamp(data.rect.xMin(), rect.xMin(), rect.xMax() - 1);
    const int64_t py = std::clamp(data.rect.yMin(), rect.yMin(), rect.yMax() - 1);
    for (size_t i = 0; i < childs.size(); ++i)
      if (childs[i]->rect.Contains(px, py)) {
        childReach[i].Add(data.rect);
        childs[i]->Place(data);
        return;
      }
    return;
  }
  if (!datas) {
    datas = ListPool<QuadNodeData>::Get();
    Append(data);
    return;
  }
  if (depth > 0 && datas->size() >= kLeafCapacity) {
    Split();
    Place(data);
    return;
  }
  Append(data);
}

void QuadTreeNode::Append(const QuadNodeData& data) {
  datas->push_back(data);
  items_ = datas->data();
  itemCount_ = datas->size();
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
  items_ = nullptr;
  itemCount_ = 0;
  const QuadReach kept = reach;
  for (const QuadNodeData& d : *old) Place(d);
  reach = kept;
  ListPool<QuadNodeData>::Release(old);
}

// Pruned by the items' reach rather than the node's own cells: an item stored here may touch a
// window through its excluded max corner from beyond the node's (or the map's) edge.
bool QuadTreeNode::Search(const RectInt& window, std::vector<int32_t>& results) const {
  if (!reach.MayTouch(window)) return false;
  if (childs[0]) {
    for (size_t i = 0; i < childs.size(); ++i)
      if (childReach[i].MayTouch(window)) childs[i]->Search(window, results);
    return false;
  }
  if (datas)
    for (const QuadNodeData& d : *datas)
      if (RectIntUtil::ContainOrOverlap(window, d.rect)) results.push_back(d.key);
  return false;
}

bool QuadTreeNode::Mark(const RectInt& window, std::vector<uint64_t>& bits, size_t& lo, size_t& hi) const {
  if (!reach.MayTouch(window)) return true;
  bool fits = true;
  if (childs[0]) {
    for (size_t i = 0; i < childs.size(); ++i)
      if (childReach[i].MayTouch(window)) fits = childs[i]->Mark(window, bits, lo, hi) && fits;
    return fits;
  }
  for (size_t n = 0; n < itemCount_; ++n) {
    const QuadNodeData& d = items_[n];
    if (!RectIntUtil::ContainOrOverlap(window, d.rect)) continue;
    const size_t word = static_cast<uint32_t>(d.key) >> 6;
    // A key the tree's own Insert did not see (a node filled directly) has no bit.
    if (d.key < 0 || word >= bits.size()) {
      fits = false;
      continue;
    }
    bits[word] |= uint64_t{1} << (d.key & 63);
    lo = std::min(lo, word);
    hi = std::max(hi, word + 1);
  }
  return fits;
}

void QuadTree::Insert(int32_t key, engine::Int2 pos, int32_t width, int32_t height) {
  const RectInt r(pos.x, pos.y, width, height);
  if (!RectIntUtil::ContainOrOverlap(node.rect, r)) return;
  ++stored_;
  // A sparse or negative key set would make the bit set larger than the items are worth.
  if (bitKeys_ && (key < 0 || key >= kMaxBitKeys || key > 64 * stored_ + 4096)) {
    bitKeys_ = false;
    bits_.clear();
    bits_.shrink_to_fit();
  }
  if (bitKeys_) {
    const size_t words = (static_cast<size_t>(key) >> 6) + 1;
    if (bits_.size() < words) bits_.resize(words, 0);
  }
  node.Insert({key, r});
}

void QuadTree::Search(const RectInt& rect, std::vector<int32_t>& results) const {
  const bool hadKeys = !results.empty();
  if (!bitKeys_) {
    node.Search(rect, results);
  } else {
    // Reading the set words in order gives every key once and ascending, and clears them.
    size_t lo = bits_.size(), hi = 0;
    const bool fits = node.Mark(rect, bits_, lo, hi);
    if (!fits) {
      std::fill(bits_.begin() + static_cast<std::ptrdiff_t>(std::min(lo, hi)), bits_.begin() + static_cast<std::ptrdiff_t>(hi), 0);
      node.Search(rect, results);
      std::sort(results.begin(), results.end());
      results.erase(std::unique(results.begin(), results.end()), results.end());
      return;
    }
    for (size_t w = lo; w < hi; ++w) {
      uint64_t word = bits_[w];
      bits_[w] = 0;
      while (word) {
        results.push_back(static_cast<int32_t>((w << 6) + static_cast<size_t>(std::countr_zero(word))));
        word &= word - 1;
      }
    }
    if (!hadKeys) return;
  }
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
