#include "objects/object_services.h"

#include "core/current.h"
#include "engine/world.h"
#include "net_object_messages.h"

namespace {
// Owned by a world until the game context owns the services.
struct WorldObjectServices final : engine::WorldSubsystem {
  void OnPhase(engine::Phase, engine::World&) override {}
  ObjectServices services;
  Tolvane::CurrentScope<ObjectServices> scope{services};
};
}  // namespace

ObjectServices::ObjectServices() : messages_(std::make_unique<NetObjectMessageHandler>()) {}

ObjectServices::~ObjectServices() {
  // The network manager may still point at the handler going away.
  if (NetworkManager::ObjectMessageHandler() == messages_.get()) NetworkManager::SetObjectMessageHandler(nullptr);
}

ObjectServices& ObjectServices::Ensure() {
  if (ObjectServices* installed = Tolvane::Current<ObjectServices>::Get()) return *installed;
  return engine::World::Current().AddSubsystem<WorldObjectServices>().services;
}

ObjectServices* ObjectServices::Get() {
  if (ObjectServices* installed = Tolvane::Current<ObjectServices>::Get()) return installed;
  return engine::World::TryCurrent() && engine::World::IsMainThread() ? &Ensure() : nullptr;
}
