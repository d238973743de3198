#include "client_script/platform_types.h"

#include <algorithm>

#include "engine/scene_object.h"
#include "engine/world.h"

namespace {
struct PoolsReset {
  static void Reset() { SpawnPools::ResetClassState(); }
};
}  // namespace
ENGINE_RESET_HOOK(&PoolsReset::Reset);

void SpawnPools::Add(engine::SceneObject* pool) {
  if (pool) s_pools.emplace_back(pool);
}

void SpawnPools::DestroyAll() {
  auto pools = std::move(s_pools);
  s_pools.clear();
  for (auto& p : pools)
    if (auto* go = p.get()) engine::DestroyNow(*go);
}

size_t SpawnPools::Count() {
  return static_cast<size_t>(std::count_if(s_pools.begin(), s_pools.end(), [](const auto& p) { return p.get() != nullptr; }));
}

void TreeWorkspace::Reset() {
  FilePath.clear();
  MetaFile.clear();
  DefaultMetaFolder.clear();
  Format = FileFormat::Xml;
}

TreeFileManagerBase::TreeFileManagerBase() { s_current = this; }

TreeFileManagerBase::~TreeFileManagerBase() {
  if (s_current == this) s_current = nullptr;
}
