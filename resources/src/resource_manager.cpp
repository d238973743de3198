/*
 * Loads asset bundles out of mounted packages, records what is open and closes what is no longer
 * used. A request loads the manifest, maps the bundle name to its locale variant and brings in the
 * dependencies, either at once or as LoadTasks. Update, driven by the component's step, turns
 * finished tasks into records, steps the waiting operations and fires their callbacks. Synchronous
 * loads are held by a count per name, asynchronous ones by their operation; dropping a hold leaves
 * the bundle open until GC, except in the immediate release. Initialize must come first, since it
 * mounts the package.
 */
#include "resources/resource_manager.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>
#include <utility>

#include "core/logger.h"
#include "core/singleton.h"
#include "core/world_owned.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "platform_archivedrive/archivedrive.h"
#include "resources/resource_debug_helper.h"
#include "resources/resource_services.h"

namespace Tolvane {

namespace {

// A compressed bundle is read into memory whole; a claimed size past this is refused rather
// than allocated.
constexpr int64_t kMaxMemoryBundleBytes = int64_t{256} << 20;

engine::Bundles& EngineBundles() { return engine::World::Current().bundles(); }

// The whole entry as the bundle loads read it: one stream, its length, one read. Answers false
// after logging when the entry cannot be read whole; an ArchiveDriveException passes on.
bool ReadWholeEntry(const std::string& name, std::vector<std::byte>* out) {
  ArchiveDriveFileStream stream(name, ArchiveDriveFileMode::Read, 0);
  const int64_t length = stream.Length();
  // The negative check must come before the cast below, which would turn -1 into an enormous size.
  // The limit itself is still accepted: 268435456 bytes pass, 268435457 are refused before
  // anything is allocated.
  if (length < 0 || length > kMaxMemoryBundleBytes) {
    Logger::LogError("[ResourceManager] Error reading " + name + " 0 readed, " + std::to_string(length) + " expected");
    return false;
  }
  out->resize(static_cast<size_t>(length));
  std::span<uint8_t> buffer(reinterpret_cast<uint8_t*>(out->data()), out->size());
  const int64_t count = stream.Read(buffer, 0, buffer.size());
  stream.Dispose();
  if (count != length) {
    Logger::LogError("[ResourceManager] Error reading " + name + " " + std::to_string(count) + " readed, " +
                     std::to_string(length) + " expected");
    return false;
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Start and end

void ResourceManager::Initialize() {
  State& st = S();
  ENGINE_MAIN_THREAD();
  if (st.m_Started) return;
  engine::SceneObject& obj = engine::SceneObject::Create("ResourceManager");
  obj.AddComponent<ResourceManagerComponent>();
  PersistentRoot::Add(&obj);
  st.m_SceneObject = engine::Ref<engine::SceneObject>(&obj);
  // The manager counts as started from here on, even if no package path is found or the mount
  // fails. Those cases are only logged, and a second Initialize returns early instead of trying
  // again.
  st.m_Started = true;
  DoClear(true);
  ArchiveDrive::Deinitialize();
  ArchiveDrive::Initialize();
  if (UpdatePackagePath()) Mount(*st.m_PackagePath, st.m_PackageOffset, st.m_PackageSize, "main");
}

void ResourceManager::Deinitialize() {
  State& st = S();
  ENGINE_MAIN_THREAD();
  if (!st.m_Started) return;
  if (st.m_AssetBundleManifest) {
    // The manifest outlives the bundle it came from, so no bundle record covers it and it has to
    // be destroyed here by hand.
    if (st.m_AssetBundleManifest->alive()) engine::DestroyNow(*st.m_AssetBundleManifest);
    st.m_AssetBundleManifest = nullptr;
  }
  st.m_PreservedBundles.clear();
  // UpdatePackagePath keeps a path that is already set, so without this reset the next Initialize
  // would reuse the old one instead of working it out again.
  st.m_PackagePath.reset();
  st.m_PackageOffset = st.m_PackageSize = 0;
  DoClear(true);
  ArchiveDrive::Deinitialize();
  // Must be false before the object is destroyed: its component's OnDestroyed leads back to this
  // method, and the nested call has to find nothing left to do.
  st.m_Started = false;
  engine::Ref<engine::SceneObject> obj = std::exchange(st.m_SceneObject, {});
  if (obj) engine::DestroyNow(*obj);
}

bool ResourceManager::UpdatePackagePath() {
  State& st = S();
  if (st.m_PackagePath && !st.m_PackagePath->empty()) {
    st.m_PackageOffset = st.m_PackageSize = 0;
    return true;
  }
  if (ResourceDebugHelper::DebugVFS()) {
    st.m_PackagePath = ResourceDebugHelper::VFSCacheDir();
    st.m_PackageOffset = st.m_PackageSize = 0;
    return true;
  }
  engine::Application& app = engine::World::Current().app();
  const std::filesystem::path& data = app.dataPath;
  std::error_code ec;
  // The installed application package is a file (on Android, and for the headless client,
  // which runs from one); elsewhere the data path is a folder holding main.pkg.
  if (app.platform == engine::Platform::Android || std::filesystem::is_regular_file(data, ec)) {
    uint32_t offset = 0, length = 0;
    if (!ZIP_get_file_offset_length(data.c_str(), "main.pkg", &offset, &length)) {
      // Mounting the whole application package as "main" would hide the fault behind missing
      // bundles; the error says what is wrong instead.
      Logger::LogError("[ResourceManager] No stored main.pkg in the application package " + data.string() + ": " +
                       ArchiveDrive::GetLastError());
      st.m_PackagePath.reset();
      st.m_PackageOffset = st.m_PackageSize = 0;
      return false;
    }
    st.m_PackagePath = data.string();
    st.m_PackageOffset = offset;
    st.m_PackageSize = length;
    return true;
  }
  st.m_PackagePath = data.string() + "/main.pkg";
  st.m_PackageOffset = st.m_PackageSize = 0;
  return true;
}

bool ResourceManager::Mount(const std::string& path, uint32_t offset, uint32_t length, const std::string& alias) {
  if (ArchiveDrive::AddToSearchPath(path, false, offset, length, alias)) return true;
  Logger::LogError("[ResourceManager] Failed to mount: " + path);
  return false;
}

bool ResourceManager::Unmount(const std::string& path, const std::string& alias) {
  return ArchiveDrive::RemoveFromSearchPath(path, alias);
}

// ---------------------------------------------------------------------------------------------
// Manifest, names, dependencies

void ResourceManager::LoadAssetBundleManifest() {
  State& st = S();
  // A failed load leaves this pointer null, so each later request tries again and logs again until
  // a manifest loads.
  if (st.m_AssetBundleManifest) return;
  if (ResourceDebugHelper::DebugVFS()) ResourceDebugHelper::SyncVFS("main");
  // Reads the bundle directly rather than through LoadAssetBundleInternal, so "main" gets no
  // record and neither GC nor DoClear deals with it.
  std::shared_ptr<engine::Bundle> bundle = LoadAssetBundleFromVFS("main");
  if (bundle)
    st.m_AssetBundleManifest = bundle->Load<engine::BundleManifest>("AssetBundleManifest", engine::AssetKind::Manifest);
  if (!bundle || !st.m_AssetBundleManifest) Logger::LogError("[ResourceManager] Failed to load AssetBundleManifest");
  // False closes the bundle but keeps the objects loaded from it, which the manifest needs because
  // it is used long after this point.
  if (bundle) bundle->Close(false);

  st.m_VariantMap.clear();
  if (!st.m_AssetBundleManifest) return;
  // Maps each base name, and each of its variants, to the variant for the current locale, if the
  // manifest lists one. With ui.en and ui.de listed and the locale de, the names ui, ui.en and
  // ui.de all lead to ui.de. With the locale fr, no ui.fr is in the set, so nothing is entered and
  // the names stay as they were asked for.
  std::vector<std::string> variants = st.m_AssetBundleManifest->variantBundles();
  std::set<std::string> set(variants.begin(), variants.end());
  for (const std::string& n : variants) {
    auto dot = n.rfind('.');
    std::string base = dot == std::string::npos ? n : n.substr(0, dot);
    std::string candidate = base + "." + st.m_Locale;
    if (set.count(candidate)) {
      st.m_VariantMap[base] = candidate;
      st.m_VariantMap[n] = candidate;
    }
  }
}

std::string ResourceManager::GetMappedName(const std::string& path) {
  auto it = S().m_VariantMap.find(path);
  return it == S().m_VariantMap.end() ? path : it->second;
}

// Gives the dependency closure of a mapped name, with each dependency mapped to its locale variant
// as well, and caches it. GC and the completeness check read only this cache and never ask the
// manifest, so a load has to pass through here for its dependencies to be seen.
const std::vector<std::string>& ResourceManager::GetDependencies(const std::string& mappedName) {
  State& st = S();
  static const std::vector<std::string> kNone;
  if (auto it = st.m_Dependencies.find(mappedName); it != st.m_Dependencies.end()) return it->second;
  // The empty answer is not cached; otherwise the name would seem to have no dependencies even
  // after the manifest had loaded.
  if (!st.m_AssetBundleManifest) return kNone;  // unknown until a manifest loads
  std::vector<std::string> deps = st.m_AssetBundleManifest->dependencyClosure(mappedName);
  for (auto& d : deps) d = GetMappedName(d);
  return st.m_Dependencies.emplace(mappedName, std::move(deps)).first->second;
}

// Answers only once the bundle and its cached dependencies all have records. A record stands for a
// finished load, not a successful one, so the caller still has to check whether the record holds a
// bundle.
std::shared_ptr<LoadedAssetBundle> ResourceManager::GetLoadedAssetBundleWithDependencies(const std::string& name) {
  State& st = S();
  auto it = st.m_LoadedAssetBundles.find(name);
  if (it == st.m_LoadedAssetBundles.end()) return nullptr;
  if (auto deps = st.m_Dependencies.find(name); deps != st.m_Dependencies.end())
    for (const auto& d : deps->second)
      if (!st.m_LoadedAssetBundles.count(d)) return nullptr;
  return it->second;
}

std::shared_ptr<LoadedAssetBundle> ResourceManager::OnAssetBundleLoaded(const std::string& name,
                                                                        std::shared_ptr<engine::Bundle> bundle) {
  // Turns a finished load into a record and ends its pending state. A null bundle is recorded too,
  // as a failed load. If the name already has a record, that one stays and is returned.
  auto it = S().m_LoadedAssetBundles.find(name);
  if (it == S().m_LoadedAssetBundles.end())
    it = S().m_LoadedAssetBundles.emplace(name, std::make_shared<LoadedAssetBundle>(std::move(bundle))).first;
  S().m_LoadingBundles.erase(name);
  return it->second;
}

// ---------------------------------------------------------------------------------------------
// Loading bundles

std::shared_ptr<engine::Bundle> ResourceManager::LoadAssetBundleFromVFS(const std::string& name) {
  uint64_t offset = 0;
  // GetDirectFile reports how the entry is stored. One with direct access is opened in place, from
  // the package file at the offset given; a compressed one has no such range and must be unpacked
  // into memory first. The name buffer is shared with LoadTask::Start, so its text is taken out at
  // once.
  ArchiveDriveFileState state = ArchiveDrive::GetDirectFile(name, S().m_FileNameBuffer, offset);
  switch (state) {
    case ArchiveDriveFileState::DirectAccess:
      return EngineBundles().OpenFile(S().m_FileNameBuffer.ToString(), 0, offset);
    case ArchiveDriveFileState::Compressed: {
      Logger::LogWarning("[ResourceManager] [Sync]" + name + " will load from memory");
      std::vector<std::byte> bytes;
      try {
        if (!ReadWholeEntry(name, &bytes)) return nullptr;
      } catch (const ArchiveDriveException& e) {
        Logger::LogError(std::string("[ResourceManager] ArchiveDriveException ") + e.what());
        return nullptr;
      }
      return EngineBundles().OpenBytes(std::move(bytes));
    }
    case ArchiveDriveFileState::NotExists:
      Logger::LogError("[ResourceManager] [Sync]" + name + " file not exists");
      return nullptr;
  }
  Logger::LogError("[ResourceManager] ArchiveDrive.GetDirectFile returns " + std::to_string(static_cast<int32_t>(state)) +
                   " " + name);
  return nullptr;
}

// Begins the load and answers whether a request is now pending; on false m_Request has not been
// set. Only the opening of the bundle is asynchronous: a compressed entry is read in full on the
// calling thread before this returns, which can hold up the frame for a large bundle.
bool LoadTask::Start(int32_t priority) {
  uint64_t offset = 0;
  TextBuffer& buffer = ResourceManager::S().m_FileNameBuffer;
  engine::Bundles& bundles = EngineBundles();
  switch (ArchiveDrive::GetDirectFile(m_BundleName, buffer, offset)) {
    case ArchiveDriveFileState::DirectAccess:
      m_Request = bundles.OpenFileAsync(buffer.ToString(), 0, offset);
      m_Request->priority = priority;
      return true;
    case ArchiveDriveFileState::Compressed:
      Logger::LogWarning("[ResourceManager] [Async]" + m_BundleName + " will load from memory");
      try {
        std::vector<std::byte> bytes;
        // Unlike the old asynchronous path, a short read fails the task: a truncated bundle
        // must not be handed on as if it were whole.
        if (!ReadWholeEntry(m_BundleName, &bytes)) return false;
        m_Request = bundles.OpenBytesAsync(std::move(bytes));
        m_Request->priority = priority;
        return true;
      } catch (const std::exception& e) {
        Logger::LogError(std::string("[ResourceManager] Exception ") + e.what());
        return false;
      }
    case ArchiveDriveFileState::NotExists:
      Logger::LogError("[ResourceManager] [Async]" + m_BundleName + " file not exists");
      return false;
  }
  return false;
}

std::shared_ptr<LoadedAssetBundle> ResourceManager::LoadAssetBundleInternal(const std::string& name, bool async,
                                                                            int32_t priority) {
  // Loads one bundle without its dependencies, which callers request themselves. For an
  // asynchronous call null is the usual answer and means pending or just failed; the outcome
  // appears later as a record. A name already recorded returns its record, even if that is a
  // failed one with no bundle.
  if (name.empty()) return nullptr;
  if (auto it = S().m_LoadedAssetBundles.find(name); it != S().m_LoadedAssetBundles.end()) return it->second;
  if (ResourceDebugHelper::DebugVFS()) ResourceDebugHelper::SyncVFS(name);
  auto loading = S().m_LoadingBundles.find(name);
  if (async) {
    // A load of this bundle is already pending. The new request shares it, and the priority passed
    // now has no effect on it.
    if (loading != S().m_LoadingBundles.end()) return nullptr;
    auto task = std::make_shared<LoadTask>(name);
    if (task->Start(priority)) {
      // The task goes into two tables: Update polls the list for completion, and the map finds a
      // pending load by name. Whatever ends the task has to remove it from both.
      S().m_LoadingTasks.push_back(task);
      S().m_LoadingBundles.emplace(name, task);
    } else {
      // Records the failure at once. Without a record, GetLoadedAssetBundleWithDependencies would
      // go on answering null for this name and for bundles that depend on it.
      OnAssetBundleLoaded(name, nullptr);
    }
    return nullptr;
  }
  std::shared_ptr<engine::Bundle> bundle;
  if (loading != S().m_LoadingBundles.end()) {
    // Completes the pending load now instead of reading the file twice; the task is done.
    std::shared_ptr<LoadTask> task = loading->second;
    bundle = task->AssetBundle();
    // Taken off the list so that Update does not finish the same task a second time.
    std::erase(S().m_LoadingTasks, task);
    S().m_LoadingBundles.erase(name);
  } else {
    bundle = LoadAssetBundleFromVFS(name);
  }
  // Unlike a failed asynchronous load, a failed synchronous one leaves no record, so the next
  // request reads the file again.
  if (!bundle) return nullptr;
  return OnAssetBundleLoaded(name, std::move(bundle));
}

// Starts what an asynchronous request needs, dependencies first. Names that are already recorded
// or pending are passed over inside LoadAssetBundleInternal, so overlapping requests share their
// loads.
void ResourceManager::StartLoads(const std::string& mappedName, int32_t priority) {
  if (S().m_LoadedAssetBundles.count(mappedName)) return;
  for (const auto& d : GetDependencies(mappedName)) LoadAssetBundleInternal(d, true, priority);
  LoadAssetBundleInternal(mappedName, true, priority);
}

// ---------------------------------------------------------------------------------------------
// Loading assets and scenes

engine::AssetPtr ResourceManager::LoadAsset(const std::string& assetPath, engine::AssetKind type) {
  return LoadAsset(assetPath, assetPath, type);
}

engine::AssetPtr ResourceManager::LoadAsset(const std::string& bundlePath, const std::string& assetName,
                                            engine::AssetKind type) {
  ENGINE_MAIN_THREAD();
  // Has to come before the name is mapped, because the variant map is filled while the manifest
  // loads.
  LoadAssetBundleManifest();
  std::string name = GetMappedName(bundlePath);
  std::shared_ptr<LoadedAssetBundle> record;
  if (auto it = S().m_LoadedAssetBundles.find(name); it != S().m_LoadedAssetBundles.end()) {
    record = it->second;
  } else {
    // Dependencies are opened before the bundle itself. A dependency that fails does not stop the
    // load; only a missing main bundle makes the result null.
    for (const auto& d : std::vector<std::string>(GetDependencies(name))) LoadAssetBundleInternal(d, false, 0);
    record = LoadAssetBundleInternal(name, false, 0);
  }
  if (!record || !record->AssetBundle()) return nullptr;
  // Counted once the bundle is open, whether or not the asset is then found in it. Each call that
  // gets this far needs one matching release: three loads from one bundle give a count of 3.
  ++S().m_ActiveSyncBundles[name];
  return record->AssetBundle()->Load(assetName, type);
}

void ResourceManager::Track(const std::shared_ptr<LoadOperation>& op) {
  // Enters the operation in two roles. The loading list lets Update step it until it is done; the
  // active table keeps its bundles in use for GC, and that lasts after completion until the caller
  // releases it. The pointer-to-number map lets a release find the entry from the bare pointer.
  State& st = S();
  st.m_LoadingOperations.push_back(op);
  uint64_t seq = st.m_NextSeq++;
  st.m_ActiveOptions.emplace(seq, op);
  st.m_ActiveSeq.emplace(op.get(), seq);
}

std::shared_ptr<LoadAssetOperation> ResourceManager::LoadAssetAsync(const std::string& assetPath, engine::AssetKind type,
                                                                    AssetCallback callback, int32_t priority) {
  return LoadAssetAsync(assetPath, assetPath, type, std::move(callback), priority);
}

std::shared_ptr<LoadAssetOperation> ResourceManager::LoadAssetAsync(const std::string& bundleName,
                                                                    const std::string& assetName,
                                                                    engine::AssetKind type, AssetCallback callback,
                                                                    int32_t priority) {
  ENGINE_MAIN_THREAD();
  LoadAssetBundleManifest();
  StartLoads(GetMappedName(bundleName), priority);
  auto op = std::make_shared<LoadAssetOperation>(bundleName, assetName, type);
  op->SetCallback(std::move(callback));
  op->priority = priority;
  Track(op);
  return op;
}

std::shared_ptr<LoadLevelOperation> ResourceManager::LoadLevelAsync(const std::string& levelPath, bool isAdditive,
                                                                    AssetCallback callback) {
  ENGINE_MAIN_THREAD();
  LoadAssetBundleManifest();
  StartLoads(GetMappedName(levelPath), 0);
  auto op = std::make_shared<LoadLevelOperation>(levelPath, isAdditive);
  op->SetCallback(std::move(callback));
  Track(op);
  return op;
}

// ---------------------------------------------------------------------------------------------
// The per-frame step

void ResourceManager::Update() {
  State& st = S();
  // The index stays put after an erase because the next task moves into that slot. Finished tasks
  // become records before the operations are stepped, so an operation can see a bundle that
  // completed in this same frame.
  for (size_t i = 0; i < st.m_LoadingTasks.size();) {
    std::shared_ptr<LoadTask> task = st.m_LoadingTasks[i];
    if (!task->IsDone()) {
      ++i;
      continue;
    }
    st.m_LoadingTasks.erase(st.m_LoadingTasks.begin() + static_cast<std::ptrdiff_t>(i));
    OnAssetBundleLoaded(task->BundleName(), task->AssetBundle());
  }

  const uint64_t clears = st.m_ClearCount;
  // The length is read anew for every operation: one made by a callback is stepped in this walk.
  for (size_t i = 0; i < st.m_LoadingOperations.size();) {
    // This copy keeps the operation alive after it leaves the list, since its callback is fired
    // afterwards. Erasing first also means that a callback which adds operations or clears the
    // lists cannot upset the index.
    std::shared_ptr<LoadOperation> op = st.m_LoadingOperations[i];
    bool due = op->Update();
    if (op->IsAllDone())
      st.m_LoadingOperations.erase(st.m_LoadingOperations.begin() + static_cast<std::ptrdiff_t>(i));
    else
      ++i;
    if (due) op->FireCallback();
    if (st.m_ClearCount != clears) break;  // a callback cleared every list
  }

  // At most one sweep runs at a time, and none starts while operations are pending. A request made
  // during a sweep keeps its flag and is served by a later Update, after the finished sweep has
  // been let go.
  if (st.m_UnloadUnusedAssetsAsyncOperation) {
    if (st.m_UnloadUnusedAssetsAsyncOperation->done()) st.m_UnloadUnusedAssetsAsyncOperation = nullptr;
  } else if (st.m_NeedUnloadUnusedAssets && st.m_LoadingOperations.empty()) {
    st.m_UnloadUnusedAssetsAsyncOperation = EngineBundles().SweepUnused();
    st.m_NeedUnloadUnusedAssets = false;
  }
}

// ---------------------------------------------------------------------------------------------
// References, release, collection

void ResourceManager::UnloadSyncLoadedBundle(const std::string& path) {
  // Gives back one synchronous hold. A count of 3 becomes 2, and a count of 1 removes the entry;
  // the bundle itself stays open until GC finds it unused. An unknown name is logged and changes
  // nothing.
  State& st = S();
  std::string name = GetMappedName(path);
  auto it = st.m_ActiveSyncBundles.find(name);
  if (it == st.m_ActiveSyncBundles.end()) {
    Logger::LogError("[ResourceManager] UnloadSyncLoadedBundle not loaded " + path);
    return;
  }
  if (it->second <= 1) st.m_ActiveSyncBundles.erase(it);
  else --it->second;
}

int32_t ResourceManager::SyncReferenceCount(const std::string& path) {
  auto it = S().m_ActiveSyncBundles.find(GetMappedName(path));
  return it == S().m_ActiveSyncBundles.end() ? 0 : it->second;
}

void ResourceManager::UnloadAsyncLoadedBundle(LoadOperation* op) {
  State& st = S();
  if (!op) return;
  // The callback is dropped even if the operation is no longer active. One still loading stays in
  // the loading list and is stepped to its end, only without notifying the caller.
  op->SetCallback(nullptr);
  auto it = st.m_ActiveSeq.find(op);
  if (it == st.m_ActiveSeq.end()) return;
  // This may let go of the last reference to the operation, so op must not be used after this
  // point.
  st.m_ActiveOptions.erase(it->second);
  st.m_ActiveSeq.erase(it);
}

void ResourceManager::Preserve(const std::string& path) { S().m_PreservedBundles.insert(GetMappedName(path)); }

void ResourceManager::ClearPreserve(const std::string& path) { S().m_PreservedBundles.erase(GetMappedName(path)); }

void ResourceManager::UnloadRecord(const std::string& name, bool destroyLoaded) {
  State& st = S();
  auto it = st.m_LoadedAssetBundles.find(name);
  if (it == st.m_LoadedAssetBundles.end()) return;
  // Holds the record while its map entry is erased, so the bundle can still be closed. Callers
  // must pass a name that does not live in that map, as the erase would destroy it.
  std::shared_ptr<LoadedAssetBundle> record = it->second;
  st.m_LoadedAssetBundles.erase(it);
  if (record->AssetBundle()) record->AssetBundle()->Close(destroyLoaded);
  record->ClearAssets();
}

// Closes recorded bundles that nothing holds. Names in use are those of active operations and
// counted synchronous loads, plus their cached dependencies. If A depends on B, A is active and C
// has a count, then of the records A, B, C and D only D is dropped, unless it is preserved. Assets
// already loaded from a dropped bundle stay alive.
void ResourceManager::GC() {
  State& st = S();
  st.m_GCBundles.clear();
  auto use = [&st](const std::string& name) {
    st.m_GCBundles.insert(name);
    if (auto deps = st.m_Dependencies.find(name); deps != st.m_Dependencies.end())
      st.m_GCBundles.insert(deps->second.begin(), deps->second.end());
  };
  for (const auto& [seq, op] : st.m_ActiveOptions) use(op->BundleName());
  for (const auto& [name, count] : st.m_ActiveSyncBundles) use(name);
  // Recorded names that nothing uses, less the preserved ones.
  std::vector<std::string> drop;
  for (const auto& [name, record] : st.m_LoadedAssetBundles)
    if (!st.m_GCBundles.count(name) && !st.m_PreservedBundles.count(name)) drop.push_back(name);
  // From here the set changes its meaning: it held the names in use, and now keeps the names
  // dropped by this run.
  st.m_GCBundles.clear();
  st.m_GCBundles.insert(drop.begin(), drop.end());
  for (const auto& name : drop) UnloadRecord(name, false);
}

// Closes a bundle now instead of waiting for GC. It goes ahead only if the caller has the single
// synchronous hold and no active operation uses the bundle, directly or as a dependency; otherwise
// it logs the reason and leaves the count as it was. The bundle's own dependencies stay open for
// GC to collect.
void ResourceManager::UnloadSyncLoadedBundleImmediate(const std::string& path, bool unloadAllLoadedObjects) {
  State& st = S();
  std::string name = GetMappedName(path);
  auto sync = st.m_ActiveSyncBundles.find(name);
  if (sync == st.m_ActiveSyncBundles.end()) {
    Logger::LogError("[ResourceManager] UnloadSyncLoadedBundleImmediate not loaded " + path);
    return;
  }
  if (sync->second != 1) {
    Logger::LogError("[ResourceManager] UnloadSyncLoadedBundleImmediate: refCount != 1 " + path);
    return;
  }
  for (const auto& [seq, op] : st.m_ActiveOptions) {
    if (op->BundleName() == name) {
      Logger::LogError("[ResourceManager] UnloadSyncLoadedBundleImmediate: bundle is active " + path);
      return;
    }
    if (auto deps = st.m_Dependencies.find(op->BundleName()); deps != st.m_Dependencies.end() &&
        std::find(deps->second.begin(), deps->second.end(), name) != deps->second.end()) {
      Logger::LogError("[ResourceManager] UnloadSyncLoadedBundleImmediate: bundle is active (dependency) " + path);
      return;
    }
  }
  st.m_ActiveSyncBundles.erase(sync);
  UnloadRecord(name, unloadAllLoadedObjects);
}

void ResourceManager::UnloadUnusedAssets() { S().m_NeedUnloadUnusedAssets = true; }

// Empties the load tables and closes the recorded bundles. With true, preserved bundles go as well
// and loaded objects are destroyed; with false, preserved ones stay open. Pending operations are
// dropped without their callbacks being fired. The manifest and the variant map are kept.
void ResourceManager::DoClear(bool unloadAllLoadedObjects) {
  State& st = S();
  // Pending loads are completed and recorded first, so that the loop below closes their bundles
  // too. Just dropping the tasks would leave those bundles without a record to close them by.
  for (const auto& task : std::vector<std::shared_ptr<LoadTask>>(st.m_LoadingTasks))
    OnAssetBundleLoaded(task->BundleName(), task->AssetBundle());
  st.m_LoadingTasks.clear();
  if (unloadAllLoadedObjects) st.m_PreservedBundles.clear();
  std::vector<std::string> names;
  for (const auto& [name, record] : st.m_LoadedAssetBundles)
    if (!st.m_PreservedBundles.count(name)) names.push_back(name);
  for (const auto& name : names) UnloadRecord(name, unloadAllLoadedObjects);
  st.m_ActiveOptions.clear();
  st.m_ActiveSeq.clear();
  st.m_ActiveSyncBundles.clear();
  st.m_Dependencies.clear();
  st.m_LoadingTasks.clear();
  st.m_LoadingBundles.clear();
  st.m_LoadingOperations.clear();
  // Tells an Update that is in the middle of its walk that the list was emptied under it, so it
  // stops there.
  ++st.m_ClearCount;
}

// ---------------------------------------------------------------------------------------------
// Diagnostics

namespace {

// The size of a list; asked to, also logs each entry's line between a titled header and footer.
template <class List, class Line>
int32_t CountAndDump(const List& list, bool dumpToConsole, const char* title, Line line) {
  auto n = static_cast<int32_t>(list.size());
  if (!dumpToConsole) return n;
  Logger::Log(std::string("[ResourceManager]======") + title + "======>>> Count:" + std::to_string(n));
  for (const auto& entry : list) Logger::Log(line(entry));
  Logger::Log(std::string("[ResourceManager]======") + title + "======<<<");
  return n;
}

void DumpRefs(const std::map<std::string, int32_t>& counts) {
  std::vector<std::pair<int32_t, std::string>> rows;
  for (const auto& [name, count] : counts) rows.emplace_back(count, name);
  // Lowest count first. The stable sort keeps the map's name order among equal counts: a with 2, b
  // with 2 and c with 1 print as c, a, b.
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [count, name] : rows) Logger::Log("Ref:" + std::to_string(count) + "\t" + name);
}

}  // namespace

int32_t ResourceManager::LoadedAssetBundlesCount(bool dumpToConsole) {
  return CountAndDump(S().m_LoadedAssetBundles, dumpToConsole, "LoadedAssetBundles", [](const auto& entry) {
    return std::string(entry.second->AssetBundle() ? "[Success]" : "[Failed]") + "\t" + entry.first;
  });
}

int32_t ResourceManager::AsyncLoadTasksCount(bool dumpToConsole) {
  return CountAndDump(S().m_LoadingTasks, dumpToConsole, "AsyncLoadTasks",
                      [](const auto& task) { return std::string(task->BundleName()); });
}

int32_t ResourceManager::AsyncLoadingOperationsCount(bool dumpToConsole) {
  return CountAndDump(S().m_LoadingOperations, dumpToConsole, "AsyncLoadingOperations",
                      [](const auto& op) { return std::string(op->DebugName()); });
}

// Counts operations not yet released, finished ones included. The dump groups them by debug name,
// so several requests for one asset show as a single line with their number.
int32_t ResourceManager::ActiveAsyncLoadOperationsCount(bool dumpToConsole) {
  auto n = static_cast<int32_t>(S().m_ActiveOptions.size());
  if (!dumpToConsole) return n;
  Logger::Log("[ResourceManager]======ActiveAsyncLoadOperations======>>> Count:" + std::to_string(n));
  std::map<std::string, int32_t> byName;
  for (const auto& [seq, op] : S().m_ActiveOptions) ++byName[op->DebugName()];
  DumpRefs(byName);
  Logger::Log("[ResourceManager]======ActiveAsyncLoadOperations======<<<");
  return n;
}

int32_t ResourceManager::ActiveSyncLoadedBundlesCount(bool dumpToConsole) {
  // Adds up the holds, not the bundles: a held twice and b once give 3. The sum is kept in 64 bits
  // and capped at 2147483647, so the narrowing cannot wrap.
  int64_t sum = 0;
  for (const auto& [name, count] : S().m_ActiveSyncBundles) sum += count;
  auto n = static_cast<int32_t>(std::min<int64_t>(sum, std::numeric_limits<int32_t>::max()));
  if (!dumpToConsole) return n;
  Logger::Log("[ResourceManager]======SyncLoadedBundles======>>> Count:" + std::to_string(n));
  DumpRefs(S().m_ActiveSyncBundles);
  Logger::Log("[ResourceManager]======SyncLoadedBundles======<<<");
  return n;
}

// ---------------------------------------------------------------------------------------------


ResourceManager::State& ResourceManager::S() { return CurrentOrWorld<ResourceServices>().bundles; }

void ResourceManagerComponent::OnStep() { ResourceManager::Update(); }

void ResourceManagerComponent::OnDestroyed() {
  // A restart destroys the persistent root, and with it this object: that ends the manager.
  if (ResourceManager::IsInitialized()) ResourceManager::Deinitialize();
}

void RegisterResourcesTypes(engine::TypeRegistry& registry) {
  registry.Add<ResourceManagerComponent>();
  registry.Add<LoadedObj>();
}

}  // namespace Tolvane
