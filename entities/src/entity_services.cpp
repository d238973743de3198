/*
 * Finds the shared entity services; Get prefers an installed instance, else needs a current world
 * and the main thread.
 */
#include "entities/entity_services.h"

#include "core/world_owned.h"
#include "engine/world.h"

EntityServices& EntityServices::Ensure() { return Tolvane::CurrentOrWorld<EntityServices>(); }

EntityServices* EntityServices::Get() {
  if (EntityServices* installed = Tolvane::Current<EntityServices>::Get()) return installed;
  return engine::World::TryCurrent() && engine::World::IsMainThread() ? &Ensure() : nullptr;
}
