// Every server-object message kind of the list reaches the object layer's port by its own
// operation once its event is raised, and nothing else does.
#include <memory>
#include <string>
#include <vector>

#include "net_manager_test_util.h"

namespace {

// Records the operations called, named as the list names them.
class RecordingObjects final : public INetObjectMessageHandler {
 public:
#define GC_RECORD(Handler, Message, Event, Id, Opcode, CompressedOpcode) \
  void Handler(const qv::Message&) override { calls.push_back(#Handler); }
  GC_SERVER_OBJECT_MESSAGES(GC_RECORD)
#undef GC_RECORD
  void ResetAllSceneSyncEnd() override { calls.push_back("ResetAllSceneSyncEnd"); }
  std::vector<std::string> calls;
};

struct Kind {
  const char* handler;
  GameEventTypes event;
  engine::Value payload;
};

std::vector<Kind> ListedKinds() {
  return {
#define GC_KIND(Handler, Message, Event, Id, Opcode, CompressedOpcode) \
  {#Handler, GameEventTypes::Event, engine::Value::Payload(std::make_shared<qv::Message>())},
      GC_SERVER_OBJECT_MESSAGES(GC_KIND)
#undef GC_KIND
  };
}

using ObjectPortTest = NetManagerFixture;

TEST_F(ObjectPortTest, EachListedMessageReachesItsOwnOperation) {
  StartNetwork();
  RecordingObjects objects;
  NetworkManager::SetObjectMessageHandler(&objects);
  const std::vector<Kind> kinds = ListedKinds();
  ASSERT_EQ(kinds.size(), 22u);
  for (const Kind& k : kinds) {
    objects.calls.clear();
    GameEventManager::RaiseEventNow(k.event, {k.payload});
    EXPECT_EQ(objects.calls, std::vector<std::string>{k.handler}) << k.handler;
  }
  // A payload of another message kind is refused with an error line and reaches nothing.
  objects.calls.clear();
  GameEventManager::RaiseEventNow(GameEventTypes::EngineEnterScene, {kinds.front().payload});
  EXPECT_TRUE(objects.calls.empty());
  EXPECT_TRUE(console().Has(engine::Channel::Error, "[NetworkManager] HandleEnterScene without a EnterSceneMsg"));
  NetworkManager::SetObjectMessageHandler(nullptr);
}

}  // namespace
