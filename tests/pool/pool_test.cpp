/*
 * Tests spawn pools end to end against a live world: instances made ahead of time, handed out,
 * taken back, capped, culled and finally destroyed with their pool. The fixture builds one small
 * template with a child, and its helper registers that template in a pool named Markers. Tests
 * then compare counts, parents, active flags and the pool's log after each step. Object lifetime
 * is followed through engine references, because a plain pointer can't tell that its object is
 * gone.
 */
#include "platform_pool/pool.h"

#include <gtest/gtest.h>

#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine_testing/testing.h"

namespace {

using pool::PoolManager;
using pool::SpawnPool;

class PoolTest : public engine::testing::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    // The child hangs under the template's root so that a test can tell a whole copy from a bare
    // root object.
    marker = engine::TemplateAsset::Build("Marker", [](engine::SceneObject& root) {
      auto& child = engine::SceneObject::Create("dot");
      child.transform().SetParent(&root.transform(), false);
    });
  }
  std::shared_ptr<engine::TemplateAsset> marker;

  // The settings carry no name, yet the tests spawn by "Marker": a template pool without a name of
  // its own goes by its asset's name.
  SpawnPool& Pool(int preload, bool limit = false, int limitAmount = 0) {
    SpawnPool& p = PoolManager::Create("Markers");
    pool::TemplatePoolSettings s;
    s.asset = marker;
    s.preloadAmount = preload;
    s.limitInstances = limit;
    s.limitAmount = limitAmount;
    EXPECT_TRUE(p.CreateTemplatePool(s));
    return p;
  }
};

TEST_F(PoolTest, SpawnReusesPreloadedInstancesAndDespawnPutsThemBackInactive) {
  SpawnPool& p = Pool(2);
  ASSERT_EQ(p.despawnedCount("Marker"), 2);
  engine::Transform& group = p.group();
  ASSERT_EQ(group.childCount(), 2);
  engine::Transform* first = group.child(0);
  EXPECT_FALSE(first->owner().active());

  auto& parent = engine::SceneObject::Create("parent");
  engine::Transform* a = p.Spawn("Marker", &parent.transform());
  ASSERT_EQ(a, first);  // the preloaded instance, not a new one
  EXPECT_TRUE(a->owner().active());
  EXPECT_EQ(a->parent(), &parent.transform());
  EXPECT_NE(a->FindChild("dot"), nullptr);  // a whole copy of the template
  engine::Transform* b = p.Spawn("Marker");
  engine::Transform* c = p.Spawn("Marker");  // beyond the preload: made now
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(b->parent(), &group);
  EXPECT_EQ(p.spawnedCount("Marker"), 3);
  EXPECT_EQ(p.despawnedCount("Marker"), 0);

  EXPECT_TRUE(p.Despawn(a));
  EXPECT_FALSE(a->owner().active());
  EXPECT_EQ(a->parent(), &group);
  // Neither refused call may leave a line in the log, which is compared in full below.
  EXPECT_FALSE(p.Despawn(a));                    // returned already
  EXPECT_FALSE(p.Despawn(&parent.transform()));  // never ours
  EXPECT_EQ(p.Spawn("Marker", &parent.transform()), a);

  p.DespawnAll();
  EXPECT_EQ(p.spawnedCount("Marker"), 0);
  EXPECT_EQ(p.despawnedCount("Marker"), 3);
  EXPECT_EQ(p.Spawn("Unknown"), nullptr);
  // Eight lines: three spawns, the return of a, its second spawn, then three returns from
  // DespawnAll. The refused returns and the unknown name add nothing.
  EXPECT_EQ(p.log(), (std::vector<std::string>{"spawn Marker", "spawn Marker", "spawn Marker", "despawn Marker",
                                                "spawn Marker", "despawn Marker", "despawn Marker", "despawn Marker"}));
}

// A list scrolled for hours spawns and despawns without end: the log keeps only its latest lines.
TEST_F(PoolTest, TheLogKeepsOnlyItsLatestLines) {
  SpawnPool& p = Pool(1, false, 0);
  // 5000 rounds write 10000 lines. The bounds below let the pool drop up to half of its log at
  // once, as long as the newest lines stay in order.
  for (int i = 0; i < 5000; ++i) ASSERT_TRUE(p.Despawn(p.Spawn("Marker")));
  EXPECT_LE(p.log().size(), SpawnPool::kMaxLogLines);
  EXPECT_GE(p.log().size(), SpawnPool::kMaxLogLines / 2);
  EXPECT_EQ(p.log().back(), "despawn Marker");
  EXPECT_EQ(p.log()[p.log().size() - 2], "spawn Marker");
}

TEST_F(PoolTest, LimitsCullingAndBadTemplates) {
  SpawnPool& p = Pool(5, true, 2);
  EXPECT_EQ(p.despawnedCount("Marker"), 2);  // the preload stops at the limit
  EXPECT_NE(p.Spawn("Marker"), nullptr);
  EXPECT_NE(p.Spawn("Marker"), nullptr);
  EXPECT_EQ(p.Spawn("Marker"), nullptr);

  pool::TemplatePoolSettings cull;
  // A name of its own lets the same asset be pooled a second time beside "Marker".
  cull.name = "Culled";
  cull.asset = marker;
  cull.cullDespawned = true;
  cull.cullAbove = 1;
  ASSERT_TRUE(p.CreateTemplatePool(cull));
  engine::Transform* x = p.Spawn("Culled");
  engine::Transform* y = p.Spawn("Culled");
  // Taken while y is alive; the reference turns false once the object is destroyed, when y itself
  // may no longer be read.
  engine::Ref<engine::SceneObject> yObj(&y->owner());
  p.Despawn(x);
  p.Despawn(y);  // one waits already: this one goes
  EXPECT_EQ(p.despawnedCount("Culled"), 1);
  Step();
  EXPECT_FALSE(yObj);

  pool::TemplatePoolSettings none;
  none.name = "Nothing";
  EXPECT_FALSE(p.CreateTemplatePool(none));
  EXPECT_FALSE(p.CreateTemplatePool(cull));  // name taken
  EXPECT_TRUE(console().Has(engine::Channel::Error, "pooled already"));
}

TEST_F(PoolTest, TheRegistryKnowsPoolsByNameAndDestroyTakesEveryInstance) {
  SpawnPool& p = Pool(1);
  EXPECT_EQ(&PoolManager::Create("Markers"), &p);
  EXPECT_TRUE(PoolManager::Contains("Markers"));
  auto& elsewhere = engine::SceneObject::Create("elsewhere");
  // Spawned under a foreign parent, so destroying the group's hierarchy alone would not reach it.
  engine::Ref<engine::SceneObject> spawned(&p.Spawn("Marker", &elsewhere.transform())->owner());
  engine::Ref<engine::SceneObject> group(&p.owner());

  EXPECT_TRUE(PoolManager::Destroy("Markers"));
  EXPECT_FALSE(PoolManager::Contains("Markers"));
  EXPECT_FALSE(group);
  EXPECT_FALSE(spawned);  // taken back before the group went
  EXPECT_EQ(elsewhere.transform().childCount(), 0);
  EXPECT_FALSE(PoolManager::Destroy("Markers"));

  // A group object destroyed by other means leaves the registry too.
  pool::RegisterPoolTypes(world().types());
  SpawnPool& again = PoolManager::Create("Other");
  engine::DestroyNow(again.owner());
  EXPECT_FALSE(PoolManager::Contains("Other"));
}

}  // namespace
