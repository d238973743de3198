#include "world/quad_tree.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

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

// A negative width or height puts the max edge before the min one: the bounds take whichever
// comes first, or a search would prune an item it touches.
void QuadReach::Add(const RectInt& r) {
  const int64_t x0 = std::min(r.xMin(), r.xMax()), x1 = std::max(r.xMin(), r.xMax());
  const int64_t y0 = std::min(r.yMin(), r.yMax()), y1 = std::max(r.yMin(), r.yMax());
  if (xMin > xMax) {
    xMin = x0, yMin = y0, xMax = x1, yMax = y1;
    return;
  }
  xMin = std::min(xMin, x0);
  yMin = std::min(yMin, y0);
  xMax = std::max(xMax, x1);
  yMax = std::max(yMax, y1);
}

void QuadTreeNode::Insert(const QuadNodeData& data) {
  if (!RectIntUtil::ContainOrOverlap(rect, data.rect)) return;
  Place(data);
}

void QuadTreeNode::Place(const QuadNodeData& data) {
  reach.Add(data.rect);
  ++count;
  if (data.rect.width <= 0 || data.rect.height <= 0) proper = false;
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

void QuadTreeNode::Append(const QuadNodeData& data) { datas->push_back(data); }

void QuadTreeNode::Split() {
  const int32_t px = rect.x, py = rect.y, sx = rect.width, sy = rect.height;
  const int32_t hx = sx / 2, hy = sy / 2;
  childs[0] = std::make_unique<QuadTreeNode>(depth - 1, RectInt(px, py, hx, hy), this);
  childs[1] = std::make_unique<QuadTreeNode>(depth - 1, RectInt(px + hx, py, sx - hx, hy), this);
  childs[2] = std::make_unique<QuadTreeNode>(depth - 1, RectInt(px, py + hy, hx, sy - hy), this);
  childs[3] = std::make_unique<QuadTreeNode>(depth - 1, RectInt(px + hx, py + hy, sx - hx, sy - hy), this);
  std::vector<QuadNodeData>* old = datas;
  datas = nullptr;
  const QuadReach kept = reach;
  const int64_t keptCount = count;
  for (const QuadNodeData& d : *old) Place(d);
  reach = kept;
  count = keptCount;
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

void QuadTree::Insert(int32_t key, engine::Int2 pos, int32_t width, int32_t height) {
  const RectInt r(pos.x, pos.y, width, height);
  if (!RectIntUtil::ContainOrOverlap(node.rect, r)) return;
  ++stored_;
  // A sparse or negative key set would make the bit set larger than the items are worth.
  if (bitKeys_ && (key < 0 || key >= kMaxBitKeys || key > 64 * stored_ + 4096)) {
    bitKeys_ = false;
    bits_.clear();
    bits_.shrink_to_fit();
    summary_.clear();
    summary_.shrink_to_fit();
  }
  if (bitKeys_) {
    const size_t words = (static_cast<size_t>(key) >> 6) + 1;
    if (bits_.size() < words) {
      bits_.resize(words, 0);
      summary_.resize((words >> 6) + 1, 0);
    }
  }
  node.Insert({key, r});
}

void QuadTree::Layout() const {
  flatNodes_.clear();
  flatKeys_.clear();
  flatRects_.clear();
  flatKeys_.reserve(static_cast<size_t>(node.count));
  flatRects_.reserve(static_cast<size_t>(node.count));
  LayOut(node);
  flatCount_ = node.count;
}

void QuadTree::LayOut(const QuadTreeNode& n) const {
  const size_t at = flatNodes_.size();
  FlatNode f;
  f.reach = n.reach;
  f.begin = static_cast<uint32_t>(flatKeys_.size());
  f.leaf = !n.childs[0];
  f.proper = n.proper;
  flatNodes_.push_back(f);
  if (n.childs[0]) {
    for (const auto& c : n.childs) LayOut(*c);
  } else if (n.datas) {
    for (const QuadNodeData& d : *n.datas) {
      flatKeys_.push_back(d.key);
      flatRects_.push_back(d.rect);
    }
  }
  flatNodes_[at].end = static_cast<uint32_t>(flatKeys_.size());
  flatNodes_[at].skip = static_cast<uint32_t>(flatNodes_.size());
}

void QuadTree::MarkKey(int32_t key, bool& fits, size_t& lo, size_t& hi) const {
  const size_t word = static_cast<uint32_t>(key) >> 6;
  // A key the tree's own Insert did not see (a node filled directly) has no bit.
  if (key < 0 || word >= bits_.size()) {
    fits = false;
    return;
  }
  bits_[word] |= uint64_t{1} << (key & 63);
  const size_t sw = word >> 6;
  summary_[sw] |= uint64_t{1} << (word & 63);
  lo = std::min(lo, sw);
  hi = std::max(hi, sw + 1);
}

bool QuadTree::MarkFlat(const RectInt& window, size_t& lo, size_t& hi) const {
  bool fits = true;
  for (size_t i = 0; i < flatNodes_.size();) {
    const FlatNode& f = flatNodes_[i];
    const QuadReach& r = f.reach;
    if (!r.MayTouch(window)) {
      i = f.skip;
      continue;
    }
    // Items of a width and height of 1 or more, all within the window: each one touches it.
    if (f.proper && window.xMin() <= r.xMin && r.xMax < window.xMax() && window.yMin() <= r.yMin &&
        r.yMax < window.yMax()) {
      for (size_t k = f.begin; k < f.end; ++k) MarkKey(flatKeys_[k], fits, lo, hi);
      i = f.skip;
      continue;
    }
    if (f.leaf)
      for (size_t k = f.begin; k < f.end; ++k)
        if (RectIntUtil::ContainOrOverlap(window, flatRects_[k])) MarkKey(flatKeys_[k], fits, lo, hi);
    // A leaf's subtree is itself; an inner node's children follow it.
    i = f.leaf ? f.skip : i + 1;
  }
  return fits;
}

void QuadTree::Search(const RectInt& rect, std::vector<int32_t>& results) const {
  const bool hadKeys = !results.empty();
  // The copy counts its items in 32 bits.
  if (!bitKeys_ || node.count > int64_t{UINT32_MAX}) {
    node.Search(rect, results);
  } else {
    // Items added since the last search (through the tree or a node) need a new layout.
    if (flatCount_ != node.count) Layout();
    // Reading the set words in order gives every key once and ascending, and clears them; the
    // summary names the words that have a bit set, so that only those are read.
    size_t lo = summary_.size(), hi = 0;
    const bool fits = MarkFlat(rect, lo, hi);
    auto words = [&](auto&& each) {
      for (size_t sw = lo; sw < hi; ++sw) {
        uint64_t set = summary_[sw];
        summary_[sw] = 0;
        while (set) {
          const size_t w = (sw << 6) + static_cast<size_t>(std::countr_zero(set));
          set &= set - 1;
          const uint64_t word = bits_[w];
          bits_[w] = 0;
          each(w, word);
        }
      }
    };
    if (!fits) {
      words([](size_t, uint64_t) {});
      node.Search(rect, results);
      std::sort(results.begin(), results.end());
      results.erase(std::unique(results.begin(), results.end()), results.end());
      return;
    }
    words([&](size_t w, uint64_t word) {
      while (word) {
        results.push_back(static_cast<int32_t>((w << 6) + static_cast<size_t>(std::countr_zero(word))));
        word &= word - 1;
      }
    });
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
