// The server's own framing: what it writes, and how it reads hostile or split input.
#include <gtest/gtest.h>

#include "C2S.pb.h"
#include "S2C.pb.h"
#include "gameserver/catalogue.h"
#include "gameserver/frame.h"

namespace qv = QVEngineProtocol;
using gameserver::FrameReader;

namespace {

// value() throws when ParseHex refuses the text, so a typo in a test's own bytes fails that test
// at once instead of comparing against something empty.
std::vector<uint8_t> Hex(std::string_view s) { return gameserver::ParseHex(s).value(); }

// Twenty attributes carry the same 27-character string, which makes at least 540 bytes of
// repetition. The size comparison below depends on this: a short or varied message might not
// shrink enough to pay for the block header.
qv::AddSceneObjectMsg SampleObject() {
  qv::AddSceneObjectMsg m;
  m.set_objid(100001);
  m.set_objcfgid(7);
  for (int i = 0; i < 20; ++i) {
    auto* a = m.add_objattrs();
    a->set_attridx(0);
    a->mutable_attrdata()->set_stringval("repeated text repeated text");
  }
  return m;
}

}  // namespace

TEST(GameServerFrames, WritesTheProtocolsBytes) {
  // A frame is a four-byte little-endian length, one opcode byte and the body. The length counts
  // the opcode but not itself, so a message without fields still has length 1.
  EXPECT_EQ(gameserver::EncodeMessage(5, qv::ClientReadyMsg()), Hex("01 00 00 00 05"));
  qv::ClientCustomMsg custom;
  auto* item = custom.mutable_customargs()->add_args();
  item->set_type(qv::DWORD);
  item->set_intval(4);
  // Length 9 is the opcode plus 8 body bytes. Inside, 0a 06 opens the argument list, 0a 04 its
  // first item, 08 03 is the type DWORD and 10 04 the value 4.
  EXPECT_EQ(gameserver::EncodeMessage(6, custom), Hex("09 00 00 00 06 0a 06 0a 04 08 03 10 04"));
  qv::CreateRoleRequestMsg create;
  create.set_roleindex(1);
  create.set_rolename("abc");
  auto* cfg = create.mutable_customargs()->add_args();
  cfg->set_type(qv::DWORD);
  cfg->set_intval(5);
  // Length 0x10 is the opcode plus 15 body bytes: 2 for the role index, 5 for the name "abc" with
  // its tag and size, and 8 for the argument list.
  EXPECT_EQ(gameserver::EncodeMessage(2, create), Hex("10 00 00 00 02 08 01 12 03 61 62 63 1a 06 0a 04 08 03 10 05"));
}

TEST(GameServerFrames, CompressedTwinCarriesTheSameMessageInFewerBytes) {
  const qv::AddSceneObjectMsg m = SampleObject();
  for (auto level : {quicklz::Level::Fast, quicklz::Level::Best}) {
    // Opcodes 106 and 201 carry the same message type; the encoder compresses the body for 201
    // because of the opcode, and the level only chooses how.
    const auto plain = gameserver::EncodeMessage(106, m);
    const auto packed = gameserver::EncodeMessage(201, m, level);
    EXPECT_LT(packed.size(), plain.size());
    // The compressed block starts after the four length bytes and the opcode, hence the offset of
    // 5.
    const auto header = quicklz::ReadHeader(std::span<const uint8_t>(packed).subspan(5));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->level, static_cast<uint8_t>(level));

    FrameReader reader;
    std::vector<uint8_t> both = plain;
    both.insert(both.end(), packed.begin(), packed.end());
    // Both frames go in with one Feed, so this also checks that the reader queues several frames
    // and hands them out in arrival order.
    ASSERT_TRUE(reader.Feed(both));
    auto a = reader.Pop();
    auto b = reader.Pop();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->opcode, 106);
    EXPECT_EQ(b->opcode, 201);
    // The popped body is already unpacked, which is why the two compare equal; wireBodySize still
    // tells how many bytes the body took in the stream.
    EXPECT_EQ(a->body, b->body);
    EXPECT_EQ(b->wireBodySize, packed.size() - 5);
  }
}

TEST(GameServerFrames, ReassemblesAStreamCutAnywhere) {
  std::vector<uint8_t> stream = gameserver::EncodeMessage(5, qv::ClientReadyMsg());
  const auto object = gameserver::EncodeMessage(201, SampleObject());
  // The catalogue has no server message for opcode 105. The reader must still deliver such a
  // frame, since framing depends on the length alone.
  const auto unknown = gameserver::EncodeFrame(105, Hex("08 01"));
  stream.insert(stream.end(), object.begin(), object.end());
  stream.insert(stream.end(), unknown.begin(), unknown.end());
  // The cut runs from 0 to the full size inclusive, so the two ends also feed an empty span, which
  // has to count as success.
  for (size_t cut = 0; cut <= stream.size(); ++cut) {
    FrameReader reader;
    ASSERT_TRUE(reader.Feed(std::span<const uint8_t>(stream).first(cut)));
    ASSERT_TRUE(reader.Feed(std::span<const uint8_t>(stream).subspan(cut)));
    std::vector<int> opcodes;
    while (auto f = reader.Pop()) opcodes.push_back(f->opcode);
    ASSERT_EQ(opcodes, (std::vector<int>{5, 201, 105})) << "cut at " << cut;
    EXPECT_FALSE(reader.InsideFrame());
  }
  FrameReader bytewise;
  // The span points at the loop variable, whose value is gone after the iteration, so the reader
  // has to copy its input before Feed returns.
  for (uint8_t b : stream) ASSERT_TRUE(bytewise.Feed(std::span<const uint8_t>(&b, 1)));
  int n = 0;
  while (bytewise.Pop()) ++n;
  EXPECT_EQ(n, 3);
}

TEST(GameServerFrames, RefusesHostileInput) {
  struct Case {
    const char* name;
    std::string bytes;
    FrameReader::Error error;
    const char* text;
  };
  const Case cases[] = {
      {"length 0", "00 00 00 00 05", FrameReader::Error::LengthBelowOne, "frame length 0 below 1"},
      {"negative length", "ff ff ff ff 05", FrameReader::Error::LengthBelowOne, "frame length -1 below 1"},
      {"length above the limit", "ff ff ff 7f 06", FrameReader::Error::LengthTooLarge, "frame length 2147483647 above the limit of 1048576"},
      {"compressed body that is not a block", "03 00 00 00 c9 47 01", FrameReader::Error::BadCompressedBody, "compressed"},
      {"compressed block longer than the body", "05 00 00 00 c9 45 09 03 61", FrameReader::Error::BadCompressedBody, "compressed block of 9 bytes in a body of 4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FrameReader reader;
    const auto valid = gameserver::EncodeMessage(5, qv::ClientReadyMsg());
    std::vector<uint8_t> bytes = valid;
    const auto bad = Hex(c.bytes);
    bytes.insert(bytes.end(), bad.begin(), bad.end());
    // A valid frame follows the bad one on purpose: a reader that skipped the fault and found its
    // place again would give itself away by a second Pop.
    bytes.insert(bytes.end(), valid.begin(), valid.end());
    EXPECT_FALSE(reader.Feed(bytes));
    EXPECT_EQ(reader.error(), c.error);
    EXPECT_NE(reader.ErrorText().find(c.text), std::string::npos) << reader.ErrorText();
    // The frame before the fault is kept; nothing after it is looked at, now or later.
    EXPECT_TRUE(reader.Pop());
    EXPECT_FALSE(reader.Pop());
    EXPECT_FALSE(reader.Feed(valid));
    EXPECT_FALSE(reader.Pop());
  }
}

// Spaces, colons and commas may separate bytes, and either letter case is read. Half a byte or a
// non-hex letter refuses the whole text. In the other direction the second argument limits the
// bytes shown: three bytes with a limit of 2 end in "...".
TEST(GameServerFrames, HexTextBothWays) {
  EXPECT_EQ(gameserver::ParseHex("01 00:0A,ff"), (std::vector<uint8_t>{1, 0, 10, 255}));
  EXPECT_FALSE(gameserver::ParseHex("0"));
  EXPECT_FALSE(gameserver::ParseHex("zz"));
  EXPECT_EQ(gameserver::HexBytes(Hex("01 ab ff"), 2), "01 ab ...");
}

TEST(GameServerFrames, CatalogueNamesBothDirections) {
  EXPECT_EQ(gameserver::ClientOpcode("LoginRequestWithSessionMsg"), 7);
  EXPECT_FALSE(gameserver::ClientPrototype(1));
  // The flag asks for the compressed opcode: AddMoreObjectMsg has 131 and 206, while
  // LoginSuccessMsg has no compressed form and so yields nothing.
  EXPECT_EQ(gameserver::ServerOpcode("AddMoreObjectMsg", false), 131);
  EXPECT_EQ(gameserver::ServerOpcode("AddMoreObjectMsg", true), 206);
  EXPECT_FALSE(gameserver::ServerOpcode("LoginSuccessMsg", true));
  EXPECT_FALSE(gameserver::ServerPrototype(105));
  EXPECT_EQ(gameserver::ServerPrototype(204)->GetDescriptor()->name(), "ServerCustomMsg");
  EXPECT_TRUE(gameserver::PrototypeByName("LeaveSceneMsg"));
}

TEST(GameServerFrames, LogLinesHideSessionsAndTokens) {
  qv::LoginRequestWithSessionMsg login;
  login.set_account("alice");
  login.set_sessionid("s3cret");
  login.set_reconnecttoken("t0ken");
  const std::string line = gameserver::LogForm(login);
  EXPECT_NE(line.find("\"Account\":\"alice\""), std::string::npos) << line;
  // "s3cret" has six characters and "t0ken" five, so this text can only stand for the session id.
  EXPECT_NE(line.find("(6 characters)"), std::string::npos) << line;
  EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
  EXPECT_EQ(line.find("t0ken"), std::string::npos) << line;
  qv::LoginTokenMsg token;
  token.set_token("abcdef");
  EXPECT_EQ(gameserver::LogForm(token).find("abcdef"), std::string::npos);
  EXPECT_NE(gameserver::TextForm(token).find("abcdef"), std::string::npos);  // the test log keeps it
}
