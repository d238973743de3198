#include "objects/net_object.h"

#include <algorithm>

#include "core/logger.h"
#include "engine/world.h"

namespace {
struct NetObjectReset {
  static void Reset() {
    NetObjectManager::ResetClassState();
    NetObject::ConfigDefaults = nullptr;
  }
};
}  // namespace
ENGINE_RESET_HOOK(&NetObjectReset::Reset);

engine::Value NetObject::GetProperty(const std::string& name) const {
  auto it = propTable.find(name);
  return it == propTable.end() ? engine::Value() : it->second;
}

std::optional<engine::Value> NetObject::Missing(const std::string& name) {
  if (ConfigDefaults) return ConfigDefaults(configID, name);
  return std::nullopt;
}

void NetObject::WarnKind(const std::string& name) {
  Tolvane::Logger::LogWarning("[NetObject] Property " + name + " holds another kind; the default is used");
}

void NetObject::SetProperty(const std::string& name, engine::Value value) {
  auto it = propTable.find(name);
  engine::Value old;
  if (it != propTable.end()) {
    if (it->second == value && it->second.kind() == value.kind()) return;
    old = it->second;
    it->second = value;
  } else {
    propTable.emplace(name, value);
  }
  auto callbacks = propChangeCallbacks;  // a callback may change the list
  for (auto& cb : callbacks) cb(this, name, old, value);
}

void NetObject::RegisterPropertyChange(NetObjectPropChangeCallback callback) {
  if (!callback) return;
  if (std::find(propChangeCallbacks.begin(), propChangeCallbacks.end(), callback) != propChangeCallbacks.end()) return;
  propChangeCallbacks.push_back(std::move(callback));
}

void NetObject::UnregisterPropertyChange(const NetObjectPropChangeCallback& callback) {
  auto it = std::find(propChangeCallbacks.begin(), propChangeCallbacks.end(), callback);
  if (it != propChangeCallbacks.end()) propChangeCallbacks.erase(it);
}

bool NetObjectManager::InRange(int32_t sceneIndex) {
  if (sceneIndex >= 0 && sceneIndex < kSceneSlots) return true;
  Tolvane::Logger::LogError("[NetObjectManager] Scene index " + std::to_string(sceneIndex) + " is outside the " +
                            std::to_string(kSceneSlots) + " scene slots");
  return false;
}

NetScene* NetObjectManager::GetNetScene(int32_t sceneIndex) {
  if (!InRange(sceneIndex) || !s_scenes) return nullptr;
  return (*s_scenes)[static_cast<size_t>(sceneIndex)].get();
}

void NetObjectManager::AddScene(int32_t sceneIndex, std::shared_ptr<NetScene> scene) {
  if (!InRange(sceneIndex)) return;
  if (!s_scenes) s_scenes = std::make_unique<std::array<std::shared_ptr<NetScene>, kSceneSlots>>();
  (*s_scenes)[static_cast<size_t>(sceneIndex)] = std::move(scene);
}

void NetObjectManager::RemoveScene(int32_t sceneIndex) {
  if (InRange(sceneIndex) && s_scenes) (*s_scenes)[static_cast<size_t>(sceneIndex)].reset();
}

void NetObjectManager::AddSceneObject(int32_t sceneIndex, std::shared_ptr<NetObject> object) {
  NetScene* scene = GetNetScene(sceneIndex);
  if (!scene || !object) return;
  scene->objects[object->ID()] = std::move(object);
}

NetObject* NetObjectManager::MainPlayer() {
  auto cached = s_mainPlayer.lock();
  if (cached && s_mainPlayerCachedID == s_mainPlayerID) return cached.get();
  s_mainPlayer.reset();
  s_mainPlayerCachedID = s_mainPlayerID;
  if (!s_scenes || s_mainPlayerID == 0) return nullptr;
  for (auto& scene : *s_scenes) {
    if (!scene) continue;
    auto it = scene->objects.find(s_mainPlayerID);
    if (it != scene->objects.end()) {
      s_mainPlayer = it->second;
      return it->second.get();
    }
  }
  return nullptr;
}

void NetObjectManager::ResetClassState() {
  s_scenes.reset();
  s_mainPlayerID = 0;
  s_mainPlayer.reset();
  s_mainPlayerCachedID = 0;
}
