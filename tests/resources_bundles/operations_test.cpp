// Load operations: completion order and frame, callbacks, release, waiting on dependencies and
// on the sweep, scenes from bundles, and the component that gives references back.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/scene_object.h"
#include "fixture.h"

namespace resources_test {
namespace {

using Tolvane::LoadState;

// Steps a test world frame by frame and watches load operations pass through their states,
// checking when they finish and what they leave behind. The fixture packs ui/login, which depends
// on shader/mfm, and ui/other, which stands alone. Tests raise a latency where they must catch an
// operation or the sweep midway, and bound their waiting so that a stuck operation fails instead
// of hanging. Waiter is a component whose routine awaits an operation and notes the frame in which
// it resumed.
class Waiter : public engine::Component {
  ENGINE_COMPONENT(Waiter, "Test.Waiter", engine::Component)

 public:
  engine::Routine Wait(std::shared_ptr<Tolvane::LoadOperation> op) {
    co_await op;
    resumedAt = static_cast<int64_t>(engine::World::Current().frameCount());
  }
  // Signed, so that -1 can mean "not resumed yet" without clashing with a real frame number.
  int64_t resumedAt = -1;
};

class OperationTest : public ManagerTest {
 protected:
  // The base fixture is set up first, then the package that the tests share is started. A test
  // that needs other contents must call Deinitialize before its own Start.
  void SetUp() override {
    ManagerTest::SetUp();
    Start({Manifest({{"ui/login", "", {"shader/mfm"}}, {"shader/mfm", "", {}}, {"ui/other", "", {}}}),
           Text("ui/login", "login"), Text("shader/mfm", "mfm"), Text("ui/other", "other")});
  }
  uint64_t Frame() { return world().frameCount(); }
};

TEST_F(OperationTest, TwoOperationsForOneAssetFinishTogetherInCreationOrder) {
  std::vector<std::pair<char, uint64_t>> calls;
  engine::AssetPtr first, second;
  auto a = ResourceManager::LoadAssetAsync("ui/login", AssetKind::Text, [&](engine::AssetPtr p) {
    calls.push_back({'a', Frame()});
    first = p;
  });
  auto b = ResourceManager::LoadAssetAsync("ui/login", AssetKind::Text, [&](engine::AssetPtr p) {
    calls.push_back({'b', Frame()});
    second = p;
  });
  // Checked before the first step: a caller can rely on its callback not running before
  // LoadAssetAsync has returned.
  EXPECT_TRUE(calls.empty()) << "callbacks never run inside the call";
  ASSERT_TRUE(StepUntil([&] { return a->IsAllDone() && b->IsAllDone(); }, 10));
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].first, 'a');
  EXPECT_EQ(calls[1].first, 'b');
  // Equal frame numbers show that both operations finished within one step, and the order of the
  // entries shows that the older one went first.
  EXPECT_EQ(calls[0].second, calls[1].second);
  EXPECT_EQ(TextOf(first), "login");
  EXPECT_EQ(first, second);
  EXPECT_EQ(ResourceManager::GetLoadingOperationCount(), 0);
}

TEST_F(OperationTest, AThrowingCallbackIsLoggedOnceAndTheNextOperationStillSteps) {
  bool ran = false;
  auto a = ResourceManager::LoadAssetAsync("ui/login", AssetKind::Text, [](engine::AssetPtr) { throw std::runtime_error("boom"); });
  // Created after the throwing operation, so it would be skipped in that step if the exception
  // escaped the loop over the operations.
  auto b = ResourceManager::LoadAssetAsync("ui/other", AssetKind::Text, [&](engine::AssetPtr) { ran = true; });
  ASSERT_TRUE(StepUntil([&] { return ran; }, 10));
  // The extra steps would log the exception again if the failed callback were kept and retried;
  // the count must stay at 1.
  Step(2);
  EXPECT_EQ(console().Count(Channel::Exception), 1) << console().Dump();
  EXPECT_TRUE(console().Has(Channel::Exception, "boom"));
  EXPECT_TRUE(a->IsAllDone());
  EXPECT_EQ(ResourceManager::GetLoadingOperationCount(), 0);
}

TEST_F(OperationTest, AReleasedOperationWhoseRecordWasCollectedFinishesEmpty) {
  // Holds the operation in WaitMainAsset long enough to release it while its asset is still
  // loading.
  world().bundles().latency.asset = 5;
  auto op = ResourceManager::LoadAssetAsync("ui/login", AssetKind::Text);
  ASSERT_TRUE(StepUntil([&] { return op->State() == LoadState::WaitMainAsset; }, 10));
  // The release has to come before the collection, since a bundle that an operation still
  // references would keep its record.
  op->Unload();
  ResourceManager::GC();
  EXPECT_FALSE(ResourceManager::IsRecorded("ui/login"));
  // One step must be enough although the asset latency has not run out: the operation notices that
  // its record is gone and ends without an asset.
  Step();
  EXPECT_TRUE(op->IsAllDone());
  EXPECT_FALSE(op->GetAsset());
  EXPECT_EQ(ResourceManager::GetLoadingOperationCount(), 0);
  // An operation left behind would delay the sweep, so a sweep that starts in the next step shows
  // that none remains.
  ResourceManager::UnloadUnusedAssets();
  Step();
  EXPECT_TRUE(ResourceManager::IsUnloadingUnusedAssets()) << "the sweep is no longer held up";
}

TEST_F(OperationTest, AnOperationWaitsForUnrecordedDependenciesAndAFailedOneCounts) {
  // Recorded synchronously while its dependency failed: the failed dependency is not recorded.
  fs::remove(dataDir() / "main.pkg");
  ResourceManager::Deinitialize();
  Start({Manifest({{"ui/login", "", {"shader/mfm"}}, {"shader/mfm", "", {}}}), Text("ui/login", "login")});
  // A synchronous load succeeds in spite of the failed dependency and records only ui/login, which
  // produces the half-recorded state this test needs.
  ASSERT_TRUE(ResourceManager::LoadAsset("ui/login", AssetKind::Text));
  ASSERT_FALSE(ResourceManager::IsRecorded("shader/mfm"));
  auto op = ResourceManager::LoadAssetAsync("ui/login", AssetKind::Text);
  // With no record for shader/mfm, neither success nor failure is known, so the operation must
  // still be waiting after four steps.
  Step(4);
  EXPECT_EQ(op->State(), LoadState::WaitAssetBundle);
  // The asynchronous request fails too, but it leaves a record. A dependency recorded as failed
  // counts as settled, so the waiting operation goes on and delivers "login".
  auto dep = ResourceManager::LoadAssetAsync("shader/mfm", AssetKind::Text);  // fails: recorded as failed
  EXPECT_TRUE(ResourceManager::IsRecorded("shader/mfm"));
  ASSERT_TRUE(StepUntil([&] { return op->IsAllDone(); }, 10));
  EXPECT_EQ(TextOf(op->GetAsset()), "login");
  EXPECT_TRUE(dep->IsAllDone());
  EXPECT_FALSE(dep->GetAsset());
}

TEST_F(OperationTest, TheSweepWaitsForOperationsAndHoldsBackNewRequests) {
  // Stretches the sweep over several steps so that a request can be made while it runs.
  world().bundles().latency.sweep = 3;
  auto op = ResourceManager::LoadAssetAsync("ui/other", AssetKind::Text);
  // Requested while an operation is pending, so it may only be noted for now; the loop checks in
  // each round that the sweep has not begun.
  ResourceManager::UnloadUnusedAssets();
  while (!op->IsAllDone()) {
    EXPECT_FALSE(ResourceManager::IsUnloadingUnusedAssets());
    Step();
    // Ends the loop with a failure if the operation never finishes.
    ASSERT_LT(Frame(), 20u);
  }
  EXPECT_TRUE(ResourceManager::IsUnloadingUnusedAssets()) << "starts in the first step with no operation left";

  auto waiting = ResourceManager::LoadAssetAsync("ui/other", AssetKind::Text);
  Step();
  EXPECT_TRUE(ResourceManager::IsUnloadingUnusedAssets());
  EXPECT_EQ(waiting->State(), LoadState::WaitAssetBundle) << "no request while the sweep runs";
  ASSERT_TRUE(StepUntil([] { return !ResourceManager::IsUnloadingUnusedAssets(); }, 10));
  ASSERT_TRUE(StepUntil([&] { return waiting->IsAllDone(); }, 10));
  EXPECT_EQ(TextOf(waiting->GetAsset()), "other");
}

TEST_F(OperationTest, AfterACollectionANewOperationLoadsAgain) {
  auto op = ResourceManager::LoadAssetAsync("ui/other", AssetKind::Text);
  ASSERT_TRUE(StepUntil([&] { return op->IsAllDone(); }, 10));
  // The old handle is kept for comparison: the later load must yield a different object, not the
  // one loaded before the collection.
  engine::AssetPtr before = op->GetAsset();
  op->Unload();
  ResourceManager::GC();
  auto again = ResourceManager::LoadAssetAsync("ui/other", AssetKind::Text);
  ASSERT_TRUE(StepUntil([&] { return again->IsAllDone(); }, 10));
  ASSERT_TRUE(again->GetAsset());
  EXPECT_NE(again->GetAsset(), before);
}

TEST_F(OperationTest, AReleasedOperationIsCountedUntilItFinishesAndNeverCallsBack) {
  bool called = false;
  auto op = ResourceManager::LoadAssetAsync("ui/other", AssetKind::Text, [&](engine::AssetPtr) { called = true; });
  // Released before any step. The operation stops counting as active at once but stays among the
  // loading ones until it finishes, which is why the two counters differ below.
  op->Unload();
  EXPECT_EQ(ResourceManager::GetLoadingOperationCount(), 1);
  EXPECT_EQ(ResourceManager::ActiveAsyncLoadOperationsCount(), 0);
  ASSERT_TRUE(StepUntil([&] { return op->IsAllDone(); }, 10));
  EXPECT_EQ(ResourceManager::GetLoadingOperationCount(), 0);
  EXPECT_FALSE(called);
}

TEST_F(OperationTest, AnOperationMadeInACallbackForACachedAssetFinishesInTheSameStep) {
  // Declared outside the callbacks, because the outer one assigns it and the test reads it after
  // both have run.
  std::shared_ptr<Tolvane::LoadAssetOperation> inner;
  uint64_t outerAt = 0, innerAt = 0;
  auto outer = ResourceManager::LoadAssetAsync("ui/other", AssetKind::Text, [&](engine::AssetPtr) {
    outerAt = Frame();
    // The bundle and asset are already loaded here, so the new operation has nothing to wait for.
    // It joins while operations are being stepped and must still be reached in that same step.
    inner = ResourceManager::LoadAssetAsync("ui/other", AssetKind::Text, [&](engine::AssetPtr) { innerAt = Frame(); });
  });
  ASSERT_TRUE(StepUntil([&] { return innerAt != 0; }, 10));
  EXPECT_EQ(innerAt, outerAt);
  EXPECT_EQ(inner->GetAsset(), outer->GetAsset());
}

TEST_F(OperationTest, KindTestsAndOperationsMadeFinished) {
  auto op = ResourceManager::LoadAssetAsync("ui/other", AssetKind::Text);
  ASSERT_TRUE(StepUntil([&] { return op->IsAllDone(); }, 10));
  EXPECT_TRUE(op->GetAsset<engine::TextAsset>());
  // Asking for the wrong type yields an empty result instead of a wrongly typed pointer.
  EXPECT_FALSE(op->GetAsset<engine::TemplateAsset>());
  auto wrongKind = ResourceManager::LoadAssetAsync("ui/other", AssetKind::Template);
  ASSERT_TRUE(StepUntil([&] { return wrongKind->IsAllDone(); }, 10));
  EXPECT_FALSE(wrongKind->GetAsset()) << "the bundle lacks it with that kind";

  // An operation built directly from an asset is finished from the start, so MoveNext has no work
  // left and returns false.
  Tolvane::LoadAssetOperation made(op->GetAsset(), "ui/other");
  EXPECT_FALSE(made.MoveNext());
  EXPECT_EQ(made.State(), LoadState::AllDone);
  EXPECT_EQ(made.DebugName(), "ui/other");
}

TEST_F(OperationTest, ASceneLoadsFromItsBundleWithProgress) {
  const char* scene = R"({"format":"engine-scene/1","kind":"scene","objects":[{"id":1,"name":"LobbyRoot"}]})";
  fs::path extra = Package("scenes.pkg", {{"assets/scenes/game/lobby",
                                           AsText(engine::BundleWriter("assets/scenes/game/lobby")
                                                      .AddScene("assets/scenes/game/lobby.scene", scene)
                                                      .Finish())}});
  // The scene lives in a second package mounted beside the main one, so the bundles from SetUp
  // stay available for the last part of this test.
  ASSERT_TRUE(ResourceManager::Mount(extra.string(), 0, 0, ""));
  engine::SceneObject::Create("Old");
  auto& waiter = engine::SceneObject::Create("Waiter").AddComponent<Waiter>();
  // Loading with false replaces the current scene and destroys "Old". The waiter must persist, or
  // its routine would be gone before the operation finished.
  engine::MarkPersistent(waiter.owner());
  bool called = false;
  auto op = ResourceManager::LoadLevelAsync("assets/scenes/game/lobby", false, [&](engine::AssetPtr p) {
    called = true;
    // A scene operation delivers no asset even when it succeeds, so callers cannot use an empty
    // argument as a sign of failure.
    EXPECT_FALSE(p);
  });
  waiter.StartRoutine(waiter.Wait(op));
  EXPECT_FLOAT_EQ(op->progress(), 0.0f);
  ASSERT_TRUE(StepUntil([&] { return op->IsAllDone(); }, 10));
  EXPECT_FLOAT_EQ(op->progress(), 1.0f);
  EXPECT_TRUE(called);
  // The active scene is named after the last part of its path without the extension: lobby.scene
  // becomes "lobby".
  EXPECT_EQ(world().scenes().active().name(), "lobby");
  EXPECT_TRUE(engine::SceneObject::FindByName("LobbyRoot"));
  EXPECT_FALSE(engine::SceneObject::FindByName("Old"));
  EXPECT_TRUE(engine::SceneObject::FindByName("ResourceManager")) << "the manager's object persists";
  // StepUntil returns once the operation is done, so equal frames mean that the routine resumed in
  // the very step that finished it.
  EXPECT_EQ(waiter.resumedAt, static_cast<int64_t>(Frame()));
  EXPECT_TRUE(op->SceneStarted());

  auto none = ResourceManager::LoadLevelAsync("ui/other", true);  // a bundle without a scene
  ASSERT_TRUE(StepUntil([&] { return none->IsAllDone(); }, 10));
  EXPECT_TRUE(console().Has(Channel::Error, "holds no scene"));
  // IsAllDone is true for both scene operations; SceneStarted is what tells a loaded scene from a
  // finished failure.
  EXPECT_FALSE(none->SceneStarted()) << "finished without bringing a scene";
}

TEST_F(OperationTest, LoadedObjGivesBackOnceAndRunsItsHook) {
  // Sets up one synchronous reference and one operation, the two things that a LoadedObj can give
  // back.
  ResourceManager::LoadAsset("ui/other", AssetKind::Text);
  auto op = ResourceManager::LoadAssetAsync("ui/login", AssetKind::Text);
  int hooks = 0;
  auto& holder = engine::SceneObject::Create("holder").AddComponent<LoadedObj>();
  holder.abName = "ui/other";
  holder.op = op;
  holder.onDestroy = [&] { ++hooks; };
  // Has neither a bundle name nor an operation. Its hook must run all the same, and nothing may be
  // released on its behalf, which would log "not loaded".
  auto& bare = engine::SceneObject::Create("bare").AddComponent<LoadedObj>();
  bare.onDestroy = [&] { ++hooks; };
  engine::Destroy(holder.owner());
  engine::Destroy(bare.owner());
  // The checks come after a step, which gives the two Destroy calls time to take effect.
  Step();
  EXPECT_EQ(hooks, 2);
  EXPECT_EQ(ResourceManager::SyncReferenceCount("ui/other"), 0);
  EXPECT_EQ(ResourceManager::ActiveAsyncLoadOperationsCount(), 0);
  EXPECT_FALSE(console().Has(Channel::Error, "not loaded")) << console().Dump();
}

}  // namespace
}  // namespace resources_test
