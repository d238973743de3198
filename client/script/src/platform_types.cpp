/*
 * Keeps the state of the spawn pools, the tree workspace and the tree file manager in
 * ScriptServices, which each S() looks up. Pools are collected by Add and destroyed together by
 * DestroyAll. A file manager makes itself current when constructed and withdraws when destroyed.
 */
#include "client_script/platform_types.h"

#include <algorithm>

#include "client_script/script_services.h"
#include "core/world_owned.h"
#include "engine/scene_object.h"
#include "engine/world.h"

SpawnPools::State& SpawnPools::S() { return Tolvane::CurrentOrWorld<Tolvane::Script::ScriptServices>().pools; }
TreeWorkspace::State& TreeWorkspace::S() { return Tolvane::CurrentOrWorld<Tolvane::Script::ScriptServices>().treeWorkspace; }
TreeFileManagerBase::State& TreeFileManagerBase::S() {
  return Tolvane::CurrentOrWorld<Tolvane::Script::ScriptServices>().treeFileManagerBase;
}

void SpawnPools::Add(engine::SceneObject* pool) {
  if (pool) S().s_pools.emplace_back(pool);
}

void SpawnPools::DestroyAll() {
  // The list is moved out before the walk, so a pool that calls Add while it is being destroyed
  // cannot disturb the loop.
  auto pools = std::move(S().s_pools);
  S().s_pools.clear();
  for (auto& p : pools)
    if (auto* go = p.get()) engine::DestroyNow(*go);
}

size_t SpawnPools::Count() {
  // Entries whose object is already gone stay in the list but are not counted.
  return static_cast<size_t>(std::count_if(S().s_pools.begin(), S().s_pools.end(), [](const auto& p) { return p.get() != nullptr; }));
}

TreeFileManagerBase::TreeFileManagerBase() { S().s_current = this; }

TreeFileManagerBase::~TreeFileManagerBase() {
  // Never makes the state: a manager may go with its client's services.
  auto* services = Tolvane::FindCurrentOrWorld<Tolvane::Script::ScriptServices>();
  // A manager that has been replaced as current leaves its successor's pointer alone.
  if (services && services->treeFileManagerBase.s_current == this) services->treeFileManagerBase.s_current = nullptr;
}
