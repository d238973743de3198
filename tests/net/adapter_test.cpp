// The receive direction of the frame codec: reassembly, decompression, dispatch and the
// reactions to broken or hostile frames.
#include <gtest/gtest.h>
#include <google/protobuf/util/message_differencer.h>

#include "protobuf_adapter.h"
#include "net/protocol.h"
#include "net_test_util.h"
#include "quicklz/quicklz.h"

namespace {

namespace qv = QVEngineProtocol;
using E = GameEventTypes;

// Builds one wire frame: a four-byte little-endian length, the opcode, then the body. The length
// counts the opcode but not itself, so an empty body gives 01 00 00 00 followed by the opcode. An
// explicit length of 0 or more is written whatever the body holds, which is how a lying header is
// made. A negative argument means "use the real length", so a length of -1 on the wire has to be
// spelled out as raw bytes.
std::vector<uint8_t> FrameOf(uint8_t opcode, const std::vector<uint8_t>& body, int32_t length = -1) {
  uint32_t len = length >= 0 ? static_cast<uint32_t>(length) : static_cast<uint32_t>(body.size() + 1);
  std::vector<uint8_t> f = {static_cast<uint8_t>(len), static_cast<uint8_t>(len >> 8), static_cast<uint8_t>(len >> 16),
                            static_cast<uint8_t>(len >> 24), opcode};
  f.insert(f.end(), body.begin(), body.end());
  return f;
}

std::vector<uint8_t> FrameOf(uint8_t opcode, const google::protobuf::Message& m) {
  return FrameOf(opcode, BytesOf(m.SerializeAsString()));
}

// Only the serialized message is compressed. The length and opcode stay in front as plain bytes,
// and the length counts the compressed size.
std::vector<uint8_t> CompressedFrameOf(uint8_t opcode, const google::protobuf::Message& m, quicklz::Level level) {
  return FrameOf(opcode, quicklz::Compress(BytesOf(m.SerializeAsString()), level));
}

std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// A message with enough variety for a round trip. The id needs more than 32 bits, the row values
// run from 2^30 to 2^33 and so cross the int32 limit, and the eight string attributes share two
// texts, because i % 4 is 0 or 2 for an even i. That repetition gives QuickLZ something to
// shorten.
qv::AddSceneObjectMsg SampleObject() {
  qv::AddSceneObjectMsg m;
  m.set_syncdatadomaintype(1);
  m.set_objid(12345678901);
  m.set_objcfgid(20001);
  auto* pos = m.mutable_objpos();
  pos->set_x(1.5f);
  pos->set_z(-2.0f);
  pos->set_o(0.5f);
  for (int i = 0; i < 16; ++i) {
    auto* a = m.add_objattrs();
    a->set_attridx(i);
    if (i % 2 == 0) {
      a->mutable_attrdata()->set_stringval("value of property " + std::to_string(i % 4));
    } else {
      a->mutable_attrdata()->set_intval(i * 1000);
    }
  }
  auto* rec = m.add_objrecs();
  rec->set_recindex(3);
  rec->set_rowcount(2);
  for (int i = 0; i < 4; ++i) rec->mutable_rowvalues()->add_args()->set_int64val(int64_t{1} << (30 + i));
  return m;
}

// Yields null unless the event carries exactly one argument, so a test can check the argument
// count and the payload type with a single pointer test.
template <class M>
std::shared_ptr<M> MessageOf(const RecordedEvent& e) {
  if (e.args.size() != 1) return nullptr;
  return e.args[0].PayloadShared<M>();
}

// Field presence counts here too: a message whose position was never set differs from one whose
// position is set but all zeros.
bool Same(const google::protobuf::Message& a, const google::protobuf::Message& b) {
  return google::protobuf::util::MessageDifferencer::Equals(a, b);
}

class ProtobufAdapterTest : public ::testing::Test {
 protected:
  bool Feed(const std::vector<uint8_t>& bytes) {
    return adapter.OnReceive(bytes.data(), 0, static_cast<int32_t>(bytes.size()));
  }

  // Member order matters. The console is captured before the adapter exists and until after it is
  // gone, and the sink has to be there before the adapter is constructed on it. The capture also
  // picks up lines logged by adapters that a test creates for itself.
  ConsoleCapture console;
  RecordingSink sink;
  ProtobufAdapter adapter{sink};
};

// Two events from three frames is intended: the leave-scene opcode has no parser and is skipped.
// Plain and compressed forms of the same object must give equal messages, wherever the stream is
// cut.
TEST_F(ProtobufAdapterTest, ThreeFramesAtEverySplitRaiseTwoEqualEvents) {
  const qv::AddSceneObjectMsg original = SampleObject();
  qv::LeaveSceneMsg leave;
  leave.set_syncdatadomaintype(1);
  for (quicklz::Level level : {quicklz::Level::Fast, quicklz::Level::Best}) {
    auto compressed = CompressedFrameOf(qv::STOC_CP_ADD_OBJECT, original, level);
    // Index 5 is the first body byte, after four length bytes and the opcode. Bit 0 of QuickLZ's
    // flag byte is set when the data is really compressed; a stored block would leave the
    // decompression path untested.
    ASSERT_EQ(compressed[5] & 1, 1) << "the sample must actually compress";
    const auto stream = Concat({FrameOf(qv::STOC_ADD_OBJECT, original), compressed,
                                FrameOf(qv::STOC_PLAYER_LEAVE_SCENE, leave)});
    const auto n = static_cast<int32_t>(stream.size());

    // An ASSERT inside this lambda leaves only the lambda, so the loop goes on to the next split.
    // The text in how tells which split failed.
    auto check = [&](const RecordingSink& s, const std::string& how) {
      ASSERT_EQ(s.events.size(), 2u) << how;
      for (const auto& e : s.events) {
        EXPECT_EQ(e.id, E::EngineAddSceneObject) << how;
        EXPECT_FALSE(e.sync) << how;
        auto m = MessageOf<qv::AddSceneObjectMsg>(e);
        ASSERT_TRUE(m) << how;
        EXPECT_TRUE(Same(*m, original)) << how;
      }
    };

    // Both ends are included, so k = 0 and k = n also hand the adapter an empty receive, which has
    // to succeed and change nothing. A fresh adapter and sink for each split keep the cuts
    // independent.
    for (int32_t k = 0; k <= n; ++k) {
      RecordingSink s;
      ProtobufAdapter a(s);
      ASSERT_TRUE(a.OnReceive(stream.data(), 0, k));
      ASSERT_TRUE(a.OnReceive(stream.data(), k, n - k));
      check(s, "split at " + std::to_string(k));
    }
    RecordingSink s;
    ProtobufAdapter a(s);
    for (int32_t i = 0; i < n; ++i) ASSERT_TRUE(a.OnReceive(stream.data(), i, 1));
    check(s, "byte by byte");
  }
  EXPECT_EQ(console.Errors(), 0u);
}

// The length includes the opcode, so 1 is the smallest valid value. After a smaller one the start
// of the next frame is unknown, and the adapter refuses all input until Reset.
TEST_F(ProtobufAdapterTest, LengthBelowOneEndsReceivingUntilReset) {
  qv::ChooseRoleAckMsg ack;
  ack.set_result(3);
  const auto good = FrameOf(qv::STOC_CHOOSE_ROLE, ack);

  // The valid frame sits in the same buffer behind the broken one and must not be dispatched
  // either; the empty event list checked below proves it.
  EXPECT_FALSE(Feed(Concat({FrameOf(qv::STOC_CHOOSE_ROLE, std::vector<uint8_t>{}, 0), good})));
  EXPECT_TRUE(adapter.Failed());
  EXPECT_TRUE(console.Contains("[ProtobufAdapter] Frame length 0"));
  EXPECT_FALSE(Feed(good));  // nothing more until the next connection
  EXPECT_TRUE(sink.events.empty());

  adapter.Reset();
  EXPECT_TRUE(Feed(good));
  ASSERT_EQ(sink.events.size(), 1u);
  EXPECT_EQ(MessageOf<qv::ChooseRoleAckMsg>(sink.events[0])->result(), 3);

  adapter.Reset();
  // FrameOf would take -1 as a request for the real length, so the header is written by hand.
  EXPECT_FALSE(Feed(Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x6A})));  // -1
}

// 0x7FFFFFFF is positive and passes the check for lengths below one, so an upper limit has to
// catch it. The capacity is compared to show that the refusal comes before the buffer grows to the
// announced size.
TEST_F(ProtobufAdapterTest, OversizeLengthIsRejectedWithoutAllocating) {
  const size_t before = adapter.BufferedCapacity();
  EXPECT_FALSE(Feed(Bytes({0xFF, 0xFF, 0xFF, 0x7F, qv::STOC_ADD_OBJECT, 1, 2, 3})));
  EXPECT_EQ(adapter.BufferedCapacity(), before);
  EXPECT_TRUE(console.Contains("Frame length 2147483647"));

  // The limit is a setting: a frame of exactly that length passes, one byte more does not.
  RecordingSink s;
  ProtobufAdapter small(s, ProtobufAdapterSettings{.maxFrameLength = 64});
  // The opcode takes one of the 64 bytes, so 63 body bytes reach the limit exactly and 64 give a
  // length of 65. Only the return value counts here; a body that does not parse would not end
  // receiving.
  auto at = FrameOf(qv::STOC_CUSTOM, std::vector<uint8_t>(63, 0));
  auto over = FrameOf(qv::STOC_CUSTOM, std::vector<uint8_t>(64, 0));
  EXPECT_TRUE(small.OnReceive(at.data(), 0, static_cast<int32_t>(at.size())));
  EXPECT_FALSE(small.OnReceive(over.data(), 0, static_cast<int32_t>(over.size())));
}

TEST_F(ProtobufAdapterTest, FramesWithoutAParserAreDroppedWithoutDecompressing) {
  // Read as a QuickLZ header, this announces a compressed size of 2147483647 and a decompressed
  // size of 4294967295. An attempt to decompress it would fail the receive, so a true result and a
  // silent console show that the body was skipped.
  std::vector<uint8_t> garbage = {0x4F, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0x01};
  qv::ChooseRoleAckMsg ack;
  ack.set_result(1);
  // The opcodes cover both ends of the byte range, 207 just above the last compressed opcode, and
  // two named messages without a parser. The valid frame at the end shows that the skipped bodies
  // were stepped over by their exact length.
  auto stream = Concat({FrameOf(0, garbage), FrameOf(qv::STOC_PLAYER_LEAVE_SCENE, garbage),
                        FrameOf(qv::STOC_SWITCH_LOGIN_SRV, garbage), FrameOf(207, garbage), FrameOf(255, garbage),
                        FrameOf(qv::STOC_CHOOSE_ROLE, ack)});
  EXPECT_TRUE(Feed(stream));
  ASSERT_EQ(sink.events.size(), 1u);
  EXPECT_EQ(sink.events[0].id, E::EngineChooseRoleACK);
  EXPECT_TRUE(console.lines.empty());
}

// A bad compressed body ends receiving, unlike a plain body that merely fails to parse. Each case
// damages a different part of the block and is recognised by its own log text.
TEST_F(ProtobufAdapterTest, CompressedBodiesMustMatchTheirHeader) {
  const auto body = quicklz::Compress(BytesOf(SampleObject().SerializeAsString()), quicklz::Level::Fast);
  ASSERT_GE(body.size(), 9u);
  struct Case {
    const char* what;
    std::vector<uint8_t> body;
    const char* log;
  };
  // The header still states the full compressed size, now one byte more than the frame delivers.
  auto shorter = body;
  shorter.pop_back();
  auto level2 = body;
  // Bits 2 and 3 of the flag byte hold the level. Clearing both and setting bit 3 gives level 2
  // and keeps the other flags: 0x47 becomes 0x4B.
  level2[0] = static_cast<uint8_t>((level2[0] & ~0x0C) | 0x08);
  auto corrupt = body;
  // At the start of the block nothing has been written yet, so a reference has no earlier output
  // to copy from.
  for (size_t i = 9; i < 13; ++i) corrupt[i] = 0xFF;  // first control word: references only
  const std::vector<Case> cases = {
      {"body shorter than the block", shorter, "exceeds its body"},
      {"empty body", {}, "Compressed body of opcode 201 is empty"},
      {"shorter than a header", Bytes({0x47, 3}), "shorter than its header"},
      {"level 2", level2, "unsupported compression level"},
      {"corrupt references", corrupt, "Failed to decompress"},
  };
  for (const auto& c : cases) {
    // The previous case left the adapter failed, and without a reset it would refuse this frame
    // for that reason alone. The old log lines go too, so that they cannot satisfy this case's
    // check.
    adapter.Reset();
    console.lines.clear();
    EXPECT_FALSE(Feed(FrameOf(qv::STOC_CP_ADD_OBJECT, c.body))) << c.what;
    EXPECT_TRUE(console.Contains(c.log)) << c.what;
  }
  EXPECT_TRUE(sink.events.empty());

  RecordingSink s;
  // The eight string attributes alone hold 8 * 19 = 152 characters, well over the cap of 100. The
  // body itself is intact, so only the cap can reject it.
  ProtobufAdapter capped(s, ProtobufAdapterSettings{.maxDecompressedSize = 100});
  auto frame = FrameOf(qv::STOC_CP_ADD_OBJECT, body);
  EXPECT_FALSE(capped.OnReceive(frame.data(), 0, static_cast<int32_t>(frame.size())));
  EXPECT_TRUE(console.Contains("Decompressed size"));
}

// The counterpart of the case with a missing byte: here the body is one byte longer than the
// block's stated size, and that is accepted.
TEST_F(ProtobufAdapterTest, CompressedBlockIsReadByItsOwnSizes) {
  // Bytes after the block belong to no one: the block alone is decompressed and the frames
  // after this one are decoded as usual.
  auto body = quicklz::Compress(BytesOf(SampleObject().SerializeAsString()), quicklz::Level::Fast);
  body.push_back(0x5A);
  qv::TimeChkMsg chk;
  EXPECT_TRUE(Feed(Concat({FrameOf(qv::STOC_CP_ADD_OBJECT, body), FrameOf(qv::STOC_TIME_CHK, chk)})));
  ASSERT_EQ(sink.events.size(), 2u);
  auto m = MessageOf<qv::AddSceneObjectMsg>(sink.events[0]);
  ASSERT_TRUE(m);
  EXPECT_TRUE(Same(*m, SampleObject()));
  EXPECT_EQ(sink.events[1].id, E::EngineIdle);
  EXPECT_TRUE(console.lines.empty());
}

// Four bytes with the high bit set form a varint that never ends, so not even the first tag can be
// read. The frame's length was valid, though, so the next frame is still found, and the receive
// succeeds.
TEST_F(ProtobufAdapterTest, BodyThatDoesNotParseIsLoggedAndDropped) {
  qv::SyncVisualDataEndMsg end;
  end.set_syncdatadomaintype(1);
  EXPECT_TRUE(Feed(Concat({FrameOf(qv::STOC_ADD_OBJECT, Bytes({0xFF, 0xFF, 0xFF, 0xFF})),
                           FrameOf(qv::STOC_SYNC_VISUAL_DATA_END, end)})));
  EXPECT_TRUE(console.Contains("[ProtobufAdapter] Failed to parse QVEngineProtocol.AddSceneObjectMsg of opcode 106"));
  ASSERT_EQ(sink.events.size(), 1u);
  EXPECT_EQ(sink.events[0].id, E::EngineSyncVisualDataEnd);
}

// Both dictionaries must arrive through RaiseEventSync, while the enter-scene message behind them
// uses the ordinary call. The sink keeps both kinds in one list, so the indices also prove that
// stream order is kept.
TEST_F(ProtobufAdapterTest, DeclarationsAreRaisedSynchronously) {
  qv::DeclareAttrDictMsg attrs;
  attrs.add_attrtable()->set_attrname("Name");
  EXPECT_TRUE(Feed(Concat({FrameOf(qv::STOC_ATTR_DICT, attrs), FrameOf(qv::STOC_REC_DICT, std::vector<uint8_t>{}),
                           FrameOf(qv::STOC_PLAYER_ENTER_SCENE, std::vector<uint8_t>{})})));
  ASSERT_EQ(sink.events.size(), 3u);
  EXPECT_EQ(sink.events[0].id, E::EngineDeclarePropertyTable);
  EXPECT_TRUE(sink.events[0].sync);
  EXPECT_EQ(MessageOf<qv::DeclareAttrDictMsg>(sink.events[0])->attrtable(0).attrname(), "Name");
  EXPECT_EQ(sink.events[1].id, E::EngineDeclareRecordTable);
  EXPECT_TRUE(sink.events[1].sync);
  EXPECT_EQ(sink.events[2].id, E::EngineEnterScene);
  EXPECT_FALSE(sink.events[2].sync);
}

TEST_F(ProtobufAdapterTest, EmptyBodiesGiveDefaultMessages) {
  // A plain empty body, and a compressed body that is the block of an empty message.
  EXPECT_TRUE(Feed(Concat({FrameOf(qv::STOC_ADD_OBJECT, std::vector<uint8_t>{}),
                           FrameOf(qv::STOC_CP_ADD_OBJECT, quicklz::Compress({}, quicklz::Level::Fast))})));
  ASSERT_EQ(sink.events.size(), 2u);
  for (const auto& e : sink.events) {
    auto m = MessageOf<qv::AddSceneObjectMsg>(e);
    ASSERT_TRUE(m);
    EXPECT_TRUE(Same(*m, qv::AddSceneObjectMsg()));
    EXPECT_FALSE(m->has_objpos());
  }
}

TEST_F(ProtobufAdapterTest, ResetForgetsAFrameOfTheOldConnection) {
  const auto frame = FrameOf(qv::STOC_ADD_OBJECT, SampleObject());
  // The frame is longer than 40 bytes, so this leaves it unfinished in the buffer. Without the
  // reset, the bytes of the next connection would be taken as the rest of its body.
  ASSERT_TRUE(adapter.OnReceive(frame.data(), 0, 40));
  adapter.Reset();
  qv::TimeChkMsg chk;
  EXPECT_TRUE(Feed(FrameOf(qv::STOC_TIME_CHK, chk)));
  ASSERT_EQ(sink.events.size(), 1u);
  EXPECT_EQ(sink.events[0].id, E::EngineIdle);
  EXPECT_TRUE(console.lines.empty());
}

// The catalogue, row by row: each opcode with a parser raises its event with a message of its
// type; the compressed twins do the same from a QuickLZ body.
template <class M>
struct RowCheck {
  static bool Is(const RecordedEvent& e) { return MessageOf<M>(e) != nullptr; }
};

// The opcodes are literal numbers, which pins the wire values independently of the named
// constants.
TEST_F(ProtobufAdapterTest, EveryServerOpcodeRaisesItsEvent) {
  struct Row {
    int opcode;
    E event;
    bool (*isType)(const RecordedEvent&);
  };
  const std::vector<Row> rows = {
      {101, E::EngineLoginSuccess, &RowCheck<qv::LoginSuccessMsg>::Is},
      {102, E::EngineDeclarePropertyTable, &RowCheck<qv::DeclareAttrDictMsg>::Is},
      {103, E::EngineDeclareRecordTable, &RowCheck<qv::DeclareRecDictMsg>::Is},
      {104, E::EngineEnterScene, &RowCheck<qv::EnterSceneMsg>::Is},
      {106, E::EngineAddSceneObject, &RowCheck<qv::AddSceneObjectMsg>::Is},
      {107, E::EngineRemoveSceneObject, &RowCheck<qv::RemoveSceneObjectMsg>::Is},
      {108, E::EngineSetSceneProperty, &RowCheck<qv::SetSceneAttrMsg>::Is},
      {109, E::EngineSetObjectProperty, &RowCheck<qv::SetObjectAttrMsg>::Is},
      {110, E::EngineCreateView, &RowCheck<qv::CreateCViewMsg>::Is},
      {111, E::EngineDeleteView, &RowCheck<qv::DeleteCViewMsg>::Is},
      {112, E::EngineSetViewPropery, &RowCheck<qv::SetViewAttrMsg>::Is},
      {113, E::EngineViewAdd, &RowCheck<qv::CViewAddMsg>::Is},
      {114, E::EngineViewRemove, &RowCheck<qv::CViewRemoveMsg>::Is},
      {115, E::EngineViewChange, &RowCheck<qv::ObjInCViewPosChangeMsg>::Is},
      {116, E::EngineRecordAddRow, &RowCheck<qv::RecAddRowMsg>::Is},
      {117, E::EngineRecordRemoveRow, &RowCheck<qv::RecRmRowMsg>::Is},
      {118, E::EngineRecordSetValue, &RowCheck<qv::RecChangeMsg>::Is},
      {119, E::EngineRecordClear, &RowCheck<qv::ClearRecMsg>::Is},
      {124, E::EngineServerCustom, &RowCheck<qv::ServerCustomMsg>::Is},
      {125, E::EngineRelocate, &RowCheck<qv::LocateObjMsg>::Is},
      {130, E::EngineSetMultiObjectProp, &RowCheck<qv::SetMultiObjAttrsMsg>::Is},
      {131, E::EngineAddMultiSceneObject, &RowCheck<qv::AddMoreObjectMsg>::Is},
      {132, E::EngineRemoveMultiSceneObject, &RowCheck<qv::RemoveMoreObjectMsg>::Is},
      {133, E::EngineServerErrorCode, &RowCheck<qv::ServerErrorCodeMsg>::Is},
      {134, E::EngineIdle, &RowCheck<qv::TimeChkMsg>::Is},
      {135, E::EngineLoginQueue, &RowCheck<qv::LoginQueueMsg>::Is},
      {136, E::EngineSetLoginString, &RowCheck<qv::LoginTokenMsg>::Is},
      {137, E::EngineRandomName, &RowCheck<qv::QueryRandomNameMsg>::Is},
      {138, E::EngineSyncPlayerDataEnd, &RowCheck<qv::SyncPlayerDataEndMsg>::Is},
      {139, E::EngineSyncVisualDataEnd, &RowCheck<qv::SyncVisualDataEndMsg>::Is},
      {140, E::EngineCreateRoleACK, &RowCheck<qv::CreateRoleAckMsg>::Is},
      {141, E::EngineChooseRoleACK, &RowCheck<qv::ChooseRoleAckMsg>::Is},
      {201, E::EngineAddSceneObject, &RowCheck<qv::AddSceneObjectMsg>::Is},
      {202, E::EngineRecordAddRow, &RowCheck<qv::RecAddRowMsg>::Is},
      {203, E::EngineViewAdd, &RowCheck<qv::CViewAddMsg>::Is},
      {204, E::EngineServerCustom, &RowCheck<qv::ServerCustomMsg>::Is},
      {205, E::EngineSetMultiObjectProp, &RowCheck<qv::SetMultiObjAttrsMsg>::Is},
      {206, E::EngineAddMultiSceneObject, &RowCheck<qv::AddMoreObjectMsg>::Is},
  };
  int parsers = 0;
  // Trying all 256 values catches a parser that has no row below. The handler table's size is
  // compared as well, since an opcode listed there twice would not show up in this count.
  for (int op = 0; op < 256; ++op) parsers += adapter.HasParser(static_cast<uint8_t>(op)) ? 1 : 0;
  EXPECT_EQ(parsers, static_cast<int>(rows.size()));
  EXPECT_EQ(ProtobufAdapter::HandlerTable().size(), rows.size());

  const std::vector<uint8_t> emptyBlock = quicklz::Compress({}, quicklz::Level::Best);
  for (const auto& r : rows) {
    sink.events.clear();
    auto op = static_cast<uint8_t>(r.opcode);
    // Opcodes above 200 carry compressed bodies and need the block of an empty message; the others
    // accept no bytes at all.
    ASSERT_TRUE(Feed(FrameOf(op, op > 200 ? emptyBlock : std::vector<uint8_t>{}))) << r.opcode;
    ASSERT_EQ(sink.events.size(), 1u) << r.opcode;
    EXPECT_EQ(sink.events[0].id, r.event) << r.opcode;
    EXPECT_TRUE(r.isType(sink.events[0])) << r.opcode;
  }
  EXPECT_TRUE(console.lines.empty());
}

// A default message serializes to nothing, so the whole frame is five bytes, for example 01 00 00
// 00 02 for create-role, and the opcode is the only part that can differ. The default instances
// live as long as the program, so keeping pointers to them is fine.
TEST_F(ProtobufAdapterTest, EveryClientMessageHasItsOpcode) {
  const std::vector<std::pair<const google::protobuf::Message*, int>> rows = {
      {&qv::CreateRoleRequestMsg::default_instance(), 2},  {&qv::DeleteRoleRequestMsg::default_instance(), 3},
      {&qv::ChooseRoleRequestMsg::default_instance(), 4},  {&qv::ClientReadyMsg::default_instance(), 5},
      {&qv::ClientCustomMsg::default_instance(), 6},       {&qv::LoginRequestWithSessionMsg::default_instance(), 7},
      {&qv::ClientQueryRandomNameMsg::default_instance(), 8}, {&qv::AckSrvTimeChkMsg::default_instance(), 9},
      {&qv::UseTransferCodeRequestMsg::default_instance(), 10},
  };
  for (const auto& [message, opcode] : rows) {
    EXPECT_EQ(adapter.Frame(*message), FrameOf(static_cast<uint8_t>(opcode), std::vector<uint8_t>{})) << message->GetTypeName();
  }
}

}  // namespace
