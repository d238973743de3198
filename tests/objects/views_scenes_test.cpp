// Views (slots, "Amount" counts, eviction, moves, callbacks), scenes and their events, the
// manager's addressing forms, client ids, the main player and the main player's client
// records rebuilt by the server's custom messages.
#include "objects_world_test.h"

namespace {

using ViewsTest = ObjectsWorldTest;
using SceneTest = ObjectsWorldTest;
using V = NetViewChangeTypes;

// Each line holds the change type, the two numbers and the object's id or "none". The callback
// points back at the log, so the log must stay alive and in place while a view can still call it.
struct ViewLog {
  std::vector<std::string> lines;
  NetViewChangeCallback Callback() {
    return [this](NetView*, V t, int32_t a, int32_t b, NetObject* o) {
      lines.push_back(std::to_string(static_cast<int>(t)) + " " + std::to_string(a) + " " + std::to_string(b) + " " +
                      (o ? std::to_string(o->ID()) : "none"));
    };
  }
};

// An object that joins without an "Amount" gets 1, and the view then follows writes to it through
// a callback on the object. Totals are kept per config id, so 5 and 3 make 8.
TEST_F(ViewsTest, AmountCountsFollowTheMembersAndNeverDropBelowZero) {
  auto view = NetView::Create(4, 10);
  auto a = std::make_shared<NetObject>(1, 500);
  view->AddViewObject(2, a);
  EXPECT_EQ(view->CountViewObjectConfigID(500), 1);
  EXPECT_EQ(a->GetProperty<int32_t>("Amount", 0), 1);
  a->SetProperty("Amount", NetValue::Of(int32_t{5}));
  EXPECT_EQ(view->CountViewObjectConfigID(500), 5);

  auto b = std::make_shared<NetObject>(2, 500);
  b->SetProperty("Amount", NetValue::Of(int32_t{3}));
  view->AddViewObject(3, b);
  EXPECT_EQ(view->CountViewObjectConfigID(500), 8);
  view->RemoveViewObject(2);
  EXPECT_EQ(view->CountViewObjectConfigID(500), 3);

  // An "Amount" the view never heard of (copied in silently) cannot take the count below 0.
  NetObject big(9);
  big.SetProperty("Amount", NetValue::Of(int32_t{100}));
  NetObject::CopyProperties(b.get(), &big);
  // The view still counts 3 while b now says 100, so a plain subtraction would give -97.
  view->RemoveViewObject(3);
  EXPECT_EQ(view->CountViewObjectConfigID(500), 0);
  EXPECT_EQ(a->PropertyCallbackCount(), 0u);
  EXPECT_EQ(view->GetCount(), 0);
}

TEST_F(ViewsTest, AddingToAnOccupiedSlotEvictsTheOccupantWhole) {
  auto view = NetView::Create(4, 10);
  ViewLog log;
  view->RegisterViewChange(log.Callback());
  view->RegisterViewChange(log.Callback());  // another delegate: a second listener
  auto a = std::make_shared<NetObject>(1, 500);
  auto b = std::make_shared<NetObject>(2, 600);
  a->SetProperty("Amount", NetValue::Of(int32_t{4}));
  view->AddViewObject(2, a);
  log.lines.clear();

  view->AddViewObject(2, b);
  // Both listeners hear that object 1 has gone before either hears that object 2 has arrived, so a
  // listener can let go of the old occupant first.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"1 2 -1 1", "1 2 -1 1", "0 2 -1 2", "0 2 -1 2"}));
  EXPECT_EQ(view->IndexOf(a.get()), -1);
  EXPECT_EQ(view->CountViewObjectConfigID(500), 0);
  EXPECT_EQ(view->GetCount(), 1);
  a->SetProperty("Amount", NetValue::Of(int32_t{9}));  // no longer followed
  EXPECT_EQ(view->CountViewObjectConfigID(500), 0);

  // The same object added elsewhere leaves its first slot.
  view->AddViewObject(7, b);
  EXPECT_TRUE(view->GetViewObject(2) == nullptr);
  EXPECT_EQ(view->IndexOf(b.get()), 7);
  EXPECT_EQ(view->CountViewObjectConfigID(600), 1);
}

TEST_F(ViewsTest, MovesSwapSlotsAndOutOfRangeSlotsAreIgnored) {
  auto view = NetView::Create(4, 5);
  ViewLog log;
  NetViewChangeCallback cb = log.Callback();
  view->RegisterViewChange(cb);
  view->RegisterViewChange(cb);  // the same delegate: once
  auto a = std::make_shared<NetObject>(1, 500);
  view->AddViewObject(2, a);
  view->MoveViewObject(2, 5);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"0 2 -1 1", "2 2 5 none"}));
  EXPECT_TRUE(view->GetViewObject(2) == nullptr);
  EXPECT_TRUE(view->GetViewObject(5) == a);
  EXPECT_EQ(view->IndexOf(a.get()), 5);

  for (int32_t slot : {0, 6, -1}) {
    view->AddViewObject(slot, std::make_shared<NetObject>(9));
    view->RemoveViewObject(slot);
    EXPECT_TRUE(view->GetViewObject(slot) == nullptr);
  }
  // A move needs both ends within slots 1 to 5: the first has a bad target, the second a bad
  // source. Neither may be announced.
  view->MoveViewObject(5, 6);
  view->MoveViewObject(0, 5);
  EXPECT_EQ(log.lines.size(), 2u);

  std::vector<int32_t> visited;
  // The visitor is called for empty slots too, since only slot 5 is filled here. Returning false
  // stops the walk after the current slot, so 3 is still visited.
  view->EnumerateAll([&](int32_t slot, NetObject*) {
    visited.push_back(slot);
    return slot < 3;
  });
  EXPECT_EQ(visited, (std::vector<int32_t>{1, 2, 3}));
}

// The view puts a callback on its member and must take it off when it ends. Otherwise the last
// write would call into a destroyed view.
TEST_F(ViewsTest, AMemberOutlivingItsViewKeepsNoCallbackIntoIt) {
  auto a = std::make_shared<NetObject>(1, 500);
  {
    auto view = NetView::Create(4, 3);
    view->AddViewObject(1, a);
    EXPECT_EQ(a->PropertyCallbackCount(), 1u);
  }
  EXPECT_EQ(a->PropertyCallbackCount(), 0u);
  a->SetProperty("Amount", NetValue::Of(int32_t{2}));
}

TEST_F(SceneTest, ClientObjectsAndAddressingForms) {
  NetObjectManager::Instance();
  auto first = NetObjectManager::CreateClientObject(10);
  auto second = NetObjectManager::CreateClientObject(10);
  // Client ids count up from one above the lowest int32_t: -2147483648 + 1, then + 2. Two objects
  // of the same config id still get different ids.
  EXPECT_EQ(first->ID(), -2147483647);
  EXPECT_EQ(second->ID(), -2147483646);
  EXPECT_TRUE(NetObjectManager::IsClientObject(first->ID()));
  EXPECT_TRUE(NetObjectManager::IsClientObject(second->ID()));
  EXPECT_FALSE(NetObjectManager::IsClientObject(5));

  auto view = NetView::Create(4, 5);
  auto member = std::make_shared<NetObject>(4, 77);
  member->SetProperty("StageNpcObj", NetValue::Of(int64_t{9001}));
  view->AddViewObject(3, member);
  NetObjectManager::AddView(view);
  auto inScene = std::make_shared<NetObject>(12, 1);
  ASSERT_TRUE(NetObjectManager::AddSceneObject(0, inScene));

  // The packed key holds the slot in the upper 32 bits and the view id in the lower ones: 3 *
  // 4294967296 + 4 = 12884901892.
  EXPECT_TRUE(NetObjectManager::GetNetObject(0, qv::CViewObject, (int64_t{3} << 32) + 4) == member);
  EXPECT_TRUE(NetObjectManager::GetNetObject(qv::SceneObject, int64_t{12}) == inScene);
  EXPECT_TRUE(NetObjectManager::GetNetObject(0, qv::Scene, 0).get() == NetObjectManager::GetNetScene(0));
  EXPECT_TRUE(NetObjectManager::GetNetObject(0, qv::CView, 4) == view);
  // The int64_t 9001 finds the member by its "StageNpcObj" value, as this view has no slot that
  // high. The int 3 in the next check finds it by slot.
  EXPECT_TRUE(NetObjectManager::GetNetObject(4, int64_t{9001}) == member);
  EXPECT_TRUE(NetObjectManager::GetNetObject(4, 3) == member);
  EXPECT_TRUE(NetObjectManager::GetNetObject(0, qv::CViewObject, (int64_t{3} << 32) + 5) == nullptr);

  // A new connection drops every view.
  GameEventManager::RaiseEvent(GameEventTypes::ConnectedToServer);
  EXPECT_TRUE(NetObjectManager::GetView(E_VIEW_ID_DEF::VIEW_ID_BUILDING) == nullptr);
}

// Adding a scene under a number in use leaves and enters again on the same NetScene, so pointers
// to it stay valid. Its objects are dropped, but properties are merged: Weather goes from 1 to 5,
// while Season, not sent again, keeps 2.
TEST_F(SceneTest, EnteringAndLeavingScenesRaisesTheirEventsAndKeepsTheSceneObject) {
  NetObjectManager::Instance();
  Declare({{"Weather", qv::DWORD}, {"Season", qv::DWORD}});
  auto& events = RecordSceneEvents();
  ASSERT_TRUE(NetObjectManager::AddScene(1, 300, AttrsOf({{0, Int(1)}, {1, Int(2)}})));
  NetScene* scene = NetObjectManager::GetNetScene(1);
  ASSERT_NE(scene, nullptr);
  for (int64_t id : {1, 2, 3}) NetObjectManager::AddSceneObject(1, std::make_shared<NetObject>(id));
  EXPECT_EQ(events, (std::vector<std::string>{"43 1 scene", "45 1 1", "45 1 2", "45 1 3"}));

  events.clear();
  scene->SyncVisualDataEnd = true;
  ASSERT_TRUE(NetObjectManager::AddScene(1, 301, AttrsOf({{0, Int(5)}})));
  // The three objects held so far get no 46 line of their own, so a listener has to take 44 as the
  // end of them all.
  EXPECT_EQ(events, (std::vector<std::string>{"44 1 scene", "43 1 scene"}));
  EXPECT_EQ(NetObjectManager::GetNetScene(1), scene);
  EXPECT_EQ(scene->ConfigID(), 301);
  EXPECT_EQ(scene->GetProperty<int32_t>("Weather", 0), 5);
  EXPECT_EQ(scene->GetProperty<int32_t>("Season", 0), 2);
  EXPECT_FALSE(scene->SyncVisualDataEnd);
  EXPECT_TRUE(scene->SceneObjects().empty());

  events.clear();
  NetObjectManager::AddSceneObject(1, std::make_shared<NetObject>(8));
  scene->RemoveSceneObject(99);  // not held: still announced
  NetObjectManager::RemoveScene(1);
  EXPECT_EQ(events, (std::vector<std::string>{"45 1 8", "46 1 99", "44 1 scene"}));
  EXPECT_EQ(NetObjectManager::GetNetScene(1), scene);
}

TEST_F(SceneTest, TheMainPlayerStaysCachedAfterItLeavesItsScene) {
  NetObjectManager::Instance();
  auto me = std::make_shared<NetObject>(5);
  NetObjectManager::AddSceneObject(0, me);
  NetObjectManager::SetMainPlayerID(5);
  EXPECT_EQ(NetObjectManager::MainPlayer(), me.get());
  EXPECT_TRUE(NetObjectManager::IsMainPlayer(me.get()));
  NetObjectManager::RemoveSceneObject(0, int64_t{5});
  // With the scene and the test both letting go, the manager's cached reference is what keeps the
  // object alive.
  me.reset();
  ASSERT_NE(NetObjectManager::MainPlayer(), nullptr);
  EXPECT_EQ(NetObjectManager::MainPlayer()->ID(), 5);
  // Setting the id drops the cached object even when the id is unchanged. The next lookup searches
  // again and finds nothing, as the player has left the scene.
  NetObjectManager::SetMainPlayerID(5);
  EXPECT_EQ(NetObjectManager::MainPlayer(), nullptr);
  EXPECT_FALSE(NetObjectManager::IsMainPlayer(nullptr));
}

TEST_F(SceneTest, TheVirtualRecordHandlersAreRegisteredAgainAfterARestart) {
  NetObjectManager::Instance();
  for (int32_t id : {60, 61, 62}) EXPECT_EQ(NetworkManager::HandlerCount(id), 1u) << id;
  NetworkManager::UnregisterAllCustom();
  GameEventManager::RaiseEvent(GameEventTypes::GameRestart);
  for (int32_t id : {60, 61, 62}) EXPECT_EQ(NetworkManager::HandlerCount(id), 1u) << id;
}

// The messages carry no object id; the handlers write to the main player's client records, so the
// fixture has to set one up.
class VirtualRecordTest : public ObjectsWorldTest {
 protected:
  void SetUp() override {
    ObjectsWorldTest::SetUp();
    NetObjectManager::Instance();
    player = std::make_shared<NetObject>(5);
    NetObjectManager::AddSceneObject(0, player);
    NetObjectManager::SetMainPlayerID(5);
    player->RegisterRecordChange("Heroes", log.Callback("h"));
  }
  // Row r holds -r in all three cells, so Fill(3) gives "0,0,0|-1,-1,-1|-2,-2,-2". The refresh
  // uses up the mark left by the added rows, and the emptied log then shows a test its own changes
  // only.
  void Fill(int rows) {
    for (int r = 0; r < rows; ++r)
      player->AddRecordRow("Heroes", r, RecordRow{NetValue::Of(int32_t{-r}), NetValue::Of(int32_t{-r}), NetValue::Of(int32_t{-r})});
    player->OnClientRecordRefreshed("Heroes");
    log.lines.clear();
  }
  // Lays out a message as the handlers read it: record name, first row, column count, then the
  // cells row after row. Six cells with three columns make two rows.
  static BoxedList Args(int32_t first, int32_t cols, std::vector<int32_t> cells) {
    BoxedList l = ListOf({engine::Value("Heroes"), engine::Value(first), engine::Value(cols)});
    for (int32_t c : cells) l.Add(engine::Value(c));
    return l;
  }
  std::shared_ptr<NetObject> player;
  RecordLog log;
};

TEST_F(VirtualRecordTest, AddOverwritesHeldRowsAndAppendsTheRest) {
  Fill(3);
  // Row 2 is the last one held, so 1,2,3 overwrite it (type 2). Row 3 lies just past the end, so
  // 4,5,6 are appended (type 0). No refresh line follows; that is left to the finish message.
  NetObjectManager::OnVirtualRecordAdd(kAdd, Args(2, 3, {1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(RowsText(player->ClientRecord("Heroes")), "0,0,0|-1,-1,-1|1,2,3|4,5,6");
  EXPECT_EQ(log.lines, (std::vector<std::string>{"h 2 2 -1", "h 0 3 -1"}));
}

TEST_F(VirtualRecordTest, FinishTruncatesAndAnnouncesTheRefresh) {
  Fill(4);
  // The two cells land on row 0 and leave its third cell at 0. The record then ends there: rows 1
  // to 3 go one at a time, each logged as row 1 because the rest move up.
  NetObjectManager::OnVirtualRecordFinish(kFinish, Args(0, 2, {7, 8}));
  EXPECT_EQ(RowsText(player->ClientRecord("Heroes")), "7,8,0");
  EXPECT_EQ(log.lines, (std::vector<std::string>{"h 2 0 -1", "h 1 1 -1", "h 1 1 -1", "h 1 1 -1", "h 4 -1 -1"}));

  log.lines.clear();
  player->RegisterRecordChange("Never", log.Callback("n"));
  BoxedList none = ListOf({engine::Value("Never"), engine::Value(int32_t{0}), engine::Value(int32_t{2})});
  NetObjectManager::OnVirtualRecordFinish(kFinish, none);
  EXPECT_TRUE(log.lines.empty());
  EXPECT_EQ(player->ClientRecord("Never"), nullptr);

  NetObjectManager::OnVirtualRecordClear(kClear, ListOf({engine::Value("Heroes")}));
  EXPECT_EQ(player->ClientRecord("Heroes"), nullptr);
  EXPECT_EQ(log.lines, std::vector<std::string>{"h 3 -1 -1"});
}

}  // namespace
