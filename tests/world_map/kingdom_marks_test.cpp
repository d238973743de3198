// March lines over the kingdom grid's heights, the pooled gathering flags and the relocation
// preview's markers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/render.h"
#include "engine/transform.h"
#include "engine_testing/testing.h"
#include "world/grid_util.h"
#include "world/kingdom_marks.h"
#include "world/list_pool.h"
#include "world/map_data.h"

namespace world_map_test {
namespace {

using engine::Vector3;
using Tolvane::KingdomArmyLineUtil;

// Tests that derive from this one start with the map's types registered in the world's type
// registry. No grid is installed by the set-up, so a test that reads heights calls InstallSlope
// itself.
class KingdomMarksTest : public engine::testing::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    Tolvane::RegisterWorldMapTypes(world().types());
  }
  // A 10 x 10 grid of cell size 1 whose height is the column number, but flat (2) in row 5.
  static void InstallSlope() {
    // Row 5 breaks the slope on purpose: a line along z = 5.5 crosses level cells, while a line in
    // another row climbs by one for each column. Cell (3, 0) gives 3, cell (3, 5) gives 2.
    auto config = std::make_shared<Tolvane::MapConfigSo>();
    config->mapGSize = {10, 10};
    config->gridSize = 1;
    config->floorHeight = 0;
    auto block = std::make_shared<Tolvane::MapBlockInfoSo>();
    block->Reset(10, 10, 1);
    block->heightList.assign(100, 0);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x) block->SetHeight(x, y, y == 5 ? 2.0f : static_cast<float>(x));
    // Config and block map go in together. The three null arguments leave the other data sets out,
    // which the height look-ups in these tests do without.
    Tolvane::GridUtil::Install(config, block, nullptr, nullptr, nullptr);
  }
};

// Each point's share is its distance along the line divided by the whole length. For (0,0,0),
// (3,0,0), (3,0,4) the segments are 3 and 4, so the total is 7 and the middle point gets 3/7. With
// fewer than two points there is no segment, and the result is an empty list rather than a single
// 0.
TEST_F(KingdomMarksTest, PercentagesShareTheLength) {
  struct Case {
    std::vector<Vector3> points;
    float total;
    std::vector<float> shares;
  } const cases[] = {
      {{{0, 0, 0}, {3, 0, 0}, {3, 0, 4}}, 7, {0, 3.0f / 7, 1}},
      {{{1, 1, 1}}, 0, {}},
      {{}, 0, {}},
      // Nothing to share: no 0 / 0, the line still ends at 1.
      {{{2, 0, 2}, {2, 0, 2}, {2, 0, 2}}, 0, {0, 0, 1}},
  };
  // The vector starts with stale values and is carried from case to case, so the size check also
  // proves that each call replaces the old contents. Without that, the one-point case would still
  // hold three shares.
  std::vector<float> shares = {9, 9};
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(KingdomArmyLineUtil::CalcPercentages(c.points, shares), c.total);
    ASSERT_EQ(shares.size(), c.shares.size());
    for (size_t i = 0; i < shares.size(); ++i) EXPECT_FLOAT_EQ(shares[i], c.shares[i]) << i;
  }
}

// CalcPath rewrites the points in place: it puts each on the terrain plus the offset and adds
// samples one unit apart where the height changes. On a 3.5 unit segment the samples are at 1 and
// 2. The one at 3 is left out because just half a unit remains to the end, which stands in column
// 3 and so gets 3 + 0.25.
TEST_F(KingdomMarksTest, PathFollowsTheHeights) {
  InstallSlope();
  KingdomArmyLineUtil::SetOffsetY(0.25f);
  const float o = 0.25f;
  struct Case {
    const char* what;
    std::vector<Vector3> in;
    std::vector<Vector3> out;
  } const cases[] = {
      {"empty", {}, {}},
      {"one point is not lifted", {{3, 7, 3}}, {{3, 7, 3}}},
      {"a short segment adds only its end", {{0, 0, 0.5f}, {1.5f, 0, 0.5f}}, {{0, o, 0.5f}, {1.5f, 1 + o, 0.5f}}},
      {"3.5 units: samples at 1 and 2, not 3",
       {{0, 0, 0.5f}, {3.5f, 0, 0.5f}},
       {{0, o, 0.5f}, {1, 1 + o, 0.5f}, {2, 2 + o, 0.5f}, {3.5f, 3 + o, 0.5f}}},
      {"flat samples are dropped", {{0, 0, 5.5f}, {6, 0, 5.5f}}, {{0, 2 + o, 5.5f}, {6, 2 + o, 5.5f}}},
      {"equal points give the same lifted point twice",
       {{2, 0, 1}, {2, 0, 1}},
       {{2, 2 + o, 1}, {2, 2 + o, 1}}},
      // Outside the grid the floor is the height.
      {"beyond the edge", {{12, 0, 1}, {16, 0, 1}}, {{12, o, 1}, {16, o, 1}}},
  };
  for (const Case& c : cases) {
    // A copy is taken because the call changes its argument and the table is const.
    std::vector<Vector3> points = c.in;
    KingdomArmyLineUtil::CalcPath(points);
    EXPECT_EQ(points, c.out) << c.what;
  }
  // A point at infinity or NaN takes no samples and ends.
  std::vector<Vector3> far = {{0, 0, 1}, {std::numeric_limits<float>::infinity(), 0, 1}, {std::nanf(""), 0, 1}};
  KingdomArmyLineUtil::CalcPath(far);
  // Only the count is compared: a NaN coordinate is unequal even to itself, so comparing the
  // points would fail whatever the call did.
  EXPECT_EQ(far.size(), 3u);
  // The work list went back to the pool.
  EXPECT_EQ(Tolvane::TerrainMap1::ListPool<Vector3>::Instance().countActive(), 0);
}

class KingdomFlagTest : public KingdomMarksTest {
 protected:
  // Builds the flag component inside a template and returns the one in the instantiated copy, not
  // the one the lambda fills in. The template and the root are kept in the fixture, so tests can
  // reach the root later to destroy it. With withEnemy false the enemy prefab stays unset.
  Tolvane::KingdomFlagUtil& Make(bool withEnemy = true) {
    auto tmpl = engine::TemplateAsset::Build("flags", [&](engine::SceneObject& root) {
      auto& util = root.AddComponent<Tolvane::KingdomFlagUtil>();
      auto& poolRoot = engine::SceneObject::Create("pool");
      poolRoot.transform().SetParent(&root.transform());
      util.PoolRoot = poolRoot;
      auto kind = [&](const char* name) -> engine::SceneObject& {
        auto& o = engine::SceneObject::Create(name);
        o.transform().SetParent(&root.transform());
        // The prefabs are hidden, and a spawned clone takes over that state, so a caller has to
        // activate the flag it receives.
        o.SetActive(false);
        return o;
      };
      util.ICollectPrefab = kind("mine");
      util.AllyCollectPrefab = kind("ally");
      if (withEnemy) util.EnemyCollectPrefab = kind("enemy");
    });
    tmpl_ = tmpl;
    root_ = engine::Instantiate(*tmpl->root());
    return *root_->GetComponent<Tolvane::KingdomFlagUtil>();
  }
  std::shared_ptr<engine::TemplateAsset> tmpl_;
  engine::Ref<engine::SceneObject> root_;
};

// Follows a flag through spawn, return and reuse. Kind 55 gives clones of "mine". Returned flags
// wait in a queue for their kind, and a spawn takes from that queue before it clones.
TEST_F(KingdomFlagTest, FlagsAreReusedPerKind) {
  auto& util = Make();
  EXPECT_EQ(Tolvane::KingdomFlagUtil::Instance(), &util);
  engine::SceneObject* pool = util.PoolRoot.get();
  engine::SceneObject* a = util.SpawnFlag(55);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->name(), "mine");
  EXPECT_FALSE(a->active());  // the template's own visibility
  EXPECT_EQ(a->transform().parent(), &pool->transform());
  // The flag is shown and moved out of the pool first, so that the return has both a visibility
  // and a parent to put back.
  a->SetActive(true);
  a->transform().SetParent(nullptr);

  util.UnSpawnFlag(a, 55);
  // If the second return queued the flag again, two later spawns would hand the same object to two
  // owners.
  util.UnSpawnFlag(a, 55);  // twice: still one waiting
  EXPECT_EQ(util.idleCount(55), 1u);
  EXPECT_FALSE(a->active());
  EXPECT_EQ(a->transform().parent(), &pool->transform());
  EXPECT_EQ(util.SpawnFlag(55), a);
  EXPECT_NE(util.SpawnFlag(55), a);  // the queue is empty again: a new clone

  // Another kind's queue is its own; a non-flag kind is hidden but never handed out again.
  engine::SceneObject* b = util.SpawnFlag(53);
  // The kind passed on return picks the queue, not the kind the flag was spawned with. Under 7
  // there is no queue, so b is out of circulation and the next spawn of 53 has to clone.
  util.UnSpawnFlag(b, 7);
  EXPECT_EQ(util.idleCount(53), 0u);
  EXPECT_NE(util.SpawnFlag(53), b);
  EXPECT_EQ(util.SpawnFlag(7), nullptr);
  EXPECT_TRUE(console().Has(engine::Channel::Warning, "flag kind 7 is none of"));
  // Two clones of kind 55 and two of kind 53. The reuse of a and the refused kind 7 add nothing,
  // while b still counts although it is in no queue.
  EXPECT_EQ(util.allFlag().size(), 4u);

  // A waiting flag destroyed elsewhere is skipped, not handed out.
  engine::SceneObject* c = util.SpawnFlag(53);
  util.UnSpawnFlag(c, 53);
  // The object goes at once while its entry still waits in the queue, so the next spawn meets a
  // dead reference and has to go past it.
  engine::DestroyNow(*c);
  engine::SceneObject* d = util.SpawnFlag(53);
  ASSERT_NE(d, nullptr);
  EXPECT_NE(d, c);
}

TEST_F(KingdomFlagTest, MissingTemplateAndTeardown) {
  auto& util = Make(false);
  EXPECT_EQ(util.SpawnFlag(54), nullptr);
  EXPECT_EQ(util.SpawnFlag(54), nullptr);
  int missing = 0;
  for (const std::string& t : console().Texts(engine::Channel::Warning))
    missing += t.find("no template for the flag kind EnemyCollect") != std::string::npos;
  // Two spawns failed but the warning appears once, so a missing template doesn't fill the console
  // when flags are requested repeatedly.
  EXPECT_EQ(missing, 1);
  std::vector<engine::Ref<engine::SceneObject>> made = {engine::Ref<engine::SceneObject>(util.SpawnFlag(55)),
                                                        engine::Ref<engine::SceneObject>(util.SpawnFlag(53))};
  // Destroying the root takes its children along anyway. This flag is no longer one of them, so it
  // can go only if the component destroys the flags it made.
  made[1]->transform().SetParent(nullptr);  // out in the scene, not under the root
  engine::Destroy(*root_);
  // Destroy is carried out during the step, so the checks have to come after it.
  Step();
  EXPECT_EQ(Tolvane::KingdomFlagUtil::Instance(), nullptr);
  for (auto& f : made) EXPECT_FALSE(f) << "every flag goes with the component";
}

// The template cell itself becomes the first marker and is moved from (4, 4, 4) to the origin.
// Larger sizes add markers, and smaller ones hide the surplus without removing it.
TEST_F(KingdomMarksTest, MigrateMarkersAreLaidOutAndReused) {
  auto tmpl = engine::TemplateAsset::Build("migrate", [](engine::SceneObject& root) {
    auto& grids = root.AddComponent<Tolvane::KingdomMigrateGrids>();
    auto& marker = engine::SceneObject::Create("cell");
    marker.transform().SetParent(&root.transform());
    marker.transform().SetLocalPosition({4, 4, 4});
    marker.AddComponent<engine::MeshRenderer>();
    grids.m_Grid = marker;
  });
  auto root = engine::Instantiate(*tmpl->root());
  auto& grids = *root->GetComponent<Tolvane::KingdomMigrateGrids>();
  ASSERT_EQ(grids.markers().size(), 1u);
  EXPECT_EQ(grids.markers()[0]->transform().localPosition(), Vector3(0, 0, 0));

  // Positions are collected in list order, so the comparisons fix the order of the cells as well:
  // x runs fastest, then z.
  auto shown = [&] {
    std::vector<Vector3> out;
    for (const auto& m : grids.markers())
      if (m->active()) out.push_back(m->transform().localPosition());
    return out;
  };
  const std::vector<Vector3> three = {{-1, 0, -1}, {0, 0, -1}, {1, 0, -1}, {-1, 0, 0}, {0, 0, 0},
                                      {1, 0, 0},   {-1, 0, 1}, {0, 0, 1},  {1, 0, 1}};
  grids.SetGridSize(3);
  EXPECT_EQ(shown(), three);
  std::vector<engine::SceneObject*> first;
  for (const auto& m : grids.markers()) first.push_back(m.get());
  grids.SetGridSize(2);
  // The square is centred on the origin, with offsets running from -(n - 1) / 2 in steps of 1.
  // Size 3 gives -1, 0, 1 and size 2 gives -0.5, 0.5.
  EXPECT_EQ(shown(), (std::vector<Vector3>{{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}}));
  EXPECT_EQ(grids.markers().size(), 9u);
  for (int bad : {0, -3, 100000}) {
    grids.SetGridSize(bad);
    // A refused size leaves the last good layout in place, here the four cells of size 2.
    EXPECT_EQ(shown().size(), 4u) << bad;
  }
  EXPECT_TRUE(console().Has(engine::Channel::Error, "grid size 100000 is above 256"));
  grids.SetGridSize(3);
  EXPECT_EQ(shown(), three);
  for (size_t k = 0; k < first.size(); ++k) EXPECT_EQ(grids.markers()[k].get(), first[k]) << "markers are reused";

  // One value per marker the array covers; the rest keep theirs.
  const int32_t id = engine::ShaderIds::Of("_IsValid");
  // Returns -1 when the marker's property block has no such value, which tells "not set" apart
  // from a stored 0.
  auto valid = [&](size_t k) {
    engine::MaterialPropertyBlock b;
    grids.markers()[k]->GetComponent<engine::Renderer>()->GetPropertyBlock(b);
    return b.Has(id) ? b.GetInt(id) : -1;
  };
  grids.SetData({true, false, true});
  EXPECT_EQ((std::vector<int>{valid(0), valid(1), valid(2), valid(3)}), (std::vector<int>{1, 0, 1, -1}));
  // Twenty values for nine markers: the surplus is ignored, and marker 3, which had no value
  // before, now gets one.
  grids.SetData(std::vector<bool>(20, false));
  for (size_t k = 0; k < 9; ++k) EXPECT_EQ(valid(k), 0) << k;
}

}  // namespace
}  // namespace world_map_test
