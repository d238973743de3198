#include "platform_pathing/pathing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/physics.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine_testing/testing.h"

namespace {

using engine::Vector3;
using pathing::PathPtr;

class PathingTest : public engine::testing::WorldFixture {
 protected:
  // A 5 x 5 grid of unit cells with a wall in column 2 over rows 0 to 3 (an obstacle collider
  // on layer 9); the way round goes through row 4.
  pathing::GridGraph& WalledGrid() {
    auto& wall = engine::SceneObject::Create("wall");
    wall.SetLayer(9);
    auto& box = wall.AddComponent<engine::BoxCollider>();
    box.size = {0.8f, 1, 3.8f};
    wall.transform().SetPosition({2.5f, 0.5f, 2.0f});
    auto& g = engine::SceneObject::Create("graph").AddComponent<pathing::GridGraph>();
    g.columns = 5, g.rows = 5, g.cellSize = 1, g.obstacleMask = 1 << 9;
    EXPECT_TRUE(g.UpdateGraphs());
    return g;
  }

  static bool Near(Vector3 a, Vector3 b) { return std::abs(a.x - b.x) < 1e-4f && std::abs(a.z - b.z) < 1e-4f; }
};

TEST_F(PathingTest, ASeekerPathGoesAroundABlockedCellAndArrivesAtTheNextFrame) {
  pathing::GridGraph& g = WalledGrid();
  for (int row = 0; row < 4; ++row) EXPECT_TRUE(g.IsBlocked({2.5f, 0, row + 0.5f})) << row;
  EXPECT_FALSE(g.IsBlocked({2.5f, 0, 4.5f}));

  auto& walker = engine::SceneObject::Create("walker");
  auto& seeker = walker.AddComponent<pathing::Seeker>();
  walker.AddComponent<pathing::FunnelModifier>();
  PathPtr got;
  int calls = 0;
  seeker.pathCallback = [&](const PathPtr& p) { got = p, ++calls; };
  const Vector3 start{0.5f, 0, 0.5f}, end{4.5f, 0, 0.5f};
  seeker.StartPath(start, end);
  EXPECT_EQ(calls, 0);  // never inside the request
  EXPECT_FALSE(seeker.IsDone());
  Step();
  ASSERT_EQ(calls, 1);
  ASSERT_FALSE(got->error);
  const auto& w = got->vectorPath;
  ASSERT_GE(w.size(), 3u);
  EXPECT_TRUE(Near(w.front(), start));
  EXPECT_TRUE(Near(w.back(), end));
  for (size_t i = 0; i + 1 < w.size(); ++i) {
    EXPECT_TRUE(g.LineOfSight(w[i], w[i + 1])) << i;  // no leg crosses the wall
    EXPECT_FALSE(g.IsBlocked(w[i])) << i;
  }
  // Pulled tight: only the corners of the way round are left.
  EXPECT_LE(w.size(), 4u);

  // A newer request replaces one still pending; an off-grid end is an error.
  seeker.StartPath(start, {4.5f, 0, 4.5f});
  seeker.StartPath(start, {40, 0, 40});
  Step();
  ASSERT_EQ(calls, 2);
  EXPECT_TRUE(got->error);
  EXPECT_TRUE(got->vectorPath.empty());
}

TEST_F(PathingTest, AnUpdateInsideBoundsRereadsOnlyTheCellsTheyReach) {
  pathing::GridGraph& g = WalledGrid();
  auto* wall = engine::SceneObject::FindByName("wall");
  ASSERT_NE(wall, nullptr);
  const engine::Bounds before = wall->GetComponent<engine::BoxCollider>()->bounds();
  g.SetBlocked(4, 4, true);  // by hand, away from the wall

  // The wall moves to column 0: until an update reads a cell, it keeps what it had.
  wall->transform().SetPosition({0.5f, 0.5f, 2.0f});
  EXPECT_TRUE(g.IsBlocked({2.5f, 0, 1.5f}));
  EXPECT_FALSE(g.IsBlocked({0.5f, 0, 1.5f}));
  EXPECT_TRUE(g.UpdateGraphs(before));
  for (int row = 0; row < 4; ++row) {
    EXPECT_FALSE(g.IsBlocked({2.5f, 0, row + 0.5f})) << "freed where it stood, row " << row;
    EXPECT_FALSE(g.IsBlocked({0.5f, 0, row + 0.5f})) << "not read yet outside the bounds, row " << row;
  }
  EXPECT_TRUE(g.UpdateGraphs(wall->GetComponent<engine::BoxCollider>()->bounds()));
  for (int row = 0; row < 4; ++row) EXPECT_TRUE(g.IsBlocked({0.5f, 0, row + 0.5f})) << row;
  EXPECT_TRUE(g.IsBlocked({4.5f, 0, 4.5f})) << "a hand-set cell outside the bounds stays";

  // Bounds that miss the grid, or are not finite, change nothing.
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  for (const engine::Bounds& b : {engine::Bounds({40, 0, 40}, {2, 2, 2}), engine::Bounds({-40, 0, 2}, {2, 2, 2}),
                                  engine::Bounds({nan, 0, 2}, {1, 1, 1}), engine::Bounds({2, 0, 2}, {inf, 1, 1})}) {
    EXPECT_TRUE(g.UpdateGraphs(b)) << b.ToString();
    EXPECT_TRUE(g.IsBlocked({0.5f, 0, 0.5f})) << b.ToString();
    EXPECT_TRUE(g.IsBlocked({4.5f, 0, 4.5f})) << b.ToString();
  }

  // Bounds over the whole grid read every cell: the hand-set block goes, the wall stays.
  engine::DestroyNow(*wall->GetComponent<engine::BoxCollider>());
  EXPECT_TRUE(g.UpdateGraphs(engine::Bounds({2, 0, 2}, {1e30f, 1, 1e30f})));
  for (int row = 0; row < 5; ++row)
    for (int col = 0; col < 5; ++col) EXPECT_FALSE(g.IsBlocked({col + 0.5f, 0, row + 0.5f})) << col << "," << row;
}

TEST_F(PathingTest, WithoutAGraphPathsAreStraightAndAGraphGoesWithItsObject) {
  auto& walker = engine::SceneObject::Create("walker");
  auto& seeker = walker.AddComponent<pathing::Seeker>();
  PathPtr p = seeker.Plan({0, 0, 0}, {10, 0, 3});
  ASSERT_FALSE(p->error);
  EXPECT_EQ(p->vectorPath, (std::vector<Vector3>{{0, 0, 0}, {10, 0, 3}}));

  pathing::GridGraph& g = WalledGrid();
  EXPECT_EQ(pathing::GridGraph::Active(), &g);
  engine::DestroyNow(g.owner());  // what a scene switch does
  EXPECT_EQ(pathing::GridGraph::Active(), nullptr);

  // A seeker destroyed before its answer hears nothing.
  int calls = 0;
  seeker.StartPath({0, 0, 0}, {1, 0, 1}, [&](const PathPtr&) { ++calls; });
  engine::DestroyNow(walker);
  Step();
  EXPECT_EQ(calls, 0);

  // Scene files make the components by name.
  pathing::RegisterPathingTypes(world().types());
  auto& named = engine::SceneObject::Create("named");
  EXPECT_NE(dynamic_cast<pathing::FollowerAgent*>(named.AddComponentByName("pathing.FollowerAgent")), nullptr);

  auto& bad = engine::SceneObject::Create("bad").AddComponent<pathing::GridGraph>();
  bad.columns = 0;
  EXPECT_FALSE(bad.UpdateGraphs());
  EXPECT_TRUE(console().Has(engine::Channel::Error, "bad grid"));
  EXPECT_TRUE(bad.FindPath({0, 0, 0}, {1, 0, 1})->error);
}

TEST_F(PathingTest, TheAgentFollowsItsDestinationSetterAroundTheWall) {
  WalledGrid();
  auto& walker = engine::SceneObject::Create("walker");
  walker.transform().SetPosition({0.5f, 0, 0.5f});
  auto& agent = walker.AddComponent<pathing::FollowerAgent>();
  walker.AddComponent<pathing::Seeker>();
  walker.AddComponent<pathing::FunnelModifier>();
  auto& setter = walker.AddComponent<pathing::DestinationSetter>();
  auto& marker = engine::SceneObject::Create("marker");
  marker.transform().SetPosition({4.5f, 0, 0.5f});
  setter.target = &marker.transform();
  agent.maxSpeed = 3;
  agent.repathRate = 0.1f;
  agent.canMove = false;

  Step(3, 0.1f);
  EXPECT_TRUE(agent.hasPath());
  EXPECT_TRUE(Near(walker.transform().position(), {0.5f, 0, 0.5f}));  // planning only

  agent.canMove = true;
  float maxStep = 0;
  Vector3 last = walker.transform().position();
  const bool arrived = StepUntil(
      [&] {
        Vector3 now = walker.transform().position();
        maxStep = std::max(maxStep, (now - last).magnitude());
        last = now;
        EXPECT_FALSE(pathing::GridGraph::Active()->IsBlocked(now));
        return agent.reachedEndOfPath();
      },
      100, 0.1f);
  ASSERT_TRUE(arrived);
  EXPECT_LE(maxStep, 3 * 0.1f + 1e-4f);  // never faster than its top speed
  Vector3 off = walker.transform().position() - Vector3(4.5f, 0, 0.5f);
  off.y = 0;
  EXPECT_LE(off.magnitude(), agent.endReachedDistance + 1e-4f);

  // Moving the marker re-targets the agent; the old arrival no longer counts.
  marker.transform().SetPosition({0.5f, 0, 4.5f});
  Step(1, 0.1f);
  EXPECT_FALSE(agent.reachedEndOfPath());
  ASSERT_TRUE(StepUntil([&] { return agent.reachedEndOfPath(); }, 100, 0.1f));
  off = walker.transform().position() - Vector3(0.5f, 0, 4.5f);
  off.y = 0;
  EXPECT_LE(off.magnitude(), agent.endReachedDistance + 1e-4f);
}

}  // namespace
