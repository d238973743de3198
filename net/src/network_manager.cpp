/*
 * Carries the client's requests to the game server and the server's messages to their handlers,
 * with the state kept in the NetworkSession that Session() finds. Requests leave through the
 * session's sink, which InitManager points at the socket unless one was supplied. Server messages
 * come in as game events: login, sync and object messages are handled at once, while custom
 * messages are unpacked into a queue that ExecuteServerCustom later drains against callback lists
 * kept per message id. InitManager has to run before Connect, since it makes the socket and
 * registers the handlers.
 */
#include "net/network_manager.h"

#include <exception>
#include <optional>

#include "core/game_event_manager.h"
#include "core/logger.h"
#include "core/mvc/facade.h"
#include "core/world_owned.h"
#include "engine/clock.h"
#include "core/console_lines.h"
#include "engine/console.h"
#include "engine/world.h"
#include "game_socket.h"
#include "net/scene_domain.h"
#include "net/var_list_util.h"

namespace qv = QVEngineProtocol;
using E = GameEventTypes;

namespace {

using Tolvane::ConsoleLines::Error;
using Tolvane::ConsoleLines::Info;
using Tolvane::ConsoleLines::Warn;

// The message an event carries as its one argument, or null (logged) when it carries another.
template <class M>
const M* MessageOf(const engine::ValueList& args, const char* handler) {
  // A null result has already been logged here, so the handlers return without a message of their
  // own.
  const M* m = args.empty() ? nullptr : args[0].TryGet<M>();
  if (!m) Error(std::string("[NetworkManager] ") + handler + " without a " + M::descriptor()->name());
  return m;
}

// The boxed value of one received argument; nullopt for the types that carry none.
std::optional<engine::Value> ReceivedArg(const qv::VarListItem& item) {
  // The three small integer types share intval, and QWORD and OBJECT share int64val, so a callback
  // sees only the value and not which wire type it had.
  switch (item.type()) {
    case qv::BYTE:
    case qv::WORD:
    case qv::DWORD: return engine::Value(item.intval());
    case qv::QWORD:
    case qv::OBJECT: return engine::Value(item.int64val());
    case qv::FLOAT: return engine::Value(item.floatval());
    case qv::DOUBLE: return engine::Value(item.doubleval());
    case qv::STRING: return engine::Value(item.stringval());
    default: return std::nullopt;
  }
}

}  // namespace

// A sink passed in here takes precedence: InitManager fills sink_ with the socket only when it is
// still null.
NetworkSession::NetworkSession(std::shared_ptr<IClientMessageSink> sink, INetObjectMessageHandler* objects)
    : maxQueuedCustom_(NetworkManager::kDefaultMaxQueuedCustom), sink_(std::move(sink)), objects_(objects) {}

// The socket goes first (its last member): a receive thread waiting on the main thread is
// released by the disconnect the socket's shutdown makes.
NetworkSession::~NetworkSession() = default;

void NetworkSession::Close() {
  // The sink may be a second owner of the socket; without this reset the socket would outlive the
  // reset below. A sink that is some other object stays in place.
  if (sink_.get() == static_cast<IClientMessageSink*>(socket_.get())) sink_.reset();
  socket_.reset();
}

NetworkSession& NetworkManager::Session() { return Tolvane::CurrentOrWorld<NetworkSession>(); }

NetworkSession* NetworkManager::TrySession() { return Tolvane::FindCurrentOrWorld<NetworkSession>(); }

void CustomMessageCallback::Invoke(int32_t msgType, const BoxedList& varList) const {
  // The flag alone decides which of the two callbacks counts, and an empty one is skipped instead
  // of called.
  if (isExplicit) {
    if (explicitCallback) explicitCallback(static_cast<SERVER_CUSTOM_MESSAGE_ENUM>(msgType), varList);
  } else if (implicitCallback) {
    implicitCallback(msgType, varList);
  }
}

// ---- Life cycle ----

void NetworkManager::InitManager() {
  NetworkSession& ns = Session();
  // An existing socket or sink is kept, so a repeated call does not drop a live connection.
  if (!ns.socket_) ns.socket_ = std::make_shared<GameSocket>();
  if (!ns.sink_) ns.sink_ = ns.socket_;
  auto reg = [](E id, void (*handler)(GameEventTypes, const engine::ValueList&)) {
    GameEventManager::RegisterEvent(id, handler);
  };
  // This event is registered again below with HandleLoginAnswered: one handler stores the token,
  // the other ends the wait for an answer.
  reg(E::EngineSetLoginString, &HandleSetLoginString);
// Each row of the message table becomes one registration here and one handler body near the end of
// the file, so a new row needs no further code in either place.
#define GC_REGISTER(Handler, Message, Event, Id, Opcode, CompressedOpcode) reg(E::Event, &Handler);
  GC_SERVER_OBJECT_MESSAGES(GC_REGISTER)
#undef GC_REGISTER
  reg(E::EngineServerCustom, &HandleServerCustom);
  reg(E::EngineSyncPlayerDataEnd, &HandleSyncPlayerDataEnd);
  reg(E::EngineIdle, &HandleTimeChk);
  // The scripts handle these; here they only end the wait for a login answer.
  for (E id : {E::EngineLoginSuccess, E::EngineSetLoginString, E::EngineLoginQueue, E::EngineServerErrorCode})
    reg(id, &HandleLoginAnswered);
  InitCustomMessageDispatcher();
}

void NetworkManager::UnregisterHandlers() {
  GameEventManager::UnregisterEvent(E::EngineSetLoginString, &HandleSetLoginString);
}


// ---- Connection ----

bool NetworkManager::Connected() { NetworkSession& ns = Session(); return ns.socket_ && ns.socket_->State() == GameSocketStates::Connected; }

void NetworkManager::Connect(const std::string& host, int32_t port) {
  NetworkSession& ns = Session();
  Info("NetworkManager Connect: " + host + ", " + std::to_string(port));
  ns.syncPlayerDataEnd_ = false;
  // A new connection is not ready until its main player arrives again.
  ns.isRead_ = false;
  ns.server_ = host + ":" + std::to_string(port);
  // Forgets a login sent to the previous server, which WatchLogin would otherwise report under the
  // new server's name.
  ns.loginSentAt_.reset();
  if (!ns.socket_) {
    Warn("[NetworkManager] No game socket: cannot connect to " + host);
    return;
  }
  // GameSocket::Connect is accepted only in the Disconnected state, so any connection or attempt
  // still open has to be ended first.
  ns.socket_->Disconnect();
  ns.socket_->Connect(host, port);
}

void NetworkManager::Disconnect() {
  NetworkSession& ns = Session();
  ns.loginSentAt_.reset();
  if (ns.socket_) ns.socket_->Disconnect();
}

void NetworkManager::Reconnect() {
  NetworkSession& ns = Session();
  ns.isReconnected_ = true;
  ns.syncPlayerDataEnd_ = false;
  ns.isRead_ = false;
  ns.loginSentAt_.reset();
  // The flags and the scenes' sync state are reset before the socket starts again, so that
  // messages of the new connection are not judged by what the old one had reached.
  if (ns.objects_) ns.objects_->ResetAllSceneSyncEnd();
  if (!ns.socket_) {
    Warn("[NetworkManager] No game socket: cannot reconnect");
    return;
  }
  ns.socket_->Reconnect();
}

// Clears only the stored login token; the connection, the queue and the callbacks stay as they
// are.
void NetworkManager::Restart() { NetworkSession& ns = Session(); ns.loginString_.clear(); }

// ---- Requests ----

void NetworkManager::Send(const google::protobuf::Message& message) {
  NetworkSession& ns = Session();
  if (!ns.sink_) {
    Warn("[NetworkManager] No game socket: " + message.GetTypeName() + " dropped");
    return;
  }
  // With the socket as sink, a message type without an opcode throws out of this call to the
  // requester.
  ns.sink_->Send(message);
}

void NetworkManager::SendLoginWithSessionRequest(const std::string& account, int32_t distinctSrvId,
                                                 const std::string& sessionId, const std::string& reconnectToken,
                                                 int32_t oprId) {
  NetworkSession& ns = Session();
  qv::LoginRequestWithSessionMsg m;
  m.set_account(account);
  m.set_distinctsrvid(distinctSrvId);
  m.set_oprid(oprId);
  m.set_sessionid(sessionId);
  m.set_reconnecttoken(reconnectToken);
  Send(m);
  // The wait starts even if the socket dropped the request for lack of a connection, which is how
  // WatchLogin comes to report a connection that is not open. Without a current world there is no
  // clock, and no wait is started.
  if (engine::World* world = engine::World::TryCurrent()) ns.loginSentAt_ = world->clock().Monotonic();
}

// Any of the four events registered for this ends the wait, a server error code included, because
// each shows that the server did answer.
void NetworkManager::HandleLoginAnswered(GameEventTypes, const engine::ValueList&) { NetworkSession& ns = Session(); ns.loginSentAt_.reset(); }

// Meant to be called repeatedly: it returns at once unless a login is pending and its time is up.
void NetworkManager::WatchLogin() {
  NetworkSession& ns = Session();
  engine::World* world = engine::World::TryCurrent();
  if (!ns.loginSentAt_ || !world) return;
  const auto waited = world->clock().Monotonic() - *ns.loginSentAt_;
  if (waited < kLoginAnswerWait) return;
  // Cleared before the warning, so one unanswered login is reported once and not on every later
  // call.
  ns.loginSentAt_.reset();
  // Separates a server that accepted the connection but stays quiet from a connection that was
  // never made or has been lost.
  const std::string why = Connected() ? "the game server is silent (connected, no login answer)"
                                      : "the connection is not open (" + std::string(ns.socket_ ? GameSocketStateName(ns.socket_->State()) : "no socket") + ")";
  Warn("[NetworkManager] No answer to the login from " + (ns.server_.empty() ? std::string("the game server") : ns.server_) +
       " within " + std::to_string(kLoginAnswerWait.count()) + " s: " + why);
}

void NetworkManager::CreateRole(int32_t slot, const std::string& name, int32_t configId) {
  qv::CreateRoleRequestMsg m;
  m.set_roleindex(slot);
  m.set_rolename(name);
  // The configuration id has no field of its own here; it travels as the single DWORD of the
  // custom arguments.
  auto* item = m.mutable_customargs()->add_args();
  item->set_type(qv::DWORD);
  item->set_intval(configId);
  Send(m);
}

void NetworkManager::ChooseRole(int64_t guid) {
  qv::ChooseRoleRequestMsg m;
  m.set_rguid(guid);
  Send(m);
}

void NetworkManager::DeleteRole(int64_t guid) {
  qv::DeleteRoleRequestMsg m;
  m.set_rguid(guid);
  Send(m);
}

// Made per send: serialising caches a size in the message, which clients on two threads must
// not share.
void NetworkManager::RandomName() { Send(qv::ClientQueryRandomNameMsg()); }

void NetworkManager::SendReady() {
  NetworkSession& ns = Session();
  // Stays set until Connect or Reconnect clears it, whether or not the message could be sent.
  ns.isRead_ = true;
  Send(qv::ClientReadyMsg());
}

void NetworkManager::SendTimeChk() { Send(qv::AckSrvTimeChkMsg()); }

void NetworkManager::SendTransferCode(const std::string& code) {
  qv::UseTransferCodeRequestMsg m;
  m.set_transfercode(code);
  Send(m);
}

// ---- Custom messages: sending ----

// The envelope emptied and given the command id; the caller appends the arguments.
void NetworkManager::SendCustomEnvelope(int32_t cmd) {
  NetworkSession& ns = Session();
  auto* list = ns.customMsg_.mutable_customargs();
  // One envelope per session is reused by all SendCustom overloads, so nothing may start another
  // custom message between this call and SendCustomFilled, or the arguments of the two would mix.
  list->clear_args();
  VarListUtil::WriteArg(*list, cmd);
}

// The filled envelope out, or dropped with a warning when there is no socket.
void NetworkManager::SendCustomFilled(int32_t cmd) {
  NetworkSession& ns = Session();
  if (!ns.sink_) {
    Warn("[NetworkManager] No game socket: custom message " + std::to_string(cmd) + " dropped");
    return;
  }
  // The socket frames the message before Send returns, so the envelope can be refilled straight
  // afterwards.
  ns.sink_->Send(ns.customMsg_);
}

void NetworkManager::SendCustom(CLIENT_CUSTOM_MESSAGE_ENUM cmd, const engine::ValueList& args) {
  SendCustom(static_cast<int32_t>(cmd), args);
}

void NetworkManager::SendCustom(int32_t cmd, const engine::ValueList& args) {
  SendCustomEnvelope(cmd);
  NetworkSession& ns = Session();
  auto* list = ns.customMsg_.mutable_customargs();
  // The arguments follow the command id in order: command 7 with "a" and 3 goes out as the list 7,
  // "a", 3. HandleServerCustom reads the same layout in the other direction.
  for (const auto& arg : args) VarListUtil::WriteArg(*list, arg);
  SendCustomFilled(cmd);
}

void NetworkManager::SendCustom(CLIENT_CUSTOM_MESSAGE_ENUM cmd, const BoxedList& args) {
  SendCustom(static_cast<int32_t>(cmd), args);
}

void NetworkManager::SendCustom(int32_t cmd, const BoxedList& args) {
  SendCustomEnvelope(cmd);
  NetworkSession& ns = Session();
  auto* list = ns.customMsg_.mutable_customargs();
  for (const auto& arg : args) VarListUtil::WriteArg(*list, arg);
  SendCustomFilled(cmd);
}

void NetworkManager::SendCustom(CLIENT_CUSTOM_MESSAGE_ENUM cmd, const qv::VarList& args) {
  const auto id = static_cast<int32_t>(cmd);
  SendCustomEnvelope(id);
  NetworkSession& ns = Session();
  auto* list = ns.customMsg_.mutable_customargs();
  // Items are already in wire form and are copied whole, which keeps the type each one was given.
  for (const auto& item : args.args()) *list->add_args() = item;
  SendCustomFilled(id);
}

void NetworkManager::SendGMCommand(const std::string& text) {
  SendCustom(CLIENT_CUSTOM_MESSAGE_ENUM::CLIENT_CUSTOMMSG_GM, engine::ValueList{engine::Value(text)});
}

// ---- Custom messages: registry ----

void NetworkManager::InitCustomMessageDispatcher() {
  // Gives every named message an empty list up front. Other ids work too, as GetCallbackList makes
  // their list on first use.
  for (const auto& n : ServerCustomMessageNames()) GetCallbackList(n.id);
}

// Returns the map's own slot, never holding null, so that AddCallback can put a new list in it.
NetworkManager::CallbackListPtr& NetworkManager::GetCallbackList(int32_t id) {
  NetworkSession& ns = Session();
  CallbackListPtr& slot = ns.eventMap_[id];
  if (!slot) slot = std::make_shared<const CallbackList>();
  return slot;
}

// Lists are replaced on change, never edited in place, so a dispatch in progress keeps the
// list it began with.
void NetworkManager::AddCallback(int32_t id, CustomMessageCallback callback) {
  try {
    CallbackListPtr& slot = GetCallbackList(id);
    auto next = std::make_shared<CallbackList>(*slot);
    next->push_back(std::move(callback));
    // Replacing the slot is the last step: if copying or growing the list throws, the old list is
    // still in place and the exception is only logged.
    slot = std::move(next);
  } catch (...) {
    Tolvane::Logger::LogException(std::current_exception());
  }
}

template <class Pred>
void NetworkManager::RemoveLastCallback(int32_t id, Pred matches) {
  // Searches from the back, so of several equal registrations the latest goes first: removing A
  // from A, B, A leaves A, B. An unknown id or a callback that is not found changes nothing, and
  // no empty list is created for it.
  NetworkSession& ns = Session();
  auto it = ns.eventMap_.find(id);
  if (it == ns.eventMap_.end() || !it->second) return;
  const CallbackList& list = *it->second;
  for (size_t i = list.size(); i-- > 0;) {
    if (!matches(list[i])) continue;
    auto next = std::make_shared<CallbackList>(list);
    next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
    it->second = std::move(next);
    return;
  }
}

void NetworkManager::RegisterServerCustom(SERVER_CUSTOM_MESSAGE_ENUM id, CustomMessageExplicitCallback callback) {
  // Enum and integer registrations share one list per numeric id and run in the order they were
  // added.
  AddCallback(static_cast<int32_t>(id), CustomMessageCallback(std::move(callback)));
}

void NetworkManager::RegisterServerCustom(int32_t id, CustomMessageImplicitCallback callback) {
  AddCallback(id, CustomMessageCallback(std::move(callback)));
}

void NetworkManager::UnregisterServerCustom(SERVER_CUSTOM_MESSAGE_ENUM id,
                                            const CustomMessageExplicitCallback& callback) {
  // The kind is compared as well, so a callback registered through the integer overload cannot be
  // removed through this one.
  RemoveLastCallback(static_cast<int32_t>(id),
                     [&](const CustomMessageCallback& c) { return c.isExplicit && c.explicitCallback == callback; });
}

void NetworkManager::UnregisterServerCustom(int32_t id, const CustomMessageImplicitCallback& callback) {
  RemoveLastCallback(id,
                     [&](const CustomMessageCallback& c) { return !c.isExplicit && c.implicitCallback == callback; });
}

void NetworkManager::UnregisterAllCustom() {
  NetworkSession& ns = Session();
  // Installs fresh lists instead of emptying the old ones, which a dispatch may be walking at this
  // moment. Messages still waiting are discarded with them.
  for (auto& [id, list] : ns.eventMap_) list = std::make_shared<const CallbackList>();
  ns.serverCustomMsgTasks_.clear();
}

size_t NetworkManager::HandlerCount(int32_t id) {
  NetworkSession& ns = Session();
  auto it = ns.eventMap_.find(id);
  return it == ns.eventMap_.end() || !it->second ? 0 : it->second->size();
}

// ---- Custom messages: receiving and dispatch ----

void NetworkManager::QueueReceived(int32_t id, BoxedList args) {
  NetworkSession& ns = Session();
  // When the queue is full the newcomer is dropped and the older messages keep their place.
  if (ns.serverCustomMsgTasks_.size() >= ns.maxQueuedCustom_) {
    // Warn on the first drop of a run and then every thousandth.
    if (ns.droppedCustom_++ % 1000 == 0) {
      // The counter was raised just after the test, so the warnings appear at drops 1, 1001, 2001
      // and show those numbers.
      Warn("[NetworkManager] Received custom messages waiting exceed " + std::to_string(ns.maxQueuedCustom_) +
           ": message " + std::to_string(id) + " dropped (" + std::to_string(ns.droppedCustom_) + " so far)");
    }
    return;
  }
  // An accepted message ends the run of drops, so the next drop warns again at once.
  ns.droppedCustom_ = 0;
  ns.serverCustomMsgTasks_.push_back(CustomMessageTask{id, std::make_shared<const BoxedList>(std::move(args))});
}

void NetworkManager::HandleServerCustom(GameEventTypes, const engine::ValueList& args) {
  const auto* msg = MessageOf<qv::ServerCustomMsg>(args, "HandleServerCustom");
  if (!msg) return;
  const auto& items = msg->customargs().args();
  if (items.empty()) {
    Error("[NetworkManager] Server custom message without a command id");
    return;
  }
  BoxedList list(items.size() > 1 ? items.size() - 1 : 0);
  // Starts at 1 because item 0 is the command id. An item without a value is left out and later
  // ones move up: 7, DWORD 5, an unknown type, "a" gives the callbacks 5 and "a", with "a" at
  // index 1.
  for (int i = 1; i < items.size(); ++i)
    if (auto v = ReceivedArg(items[i])) list.Add(std::move(*v));
  QueueReceived(items[0].intval(), std::move(list));
}

void NetworkManager::ExecuteServerCustom() {
  NetworkSession& ns = Session();
  if (ns.serverCustomMsgTasks_.empty()) return;
  engine::Stopwatch taskStopwatch(engine::World::Current().clock());
  taskStopwatch.Start();
  // Messages queued by the callbacks wait for the next frame.
  size_t n = ns.serverCustomMsgTasks_.size();
  // The count limits the loop to what was waiting at the start: with 3 messages waiting and one
  // more queued by a callback, 3 are handled and 1 remains. The empty test is needed too, because
  // a callback may call UnregisterAllCustom, which clears the queue.
  while (n > 0 && !ns.serverCustomMsgTasks_.empty()) {
    // Moved out and popped before any callback runs, so callbacks may add to the queue or clear it
    // without touching the message in hand.
    CustomMessageTask task = std::move(ns.serverCustomMsgTasks_.front());
    ns.serverCustomMsgTasks_.pop_front();
    auto it = ns.eventMap_.find(task.msgType);
    // Copying the pointer keeps this list alive while callbacks register or unregister; one
    // removed midway is still called for this message. A message without callbacks is simply
    // consumed.
    CallbackListPtr callbacks = it == ns.eventMap_.end() ? nullptr : it->second;
    if (callbacks) {
      for (const auto& cb : *callbacks) {
        // One failing callback is logged; the others of the message still run.
        try {
          cb.Invoke(task.msgType, *task.varList);
        } catch (...) {
          Error("[NetworkManager] A callback of custom message " + std::to_string(task.msgType) +
                " failed: " + Tolvane::DescribeException(std::current_exception()));
        }
      }
    }
    --n;
    // Checked after a whole message, so each call handles at least one and never splits a
    // message's callbacks across frames. What is left keeps its order for the next call.
    if (taskStopwatch.ElapsedMilliseconds() > kDispatchBudgetMs) break;
  }
  taskStopwatch.Stop();
}

// ---- Server-engine handlers ----

INetObjectMessageHandler* NetworkManager::Objects(const char* what) {
  NetworkSession& ns = Session();
  // The name passed in serves only this warning; callers test the result and drop the message when
  // it is null.
  if (!ns.objects_) Warn(std::string("[NetworkManager] No server objects to apply ") + what + " to");
  return ns.objects_;
}

void NetworkManager::HandleSetLoginString(GameEventTypes, const engine::ValueList& args) {
  NetworkSession& ns = Session();
  // A wrong or missing argument leaves the earlier token untouched.
  if (const auto* m = MessageOf<qv::LoginTokenMsg>(args, "HandleSetLoginString")) ns.loginString_ = m->token();
}

// One server-object message: unpacked, then handed to the object layer.
#define GC_OBJECT_HANDLER(Handler, Message, Event, Id, Opcode, CompressedOpcode) \
  void NetworkManager::Handler(GameEventTypes, const engine::ValueList& args) { \
    const auto* m = MessageOf<qv::Message>(args, #Handler);                     \
    if (!m) return;                                                             \
    if (auto* objects = Objects(#Message)) objects->Handler(*m);                \
  }
// Expands to one handler per table row, each calling the method of the same name on the object
// layer.
GC_SERVER_OBJECT_MESSAGES(GC_OBJECT_HANDLER)
#undef GC_OBJECT_HANDLER

void NetworkManager::HandleSyncPlayerDataEnd(GameEventTypes, const engine::ValueList& args) {
  NetworkSession& ns = Session();
  const auto* m = MessageOf<qv::SyncPlayerDataEndMsg>(args, "HandleSyncPlayerDataEnd");
  // Only the end of the SCENE_RPG domain counts; the same message for another domain leaves the
  // flag alone.
  if (!m || !E_SCENE_ID_DEF_Extension::Is(m->syncdatadomaintype(), E_SCENE_ID_DEF::SCENE_RPG)) return;
  // Once per connection: later ones wait for Connect or Reconnect to clear the flag.
  if (ns.syncPlayerDataEnd_) return;
  // Set before the events go out, so a further message that arrives while they are being handled
  // is ignored.
  ns.syncPlayerDataEnd_ = true;
  GameEventManager::RaiseEvent(E::SyncPlayerDataEnd, {});
  // Raised second, for listeners that need the work done on SyncPlayerDataEnd to come first; the
  // facade's notification follows both.
  GameEventManager::RaiseEvent(E::SyncPlayerDataEndAfter, {});
  Mevric::Patterns::Facade::BroadcastNotification("SyncPlayerDataEndAfter");
}

// Answers each EngineIdle event with a time-check acknowledgement; the event's arguments are not
// looked at.
void NetworkManager::HandleTimeChk(GameEventTypes, const engine::ValueList&) { SendTimeChk(); }
