// World overlays: plates by kind, bubbles replacing and expiring, state images, scene types,
// stars, placement behind the camera and the plates' change callbacks.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "../entities/control_fixture.h"
#include "core/const_define.h"
#include "core/mvc/notification.h"
#include "core/updater.h"
#include "engine/camera.h"
#include "engine/ui_graphics.h"
#include "tables/table_testing.h"
#include "tables/td_scene.h"
#include "ui/ui_bind.h"
#include "ui/ui_helper.h"
#include "ui/ui_root.h"
#include "world/world_ui.h"

namespace {

using namespace entities_test;

// Returns the new child by reference so that calls can be chained on it: Label adds a Text
// component this way and Panel switches images off.
engine::SceneObject& Node(const char* name, engine::SceneObject& parent) {
  auto& o = engine::SceneObject::Create(name);
  o.transform().SetParent(&parent.transform(), false);
  return o;
}

// The "?" is a marker. A label that the code under test has filled reads differently, so "hello"
// in txt_bubbleLabel can't be text left over from the template.
void Label(const char* name, engine::SceneObject& parent) { Node(name, parent).AddComponent<engine::Text>().text = "?"; }

// The overlay page: "RootPage" and the bubble, strong hold, fortress and monster kinds.
std::shared_ptr<engine::TemplateAsset> Panel() {
  return engine::TemplateAsset::Build("worlduipanel", [](engine::SceneObject& root) {
    auto& bind = root.AddComponent<UIBind>();
    auto& rootPage = Node("RootPage", root);
    // UIBind::Find looks names up in this list, so a node has to be added here as well as
    // parented. Labels and images are left out of it; the tests reach them by walking the tree
    // with Find.
    auto add = [&](const char* name, engine::SceneObject& o) {
      BindVariable v;
      v.name = name;
      v.object = engine::Ref<engine::SceneObject>(&o);
      bind.bindVariables.push_back(v);
    };
    add("RootPage", rootPage);
    // Makes one overlay kind as two siblings under RootPage: a root and a template that carries
    // the labels and images. Both names go into the bind list, for example BubblePage together
    // with BubbleHeader.
    auto kind = [&](const char* rootName, const char* templateName, std::vector<const char*> labels,
                    std::vector<const char*> images) {
      auto& r = Node(rootName, rootPage);
      auto& t = Node(templateName, rootPage);
      for (auto* l : labels) Label(l, t);
      // Images start switched off, so one found active was turned on by the code under test. The
      // star count of 0 for StarUnlock 0 depends on this.
      for (auto* i : images) Node(i, t).SetActive(false);
      t.SetActive(false);
      add(rootName, r);
      add(templateName, t);
    };
    kind("BubblePage", "BubbleHeader", {"txt_bubbleLabel"}, {});
    // StrongHoldShowsAtMostThreeStars counts these three image names, so a rename here has to be
    // made there too.
    kind("StrongHoldPage", "StrongNpcHeader", {"txt_StrongNpcLabel"}, {"img_star11", "img_star22", "img_star33"});
    // The two images are alternatives: the fortress test expects img_NoImage for State 0 and
    // img_YesImage for the other states it sets.
    kind("FortressPage", "FortressNpcHeader", {"txt_NameLabel"}, {"img_NoImage", "img_YesImage"});
    kind("MonsterBossPage", "MonsterNpcHeader", {"txt_MonsterNameLabel", "txt_MonsterLevel"}, {});
    kind("InfomationPage", "InfomationUI", {}, {});
    kind("UnLockPage", "UnLockUI", {"txt_NameLabel"}, {});
    kind("ResourcePage", "FuncNpcHeader", {"txt_NameLabel"}, {"img_no", "img_yes"});
  });
}

// Searches below the plate's own uiObj, so two plates of one kind give different nodes for the
// same name. The result is null when the name isn't in that tree; tests that chain on it rely on
// Panel having built the name.
engine::SceneObject* Find(WorldUI& ui, const char* name) {
  auto* t = Pellon::EngineUtils::FindChildRecursively(&ui.uiObj->transform(), name);
  return t ? &t->owner() : nullptr;
}

// Brings up a UI root, the facade and its page for each test. Tests then act through two
// entrances, Npc for entities with plates and Send for notifications, and read the result from
// `page`.
class OverlayTest : public ControlFixture {
 protected:
  void SetUp() override {
    ControlFixture::SetUp();
    world().types().Add<UIBind>();
    world().types().Add<FortressUpdate>();
    // Has to be in place before WorldUIFacade::Create, because the mediator starts on its page
    // from then on.
    world().resources().Add("assets/ui/panelui/worlduipanel/worlduipanel", Panel());
    auto& uiRootObj = engine::SceneObject::Create("UIRoot");
    auto& uiCam = Node("UICamera", uiRootObj);
    auto& root = uiRootObj.AddComponent<UIRoot>();
    // Placement goes through this camera: a viewport point of the main camera is turned into a
    // point on the UI by UIRoot's camera, as ExpectedPlate repeats by hand.
    root.m_UICamera = engine::Ref<engine::Camera>(&uiCam.AddComponent<engine::Camera>());
    WorldUIFacade::Create();
    auto mediator = WorldUIFacade::Instance()->RetrieveMediator<WorldUIMediator>("WorldUIMediator");
    // A fatal failure in SetUp keeps gtest from running the test body, so the bodies may use
    // `page` without checking it.
    ASSERT_NE(mediator, nullptr);
    // The page takes frames to come up and can exist before its lists do. The pointer is tested
    // first so that m_ListsMade isn't read through null while waiting, for 20 steps at the most.
    ASSERT_TRUE(StepUntil([&] { return mediator->m_WorldUIPage && mediator->m_WorldUIPage->m_ListsMade; }, 20));
    page = mediator->m_WorldUIPage;
  }
  // Undoes SetUp in reverse: the fixture drops its share of the page, then the facade and its
  // class state go, and the base fixture comes last. The next test's Create would otherwise meet
  // state from this one.
  void TearDown() override {
    page.reset();
    WorldUIFacade::ClearInstance();
    Mevric::Patterns::Facade::ResetClassState();
    ControlFixture::TearDown();
  }

  // Sets the name, the kind and the extra integers before ReadyEntity, since the plate is built
  // from them. Npc(301, 6, {{"State", 0}}) gives "npc301" of kind 6 with State 0.
  TestKind& Npc(int64_t id, int32_t kind, std::vector<std::pair<const char*, int32_t>> ints = {}) {
    auto o = Object(id);
    o->SetProperty("NpcName", engine::Value(std::string("npc") + std::to_string(id)));
    o->SetProperty("NpcNameType", NetValue::Of<int32_t>(kind));
    for (auto& [k, v] : ints) o->SetProperty(k, NetValue::Of<int32_t>(v));
    return ReadyEntity(o);
  }
  // Leaving out the body sends an empty value, which the bubble test uses as its case of a
  // notification without data.
  void Send(const std::string& name, engine::Value body = {}) {
    WorldUIFacade::Instance()->SendNotification(name, body);
  }

  // Shared with the mediator's m_WorldUIPage, which is why TearDown lets go of it before clearing
  // the facade.
  std::shared_ptr<WorldUIPage> page;
};

// The count is cumulative and compared after each kind, so a wrong kind is named at once. It runs
// 0, 1, 2, 3, 3, 4, 5, 6, 6, 6 for the ten cases.
TEST_F(OverlayTest, EachPlateKindGetsItsPlateAndBubblesAndUnknownKindsGetNone) {
  struct Case {
    int32_t kind;
    bool plate;
  };
  const Case cases[] = {{0, false}, {1, true}, {2, true}, {3, true}, {4, false},
                        {5, true},  {6, true}, {7, true}, {8, false}, {-3, false}};
  int64_t id = 100;
  size_t plates = 0;
  for (const Case& c : cases) {
    Npc(++id, c.kind);
    if (c.plate) ++plates;
    EXPECT_EQ(page->m_WorldUIList.size(), plates) << "kind " << c.kind;
  }
  // Placed by the frames' late updates: shown, flat on the UI plane, 30 units above its point.
  WorldUI& last = *page->m_WorldUIList.back();
  EXPECT_EQ(last.transform->localScale(), (engine::Vector3{1, 1, 1}));
  EXPECT_EQ(last.transform->localPosition().z, 0);
  EXPECT_EQ(last.m_UIOffset, (engine::Vector3{0, 30, 0}));
  // Rebinding parks it out of sight until the next placement.
  last.BindObject(last.m_ObjectTrans.get(), last.m_WorldOffset, {0, 30});
  // BindObject hides by setting the scale to zero and leaves placement to the next LateUpdate, so
  // a plate isn't seen for a moment at its old target's position.
  EXPECT_EQ(last.transform->localScale(), (engine::Vector3{0, 0, 0}));
  page->LateUpdate(0.1f);
  EXPECT_EQ(last.transform->localScale(), (engine::Vector3{1, 1, 1}));
}

TEST_F(OverlayTest, ASecondBubbleReplacesTheFirstAtTheNextUpdateAndABubbleExpiresAfterItsTime) {
  // The text comes from this row by id, so the row has to be loaded before the notification is
  // sent.
  ASSERT_TRUE(Pellon::LoadOneRowTable("Bubble", {{"Id", "9"}, {"Body", "hello"}}));
  // Kind 0 gives no plate, so the speaker has bubbles alone. Bubbles and plates are kept in
  // separate lists on the page.
  auto& speaker = Npc(201, 0);
  auto vo = std::make_shared<BubbleVO>();
  vo->bubbleId = 9;
  vo->target = engine::Ref<BaseEntity>(&speaker);
  vo->time = 5;
  Send("CreateBubbleWorldUI", engine::Value::Payload(vo));
  ASSERT_EQ(page->m_WorldBubbleList.size(), 1u);
  auto first = page->m_WorldBubbleList[0];
  Send("CreateBubbleWorldUI", engine::Value::Payload(vo));
  // Replacing only marks the first bubble. Both stay in the list until LateUpdate takes the marked
  // one out, so code that reads the list in between has to expect two.
  ASSERT_EQ(page->m_WorldBubbleList.size(), 2u);
  EXPECT_TRUE(first->IsRemove());
  // This update drops the first bubble and also uses up 1 s of the second one's 5 s. With 3.9 s
  // more, 4.9 s are gone; the 0.2 s after that takes it to 5.1 s.
  page->LateUpdate(1);
  ASSERT_EQ(page->m_WorldBubbleList.size(), 1u);
  EXPECT_NE(page->m_WorldBubbleList[0], first);
  EXPECT_EQ(Find(*page->m_WorldBubbleList[0], "txt_bubbleLabel")->GetComponent<engine::Text>()->text, "hello");
  page->LateUpdate(3.9f);  // 0.1 s left
  EXPECT_EQ(page->m_WorldBubbleList.size(), 1u);
  page->LateUpdate(0.2f);  // now past its time: dropped at the next update
  page->LateUpdate(0.01f);
  EXPECT_TRUE(page->m_WorldBubbleList.empty());

  // A bubble id without a row and a missing body show nothing.
  vo->bubbleId = 10;
  Send("CreateBubbleWorldUI", engine::Value::Payload(vo));
  Send("CreateBubbleWorldUI");
  EXPECT_TRUE(page->m_WorldBubbleList.empty());
  // A forever bubble stays until its entity goes.
  vo->bubbleId = 9;
  // timeType 1 overrides the time: vo->time is still 5, yet the bubble outlasts 200 s of updates.
  vo->timeType = 1;
  Send("CreateBubbleWorldUI", engine::Value::Payload(vo));
  page->LateUpdate(100);
  page->LateUpdate(100);
  EXPECT_EQ(page->m_WorldBubbleList.size(), 1u);
  engine::Destroy(speaker.owner());
  // A frame runs after the destroy so that the entity is gone by the time the bubble looks for it.
  Step(1);
  page->LateUpdate(0.1f);
  EXPECT_TRUE(page->m_WorldBubbleList.empty());
}

// No "const" row is loaded here, so the time falls back to 5 s.
TEST_F(OverlayTest, TheMainPlayersBubbleLastsFiveSecondsWithoutTheConstantAndCanBeRemoved) {
  ASSERT_TRUE(Pellon::LoadOneRowTable("Bubble", {{"Id", "9"}, {"Body", "go"}}));
  PlayerEntity& player = Player({MovementMode::Run});
  Send("CreateBubbleMainPlayer", engine::Value(int32_t{0}));
  Send("CreateBubbleMainPlayer", engine::Value(int32_t{8}));  // no row
  EXPECT_TRUE(page->m_WorldBubbleList.empty());
  Send("CreateBubbleMainPlayer", engine::Value(int32_t{9}));
  ASSERT_EQ(page->m_WorldBubbleList.size(), 1u);
  EXPECT_EQ(page->m_WorldBubbleList[0]->baseEntity.get(), &player);
  // A bubble sits at 90 and a plate at 30, so both can stand over one entity without sharing a
  // spot.
  EXPECT_EQ(page->m_WorldBubbleList[0]->m_UIOffset, (engine::Vector3{0, 90, 0}));
  page->LateUpdate(4.9f);
  // An expired bubble leaves at the update after the one that used up its time. This tiny step
  // therefore proves that 4.9 s didn't mark it; the same step after 5.11 s takes it out.
  page->LateUpdate(0.01f);
  EXPECT_EQ(page->m_WorldBubbleList.size(), 1u);
  page->LateUpdate(0.2f);
  page->LateUpdate(0.01f);
  EXPECT_TRUE(page->m_WorldBubbleList.empty());
  // The page keeps a separate pointer to the main player's bubble, which has to be cleared on
  // expiry along with the list entry. RemoveBubbleWorldUI is then harmless.
  EXPECT_EQ(page->m_MainPlayerWorldUI, nullptr);
  Send("RemoveBubbleWorldUI");  // after it expired: nothing to do

  Send("CreateBubbleMainPlayer", engine::Value(int32_t{9}));
  Send("RemoveBubbleWorldUI");
  page->LateUpdate(0.01f);
  EXPECT_TRUE(page->m_WorldBubbleList.empty());
}

// The server's "RoleIcon" change re-makes the main player's entity, which draws the hero's
// bubble; its next walk hands it over, and it lasts the constant's time.
TEST_F(OverlayTest, ALooksChangeFromTheServerShowsTheHerosBubbleOverTheMainPlayerOnItsNextWalk) {
  // The three rows form a chain: RoleIcon 1002 finds the Hero row, its Bubble 2 finds the text,
  // and the constant sets 2.5 s in place of the default 5.
  ASSERT_TRUE(Pellon::LoadOneRowTable("Bubble", {{"Id", "2"}, {"Body", "new looks"}}));
  ASSERT_TRUE(Pellon::LoadOneRowTable("Hero", {{"Id", "1002"}, {"Bubble", "2"}}));
  ASSERT_TRUE(Pellon::LoadOneRowTable("const", {{"Id", "1"}, {"Key", "MainPlayerBubbleTime"}, {"Value", "2.5"}}));
  // Set before the object is created, so that 500 counts as the main player when its entity is
  // made.
  NetObjectManager::SetMainPlayerID(500);
  auto o = Object(500, kPlayerConfig);
  o->SetProperty("RoleKey", NetValue::Of<int32_t>(1));
  // Icon and key are both 1, which stands for the player's own looks, so the first entity draws no
  // bubble.
  o->SetProperty("RoleIcon", NetValue::Of<int32_t>(1));
  auto* first = dynamic_cast<PlayerEntity*>(EntityManager::CreateEntityFromNetObject(o));
  ASSERT_NE(first, nullptr);
  EntityManager::AddEntity(first);
  ASSERT_TRUE(StepUntil([&] { return first->Ready(); }, 10));
  EXPECT_EQ(first->switchBubbleId(), 0);  // its own looks: no bubble

  // As a SetObjectAttrMsg applies it.
  o->SetProperty("RoleIcon", NetValue::Of<int32_t>(1002));
  // Fetched again because the change re-made the entity. `first` must not be used from here on.
  PlayerEntity* player = EntityManager::MainPlayerEntity();
  ASSERT_NE(player, nullptr);
  ASSERT_TRUE(StepUntil([&] { return player->Ready(); }, 10));
  // The default passed is the opposite of what is expected, here and in the later check for false,
  // so an absent property fails the test.
  EXPECT_TRUE(o->GetProperty<bool>("IsSwitch", false));
  EXPECT_EQ(player->switchBubbleId(), 2);
  EXPECT_TRUE(page->m_WorldBubbleList.empty());  // nothing until it walks

  player->MoveTo(engine::Vector3(3, 0, 0));
  // The bubble is made inside MoveTo itself; no frame has to run first. The same call clears
  // IsSwitch, which is why the second walk adds nothing.
  ASSERT_EQ(page->m_WorldBubbleList.size(), 1u);
  WorldUIPtr bubble = page->m_WorldBubbleList[0];
  EXPECT_EQ(bubble->baseEntity.get(), player);
  EXPECT_EQ(page->m_MainPlayerWorldUI, bubble);
  EXPECT_EQ(Find(*bubble, "txt_bubbleLabel")->GetComponent<engine::Text>()->text, "new looks");
  EXPECT_FALSE(o->GetProperty<bool>("IsSwitch", true));
  player->MoveTo(engine::Vector3(0, 0, 3));  // handed over once
  EXPECT_EQ(page->m_WorldBubbleList.size(), 1u);

  // 2.41 s leave the bubble standing under the 2.5 s limit; 2.61 s end it.
  page->LateUpdate(2.4f);
  page->LateUpdate(0.01f);
  EXPECT_EQ(page->m_WorldBubbleList.size(), 1u);
  page->LateUpdate(0.2f);
  page->LateUpdate(0.01f);
  EXPECT_TRUE(page->m_WorldBubbleList.empty());
}

TEST_F(OverlayTest, FortressStateImagesFollowStateZeroOnlyAndLeaveOtherCallbacksOnDestroy) {
  // State 0 makes the plate watch its object. With State 2 the picture is settled from the start
  // and no FortressUpdate is attached.
  auto& watched = Npc(301, 6, {{"State", 0}});
  auto& fixed = Npc(302, 6, {{"State", 2}});
  auto& plateA = *page->m_WorldUIList[0];
  auto& plateB = *page->m_WorldUIList[1];
  EXPECT_TRUE(Find(plateA, "img_NoImage")->active());
  EXPECT_FALSE(Find(plateA, "img_YesImage")->active());
  EXPECT_TRUE(Find(plateB, "img_YesImage")->active());
  EXPECT_EQ(plateB.uiObj->GetComponent<FortressUpdate>(), nullptr);

  NetObject& obj = *watched.GetNetObject();
  // SetProperty calls the callbacks directly, so the images have switched before it returns and no
  // update is needed.
  obj.SetProperty("State", NetValue::Of<int32_t>(1));
  EXPECT_FALSE(Find(plateA, "img_NoImage")->active());
  EXPECT_TRUE(Find(plateA, "img_YesImage")->active());
  // Going back to 0 changes nothing on this plate, as it registered no callback for its object.
  fixed.GetNetObject()->SetProperty("State", NetValue::Of<int32_t>(0));
  EXPECT_TRUE(Find(plateB, "img_YesImage")->active());

  // Someone else's callback on the same object survives the plate.
  int seen = 0;
  struct Other {
    int* seen;
    void On(NetObject*, const std::string&, const NetValue&, const NetValue&) { ++*seen; }
  } other{&seen};
  obj.RegisterPropertyChange(NetObjectPropChangeCallback::Bind(&other, &Other::On));
  // Comparing with a count taken beforehand keeps the check independent of how many other
  // callbacks the object has. The plate must take away exactly its own.
  size_t before = obj.PropertyCallbackCount();
  // SetRemove only marks the plate; the callback is dropped when LateUpdate destroys it.
  page->m_WorldUIList[0]->SetRemove();
  page->LateUpdate(0.1f);
  EXPECT_EQ(obj.PropertyCallbackCount(), before - 1);
  obj.SetProperty("State", NetValue::Of<int32_t>(3));
  // `other` was registered after the earlier State change, so it has seen just the change to 3.
  EXPECT_EQ(seen, 1);
}

TEST_F(OverlayTest, StrongHoldShowsAtMostThreeStars) {
  // StarUnlock is held to the range 0 to 3: 5 shows three stars and -4 shows none.
  const std::pair<int32_t, int> cases[] = {{0, 0}, {2, 2}, {5, 3}, {-4, 0}};
  int64_t id = 400;
  for (auto [unlock, shown] : cases) {
    Npc(++id, 3, {{"StarUnlock", unlock}});
    auto& plate = *page->m_WorldUIList.back();
    int count = 0;
    for (auto* s : {"img_star11", "img_star22", "img_star33"}) count += Find(plate, s)->active() ? 1 : 0;
    EXPECT_EQ(count, shown) << "StarUnlock " << unlock;
  }
}

TEST_F(OverlayTest, RootPageIsHiddenForScenesOutsideTheStages) {
  for (auto [id, type] : {std::pair{11, 0}, {12, 2}, {13, 1}, {14, 4}}) {
    Pellon::TDScene::Init row;
    row.Id = id;
    row.Type = type;
    Pellon::TDSceneTable::AddRow(row);
  }
  // After the first case, the next three each flip the page, so a handler that does nothing fails.
  // Scene 99 has no row and leaves the page shown; types 0 and 1 show it, 2 and 4 hide it.
  const std::pair<int32_t, bool> cases[] = {{12, false}, {11, true}, {14, false}, {13, true}, {99, true}};
  for (auto [scene, shown] : cases) {
    GameEventManager::RaiseEvent(GameEventTypes::EnterScene, {engine::Value(scene)});
    EXPECT_EQ(page->rootPage->active(), shown) << "scene " << scene;
  }
}

TEST_F(OverlayTest, PlatesAndBubblesAreLoggedAsTheyAppearMoveAndGo) {
  ASSERT_TRUE(Pellon::LoadOneRowTable("Bubble", {{"Id", "9"}, {"Body", "hello"}}));
  auto& npc = Npc(601, 6);
  auto vo = std::make_shared<BubbleVO>();
  vo->bubbleId = 9;
  vo->target = engine::Ref<BaseEntity>(&npc);
  vo->time = 2;
  Send("CreateBubbleWorldUI", engine::Value::Payload(vo));
  page->LateUpdate(0.1f);
  page->LateUpdate(0.1f);  // not moved: no new line
  npc.SetPosition({0.01f, 0, 0});  // too small a move to log
  page->LateUpdate(0.1f);
  npc.SetPosition({20, 0, 0});
  page->LateUpdate(0.1f);
  npc.SetPosition({0, 40, 0});  // behind the camera
  page->LateUpdate(0.1f);
  // Five updates of 0.1 s and this one make 2.5 s, past the bubble's 2 s. It is marked here and
  // goes at the last update, in which the removed plate goes too.
  page->LateUpdate(2.0f);  // the bubble's time is up
  page->m_WorldUIList[0]->SetRemove();
  page->LateUpdate(0.1f);
  std::vector<std::string> lines;
  // Other plain output is skipped by its start. The whole list is then compared, so an extra line,
  // such as one for the 0.01 move, or a changed order fails.
  for (const auto& t : console().Texts(engine::Channel::Plain))
    if (t.rfind("[WorldUI]", 0) == 0) lines.push_back(t);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "[WorldUI] plate \"npc601\" (kind 6) over 601 appears",
                       "[WorldUI] plate \"npc601\" (kind 6) over 601 at (0, 30)",
                       "[WorldUI] bubble \"hello\" over 601 appears for 2 s",
                       "[WorldUI] bubble \"hello\" over 601 at (0, 90)",
                       "[WorldUI] plate \"npc601\" (kind 6) over 601 at (20, 30)",
                       "[WorldUI] bubble \"hello\" over 601 at (20, 90)",
                       "[WorldUI] plate \"npc601\" (kind 6) over 601 hidden",
                       "[WorldUI] bubble \"hello\" over 601 hidden",
                       "[WorldUI] plate \"npc601\" (kind 6) over 601 goes",
                       "[WorldUI] bubble \"hello\" over 601 goes",
                   }))
      << console().Dump();
}

TEST_F(OverlayTest, TheSamplePanelBindsEveryRootAndTemplateTheSubPagesLookUp) {
  std::ifstream in(GC_SOURCE_DIR "/sample/content/ui/worlduipanel/assets/ui/panelui/worlduipanel/worlduipanel.prefab.tmpl.json");
  ASSERT_TRUE(in);
  std::stringstream text;
  text << in.rdbuf();
  auto panel = engine::TemplateAsset::FromJson(text.str(), "worlduipanel");
  ASSERT_TRUE(panel) << console().Dump();
  engine::Ref<engine::SceneObject> made = engine::Instantiate(*panel->root());
  ASSERT_TRUE(made);
  auto* bind = made->GetComponent<UIBind>();
  ASSERT_NE(bind, nullptr);
  // HeadPage, ItemPage and DropItemInfoUI are in the sample panel but not in the one Panel()
  // builds, so this loop alone covers them.
  for (const char* name : {"RootPage", "HeadPage", "ItemPage", "DropItemInfoUI", "MonsterBossPage", "MonsterNpcHeader",
                           "StrongHoldPage", "StrongNpcHeader", "ResourcePage", "FuncNpcHeader", "BubblePage",
                           "BubbleHeader", "InfomationPage", "InfomationUI", "FortressPage", "FortressNpcHeader",
                           "UnLockPage", "UnLockUI"})
    EXPECT_NE(bind->Find(name), nullptr) << name;
  auto* bubble = Pellon::EngineUtils::FindChildRecursively(&made->transform(), "txt_bubbleLabel");
  ASSERT_NE(bubble, nullptr);
  EXPECT_NE(bubble->owner().GetComponent<engine::Text>(), nullptr);
}

TEST_F(OverlayTest, OverlaysBehindTheCameraAreHiddenAndUnknownIdsAreDroppedAtTheNextUpdate) {
  auto& npc = Npc(501, 5);
  WorldUI& plate = *page->m_WorldUIList[0];
  page->LateUpdate(0.1f);
  EXPECT_EQ(plate.transform->localScale(), (engine::Vector3{1, 1, 1}));
  npc.SetPosition({0, 40, 0});  // above the top-down camera at height 30
  page->LateUpdate(0.1f);
  EXPECT_EQ(plate.transform->localScale(), (engine::Vector3{0, 0, 0}));
  // Hiding takes two writes, a zero scale and a parked position, and the next placement has to
  // undo both.
  EXPECT_EQ(plate.transform->localPosition(), ConstDefine::invisiblePos);

  WorldUI gone(nullptr);
  // The int64_t picks the overload that looks the entity up by id. With no such entity the overlay
  // marks itself for removal, and Update and Destroy must still cope with having no object.
  gone.BindObject(int64_t{987654}, {}, {});
  EXPECT_TRUE(gone.IsRemove());
  gone.Update(0.1f);
  gone.Destroy();
}

}  // namespace

namespace {

// Where a plate over `world` lands under `parent`: the UI camera's point for the main camera's
// viewport point, flattened onto the root's plane and lifted by the plate's offset.
engine::Vector3 ExpectedPlate(engine::Transform& parent, const engine::Vector3& world, const engine::Vector3& offset) {
  UIRoot* root = UIRoot::S();
  // A throwaway child lets the engine turn the world point into the parent's space, so the
  // expectation stays right when the root is moved by (5, 7, 0) and turned by 30 degrees.
  auto& probe = engine::SceneObject::Create("probe");
  probe.transform().SetParent(&parent, false);
  probe.transform().SetPosition(root->uiCamera()->ViewportToWorld(engine::Camera::Main()->WorldToViewport(world)));
  engine::Vector3 local = probe.transform().localPosition();
  engine::Destroy(probe);
  // The depth is dropped before the offset is added, so the offset counts in the root's axes.
  return engine::Vector3{local.x, local.y, 0} + offset;
}

TEST_F(OverlayTest, APlateThatStandsStillIsNotRewrittenAndFollowsItsEntityAndItsRoot) {
  auto& npc = Npc(502, 5);
  WorldUI& plate = *page->m_WorldUIList[0];
  engine::Transform& t = *plate.transform;
  engine::Transform& parent = *t.parent();
  page->LateUpdate(0.1f);
  EXPECT_EQ(t.localPosition(), ExpectedPlate(parent, plate.m_LastWorldPos, {0, 30, 0}));

  // `changed` serves as a write detector: the test clears it, and a later write to the transform
  // sets it again.
  t.changed = false;
  page->LateUpdate(0.1f);
  EXPECT_FALSE(t.changed);  // nothing moved: no write, nothing marked
  EXPECT_EQ(t.localScale(), (engine::Vector3{1, 1, 1}));

  npc.SetPosition({3, 0, 2});
  page->LateUpdate(0.1f);
  EXPECT_TRUE(t.changed);
  EXPECT_EQ(t.localPosition(), ExpectedPlate(parent, plate.m_LastWorldPos, {0, 30, 0}));

  // The root moves and turns: the plate is placed in its new space.
  parent.SetLocalPosition({5, 7, 0});
  parent.SetLocalEulerAngles({0, 0, 30});
  // The entity stands still here, so comparing its position alone wouldn't be enough: the plate
  // has to notice that its parent changed as well.
  page->LateUpdate(0.1f);
  EXPECT_EQ(t.localPosition(), ExpectedPlate(parent, plate.m_LastWorldPos, {0, 30, 0}));

  // Hidden behind the camera, then left hidden without a rewrite.
  npc.SetPosition({0, 40, 0});
  page->LateUpdate(0.1f);
  EXPECT_EQ(t.localPosition(), ConstDefine::invisiblePos);
  t.changed = false;
  page->LateUpdate(0.1f);
  EXPECT_FALSE(t.changed);
  EXPECT_EQ(t.localScale(), (engine::Vector3{0, 0, 0}));
}

}  // namespace
