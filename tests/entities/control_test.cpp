/*
 * Drives a main player's controller with direct calls and scripted touches, then checks the path
 * markers and the movement observer. Input reaches the controller either through its click methods
 * or through an InputScript, whose entries play out as Step advances frames, so they are queued
 * before the steps that use them. Results are read from the Run mode's destination, target and
 * reachDest, and from events that the base fixture collects. Those event counts add up over a
 * test, so later expectations build on earlier taps.
 */
#include "control_fixture.h"
#include "core/const_define.h"
#include "platform_pool/pool.h"

namespace entities_test {
namespace {

using engine::Vector3;
using E = GameEventTypes;

class ControlTest : public ControlFixture {
 protected:
  // SetMainPlayer comes first, and the controller is read after it. A null controller and one of
  // another type both fail the cast and throw, because GoogleTest's ASSERT macros cannot be used
  // in a function that returns a value.
  MainPlayerController& Controlled(PlayerEntity& player) {
    player.SetMainPlayer();
    auto* c = dynamic_cast<MainPlayerController*>(player.playerController());
    if (!c) throw std::runtime_error("no controller");
    return *c;
  }
  // The cast is unchecked, so the mode held under Run must be an EntityRunMovement.
  static EntityRunMovement& Run(BaseEntity& e) {
    return *static_cast<EntityRunMovement*>(e.movementController()->Mode(MovementMode::Run));
  }
};

TEST_F(ControlTest, GroundTapsWithinTwoTenthsOfASecondOfTheLastAreIgnored) {
  auto& player = Player({MovementMode::Run});
  auto& c = Controlled(player);
  struct Case {
    float wait;  // since the last handled ground tap
    bool handled;
  };
  // The row with exactly 0.2 is ignored, so a tap must come later than that to be handled.
  const Case cases[] = {{0.1f, false}, {0.2f, false}, {0.25f, true}};
  float x = 1;
  size_t handled = 0;
  for (const Case& k : cases) {
    // Half a second puts the first tap of each round outside the window, which is why it is
    // counted without a condition.
    Step(1, 0.5f);
    c.OnMouseClickDown(nullptr, {x, 0, 0});
    ++handled;
    x += 1;
    Step(1, k.wait);
    const Vector3 floor{x, 0, 0};
    c.OnMouseClickDown(nullptr, floor);
    // Adds 1 or 0. Over the three rounds the total goes 1, 2, 4.
    handled += k.handled;
    EXPECT_EQ(Count(E::OnClickFloor), handled) << "after " << k.wait;
    // An ignored tap leaves the destination of the round's first tap, one unit back. Round one
    // taps x = 1 and then 2 and stays at 1; round three taps 5 and then 6 and ends at 6.
    EXPECT_EQ(Run(player).destination, k.handled ? floor : Vector3(x - 1, 0, 0)) << "after " << k.wait;
    // PlayedEffects counts effects still in the active list, so this also relies on the earlier
    // click effects not having ended.
    EXPECT_EQ(PlayedEffects(MainPlayerController::kClickEffectId), static_cast<int>(handled)) << "after " << k.wait;
    x += 1;
  }
  // A tap that hits no floor still counts as a ground tap but moves nothing.
  Step(1, 0.25f);
  const Vector3 before = Run(player).destination;
  // invisiblePos is passed as the hit point to stand for no floor under the tap.
  c.OnMouseClickDown(nullptr, ConstDefine::invisiblePos);
  EXPECT_EQ(Count(E::OnClickFloor), handled + 1);
  EXPECT_EQ(Run(player).destination, before);
}

TEST_F(ControlTest, TouchesTapDragAndStop) {
  auto& player = Player({MovementMode::Run});
  auto& c = Controlled(player);
  Step(10);
  engine::testing::InputScript in(world());
  // A tap on the ground: the marker goes there and the player walks.
  in.After(0).TouchDown(0, Screen({5, 0, 0})).After(1).TouchUp(0);
  // The touch goes down in the first frame and up in the second, so two steps play the whole tap.
  Step(2);
  EXPECT_EQ(Count(E::OnClickFloor), 1u);
  EXPECT_NEAR(Run(player).destination.x, 5, 1e-3);
  ASSERT_NE(c.targetEffect(), nullptr);
  EXPECT_EQ(c.targetEffect()->EffectID, MainPlayerController::kTargetEffectId);
  EXPECT_TRUE(c.touchUsedUp());

  // Held without moving: nothing; dragged: re-targets every frame; lifted: a tap there too.
  player.StopMove();
  in.After(5).TouchDown(0, Screen({0, 0, 3})).After(6).TouchHold(0).After(7).TouchHold(0);
  Step(8);
  // The player was stopped before this touch, so reachDest would turn false if a still finger set
  // a new destination.
  EXPECT_TRUE(Run(player).reachDest);
  in.After(0).TouchMove(0, Screen({0, 0, 6})).After(1).TouchMove(0, Screen({0, 0, 8}));
  // Single steps let each drag position be checked before the next one replaces it.
  Step(1);
  EXPECT_NEAR(Run(player).destination.z, 6, 1e-3);
  Step(1);
  EXPECT_NEAR(Run(player).destination.z, 8, 1e-3);
  // Dragging moves the destination without raising the floor event; the lift below raises it.
  EXPECT_EQ(Count(E::OnClickFloor), 1u);
  in.After(0).TouchUp(0);
  Step(1);
  EXPECT_EQ(Count(E::OnClickFloor), 2u);

  // After StopMove the rest of the touch does nothing; the next touch works again.
  in.After(5).TouchDown(0, Screen({-4, 0, 0})).After(6).TouchMove(0, Screen({-6, 0, 0}));
  Step(7);
  EXPECT_NEAR(Run(player).destination.x, -6, 1e-3);
  // This is the controller's StopMove, not the player's used earlier: besides ending the walk, it
  // makes the controller ignore the touch still in progress.
  c.StopMove();
  EXPECT_TRUE(Run(player).reachDest);
  in.After(0).TouchMove(0, Screen({-9, 0, 0})).After(1).TouchUp(0);
  Step(2);
  EXPECT_TRUE(Run(player).reachDest);
  // The lift at the end of the cancelled touch raises no event either, so the count stays at 2.
  EXPECT_EQ(Count(E::OnClickFloor), 2u);
  in.After(5).TouchDown(0, Screen({3, 0, 3})).After(6).TouchUp(0);
  Step(7);
  EXPECT_EQ(Count(E::OnClickFloor), 3u);
}

TEST_F(ControlTest, TappingAnEntityWalksToItOnceWithinTwoTenthsOfASecond) {
  auto& player = Player({MovementMode::Run});
  auto& c = Controlled(player);
  TestKind& npc = Pickable(42, {6, 0, 0});
  // Checks the aim first, so a later failure cannot come from a screen point that misses the
  // entity.
  ASSERT_EQ(MainPlayerController::PickObject(Screen({6, 0.5f, 0})), &npc.owner());
  Step(10);
  engine::testing::InputScript in(world());
  in.After(0).TouchDown(0, Screen({6, 0.5f, 0})).After(1).TouchUp(0);
  Step(2);
  // No selection scale: no ring, but the event and the walk.
  EXPECT_EQ(c.selectRing(), nullptr);
  ASSERT_EQ(Count(E::RpgSelectEffect), 1u);
  EXPECT_EQ(events[E::RpgSelectEffect][0][1], engine::Value(true));
  EXPECT_EQ(Run(player).targetNpc.get(), &npc);
  EXPECT_EQ(Count(E::OnClickFloor), 0u);
  EXPECT_EQ(c.targetEffect(), nullptr);  // the destination marker is for the ground

  // A second tap 0.1 s later does not restart the walk; one 0.3 s later does.
  player.StopMove();
  Step(1, 0.1f);
  c.ClickObjectDown(&npc);
  // The select event is raised for the early tap too; the time window holds back just the walk, as
  // the null target shows.
  EXPECT_EQ(Count(E::RpgSelectEffect), 2u);
  EXPECT_EQ(Run(player).targetNpc.get(), nullptr);
  Step(1, 0.3f);
  c.ClickObjectDown(&npc);
  EXPECT_EQ(Run(player).targetNpc.get(), &npc);

  // A spot with a position: the walk's end reports the object.
  auto& spot = engine::SceneObject::Create("spot");
  spot.AddComponent<ArrayPos>().m_ObjectPos = {0, 0, 1};
  c.OnMouseClickDown(&spot, {});
  // The destination comes from the ArrayPos component, not from the zero hit point passed in.
  EXPECT_EQ(Run(player).destination, Vector3(0, 0, 1));
  // Without a main player, nothing.
  EntityManager::Instance()->SetMainPlayer(nullptr);
  // The main player is cleared in both places that hold it, the entity manager and the net object
  // manager's id.
  NetObjectManager::SetMainPlayerID(0);
  player.StopMove();
  c.ClickObjectDown(&npc);
  EXPECT_TRUE(Run(player).reachDest);
}

TEST_F(ControlTest, LockMoveIgnoresInputForOneSecondOfFrameTime) {
  auto& player = Player({MovementMode::Run});
  auto& c = Controlled(player);
  Step(5);
  c.LockMove();
  engine::testing::InputScript in(world());
  in.After(0).TouchDown(0, Screen({5, 0, 0})).After(1).TouchUp(0);
  // Two steps of 0.25 s bring the lock to 0.5 s, and the scripted tap plays out entirely inside
  // it.
  Step(2, 0.25f);
  EXPECT_FALSE(c.inputEnabled());
  EXPECT_EQ(Count(E::OnClickFloor), 0u);
  // Two more steps make the full second: 4 * 0.25 = 1.
  Step(2, 0.25f);
  EXPECT_TRUE(c.inputEnabled());  // back by itself
  in.After(0).TouchDown(0, Screen({5, 0, 0})).After(1).TouchUp(0);
  Step(2, 0.25f);
  // A count of 1 shows that the tap made during the lock was dropped, not kept and replayed.
  EXPECT_EQ(Count(E::OnClickFloor), 1u);
}

TEST_F(ControlTest, APinchInProgressGivesTheZoomStepAndItsEndZero) {
  auto& player = Player({MovementMode::Run});
  auto& c = Controlled(player);
  ASSERT_NE(c.pinch(), nullptr);
  engine::testing::InputScript in(world());
  in.After(0).TouchDown(0, {100, 100}).TouchDown(1, {200, 100});
  in.After(1).TouchMove(1, {220, 100});  // started: ignored
  in.After(2).TouchMove(1, {230, 100});  // in progress by 10
  in.After(3).TouchUp(1);
  // These steps cover the two touches and the first spread from 100 to 120, which starts the pinch
  // but gives no value yet.
  Step(2);
  EXPECT_FLOAT_EQ(MainPlayerController::PinchValue(), 0);
  Step(1);
  // The spread grows from 120 to 130 in this frame, and that change of 10 gives 0.3.
  EXPECT_FLOAT_EQ(MainPlayerController::PinchValue(), 0.3f);
  Step(1);
  EXPECT_FLOAT_EQ(MainPlayerController::PinchValue(), 0);
  // Destroyed, it leaves the recogniser without its handler.
  gestures::PinchRecognizer* pinch = c.pinch();
  // The recogniser pointer was taken beforehand because c may not be used after this call.
  engine::DestroyNow(c);
  EXPECT_EQ(pinch->listenerCount(), 0u);
}

class PathMarkerTest : public ControlFixture {
 protected:
  // A display with a marker template of its own (no effect bundle in these tests).
  MainPlayerPath& Display() {
    // Create returns null while a display exists, so a test calls Display once.
    MainPlayerPath* d = MainPlayerPath::Create();
    EXPECT_NE(d, nullptr);
    pool::TemplatePoolSettings s;
    s.name = MainPlayerPath::POOL_NAME;
    s.asset = engine::TemplateAsset::Build("marker", [](engine::SceneObject&) {});
    // Ten is more than any path here needs, and the despawned count checked later depends on it.
    s.preloadAmount = 10;
    EXPECT_TRUE(d->spawnPool()->CreateTemplatePool(s));
    return *d;
  }
  static pathing::PathPtr PathOf(std::vector<Vector3> points) {
    auto p = std::make_shared<pathing::Path>();
    p->vectorPath = std::move(points);
    return p;
  }
  // Reads where the spawned markers really stand, to be compared with the positions kept in
  // pathList.
  static std::vector<Vector3> MarkerPositions(const MainPlayerPath& d) {
    std::vector<Vector3> out;
    for (auto& t : d.pathTransformList()) out.push_back(t->localPosition());
    return out;
  }
  static void ExpectNear(const std::vector<Vector3>& got, const std::vector<Vector3>& want, const char* what) {
    // A size mismatch returns from this helper before the loop can index past the shorter list;
    // the calling test goes on.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i)
      EXPECT_LT((got[i] - want[i]).magnitude(), 1e-4f) << what << " point " << i;
  }
};

TEST_F(PathMarkerTest, MarkersAlongPathsMergeNearbyPointsAndEndAtTheLastWayPoint) {
  MainPlayerPath& d = Display();
  EXPECT_EQ(MainPlayerPath::Create(), nullptr);  // one display at a time
  EXPECT_EQ(d.owner().name(), "MainPlayerPool");
  struct Case {
    const char* what;
    std::vector<Vector3> path, markers;
  };
  // Markers stand 1.5 apart and the last way point closes the row: for 4.6 they are at 0, 1.5 and
  // 3, and the end takes the place of one at 4.5. Distance is measured flat, so (1.2, 5, 0) counts
  // as 1.2 away and gets no marker in between, although its full distance is above 5. At a flat
  // distance of 1.0 the start is dropped and the end alone remains.
  const Case cases[] = {
      {"straight 4.6", {{0, 0, 0}, {4.6f, 0, 0}}, {{0, 0, 0}, {1.5f, 0, 0}, {3, 0, 0}, {4.6f, 0, 0}}},
      {"one point", {{2, 0, 2}}, {{2, 0, 2}}},
      {"way points within 1.5", {{0, 0, 0}, {1.5f, 0, 0}, {1.5f, 0, 1.2f}}, {{0, 0, 0}, {1.5f, 0, 0}, {1.5f, 0, 1.2f}}},
      {"height is ignored", {{0, 0, 0}, {1.2f, 5, 0}}, {{0, 0, 0}, {1.2f, 5, 0}}},
      {"a start within 1.0 of the end merges", {{0, 0, 0}, {1, 5, 0}}, {{1, 5, 0}}},
  };
  // The same display is redrawn in each round, so the spawned count matches only if the previous
  // markers went back to the pool.
  for (const Case& c : cases) {
    d.DrawPoints(PathOf(c.path));
    ExpectNear(d.pathList(), c.markers, c.what);
    ExpectNear(MarkerPositions(d), c.markers, c.what);
    EXPECT_EQ(d.spawnPool()->spawnedCount(MainPlayerPath::POOL_NAME), static_cast<int32_t>(c.markers.size())) << c.what;
  }
  // A failed path changes nothing.
  auto failed = PathOf({{9, 0, 9}, {20, 0, 9}});
  failed->error = true;
  const std::vector<Vector3> before = d.pathList();
  d.DrawPoints(failed);
  EXPECT_EQ(d.pathList(), before);
}

TEST_F(PathMarkerTest, MarkersArePassedOneAFrameAndAllGoBackAtTheEnd) {
  MainPlayerPath& d = Display();
  d.DrawPoints(PathOf({{0, 0, 0}, {4.6f, 0, 0}}));
  pool::SpawnPool* pool = d.spawnPool();
  d.HideTheWay({0.25f, 0, 0});  // not within 0.2 yet
  EXPECT_EQ(d.pathTransformList().size(), 4u);
  // Exactly 0.2 from the marker counts as reached, while 0.25 did not.
  d.HideTheWay({0.2f, 0, 0});
  EXPECT_EQ(d.pathTransformList().size(), 3u);
  // This position is right on the marker at 3, but the next one in line is at 1.5, so nothing is
  // removed.
  d.HideTheWay({3, 0, 0});  // only the next marker is tested
  EXPECT_EQ(d.pathTransformList().size(), 3u);
  d.HideTheWay({1.5f, 0, 0});
  EXPECT_EQ(d.pathList().size(), 2u);
  EXPECT_EQ(pool->spawnedCount(MainPlayerPath::POOL_NAME), 2);
  d.DespawnAllBox();
  EXPECT_EQ(pool->spawnedCount(MainPlayerPath::POOL_NAME), 0);
  EXPECT_EQ(d.pathList().size(), 2u);  // the positions stay
  // Four markers were in use at most, so the ten preloaded ones were enough and all of them are
  // back.
  EXPECT_EQ(pool->despawnedCount(MainPlayerPath::POOL_NAME), 10);  // returned, never destroyed

  // Taken before Destory because d is gone afterwards; the Ref then tests false instead of
  // dangling.
  engine::Ref<engine::SceneObject> group(&d.owner());
  d.Destory();
  EXPECT_FALSE(pool::PoolManager::Contains(MainPlayerPath::POOL_NAME));
  EXPECT_FALSE(group);
  EXPECT_NE(MainPlayerPath::Create(), nullptr);  // a new display may be made now
}

TEST_F(ControlTest, TheMovementObserverSyncsOnModeChangesAndEveryInterval) {
  auto& player = Player({MovementMode::Run, MovementMode::Rush});
  auto& o = player.owner().AddComponent<MovementObserver>();
  Step(1, 0.05f);  // started
  Step(1, 0.05f);
  const int first = o.syncCount();
  EXPECT_EQ(first, 1);
  // 0.15 s after the first sync nothing is due; the next two steps bring it to 0.25 s, and by then
  // the second sync has happened.
  Step(3, 0.05f);
  EXPECT_EQ(o.syncCount(), 1);
  Step(2, 0.05f);  // the countdown drops below zero
  EXPECT_EQ(o.syncCount(), 2);
  player.SetMovementMode(MovementMode::Rush);
  Step(1, 0.05f);
  EXPECT_EQ(o.syncCount(), 3);  // at once
  EXPECT_EQ(o.varList().Count(), 0);

  // This object has no entity beside the observer, and the observer switches itself off.
  auto& bare = engine::SceneObject::Create("bare").AddComponent<MovementObserver>();
  Step();
  EXPECT_FALSE(bare.enabled());
}

}  // namespace
}  // namespace entities_test
