#include "core_script/resource_source.h"

#include "core/logger.h"
#include "engine/world.h"

namespace Tolvane::Script {

namespace {

std::string Stem(const std::string& path) {
  const size_t dot = path.rfind('.');
  const size_t slash = path.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
  return path.substr(0, dot);
}

struct SourceReset {
  static void Reset() { ResourceSource::ResetClassState(); }
};

}  // namespace

ENGINE_RESET_HOOK(&SourceReset::Reset);

std::string BuiltinResourceSource::BuiltinName(const std::string& bundle, const std::string& asset) {
  if (asset.find('/') != std::string::npos) return Stem(asset);
  return bundle + "/" + Stem(asset);
}

engine::AssetPtr BuiltinResourceSource::LoadAsset(const std::string& bundle, const std::string& asset,
                                                  engine::AssetKind kind) {
  engine::AssetPtr a = engine::World::Current().resources().Load(BuiltinName(bundle, asset), kind);
  if (!a) {
    Logger::LogError("[ResourceSource] Can't load " + asset + " from " + bundle);
    return nullptr;
  }
  ++m_refs[bundle];
  return a;
}

void BuiltinResourceSource::UnloadSyncLoadedBundle(const std::string& bundle) {
  auto it = m_refs.find(bundle);
  if (it == m_refs.end()) return;
  if (--it->second <= 0) m_refs.erase(it);
}

int32_t BuiltinResourceSource::SyncReferences(const std::string& bundle) const {
  auto it = m_refs.find(bundle);
  return it == m_refs.end() ? 0 : it->second;
}

IResourceSource& ResourceSource::Current() {
  if (!s_source) s_source = std::make_shared<BuiltinResourceSource>();
  return *s_source;
}

void ResourceSource::Set(std::shared_ptr<IResourceSource> source) { s_source = std::move(source); }

}  // namespace Tolvane::Script
