#pragma once
// The tree cache shared by every battle that uses one registry and file manager, and the
// per-battle workspace its agents share: that cache, the random slot and a log sink.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform_bt/file_manager.h"
#include "platform_bt/registry.h"

namespace bt {

class Tree;

using LogSink = std::function<void(std::string_view line)>;

// Writes the line to stderr; the sink used where none is given.
void LogToStderr(std::string_view line);

// Loaded trees are immutable and shared; loading takes the cache's lock, so any thread may load.
// The registry and the file manager outlive the cache.
class TreeCache {
 public:
  TreeCache(const Registry& registry, FileManager& files);
  TreeCache(const TreeCache&) = delete;
  TreeCache& operator=(const TreeCache&) = delete;

  // The tree, loading it on first use; nullptr after writing one line to `log` naming the file,
  // the node path and the cause. Failed loads are not kept: the next request reads the file again.
  std::shared_ptr<const Tree> Load(std::string_view name, const LogSink& log = LogToStderr);
  size_t Size() const;
  // The names of the trees loaded, in name order.
  std::vector<std::string> Names() const;
  void Clear();

  const Registry& registry() const { return registry_; }
  FileManager& files() const { return files_; }

 private:
  const Registry& registry_;
  FileManager& files_;
  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<const Tree>, std::less<>> trees_;
};

// The battle random generator as the runtime draws from it.
class IRandom {
 public:
  virtual ~IRandom() = default;
  // In [min, max - 1], min when min == max.
  virtual int32_t Next(int32_t min, int32_t max) = 0;
};

// Any generator with `int32_t Next(int32_t, int32_t)`, by reference.
template <class R>
class RandomRef final : public IRandom {
 public:
  explicit RandomRef(R& random) : random_(random) {}
  int32_t Next(int32_t min, int32_t max) override { return random_.Next(min, max); }

 private:
  R& random_;
};

// Told of every method a tree of the workspace calls, before the call (a test's view of what
// trees run). Battle thread.
class CallObserver {
 public:
  virtual ~CallObserver() = default;
  virtual void Called(const Member& method) = 0;
};

class Workspace {
 public:
  explicit Workspace(std::shared_ptr<TreeCache> cache, LogSink log = LogToStderr);
  // With a cache of its own.
  Workspace(const Registry& registry, FileManager& files, LogSink log = LogToStderr);
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

  TreeCache& cache() const { return *cache_; }
  const std::shared_ptr<TreeCache>& sharedCache() const { return cache_; }
  const Registry& registry() const { return cache_->registry(); }
  FileManager& files() const { return cache_->files(); }

  // The generator `rsel` nodes draw from (not owned); none: they fail with a log line.
  void SetRandom(IRandom* random) { random_ = random; }
  IRandom* random() const { return random_; }

  // Not owned; none by default.
  void SetCallObserver(CallObserver* observer) { observer_ = observer; }
  CallObserver* callObserver() const { return observer_; }

  void Log(std::string_view line) const { log_(line); }
  const LogSink& logSink() const { return log_; }

  // End of a battle: empties the random slot. Loaded trees stay cached.
  void Cleanup() { random_ = nullptr; }

 private:
  std::shared_ptr<TreeCache> cache_;
  IRandom* random_ = nullptr;
  CallObserver* observer_ = nullptr;
  LogSink log_;
};

}  // namespace bt
