// Jobs run their batches once each, after what they wait for, on workers or at Complete(); ray
// batches cast against the colliders as they stood when scheduled.
#include <gtest/gtest.h>

#include <atomic>
#include <numeric>
#include <vector>

#include "engine/jobs.h"
#include "engine/physics.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/world.h"
#include "engine_testing/testing.h"

namespace {

using namespace engine;

// Runs each test once per worker count, which the parameter puts into the world's options. The
// tests schedule work that captures locals by reference, then finish it through Complete() or a
// frame step before reading results, so those locals must outlive the job. Ray batches are
// compared with direct casts made before the colliders move.
class JobsTest : public engine::testing::WorldFixture, public ::testing::WithParamInterface<int> {
 protected:
  void Configure(World::Options& o) override { o.jobWorkers = GetParam(); }
};

TEST_P(JobsTest, EveryIndexRunsOnceInBatchesThatNeverPassTheCount) {
  JobSystem& jobs = JobSystem::Of(world());
  EXPECT_EQ(jobs.workers(), GetParam());
  struct Case {
    int32_t count, batch;
  };
  // The odd cases are a batch larger than the count, a batch of 0, and counts of 0 and -5, which
  // must run nothing and still end up done.
  for (Case c : {Case{10, 3}, Case{1, 64}, Case{1000, 1}, Case{7, 0}, Case{0, 4}, Case{-5, 2}}) {
    // A negative count is raised to 0 first; cast straight to size_t it would ask for an enormous
    // vector.
    std::vector<std::atomic<int>> seen(static_cast<size_t>(std::max(c.count, 0)));
    std::atomic<int> biggest{0};
    JobToken t = jobs.Schedule(
        [&](int32_t b, int32_t e) {
          ASSERT_LE(e, std::max(c.count, 0));
          biggest = std::max(biggest.load(), e - b);
          for (int32_t i = b; i < e; ++i) seen[static_cast<size_t>(i)]++;
        },
        c.count, c.batch);
    t.Complete();
    EXPECT_TRUE(t.done());
    for (auto& s : seen) EXPECT_EQ(s.load(), 1);
    // A batch size of 0 is expected to act as 1. With count 10 and batch 3 no range may exceed 3,
    // so it takes at least four.
    EXPECT_LE(biggest.load(), std::max(c.batch, 1));
  }
}

TEST_P(JobsTest, AJobRunsAfterTheOneItWaitsFor) {
  JobSystem& jobs = JobSystem::Of(world());
  std::vector<int> data(256, 1);
  // first: doubles each; second: adds one (after the first); third: sums (after the second).
  JobToken first = jobs.Schedule([&](int32_t b, int32_t e) {
    for (int32_t i = b; i < e; ++i) data[static_cast<size_t>(i)] *= 2;
  }, 256, 16);
  // The last argument is the job to wait for. In the right order each value becomes 1 * 2 + 1 = 3;
  // the other way round it would be 4.
  JobToken second = jobs.Schedule([&](int32_t b, int32_t e) {
    for (int32_t i = b; i < e; ++i) data[static_cast<size_t>(i)] += 1;
  }, 256, 16, first);
  // Atomic because several batches may add to it at the same time.
  std::atomic<long> sum{0};
  JobToken third = jobs.Schedule([&](int32_t b, int32_t e) {
    for (int32_t i = b; i < e; ++i) sum += data[static_cast<size_t>(i)];
  }, 256, 64, second);
  // Only the last job is completed by hand; the ones it waits for must finish with it.
  third.Complete();
  EXPECT_EQ(sum.load(), 256 * 3);
  EXPECT_TRUE(first.done());
  // A token that stands for no job counts as done.
  EXPECT_TRUE(JobToken().done());
}

TEST_P(JobsTest, OpenJobsAreCompletedAtTheEndOfTheFrame) {
  std::atomic<int> ran{0};
  JobToken t = JobSystem::Of(world()).Schedule([&](int32_t b, int32_t e) { ran += e - b; }, 40, 8);
  // Nobody calls Complete() here, so the step itself has to finish all five batches of 8.
  Step();
  EXPECT_TRUE(t.done());
  EXPECT_EQ(ran.load(), 40);
}

TEST_P(JobsTest, RayCastsIgnoreMovesAfterScheduling) {
  auto& wall = SceneObject::Create("wall");
  wall.transform().SetPosition({0, 0, 10});
  wall.AddComponent<BoxCollider>().size = {20, 2, 1};  // behind every lane
  auto& ball = SceneObject::Create("ball");
  ball.transform().SetPosition({3, 0, 5});
  ball.AddComponent<SphereCollider>();
  auto& pill = SceneObject::Create("pill");
  // Stands in the lane x = -3, on its own layer, so that a mask can make rays pass through it to
  // the wall.
  pill.transform().SetPosition({-3, 0, 8});
  pill.SetLayer(8);
  pill.AddComponent<CapsuleCollider>();

  std::vector<RayBatch::Query> queries;
  for (int i = 0; i < 64; ++i) {
    const float x = static_cast<float>(i % 8) - 4;  // -4 .. 3
    // The first 32 queries take all layers; the other 32 repeat the same lanes with layer 8 masked
    // out.
    queries.push_back({Ray({x, 0, 0}, {0, 0, 1}), Physics::kInfinity, i < 32 ? -1 : ~(1 << 8)});
  }
  std::vector<std::optional<RayHit>> direct;
  // These casts are the reference answers and must be made before the colliders move.
  for (const auto& q : queries) direct.push_back(physics().CastRay(q.ray, q.maxDistance, q.layerMask));

  RayBatch batch(queries);
  JobToken t = batch.Schedule(JobSystem::Of(world()), 4);
  // Moved while the casts may be running: the batch still sees the old places.
  wall.transform().SetPosition({0, 0, 50});
  ball.transform().SetPosition({100, 0, 0});
  pill.transform().SetPosition({100, 0, 0});
  t.Complete();
  ASSERT_EQ(batch.hits().size(), direct.size());
  int hits = 0;
  for (size_t i = 0; i < direct.size(); ++i) {
    ASSERT_EQ(batch.hits()[i].has_value(), direct[i].has_value()) << i;
    if (!direct[i]) continue;
    ++hits;
    EXPECT_EQ(batch.hits()[i]->collider, direct[i]->collider) << i;
    EXPECT_EQ(batch.hits()[i]->distance, direct[i]->distance) << i;
    EXPECT_EQ(batch.hits()[i]->point, direct[i]->point) << i;
  }
  // The wall spans x from -10 to 10 behind all eight lanes, so no ray misses. Without this count,
  // a scene where nothing was hit would also pass the loop.
  EXPECT_EQ(hits, 64);
  // The capsule on layer 8 is hit only by the queries that take it.
  EXPECT_EQ(batch.hits()[1]->collider, pill.GetComponent<CapsuleCollider>());
  // Query 33 is in the same lane as query 1, since 33 % 8 = 1, but its mask leaves out layer 8, so
  // it reaches the wall.
  EXPECT_NE(batch.hits()[33]->collider, pill.GetComponent<CapsuleCollider>());
  // A new schedule takes new snapshots.
  RayBatch after(queries);
  after.Schedule(JobSystem::Of(world())).Complete();
  // Query 4 runs along x = 0, where only the wall stands. Its centre is now at z = 50 and it is 1
  // thick, so the near face is at 49.5.
  EXPECT_EQ(after.hits()[4]->distance, 49.5f);
}

// With 0 workers there is no other thread to take the batches, so the same expectations must hold
// when the calling thread runs them; with 4 they may run in parallel.
INSTANTIATE_TEST_SUITE_P(Workers, JobsTest, ::testing::Values(0, 4),
                         [](const ::testing::TestParamInfo<int>& i) { return std::to_string(i.param) + "Workers"; });

}  // namespace
