#pragma once
// Object pools: named spawn pools, each a group object holding template pools. Spawning takes
// a despawned instance of the template (or makes one) and puts it under the caller's parent;
// despawning puts it back under the group, inactive. Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/resources.h"
#include "engine/scene_object.h"

namespace engine {
class TypeRegistry;
}

namespace pool {

// How one template is pooled.
struct TemplatePoolSettings {
  std::string name;                                 // spawn name; the template's name when empty
  std::shared_ptr<engine::TemplateAsset> asset;     // a template asset, or
  engine::Ref<engine::SceneObject> original;        // a scene object to copy
  int32_t preloadAmount = 0;                        // instances made at once, inactive
  bool cullDespawned = false;                       // destroy despawned instances above cullAbove
  int32_t cullAbove = 50;
  bool limitInstances = false;                      // never more than limitAmount instances
  int32_t limitAmount = 100;
};

class SpawnPool;

// Marks an instance with its template pool and its slot in that pool's spawned list, so that
// giving it back takes no search.
class PoolInstance final : public engine::Component {
  ENGINE_COMPONENT(PoolInstance, "pool.PoolInstance", engine::Component)

 public:
  PoolInstance() = default;

 private:
  friend class SpawnPool;
  const SpawnPool* pool_ = nullptr;
  void* template_ = nullptr;
  size_t slot_ = 0;
  bool out_ = false;
};

class SpawnPool final : public engine::Component {
  ENGINE_COMPONENT(SpawnPool, "pool.SpawnPool", engine::Component)

 public:
  SpawnPool() = default;
  const std::string& poolName() const { return poolName_; }
  // The group object: where despawned instances wait.
  engine::Transform& group() const { return transform(); }

  // Adds a template pool and preloads it. False (and an error line) without a usable original
  // or when the name is taken.
  bool CreateTemplatePool(TemplatePoolSettings settings);
  bool HasTemplate(std::string_view name) const;
  // An instance of the named template under `parent` (the group when null), active; null when
  // the pool has no such template or its limit is reached.
  engine::Transform* Spawn(std::string_view name, engine::Transform* parent = nullptr);
  // Returns an instance of this pool; false when it is none of ours or already returned.
  bool Despawn(engine::Transform* instance);
  void DespawnAll();
  bool IsSpawned(const engine::Transform* instance) const;
  int32_t spawnedCount(std::string_view name) const;
  int32_t despawnedCount(std::string_view name) const;
  // The latest "spawn {name}" / "despawn {name}" lines in call order (tests read it): at most
  // kMaxLogLines, the older half dropped when full, so a pool used for hours stays small.
  const std::vector<std::string>& log() const { return log_; }
  static constexpr size_t kMaxLogLines = 1024;
  // Off: nothing is added to the log (pools that spawn every frame).
  bool keepLog = true;

 protected:
  void OnDestroyed() override;

 private:
  friend class PoolManager;
  struct TemplatePool {
    TemplatePoolSettings settings;
    std::vector<engine::Ref<engine::SceneObject>> spawned, despawned;
    size_t head = 0;  // despawned[head...] wait; the oldest is taken first
    int32_t made = 0;
  };
  TemplatePool* Find(std::string_view name);
  const TemplatePool* Find(std::string_view name) const;
  engine::Ref<engine::SceneObject> Make(TemplatePool& p);
  static void Prune(std::vector<engine::Ref<engine::SceneObject>>& list);
  void Log(std::string line);

  std::string poolName_;
  std::map<std::string, TemplatePool, std::less<>> templates_;
  std::vector<std::string> log_;
};

// The registry of spawn pools by name.
class PoolManager {
 public:
  // A new pool with its group object named after it; the existing one when the name is taken.
  static SpawnPool& Create(const std::string& name);
  static bool Contains(std::string_view name);
  static SpawnPool* Get(std::string_view name);
  // Despawns everything, then destroys the group object and its instances; false when unknown.
  static bool Destroy(std::string_view name);
  static void DestroyAll();
  static void ResetClassState();

 private:
  friend class SpawnPool;
  static inline std::map<std::string, engine::Ref<SpawnPool>, std::less<>> pools_;
};

// The component types of this library, for making them by name.
void RegisterPoolTypes(engine::TypeRegistry& registry);

}  // namespace pool
