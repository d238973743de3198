// The standard flow against a raw client: login, roles, scene entry, clock and echoes.
#include "gameserver/default_flow.h"
#include "gs_test_util.h"

namespace flow = gameserver::flow;

namespace {

// Each test begins with a running server and speaks to it through raw clients. Reads name the
// opcode expected next, so the tests fix the order of the answers as well as their content.
class DefaultFlow : public ServerFixture {
 protected:
  void SetUp() override { StartServer(); }

  // Logs in and reads the four answers; returns the login answer.
  std::unique_ptr<qv::LoginSuccessMsg> LogIn(RawClient& c, const qv::LoginRequestWithSessionMsg& login,
                                             std::string* token = nullptr) {
    // The answers come in the fixed order 136, 101, 102, 103. The checks are EXPECT, since
    // GoogleTest's ASSERT macros only work in functions returning void; callers must therefore
    // test the returned pointer themselves.
    EXPECT_TRUE(c.Send(7, login));
    auto t = c.Read<qv::LoginTokenMsg>(136);
    EXPECT_TRUE(t);
    // Without a token there is no point in waiting for the remaining three messages, so the helper
    // gives up here.
    if (!t) return nullptr;
    EXPECT_EQ(t->token().size(), 32u);
    if (token) *token = t->token();
    auto ok = c.Read<qv::LoginSuccessMsg>(101);
    EXPECT_TRUE(ok);
    auto attrs = c.Read<qv::DeclareAttrDictMsg>(102);
    auto recs = c.Read<qv::DeclareRecDictMsg>(103);
    EXPECT_TRUE(attrs && recs);
    if (attrs && recs) {
      EXPECT_EQ(attrs->attrtable_size(), static_cast<int>(flow::Properties().size()));
      EXPECT_EQ(recs->recdict_size(), static_cast<int>(flow::Records().size()));
    }
    return ok;
  }
};

TEST_F(DefaultFlow, LoginRolesSceneClockAndEcho) {
  auto c = Client();
  // Taken before the login, so every server time read later can be bounded from below without
  // assuming how fast the server answers.
  const int64_t before = NowMs();
  auto ok = LogIn(*c, Login("alice", "s-1"));
  ASSERT_TRUE(ok);
  ASSERT_EQ(ok->players_size(), 1);
  EXPECT_EQ(ok->players(0).playername(), "Ayla");
  EXPECT_EQ(ok->servertimezone(), 28800);
  EXPECT_GE(ok->servertime(), before);
  EXPECT_LE(ok->servertime(), NowMs());

  // A new role in slot 1, then choosing it enters the scene.
  qv::CreateRoleRequestMsg create;
  // Slot 0 already holds Ayla, the role that a new account starts with.
  create.set_roleindex(1);
  create.set_rolename("Bram");
  // The role's config id travels as the first custom argument. The value 5 is followed through the
  // test: it comes back as kRoleConfigId, kRoleKey and kRoleIcon of the player object.
  auto* cfg = create.mutable_customargs()->add_args();
  cfg->set_type(qv::DWORD);
  cfg->set_intval(5);
  ASSERT_TRUE(c->Send(2, create));
  auto created = c->Read<qv::CreateRoleAckMsg>(140);
  ASSERT_TRUE(created);
  EXPECT_EQ(created->result(), flow::kCreateOk);
  // The guid from the acknowledgement is the player's identity from here on: it is used to choose
  // the role and must return as the object id in the scene entry, the player object and the record
  // row.
  const int64_t guid = created->rguid();
  EXPECT_GT(guid, 0);

  qv::ChooseRoleRequestMsg choose;
  choose.set_rguid(guid);
  ASSERT_TRUE(c->Send(4, choose));
  auto chosen = c->Read<qv::ChooseRoleAckMsg>(141);
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->result(), 0);

  auto enter = c->Read<qv::EnterSceneMsg>(104);
  ASSERT_TRUE(enter);
  EXPECT_EQ(enter->objid(), guid);
  EXPECT_EQ(enter->syncdatadomaintype(), 0);
  EXPECT_EQ(enter->scenecfgid(), 100);

  auto player = c->Read<qv::AddSceneObjectMsg>(201);
  ASSERT_TRUE(player);
  // body is the unpacked content and wireBodySize what was actually received, so different sizes
  // show that the message was packed.
  EXPECT_NE(c->last()->wireBodySize, c->last()->body.size());  // a QuickLZ block on the wire
  EXPECT_EQ(player->objid(), guid);
  EXPECT_EQ(player->objcfgid(), 0);
  // The attributes arrive in index order at the front, so kName, kRoleConfigId and kGold serve
  // directly as positions. The last two sit at positions 10 and 11, which are not their indexes,
  // and so have their attridx checked too.
  ASSERT_EQ(player->objattrs_size(), 12);
  EXPECT_EQ(player->objattrs(flow::kName).attrdata().stringval(), "Bram");
  EXPECT_EQ(player->objattrs(flow::kRoleConfigId).attrdata().intval(), 5);
  // Its own looks: role key and icon are the role's config id.
  EXPECT_EQ(player->objattrs(10).attridx(), flow::kRoleKey);
  EXPECT_EQ(player->objattrs(10).attrdata().intval(), 5);
  EXPECT_EQ(player->objattrs(11).attridx(), flow::kRoleIcon);
  EXPECT_EQ(player->objattrs(11).attrdata().intval(), 5);
  EXPECT_EQ(player->objattrs(flow::kGold).attrdata().int64val(), 5000);
  ASSERT_EQ(player->objrecs_size(), 1);
  EXPECT_EQ(player->objrecs(0).recindex(), flow::kItems);
  EXPECT_EQ(player->objrecs(0).rowcount(), 2);
  EXPECT_EQ(player->objrecs(0).rowvalues().args_size(), 4);  // 2 rows of 2 columns

  auto more = c->Read<qv::AddMoreObjectMsg>(206);
  ASSERT_TRUE(more);
  // Three objects stand in the scene: two arrive together here and the third, the wolf, follows in
  // a message of its own.
  EXPECT_EQ(more->addsceneobjmsgs_size(), 2);
  auto wolf = c->Read<qv::AddSceneObjectMsg>(106);
  ASSERT_TRUE(wolf);
  EXPECT_EQ(wolf->objcfgid(), 3001001);
  ASSERT_EQ(wolf->objattrs_size(), 3);
  EXPECT_EQ(wolf->objattrs(2).attridx(), flow::kModelName);
  // The model name is the object's config id written as text.
  EXPECT_EQ(wolf->objattrs(2).attrdata().stringval(), "3001001");

  auto view = c->Read<qv::CreateCViewMsg>(110);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->cviewid(), flow::kBagViewId);
  EXPECT_EQ(view->cap(), flow::kBagCapacity);
  auto slot1 = c->Read<qv::CViewAddMsg>(203);
  auto slot2 = c->Read<qv::CViewAddMsg>(113);
  ASSERT_TRUE(slot1 && slot2);
  EXPECT_EQ(slot1->objindex(), 1);
  EXPECT_EQ(slot2->objindex(), 2);
  auto row = c->Read<qv::RecAddRowMsg>(202);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->rec().objid(), guid);
  // The player object already carried two rows, 0 and 1, so the added one is row 2 and holds the
  // third item id.
  EXPECT_EQ(row->row(), 2);
  EXPECT_EQ(row->data().args(0).intval(), flow::kItemIds[2]);
  ASSERT_TRUE(c->Read<qv::SyncPlayerDataEndMsg>(138));
  ASSERT_TRUE(c->Read<qv::SyncVisualDataEndMsg>(139));

  // Ready is answered by one idle check.
  ASSERT_TRUE(c->Send(5, qv::ClientReadyMsg()));
  ASSERT_TRUE(c->Read<qv::TimeChkMsg>(134));
  ASSERT_TRUE(c->Send(9, qv::AckSrvTimeChkMsg()));

  // The clock query gets the echoed client time and the server time.
  ASSERT_TRUE(c->Send(6, Custom(flow::kQueryServerTime, {Qword(123)})));
  auto clock = c->Read<qv::ServerCustomMsg>(124);
  ASSERT_TRUE(clock);
  // The reply is the command id, the client's own time handed back and the server's time, in that
  // order.
  ASSERT_EQ(clock->customargs().args_size(), 3);
  EXPECT_EQ(clock->customargs().args(0).intval(), flow::kSendServerTime);
  EXPECT_EQ(clock->customargs().args(1).type(), qv::QWORD);
  EXPECT_EQ(clock->customargs().args(1).int64val(), 123);
  EXPECT_GE(clock->customargs().args(2).int64val(), before);

  // Other commands come back unchanged; a long one compressed.
  const auto small = Custom(77, {Text("hi")});
  ASSERT_TRUE(c->Send(6, small));
  auto echo = c->Read<qv::ServerCustomMsg>(124);
  ASSERT_TRUE(echo);
  // Comparing the serialized arguments covers types, values and order at once.
  EXPECT_EQ(echo->customargs().SerializeAsString(), small.customargs().SerializeAsString());
  std::string repeated;
  // Fifteen times 20 characters gives 300 characters of pure repetition, which is long enough to
  // be sent packed and regular enough to shrink below a quarter.
  for (int i = 0; i < 15; ++i) repeated += "Sword Shield Potion ";
  const auto large = Custom(78, {Text(repeated)});
  ASSERT_TRUE(c->Send(6, large));
  auto echoLarge = c->Read<qv::ServerCustomMsg>(204);
  ASSERT_TRUE(echoLarge);
  EXPECT_LT(c->last()->wireBodySize, c->last()->body.size() / 4);
  EXPECT_EQ(echoLarge->customargs().SerializeAsString(), large.customargs().SerializeAsString());

  // The log holds every client message in order, decoded.
  std::vector<std::string> types;
  // The three ClientCustomMsg entries are the clock query and the echoes 77 and 78.
  // AckSrvTimeChkMsg is logged as well although the server sends no answer to it.
  for (const auto& m : server_->Received()) types.push_back(m.type);
  EXPECT_EQ(types, (std::vector<std::string>{"LoginRequestWithSessionMsg", "CreateRoleRequestMsg", "ChooseRoleRequestMsg",
                                             "ClientReadyMsg", "AckSrvTimeChkMsg", "ClientCustomMsg", "ClientCustomMsg",
                                             "ClientCustomMsg"}));
  const auto login = server_->Received().front();
  EXPECT_EQ(login.opcode, 7);
  EXPECT_NE(login.text.find("\"Account\":\"alice\""), std::string::npos) << login.text;
  EXPECT_EQ(dynamic_cast<const qv::LoginRequestWithSessionMsg&>(*login.message).oprid(), 9);
  EXPECT_EQ(server_->WaitForCustom(78, 1s)->command, 78);
  EXPECT_EQ(Connection(1).account, "alice");
}

TEST_F(DefaultFlow, ReconnectTokenLogsInAgainAndRolesPersist) {
  std::string token;
  {
    // The inner scope ends the first connection before the second login, so the token has to work
    // on a new connection.
    auto c = Client();
    ASSERT_TRUE(LogIn(*c, Login("bob", "s-1"), &token));
    qv::CreateRoleRequestMsg create;
    create.set_roleindex(2);
    create.set_rolename("Corin");
    auto* cfg = create.mutable_customargs()->add_args();
    cfg->set_type(qv::DWORD);
    cfg->set_intval(1);
    ASSERT_TRUE(c->Send(2, create));
    ASSERT_EQ(c->Read<qv::CreateRoleAckMsg>(140)->result(), flow::kCreateOk);
  }
  auto c = Client();
  std::string second;
  // The session id is left empty, which makes the token the only credential in this request.
  auto ok = LogIn(*c, Login("bob", "", token), &second);
  ASSERT_TRUE(ok);
  // The starting role and Corin: roles belong to the account and outlive the connection that
  // created them.
  EXPECT_EQ(ok->players_size(), 2);
  EXPECT_NE(second, token);  // every login gets a fresh token
  EXPECT_TRUE(Logged("account \"bob\" logged in with a reconnect token"));
}

TEST_F(DefaultFlow, RefusedLoginsAreAnsweredAndClosed) {
  struct Case {
    const char* name;
    qv::LoginRequestWithSessionMsg login;
    const char* text;
  };
  const Case cases[] = {
      {"no account", Login("", "s-1"), "login refused: no account"},
      {"neither form", Login("carol", ""), "login refused: neither a session id nor a reconnect token"},
      {"unknown token", Login("carol", "", "not-a-token"), "login refused: unknown reconnect token"},
  };
  // Every row needs its own client because the server closes the connection after a refused login.
  // The error message is read first, then the close is awaited.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    auto c = Client();
    ASSERT_TRUE(c->Send(7, k.login));
    auto error = c->Read<qv::ServerErrorCodeMsg>(133);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->errorcode(), flow::kErrorLoginRefused);
    EXPECT_EQ(error->errormsg(), k.text);
    EXPECT_TRUE(c->WaitClosed());
  }
}

TEST_F(DefaultFlow, RoleRequestsThatCannotBeMet) {
  auto c = Client();
  qv::ChooseRoleRequestMsg early;
  early.set_rguid(1);
  // Unlike a refused login, this error leaves the connection open: the same client logs in right
  // after it.
  ASSERT_TRUE(c->Send(4, early));
  auto notLoggedIn = c->Read<qv::ServerErrorCodeMsg>(133);
  ASSERT_TRUE(notLoggedIn);
  EXPECT_EQ(notLoggedIn->errorcode(), flow::kErrorNotLoggedIn);

  auto ok = LogIn(*c, Login("dave", "s"));
  ASSERT_TRUE(ok);
  ASSERT_TRUE(c->Send(8, qv::ClientQueryRandomNameMsg()));
  auto names = c->Read<qv::QueryRandomNameMsg>(137);
  ASSERT_TRUE(names);
  EXPECT_EQ(names->mannamelist().args_size(), 3);
  EXPECT_EQ(names->womannamelist().args(0).stringval(), "Dara");

  struct Case {
    const char* name;
    int32_t slot;
    std::string name_;
    bool withArgs;
    int32_t result;
  };
  // Slots run from 0 to 2: slot 3 is refused here, while the reconnect test fills slot 2. Each row
  // breaks one rule and keeps the rest valid, so the result code can only come from that rule. The
  // long name has 33 characters.
  const Case cases[] = {
      {"slot taken", 0, "Ezra", true, flow::kCreateBadSlot},
      {"slot out of range", 3, "Ezra", true, flow::kCreateBadSlot},
      {"negative slot", -1, "Ezra", true, flow::kCreateBadSlot},
      {"empty name", 1, "", true, flow::kCreateBadName},
      {"name too long", 1, std::string(33, 'n'), true, flow::kCreateBadName},
      {"name in use", 1, "Ayla", true, flow::kCreateBadName},
      {"no config id", 1, "Ezra", false, flow::kCreateBadArgs},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    qv::CreateRoleRequestMsg create;
    create.set_roleindex(k.slot);
    create.set_rolename(k.name_);
    if (k.withArgs) {
      auto* cfg = create.mutable_customargs()->add_args();
      cfg->set_type(qv::DWORD);
      cfg->set_intval(1);
    }
    ASSERT_TRUE(c->Send(2, create));
    auto ack = c->Read<qv::CreateRoleAckMsg>(140);
    ASSERT_TRUE(ack);
    EXPECT_EQ(ack->result(), k.result);
    // A refusal carries no guid, whereas a created role has one above 0.
    EXPECT_EQ(ack->rguid(), 0);
  }

  // An unknown role is refused and no scene follows; a deleted one is gone from the next list.
  qv::ChooseRoleRequestMsg unknown;
  unknown.set_rguid(42);
  ASSERT_TRUE(c->Send(4, unknown));
  EXPECT_EQ(c->Read<qv::ChooseRoleAckMsg>(141)->result(), 1);
  qv::DeleteRoleRequestMsg del;
  del.set_rguid(ok->players(0).rguid());
  ASSERT_TRUE(c->Send(3, del));
  // Deleting a role is not acknowledged. This echo serves as a marker: if the server had answered
  // the deletion, that answer would be read in place of the echo.
  ASSERT_TRUE(c->Send(6, Custom(4, {Qword(1)})));
  EXPECT_TRUE(c->Read<qv::ServerCustomMsg>(124));  // nothing came between
  auto again = LogIn(*c, Login("dave", "s"));
  ASSERT_TRUE(again);
  // The deleted role still fills its entry in the list; what changes is its deleted flag and the
  // time of deletion.
  ASSERT_EQ(again->players_size(), 1);
  EXPECT_TRUE(again->players(0).deleted());
  EXPECT_GT(again->players(0).deletetime(), 0);
}

// Accounts seeded on their own find their own roles and scene objects; any other account finds
// the world's.
TEST_F(DefaultFlow, SeededAccountsFindTheirOwnRolesAndObjects) {
  gameserver::Scenario scenario;
  gameserver::AccountSeed north;
  north.roles = {{0, "Brin", 2}};
  north.objects = {{8001, 2001002, "Scout", 1.0f, 0.0f, 2.0f, 0.0f, ""}};
  scenario.world().accounts.emplace("north", north);
  // SetUp has already started a server with the default world. The seeds must be in the scenario
  // before this call, which hands it over by move.
  StartServer(std::move(scenario));

  struct Case {
    const char* account;
    const char* role;
    std::vector<int64_t> objects;
  };
  // Only "north" has a seed. "elsewhere" is in no account list and so gets the world's role Ayla
  // and its three objects.
  const Case cases[] = {{"north", "Brin", {8001}}, {"elsewhere", "Ayla", {9001, 9002, 9003}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.account);
    auto c = Client();
    auto ok = LogIn(*c, Login(k.account, "s"));
    ASSERT_TRUE(ok);
    ASSERT_EQ(ok->players_size(), 1);
    EXPECT_EQ(ok->players(0).playername(), k.role);
    qv::ChooseRoleRequestMsg choose;
    choose.set_rguid(ok->players(0).rguid());
    ASSERT_TRUE(c->Send(4, choose));
    ASSERT_EQ(c->Read<qv::ChooseRoleAckMsg>(141)->result(), 0);
    ASSERT_TRUE(c->Read<qv::EnterSceneMsg>(104));
    auto player = c->Read<qv::AddSceneObjectMsg>(201);
    ASSERT_TRUE(player);
    EXPECT_EQ(player->objattrs(flow::kName).attrdata().stringval(), k.role);
    std::vector<int64_t> seen;
    auto more = c->Read<qv::AddMoreObjectMsg>(206);
    ASSERT_TRUE(more);
    for (const auto& o : more->addsceneobjmsgs()) seen.push_back(o.objid());
    // The batch may hold fewer objects than the scene. For "north" it already has the single one
    // and the loop does not run; for "elsewhere" it has two, and the third is read as a single
    // message.
    while (seen.size() < k.objects.size()) {
      auto one = c->Read<qv::AddSceneObjectMsg>(106);
      ASSERT_TRUE(one);
      seen.push_back(one->objid());
    }
    // Vectors compare element by element, so the objects must also arrive in the order in which
    // they were seeded.
    EXPECT_EQ(seen, k.objects);
    ASSERT_TRUE(c->Read<qv::CreateCViewMsg>(110));  // nothing else came between
  }
}

}  // namespace
