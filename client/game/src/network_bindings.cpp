// The network front's operations as the scripts reach them: connection, login, roles, custom
// messages, the server clock, the server objects they read during login, the fields of the
// server messages they handle themselves.
#include <memory>
#include <string>

#include "network_bindings.h"
#include "client_script/bindings.h"
#include "net/network_manager.h"
#include "net/protocol.h"
#include "net/server_time_manager.h"
#include "entities/entity_manager.h"
#include "entities/entity_movement.h"
#include "objects/net_object.h"
#include "objects/server_engine_data_manager.h"

namespace {

namespace qv = QVEngineProtocol;
using Tolvane::Script::BindingTable;
// Messages reach the scripts as shared pointers, so a script may keep one after its handler
// returns.
template <class T> using Ptr = std::shared_ptr<T>;

// The reference lives only as long as the message. The readers below take the pointer by value,
// which holds the message through the call, and return the field by value, so nothing they give a
// script points into it.
template <class T>
const T& Need(const Ptr<T>& p) {
  if (!p) throw script::BindingError("the message is null");
  return *p;
}

// Finds one entry of the login message's player list, counted from 0. With 3 players, 0 to 2 pass
// and 3 raises "player 3 outside the 3 listed"; an empty list has no valid index. A null message
// is reported first, by Need.
const qv::PlayerInfo& PlayerAt(const Ptr<qv::LoginSuccessMsg>& m, int32_t i) {
  const auto& players = Need(m).players();
  if (i < 0 || i >= players.size())
    throw script::BindingError("player " + std::to_string(i) + " outside the " + std::to_string(players.size()) +
                               " listed");
  return players[i];
}

// Each entry forwards to a static NetworkManager function, so scripts call them without an object.
// The names are full strings, with the class name as a prefix, rather than functions of a bound
// class.
void BindNetworkManager(BindingTable& t) {
  const std::string N = "NetworkManager.";
  t.Function(N + "Connect", [](std::string host, int32_t port) { NetworkManager::Connect(host, port); });
  t.Function(N + "Disconnect", [] { NetworkManager::Disconnect(); });
  t.Function(N + "Reconnect", [] { NetworkManager::Reconnect(); });
  t.Function(N + "Restart", [] { NetworkManager::Restart(); });
  t.Function(N + "Connected", [] { return NetworkManager::Connected(); });
  t.Function(N + "LoginString", [] { return NetworkManager::LoginString(); });
  t.Function(N + "IsReconnected", [] { return NetworkManager::IsReconnected(); });
  t.Function(N + "SetIsReconnected", [](bool value) { NetworkManager::SetIsReconnected(value); });
  t.Function(N + "SyncPlayerDataEnd", [] { return NetworkManager::SyncPlayerDataEnd(); });
  // Three of the five arguments are strings and two are numbers, so swapping two of a kind would
  // still compile and still run; the order has to match on the script side as well.
  t.Function(N + "SendLoginWithSessionRequest",
             [](std::string account, int32_t distinctSrvId, std::string sessionId, std::string reconnectToken,
                int32_t oprId) {
               NetworkManager::SendLoginWithSessionRequest(account, distinctSrvId, sessionId, reconnectToken, oprId);
             });
  // The slot and the config id are both plain 32-bit numbers on either side of the name, so the
  // order alone tells them apart.
  t.Function(N + "CreateRole", [](int32_t slot, std::string name, int32_t configId) {
    NetworkManager::CreateRole(slot, name, configId);
  });
  t.Function(N + "ChooseRole", [](int64_t guid) { NetworkManager::ChooseRole(guid); });
  t.Function(N + "DeleteRole", [](int64_t guid) { NetworkManager::DeleteRole(guid); });
  t.Function(N + "RandomName", [] { NetworkManager::RandomName(); });
  t.Function(N + "SendTransferCode", [](std::string code) { NetworkManager::SendTransferCode(code); });
  t.Function(N + "SendGMCommand", [](std::string text) { NetworkManager::SendGMCommand(text); });
  // The callback is passed along with the id, so a removal names the handler as well as the
  // message; UnregisterAllCustom takes neither.
  t.Function(N + "UnregisterServerCustom", [](SERVER_CUSTOM_MESSAGE_ENUM id, CustomMessageExplicitCallback cb) {
    NetworkManager::UnregisterServerCustom(id, cb);
  });
  t.Function(N + "UnregisterAllCustom", [] { NetworkManager::UnregisterAllCustom(); });
}

// The clock is reached through static functions as well. SetServerTime takes the time and the zone
// together, so a script cannot change one without giving the other.
void BindServerClock(BindingTable& t) {
  const std::string S = "ServerTimeManager.";
  t.Function(S + "CreateInstance", [] { return ServerTimeManager::CreateInstance(); });
  t.Function(S + "SetServerTime", [](int64_t serverTime, int32_t timeZone) {
    ServerTimeManager::SetServerTime(serverTime, timeZone);
  });
  t.Function(S + "GetServerTime", [] { return ServerTimeManager::GetServerTime(); });
  t.Function(S + "GetClientTime", [] { return ServerTimeManager::GetClientTime(); });
  t.Function(S + "GetCD", [](int64_t endTime) { return ServerTimeManager::GetCD(endTime); });
  t.Function(S + "GetLastTime", [](int64_t endTime) { return ServerTimeManager::GetLastTime(endTime); });
  t.Function(S + "GetBeforeTime", [](int64_t startTime) { return ServerTimeManager::GetBeforeTime(startTime); });
  // Here `t` is the time to convert, not the binding table: the lambda captures nothing, and its
  // parameter hides the outer name.
  t.Function(S + "ConvertDoubleTime", [](double t) { return ServerTimeManager::ConvertDoubleTime(t); });
  t.Function(S + "ServerUtcOffset", [] { return ServerTimeManager::ServerUtcOffset(); });
}

// The two CreateInstance entries let the scripts decide when these managers come into being, while
// the other entries reach them through static calls.
void BindServerObjects(BindingTable& t) {
  t.Function("NetObjectManager.CreateInstance", [] { return NetObjectManager::CreateInstance(); });
  t.Function("NetObjectManager.MainPlayerID", [] { return NetObjectManager::MainPlayerID(); });
  t.Function("NetObjectManager.FirstPlayerID", [] { return NetObjectManager::FirstPlayerID(); });
  t.Function("ServerEngineDataManager.CreateInstance", [] { return ServerEngineDataManager::CreateInstance(); });
  // What a config table does while it loads: the entity class (its full type name) of a config id.
  t.Function("ServerEngineDataManager.BindEntityType", [](int32_t configId, std::string typeName) {
    // The class is given as text because a script has no C++ type to pass.
    ServerEngineDataManager::BindEntityTypeName(configId, typeName);
  });
  // The animator parameter the movement modes switch; until this has run entities run unseen.
  t.Function("ControllerParameterName.Initialize", [] { ControllerParameterName::Initialize(); });
  // The value is fetched on each call, so a script that asks after Initialize gets what Initialize
  // set up, not something kept from registration.
  t.Function("ControllerParameterName.RUN", [] { return ControllerParameterName::RUN(); });
  // The count is narrowed to a 32-bit number for the scripts.
  t.Function("EntityManager.EntityCount", [] { return static_cast<int32_t>(EntityManager::EntityCount()); });
  t.Function("EntityManager.IsExits", [](int64_t id) { return EntityManager::IsExits(id); });
}

// The server messages the scripts handle alone, read field by field.
void BindServerMessages(BindingTable& t) {
  const std::string L = "QVEngineProtocol.LoginSuccessMsg.";
  // This count bounds the index `i` of the player readers below: a script loops from 0 to the
  // count minus 1.
  t.Function(L + "PlayerCount", [](Ptr<qv::LoginSuccessMsg> m) { return Need(m).players_size(); });
  // `i` is the entry's place in the list, while the returned index is a field stored in the entry;
  // the two need not be equal.
  t.Function(L + "PlayerIndex", [](Ptr<qv::LoginSuccessMsg> m, int32_t i) { return PlayerAt(m, i).playerindex(); });
  t.Function(L + "PlayerName", [](Ptr<qv::LoginSuccessMsg> m, int32_t i) { return PlayerAt(m, i).playername(); });
  t.Function(L + "PlayerDeleted", [](Ptr<qv::LoginSuccessMsg> m, int32_t i) { return PlayerAt(m, i).deleted(); });
  t.Function(L + "PlayerRguid", [](Ptr<qv::LoginSuccessMsg> m, int32_t i) { return PlayerAt(m, i).rguid(); });
  t.Function(L + "ServerTime", [](Ptr<qv::LoginSuccessMsg> m) { return Need(m).servertime(); });
  t.Function(L + "ServerTimeZone", [](Ptr<qv::LoginSuccessMsg> m) { return Need(m).servertimezone(); });
  t.Function(L + "NeedTransfer", [](Ptr<qv::LoginSuccessMsg> m) { return Need(m).needtransfer(); });
  t.Function("QVEngineProtocol.LoginQueueMsg.CurrPos", [](Ptr<qv::LoginQueueMsg> m) { return Need(m).currpos(); });
  // Result and Rguid are read separately and neither looks at the other. As with any protobuf
  // getter, a field the server left unset reads as its default, so a script should look at Result
  // before it relies on Rguid.
  t.Function("QVEngineProtocol.CreateRoleAckMsg.Result", [](Ptr<qv::CreateRoleAckMsg> m) { return Need(m).result(); });
  t.Function("QVEngineProtocol.CreateRoleAckMsg.Rguid", [](Ptr<qv::CreateRoleAckMsg> m) { return Need(m).rguid(); });
  t.Function("QVEngineProtocol.ChooseRoleAckMsg.Result", [](Ptr<qv::ChooseRoleAckMsg> m) { return Need(m).result(); });
  t.Function("QVEngineProtocol.ServerErrorCodeMsg.ErrorCode",
             [](Ptr<qv::ServerErrorCodeMsg> m) { return Need(m).errorcode(); });
  t.Function("QVEngineProtocol.ServerErrorCodeMsg.ErrorMsg",
             [](Ptr<qv::ServerErrorCodeMsg> m) { return Need(m).errormsg(); });
  // These read the message and nothing more: no scene is entered and no object is looked up by
  // calling them.
  const std::string E = "QVEngineProtocol.EnterSceneMsg.";
  t.Function(E + "SyncDataDomainType", [](Ptr<qv::EnterSceneMsg> m) { return Need(m).syncdatadomaintype(); });
  t.Function(E + "ObjId", [](Ptr<qv::EnterSceneMsg> m) { return Need(m).objid(); });
  t.Function(E + "SceneCfgId", [](Ptr<qv::EnterSceneMsg> m) { return Need(m).scenecfgid(); });
}

}  // namespace

// The table lives only for this call. That is enough because the bound functions capture neither
// it nor the name prefixes, which are joined into full strings while binding.
void RegisterNetworkBindings(const std::shared_ptr<Tolvane::Script::AppDomain>& domain) {
  BindingTable t(domain);
  BindNetworkManager(t);
  BindServerClock(t);
  BindServerObjects(t);
  BindServerMessages(t);
}
