#include "control_fixture.h"
#include "platform_pool/pool.h"

namespace entities_test {
namespace {

using engine::Vector3;
using E = GameEventTypes;

class PathFollowTest : public ControlFixture {
 protected:
  void SetUp() override {
    ControlFixture::SetUp();
    world().resources().Add("target/AStarTarget", engine::TemplateAsset::Build("marker", [](engine::SceneObject&) {}));
    GameEventManager::RegisterEvent(E::Teleporting, [](GameEventTypes, const engine::ValueList&) {});
  }

  static EntityAStarAutoMovement& Auto(BaseEntity& e) {
    return *static_cast<EntityAStarAutoMovement*>(e.movementController()->Mode(MovementMode::AStarAuto));
  }
  static EntityAStarMovement& Walk(BaseEntity& e) {
    return *static_cast<EntityAStarMovement*>(e.movementController()->Mode(MovementMode::AStar));
  }

  // A 10 x 10 grid of unit cells from the origin, with a wall in column 5 over rows 0 to 7.
  pathing::GridGraph& WalledGrid() {
    auto& g = engine::SceneObject::Create("graph").AddComponent<pathing::GridGraph>();
    g.columns = 10, g.rows = 10, g.cellSize = 1;
    EXPECT_TRUE(g.UpdateGraphs());
    for (int row = 0; row < 8; ++row) g.SetBlocked(5, row, true);
    return g;
  }

  // The markers of the AStar path display come from a template the test gives it.
  static void MarkerTemplate(MainPlayerPath& d) {
    pool::TemplatePoolSettings s;
    s.name = MainPlayerPath::POOL_NAME;
    s.asset = engine::TemplateAsset::Build("marker", [](engine::SceneObject&) {});
    s.preloadAmount = 10;
    ASSERT_TRUE(d.spawnPool()->CreateTemplatePool(s));
  }
};

TEST_F(PathFollowTest, AutoReachesAnEntityWithinItsSizeScalePlusThreeButNotBeforeTheStartDelay) {
  TestKind::model = Model([](engine::SceneObject& root) { root.AddComponent<engine::CapsuleCollider>().radius = 1; });
  struct Case {
    float distance;
    bool arrives;
  };
  const Case cases[] = {{4.0f, true}, {4.1f, false}};
  int64_t id = 10;
  for (const Case& c : cases) {
    auto& player = Player({MovementMode::AStarAuto, MovementMode::Run});
    TestKind& npc = ReadyEntity(Object(++id), {c.distance, 0, 0});
    ASSERT_FLOAT_EQ(npc.SizeScale(), 1);
    player.MoveTo(&npc);
    EntityAStarAutoMovement& m = Auto(player);
    EXPECT_FLOAT_EQ(m.reachTarget(), 4);
    m.agent()->canMove = false;  // hold the player where it stands
    Step(2, 0.0625f);
    EXPECT_EQ(Count(E::OnClickEntity), 0u) << c.distance;  // still planning
    EXPECT_FALSE(m.stopped());
    Step(1, 0.0625f);
    EXPECT_EQ(Count(E::OnClickEntity), c.arrives ? 1u : 0u) << c.distance;
    EXPECT_EQ(Count(E::RpgStopped), c.arrives ? 1u : 0u) << c.distance;
    if (c.arrives) {
      EXPECT_TRUE(m.stopped());
      EXPECT_FALSE(m.agent()->canMove);
      EXPECT_FALSE(m.agent()->canSearch);
      EXPECT_EQ(m.marker()->transform().position(), player.Position());  // the agent stops where it stands
      EXPECT_NEAR(player.transform().forward().x, 1, 1e-4);              // facing the entity
    }
    engine::DestroyNow(player.owner());
    engine::DestroyNow(npc.owner());
    EntityManager::RemoveAll();
    events.clear();
  }
}

TEST_F(PathFollowTest, AutoWalksToAPointAndArrivesWithTheFullArrival) {
  MountEffects();
  auto& player = Player({MovementMode::AStarAuto, MovementMode::Run});
  auto& controller = player.owner().AddComponent<MainPlayerController>();
  controller.Initialize(camera, &player);
  EntityAStarAutoMovement& m = Auto(player);
  ASSERT_NE(m.marker(), nullptr);
  EXPECT_EQ(m.marker()->name(), "AStarTarget");
  player.SetSwitchBubbleId(7);

  int arrived = 0;
  controller.PlayEffect({6, 0, 0});
  player.MoveTo(Vector3(6, 0, 0), [&] { ++arrived; });
  EXPECT_EQ(player.switchBubbleId(), 0);  // handed over with the move
  EXPECT_FALSE(player.GetNetObject()->GetProperty<bool>("IsSwitch", true));
  EXPECT_EQ(m.marker()->transform().position(), Vector3(6, 0, 0));
  ASSERT_TRUE(StepUntil([&] { return arrived > 0; }, 100));
  EXPECT_EQ(arrived, 1);
  EXPECT_EQ(Count(E::RpgStopped), 1u);
  EXPECT_LT((player.Position() - Vector3(6, 0, 0)).magnitude(), 0.25f);
  ASSERT_TRUE(controller.targetEffect()->IsLoaded());
  EXPECT_FALSE(controller.targetEffect()->Model->active());  // the destination marker is hidden
  Step(5);
  EXPECT_EQ(arrived, 1);

  // The controller's stop runs the whole arrival in this mode.
  player.MoveTo(Vector3(-6, 0, 0));
  Step(5);
  EXPECT_TRUE(m.agent()->canMove);
  player.movementController()->StopMove();
  EXPECT_EQ(Count(E::RpgStopped), 2u);
  EXPECT_FALSE(m.agent()->canMove);
  EXPECT_EQ(m.marker()->transform().position(), player.Position());
}

TEST_F(PathFollowTest, SetMainPlayerGivesAControllerThatWalksOnAGroundTapAndLocksOnRequest) {
  auto& player = Player({MovementMode::AStarAuto, MovementMode::Run});
  player.SetMainPlayer();
  auto* c = dynamic_cast<MainPlayerController*>(player.playerController());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->target(), &player);
  EXPECT_EQ(player.input(), c);
  Step(10);  // past the ground-tap interval

  engine::testing::InputScript in(world());
  in.After(0).TouchDown(0, Screen({6, 0, 0})).After(1).TouchUp(0);
  ASSERT_TRUE(StepUntil([&] { return Count(E::RpgStopped) > 0; }, 100));
  EXPECT_EQ(Count(E::OnClickFloor), 1u);
  EXPECT_LT((player.Position() - Vector3(6, 0, 0)).magnitude(), 0.25f);

  // A stop with the lock refuses input moves for a second; without it, input stays on.
  GameEventManager::RaiseEvent(E::RpgStopMove, {engine::Value(false)});
  EXPECT_TRUE(c->inputEnabled());
  player.MoveTo(Vector3(-6, 0, 0));
  Step(5);
  GameEventManager::RaiseEvent(E::RpgStopMove, {engine::Value(true)});
  EXPECT_FALSE(c->inputEnabled());
  EXPECT_FALSE(Auto(player).agent()->canMove) << "stopped";
  Step(3);
  in.After(0).TouchDown(0, Screen({0, 0, 6})).After(1).TouchUp(0);
  Step(3);
  EXPECT_EQ(Count(E::OnClickFloor), 1u) << "locked";
  Step(20, 0.0625f);
  EXPECT_TRUE(c->inputEnabled());
}

TEST_F(PathFollowTest, TeleportingMovesEntityAndMarkerWhileTheModeIsCurrent) {
  auto& player = Player({MovementMode::AStarAuto, MovementMode::Run});
  EntityAStarAutoMovement& m = Auto(player);
  engine::Ref<engine::SceneObject> marker(m.marker());
  GameEventManager::RaiseEvent(E::Teleporting, {engine::Value(Vector3(3, 0, 4))});
  EXPECT_EQ(player.Position(), Vector3(3, 0, 4));
  EXPECT_EQ(marker->transform().position(), Vector3(3, 0, 4));
  GameEventManager::RaiseEvent(E::Teleporting, {});                        // no position: ignored
  GameEventManager::RaiseEvent(E::Teleporting, {engine::Value("east")});  // not a position: ignored
  EXPECT_EQ(player.Position(), Vector3(3, 0, 4));

  // Left, the mode takes its marker and its handler with it.
  player.SetMovementMode(MovementMode::Run);
  Step();
  EXPECT_FALSE(marker);
  GameEventManager::RaiseEvent(E::Teleporting, {engine::Value(Vector3(9, 0, 9))});
  EXPECT_EQ(player.Position(), Vector3(3, 0, 4));

  // An entity that goes while the mode is current leaves no handler behind.
  player.SetMovementMode(MovementMode::AStarAuto);
  EntityManager::RemoveAll();
  engine::DestroyNow(player.owner());
  Step();
  GameEventManager::RaiseEvent(E::Teleporting, {engine::Value(Vector3(9, 0, 9))});
}

TEST_F(PathFollowTest, AStarWalksAroundTheWallShowingAndPassingItsMarkers) {
  pathing::GridGraph& g = WalledGrid();
  auto& player = Player({MovementMode::AStar, MovementMode::Run}, {2.5f, 0, 1.5f});
  EntityAStarMovement& m = Walk(player);
  ASSERT_NE(m.pathDisplay(), nullptr);
  MarkerTemplate(*m.pathDisplay());
  pool::SpawnPool* markers = m.pathDisplay()->spawnPool();

  int arrived = 0;
  player.MoveTo(Vector3(8.5f, 0, 1.5f), [&] { ++arrived; });
  EXPECT_EQ(m.path(), nullptr);  // the path arrives at the next frame
  Step();
  ASSERT_NE(m.path(), nullptr);
  const int drawn = markers->spawnedCount(MainPlayerPath::POOL_NAME);
  EXPECT_GT(drawn, 3);
  int least = drawn;
  ASSERT_TRUE(StepUntil(
      [&] {
        EXPECT_FALSE(g.IsBlocked(player.Position()));
        least = std::min(least, markers->spawnedCount(MainPlayerPath::POOL_NAME));
        return arrived > 0;
      },
      300));
  EXPECT_LT((player.Position() - Vector3(8.5f, 0, 1.5f)).magnitude(), 1e-3f);
  EXPECT_LT(least, drawn);  // passed markers went back one by one
  EXPECT_EQ(markers->spawnedCount(MainPlayerPath::POOL_NAME), 0);
  EXPECT_TRUE(m.stopped());

  // Leaving the mode takes the display away; entering again makes a new one.
  player.SetMovementMode(MovementMode::Run);
  EXPECT_FALSE(pool::PoolManager::Contains(MainPlayerPath::POOL_NAME));
  player.SetMovementMode(MovementMode::AStar);
  EXPECT_NE(m.pathDisplay(), nullptr);
}

TEST_F(PathFollowTest, AStarKeepsItsPathUntilANewOneArrivesAndStopsNearItsTarget) {
  WalledGrid();
  auto& player = Player({MovementMode::AStar, MovementMode::Run}, {1.5f, 0, 1.5f});
  EntityAStarMovement& m = Walk(player);
  player.MoveTo(Vector3(1.5f, 0, 9.5f));
  Step();
  const pathing::PathPtr first = m.path();
  ASSERT_NE(first, nullptr);
  player.MoveTo(Vector3(30, 0, 30));  // off the grid: fails
  EXPECT_EQ(m.path(), first);         // still followed while the request runs
  const Vector3 before = player.Position();
  Step();
  EXPECT_EQ(m.path(), first);
  EXPECT_NE(player.Position(), before);

  // A target within 3 units ends the walk with its event, before the path ends.
  TestKind& npc = ReadyEntity(Object(77), {4, 0, 9.5f});
  player.MoveTo(&npc);
  ASSERT_TRUE(StepUntil([&] { return Count(E::OnClickEntity) > 0; }, 300));
  Vector3 d = npc.Position() - player.Position();
  d.y = 0;
  EXPECT_LT(d.magnitude(), 3.0f);
  EXPECT_GT(d.magnitude(), 2.5f);  // stopped at once, not at the end of the path
  EXPECT_TRUE(m.stopped());
  EXPECT_EQ(m.pathDisplay()->pathTransformList().size(), 0u);
}

}  // namespace
}  // namespace entities_test
