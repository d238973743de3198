// The entity kinds: which kind a table binds, layers by kind and "State", pick-ups with their
// sounds and timing, trap opening, trigger and transfer entries, and the main player's events.
#include "core/const_define.h"
#include "core/transform_util.h"
#include "engine/camera.h"
#include "engine/physics.h"
#include "engine_testing/testing.h"
#include "fx/audio.h"
#include "fx/effect_manager.h"
#include "kinds_fixture.h"
#include "platform_pathing/pathing.h"
#include "tables/td_lord.h"

namespace entities_test {
namespace {

using E = GameEventTypes;

class KindsTest : public KindsFixture {};

TEST_F(KindsTest, TablesBindTheirRowsToTheKinds) {
  // The "Type" column picks the kind: 2 is a trap and 1 a god stone, while 0 and the unknown 7
  // both fall back to a plain building.
  Pellon::TDBuildNpcTable::ParseText(Table("Id\tType", "int\tint", "501\t2\n502\t1\n503\t0\n504\t7\n"));
  Pellon::TDDropTable::ParseText(Table("Id\tObjectId", "int\tint", "1\t601\n"));
  Pellon::TDTriggerTable::ParseText(Table("Id\tObjectId", "int\tint", "1\t602\n"));
  Pellon::TDTransferTable::ParseText(Table("Id\tObjectId", "int\tint", "1\t603\n"));
  // This table keeps its object id in a string column, and "604" must still bind config 604.
  Pellon::TDAirWallNpcTable::ParseText(Table("Id\tObjectId", "int\tstring", "1\t604\n"));
  // A config id two tables claim keeps the first kind.
  Pellon::TDTrapTable::ParseText(Table("Id\tObjectId", "int\tint", "1\t601\n2\t605\n"));
  struct Case {
    int32_t config;
    EntityClass kind;
  };
  // Config 0 is in none of the tables above and still answers with the player kind. Config 601
  // stays an item although the trap table names it later, while 605 from the same table does
  // become a trap.
  for (const Case& c : {Case{501, EntityClasses::TrapEntity}, Case{502, EntityClasses::GodStoneEntity},
                        Case{503, EntityClasses::BuildEntity}, Case{504, EntityClasses::BuildEntity},
                        Case{601, EntityClasses::ItemEntity}, Case{602, EntityClasses::TriggerEntity},
                        Case{603, EntityClasses::TransferEntity}, Case{604, EntityClasses::AirWallEntity},
                        Case{605, EntityClasses::TrapEntity}, Case{0, EntityClasses::PlayerEntity}}) {
    EXPECT_EQ(ServerEngineDataManager::GetEntityTypeByConfigID(c.config), c.kind) << c.config;
  }
}

TEST_F(KindsTest, LayersByKindAndState) {
  // Each kind gets the config id 800 plus the code of its letter, so 'n' (110) is bound to 910.
  // The cases below rebuild the id from the same letter.
  for (auto [name, kind] : {std::pair{"n", EntityClasses::NpcEntity}, {"b", EntityClasses::BuildEntity},
                            {"t", EntityClasses::TrapEntity}, {"g", EntityClasses::GodStoneEntity},
                            {"w", EntityClasses::AirWallEntity}, {"i", EntityClasses::ItemEntity},
                            {"r", EntityClasses::TriggerEntity}, {"x", EntityClasses::TransferEntity},
                            {"m", EntityClasses::MonsterEntity}})
    ServerEngineDataManager::BindEntityType(800 + name[0], kind);
  struct Case {
    char kind;
    int32_t state;  // -1: absent
    int32_t layer;
  };
  int64_t id = 1;
  // For an NPC, state 2 gives layer 13, state 1 gives 18, and another value or none gives 11.
  // Other rows pick states that would give a different layer under that rule: an air wall is on 17
  // in state 2 and in state 1, an item in state 1 is on 13, a trigger in state 2 on 18, and a
  // monster in state 2 on 11.
  for (const Case& c : {Case{'n', 2, 13}, Case{'n', 1, 18}, Case{'n', 5, 11}, Case{'n', -1, 11}, Case{'b', 2, 13},
                        Case{'t', 1, 18}, Case{'t', 0, 11}, Case{'g', 2, 13}, Case{'w', 2, 17}, Case{'w', 1, 17},
                        Case{'i', 1, 13}, Case{'r', 2, 18}, Case{'x', 0, 18}, Case{'m', 2, 11}}) {
    SCOPED_TRACE(std::string(1, c.kind) + " state " + std::to_string(c.state));
    auto o = KindObject(id++, 800 + c.kind, "stone");
    if (c.state >= 0) o->SetProperty("State", engine::Value(c.state));
    // An item without a drop row has no model, and the checks below need one. The object carries
    // no "DropItemId", so the row that serves it has Id 0.
    if (c.kind == 'i') Pellon::TDDropTable::ParseText(Table("Id\tObjectId", "int\tint", "0\t1\n"));
    if (c.kind == 'g') Pellon::TDGodStoneTable::ParseText(Table("Id\tObjectId", "int\tint", "0\t1\n"));
    BaseEntity& e = Ready<BaseEntity>(o);
    EXPECT_EQ(e.owner().layer(), c.layer);
    ASSERT_NE(e.AvatarModel(), nullptr);
    // The renderer is on a child of the model, so this checks that the layer reaches the model's
    // parts and not just the entity's own object.
    EXPECT_EQ(e.AvatarModel()->owner().GetComponentsBelow<engine::Renderer>().front()->owner().layer(), c.layer);
    EXPECT_EQ(e.movementController(), nullptr) << "stage kinds stand still";
  }
}

TEST_F(KindsTest, ABuildingFollowsItsState) {
  ServerEngineDataManager::BindEntityType(900, EntityClasses::BuildEntity);
  ServerEngineDataManager::BindEntityType(901, EntityClasses::NpcEntity);
  auto building = KindObject(1, 900, "stone", {{"NpcId", engine::Value(44)}});
  auto npc = KindObject(2, 901, "stone");
  auto& b = Ready<BuildEntity>(building);
  auto& n = Ready<NpcEntity>(npc);
  // Events raised during set-up are dropped, so the count below covers just the two property
  // changes.
  events.clear();
  building->SetProperty("State", engine::Value(2));
  npc->SetProperty("State", engine::Value(2));
  // No frame is stepped after the property is set: the building changes its layer within
  // SetProperty itself.
  EXPECT_EQ(b.owner().layer(), 13);
  EXPECT_EQ(n.owner().layer(), 11) << "an NPC does not listen to its object";
  ASSERT_EQ(Count(E::OnEntityStateChange), 1u);
  // The event carries the building's "NpcId", 44, and not its object id, 1.
  EXPECT_EQ(events[E::OnEntityStateChange][0][0], engine::Value(44));
}

TEST_F(KindsTest, ABuildingKeepsThePathGraphInStepWithItsColliderAndLayer) {
  // Layers 11 and 13 are obstacles, 18 is not; the box model is 2 x 2 round the building.
  auto& g = engine::SceneObject::Create("graph").AddComponent<pathing::GridGraph>();
  // The mask has one bit for each layer that blocks: 11 for a building in state 0 or without a
  // state, 13 for state 2. State 1 moves the building to 18, which is not in the mask.
  g.columns = 10, g.rows = 10, g.cellSize = 1, g.obstacleMask = (1 << 11) | (1 << 13);
  ASSERT_TRUE(g.UpdateGraphs());
  ServerEngineDataManager::BindEntityType(900, EntityClasses::BuildEntity);
  auto building = KindObject(1, 900, "box");
  // The box is 2 wide round (5, 0, 5) and so covers x and z from 4 to 6. The first point lies
  // within it, the second is half a unit past its edge.
  const engine::Vector3 inside(4.5f, 0, 5.5f), beside(6.5f, 0, 5.5f);
  Ready<BuildEntity>(building, {5, 0, 5});
  EXPECT_TRUE(g.IsBlocked(inside));
  EXPECT_FALSE(g.IsBlocked(beside));
  // The sequence enters the blocked and the free state more than once, so cells must be freed as
  // well as filled. The graph is read straight after each change, which requires the update to
  // happen inside the property change.
  for (auto [state, blocked] : {std::pair{1, false}, {2, true}, {0, true}, {1, false}, {2, true}}) {
    building->SetProperty("State", engine::Value(state));
    EXPECT_EQ(g.IsBlocked(inside), blocked) << "state " << state;
  }
  // Removal takes the collider and frees its cells.
  EntityManager::RemoveEntity(1);
  // Read without a step in between, so the cells have to be free by the time RemoveEntity returns.
  EXPECT_FALSE(g.IsBlocked(inside));

  // Without a graph nothing is asked; the entity still sets up and goes.
  engine::DestroyNow(g.owner());
  auto& later = Ready<BuildEntity>(KindObject(2, 900, "box"), {5, 0, 5});
  EXPECT_NE(later.boxCollider(), nullptr);
  EntityManager::RemoveEntity(2);
}

// ---- pick-ups ----

class PickUpTest : public KindsFixture {
 protected:
  void SetUp() override {
    KindsFixture::SetUp();
    ServerEngineDataManager::BindEntityType(700, EntityClasses::ItemEntity);
    // A "PickupEffect" cell of two parts names an effect and an animator state. The other rows
    // hold "0", an effect alone, an empty cell, three parts, and an effect id that is no number;
    // the two tests below sort them by outcome.
    Pellon::TDDropTable::ParseText(Table("Id\tShowType\tObjectId\tPickupEffect", "int\tint\tint\tstring",
                                         "1\t0\t700\t15,open\n2\t4\t700\t15,open\n3\t0\t700\t0\n4\t0\t700\t15\n"
                                         "5\t0\t700\t\n6\t0\t700\t15,open,x\n7\t0\t700\tx,open\n"));
  }
  // The drop number is also the object id, so RemoveEntity(drop) removes this item. The same drop
  // can be used again once the earlier item is gone.
  ItemEntity& Item(int32_t drop, const std::string& model, bool die = true) {
    return Ready<ItemEntity>(KindObject(drop, 700, model,
                                        {{"DropItemId", engine::Value(drop)}, {"IsDie", engine::Value(die)}}));
  }
};

TEST_F(PickUpTest, AnAnimatedPickUpPlaysItsStateAndSoundThenGoesAfterTheStateLength) {
  // Drop 7's effect id is no number: no effect, the pick-up goes on.
  for (auto [drop, music, played] : {std::tuple{1, 1, 1u}, {2, 6, 1u}, {7, 1, 0u}}) {
    SCOPED_TRACE(drop);
    events.clear();
    ItemEntity& item = Item(drop, "chest");
    // These references turn null when their object is destroyed, so they can be asked after the
    // item has gone, when the item reference itself can't be used.
    engine::Ref<engine::SceneObject> object(&item.owner());
    engine::Ref<engine::SceneObject> lid(&item.AvatarModel()->child(0)->owner());
    const size_t effects = EffectManager::Instance()->activeEffects.size();
    EntityManager::RemoveEntity(drop);
    // The entity leaves the manager at once while its object stays for the animation, which is why
    // the item can still be read below.
    EXPECT_FALSE(EntityManager::IsExits(drop));
    EXPECT_EQ(LastMusic(), music);
    EXPECT_EQ(EffectManager::Instance()->activeEffects.size(), effects + played);
    EXPECT_FALSE(lid->active()) << "the object list is hidden";
    Step(1, 0.1f);
    EXPECT_TRUE(item.animator()->CurrentState(0).IsName("open"));
    Step(3, 0.1f);  // 0.3 s of the 0.5 s state: still there
    EXPECT_TRUE(object);
    // This brings the total to 0.8 s since removal, well past the 0.5 s state even if the first
    // step went into entering it.
    Step(4, 0.1f);
    EXPECT_FALSE(object);
  }
}

TEST_F(PickUpTest, OtherPickUpsGoAtOnce) {
  struct Case {
    int32_t drop;
    const char* model;
    bool die;
    bool effect;
  };
  // Each row lacks something the animated pick-up needs: "IsDie" is false, the cell is "0", has no
  // state name, is empty or has three parts, or the model has no animator. An effect still plays
  // where the item dies and the cell starts with a usable id.
  for (const Case& c : {Case{1, "chest", false, false}, Case{3, "chest", true, false}, Case{4, "chest", true, true},
                        Case{5, "chest", true, false}, Case{6, "chest", true, true}, Case{1, "stone", true, true}}) {
    SCOPED_TRACE(std::to_string(c.drop) + " " + c.model);
    events.clear();
    ItemEntity& item = Item(c.drop, c.model, c.die);
    engine::Ref<engine::SceneObject> object(&item.owner());
    const size_t effects = EffectManager::Instance()->activeEffects.size();
    EntityManager::RemoveEntity(c.drop);
    // No step follows the removal, so the object must be destroyed within RemoveEntity.
    EXPECT_FALSE(object);
    EXPECT_EQ(Count(E::PlayMusic), 0u);
    EXPECT_EQ(EffectManager::Instance()->activeEffects.size(), effects + (c.effect ? 1 : 0));
  }
}

TEST_F(PickUpTest, AnItemWithoutADropRowHasNoModel) {
  // The item still becomes ready without a drop row, and its removal must cope with both the row
  // and the model being null.
  ItemEntity& item = Item(99, "chest");
  EXPECT_EQ(item.AvatarModel(), nullptr);
  EXPECT_EQ(item.dropRow(), nullptr);
  engine::Ref<engine::SceneObject> object(&item.owner());
  EntityManager::RemoveEntity(99);
  EXPECT_FALSE(object);
}

TEST_F(PickUpTest, AGodStoneLingersForItsEffectsLifetime) {
  ServerEngineDataManager::BindEntityType(710, EntityClasses::GodStoneEntity);
  // The cell is a list, and the stone plays its first number: "31,32" gives effect 31. That is the
  // one id among these cells with a row, and so a lifetime, in the effect table below.
  Pellon::TDGodStoneTable::ParseText(
      Table("Id\tObjectId\tPickUpEffect", "int\tint\tstring", "1\t710\t31,32\n2\t710\t\n3\t710\t0\n4\t710\tbad\n"));
  Pellon::TDEffectTable::ParseText(Table("Id\tLifetime", "int\tfloat", "31\t2\n"));
  auto stone = [&](int32_t row, bool die = true) -> GodStoneEntity& {
    return Ready<GodStoneEntity>(
        KindObject(row, 710, "stone", {{"RpgFuncId", engine::Value(row)}, {"IsDie", engine::Value(die)}}));
  };

  GodStoneEntity& s = stone(1);
  engine::Ref<engine::SceneObject> object(&s.owner());
  EntityManager::RemoveEntity(1);
  EXPECT_FALSE(EntityManager::IsExits(1));
  EXPECT_EQ(LastMusic(), 3);
  ASSERT_NE(s.pickUpEffect(), nullptr);
  EXPECT_EQ(s.pickUpEffect()->EffectID, 31);
  // Taken now because the stone, and with it the pointer to the effect, is gone by the time the
  // effect is checked.
  engine::Ref<engine::SceneObject> effect = s.pickUpEffect()->sceneObject;
  const double start = world().time().gameTime();
  ASSERT_TRUE(StepUntil([&] { return !object; }, 200, 0.05f));
  // The wait moves in steps of 0.05 s, so the stone may go up to a step away from the exact 2 s;
  // the tolerance is just above that.
  EXPECT_NEAR(world().time().gameTime() - start, 2.0, 0.06);
  // A destroyed effect object and one that is merely inactive both count as stopped.
  EXPECT_TRUE(!effect || !effect->active()) << "the effect is stopped with the stone";

  // No row for the effect ("0", a bad cell): played and sounded, then gone at once rather than
  // lingering for good. An empty cell, or "IsDie" false: gone at once, silently.
  for (auto [row, die, music] : {std::tuple{3, true, 1u}, {4, true, 1u}, {2, true, 0u}, {1, false, 0u}}) {
    SCOPED_TRACE(row);
    events.clear();
    GodStoneEntity& other = stone(row, die);
    engine::Ref<engine::SceneObject> o(&other.owner());
    EntityManager::RemoveEntity(row);
    EXPECT_FALSE(o);
    EXPECT_EQ(Count(E::PlayMusic), music);
  }
}

// ---- traps ----

TEST_F(KindsTest, ATrapOpensWithItsShowStateAndTellsEveryWaitingCallback) {
  ServerEngineDataManager::BindEntityType(720, EntityClasses::TrapEntity);
  auto& trap = Ready<TrapEntity>(KindObject(1, 720, "gate"));
  engine::SceneObject& bars = TransformUtil::Search(*trap.AvatarModel(), "bars")->owner();
  EXPECT_FALSE(bars.active());
  int first = 0, second = 0;
  trap.PlayOpen([&] { ++first; });
  Step(1, 0.1f);
  // The second call comes 0.1 s into the first opening and starts it over. After five more steps,
  // 0.6 s since the first call and 0.5 s since the second, the 0.75 s state has not ended for
  // either.
  trap.PlayOpen([&] { ++second; });
  Step(5, 0.1f);
  EXPECT_EQ(first + second, 0);
  EXPECT_FALSE(bars.active());
  // Now 0.9 s have passed since the second call, so the state is over and both callbacks must have
  // run once.
  Step(4, 0.1f);
  EXPECT_EQ(first, 1) << "a superseded opening still hears of the end";
  EXPECT_EQ(second, 1);
  EXPECT_TRUE(bars.active());

  // Nothing to animate: open at once.
  auto& plain = Ready<TrapEntity>(KindObject(2, 720, "stone"));
  int called = 0;
  plain.PlayOpen([&] { ++called; });
  // The callback runs inside PlayOpen itself, as there is no state to wait for; no step comes
  // between the call and the check.
  EXPECT_EQ(called, 1);

  // Set up with "State" 2: shown open.
  auto& open = Ready<TrapEntity>(KindObject(3, 720, "gate", {{"State", engine::Value(2)}}));
  // PlayOpen is not called here: the bars must be shown by the set-up alone.
  EXPECT_TRUE(TransformUtil::Search(*open.AvatarModel(), "bars")->owner().active());
  EXPECT_EQ(open.owner().layer(), 13);
}

TEST_F(KindsTest, ABlockLoadsItsOwnControllerOnceReady) {
  ServerEngineDataManager::BindEntityType(750, EntityClasses::BlockEntity);
  struct Case {
    const char* controller;  // null: no "Controller" property
    const char* state;       // the default state the model's animator ends in
    bool error;
  };
  int64_t id = 1;
  // A missing property and an empty name both log the error. A name with no bundle behind it
  // doesn't log that message. In these three cases the model keeps its own controller, whose
  // default state is "Idle".
  for (const Case& c : {Case{"doors", "Shut", false}, Case{nullptr, "Idle", true}, Case{"", "Idle", true},
                        Case{"missing", "Idle", false}}) {
    SCOPED_TRACE(c.controller ? c.controller : "(none)");
    console().Clear();
    auto o = KindObject(id++, 750, "chest");
    if (c.controller) o->SetProperty("Controller", engine::Value(std::string(c.controller)));
    auto& block = Ready<BlockEntity>(o);
    EXPECT_EQ(block.owner().layer(), 11);
    ASSERT_NE(block.animator(), nullptr);
    // The block counts as ready before its own controller has to be there, so a few frames pass
    // before the state is read.
    Step(3);
    EXPECT_TRUE(block.animator()->CurrentState(0).IsName(c.state));
    EXPECT_EQ(console().Has(engine::Channel::Error, "Block config 750 does not have a controller name"), c.error);
  }
  // Removed while its controller loads: the load is given back with the model's, and nothing
  // fails.
  Step(3);
  // The count after removal is compared with this one and not with zero, so the test depends just
  // on the loads this block starts.
  const int32_t active = Tolvane::ResourceManager::ActiveAsyncLoadOperationsCount();
  auto o = KindObject(id, 750, "chest", {{"Controller", engine::Value(std::string("doors"))}});
  Ready<BlockEntity>(o);
  console().Clear();
  // No step has run since the block became ready, so its controller load is still under way when
  // it is removed.
  EntityManager::RemoveEntity(id);
  Step(3);
  EXPECT_EQ(Tolvane::ResourceManager::ActiveAsyncLoadOperationsCount(), active);
  EXPECT_FALSE(console().Has(engine::Channel::Error, ""));
}

// ---- triggers and transfer points ----

class EntryTest : public KindsFixture {
 protected:
  void SetUp() override {
    KindsFixture::SetUp();
    ServerEngineDataManager::BindEntityType(730, EntityClasses::TriggerEntity);
    ServerEngineDataManager::BindEntityType(740, EntityClasses::TransferEntity);
    // The two rows differ just in "IsLoadComplete": entries during loading are kept for row 1 and
    // dropped for row 2.
    Pellon::TDTriggerTable::ParseText(Table("Id\tObjectId\tType\tShowType\tIsLoadComplete", "int\tint\tint\tint\tint",
                                            "1\t730\t0\t2\t1\n2\t730\t0\t2\t0\n"));
  }
  // Walks the body in (at the entity) or out (far away) and lets the physics see it.
  void Move(engine::SceneObject& body, engine::Vector3 to) {
    body.transform().SetPosition(to);
    Step(2);
  }
  // Counts the click events whose first value refers to this very entity; events for other
  // entities, or with another type of value, are passed over.
  size_t Clicks(BaseEntity* e) {
    size_t n = 0;
    for (auto& args : events[E::OnClickEntity])
      if (auto* r = args.at(0).TryGet<engine::Ref<engine::EngineObject>>(); r && r->get() == e) ++n;
    return n;
  }
};

TEST_F(EntryTest, ATriggerEnteredWhileLoadingIsReportedAfterwardsOnlyWhenItsRowSaysSo) {
  // The boxes are 2 wide and 10 apart, so the body can be in one of them at a time, and moving
  // from a to b is an exit and an entry.
  const engine::Vector3 a(0, 0, 0), b(10, 0, 0), away(50, 0, 0);
  auto& reported = Ready<TriggerEntity>(KindObject(1, 730, "box", {{"RpgFuncId", engine::Value(1)}}), a);
  auto& dropped = Ready<TriggerEntity>(KindObject(2, 730, "box", {{"RpgFuncId", engine::Value(2)}}), b);
  ASSERT_NE(reported.boxCollider(), nullptr);
  EXPECT_TRUE(reported.boxCollider()->trigger);
  auto& body = PlayerBody(away);
  Step(2);

  stages.loading = true;
  Move(body, a);
  EXPECT_TRUE(reported.isEnterBox());
  // The body leaves the first box before loading ends. Its entry must still be reported below, so
  // the pending report can't depend on the body being inside at that moment.
  Move(body, b);
  EXPECT_FALSE(reported.isEnterBox());
  EXPECT_TRUE(dropped.isEnterBox());
  EXPECT_EQ(Count(E::OnClickEntity), 0u);
  stages.loading = false;
  GameEventManager::RaiseEvent(E::OnCloseLoading, {});
  EXPECT_EQ(Clicks(&reported), 1u);
  EXPECT_EQ(Clicks(&dropped), 0u);
  GameEventManager::RaiseEvent(E::OnCloseLoading, {});
  EXPECT_EQ(Clicks(&reported), 1u) << "reported once";

  // Outside loading every entry is reported at once.
  Move(body, away);
  EXPECT_FALSE(dropped.isEnterBox());
  // Leaving and entering again makes a second entry, so two clicks are expected in all; the entry
  // made during loading stays uncounted.
  Move(body, b);
  Move(body, away);
  Move(body, b);
  EXPECT_EQ(Clicks(&dropped), 2u);
}

// The physics reports a contact when it begins: the main player's model is tagged before it
// joins, so a trigger he appears in hears him at once.
TEST_F(EntryTest, ATriggerHearsTheMainPlayerAppearingInsideIt) {
  auto& trigger = Ready<TriggerEntity>(KindObject(1, 730, "box", {{"RpgFuncId", engine::Value(1)}}), {0, 0, 0});
  // The player's model comes from the "Skeleton" of role 5, not from "ModelName", which is left
  // empty. The capsule gives it a collider for the trigger to meet.
  Pellon::TDRoleTable::ParseText(Table("Id\tSkeleton", "int\tstring", "5\tcapsule\n"));
  // Set before the entity is created, since the set-up has to know that object 77 is the main
  // player when it tags the model.
  NetObjectManager::SetMainPlayerID(77);
  auto& player = Ready<PlayerEntity>(KindObject(77, 0, "", {{"RoleKey", engine::Value(5)}, {"RoleIcon", engine::Value(5)}}));
  ASSERT_NE(player.AvatarModel(), nullptr);
  EXPECT_TRUE(player.AvatarModel()->owner().CompareTag("MainPlayer"));
  Step(2);
  EXPECT_TRUE(trigger.isEnterBox());
  EXPECT_EQ(Clicks(&trigger), 1u);
  // The id is set through a static call, so it is put back rather than left to point at this
  // test's player.
  NetObjectManager::SetMainPlayerID(0);
}

TEST_F(EntryTest, ATransferPointReportsOneEntryPerVisit) {
  auto& transfer = Ready<TransferEntity>(KindObject(3, 740, "capsule"), {0, 0, 0});
  ASSERT_NE(transfer.capsuleCollider(), nullptr);
  auto& body = PlayerBody({30, 0, 0});
  Step(2);
  // An untagged body with the same collider as the player's, placed within the capsule.
  auto& stranger = engine::SceneObject::Create("stranger");
  stranger.AddComponent<engine::BoxCollider>().size = {0.5f, 0.5f, 0.5f};
  stranger.transform().SetPosition({0, 0, 0});
  Step(2);
  EXPECT_EQ(Clicks(&transfer), 0u) << "only the main player counts";
  stages.loading = true;  // transfer points report during loading too
  Move(body, {0, 0, 0});
  // Staying inside for more frames adds no click: the point is disarmed by an entry and armed
  // again when the player leaves.
  Step(5);
  EXPECT_EQ(Clicks(&transfer), 1u);
  EXPECT_FALSE(transfer.armed());
  stages.loading = false;
  Move(body, {30, 0, 0});
  EXPECT_TRUE(transfer.armed());
  Move(body, {0.2f, 0, 0});
  EXPECT_EQ(Clicks(&transfer), 2u);
}

// ---- the main player ----

// Records what the player kind asks of its input controller.
class FakeInput final : public engine::Component, public IMainPlayerInput {
  // Registered under the name "MainPlayerController", so the player gets this recorder when it
  // attaches its controller by that name.
  ENGINE_COMPONENT(FakeInput, "MainPlayerController", engine::Component)
 public:
  FakeInput() = default;
  std::vector<std::string> calls;
  // Holds the arrival callback of a walk to a position, so the test decides when the player has
  // arrived.
  std::function<void()> onStop;
  void Initialize(engine::Camera*, PlayerEntity* p) override { calls.push_back(p ? "init" : "init none"); }
  void ClickObjectDown(BaseEntity* t) override { calls.push_back("walk to " + std::to_string(t->ID())); }
  void ClickObjectDown(engine::Vector3 p, std::function<void()> cb) override {
    calls.push_back("walk to x" + std::to_string(static_cast<int>(p.x)));
    onStop = std::move(cb);
  }
  void LockMove() override { calls.push_back("lock"); }
  void StopMove() override { calls.push_back("stop"); }
  void ShowSelectEffect(bool show) override { calls.push_back(show ? "show ring" : "hide ring"); }
};

TEST_F(KindsTest, TheMainPlayerAnswersPathfindingAndStopEvents) {
  world().types().Add<FakeInput>();
  Pellon::TDRoleTable::ParseText(Table("Id\tSkeleton\tRpgMapScale\tMusic", "int\tstring\tfloat\tstring", "5\tstone\t1.5\tm7\n"));
  auto o = KindObject(77, 0, "", {{"RoleKey", engine::Value(5)}, {"RoleIcon", engine::Value(5)}});
  auto& player = Ready<PlayerEntity>(o);
  ASSERT_NE(player.AvatarModel(), nullptr);
  EXPECT_FLOAT_EQ(player.AvatarModel()->localScale().x, 1.5f);
  EXPECT_EQ(o->GetProperty<std::string>("Music", ""), "m7");
  EXPECT_EQ(player.CurMovementMode(), MovementMode::AStarAuto);
  EXPECT_EQ(Tolvane::Audio::AudioManager::ListenerTransform(), player.AvatarModel()) << "the listener follows it";
  EXPECT_EQ(player.followerEffect(), nullptr) << "no follower transform on the model";

  // Before SetMainPlayer the events reach nobody.
  GameEventManager::RaiseEvent(E::RpgStopMove, {});
  player.SetMainPlayer();
  auto* input = dynamic_cast<FakeInput*>(player.playerController());
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(player.cameraController(), nullptr) << "no follow camera registered: none attached";

  auto target = KindObject(78, kKindConfig, "");
  BaseEntity& t = ReadyEntity(target);
  bool arrived = false;
  struct Case {
    E event;
    engine::ValueList args;
    std::vector<std::string> calls;
  };
  // The first value selects the form of the request: 1 walks to an entity, 2 to a position with a
  // callback on arrival. Type 3, or type 1 without a target, must ask nothing of the controller. A
  // stop with true locks movement before stopping; with false or no value it just stops.
  const std::vector<Case> cases = {
      {E::RpgPathfinding, {engine::Value(1), engine::Value(&t)}, {"walk to 78"}},
      {E::RpgPathfinding,
       {engine::Value(2), engine::Value(engine::Vector3(4, 0, 0)),
        engine::Value::Payload(std::make_shared<std::function<void()>>([&] { arrived = true; }))},
       {"walk to x4"}},
      {E::RpgPathfinding, {engine::Value(3), engine::Value(&t)}, {}},
      {E::RpgPathfinding, {engine::Value(1)}, {}},
      {E::RpgStopMove, {}, {"stop"}},
      {E::RpgStopMove, {engine::Value(false)}, {"stop"}},
      {E::RpgStopMove, {engine::Value(true)}, {"lock", "stop"}},
  };
  for (const Case& c : cases) {
    input->calls.clear();
    GameEventManager::RaiseEvent(c.event, c.args);
    EXPECT_EQ(input->calls, c.calls) << static_cast<int>(c.event) << " with " << c.args.size() << " values";
  }
  ASSERT_TRUE(input->onStop);
  // Runs the callback that travelled in the event's values, which shows that it reached the
  // controller intact.
  input->onStop();
  EXPECT_TRUE(arrived);

  input->calls.clear();
  player.CancelSelectEffect();
  player.ActivationController(false);
  EXPECT_FALSE(input->enabled());
  // Switching the controller off disables the component without any call to it, so the hidden ring
  // is the one entry in the list.
  EXPECT_EQ(input->calls, std::vector<std::string>{"hide ring"});

  // Removed: the handlers go with it.
  engine::Ref<FakeInput> ref(input);
  EntityManager::RemoveEntity(77);
  EXPECT_FALSE(ref);
  // The player is destroyed by now, so a handler left registered would be called on a dead object.
  GameEventManager::RaiseEvent(E::RpgStopMove, {});
}

}  // namespace
}  // namespace entities_test

namespace entities_test {
namespace {

// A fog sequence that only counts its starts.
class CountingFog final : public TriggerFogSequence {
  // Takes the registered name "TriggerDenseFog", so a trigger that adds its fog by that name gets
  // this counter.
  ENGINE_COMPONENT(CountingFog, "TriggerDenseFog", TriggerFogSequence)
 public:
  CountingFog() = default;
  // Shared by all instances, so the tests compare the running total. FogTest sets it back to 0 for
  // each test.
  static inline int starts = 0;
  static inline int64_t lastId = 0;
  void PlayBeginEffect() override { ++starts, lastId = id; }
};

class FogTest : public EntryTest {
 protected:
  void SetUp() override {
    EntryTest::SetUp();
    world().types().Add<CountingFog>();
    CountingFog::starts = 0;
    // Replaces the rows the base set up, after the base has bound config 730. Row 11 starts by
    // itself (show type 1), 12 waits for a call (show type 2), 13 also takes taps, and 14 has a
    // complete effect that is not known.
    Pellon::TDTriggerTable::ParseText(
        Table("Id\tObjectId\tType\tShowType\tCompleteEffect\tIsOnClickShow", "int\tint\tint\tint\tint\tint",
              "11\t730\t1\t1\t1\t0\n12\t730\t1\t2\t1\t0\n13\t730\t1\t2\t1\t1\n14\t730\t1\t1\t9\t0\n"));
  }
  TriggerEntity& Fog(int64_t id, int32_t row, int32_t unlock, const std::string& model = "box") {
    return Ready<TriggerEntity>(
        KindObject(id, 730, model, {{"RpgFuncId", engine::Value(row)}, {"Unlock", engine::Value(unlock)}}));
  }
};

TEST_F(FogTest, AnAutomaticFogStartsOnceWhenUnlocked) {
  Fog(1, 11, 1);
  EXPECT_EQ(CountingFog::starts, 1) << "set up unlocked outside loading";
  EXPECT_EQ(CountingFog::lastId, 1);
  Fog(2, 11, 0);
  Fog(3, 14, 1);  // an unknown complete effect plays nothing
  EXPECT_EQ(CountingFog::starts, 1);

  // Set up while loading: it listens to "Unlock" and to the loading screen's close, and one
  // sequence runs however often both come.
  stages.loading = true;
  auto o = KindObject(4, 730, "box", {{"RpgFuncId", engine::Value(11)}, {"Unlock", engine::Value(0)}});
  Ready<TriggerEntity>(o);
  // The loading flag is cleared before the event is raised, so the trigger sees loading as
  // finished when it handles the close.
  stages.loading = false;
  GameEventManager::RaiseEvent(E::OnCloseLoading, {});
  EXPECT_EQ(CountingFog::starts, 1) << "still locked";
  o->SetProperty("Unlock", engine::Value(1));
  EXPECT_EQ(CountingFog::starts, 2);
  GameEventManager::RaiseEvent(E::OnCloseLoading, {});
  GameEventManager::RaiseEvent(E::OnCloseLoading, {});
  EXPECT_EQ(CountingFog::starts, 2);
}

TEST_F(FogTest, AManualFogWaitsForTheScripts) {
  stages.loading = true;
  auto o = KindObject(1, 730, "box", {{"RpgFuncId", engine::Value(12)}, {"Unlock", engine::Value(0)}});
  auto& fog = Ready<TriggerEntity>(o);
  stages.loading = false;
  o->SetProperty("Unlock", engine::Value(1));
  GameEventManager::RaiseEvent(E::OnCloseLoading, {});
  // The fog is unlocked and the loading screen closed, the two things that start an automatic fog,
  // yet nothing has played.
  EXPECT_EQ(CountingFog::starts, 0);
  fog.PlayEffect();
  EXPECT_EQ(CountingFog::starts, 1);
}

TEST_F(FogTest, ATappedFogReportsTapsThroughItsRecognizerOnlyWhileThePlayerIsInsideAndItIsNotPlaying) {
  // A top-down main camera and the scene's ray caster, which the trigger's recognizer picks with.
  auto& cam = engine::SceneObject::Create("camera");
  cam.SetTag("MainCamera");
  auto& camera = cam.AddComponent<engine::Camera>();
  // The camera looks straight down from a height of 30, so a point on the ground and the screen
  // position worked out from it lie on the same ray.
  cam.transform().SetPosition({0, 30, 0});
  cam.transform().SetEulerAngles({90, 0, 0});
  cam.AddComponent<gestures::ScreenRaycaster>();

  // Row 13 is the one that takes taps. It is set up locked, and the tap reports below don't depend
  // on its being unlocked.
  auto& fog = Fog(1, 13, 0, "marker");
  TriggerComp* marker = fog.triggerComp();
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(&marker->owner(), &fog.owner()) << "the marker moves to the entity's object";
  EXPECT_EQ(marker->triggerId, 13);
  EXPECT_EQ(fog.AvatarModel()->owner().GetComponent<TriggerComp>(), nullptr);
  ASSERT_NE(fog.tapRecognizer(), nullptr);
  EXPECT_FALSE(fog.tapRecognizer()->sendMessage);

  engine::testing::InputScript in(world());
  // Turns a world point into a finger press and a release one frame later; the four steps play
  // both and leave time for the tap to be recognised.
  auto tap = [&](engine::Vector3 at) {
    const engine::Vector3 p = camera.WorldToScreen(at);
    in.After(0).TouchDown(0, {p.x, p.y}).After(1).TouchUp(0);
    Step(4);
  };
  auto& body = PlayerBody({40, 0, 0});
  Step(2);
  tap({0, 0, 0});
  EXPECT_EQ(Clicks(&fog), 0u) << "the player is outside";
  Move(body, {0, 0, 0});
  // Walking in raises a click of its own, so the taps that follow are counted from 1.
  EXPECT_EQ(Clicks(&fog), 1u) << "the entry";
  tap({20, 0, 20});  // nothing under the finger
  EXPECT_EQ(Clicks(&fog), 1u);
  tap({0, 0, 0});
  EXPECT_EQ(Clicks(&fog), 2u);
  // Set by hand in place of a running sequence: the same tap that counted a moment ago must now be
  // ignored, although the player is still inside.
  marker->isPlay = true;
  tap({0, 0, 0});
  EXPECT_EQ(Clicks(&fog), 2u) << "playing";
}

}  // namespace
}  // namespace entities_test
