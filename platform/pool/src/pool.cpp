/*
 * Hands out copies of template objects and takes them back for reuse. Each template keeps a list
 * of spawned instances and a queue of waiting ones, and a PoolInstance mark leads from an instance
 * back to its template and list slot. Spawn takes from the front of the queue or calls Make;
 * Despawn uses the mark to move the object back. PoolManager finds pools by name through weak
 * entries, which it drops when it meets a dead one.
 */
#include "platform_pool/pool.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "engine/console.h"
#include "engine/transform.h"
#include "engine/type_registry.h"
#include "engine/world.h"

namespace pool {

ENGINE_RESET_HOOK(&PoolManager::ResetClassState);

namespace {
// An asset wins over a scene object when both are set. The result is null once the scene object is
// gone.
engine::SceneObject* OriginalOf(const TemplatePoolSettings& s) {
  if (s.asset) return s.asset->root();
  return s.original.get();
}
}  // namespace

void SpawnPool::Prune(std::vector<engine::Ref<engine::SceneObject>>& list) {
  std::erase_if(list, [](const engine::Ref<engine::SceneObject>& r) { return !r; });
}

// The pointer stays good while templates are added, since a std::map does not move its elements;
// the marks in the instances rely on this too.
SpawnPool::TemplatePool* SpawnPool::Find(std::string_view name) {
  auto it = templates_.find(name);
  return it == templates_.end() ? nullptr : &it->second;
}

const SpawnPool::TemplatePool* SpawnPool::Find(std::string_view name) const {
  auto it = templates_.find(name);
  return it == templates_.end() ? nullptr : &it->second;
}

bool SpawnPool::CreateTemplatePool(TemplatePoolSettings settings) {
  ENGINE_MAIN_THREAD();
  engine::SceneObject* original = OriginalOf(settings);
  if (!original) {
    engine::World::Current().console().Write(engine::Channel::Error, "[SpawnPool] " + poolName_ + ": a template pool needs a template");
    return false;
  }
  if (settings.name.empty()) settings.name = original->name();
  if (Find(settings.name)) {
    engine::World::Current().console().Write(
        engine::Channel::Error, "[SpawnPool] " + poolName_ + ": template \"" + settings.name + "\" is pooled already");
    return false;
  }
  // The key is used here before the next line moves the settings away.
  TemplatePool& p = templates_[settings.name];
  p.settings = std::move(settings);
  for (int32_t i = 0; i < p.settings.preloadAmount; ++i) {
    // Preloading stops at the limit: with preloadAmount 10 and limitAmount 4, four instances are
    // made.
    if (p.settings.limitInstances && p.made >= p.settings.limitAmount) break;
    if (auto made = Make(p)) p.despawned.push_back(made);
  }
  return true;
}

bool SpawnPool::HasTemplate(std::string_view name) const { return Find(name) != nullptr; }

engine::Ref<engine::SceneObject> SpawnPool::Make(TemplatePool& p) {
  engine::SceneObject* original = OriginalOf(p.settings);
  if (!original) return {};
  engine::Ref<engine::SceneObject> made = engine::Instantiate(*original, &group(), false);
  if (!made) return {};
  // Counts instances ever made and does not go down when one is destroyed, so numbers are not
  // reused. The third copy of "Orc" is "Orc003", and the thousandth "Orc1000".
  ++p.made;
  char number[16];
  std::snprintf(number, sizeof number, "%03d", static_cast<int>(p.made));
  made->SetName(p.settings.name + number);
  made->SetActive(false);
  auto& mark = made->AddComponent<PoolInstance>();
  mark.pool_ = this;
  mark.template_ = &p;
  return made;
}

engine::Transform* SpawnPool::Spawn(std::string_view name, engine::Transform* parent) {
  ENGINE_MAIN_THREAD();
  TemplatePool* p = Find(name);
  if (!p) return nullptr;
  engine::Ref<engine::SceneObject> obj;
  // The longest waiting first; instances destroyed meanwhile are dropped on the way.
  while (p->head < p->despawned.size() && !obj) obj = p->despawned[p->head++];
  // Moving head costs nothing, while erasing shifts the rest, so the erase waits. With 4 entries,
  // the first spawn only sets head to 1; the second makes it 2, erases both taken entries and
  // returns head to 0.
  if (p->head * 2 >= p->despawned.size()) {
    // Taken ones are dropped in one go once they are half the list.
    p->despawned.erase(p->despawned.begin(), p->despawned.begin() + static_cast<std::ptrdiff_t>(p->head));
    p->head = 0;
  }
  if (!obj) {
    Prune(p->spawned);
    // The queue has run dry here, so the live spawned instances are all that count against the
    // limit.
    if (p->settings.limitInstances && static_cast<int32_t>(p->spawned.size()) >= p->settings.limitAmount) return nullptr;
    obj = Make(*p);
    if (!obj) return nullptr;
  }
  // Parented before activation, so the object is already in its place when it becomes active.
  obj->transform().SetParent(parent ? parent : &group(), false);
  obj->SetActive(true);
  if (auto* mark = obj->GetComponent<PoolInstance>()) {
    // The index that the push_back below fills, so it has to be read before that call.
    mark->slot_ = p->spawned.size();
    mark->out_ = true;
  }
  p->spawned.push_back(obj);
  if (keepLog) Log("spawn " + p->settings.name);
  return &obj->transform();
}

void SpawnPool::Log(std::string line) {
  // Dropping half at once keeps the shifting rare: at 1024 lines the oldest 512 go, and the new
  // line is number 513.
  if (log_.size() >= kMaxLogLines) log_.erase(log_.begin(), log_.begin() + kMaxLogLines / 2);
  log_.push_back(std::move(line));
}

bool SpawnPool::Despawn(engine::Transform* instance) {
  ENGINE_MAIN_THREAD();
  if (!instance) return false;
  PoolInstance* mark = instance->owner().GetComponent<PoolInstance>();
  // Refuses unmarked objects, those of another pool and those already returned, so a second
  // Despawn cannot queue an instance twice.
  if (!mark || mark->pool_ != this || !mark->out_) return false;
  auto* tp = static_cast<TemplatePool*>(mark->template_);
  std::vector<engine::Ref<engine::SceneObject>>& out = tp->spawned;
  const size_t slot = mark->slot_;
  if (slot >= out.size() || out[slot].get() != &instance->owner()) return false;
  // Copied because the swap below overwrites the slot.
  engine::Ref<engine::SceneObject> obj = out[slot];
  // The last one takes the slot: no search, no shifting.
  if (slot + 1 != out.size()) {
    // With A, B, C spawned, returning A leaves C, B, and C's mark must change to slot 0.
    out[slot] = out.back();
    if (out[slot])
      if (auto* moved = out[slot]->GetComponent<PoolInstance>()) moved->slot_ = slot;
  }
  out.pop_back();
  mark->out_ = false;
  obj->SetActive(false);
  obj->transform().SetParent(&group(), false);
  const std::string& name = tp->settings.name;
  const auto waiting = [tp] { return static_cast<int32_t>(tp->despawned.size() - tp->head); };
  if (tp->settings.cullDespawned && waiting() >= tp->settings.cullAbove) {
    // The first count may include destroyed instances, so the list is compacted and counted again
    // before anything is destroyed. Taken entries go first and head returns to 0, since pruning
    // shifts the indexes. With cullAbove 2 and two live ones waiting, the returned object is
    // destroyed; with one of them dead, it is kept.
    tp->despawned.erase(tp->despawned.begin(), tp->despawned.begin() + static_cast<std::ptrdiff_t>(tp->head));
    tp->head = 0;
    Prune(tp->despawned);
    if (waiting() >= tp->settings.cullAbove) engine::Destroy(*obj);
    else tp->despawned.push_back(obj);
  } else {
    tp->despawned.push_back(obj);
  }
  if (keepLog) Log("despawn " + name);
  return true;
}

void SpawnPool::DespawnAll() {
  for (auto& [name, p] : templates_) {
    // Iterates over a copy because Despawn reorders and shrinks the list itself.
    auto spawned = p.spawned;
    for (auto& r : spawned)
      if (r) Despawn(&r->transform());
    Prune(p.spawned);
  }
}

bool SpawnPool::IsSpawned(const engine::Transform* instance) const {
  for (auto& [name, p] : templates_)
    for (auto& r : p.spawned)
      if (r && &r->transform() == instance) return true;
  return false;
}

int32_t SpawnPool::spawnedCount(std::string_view name) const {
  const TemplatePool* p = Find(name);
  if (!p) return 0;
  return static_cast<int32_t>(std::count_if(p->spawned.begin(), p->spawned.end(), [](auto& r) { return bool(r); }));
}

int32_t SpawnPool::despawnedCount(std::string_view name) const {
  const TemplatePool* p = Find(name);
  if (!p) return 0;
  // Entries before head have been handed out and no longer wait.
  return static_cast<int32_t>(std::count_if(p->despawned.begin() + static_cast<std::ptrdiff_t>(p->head),
                                            p->despawned.end(), [](auto& r) { return bool(r); }));
}

void SpawnPool::OnDestroyed() {
  auto it = PoolManager::pools_.find(poolName_);
  // The entry goes only if it refers to this pool, so another pool registered under the same name
  // keeps its own.
  if (it != PoolManager::pools_.end() && it->second.get() == this) PoolManager::pools_.erase(it);
}

// ---- registry ----

SpawnPool& PoolManager::Create(const std::string& name) {
  ENGINE_MAIN_THREAD();
  if (SpawnPool* existing = Get(name)) return *existing;
  auto& group = engine::SceneObject::Create(name);
  auto& p = group.AddComponent<SpawnPool>();
  p.poolName_ = name;
  pools_[name] = engine::Ref<SpawnPool>(&p);
  return p;
}

bool PoolManager::Contains(std::string_view name) { return Get(name) != nullptr; }

SpawnPool* PoolManager::Get(std::string_view name) {
  auto it = pools_.find(name);
  if (it == pools_.end()) return nullptr;
  if (!it->second) {
    pools_.erase(it);
    return nullptr;
  }
  return it->second.get();
}

bool PoolManager::Destroy(std::string_view name) {
  SpawnPool* p = Get(name);
  if (!p) return false;
  p->DespawnAll();
  // Unregistered before the group is destroyed, so a lookup during the teardown does not find this
  // pool.
  pools_.erase(pools_.find(name));
  engine::DestroyNow(p->owner());
  return true;
}

void PoolManager::DestroyAll() {
  // The names are copied first because Destroy erases from the map being walked.
  std::vector<std::string> names;
  for (auto& [name, ref] : pools_) names.push_back(name);
  for (auto& n : names) Destroy(n);
}

void PoolManager::ResetClassState() { pools_.clear(); }

void RegisterPoolTypes(engine::TypeRegistry& registry) {
  registry.Add<SpawnPool>();
  registry.Add<PoolInstance>();
}

}  // namespace pool
