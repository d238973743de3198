#pragma once
// The client's network front: the one game-server connection, the login, role, ready and idle
// requests, the flags the scripts read during login, reconnect and scene entry, the handlers of
// the server-engine messages, and the custom-message layer (handler registry, queue of received
// messages, per-frame dispatch within a time budget, SendCustom).
//
// The state is class-wide; the instance (a manager singleton) owns the socket it makes when it
// is created and runs the per-frame dispatch. Everything here runs on the main thread: the
// handlers run when the event bus dispatches what the receive thread raised.
//
// The server objects and their entities live in the layers above this one: they apply the
// object, property, record, view and scene messages through INetObjectMessageHandler, which the
// object manager installs when it is made.
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/delegate.h"
#include "core/game_event_types.h"
#include "core/singleton.h"
#include "engine/value.h"
#include "net/custom_message_ids.h"
#include "net/protocol.h"
#include "net/quick_list.h"
#include "net/server_object_messages.h"

class GameSocket;

namespace google::protobuf {
class Message;
}

// How the main player came back: after a reconnect, or by choosing a role.
enum class PlayerCreateType : int32_t { Reconnect = 1, SwitchRole = 2 };

// A handler of one server custom message: (command id, the message's arguments). The arguments
// are shared by every handler of that message and live until the last one returns.
using CustomMessageImplicitCallback = Tolvane::Delegate<void(int32_t, const BoxedList&)>;
using CustomMessageExplicitCallback = Tolvane::Delegate<void(SERVER_CUSTOM_MESSAGE_ENUM, const BoxedList&)>;

// One registration: either kind of callback, the flag telling which.
struct CustomMessageCallback {
  CustomMessageImplicitCallback implicitCallback;
  CustomMessageExplicitCallback explicitCallback;
  bool isExplicit = false;

  CustomMessageCallback() = default;
  explicit CustomMessageCallback(CustomMessageImplicitCallback callback) : implicitCallback(std::move(callback)) {}
  explicit CustomMessageCallback(CustomMessageExplicitCallback callback)
      : explicitCallback(std::move(callback)), isExplicit(true) {}
  void Invoke(int32_t msgType, const BoxedList& varList) const;
};

// One received custom message waiting for dispatch.
struct CustomMessageTask {
  int32_t msgType = 0;
  std::shared_ptr<const BoxedList> varList;
};

// Where client messages leave: the game socket (a test may plug a recorder in instead).
class IClientMessageSink {
 public:
  virtual ~IClientMessageSink() = default;
  virtual void Send(const google::protobuf::Message& message) = 0;
};

// Port: the layers above apply the server-engine messages to the server objects and their
// entities through this (the objects library plugs in here). Main thread.
class INetObjectMessageHandler {
 public:
  virtual ~INetObjectMessageHandler() = default;
#define GC_PORT_OPERATION(Handler, Message, Event, Opcode, CompressedOpcode) \
  virtual void Handler(const QVEngineProtocol::Message& msg) = 0;
  GC_SERVER_OBJECT_MESSAGES(GC_PORT_OPERATION)
#undef GC_PORT_OPERATION
  // Reconnect: every scene's visual-sync flag is cleared.
  virtual void ResetAllSceneSyncEnd() = 0;
};

class NetworkManager : public ManagerTemplate<NetworkManager> {
  ENGINE_COMPONENT(NetworkManager, "NetworkManager", ManagerTemplate<NetworkManager>)

 public:
  // After the event bus, so messages it hands over in a frame are dispatched in that frame.
  static constexpr int kExecutionOrder = 10;
  // Received custom messages are dispatched until more than this many whole milliseconds have
  // passed in a frame (at least one message per frame when any waits).
  static constexpr int64_t kDispatchBudgetMs = 3;
  // Received custom messages waiting beyond this are dropped with a warning.
  static constexpr size_t kDefaultMaxQueuedCustom = 100000;
  static inline size_t MaxQueuedCustom = kDefaultMaxQueuedCustom;

  // ---- Connection ----

  // The socket exists and is connected.
  static bool Connected();
  // Logs "NetworkManager Connect: {host}, {port}", clears SyncPlayerDataEnd and IsRead, drops
  // any connection and connects to host and port.
  static void Connect(const std::string& host, int32_t port);
  static void Disconnect();
  // Sets IsReconnected, clears SyncPlayerDataEnd, IsRead and every scene's visual-sync flag,
  // then connects again to the last host and port.
  static void Reconnect();
  // Forgets the login token.
  static void Restart();

  static const std::string& LoginString() { return loginString; }
  // Set by Reconnect (or the scripts) until the main player's object arrives again.
  static bool IsReconnected() { return s_isReconnected; }
  static void SetIsReconnected(bool value) { s_isReconnected = value; }
  // The server ended the player-data sync of the walk-around domain since the last (re)connect.
  static bool SyncPlayerDataEnd() { return s_syncPlayerDataEnd; }
  // The ready message went out on this connection; the server clock queries only then.
  static bool IsRead() { return s_isRead; }

  // ---- Requests (sent at once; dropped with a warning when there is no socket) ----

  // Both login forms: a fresh login names the session, a login after a reconnect passes the
  // token of the last login (LoginString) instead.
  static void SendLoginWithSessionRequest(const std::string& account, int32_t distinctSrvId,
                                          const std::string& sessionId, const std::string& reconnectToken,
                                          int32_t oprId);
  static void CreateRole(int32_t slot, const std::string& name, int32_t configId);
  static void ChooseRole(int64_t guid);
  static void DeleteRole(int64_t guid);
  static void RandomName();
  // Sets IsRead, then sends the ready message.
  static void SendReady();
  // The answer to the server's idle check.
  static void SendTimeChk();
  static void SendTransferCode(const std::string& code);

  // ---- Custom messages ----

  // Sends one client custom message: item 0 the command id (DWORD), then each argument
  // converted by its kind. An argument the protocol cannot carry is a NotSupportedError to the
  // caller and nothing is sent.
  static void SendCustom(CLIENT_CUSTOM_MESSAGE_ENUM cmd, const engine::ValueList& args);
  static void SendCustom(int32_t cmd, const engine::ValueList& args);
  static void SendCustom(CLIENT_CUSTOM_MESSAGE_ENUM cmd, const BoxedList& args);
  static void SendCustom(int32_t cmd, const BoxedList& args);
  // The items of `args` are appended as they are.
  static void SendCustom(CLIENT_CUSTOM_MESSAGE_ENUM cmd, const QVEngineProtocol::VarList& args);
  static void SendGMCommand(const std::string& text);

  // Appends a handler to the id's list (the same handler twice is called twice).
  static void RegisterServerCustom(SERVER_CUSTOM_MESSAGE_ENUM id, CustomMessageExplicitCallback callback);
  static void RegisterServerCustom(int32_t id, CustomMessageImplicitCallback callback);
  // Removes the latest registration of that callback (at most one).
  static void UnregisterServerCustom(SERVER_CUSTOM_MESSAGE_ENUM id, const CustomMessageExplicitCallback& callback);
  static void UnregisterServerCustom(int32_t id, const CustomMessageImplicitCallback& callback);
  // Empties every id's handler list (the ids stay known) and the queue of received messages.
  static void UnregisterAllCustom();

  static size_t HandlerCount(int32_t id);
  static size_t QueuedCount() { return serverCustomMsgTasks.size(); }
  // Queues a received message for dispatch, as HandleServerCustom does.
  static void QueueReceived(int32_t id, BoxedList args);
  // The per-frame dispatch (the instance runs it every frame).
  static void ExecuteServerCustom();

  // ---- Handlers of the server-engine events (registered when the instance is made) ----

  static void HandleSetLoginString(GameEventTypes eventType, const engine::ValueList& args);
  static void HandleServerCustom(GameEventTypes eventType, const engine::ValueList& args);
  static void HandleSyncPlayerDataEnd(GameEventTypes eventType, const engine::ValueList& args);
  static void HandleTimeChk(GameEventTypes eventType, const engine::ValueList& args);
  // One per server-object message: unpacked, then handed to the object layer.
#define GC_EVENT_HANDLER(Handler, Message, Event, Opcode, CompressedOpcode) \
  static void Handler(GameEventTypes eventType, const engine::ValueList& args);
  GC_SERVER_OBJECT_MESSAGES(GC_EVENT_HANDLER)
#undef GC_EVENT_HANDLER
  // Removes the login-token handler only.
  static void UnregisterHandlers();

  // ---- Wiring ----

  // The game socket made by the instance, or null.
  static GameSocket* Socket() { return socket.get(); }
  // Where client messages go; the instance plugs its socket in unless one is set already.
  static void SetMessageSink(std::shared_ptr<IClientMessageSink> sink) { s_sink = std::move(sink); }
  static void SetObjectMessageHandler(INetObjectMessageHandler* handler) { s_objects = handler; }
  static INetObjectMessageHandler* ObjectMessageHandler() { return s_objects; }

  static void ResetClassState();
  // How long a login may go unanswered before the warning.
  static constexpr std::chrono::seconds kLoginAnswerWait{10};

 protected:
  void InitManager() override;
  void OnStep() override {
    ExecuteServerCustom();
    WatchLogin();
  }

 private:
  using CallbackList = std::vector<CustomMessageCallback>;
  using CallbackListPtr = std::shared_ptr<const CallbackList>;

  static void InitCustomMessageDispatcher();
  static CallbackListPtr& GetCallbackList(int32_t id);
  static void AddCallback(int32_t id, CustomMessageCallback callback);
  template <class Pred>
  static void RemoveLastCallback(int32_t id, Pred matches);
  static void Send(const google::protobuf::Message& message);
  static void SendCustomEnvelope(int32_t cmd);
  static void SendCustomFilled(int32_t cmd);
  static INetObjectMessageHandler* Objects(const char* what);
  // A login the server leaves unanswered gets one warning naming the server and the wait.
  static void WatchLogin();
  static void HandleLoginAnswered(GameEventTypes id, const engine::ValueList& args);

  static inline bool s_isReconnected = false;
  static inline bool s_syncPlayerDataEnd = false;
  static inline std::shared_ptr<GameSocket> socket;
  static inline std::string loginString;
  static inline std::unordered_map<int32_t, CallbackListPtr> eventMap;
  static inline std::deque<CustomMessageTask> serverCustomMsgTasks;
  static inline bool s_isRead = false;
  static inline size_t s_droppedCustom = 0;
  static inline std::shared_ptr<IClientMessageSink> s_sink;
  static inline INetObjectMessageHandler* s_objects = nullptr;
  static inline std::string s_server;  // "host:port" of the last Connect
  static inline std::optional<std::chrono::nanoseconds> s_loginSentAt;  // engine clock, unanswered
};
