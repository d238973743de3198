#pragma once
// The network front (least form: the custom-message registry and sending one client custom
// message through the game socket).
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "core/delegate.h"
#include "core/singleton.h"
#include "engine/value.h"
#include "net/protocol.h"
#include "net/quick_list.h"

// Client custom command ids (the ones used so far).
enum class CLIENT_CUSTOM_MESSAGE_ENUM : int32_t {
  CLIENT_CUSTOMMSG_STAGEMO_POSITION = 595,
};

// Server custom command ids.
enum class SERVER_CUSTOM_MESSAGE_ENUM : int32_t {
  SERVER_CUSTOMMSG_VIRTUAL_RECORD_ADD = 60,
  SERVER_CUSTOMMSG_VIRTUAL_RECORD_CLEAR = 61,
  SERVER_CUSTOMMSG_VIRTUAL_RECORD_FINISH = 62,
};

// A handler of one server custom message: (command id, the message's arguments).
using CustomMessageExplicitCallback = Tolvane::Delegate<void(SERVER_CUSTOM_MESSAGE_ENUM, const QuickList<engine::Value>&)>;

// Where client messages leave: the game socket (the socket layer plugs in here).
class IClientMessageSink {
 public:
  virtual ~IClientMessageSink() = default;
  virtual void Send(const google::protobuf::Message& message) = 0;
};

class NetworkManager : public ManagerTemplate<NetworkManager> {
  ENGINE_COMPONENT(NetworkManager, "NetworkManager", ManagerTemplate<NetworkManager>)

 public:
  // Sends one client custom message at once: item 0 the command id (32-bit), then each
  // argument converted by its kind. An argument the protocol cannot carry is a
  // NotSupportedError and nothing is sent. Main thread.
  static void SendCustom(CLIENT_CUSTOM_MESSAGE_ENUM cmd, const engine::ValueList& args);
  static void SendCustom(int32_t cmd, const engine::ValueList& args);

  // Appends a handler to the id's list (the same handler twice is called twice).
  static void RegisterServerCustom(SERVER_CUSTOM_MESSAGE_ENUM id, CustomMessageExplicitCallback callback);
  // Empties every id's handler list (the ids stay known) and then the queue of received
  // messages waiting for dispatch.
  static void UnregisterAllCustom();

  static size_t HandlerCount(int32_t id);
  static size_t QueuedCount() { return s_queue.size(); }
  // A received message waiting for dispatch (the receive path fills it).
  static void QueueReceived(int32_t id, QuickList<engine::Value> args) { s_queue.emplace_back(id, std::move(args)); }

  // The game socket's send side; without one a message is dropped with a warning.
  static void SetMessageSink(std::shared_ptr<IClientMessageSink> sink) { s_sink = std::move(sink); }

  static void ResetClassState();

 protected:
  void InitManager() override {}

 private:
  static inline std::map<int32_t, std::vector<CustomMessageExplicitCallback>> eventMap;
  static inline std::deque<std::pair<int32_t, QuickList<engine::Value>>> s_queue;
  static inline std::shared_ptr<IClientMessageSink> s_sink;
};
