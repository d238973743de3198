// The server-engine handlers without a server: where the main player's arrival leads, scene
// entry by domain, stage-view objects, and a disconnect releasing the receive thread that waits
// for a declaration to be applied.
#include <thread>

#include "net_manager_test_util.h"

namespace {

using E = GameEventTypes;

// Server messages are raised here as events, with no socket or server involved. SetUp declares the
// attribute table that the messages refer to by index, and the recording sink catches what the
// handlers send back.
class ObjectMessagesTest : public NetManagerFixture {
 protected:
  void SetUp() override {
    // Must come before the base SetUp, which builds the session from messageSink. Set later, the
    // session would already have been built with a null sink, which means the socket.
    messageSink = sink;
    NetManagerFixture::SetUp();
    StartNetwork();
    qv::DeclareAttrDictMsg attrs;
    // The position in this list is the attribute index the tests use: 0 is StageId, 1
    // FirstRoundState, 2 StageNpcObj, 3 StageIndex. Reordering the list means changing the indices
    // passed to Object and set_attridx as well.
    for (auto [name, type] : {std::pair{"StageId", qv::DWORD}, {"FirstRoundState", qv::DWORD},
                              {"StageNpcObj", qv::QWORD}, {"StageIndex", qv::STRING}}) {
      auto* e = attrs.add_attrtable();
      e->set_attrname(name);
      e->set_attrtype(type);
    }
    Raise(E::EngineDeclarePropertyTable, attrs);
  }

  template <class M>
  static void Raise(E id, const M& m) {
    // The payload holds its own copy of the message, so a caller may go on changing and reusing
    // its message after the call. The tests check results right afterwards, without stepping a
    // frame.
    GameEventManager::RaiseEvent(id, {engine::Value::Payload(std::make_shared<M>(m))});
  }
  static void Enter(int32_t domain, int64_t player, int32_t sceneCfg) {
    qv::EnterSceneMsg m;
    m.set_syncdatadomaintype(domain);
    m.set_objid(player);
    m.set_scenecfgid(sceneCfg);
    Raise(E::EngineEnterScene, m);
  }
  // Each pair in `ints` is an attribute index and its value. Values go into the intVal field, so
  // this suits the DWORD attributes 0 and 1; the QWORD and STRING ones are filled by hand where
  // needed.
  static qv::AddSceneObjectMsg Object(int32_t domain, int64_t id, std::vector<std::pair<int, int32_t>> ints = {}) {
    qv::AddSceneObjectMsg m;
    m.set_syncdatadomaintype(domain);
    m.set_objid(id);
    for (auto [idx, v] : ints) {
      auto* a = m.add_objattrs();
      a->set_attridx(idx);
      a->mutable_attrdata()->set_intval(v);
    }
    return m;
  }

  std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
};

TEST_F(ObjectMessagesTest, WhereTheMainPlayersArrivalLeads) {
  struct Case {
    const char* name;
    int32_t domain;
    int32_t stageId;
    int32_t firstRound;
    bool entity;
    std::vector<int32_t> stages;
    int created;  // MainPlayerCreated raised
  };
  // Stage id 0 gives an entity at once. Stage id 5 loads stage 5 while the first-round state is 0,
  // but with state 1 it neither loads a stage nor creates an entity. The last case has the values
  // of the first and differs in its domain alone.
  const Case cases[] = {
      {"walk-around entity", 0, 0, 0, true, {}, 1},
      {"stage to load first", 0, 5, 0, false, {5}, 1},
      {"main city", 0, 5, 1, false, {}, 1},
      {"not the active domain", 1, 0, 0, false, {}, 0},
  };
  Count(E::MainPlayerCreated);
  int64_t id = 500;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh id per case, 501 to 504, so the entity created by the first case cannot be found by
    // a later lookup.
    ++id;
    scenes.stages.clear();
    sink->types.clear();
    counts.clear();
    Enter(c.domain, id, 100);
    // In domain 0 the scene entry has already set this id. In domain 1 it has not, and without
    // this call the object would not count as the main player.
    NetObjectManager::SetMainPlayerID(id);  // the kingdom domain leaves the main-player id alone
    Raise(E::EngineAddSceneObject, Object(c.domain, id, {{0, c.stageId}, {1, c.firstRound}}));
    EXPECT_EQ(sink->types, std::vector<std::string>{"QVEngineProtocol.ClientReadyMsg"});
    EXPECT_EQ(EntityManager::GetEntity(id) != nullptr, c.entity);
    EXPECT_EQ(scenes.stages, c.stages);
    // The map yields 0 for an event that was not raised since the clear, so the last case needs no
    // separate check.
    EXPECT_EQ(counts[E::MainPlayerCreated], c.created);
  }
  EXPECT_TRUE(scenes.levels.empty());

  // The main player arriving in a domain the client never entered: the ready message still
  // goes out, and nothing else follows.
  sink->types.clear();
  counts.clear();
  NetObjectManager::SetMainPlayerID(++id);
  Raise(E::EngineAddSceneObject, Object(5, id));
  EXPECT_EQ(sink->types, std::vector<std::string>{"QVEngineProtocol.ClientReadyMsg"});
  EXPECT_EQ(EntityManager::GetEntity(id), nullptr);
  EXPECT_EQ(counts[E::MainPlayerCreated], 0);
}

TEST_F(ObjectMessagesTest, SceneEntryByDomain) {
  Enter(1, 77, 300);
  EXPECT_EQ(NetObjectManager::FirstPlayerID(), 77);
  EXPECT_EQ(NetObjectManager::MainPlayerID(), 0);
  ASSERT_NE(NetObjectManager::GetNetScene(1), nullptr);
  EXPECT_TRUE(scenes.levels.empty()) << "only the walk-around domain switches the game scene";
  Enter(0, 78, 101);
  EXPECT_EQ(NetObjectManager::MainPlayerID(), 78);
  EXPECT_EQ(scenes.levels, std::vector<int32_t>{101});
  // A domain outside the scene slots is refused by the object manager.
  Enter(300, 79, 101);
  EXPECT_EQ(scenes.levels, std::vector<int32_t>{101});
  EXPECT_TRUE(console().Has(engine::Channel::Error, "Scene index 300 is outside"));

  // Objects of a multiple add all join the outer domain.
  qv::AddMoreObjectMsg more;
  more.set_syncdatadomaintype(1);
  *more.add_addsceneobjmsgs() = Object(0, 901);
  *more.add_addsceneobjmsgs() = Object(0, 902);
  Raise(E::EngineAddMultiSceneObject, more);
  EXPECT_NE(NetObjectManager::GetSceneObject(1, 901), nullptr);
  EXPECT_NE(NetObjectManager::GetSceneObject(1, 902), nullptr);
  // Domain 0 was entered above, so the null result means the object is absent there, not that the
  // scene is missing.
  EXPECT_EQ(NetObjectManager::GetSceneObject(0, 901), nullptr);
}

TEST_F(ObjectMessagesTest, StageViewObjectsGoByTheirStageId) {
  qv::CreateCViewMsg view;
  view.set_cviewid(1);
  view.set_cap(4);
  Raise(E::EngineCreateView, view);
  struct Case {
    const char* stageIndex;
    int32_t npcId;
  };
  int32_t slot = 0;
  // With three parts the last one becomes the NpcId: "3_2_17" gives 17. With two parts the lookup
  // below yields 0.
  for (const Case& c : {Case{"3_2_17", 17}, Case{"3_2", 0}}) {
    SCOPED_TRACE(c.stageIndex);
    qv::CViewAddMsg add;
    add.set_cviewid(1);
    add.set_objindex(++slot);
    add.set_configid(7);
    auto* npc = add.add_objattrs();
    npc->set_attridx(2);
    npc->mutable_attrdata()->set_int64val(4000 + slot);
    auto* index = add.add_objattrs();
    index->set_attridx(3);
    index->mutable_attrdata()->set_stringval(c.stageIndex);
    Raise(E::EngineViewAdd, add);
    NetObjectPtr o = NetObjectManager::GetNetObject(1, slot);
    ASSERT_NE(o, nullptr);
    // The id comes from the StageNpcObj attribute, 4001 for slot 1 and 4002 for slot 2, not from
    // the slot or the config id.
    EXPECT_EQ(o->ID(), 4000 + slot);
    EXPECT_EQ(o->GetProperty<int32_t>("ObjIndex", -1), slot);
    EXPECT_EQ(o->GetProperty<int32_t>("NpcId", 0), c.npcId);
  }
  qv::CViewRemoveMsg remove;
  remove.set_cviewid(1);
  remove.set_objindex(1);
  // Fetched before the removal, because the slot returns null afterwards and IsDie still has to be
  // read from the object.
  NetObjectPtr first = NetObjectManager::GetNetObject(1, 1);
  Raise(E::EngineViewRemove, remove);
  EXPECT_TRUE(first->GetProperty<bool>("IsDie", false));
  EXPECT_EQ(NetObjectManager::GetNetObject(1, 1), nullptr);
}

TEST_F(ObjectMessagesTest, UnknownObjectsViewsAndSlotsAreDroppedWithARateLimitedLine) {
  qv::CreateCViewMsg view;
  view.set_cviewid(3);
  view.set_cap(2);
  Raise(E::EngineCreateView, view);
  console().Clear();

  qv::SetObjectAttrMsg attrs;
  attrs.mutable_setattrinfo()->set_objid(424242);
  for (int i = 0; i < 100; ++i) Raise(E::EngineSetObjectProperty, attrs);
  // Matches by substring, so the running count in a line does not matter.
  const auto lines = [&](const std::string& what) {
    size_t n = 0;
    for (const auto& t : console().Texts(engine::Channel::Warning)) n += t.find(what) != std::string::npos ? 1 : 0;
    return n;
  };
  // Logged at the 1st, 2nd, 4th ... drop of its kind: 7 lines for 100 messages.
  EXPECT_EQ(lines("Dropped SetObjectAttrMsg for object 424242 of domain 0"), 7u);
  // 64 is the last power of two within 100 messages; the next line would come at 128.
  EXPECT_TRUE(console().Has("(64 times so far)"));

  qv::CViewAddMsg add;
  add.set_cviewid(9);
  add.set_objindex(1);
  Raise(E::EngineViewAdd, add);
  add.set_cviewid(3);
  add.set_objindex(3);  // the view has slots 1 and 2
  Raise(E::EngineViewAdd, add);
  qv::RecAddRowMsg row;
  row.mutable_rec()->set_objid(515151);
  Raise(E::EngineRecordAddRow, row);
  for (const char* what : {"Dropped CViewAddMsg for view 9", "Dropped CViewAddMsg for slot 3 of view 3",
                           "Dropped RecAddRowMsg for object 515151"}) {
    // The two CViewAddMsg drops have different causes. Even under one shared count both would be
    // logged, as the 1st and 2nd.
    EXPECT_EQ(lines(what), 1u) << what;
  }
  EXPECT_EQ(NetObjectManager::GetView(3)->GetViewObject(3), nullptr);
}

// A server that sends the declarations and a token in one write right after the login.
constexpr const char* kDeclarationThenToken = R"({"steps": [
  {"expect": "LoginRequestWithSessionMsg"},
  {"batch": [
    {"send": "DeclareAttrDictMsg", "fields": {"AttrTable": [{"AttrName": "Name", "AttrType": "STRING"}]}},
    {"send": "LoginTokenMsg", "fields": {"Token": "late"}}
  ]}
]})";

// Uses the plain fixture: the null sink lets the login reach the server, and no attribute is
// declared beforehand, so the count checked at the end comes from the server's declaration.
class DeclarationWaitTest : public NetManagerFixture {};

TEST_F(DeclarationWaitTest, ADisconnectReleasesTheReceiveThread) {
  StartServer(kDeclarationThenToken);
  StartNetwork();
  bool connected = false;
  GameEventManager::RegisterEvent(E::ConnectedToServer, [&](GameEventTypes, const engine::ValueList&) {
    connected = true;
    NetworkManager::SendLoginWithSessionRequest("ayla", 1, "s", "", 0);
  });
  NetworkManager::Connect("127.0.0.1", server->Port());
  ASSERT_TRUE(Pump([&] { return connected; }));
  // The main thread stops stepping: the receive thread waits for the declaration's turn.
  for (int i = 0; i < 10000 && GameEventManager::QueuedCount() == 0; ++i) std::this_thread::sleep_for(1ms);
  ASSERT_EQ(GameEventManager::QueuedCount(), 1u);
  // No frame has run since the declaration was queued, so the disconnect itself has to end the
  // wait, not the declaration being applied.
  NetworkManager::Disconnect();
  ASSERT_TRUE(NetworkManager::Socket()->WaitForPendingWork(10s)) << "the receive thread is still waiting";
  // What followed the declaration on the abandoned connection is dropped.
  EXPECT_EQ(GameEventManager::QueuedCount(), 1u);
  // The declaration queued before the disconnect is still applied by this frame, while the token
  // behind it never becomes the login string.
  Step();
  EXPECT_EQ(NetObject::PropertyDeclarationCount(), 1);
  EXPECT_EQ(NetworkManager::LoginString(), "");
}

}  // namespace
