#pragma once
// The client's network front: the one game-server connection, the login, role, ready and idle
// requests, the flags the scripts read during login, reconnect and scene entry, the handlers of
// the server-engine messages, and the custom-message layer (handler registry, queue of received
// messages, per-frame dispatch within a time budget, SendCustom).
//
// The state is one client's NetworkSession (owned by its game context); the class-wide
// operations work on the session installed on this thread, else on the current world's. The
// manager instance makes the session's socket when it is created and runs the per-frame
// dispatch. Everything here runs on the main thread: the handlers run when the event bus
// dispatches what the receive thread raised.
//
// The server objects and their entities live in the layers above this one: they apply the
// object, property, record, view and scene messages through INetObjectMessageHandler, which
// the session is given.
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
#define GC_PORT_OPERATION(Handler, Message, Event, Id, Opcode, CompressedOpcode) \
  virtual void Handler(const QVEngineProtocol::Message& msg) = 0;
  GC_SERVER_OBJECT_MESSAGES(GC_PORT_OPERATION)
#undef GC_PORT_OPERATION
  // Reconnect: every scene's visual-sync flag is cleared.
  virtual void ResetAllSceneSyncEnd() = 0;
};

// One client's connection state: the socket, the login token and flags, the custom-message
// registry and queue, and where messages leave and server-object messages go.
class NetworkSession {
 public:
  // `sink`: where client messages leave (null: the socket the manager makes). `objects`: the
  // server objects' port (null: those messages are dropped with a warning until one is set).
  explicit NetworkSession(std::shared_ptr<IClientMessageSink> sink = nullptr,
                          INetObjectMessageHandler* objects = nullptr);
  ~NetworkSession();  // joins the socket's threads
  NetworkSession(const NetworkSession&) = delete;
  NetworkSession& operator=(const NetworkSession&) = delete;

  // The one setter: the owner wires the server objects once they exist.
  void SetObjectMessageHandler(INetObjectMessageHandler* handler) { objects_ = handler; }
  INetObjectMessageHandler* objectMessageHandler() const { return objects_; }
  // Received custom messages waiting beyond this are dropped with a warning.
  void SetMaxQueuedCustom(size_t n) { maxQueuedCustom_ = n; }
  // Stops the game socket and joins its threads, which serve the owner's world: the owner
  // closes the session before that world goes.
  void Close();

 private:
  friend class NetworkManager;
  using CallbackList = std::vector<CustomMessageCallback>;
  using CallbackListPtr = std::shared_ptr<const CallbackList>;

  bool isReconnected_ = false;
  bool syncPlayerDataEnd_ = false;
  bool isRead_ = false;
  std::string loginString_;
  std::unordered_map<int32_t, CallbackListPtr> eventMap_;
  std::deque<CustomMessageTask> serverCustomMsgTasks_;
  size_t droppedCustom_ = 0;
  size_t maxQueuedCustom_;
  std::shared_ptr<IClientMessageSink> sink_;
  INetObjectMessageHandler* objects_ = nullptr;
  std::string server_;  // "host:port" of the last Connect
  std::optional<std::chrono::nanoseconds> loginSentAt_;  // engine clock, unanswered
  QVEngineProtocol::ClientCustomMsg customMsg_;  // the one custom envelope, reused
  // Last member: destroyed first, joining the socket's threads while the rest is valid.
  std::shared_ptr<GameSocket> socket_;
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

  static const std::string& LoginString() { return Session().loginString_; }
  // Set by Reconnect (or the scripts) until the main player's object arrives again.
  static bool IsReconnected() { return Session().isReconnected_; }
  static void SetIsReconnected(bool value) { Session().isReconnected_ = value; }
  // The server ended the player-data sync of the walk-around domain since the last (re)connect.
  static bool SyncPlayerDataEnd() { return Session().syncPlayerDataEnd_; }
  // The ready message went out on this connection; the server clock queries only then.
  static bool IsRead() { return Session().isRead_; }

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
  static size_t QueuedCount() { return Session().serverCustomMsgTasks_.size(); }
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
#define GC_EVENT_HANDLER(Handler, Message, Event, Id, Opcode, CompressedOpcode) \
  static void Handler(GameEventTypes eventType, const engine::ValueList& args);
  GC_SERVER_OBJECT_MESSAGES(GC_EVENT_HANDLER)
#undef GC_EVENT_HANDLER
  // Removes the login-token handler only.
  static void UnregisterHandlers();

  // ---- Wiring ----

  // The session the class-wide operations work on: this thread's, else the current world's.
  static NetworkSession& Session();
  // The session in use, never made here; null when there is none.
  static NetworkSession* TrySession();
  // The game socket made by the instance, or null.
  static GameSocket* Socket() { return Session().socket_.get(); }
  // The object manager plugs the server objects in when it is made (a game context wires its
  // session itself).
  static void SetObjectMessageHandler(INetObjectMessageHandler* handler) { Session().SetObjectMessageHandler(handler); }
  static INetObjectMessageHandler* ObjectMessageHandler() { return Session().objects_; }

  // How long a login may go unanswered before the warning.
  static constexpr std::chrono::seconds kLoginAnswerWait{10};

 protected:
  void InitManager() override;
  void OnStep() override {
    ExecuteServerCustom();
    WatchLogin();
  }

 private:
  using CallbackList = NetworkSession::CallbackList;
  using CallbackListPtr = NetworkSession::CallbackListPtr;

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
};
