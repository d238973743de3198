/*
 * Caches compiled trees by name behind a mutex and sets up workspaces over such a cache. Load
 * compiles on the first request and then returns the shared tree; failures are not cached, so a
 * later call tries again.
 */
#include "platform_bt/workspace.h"

#include <iostream>

#include "tree.h"

namespace bt {

void LogToStderr(std::string_view line) { std::cerr << line << '\n'; }

TreeCache::TreeCache(const Registry& registry, FileManager& files) : registry_(registry), files_(files) {}

std::shared_ptr<const Tree> TreeCache::Load(std::string_view name, const LogSink& log) {
  // Held while compiling: loads are rare (set-up, summons) and a tree compiles once.
  std::lock_guard lock(mutex_);
  auto it = trees_.find(name);
  if (it != trees_.end()) return it->second;
  std::string error;
  std::shared_ptr<const Tree> tree = CompileTree(name, registry_, files_, error);
  if (!tree) {
    // The sink runs with mutex_ held, so it should not call back into the cache.
    if (log) log("bt: tree \"" + std::string(name) + "\" not loaded: " + error);
    return nullptr;
  }
  trees_.emplace(std::string(name), tree);
  return tree;
}

size_t TreeCache::Size() const {
  std::lock_guard lock(mutex_);
  return trees_.size();
}

std::vector<std::string> TreeCache::Names() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> names;
  for (const auto& [name, tree] : trees_) names.push_back(name);
  return names;
}

// Trees already handed out live on through their shared_ptr; the next Load reads the file anew.
void TreeCache::Clear() {
  std::lock_guard lock(mutex_);
  trees_.clear();
}

Workspace::Workspace(std::shared_ptr<TreeCache> cache, LogSink log) : cache_(std::move(cache)), log_(std::move(log)) {
  if (!cache_) throw std::logic_error("bt: a workspace needs a tree cache");
  if (!log_) log_ = LogToStderr;
}

Workspace::Workspace(const Registry& registry, FileManager& files, LogSink log)
    : Workspace(std::make_shared<TreeCache>(registry, files), std::move(log)) {}

}  // namespace bt
