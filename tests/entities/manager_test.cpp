/*
 * Drives the entity registry through its static calls and through game events, against a scene
 * row, a scene and net objects built by the tests. The first group creates the main player and
 * checks which stored position wins, what creation writes back to the scene, and when it makes
 * nothing. The second works with several entities at once: selection markers, searches,
 * event-driven clearing, and a swap of the installed services. The registry takes a single main
 * player, so a test that creates one again empties it first.
 */
#include "core/current.h"
#include "fixture.h"
#include "fx/effect_manager.h"
#include "tables/td_scene.h"

namespace entities_test {
namespace {

using engine::Vector3;

// A walk-around stage: scene row with born position (1, 0, 1), orientation 90, area 3, fall
// guard -5; the main player (id 500) of the test kind in scene 0.
class MainPlayerTest : public EntityFixture {
 protected:
  // The row's Id and the player's StageId are both 12, so a saved position beginning with 12
  // belongs to this stage and one beginning with 13 does not.
  void SetUp() override {
    EntityFixture::SetUp();
    TestKind::model = nullptr;
    TestKind::loadFrames = 0;
    Pellon::TDScene::Init init;
    init.Id = 12;
    init.BornPos = "1,0,1";
    init.Orientation = 90;
    init.Area = 3;
    init.PosProtect = -5;
    auto row = std::make_shared<Pellon::TDScene>(init);
    EntityManager::Instance()->SetSceneData(row);
    scene0 = std::make_shared<NetScene>(0);
    NetObjectManager::AddScene(0, scene0);
    player = Object(500);
    player->SetProperty("StageId", engine::Value(int32_t{12}));
    NetObjectManager::AddSceneObject(0, player);
    NetObjectManager::SetMainPlayerID(500);
  }
  // Looks the player up after the call, so the result is null when nothing was made. A main player
  // still registered would be returned instead of a new one.
  BaseEntity* Created() {
    EntityManager::Instance()->CreateMainPlayer();
    return EntityManager::GetEntity(500);
  }
  std::shared_ptr<NetScene> scene0;
  NetObjectPtr player;
};

TEST_F(MainPlayerTest, PositionRules) {
  struct Case {
    const char* what;
    const char* rpgPosition;
    const char* fortress;
    const char* mainPos;
    Vector3 pos;
    int32_t group;  // -1: not set
  };
  // The fortress row fills every source and lands on 7,0,7, so that text outranks the others; a
  // fortress text of 0 counts as unset, and the main player text then gives 8,0,8. The saved text
  // 12_(1.0, 2.0, 3.0)_4 holds stage 12, position 1,2,3 and group 4. With 13 in front the position
  // is refused but group 4 is still written. In the fall guard row the height -9 is under the
  // limit -5, so the born position replaces it.
  const Case cases[] = {
      {"born position", "", "", "", {1, 0, 1}, -1},
      {"saved, same stage", "12_(1.0, 2.0, 3.0)_4", "", "", {1, 2, 3}, 4},
      {"saved, other stage", "13_(1.0, 2.0, 3.0)_4", "", "", {1, 0, 1}, 4},
      {"two pieces", "12_1,2,3", "", "", {1, 2, 3}, 3},
      {"stage only", "12", "", "", {1, 0, 1}, -1},
      {"fortress wins", "12_1,2,3", "7,0,7", "8,0,8", {7, 0, 7}, 9},
      {"main player position", "", "0", "(8.0, 0.0, 8.0)", {8, 0, 8}, -1},
      {"fall guard", "12_1,-9,3", "", "", {1, 0, 1}, 3},
  };
  for (const Case& c : cases) {
    // Creation does nothing while a main player is registered, so without this later cases would
    // check the first case's entity.
    EntityManager::RemoveAll();
    player->SetProperty("RpgPosition", engine::Value(std::string(c.rpgPosition)));
    player->SetProperty("SceneGroup", engine::Value(int32_t{-1}));
    scene0->SetProperty("FortressPos", engine::Value(std::string(c.fortress)));
    scene0->SetProperty("MainPlayerPos", engine::Value(std::string(c.mainPos)));
    scene0->SetProperty("Orientation", engine::Value(int32_t{0}));
    // Set in every case, yet 9 is expected only in the fortress row: the scene's group is taken
    // together with the fortress position.
    scene0->SetProperty("SceneGroup", engine::Value(int32_t{9}));
    BaseEntity* e = Created();
    ASSERT_NE(e, nullptr) << c.what;
    EXPECT_EQ(e->Position(), c.pos) << c.what;
    EXPECT_EQ(player->GetProperty<int32_t>("SceneGroup", 0), c.group) << c.what;
  }
}

TEST_F(MainPlayerTest, FortressPositionIsUsedOnceWithItsOrientation) {
  scene0->SetProperty("FortressPos", engine::Value(std::string("7,0,7")));
  // The scene's 0 differs from the row's 90, so the facing tells which was used: 90 would give a
  // forward x near 0.
  scene0->SetProperty("Orientation", engine::Value(int32_t{0}));
  scene0->SetProperty("MainPlayerPos", engine::Value(std::string("8,0,8")));
  BaseEntity* e = Created();
  EXPECT_EQ(e->Position(), Vector3(7, 0, 7));
  EXPECT_NEAR(e->Forward().x, 1, 1e-5);  // angle 0 faces +x
  // The used text is overwritten with 0, which the next creation reads as no fortress position.
  EXPECT_EQ(scene0->GetProperty<std::string>("FortressPos", ""), "0");
  EntityManager::RemoveAll();
  EXPECT_EQ(Created()->Position(), Vector3(8, 0, 8));  // every entry while it stays set
  EntityManager::RemoveAll();
  EXPECT_EQ(Created()->Position(), Vector3(8, 0, 8));
  // A second call with a main player in place makes nothing.
  EntityManager::Instance()->CreateMainPlayer();
  EXPECT_EQ(EntityManager::EntityCount(), 1u);
}

TEST_F(MainPlayerTest, NoSceneRowOrNoBoundClassMakesNothing) {
  EntityManager::Instance()->SetSceneData(nullptr);
  EXPECT_EQ(Created(), nullptr);
  // A default row gets past the check for a missing one, so this second failure comes from config
  // id 999, which has no class bound.
  auto row = std::make_shared<Pellon::TDScene>();
  EntityManager::Instance()->SetSceneData(row);
  player->SetConfigID(999);
  EXPECT_EQ(Created(), nullptr);
  EXPECT_TRUE(console().Has(engine::Channel::Error, "Create entity failed. object id: 500 , config id: 999"));
  EXPECT_EQ(engine::SceneObject::FindByName("Test.TestKind"), nullptr);  // nothing left behind
}

struct FakeSwitch final : ISceneSwitch {
  std::vector<int32_t> started;
  int32_t stageScene = 0;
  void StartLevel(int32_t id) override { started.push_back(id); }
  void OnLogout() override {}
  bool IsStageRpg() const override { return true; }
  int32_t SceneType() const override { return 0; }
  void LoadStage(int32_t) override {}
  int32_t DefaultStageSceneId() const override { return stageScene; }
};

TEST_F(MainPlayerTest, StageCreationTakesTheSceneRowAndEnterSceneMakesThePlayer) {
  FakeSwitch scenes;
  // The services keep the address of this local object, so the port is cleared at the end, before
  // the object goes.
  EntityServices::Ensure().SetSceneSwitch(&scenes);
  EntityManager::Instance()->SetSceneData(nullptr);
  scenes.stageScene = 77;  // no such row
  GameEventManager::RaiseEvent(GameEventTypes::EntityStageCreate, {});
  EXPECT_TRUE(scenes.started.empty());
  EXPECT_EQ(EntityManager::Instance()->sceneData(), nullptr);
  Pellon::TDScene::Init row;
  row.Id = 12;
  row.BornPos = "4,0,4";
  Pellon::TDSceneTable::AddRow(row);
  scenes.stageScene = 12;
  GameEventManager::RaiseEvent(GameEventTypes::EntityStageCreate, {});
  EXPECT_EQ(scenes.started, std::vector<int32_t>{12});
  // The stage event only chose the row and started the level; the player is made here, at that
  // row's born position.
  GameEventManager::RaiseEvent(GameEventTypes::EnterScene, {});
  ASSERT_NE(EntityManager::GetEntity(500), nullptr);
  EXPECT_EQ(EntityManager::GetEntity(500)->Position(), Vector3(4, 0, 4));
  Pellon::TDSceneTable::Clear();
  EntityServices::Ensure().SetSceneSwitch(nullptr);
}

class SearchTest : public EntityFixture {};

TEST_F(SearchTest, SelectingAnEntityHidesItsMarkerUntilAnotherIsSelected) {
  MountEffects();
  TestKind::model = Model([](engine::SceneObject& root) { root.AddComponent<engine::CapsuleCollider>(); });
  TestKind::loadFrames = 0;
  auto a = Object(1), b = Object(2);
  for (auto& o : {a, b}) {
    o->SetProperty("ModelName", engine::Value(std::string("m")));
    o->SetProperty("Selection", engine::Value(int32_t{1}));
  }
  auto& first = ReadyEntity(a);
  auto& second = ReadyEntity(b);
  ASSERT_NE(first.selectEffect(), nullptr);
  // Loading takes frames and the marker's Model, used below, comes with it, so both markers are
  // waited for.
  ASSERT_TRUE(StepUntil([&] { return first.selectEffect()->IsLoaded() && second.selectEffect()->IsLoaded(); }, 30));
  ASSERT_TRUE(first.selectEffect()->Model);
  GameEventManager::RaiseEvent(GameEventTypes::RpgSelectEffect, {engine::Value(&first), engine::Value(0)});
  EXPECT_FALSE(first.selectEffect()->Model->active());
  GameEventManager::RaiseEvent(GameEventTypes::RpgSelectEffect, {engine::Value(&second)});  // one argument: ignored
  EXPECT_FALSE(first.selectEffect()->Model->active());
  GameEventManager::RaiseEvent(GameEventTypes::RpgSelectEffect, {engine::Value(&second), engine::Value(0)});
  EXPECT_TRUE(first.selectEffect()->Model->active());
  EXPECT_FALSE(second.selectEffect()->Model->active());
  EntityManager::CancelSelectEffect();
  EXPECT_TRUE(second.selectEffect()->Model->active());
}

TEST_F(SearchTest, FindEntitiesInMapOrderWithALimit) {
  TestKind::model = nullptr;
  TestKind::loadFrames = 0;
  // Results come back by id, 1, 3, 5, 7, 9, whatever the order of creation here. Ids 5, 9 and 7
  // are the three big ones.
  for (int64_t id : {5, 3, 9, 1, 7}) {
    auto o = Object(id);
    o->SetProperty("NpcId", engine::Value(static_cast<int32_t>(id * 10)));
    o->SetProperty("Kind", engine::Value(std::string(id > 4 ? "big" : "small")));
    ReadyEntity(o);
  }
  auto all = [](BaseEntity&) { return true; };
  std::vector<TestKind*> found;
  // A limit of 0 means no limit; with 2 the search below ends after ids 1 and 3.
  EXPECT_EQ(EntityManager::FindEntities<TestKind>(found, all, 0), 5);
  ASSERT_EQ(found.size(), 5u);
  EXPECT_EQ(found[0]->ID(), 1);
  EXPECT_EQ(found[4]->ID(), 9);
  found.clear();
  EXPECT_EQ(EntityManager::FindEntities<TestKind>(found, all, 2), 2);
  EXPECT_EQ(found[1]->ID(), 3);
  EXPECT_EQ(EntityManager::FindEntitiesByConfigID<TestKind>(nullptr, kKindConfig, 0), 0);
  EXPECT_EQ(EntityManager::FindEntityByConfigID<TestKind>(kKindConfig)->ID(), 1);
  EXPECT_EQ(EntityManager::GetEntityByNpcId<TestKind>(70)->ID(), 7);
  EXPECT_EQ(EntityManager::GetEntityList<TestKind>("Kind", "big").size(), 3u);
  // The predicate accepts everything, so the null comes from the type: none of these entities is a
  // PlayerEntity.
  EXPECT_EQ(EntityManager::FindEntity<PlayerEntity>(all), nullptr);
  // A restart keeps the entities.
  GameEventManager::RaiseEvent(GameEventTypes::GameRestart, {});
  EXPECT_EQ(EntityManager::EntityCount(), 5u);
  GameEventManager::RaiseEvent(GameEventTypes::ExitScene, {});
  EXPECT_EQ(EntityManager::EntityCount(), 0u);
}

// The registry and the scene layer's port belong to the services installed for the thread: a
// second set sees none of the first's entities or port, and the first's come back with it.
TEST_F(SearchTest, EntitiesAndPortsBelongToTheInstalledServices) {
  TestKind::loadFrames = 0;
  ReadyEntity(Object(1));
  struct NoScenes final : ISceneSwitch {
    void StartLevel(int32_t) override {}
    void OnLogout() override {}
    bool IsStageRpg() const override { return false; }
    int32_t SceneType() const override { return 3; }
    void LoadStage(int32_t) override {}
  } scenes;
  EntityServices::Ensure().SetSceneSwitch(&scenes);
  {
    // Declared before the scope, so the scope ends first and the outer services are back before
    // this set is destroyed.
    EntityServices other;
    Tolvane::CurrentScope<EntityServices> scope(other);
    EXPECT_EQ(EntityManager::EntityCount(), 0u);
    EXPECT_EQ(EntityManager::GetEntity(1), nullptr);
    EXPECT_EQ(EntityManager::sceneSwitch(), nullptr);
    auto& second = ReadyEntity(Object(2));
    EXPECT_EQ(other.entities().size(), 1u);
    EntityManager::RemoveEntity(second.ID());
    EXPECT_TRUE(other.entities().empty());
  }
  EXPECT_EQ(EntityManager::EntityCount(), 1u);
  EXPECT_NE(EntityManager::GetEntity(1), nullptr);
  EXPECT_EQ(EntityManager::sceneSwitch(), &scenes);
  EntityServices::Ensure().SetSceneSwitch(nullptr);
}

}  // namespace
}  // namespace entities_test
