#include "objects/object_services.h"

#include "core/world_owned.h"
#include "engine/world.h"
#include "net_object_messages.h"

ObjectServices::ObjectServices() : messages_(std::make_unique<NetObjectMessageHandler>()) {}

ObjectServices::~ObjectServices() {
  // The session may still point at the handler going away; none may exist (a test without a world).
  NetworkSession* session = NetworkManager::TrySession();
  if (session && session->objectMessageHandler() == messages_.get()) session->SetObjectMessageHandler(nullptr);
}

INetObjectMessageHandler* ObjectServices::messagePort() { return messages_.get(); }

ObjectServices& ObjectServices::Ensure() { return Tolvane::CurrentOrWorld<ObjectServices>(); }

ObjectServices* ObjectServices::Get() {
  if (ObjectServices* installed = Tolvane::Current<ObjectServices>::Get()) return installed;
  return engine::World::TryCurrent() && engine::World::IsMainThread() ? &Ensure() : nullptr;
}
