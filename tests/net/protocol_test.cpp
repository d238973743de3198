// The client frames and the schema's encoding rules, byte for byte as the server expects them.
#include <gtest/gtest.h>

#include "net/net_errors.h"
#include "protobuf_adapter.h"
#include "net/protocol.h"
#include "net/var_list_util.h"
#include "net_test_util.h"

namespace {

namespace qv = QVEngineProtocol;

class ClientFrames : public ::testing::Test {
 protected:
  RecordingSink sink;
  ProtobufAdapter adapter{sink};
};

TEST_F(ClientFrames, GoldenVectors) {
  EXPECT_EQ(adapter.Frame(qv::ClientReadyMsg()), Bytes({0x01, 0, 0, 0, 0x05}));
  EXPECT_EQ(adapter.Frame(qv::ClientQueryRandomNameMsg()), Bytes({0x01, 0, 0, 0, 0x08}));
  EXPECT_EQ(adapter.Frame(qv::AckSrvTimeChkMsg()), Bytes({0x01, 0, 0, 0, 0x09}));

  // The custom envelope holding only the command id 4 as a DWORD item.
  qv::ClientCustomMsg custom;
  VarListUtil::WriteArg(*custom.mutable_customargs(), int32_t{4});
  EXPECT_EQ(adapter.Frame(custom), Bytes({0x09, 0, 0, 0, 0x06, 0x0A, 0x06, 0x0A, 0x04, 0x08, 0x03, 0x10, 0x04}));

  // Create-role for slot 1, name "abc", config id 5.
  qv::CreateRoleRequestMsg create;
  create.set_roleindex(1);
  create.set_rolename("abc");
  VarListUtil::WriteArg(*create.mutable_customargs(), int32_t{5});
  EXPECT_EQ(adapter.Frame(create), Bytes({0x10, 0, 0, 0, 0x02, 0x08, 0x01, 0x12, 0x03, 0x61, 0x62, 0x63, 0x1A, 0x06,
                                          0x0A, 0x04, 0x08, 0x03, 0x10, 0x05}));

  std::vector<uint8_t> buffer(64, 0xEE);
  EXPECT_EQ(adapter.Serialize(buffer, qv::ClientReadyMsg()), 5);
}

TEST_F(ClientFrames, DefaultsAreLeftOutAndPresentMessagesAreKept) {
  // Slot 0, empty name, config id 0: field 3 alone, its item holding only its type.
  qv::CreateRoleRequestMsg create;
  VarListUtil::WriteArg(*create.mutable_customargs(), int32_t{0});
  EXPECT_EQ(create.SerializeAsString(), std::string("\x1A\x04\x0A\x02\x08\x03", 6));

  // A negative int32 takes ten bytes.
  qv::CreateRoleRequestMsg negative;
  negative.set_roleindex(-1);
  EXPECT_EQ(BytesOf(negative.SerializeAsString()),
            Bytes({0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}));

  EXPECT_EQ(adapter.Frame(qv::DeleteRoleRequestMsg()), Bytes({0x01, 0, 0, 0, 0x03}));
  EXPECT_EQ(adapter.Frame(qv::ChooseRoleRequestMsg()), Bytes({0x01, 0, 0, 0, 0x04}));
  EXPECT_EQ(adapter.Frame(qv::LoginRequestWithSessionMsg()), Bytes({0x01, 0, 0, 0, 0x07}));

  // A present position of zeros is its tag and a length of 0.
  qv::AddSceneObjectMsg add;
  add.mutable_objpos();
  EXPECT_EQ(add.SerializeAsString(), std::string("\x22\x00", 2));
}

TEST_F(ClientFrames, LoginFieldOrder) {
  qv::LoginRequestWithSessionMsg login;
  login.set_account("a");
  login.set_distinctsrvid(2);
  login.set_oprid(3);
  login.set_sessionid("s");
  login.set_reconnecttoken("t");
  EXPECT_EQ(adapter.Frame(login), Bytes({0x0E, 0, 0, 0, 0x07, 0x0A, 0x01, 'a', 0x10, 0x02, 0x18, 0x03, 0x22, 0x01, 's',
                                         0x2A, 0x01, 't'}));
  qv::UseTransferCodeRequestMsg transfer;
  transfer.set_transfercode("T");
  EXPECT_EQ(adapter.Frame(transfer), Bytes({0x04, 0, 0, 0, 0x0A, 0x0A, 0x01, 'T'}));
}

TEST_F(ClientFrames, OnlyClientMessagesHaveAnOpcode) {
  try {
    adapter.Frame(qv::LoginSuccessMsg());
    FAIL() << "a server message was framed";
  } catch (const NotSupportedError& e) {
    EXPECT_STREQ(e.what(), "Message type QVEngineProtocol.LoginSuccessMsg is not supported.");
  }
  qv::UseTransferCodeRequestMsg transfer;
  transfer.set_transfercode("code");
  std::vector<uint8_t> tooSmall(6, 0xEE);
  EXPECT_THROW(adapter.Serialize(tooSmall, transfer), std::length_error);
  EXPECT_EQ(tooSmall, std::vector<uint8_t>(6, 0xEE));
}

TEST(ServerMessages, DecodingRules) {
  // Field 1 of the token message is not in the schema and is skipped.
  qv::LoginTokenMsg token;
  ASSERT_TRUE(token.ParseFromString(std::string("\x0A\x01x\x12\x02ok", 7)));
  EXPECT_EQ(token.token(), "ok");

  // A repeated singular field keeps the last value.
  qv::LoginRequestWithSessionMsg login;
  ASSERT_TRUE(login.ParseFromString(std::string("\x0A\x01" "a" "\x0A\x01" "b", 6)));
  EXPECT_EQ(login.account(), "b");

  // Column types arrive packed (tag 26) or one by one (tag 24), and mixed forms append in order.
  qv::DeclareRecDictEntry packed, unpacked, mixed;
  ASSERT_TRUE(packed.ParseFromString(std::string("\x1A\x02\x03\x07", 4)));
  ASSERT_TRUE(unpacked.ParseFromString(std::string("\x18\x03\x18\x07", 4)));
  ASSERT_TRUE(mixed.ParseFromString(std::string("\x18\x03\x1A\x01\x07\x18\x04", 7)));
  ASSERT_EQ(packed.reccoltypes_size(), 2);
  EXPECT_EQ(packed.reccoltypes(1), qv::STRING);
  EXPECT_EQ(packed.SerializeAsString(), unpacked.SerializeAsString());
  ASSERT_EQ(mixed.reccoltypes_size(), 3);
  EXPECT_EQ(mixed.reccoltypes(2), qv::QWORD);

  // A type number the enumeration does not define still decodes.
  qv::VarListItem item;
  ASSERT_TRUE(item.ParseFromString(std::string("\x08\x0C", 2)));
  EXPECT_EQ(item.type(), 12);
}

}  // namespace
