#include "entities/entity_services.h"

#include "core/current.h"
#include "engine/world.h"

namespace {
// Owned by a world until the game context owns the services.
struct WorldEntityServices final : engine::WorldSubsystem {
  void OnPhase(engine::Phase, engine::World&) override {}
  EntityServices services;
  Tolvane::CurrentScope<EntityServices> scope{services};
};
}  // namespace

EntityServices& EntityServices::Ensure() {
  if (EntityServices* installed = Tolvane::Current<EntityServices>::Get()) return *installed;
  return engine::World::Current().AddSubsystem<WorldEntityServices>().services;
}

EntityServices* EntityServices::Get() {
  if (EntityServices* installed = Tolvane::Current<EntityServices>::Get()) return installed;
  return engine::World::TryCurrent() && engine::World::IsMainThread() ? &Ensure() : nullptr;
}
