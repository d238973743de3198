#include "net/network_manager.h"

#include <exception>
#include <optional>

#include "core/game_event_manager.h"
#include "core/logger.h"
#include "core/mvc/facade.h"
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

struct NetworkManagerReset {
  static void Reset() { NetworkManager::ResetClassState(); }
};

using Tolvane::ConsoleLines::Error;
using Tolvane::ConsoleLines::Info;
using Tolvane::ConsoleLines::Warn;

// The messages sent unchanged every time, and the one custom envelope, made on first use.
qv::ClientCustomMsg& customMsg() {
  static qv::ClientCustomMsg m;
  return m;
}
const qv::ClientReadyMsg& readyMsg() {
  static const qv::ClientReadyMsg m;
  return m;
}
const qv::ClientQueryRandomNameMsg& randomNameMsg() {
  static const qv::ClientQueryRandomNameMsg m;
  return m;
}
const qv::AckSrvTimeChkMsg& ackTimeChkMsg() {
  static const qv::AckSrvTimeChkMsg m;
  return m;
}

// The message an event carries as its one argument, or null (logged) when it carries another.
template <class M>
const M* MessageOf(const engine::ValueList& args, const char* handler) {
  const M* m = args.empty() ? nullptr : args[0].TryGet<M>();
  if (!m) Error(std::string("[NetworkManager] ") + handler + " without a " + M::descriptor()->name());
  return m;
}

// The boxed value of one received argument; nullopt for the types that carry none.
std::optional<engine::Value> ReceivedArg(const qv::VarListItem& item) {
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
ENGINE_RESET_HOOK(&NetworkManagerReset::Reset);

void CustomMessageCallback::Invoke(int32_t msgType, const BoxedList& varList) const {
  if (isExplicit) {
    if (explicitCallback) explicitCallback(static_cast<SERVER_CUSTOM_MESSAGE_ENUM>(msgType), varList);
  } else if (implicitCallback) {
    implicitCallback(msgType, varList);
  }
}

// ---- Life cycle ----

void NetworkManager::InitManager() {
  if (!socket) socket = std::make_shared<GameSocket>();
  if (!s_sink) s_sink = socket;
  auto reg = [](E id, void (*handler)(GameEventTypes, const engine::ValueList&)) {
    GameEventManager::RegisterEvent(id, handler);
  };
  reg(E::EngineSetLoginString, &HandleSetLoginString);
#define GC_REGISTER(Handler, Message, Event, Opcode, CompressedOpcode) reg(E::Event, &Handler);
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

void NetworkManager::ResetClassState() {
  s_isReconnected = false;
  s_syncPlayerDataEnd = false;
  s_isRead = false;
  loginString.clear();
  eventMap.clear();
  serverCustomMsgTasks.clear();
  s_droppedCustom = 0;
  MaxQueuedCustom = kDefaultMaxQueuedCustom;
  s_sink.reset();
  s_objects = nullptr;
  s_server.clear();
  s_loginSentAt.reset();
  // Last: joins the socket's threads (a receive thread waiting on the main thread is released
  // by the disconnect the socket's shutdown makes).
  socket.reset();
  customMsg().Clear();
}

// ---- Connection ----

bool NetworkManager::Connected() { return socket && socket->State() == GameSocketStates::Connected; }

void NetworkManager::Connect(const std::string& host, int32_t port) {
  Info("NetworkManager Connect: " + host + ", " + std::to_string(port));
  s_syncPlayerDataEnd = false;
  // A new connection is not ready until its main player arrives again.
  s_isRead = false;
  s_server = host + ":" + std::to_string(port);
  s_loginSentAt.reset();
  if (!socket) {
    Warn("[NetworkManager] No game socket: cannot connect to " + host);
    return;
  }
  socket->Disconnect();
  socket->Connect(host, port);
}

void NetworkManager::Disconnect() {
  s_loginSentAt.reset();
  if (socket) socket->Disconnect();
}

void NetworkManager::Reconnect() {
  s_isReconnected = true;
  s_syncPlayerDataEnd = false;
  s_isRead = false;
  s_loginSentAt.reset();
  if (s_objects) s_objects->ResetAllSceneSyncEnd();
  if (!socket) {
    Warn("[NetworkManager] No game socket: cannot reconnect");
    return;
  }
  socket->Reconnect();
}

void NetworkManager::Restart() { loginString.clear(); }

// ---- Requests ----

void NetworkManager::Send(const google::protobuf::Message& message) {
  if (!s_sink) {
    Warn("[NetworkManager] No game socket: " + message.GetTypeName() + " dropped");
    return;
  }
  s_sink->Send(message);
}

void NetworkManager::SendLoginWithSessionRequest(const std::string& account, int32_t distinctSrvId,
                                                 const std::string& sessionId, const std::string& reconnectToken,
                                                 int32_t oprId) {
  qv::LoginRequestWithSessionMsg m;
  m.set_account(account);
  m.set_distinctsrvid(distinctSrvId);
  m.set_oprid(oprId);
  m.set_sessionid(sessionId);
  m.set_reconnecttoken(reconnectToken);
  Send(m);
  if (engine::World* world = engine::World::TryCurrent()) s_loginSentAt = world->clock().Monotonic();
}

void NetworkManager::HandleLoginAnswered(GameEventTypes, const engine::ValueList&) { s_loginSentAt.reset(); }

void NetworkManager::WatchLogin() {
  engine::World* world = engine::World::TryCurrent();
  if (!s_loginSentAt || !world) return;
  const auto waited = world->clock().Monotonic() - *s_loginSentAt;
  if (waited < kLoginAnswerWait) return;
  s_loginSentAt.reset();
  const std::string why = Connected() ? "the game server is silent (connected, no login answer)"
                                      : "the connection is not open (" + std::string(socket ? GameSocketStateName(socket->State()) : "no socket") + ")";
  Warn("[NetworkManager] No answer to the login from " + (s_server.empty() ? std::string("the game server") : s_server) +
       " within " + std::to_string(kLoginAnswerWait.count()) + " s: " + why);
}

void NetworkManager::CreateRole(int32_t slot, const std::string& name, int32_t configId) {
  qv::CreateRoleRequestMsg m;
  m.set_roleindex(slot);
  m.set_rolename(name);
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

void NetworkManager::RandomName() { Send(randomNameMsg()); }

void NetworkManager::SendReady() {
  s_isRead = true;
  Send(readyMsg());
}

void NetworkManager::SendTimeChk() { Send(ackTimeChkMsg()); }

void NetworkManager::SendTransferCode(const std::string& code) {
  qv::UseTransferCodeRequestMsg m;
  m.set_transfercode(code);
  Send(m);
}

// ---- Custom messages: sending ----

// The envelope emptied and given the command id; the caller appends the arguments.
void NetworkManager::SendCustomEnvelope(int32_t cmd) {
  auto* list = customMsg().mutable_customargs();
  list->clear_args();
  VarListUtil::WriteArg(*list, cmd);
}

// The filled envelope out, or dropped with a warning when there is no socket.
void NetworkManager::SendCustomFilled(int32_t cmd) {
  if (!s_sink) {
    Warn("[NetworkManager] No game socket: custom message " + std::to_string(cmd) + " dropped");
    return;
  }
  s_sink->Send(customMsg());
}

void NetworkManager::SendCustom(CLIENT_CUSTOM_MESSAGE_ENUM cmd, const engine::ValueList& args) {
  SendCustom(static_cast<int32_t>(cmd), args);
}

void NetworkManager::SendCustom(int32_t cmd, const engine::ValueList& args) {
  SendCustomEnvelope(cmd);
  auto* list = customMsg().mutable_customargs();
  for (const auto& arg : args) VarListUtil::WriteArg(*list, arg);
  SendCustomFilled(cmd);
}

void NetworkManager::SendCustom(CLIENT_CUSTOM_MESSAGE_ENUM cmd, const BoxedList& args) {
  SendCustom(static_cast<int32_t>(cmd), args);
}

void NetworkManager::SendCustom(int32_t cmd, const BoxedList& args) {
  SendCustomEnvelope(cmd);
  auto* list = customMsg().mutable_customargs();
  for (const auto& arg : args) VarListUtil::WriteArg(*list, arg);
  SendCustomFilled(cmd);
}

void NetworkManager::SendCustom(CLIENT_CUSTOM_MESSAGE_ENUM cmd, const qv::VarList& args) {
  const auto id = static_cast<int32_t>(cmd);
  SendCustomEnvelope(id);
  auto* list = customMsg().mutable_customargs();
  for (const auto& item : args.args()) *list->add_args() = item;
  SendCustomFilled(id);
}

void NetworkManager::SendGMCommand(const std::string& text) {
  SendCustom(CLIENT_CUSTOM_MESSAGE_ENUM::CLIENT_CUSTOMMSG_GM, engine::ValueList{engine::Value(text)});
}

// ---- Custom messages: registry ----

void NetworkManager::InitCustomMessageDispatcher() {
  for (const auto& n : ServerCustomMessageNames()) GetCallbackList(n.id);
}

NetworkManager::CallbackListPtr& NetworkManager::GetCallbackList(int32_t id) {
  CallbackListPtr& slot = eventMap[id];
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
    slot = std::move(next);
  } catch (...) {
    Tolvane::Logger::LogException(std::current_exception());
  }
}

template <class Pred>
void NetworkManager::RemoveLastCallback(int32_t id, Pred matches) {
  auto it = eventMap.find(id);
  if (it == eventMap.end() || !it->second) return;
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
  AddCallback(static_cast<int32_t>(id), CustomMessageCallback(std::move(callback)));
}

void NetworkManager::RegisterServerCustom(int32_t id, CustomMessageImplicitCallback callback) {
  AddCallback(id, CustomMessageCallback(std::move(callback)));
}

void NetworkManager::UnregisterServerCustom(SERVER_CUSTOM_MESSAGE_ENUM id,
                                            const CustomMessageExplicitCallback& callback) {
  RemoveLastCallback(static_cast<int32_t>(id),
                     [&](const CustomMessageCallback& c) { return c.isExplicit && c.explicitCallback == callback; });
}

void NetworkManager::UnregisterServerCustom(int32_t id, const CustomMessageImplicitCallback& callback) {
  RemoveLastCallback(id,
                     [&](const CustomMessageCallback& c) { return !c.isExplicit && c.implicitCallback == callback; });
}

void NetworkManager::UnregisterAllCustom() {
  for (auto& [id, list] : eventMap) list = std::make_shared<const CallbackList>();
  serverCustomMsgTasks.clear();
}

size_t NetworkManager::HandlerCount(int32_t id) {
  auto it = eventMap.find(id);
  return it == eventMap.end() || !it->second ? 0 : it->second->size();
}

// ---- Custom messages: receiving and dispatch ----

void NetworkManager::QueueReceived(int32_t id, BoxedList args) {
  if (serverCustomMsgTasks.size() >= MaxQueuedCustom) {
    // Warn on the first drop of a run and then every thousandth.
    if (s_droppedCustom++ % 1000 == 0) {
      Warn("[NetworkManager] Received custom messages waiting exceed " + std::to_string(MaxQueuedCustom) +
           ": message " + std::to_string(id) + " dropped (" + std::to_string(s_droppedCustom) + " so far)");
    }
    return;
  }
  s_droppedCustom = 0;
  serverCustomMsgTasks.push_back(CustomMessageTask{id, std::make_shared<const BoxedList>(std::move(args))});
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
  for (int i = 1; i < items.size(); ++i)
    if (auto v = ReceivedArg(items[i])) list.Add(std::move(*v));
  QueueReceived(items[0].intval(), std::move(list));
}

void NetworkManager::ExecuteServerCustom() {
  if (serverCustomMsgTasks.empty()) return;
  engine::Stopwatch taskStopwatch(engine::World::Current().clock());
  taskStopwatch.Start();
  // Messages queued by the callbacks wait for the next frame.
  size_t n = serverCustomMsgTasks.size();
  while (n > 0 && !serverCustomMsgTasks.empty()) {
    CustomMessageTask task = std::move(serverCustomMsgTasks.front());
    serverCustomMsgTasks.pop_front();
    auto it = eventMap.find(task.msgType);
    CallbackListPtr callbacks = it == eventMap.end() ? nullptr : it->second;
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
    if (taskStopwatch.ElapsedMilliseconds() > kDispatchBudgetMs) break;
  }
  taskStopwatch.Stop();
}

// ---- Server-engine handlers ----

INetObjectMessageHandler* NetworkManager::Objects(const char* what) {
  if (!s_objects) Warn(std::string("[NetworkManager] No server objects to apply ") + what + " to");
  return s_objects;
}

void NetworkManager::HandleSetLoginString(GameEventTypes, const engine::ValueList& args) {
  if (const auto* m = MessageOf<qv::LoginTokenMsg>(args, "HandleSetLoginString")) loginString = m->token();
}

// One server-object message: unpacked, then handed to the object layer.
#define GC_OBJECT_HANDLER(Handler, Message, Event, Opcode, CompressedOpcode) \
  void NetworkManager::Handler(GameEventTypes, const engine::ValueList& args) { \
    const auto* m = MessageOf<qv::Message>(args, #Handler);                     \
    if (!m) return;                                                             \
    if (auto* objects = Objects(#Message)) objects->Handler(*m);                \
  }
GC_SERVER_OBJECT_MESSAGES(GC_OBJECT_HANDLER)
#undef GC_OBJECT_HANDLER

void NetworkManager::HandleSyncPlayerDataEnd(GameEventTypes, const engine::ValueList& args) {
  const auto* m = MessageOf<qv::SyncPlayerDataEndMsg>(args, "HandleSyncPlayerDataEnd");
  if (!m || !E_SCENE_ID_DEF_Extension::Is(m->syncdatadomaintype(), E_SCENE_ID_DEF::SCENE_RPG)) return;
  // Once per connection: later ones wait for Connect or Reconnect to clear the flag.
  if (s_syncPlayerDataEnd) return;
  s_syncPlayerDataEnd = true;
  GameEventManager::RaiseEvent(E::SyncPlayerDataEnd, {});
  GameEventManager::RaiseEvent(E::SyncPlayerDataEndAfter, {});
  Mevric::Patterns::Facade::BroadcastNotification("SyncPlayerDataEndAfter");
}

void NetworkManager::HandleTimeChk(GameEventTypes, const engine::ValueList&) { SendTimeChk(); }
