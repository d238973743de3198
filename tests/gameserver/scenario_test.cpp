// Scripted connections: what a scenario checks and sends, split writes, drops and closes.
#include <filesystem>

#include "gs_test_util.h"

namespace {

// There is no SetUp here: each test starts the server itself, with its own script.
class Scripted : public ServerFixture {};

// Parse must refuse each text and name the place and the cause. The expected error is only a
// fragment, so the surrounding wording may change; scripts, steps, roles and objects are counted
// from 1 in these messages.
TEST(ScenarioFormat, ReportsWhatIsWrong) {
  struct Case {
    const char* json;
    const char* error;
  };
  // Unknown keys are errors, so a misspelt "stpes" cannot silently turn a script into an empty
  // one. Values are checked against their type while loading: 5000000000 is more than 32 bits
  // hold, and $now needs a QWORD. The case with a JSON comment fails for its key "x", not for the
  // comment.
  const Case cases[] = {
      {"[1]", "a scenario is a JSON object"},
      {"{\"steps\": [], \"connections\": []}", "either steps"},
      {"{\"connections\": []}", "non-empty list"},
      {"{\"stpes\": []}", "unknown key \"stpes\""},
      {"{\"steps\": [{\"expect\": \"LoginSuccessMsg\"}]}", "script 1 step 1: \"LoginSuccessMsg\" is not a client message"},
      {"{\"steps\": [{\"expect\": \"LoginRequestWithSessionMsg\", \"fields\": {\"Acount\": \"a\"}}]}", "Acount: LoginRequestWithSessionMsg has no such field"},
      {"{\"steps\": [{\"expect\": \"LoginRequestWithSessionMsg\", \"fields\": {\"OprId\": \"x\"}}]}", "OprId: \"x\" does not fit"},
      {"{\"steps\": [{\"expect\": 1, \"fields\": {}}]}", "opcode 1 carries no message"},
      {"{\"steps\": [{\"expect\": \"ClientReadyMsg\", \"command\": 4}]}", "command and args belong to custom messages"},
      {"{\"steps\": [{\"send\": \"NoSuchMsg\"}]}", "\"NoSuchMsg\" is not a message of the protocol"},
      {"{\"steps\": [{\"send\": \"LoginSuccessMsg\", \"compress\": true}]}", "LoginSuccessMsg has no compressed opcode"},
      {"{\"steps\": [{\"send\": \"LeaveSceneMsg\"}]}", "LeaveSceneMsg is not a server message; give an opcode"},
      {"{\"steps\": [{\"send\": \"LoginSuccessMsg\", \"fields\": {\"ServerTime\": \"soon\"}}]}", "fields do not fit LoginSuccessMsg"},
      {"{\"steps\": [{\"send\": \"ServerCustomMsg\", \"args\": [1]}]}", "args need a whole-number command"},
      {"{\"steps\": [{\"send\": \"ServerCustomMsg\", \"command\": 5, \"args\": [{\"QWORD\": \"$then\"}]}]}", "unknown placeholder"},
      {"{\"steps\": [{\"send\": \"ServerCustomMsg\", \"command\": 5, \"args\": [{\"DWORD\": \"$now\"}]}]}", "$now is a 64-bit value"},
      {"{\"steps\": [{\"send\": \"ServerCustomMsg\", \"command\": 5, \"args\": [{\"DWORD\": 5000000000}]}]}", "does not fit DWORD"},
      {"{\"steps\": [{\"send\": \"ServerCustomMsg\", \"command\": 5, \"args\": [\"*\"]}]}", "cannot be sent"},
      {"{\"steps\": [{\"send\": \"TimeChkMsg\", \"opcode\": 300}]}", "opcode takes a number from 0 to 255"},
      {"{\"steps\": [{\"send_raw\": \"01 0\"}]}", "send_raw takes hexadecimal bytes"},
      {"{\"steps\": [{\"batch\": [{\"pause_ms\": 1}]}]}", "a batch holds only send and send_raw steps"},
      {"{\"steps\": [{\"drop\": false}]}", "drop takes true"},
      {"{\"steps\": [{\"jump\": 1}]}", "a step needs one of"},
      {"{\"steps\": [{\"pause_ms\": -1}]}", "pause_ms takes a whole number"},
      {"{\"then\": \"wait\"}", "then takes"},
      {"{\"world\": {\"max_roles\": 100}}", "max_roles takes 0 to 64"},
      {"{\"world\": {\"roles\": [{\"index\": \"0\"}]}}", "world role 1: index has the wrong type"},
      {"{\"world\": {\"scene\": 1}}", "world: unknown key \"scene\""},
      {"{\"world\": {\"objects\": [{\"model\": 5}]}}", "world object 1: model has the wrong type"},
      {"{\"world\": {\"roles\": 1}}", "world: roles take a list"},
      {"{\"world\": {\"objects\": {}}}", "world: objects take a list"},
      {"{\"world\": {\"objects\": [{\"id\": 7}, 1]}}", "world object 2: expected an object"},
      {"{\"steps\": [] /* comments are fine */, \"x\": 1}", "unknown key \"x\""},
      {"{", "not valid JSON"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(gameserver::Scenario::Parse(c.json, &error)) << c.json;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.json << "\n  gave: " << error;
  }
  std::string error;
  // The counterpart that must load: a "comment" key is allowed beside the world, and an object may
  // leave out its model.
  auto world = gameserver::Scenario::Parse(R"({"world": {"scene_cfg_id": 101, "roles": [],
      "objects": [{"id": 7, "config_id": 2001001, "model": "2001001"}, {"id": 8, "config_id": 2}]}, "comment": "x"})",
                                           &error);
  ASSERT_TRUE(world) << error;
  EXPECT_TRUE(world->IsDefault());  // no scripts: the standard flow, in another world
  EXPECT_EQ(world->world().sceneCfgId, 101);
  // A list given as empty stays empty and is not filled with standard roles.
  EXPECT_TRUE(world->world().roles.empty());
  ASSERT_EQ(world->world().objects.size(), 2u);
  EXPECT_EQ(world->world().objects[0].model, "2001001");
  EXPECT_EQ(world->world().objects[1].model, "") << "no model: no ModelName sent";
}

// Every entry of the directory has to load as a scenario, so a file of another kind placed there
// fails this test. A missing directory makes the iterator throw.
TEST(ScenarioFormat, ShippedScenariosLoad) {
  size_t n = 0;
  for (const auto& entry : std::filesystem::directory_iterator(GAMESERVER_SCENARIOS)) {
    std::string error;
    EXPECT_TRUE(gameserver::Scenario::Load(entry.path(), &error)) << error;
    ++n;
  }
  // Without this check an empty directory would pass with nothing loaded.
  EXPECT_GT(n, 0u);
}

// Connection 1: checked login, a burst written in 3-byte pieces, a clock answer built from the
// query, then a reset. Connection 2: a reconnect login with the script's token, answered by the
// standard flow.
constexpr const char* kSplitAndDrop = R"({
  "connections": [
    {"steps": [
      {"expect": "LoginRequestWithSessionMsg", "fields": {"Account": "bob", "DistinctSrvId": 3, "OprId": 9, "ReconnectToken": ""}},
      {"split": 3, "piece_pause_ms": 2},
      {"batch": [
        {"send": "LoginTokenMsg", "fields": {"Token": "t-1"}},
        {"send": "DeclareAttrDictMsg", "fields": {"AttrTable": [{"AttrName": "Name", "AttrType": "STRING"}]}},
        {"send": "AddSceneObjectMsg", "compress": true, "level": 3,
         "fields": {"ObjId": "100001", "ObjCfgId": 0, "ObjPos": {}, "ObjAttrs": [{"AttrIdx": 0, "AttrData": {"stringVal": "Bram"}}]}}
      ]},
      {"split": 0},
      {"expect": "ClientReadyMsg"},
      {"expect": "ClientCustomMsg", "command": 4, "args": [{"type": "QWORD"}]},
      {"send": "ServerCustomMsg", "compress": true, "command": 302, "args": ["$arg1", {"QWORD": "$now"}, 7, {"FLOAT": 1.5}]},
      {"pause_ms": 20},
      {"drop": true}
    ]},
    {"steps": [{"expect": "LoginRequestWithSessionMsg", "fields": {"ReconnectToken": "t-1", "SessionId": ""}}],
     "then": "serve"}
  ]
})";

TEST_F(Scripted, SplitWritesClockAnswerDropAndReconnect) {
  // Scripts are handed out by connection order: the first client gets the first entry of the list,
  // the second client the second.
  StartServer(Script(kSplitAndDrop));
  auto c = Client();
  // The helper's fixed values 3 and 9 and its empty token are what the script's first step asks
  // for; changing them in Login breaks this test.
  ASSERT_TRUE(c->Send(7, Login("bob", "s-1")));
  auto token = c->Read<qv::LoginTokenMsg>(136);
  ASSERT_TRUE(token);
  EXPECT_EQ(token->token(), "t-1");
  ASSERT_TRUE(c->Read<qv::DeclareAttrDictMsg>(102));
  // The script names only the message and asks for compression, which is why it arrives on 201 and
  // not on 106.
  auto player = c->Read<qv::AddSceneObjectMsg>(201);
  ASSERT_TRUE(player);
  EXPECT_EQ(player->objid(), 100001);
  // An empty object in the script still sets the field, so the position is present although it
  // holds no values.
  EXPECT_TRUE(player->has_objpos());
  // Three frames came in 3-byte pieces with pauses between them: far more reads than frames.
  EXPECT_GT(c->reads(), 3u);

  ASSERT_TRUE(c->Send(5, qv::ClientReadyMsg()));
  ASSERT_TRUE(c->Send(6, Custom(4, {Qword(55)})));
  // Taken after the query was sent, so the server may already have stamped its answer. The lower
  // bound below therefore allows a second of slack instead of comparing exactly.
  const int64_t before = NowMs();
  auto clock = c->Read<qv::ServerCustomMsg>(204);
  ASSERT_TRUE(clock);
  const auto& args = clock->customargs();
  // Five arguments: the command 302 followed by the four of the script. $arg1 returns the query's
  // first argument after its command, 55, with its QWORD type; $now becomes a QWORD as well, and
  // the bare number 7 a DWORD.
  ASSERT_EQ(args.args_size(), 5);
  EXPECT_EQ(args.args(0).intval(), 302);
  EXPECT_EQ(args.args(1).type(), qv::QWORD);
  EXPECT_EQ(args.args(1).int64val(), 55);
  EXPECT_EQ(args.args(2).type(), qv::QWORD);
  EXPECT_GE(args.args(2).int64val(), before - 1000);
  EXPECT_EQ(args.args(3).type(), qv::DWORD);
  EXPECT_EQ(args.args(3).intval(), 7);
  // 1.5 has an exact binary form, so comparing floats for equality works here.
  EXPECT_EQ(args.args(4).floatval(), 1.5f);

  ASSERT_TRUE(c->WaitClosed());
  // WaitClosed accepts a reset as well as an end of stream, so the error is checked separately: a
  // drop must arrive as a reset, unlike the "close" ending tested further down.
  EXPECT_EQ(c->closeError(), asio::error::connection_reset);
  // The client can see the close before the server has recorded its reason, so wait for the
  // server's side before reading it.
  ASSERT_TRUE(server_->WaitForClosed(1, 2s));
  EXPECT_EQ(Connection(1).closeReason, "dropped by the script");

  auto again = Client();
  // The empty session id and the token "t-1" both match the second script; a different value in
  // either would fail its expectation and close the connection.
  ASSERT_TRUE(again->Send(7, Login("bob", "", "t-1")));
  // The script consumed the login without answering it: the standard flow answers it, taking the
  // token the first connection's script handed out, and then what comes after it.
  auto renewed = again->Read<qv::LoginTokenMsg>(136);
  ASSERT_TRUE(renewed);
  EXPECT_NE(renewed->token(), "t-1");
  ASSERT_TRUE(again->Read<qv::LoginSuccessMsg>(101));
  ASSERT_TRUE(again->Read<qv::DeclareAttrDictMsg>(102));
  ASSERT_TRUE(again->Read<qv::DeclareRecDictMsg>(103));
  ASSERT_TRUE(again->Send(6, Custom(4, {Qword(9)})));
  // The standard flow answers the clock query on the plain opcode 124, whereas the first script
  // chose the compressed 204. Argument 1 is again the value that was sent.
  auto answer = again->Read<qv::ServerCustomMsg>(124);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->customargs().args(1).int64val(), 9);
  // ...and acts for the account of the login the script consumed.
  qv::CreateRoleRequestMsg create;
  create.set_roleindex(1);
  create.set_rolename("Zed");
  auto* cfg = create.mutable_customargs()->add_args();
  cfg->set_type(qv::DWORD);
  cfg->set_intval(2);
  ASSERT_TRUE(again->Send(2, create));
  auto created = again->Read<qv::CreateRoleAckMsg>(140);
  ASSERT_TRUE(created);
  EXPECT_EQ(created->result(), 0);
  EXPECT_EQ(Connection(2).account, "bob");
  // The streamed part is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(server_->Failures().empty()) << server_->Failures().front();
}

// Three connections run three scripts, each failing in another way: a wrong field, a wrong
// argument and a timeout. Each failure must be listed, logged and end its connection.
TEST_F(Scripted, FailedExpectationsAreReportedAndClose) {
  StartServer(Script(R"({"connections": [
    {"steps": [{"expect": "LoginRequestWithSessionMsg", "fields": {"Account": "carol"}}]},
    {"steps": [{"expect": "ClientCustomMsg", "command": 4, "args": [{"QWORD": 5}]}]},
    {"steps": [{"expect": "ClientReadyMsg", "timeout_ms": 100}]}
  ]})"));
  struct Case {
    std::function<void(RawClient&)> send;
    const char* failure;
  };
  // The order has to match the scripts above, since the n-th client gets the n-th script.
  const Case cases[] = {
      {[](RawClient& c) { c.Send(7, Login("dave", "s")); },
       "connection 1, script 1 step 1: LoginRequestWithSessionMsg: Account is \"dave\", expected \"carol\""},
      {[](RawClient& c) {
         c.Send(6, Custom(3, {}));  // another command is passed over
         // The command matches, so now the arguments are compared: 6 against the script's 5 fails
         // the step.
         c.Send(6, Custom(4, {Qword(6)}));
       },
       "connection 2, script 2 step 1: ClientCustomMsg with command 4: argument 1 is 6, expected 5"},
      {[](RawClient&) {}, "connection 3, script 3 step 1: no ClientReadyMsg within 100 ms"},
  };
  size_t n = 0;
  for (const Case& k : cases) {
    auto c = Client();
    k.send(*c);
    EXPECT_TRUE(c->WaitClosed());
    // The counter serves both as the id of this connection and as the number of failures so far,
    // because each case adds exactly one.
    ++n;
    ASSERT_TRUE(server_->WaitForClosed(n, 2s));
    const auto failures = server_->Failures();
    // Failures pile up over the server's life, so the newest is the last one. The assertion also
    // keeps back() from running on an empty list.
    ASSERT_EQ(failures.size(), n);
    EXPECT_EQ(failures.back(), k.failure);
    EXPECT_TRUE(Logged("[GameServer] script failed: " + std::string(k.failure)));
  }
}

// The script expects nothing, so the server starts sending as soon as the client connects.
TEST_F(Scripted, RawBytesAndOrderlyClose) {
  StartServer(Script(R"({"steps": [
    {"send_raw": "01 00 00 00 86"},
    {"send": "LeaveSceneMsg", "opcode": 105, "fields": {"SyncDataDomainType": 1}},
    {"send": "TimeChkMsg"}
  ], "then": "close"})"));
  auto c = Client();
  auto raw = c->ReadFrame();
  ASSERT_TRUE(raw);
  // The raw bytes form a frame of length 1 with opcode 0x86, which is 134, the opcode TimeChkMsg
  // also arrives on below.
  EXPECT_EQ(raw->opcode, 134);
  auto leave = c->ReadFrame();
  ASSERT_TRUE(leave);
  // LeaveSceneMsg has no server opcode of its own, so the script had to give one. The body 08 01
  // is its field 1 with the value 1.
  EXPECT_EQ(leave->opcode, 105);
  EXPECT_EQ(leave->body, (std::vector<uint8_t>{0x08, 0x01}));
  ASSERT_TRUE(c->Read<qv::TimeChkMsg>(134));
  // Our messages still reach the log while the server waits for our end of stream.
  ASSERT_TRUE(c->Send(9, qv::AckSrvTimeChkMsg()));
  EXPECT_TRUE(server_->WaitForType("AckSrvTimeChkMsg", 2s));
  EXPECT_TRUE(c->WaitClosed());
  // An orderly close reaches the client as end of stream, after every frame sent before it.
  EXPECT_EQ(c->closeError(), asio::error::eof);
  // The server has ended only its own direction so far; ending ours lets it finish the connection
  // and record the reason.
  c->ShutdownSend();
  ASSERT_TRUE(server_->WaitForClosed(1, 3s));
  EXPECT_EQ(Connection(1).closeReason, "closed by the script");
}

TEST_F(Scripted, TestsDriveOpenConnections) {
  StartServer(Script(R"({"steps": [{"expect": "ClientReadyMsg"}], "then": "idle"})"));
  auto c = Client();
  // Connect may return before the server has accepted the client, and a broadcast sent too early
  // would miss it.
  ASSERT_TRUE(server_->WaitForConnections(1, 2s));
  qv::ServerCustomMsg custom;
  auto* id = custom.mutable_customargs()->add_args();
  id->set_type(qv::DWORD);
  id->set_intval(60);
  // The script is still waiting for its first message here, so a test can send on a connection
  // without regard to the step it has reached.
  server_->Broadcast(204, custom);
  auto got = c->Read<qv::ServerCustomMsg>(204);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->customargs().args(0).intval(), 60);
  // Idle after the script: messages are logged, not answered.
  ASSERT_TRUE(c->Send(5, qv::ClientReadyMsg()));
  ASSERT_TRUE(c->Send(6, Custom(4, {Qword(1)})));
  // Wait until the query has arrived before listening for silence. Otherwise the 100 ms could pass
  // simply because the server had not read it yet.
  ASSERT_TRUE(server_->WaitForCustom(4, 2s));
  EXPECT_FALSE(c->ReadFrame(100ms));
  server_->DropAll();
  EXPECT_TRUE(c->WaitClosed());

  // A new scenario applies to the next connection.
  server_->SetScenario(gameserver::Scenario());
  auto d = Client();
  // The same command that stayed unanswered on the idle connection is answered here, even without
  // a login, which shows that the standard flow has replaced the script.
  ASSERT_TRUE(d->Send(6, Custom(4, {Qword(2)})));
  EXPECT_TRUE(d->Read<qv::ServerCustomMsg>(124));
}

}  // namespace
