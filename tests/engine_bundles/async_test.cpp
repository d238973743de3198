// Asynchronous opens and loads: the completion frame and phase, progress, early reads, held
// completions and the sweep.
#include <gtest/gtest.h>

#include "fixture.h"

namespace bundles_test {
namespace {

using engine::AssetKind;
using engine::Phase;

// Drives asynchronous opens, loads and sweeps by stepping the fixture's world a frame at a time
// and checking the requests between steps. Frame and phase are recorded here from inside a done
// callback, because a reading taken after Step returns could not show when the callback ran.
struct Completion {
  uint64_t frame = 0;
  Phase phase = Phase::Idle;
};

TEST_F(BundleTest, OpenCompletesAtPhaseOneAfterItsLatencyWithProgress) {
  // Two frames of latency make a halfway point visible: progress reads 0 at the request, 0.5 after
  // one step and 1 after two.
  bundles().latency.bundle = 2;
  Step();
  const uint64_t start = world().frameCount();
  auto req = bundles().OpenBytesAsync(Sample().Finish());
  Completion seen;
  // The callback captures locals by reference, so it has to run before the test body ends; the two
  // steps below see to that.
  req->OnDone([&](engine::AsyncOp&) { seen = {world().frameCount(), world().phase()}; });
  EXPECT_FALSE(req->done());
  EXPECT_FLOAT_EQ(req->progress(), 0.0f);
  EXPECT_FALSE(bundles().Find("config/sample")) << "nothing is opened before completion";
  Step();
  EXPECT_FALSE(req->done());
  EXPECT_FLOAT_EQ(req->progress(), 0.5f);
  Step();
  EXPECT_TRUE(req->done());
  EXPECT_FLOAT_EQ(req->progress(), 1.0f);
  EXPECT_EQ(seen.frame, start + 2);
  EXPECT_EQ(seen.phase, Phase::Async);
  ASSERT_TRUE(req->bundle());
  EXPECT_EQ(bundles().Find("config/sample"), req->bundle());
}

TEST_F(BundleTest, ReadingAResultEarlyCompletesItAtOnce) {
  auto req = bundles().OpenBytesAsync(Sample().Finish());
  ASSERT_FALSE(req->done());
  // Asking for the bundle finishes the request without a step, so the done flag turns true
  // although no frame has passed.
  auto b = req->bundle();
  EXPECT_TRUE(req->done());
  ASSERT_TRUE(b);
  auto asset = b->LoadAsync("building", AssetKind::Text);
  EXPECT_FALSE(asset->done());
  auto text = asset->asset<engine::TextAsset>();
  EXPECT_TRUE(asset->done());
  ASSERT_TRUE(text);
  EXPECT_EQ(text->text(), "wall=3");
  Step(2);  // nothing completes twice
  EXPECT_EQ(asset->asset(), text);
}

TEST_F(BundleTest, AssetRequestsCompleteInCreationOrderWithTheSameObject) {
  auto b = bundles().OpenBytes(Sample().Finish());
  ASSERT_TRUE(b);
  std::vector<int> order;
  auto first = b->LoadAsync("building", AssetKind::Text);
  // A load that finds nothing still completes and still calls back in its turn; only its asset is
  // null.
  auto missing = b->LoadAsync("nothing");
  auto second = b->LoadAsync("Config/Building.txt");
  first->OnDone([&](engine::AsyncOp&) { order.push_back(1); });
  missing->OnDone([&](engine::AsyncOp&) { order.push_back(2); });
  second->OnDone([&](engine::AsyncOp&) { order.push_back(3); });
  Step();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(first->asset());
  EXPECT_EQ(first->asset(), second->asset());
  EXPECT_FALSE(missing->asset());
}

TEST_F(BundleTest, HeldCompletionsWaitUntilReleased) {
  auto before = bundles().OpenBytesAsync(Sample().Finish());  // scheduled before the hold
  bundles().HoldCompletions(true);
  auto sweep = bundles().SweepUnused();
  // Five frames is well past the point where both would have finished, so only the hold can be
  // keeping them open.
  Step(5);
  EXPECT_FALSE(before->done());
  EXPECT_FALSE(sweep->done());
  EXPECT_EQ(bundles().sweepCount(), 0);
  bundles().HoldCompletions(false);
  Step();
  EXPECT_TRUE(before->done());
  EXPECT_TRUE(sweep->done());
  EXPECT_EQ(bundles().sweepCount(), 1);
}

TEST_F(BundleTest, TheSweepDropsOnlyAssetsNothingHolds) {
  auto b = bundles().OpenBytes(Sample().Finish());
  ASSERT_TRUE(b);
  auto held = b->Load("building");
  // Only the id is kept; the pointer is a temporary, so nothing in the test holds the banner when
  // the sweep runs.
  int32_t droppedId = b->Load("banner")->instanceId();
  auto sweep = bundles().SweepUnused();
  Step();
  ASSERT_TRUE(sweep->done());
  EXPECT_EQ(b->Load("building"), held);
  // Loading again after the sweep builds a new object, seen by its different id, while the held
  // text above comes back as the same object.
  EXPECT_NE(b->Load("banner")->instanceId(), droppedId);
}

}  // namespace
}  // namespace bundles_test
