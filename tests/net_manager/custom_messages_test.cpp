// The custom-message layer: envelopes out, boxed arguments in, the per-frame dispatch with its
// time budget, changes to the registry while it dispatches, failing callbacks and the cap on
// the queue.
#include "net/net_errors.h"
#include "net_manager_test_util.h"

namespace {

using Id = SERVER_CUSTOM_MESSAGE_ENUM;

class CustomMessagesTest : public NetManagerFixture {
 protected:
  void SetUp() override {
    messageSink = sink;
    NetManagerFixture::SetUp();
    StartNetwork();
  }

  static qv::VarListItem Item(qv::VarListDataTypes type) {
    qv::VarListItem i;
    i.set_type(type);
    return i;
  }
  // Raises the server envelope as the frame codec would.
  static void Receive(std::vector<qv::VarListItem> items) {
    auto m = std::make_shared<qv::ServerCustomMsg>();
    for (auto& i : items) *m->mutable_customargs()->add_args() = i;
    GameEventManager::RaiseEvent(GameEventTypes::EngineServerCustom, {engine::Value::Payload(m)});
  }

  std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
};

TEST_F(CustomMessagesTest, SendingFillsOneEnvelopeByArgumentKind) {
  NetworkManager::SendCustom(4, engine::ValueList{engine::Value(int64_t{5})});
  ASSERT_EQ(sink->customs.size(), 1u);
  const auto& a = sink->customs[0].customargs().args();
  ASSERT_EQ(a.size(), 2);
  EXPECT_EQ(a[0].type(), qv::DWORD);
  EXPECT_EQ(a[0].intval(), 4);
  EXPECT_EQ(a[1].type(), qv::QWORD);
  EXPECT_EQ(a[1].int64val(), 5);

  // An argument the protocol cannot carry: nothing goes out, and the next message carries only
  // its own items.
  EXPECT_THROW(NetworkManager::SendCustom(7, engine::ValueList{engine::Value(1), BoxValue(int8_t{3})}),
               NotSupportedError);
  EXPECT_EQ(sink->customs.size(), 1u);
  BoxedList list;
  list.Add(engine::Value("x"));
  NetworkManager::SendCustom(CLIENT_CUSTOM_MESSAGE_ENUM::CLIENT_CUSTOMMSG_STAGE_EVENT, list);
  ASSERT_EQ(sink->customs.size(), 2u);
  const auto& b = sink->customs[1].customargs().args();
  ASSERT_EQ(b.size(), 2);
  EXPECT_EQ(b[0].intval(), 272);
  EXPECT_EQ(b[1].stringval(), "x");
  NetworkManager::SendGMCommand("add 5");
  EXPECT_EQ(sink->customs.back().customargs().args(0).intval(), 2);
}

TEST_F(CustomMessagesTest, ReceivedItemsBecomeBoxedArguments) {
  std::vector<engine::ValueList> got;
  NetworkManager::RegisterServerCustom(302, [&](int32_t id, const BoxedList& args) {
    EXPECT_EQ(id, 302);
    got.emplace_back(args.begin(), args.end());
  });
  auto cmd = Item(qv::WORD);  // any integer type carries the command id
  cmd.set_intval(302);
  auto q = Item(qv::QWORD);
  q.set_int64val(int64_t{1} << 40);
  auto s = Item(qv::STRING);
  s.set_stringval("s");
  auto b = Item(qv::BYTE);
  b.set_intval(7);
  auto w = Item(qv::WORD);
  w.set_intval(-2);
  auto junk = Item(static_cast<qv::VarListDataTypes>(42));
  Receive({cmd, q, Item(qv::UNKNOWN), s, Item(qv::USER_DATA), junk});
  Receive({cmd, b, w});
  Receive({});  // no command id: logged, nothing queued
  EXPECT_EQ(NetworkManager::QueuedCount(), 2u);
  Step();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], (engine::ValueList{engine::Value(int64_t{1} << 40), engine::Value("s")}));
  EXPECT_EQ(got[1], (engine::ValueList{engine::Value(7), engine::Value(-2)}));
  EXPECT_TRUE(console().Has(engine::Channel::Error, "[NetworkManager] Server custom message without a command id"));
}

TEST_F(CustomMessagesTest, RegistryChangesDuringDispatchApplyFromTheNextMessage) {
  std::vector<std::string> calls;
  CustomMessageExplicitCallback second = [&](Id, const BoxedList&) { calls.push_back("second"); };
  CustomMessageExplicitCallback third = [&](Id, const BoxedList&) { calls.push_back("third"); };
  CustomMessageExplicitCallback first = [&](Id id, const BoxedList&) {
    calls.push_back("first");
    NetworkManager::UnregisterServerCustom(id, second);
    NetworkManager::RegisterServerCustom(id, third);
  };
  const Id id = Id::SERVER_CUSTOMMSG_SYSINFO;
  NetworkManager::RegisterServerCustom(id, first);
  NetworkManager::RegisterServerCustom(id, second);
  NetworkManager::QueueReceived(13, {});
  NetworkManager::QueueReceived(13, {});
  Step();
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "first", "third"}));

  // A callback registered twice is removed once, the later registration first.
  NetworkManager::UnregisterAllCustom();
  calls.clear();
  NetworkManager::RegisterServerCustom(id, second);
  NetworkManager::RegisterServerCustom(id, second);
  NetworkManager::UnregisterServerCustom(id, second);
  EXPECT_EQ(NetworkManager::HandlerCount(13), 1u);
}

TEST_F(CustomMessagesTest, DispatchStopsOnceTheFrameBudgetIsSpent) {
  // The dispatch measures on the world's clock, which only the handlers advance here.
  std::vector<uint64_t> frames;
  NetworkManager::RegisterServerCustom(500, [&](int32_t, const BoxedList&) {
    frames.push_back(world().frameCount());
    clock().Advance(1ms);
  });
  for (int i = 0; i < 100; ++i) NetworkManager::QueueReceived(500, {});
  const uint64_t start = world().frameCount();
  Step();
  // The budget is looked at after each whole message: the one that passes 3 ms still finishes.
  EXPECT_EQ(frames.size(), 4u);
  EXPECT_EQ(NetworkManager::QueuedCount(), 96u);
  ASSERT_TRUE(StepUntil([] { return NetworkManager::QueuedCount() == 0; }, 100));
  EXPECT_EQ(world().frameCount() - start, 25u);

  // One long message is finished in its frame.
  NetworkManager::UnregisterAllCustom();
  int slow = 0;
  NetworkManager::RegisterServerCustom(501, [&](int32_t, const BoxedList&) {
    ++slow;
    clock().Advance(10ms);
  });
  NetworkManager::QueueReceived(501, {});
  NetworkManager::QueueReceived(501, {});
  Step();
  EXPECT_EQ(slow, 1);
}

TEST_F(CustomMessagesTest, AFailingCallbackIsLoggedAndTheOthersRun) {
  int after = 0;
  NetworkManager::RegisterServerCustom(600, [](int32_t, const BoxedList& args) {
    QuickListReader(&args).ReadNextInt64();  // a short list: out of range
  });
  NetworkManager::RegisterServerCustom(600, [&](int32_t, const BoxedList&) { ++after; });
  NetworkManager::QueueReceived(600, {});
  NetworkManager::QueueReceived(600, {});
  Step();
  EXPECT_EQ(after, 2);
  EXPECT_TRUE(console().Has(engine::Channel::Error, "[NetworkManager] A callback of custom message 600 failed"));
}

TEST_F(CustomMessagesTest, TheQueueIsCapped) {
  session->SetMaxQueuedCustom(3);
  for (int i = 0; i < 5; ++i) NetworkManager::QueueReceived(700 + i, {});
  EXPECT_EQ(NetworkManager::QueuedCount(), 3u);
  EXPECT_EQ(console().Count(engine::Channel::Warning), 1);
  EXPECT_TRUE(console().Has(engine::Channel::Warning, "message 703 dropped"));
}

// The session alone, with a recorder for the socket: no world, no manager instance.
TEST(NetworkSessionAlone, SendsAndKeepsItsRegistryWithoutAWorld) {
  auto sink = std::make_shared<RecordingSink>();
  NetworkSession session(sink);
  Tolvane::CurrentScope<NetworkSession> scope(session);
  NetworkManager::SendCustom(5, engine::ValueList{engine::Value(int32_t{9}), engine::Value("x")});
  ASSERT_EQ(sink->customs.size(), 1u);
  EXPECT_EQ(sink->customs[0].customargs().args(0).intval(), 5);
  EXPECT_EQ(sink->customs[0].customargs().args(2).stringval(), "x");
  NetworkManager::RegisterServerCustom(640, [](int32_t, const BoxedList&) {});
  NetworkManager::QueueReceived(640, {});
  EXPECT_EQ(NetworkManager::HandlerCount(640), 1u);
  EXPECT_EQ(NetworkManager::QueuedCount(), 1u);
  {
    // Another session on the same thread sees nothing of the first.
    NetworkSession other;
    Tolvane::CurrentScope<NetworkSession> inner(other);
    EXPECT_EQ(NetworkManager::HandlerCount(640), 0u);
    EXPECT_EQ(NetworkManager::QueuedCount(), 0u);
  }
  EXPECT_EQ(NetworkManager::HandlerCount(640), 1u);
}

}  // namespace
