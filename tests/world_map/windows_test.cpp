// Cell windows, the quadtree against a brute-force scan, the list pools and the triangle
// mapping.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "core/current.h"
#include "engine_testing/console_fixture.h"
#include "world/affine_transformation.h"
#include "world/list_pool.h"
#include "world/quad_tree.h"
#include "world/rect_int.h"

namespace world_map_test {
namespace {

using engine::Int2;
using engine::Vector2;
using Tolvane::DoubleBuffer;
using Tolvane::RectInt;
using Tolvane::RectIntUtil;
using namespace Tolvane::TerrainMap1;

// The quad tree and the list pools need only the pools, which the test owns.
class WindowsTest : public engine::testing::ConsoleFixture {
 protected:
  ListPool<QuadNodeData>::Pool nodes_;
  Tolvane::CurrentScope<ListPool<QuadNodeData>::Pool> nodesScope_{nodes_};
  ListPool<int32_t>::Pool ints_;
  Tolvane::CurrentScope<ListPool<int32_t>::Pool> intsScope_{ints_};
};

TEST(RectIntUtilTest, EdgesAndCorners) {
  const RectInt window(10, 10, 5, 5);
  struct Case {
    RectInt item;
    bool overlaps, touches;
  } const cases[] = {
      {{12, 12, 1, 1}, true, true},
      {{8, 12, 2, 1}, false, true},   // its max corner lies on the window's min x edge, inside its rows
      {{15, 12, 2, 1}, false, false}, // begins at the window's max x edge
      {{8, 8, 2, 2}, false, true},    // max corner on the window's min corner
      {{12, 15, 1, 3}, false, false},
      {{0, 0, 30, 30}, true, true},   // covers the window
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.item.x << "," << c.item.y);
    EXPECT_EQ(RectIntUtil::Overlaps(window, c.item), c.overlaps);
    EXPECT_EQ(RectIntUtil::ContainOrOverlap(window, c.item), c.touches);
  }
  EXPECT_TRUE(RectIntUtil::Contains(RectInt(0, 0, 10, 10), RectInt(2, 2, 3, 3)));
  EXPECT_FALSE(RectIntUtil::Contains(RectInt(0, 0, 10, 10), RectInt(2, 2, 8, 3)));
  // Near the int32 limits nothing wraps.
  const RectInt edge(2147483600, 0, 100, 10);
  EXPECT_TRUE(RectIntUtil::Overlaps(edge, RectInt(2147483640, 5, 1, 1)));
  EXPECT_FALSE(RectIntUtil::Overlaps(edge, RectInt(-10, 5, 5, 1)));
}

TEST(DoubleBufferTest, OuterMovesOnlyWhenTheInnerWindowLeavesIt) {
  DoubleBuffer b;
  b.Init({20, 20}, {24, 24}, {-999999, -999999});
  EXPECT_EQ(b.halfSizeOffset(), Int2(2, 2));
  EXPECT_TRUE(b.UpdateInnerPos({100, 100}));
  EXPECT_EQ(b.GetOuter(), RectInt(88, 88, 24, 24));
  struct Step {
    Int2 centre;
    bool moves;
  } const steps[] = {{{101, 100}, false}, {{102, 100}, true}};
  for (const auto& s : steps) EXPECT_EQ(b.UpdateInnerPos(s.centre), s.moves) << s.centre.x;
  b.UpdateInnerPos({100, 100});
  struct Step2 {
    Int2 centre;
    bool moves;
  } const back[] = {{{98, 100}, false}, {{97, 100}, true}};
  b.Init({20, 20}, {24, 24}, {100, 100});
  for (const auto& s : back) EXPECT_EQ(b.UpdateInnerPos(s.centre), s.moves) << s.centre.x;

  DoubleBuffer odd;
  odd.Init({21, 21}, {25, 25}, {100, 100});
  EXPECT_EQ(odd.GetInner(), RectInt(90, 90, 21, 21));
  // The far corner of the int32 range stays defined.
  odd.UpdateInnerPos({2147483647, -2147483647 - 1});
  EXPECT_EQ(odd.GetInner().x, 2147483647 - 10);
  EXPECT_EQ(odd.GetInner().y, -2147483647 - 1);
}

TEST_F(WindowsTest, QuadTreeSplitsAtTheNinthItemAboveDepthZero) {
  QuadTree deep(1, RectInt(0, 0, 8, 8));
  for (int k = 0; k < 8; ++k) deep.Insert(k, {0, 0}, 1, 1);
  EXPECT_FALSE(deep.node.childs[0]);
  deep.Insert(8, {0, 0}, 1, 1);
  ASSERT_TRUE(deep.node.childs[0]);
  EXPECT_EQ(deep.node.datas, nullptr);
  EXPECT_EQ(deep.node.childs[0]->datas->size(), 9u);

  QuadTree flat(0, RectInt(0, 0, 8, 8));
  for (int k = 0; k < 9; ++k) flat.Insert(k, {k % 8, 0}, 1, 1);
  EXPECT_FALSE(flat.node.childs[0]);
  EXPECT_EQ(flat.node.datas->size(), 9u);

  flat.Insert(99, {20, 20}, 1, 1);  // out of reach: stored nowhere
  EXPECT_EQ(flat.node.datas->size(), 9u);

  // An item spanning four leaves is found once.
  QuadTree tree(2, RectInt(0, 0, 8, 8));
  for (int k = 0; k < 9; ++k) tree.Insert(k, {k % 4, k / 4}, 1, 1);
  tree.Insert(50, {2, 2}, 4, 4);
  std::vector<int32_t> found;
  tree.Search(RectInt(0, 0, 8, 8), found);
  EXPECT_EQ(std::count(found.begin(), found.end(), 50), 1);
  EXPECT_TRUE(std::is_sorted(found.begin(), found.end()));
}

TEST(QuadTreeDepthTest, FromTheMapSize) {
  EXPECT_EQ(QuadTree::DepthFor({500, 500}), 8);
  EXPECT_EQ(QuadTree::DepthFor({0, 500}), 0);
  EXPECT_EQ(QuadTree::DepthFor({-5, 500}), 0);
  // Past the int32 product the depth keeps growing instead of turning undefined.
  EXPECT_EQ(QuadTree::DepthFor({30000, 30000}), 14);
  EXPECT_GE(QuadTree::DepthFor({2147483647, 2147483647}), 30);
}

TEST_F(WindowsTest, QuadTreeEqualsBruteForce) {
  std::mt19937 rng(70);
  const RectInt map(0, 0, 500, 500);
  QuadTree tree(QuadTree::DepthFor({500, 500}), map);
  std::vector<RectInt> items;
  // Some items stick out past either edge; windows reach wholly beyond both, where only an
  // item's far corner or overhang can be touched.
  std::uniform_int_distribution<int> pos(-3, 499), size(1, 4);
  for (int k = 0; k < 20000; ++k) {
    items.emplace_back(pos(rng), pos(rng), size(rng), size(rng));
    tree.Insert(k, items.back().min(), items.back().width, items.back().height);
  }
  std::uniform_int_distribution<int> wpos(-30, 510), wsize(1, 24);
  std::vector<int32_t> found, expected;
  for (int w = 0; w < 10000; ++w) {
    const RectInt window(wpos(rng), wpos(rng), wsize(rng), wsize(rng));
    found.clear();
    expected.clear();
    tree.Search(window, found);
    for (int k = 0; k < static_cast<int>(items.size()); ++k)
      if (RectIntUtil::ContainOrOverlap(map, items[k]) && RectIntUtil::ContainOrOverlap(window, items[k]))
        expected.push_back(k);
    ASSERT_EQ(found, expected) << window.x << "," << window.y << " " << window.width << "x" << window.height;
  }
}

// Empty and negative sizes touch a window only through a corner: a subtree inside the window
// is taken whole only when none of its items is such a one.
TEST_F(WindowsTest, QuadTreeEqualsBruteForceWithEmptyAndNegativeSizes) {
  std::mt19937 rng(7);
  const RectInt map(0, 0, 64, 64);
  QuadTree tree(QuadTree::DepthFor({64, 64}), map);
  std::vector<RectInt> items;
  std::uniform_int_distribution<int> pos(-2, 64), size(-2, 3);
  for (int k = 0; k < 3000; ++k) {
    items.emplace_back(pos(rng), pos(rng), size(rng), size(rng));
    tree.Insert(k, items.back().min(), items.back().width, items.back().height);
  }
  std::uniform_int_distribution<int> wpos(-8, 66), wsize(1, 24);
  std::vector<int32_t> found, expected;
  for (int w = 0; w < 3000; ++w) {
    const RectInt window(wpos(rng), wpos(rng), wsize(rng), wsize(rng));
    found.clear();
    expected.clear();
    tree.Search(window, found);
    for (int k = 0; k < static_cast<int>(items.size()); ++k)
      if (RectIntUtil::ContainOrOverlap(map, items[k]) && RectIntUtil::ContainOrOverlap(window, items[k]))
        expected.push_back(k);
    ASSERT_EQ(found, expected) << window.x << "," << window.y << " " << window.width << "x" << window.height;
    // Items added after a search are found by the next one.
    if (w == 1500) {
      items.emplace_back(30, 30, 2, 2);
      tree.Insert(static_cast<int32_t>(items.size() - 1), {30, 30}, 2, 2);
    }
  }
}

TEST_F(WindowsTest, QuadTreeFindsItemsFromBeyondTheFarEdge) {
  QuadTree tree(QuadTree::DepthFor({500, 500}), RectInt(0, 0, 500, 500));
  tree.Insert(1, {490, 100}, 10, 2);   // ends on the far x edge
  tree.Insert(2, {100, 498}, 2, 2);    // ends on the far y edge
  tree.Insert(3, {498, 498}, 2, 2);    // ends on the far corner
  tree.Insert(4, {496, 300}, 8, 1);    // sticks out past the far x edge
  tree.Insert(5, {-4, 40}, 6, 1);      // sticks out before the min x edge
  struct Case {
    RectInt window;
    std::vector<int32_t> keys;
  } const cases[] = {
      {{500, 90, 24, 24}, {1}},
      {{90, 500, 24, 24}, {2}},
      {{500, 500, 24, 24}, {3}},
      {{501, 295, 10, 10}, {4}},
      {{-20, 35, 18, 10}, {5}},
      {{524, 90, 24, 24}, {}},
  };
  for (const auto& c : cases) {
    std::vector<int32_t> found;
    tree.Search(c.window, found);
    EXPECT_EQ(found, c.keys) << c.window.x << "," << c.window.y;
  }
  // Keys already in the list are merged in order; keys the bit set cannot hold still work.
  std::vector<int32_t> found{9, 1};
  tree.Search(RectInt(500, 90, 24, 24), found);
  EXPECT_EQ(found, (std::vector<int32_t>{1, 9}));
  QuadTree sparse(2, RectInt(0, 0, 8, 8));
  sparse.Insert(-7, {1, 1}, 1, 1);
  sparse.Insert(2000000000, {1, 1}, 2, 2);
  sparse.Insert(3, {6, 6}, 2, 2);
  found.clear();
  sparse.Search(RectInt(0, 0, 8, 8), found);
  EXPECT_EQ(found, (std::vector<int32_t>{-7, 3, 2000000000}));
}

TEST_F(WindowsTest, PoolsHandOutEmptyListsAndRefuseASecondRelease) {
  std::vector<int32_t>* a = ListPool<int32_t>::Get();
  std::vector<int32_t>* b = ListPool<int32_t>::Get();
  a->assign({1, 2, 3});
  b->push_back(4);
  EXPECT_TRUE(ListPool<int32_t>::Release(a));
  EXPECT_TRUE(ListPool<int32_t>::Release(b));
  // a is no longer on top: a second release of it must still be refused.
  EXPECT_FALSE(ListPool<int32_t>::Release(a));
  EXPECT_FALSE(ListPool<int32_t>::Release(b));
  EXPECT_EQ(console().Count(engine::Channel::Error), 2);
  EXPECT_TRUE(console().Has(engine::Channel::Error,
                            "Internal error. Trying to destroy object that is already released to pool."));
  auto& pool = ListPool<int32_t>::Instance();
  EXPECT_EQ(pool.countAll, 2);
  EXPECT_EQ(pool.countInactive(), 2);
  std::vector<int32_t>* c = ListPool<int32_t>::Get();
  std::vector<int32_t>* d = ListPool<int32_t>::Get();
  EXPECT_NE(c, d);
  EXPECT_TRUE(c->empty());
  EXPECT_TRUE(d->empty());
  EXPECT_EQ(pool.countActive(), 2);
  EXPECT_EQ(pool.countAll, 2);
}

TEST(AffineTransformationTest, MapsThroughMatchingTriangles) {
  Tolvane::AffineTransformation t;
  const std::vector<Vector2> src = {{0, 0}, {1, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 1}};
  const std::vector<Vector2> dst = {{10, 10}, {12, 10}, {10, 14}, {12, 10}, {12, 14}, {10, 14}};
  ASSERT_TRUE(t.SetSrcTringles(&src));
  ASSERT_TRUE(t.SetDstTringles(&dst));
  Vector2 out;
  struct Case {
    Vector2 in, out;
    bool ok;
  } const cases[] = {
      {{0, 0}, {10, 10}, true}, {{1, 1}, {12, 14}, true}, {{0.5f, 0.5f}, {11, 12}, true},
      {{0.75f, 0.75f}, {11.5f, 13}, true}, {{2, 2}, {0, 0}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(t.Src2Dst(c.in, out), c.ok);
    EXPECT_NEAR(out.x, c.out.x, 1e-4);
    EXPECT_NEAR(out.y, c.out.y, 1e-4);
  }
  ASSERT_TRUE(t.Dst2Src({12, 14}, out));
  EXPECT_NEAR(out.x, 1, 1e-5);

  // Seven points: refused, the triangles stay.
  const std::vector<Vector2> seven(7, Vector2(0, 0));
  EXPECT_FALSE(t.SetSrcTringles(&seven));
  EXPECT_TRUE(t.Src2Dst({0.5f, 0.5f}, out));
  EXPECT_FALSE(t.SetSrcTringles(nullptr));

  // Collinear corners pass the corner test yet map nothing.
  const std::vector<Vector2> line = {{0, 0}, {1, 1}, {2, 2}};
  const std::vector<Vector2> one = {{0, 0}, {1, 0}, {0, 1}};
  ASSERT_TRUE(t.SetSrcTringles(&line));
  ASSERT_TRUE(t.SetDstTringles(&one));
  EXPECT_FALSE(t.Src2Dst({1, 1}, out));
  EXPECT_FALSE(t.Src2Dst({0, 0}, out));
  // A repeated corner stops the fill; the counts then differ and nothing maps.
  const std::vector<Vector2> dup = {{0, 0}, {1, 0}, {0, 1}, {0, 0}, {0, 0}, {1, 1}};
  EXPECT_FALSE(t.SetSrcTringles(&dup));
  ASSERT_TRUE(t.SetDstTringles(&src));
  EXPECT_FALSE(t.Src2Dst({0.1f, 0.1f}, out));
}

}  // namespace
}  // namespace world_map_test
