// Stage view mirroring without a server: stage indices, "Show" changes, the model data of air
// walls and drops, and last acts held back, replayed at OnCloseLoading and ended by the scripts.
#include "core/mvc/facade.h"
#include "core/mvc/mediator.h"
#include "kinds_fixture.h"

namespace entities_test {
namespace {

using E = GameEventTypes;
using Mevric::Patterns::Facade;

// Counts the last acts the entities ask the scripts to play.
class ActWatcher final : public Mevric::Patterns::Mediator {
 public:
  ActWatcher() { m_Notifications = {"RpgSelfFuncActEvent"}; }
  // The notification's content is ignored, so the count tells how many acts were asked for, not
  // for which object.
  void HandleNotification(const Mevric::INotificationPtr&) override { ++acts; }
  int acts = 0;
};

class StageViewTest : public KindsFixture {
 protected:
  // The view is registered under id 1 before CreateView is raised, because the event carries only
  // that number and the view has to be found by it.
  void SetUp() override {
    KindsFixture::SetUp();
    ServerEngineDataManager::BindEntityType(2001, EntityClasses::NpcEntity);
    view = NetView::Create(1, 8);
    NetObjectManager::AddView(view);
    GameEventManager::RaiseEvent(E::CreateView, {engine::Value(1)});
    facade = std::make_shared<Facade>();
    facade->Init("StageTest");
    facade->RegisterMediator("acts", watcher);
  }

  // Adds one stage description under `index`; a refused add fails the test. The id doubles as the
  // x position, so id 17 must later show up as an entity at x 17.
  std::shared_ptr<BaseStage> Stage(const std::string& index, int32_t funcType, int32_t id, bool lastAct = false) {
    auto s = std::make_shared<BaseStage>();
    s->funcType = funcType;
    s->id = id;
    s->modelName = "stone";
    s->pos = engine::Vector3(static_cast<float>(id), 0, 1);
    if (lastAct) s->actFuncDataGroup.actFuncDataList.emplace_back().funcActType = 3;
    EXPECT_TRUE(stages.Add(index, s));
    return s;
  }
  // Sets each property before AddViewObject, so the mirror meets a complete object and a `show` of
  // 1 gives an entity at once. The stage id is the id under which tests look the entity up.
  NetObjectPtr ViewObject(int32_t slot, int64_t stageId, const std::string& index, int32_t show,
                          int32_t config = 2001) {
    auto o = std::make_shared<NetObject>(stageId, 0);
    o->SetViewID(1);
    o->SetProperty("StageNpcObj", engine::Value(stageId));
    o->SetProperty("StageIndex", engine::Value(index));
    o->SetProperty("StageConfigId", engine::Value(config));
    o->SetProperty("ObjIndex", engine::Value(slot));
    o->SetProperty("Show", engine::Value(show));
    view->AddViewObject(slot, o);
    return o;
  }

  std::shared_ptr<NetView> view;
  std::shared_ptr<ActWatcher> watcher = std::make_shared<ActWatcher>();
  std::shared_ptr<Facade> facade;
};

TEST(StageIndexTest, ThreeOrFourWholeNumbers) {
  struct Case {
    const char* text;
    std::vector<int32_t> parts;
  };
  // An empty result means the text was refused: a wrong count, an empty field, a non-digit, or a
  // number past int32, as 99999999999 is above 2147483647.
  for (const Case& c : {Case{"3_2_17", {3, 2, 17}}, Case{"3_2_9_17", {3, 2, 9, 17}}, Case{"3_2", {}}, Case{"", {}},
                        Case{"3_2_x", {}}, Case{"3__17", {}}, Case{"1_2_3_4_5", {}}, Case{"3_2_99999999999", {}}}) {
    EXPECT_EQ(StageObjectIndex::Parse(c.text), c.parts) << c.text;
  }
}

TEST_F(StageViewTest, ShowDecidesWhetherAViewObjectHasAnEntity) {
  Stage("3_2_17", 2, 17);
  auto o = ViewObject(1, 500, "3_2_17", 0);
  EXPECT_FALSE(EntityManager::IsExits(500));
  // The object is already in the view, so the property change alone has to create the entity.
  o->SetProperty("Show", engine::Value(1));
  BaseEntity* e = EntityManager::GetEntity<NpcEntity>(500);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(o->GetProperty<int32_t>("NpcId", 0), 17);
  EXPECT_EQ(o->ConfigID(), 2001);
  EXPECT_EQ(o->GetProperty<int32_t>("StageViewIndex", 0), 1);
  EXPECT_FLOAT_EQ(e->Position().x, 17);
  o->SetProperty("Show", engine::Value(1));
  EXPECT_EQ(EntityManager::GetEntity(500), e) << "shown again: the same entity";

  // A second object with the same stage id gets no entity of its own.
  ViewObject(2, 500, "3_2_17", 1);
  EXPECT_EQ(EntityManager::GetEntity(500), e);
  EXPECT_EQ(EntityManager::EntityCount(), 1u);

  // Hiding the first object removes the entity even though the second one, with the same stage id,
  // still has Show 1.
  o->SetProperty("Show", engine::Value(0));
  EXPECT_FALSE(EntityManager::IsExits(500));
  // No stage description, or a config id without a kind: no entity, and no harm.
  ViewObject(3, 501, "3_2_404", 1);
  Stage("3_2_18", 2, 18);
  ViewObject(4, 502, "3_2_18", 1, 9999);
  EXPECT_EQ(EntityManager::EntityCount(), 0u);
}

TEST_F(StageViewTest, AirWallsAndDropsTakeTheirConfigIdFromTheirLook) {
  ServerEngineDataManager::BindEntityType(604, EntityClasses::AirWallEntity);
  // Drop id "5_9" is looked up by its first number: row 5 names object 601, which becomes both the
  // config id and the model name. The wall's stage id 601 below is unrelated.
  Pellon::TDDropTable::ParseText(Table("Id\tObjectId", "int\tint", "5\t601\n"));
  auto wall = Stage("3_10_1", 10, 1);
  wall->modelName = "604";
  auto bad = Stage("3_10_2", 10, 2);
  bad->modelName = "wall";
  Stage("3_11_3", 11, 3);
  auto w = ViewObject(1, 601, "3_10_1", 1);
  auto b = ViewObject(2, 602, "3_10_2", 1);
  // Starts hidden so that DropId is in place before Show 1 creates the entity and the drop is
  // looked up.
  auto i = ViewObject(3, 603, "3_11_3", 0);
  i->SetProperty("DropId", engine::Value(std::string("5_9")));
  i->SetProperty("Show", engine::Value(1));
  EXPECT_NE(EntityManager::GetEntity<AirWallEntity>(601), nullptr);
  EXPECT_EQ(b->ConfigID(), 2001) << "a model name that is no number keeps the stage config id";
  EXPECT_TRUE(console().Has(engine::Channel::Warning, "air wall model name wall is no config id"));
  EXPECT_NE(EntityManager::GetEntity<ItemEntity>(603), nullptr);
  EXPECT_EQ(i->ConfigID(), 601);
  EXPECT_EQ(i->GetProperty<int32_t>("DropItemId", 0), 5);
  EXPECT_EQ(i->GetProperty<std::string>("ModelName", ""), "601");
}

TEST_F(StageViewTest, ALastActIsHeldReplayedAfterLoadingAndEndedByTheScripts) {
  Stage("3_3_22", 3, 22, true);
  auto held = ViewObject(1, 700, "3_3_22", 1);
  ASSERT_TRUE(EntityManager::IsExits(700));
  StepUntil([] { return EntityManager::GetEntity(700)->Ready(); }, 30);
  ASSERT_TRUE(held->GetProperty<bool>("IsLastFuncAct", false));
  // Discards whatever was counted while the entity loaded, so the totals below, 2 and then 4, come
  // only from the calls that follow.
  watcher->acts = 0;

  // False means the object is held back for its last act. Each call asks for the act again, which
  // gives 2, but the object is listed once, so the held list stays at 1. A null object has nothing
  // to hold and may be removed.
  EXPECT_FALSE(EntityManager::IsRemoveStageObj(held.get()));
  EXPECT_FALSE(EntityManager::IsRemoveStageObj(held.get()));
  EXPECT_EQ(EntityManager::Instance()->delayNetObjects().size(), 1u);
  EXPECT_EQ(watcher->acts, 2);
  EXPECT_TRUE(EntityManager::IsRemoveStageObj(nullptr));

  // Outside the stage the loading screen's close changes nothing.
  BaseEntity* entity = EntityManager::GetEntity(700);
  EntityManager::AddDelayBaseEntity(entity);
  scene.stage = false;
  GameEventManager::RaiseEvent(E::OnCloseLoading, {});
  EXPECT_EQ(watcher->acts, 2);
  EXPECT_EQ(EntityManager::Instance()->delayBaseEntityCount(), 1u);
  scene.stage = true;
  // Saves a stage object by its index, so the next close replays two acts: 2 so far, plus one held
  // and one saved, makes 4. The replay empties the saved object and the delayed entities, but
  // entity 700 stays until the scripts end its act.
  EntityManager::Instance()->BattleResultSaveData("3_3_22");
  GameEventManager::RaiseEvent(E::OnCloseLoading, {});
  EXPECT_EQ(watcher->acts, 4) << "the held object and the saved one";
  EXPECT_EQ(EntityManager::Instance()->delayLastObject(), nullptr);
  EXPECT_EQ(EntityManager::Instance()->delayBaseEntityCount(), 0u);
  EXPECT_EQ(Count(E::OnClickEntity), 1u);

  // The slot was given to another object meanwhile (while no stage mirrored the view): the
  // entity goes, the newcomer stays.
  Stage("3_2_23", 2, 23);
  auto newcomer = ViewObject(2, 701, "3_2_23", 1);
  // With the stage flag off the slot change is not mirrored, so entity 700 outlives its place in
  // the view. The flag must be back on before the removal events.
  scene.stage = false;
  view->AddViewObject(1, newcomer);
  scene.stage = true;
  ASSERT_TRUE(EntityManager::IsExits(700));
  // An entity nobody held back: ignored.
  GameEventManager::RaiseEvent(E::RpgRemoveStageObj, {engine::Value(EntityManager::GetEntity(701))});
  EXPECT_TRUE(console().Has(engine::Channel::Warning, "RpgRemoveStageObj for 701, which is not held back"));
  // Entity 700 is held back, so this event removes it. Slot 1 now holds the object of 701, so
  // clearing the slot without comparing its content with the held object would drop the newcomer.
  GameEventManager::RaiseEvent(E::RpgRemoveStageObj, {engine::Value(entity)});
  // Without an argument the event names no entity, and it has to be tolerated.
  GameEventManager::RaiseEvent(E::RpgRemoveStageObj, {});
  EXPECT_FALSE(EntityManager::IsExits(700));
  EXPECT_EQ(view->GetViewObject(1), newcomer);
  EXPECT_TRUE(EntityManager::Instance()->delayNetObjects().empty());
}

}  // namespace
}  // namespace entities_test
