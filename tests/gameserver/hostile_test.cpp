// Hostile client bytes close that one connection cleanly; the server goes on serving.
#include "gs_test_util.h"

namespace {

class Hostile : public ServerFixture {
 protected:
  void SetUp() override { StartServer(); }
};

// All cases run against one server, one connection each, so every later case also shows that the
// server survived the earlier ones.
TEST_F(Hostile, BadFramesCloseTheirConnectionOnly) {
  struct Case {
    const char* name;
    const char* bytes;
    bool endStream;  // we close our direction after the bytes
    const char* reason;
  };
  // 01 00 10 00 is 1048577, one over the limit. In the truncated body, length 10 plus the 4 length
  // bytes makes 14, of which 8 are sent. In the body that does not parse, 0a 05 announces five
  // bytes and none follow.
  const Case cases[] = {
      {"oversized length", "ff ff ff 7f 06", false, "frame length 2147483647 above the limit of 1048576"},
      {"length just above the limit", "01 00 10 00 06", false, "frame length 1048577 above the limit"},
      {"length 0", "00 00 00 00 05", false, "frame length 0 below 1"},
      {"truncated body", "0a 00 00 00 07 0a 02 61", true, "closed inside a frame (8 of 14 bytes)"},
      {"truncated header", "03 00", true, "closed inside a frame (2 of the 5 header bytes)"},
      {"body that does not parse", "03 00 00 00 07 0a 05", false, "opcode 7 body of 2 bytes does not parse as LoginRequestWithSessionMsg"},
      {"compressed garbage", "04 00 00 00 c9 45 09 03", false, "compressed block of 9 bytes in a body of 3"},
  };
  // The server numbers connections from 1 in the order they come, so this counter has to rise with
  // every client opened.
  uint64_t id = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    auto bad = Client();
    ++id;
    ASSERT_TRUE(bad->Send(gameserver::ParseHex(k.bytes).value()));
    // A cut-off frame looks like a slow sender until the stream ends; only then can the server
    // call it truncated.
    if (k.endStream) bad->ShutdownSend();
    EXPECT_TRUE(bad->WaitClosed());
    ASSERT_TRUE(server_->WaitForClosed(id, 2s));
    EXPECT_NE(Connection(id).closeReason.find(k.reason), std::string::npos) << Connection(id).closeReason;
    EXPECT_TRUE(Logged("[GameServer] connection " + std::to_string(id) + ": " + k.reason));
  }
  // A frame with an opcode that carries no message is logged and passed over.
  auto odd = Client();
  ++id;
  ASSERT_TRUE(odd->Send(gameserver::ParseHex("03 00 00 00 01 08 01").value()));
  // The login after the odd frame proves that the same connection is still being served.
  ASSERT_TRUE(odd->Send(7, Login("erin", "s")));
  EXPECT_TRUE(odd->Read<qv::LoginTokenMsg>(136));
  auto logged = server_->WaitFor([&](const gameserver::ClientMessage& m) { return m.connection == id && m.opcode == 1; }, 1s);
  ASSERT_TRUE(logged);
  EXPECT_EQ(logged->text, "08 01");
  EXPECT_FALSE(logged->message);
}

TEST_F(Hostile, StopClosesConnectedClients) {
  auto a = Client();
  auto b = Client();
  // A client's connect can finish before the server has accepted it, so wait until both are known
  // before stopping.
  ASSERT_TRUE(server_->WaitForConnections(2, 2s));
  ASSERT_TRUE(b->Send(gameserver::ParseHex("0a 00 00").value()));  // half a header, then nothing
  server_->Stop();
  EXPECT_FALSE(server_->Running());
  EXPECT_TRUE(a->WaitClosed());
  EXPECT_TRUE(b->WaitClosed());
  for (const auto& c : server_->Connections()) EXPECT_EQ(c.closeReason, "server stopped");
}

}  // namespace
