#include "net/network_manager.h"

#include "core/logger.h"
#include "engine/world.h"
#include "net/var_list_util.h"

namespace {
struct NetworkManagerReset {
  static void Reset() { NetworkManager::ResetClassState(); }
};
}  // namespace
ENGINE_RESET_HOOK(&NetworkManagerReset::Reset);

void NetworkManager::SendCustom(CLIENT_CUSTOM_MESSAGE_ENUM cmd, const engine::ValueList& args) {
  SendCustom(static_cast<int32_t>(cmd), args);
}

void NetworkManager::SendCustom(int32_t cmd, const engine::ValueList& args) {
  QVEngineProtocol::ClientCustomMsg msg;
  auto* list = msg.mutable_customargs();
  VarListUtil::WriteArg(*list, cmd);
  for (const auto& arg : args) VarListUtil::WriteArg(*list, arg);
  if (!s_sink) {
    Tolvane::Logger::LogWarning("[NetworkManager] No game socket: custom message " + std::to_string(cmd) +
                                " dropped");
    return;
  }
  s_sink->Send(msg);
}

void NetworkManager::RegisterServerCustom(SERVER_CUSTOM_MESSAGE_ENUM id, CustomMessageExplicitCallback callback) {
  eventMap[static_cast<int32_t>(id)].push_back(std::move(callback));
}

void NetworkManager::UnregisterAllCustom() {
  for (auto& [id, list] : eventMap) list.clear();
  s_queue.clear();
}

size_t NetworkManager::HandlerCount(int32_t id) {
  auto it = eventMap.find(id);
  return it == eventMap.end() ? 0 : it->second.size();
}

void NetworkManager::ResetClassState() {
  eventMap.clear();
  s_queue.clear();
  s_sink.reset();
}
