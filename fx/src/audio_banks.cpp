/*
 * Brings the sound engine up and down and loads and unloads its sound banks by reference count.
 * AudioController::Init configures the engine, registers search paths and resets the bank table;
 * EndOfFrame must then run regularly, since it delivers async load results and carries out queued
 * unloads. The loader methods share one BankTable, whose mutex guards the handle map, the unload
 * queue and the completion queue. A load counts up a known handle, revives one waiting to be
 * unloaded, or calls the engine through a new handle. Path clean-up and the hashing of names into
 * ids live here too.
 */
#include "fx/audio_banks.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "core/app_config.h"
#include "core/logger.h"
#include "engine/console.h"
#include "engine/world.h"
#include "fx/audio.h"
#include "resources/sdk_proxy_manager.h"
#include "resources/update_manager.h"

namespace Tolvane::Audio {

namespace fs = std::filesystem;

namespace {

// Writes nothing when there is no current world, because the console is reached only after that
// check.
void ConsoleLine(const std::string& text) {
  if (engine::World::TryCurrent()) engine::Console::Current().Write(engine::Channel::Plain, text);
}
void ConsoleError(const std::string& text) {
  if (engine::World::TryCurrent()) engine::Console::Current().Write(engine::Channel::Error, text);
}

ISoundEngine& EngineOf() { return AudioManager::Engine(); }

void LoadFailed(const std::string& name, int32_t result) {
  if (AudioManager::EngineUp())
    Logger::LogWarning("VelmoEngine: Bank " + name + " failed to load (" + std::to_string(result) + ")");
}

std::shared_ptr<BankTable> Table() { return SoundLayer::Get().banks; }

// Widens before multiplying: 4194304 KB times 1024 is 4294967296, which would overflow 32 bits.
int64_t Bytes(int32_t kb) { return static_cast<int64_t>(kb) * 1024; }

}  // namespace

// ---- AudioController ----

std::string AudioController::DefaultBasePath() {
  return (fs::path("Audio") / "GeneratedSoundBanks").string();
}

AudioController& AudioController::Instance() { return SoundLayer::Get().controller; }

// Without a current world the base stays empty and the result is just the relative decoded-bank
// folder.
std::string AudioController::GetDecodedBankFullPath() {
  fs::path base;
  if (engine::World* w = engine::World::TryCurrent()) base = w->app().persistentDataPath;
  return (base / GetDecodedBankFolder()).string();
}

// Can be called again: the logging flag is applied every time, but once the engine is up the
// paths, language and pool sizes of a later call are ignored. Each early return after a failed
// step terminates the engine first, so callers find it either fully set up or down.
void AudioController::Init(const AudioManager& manager) {
  ISoundEngine& e = EngineOf();
  engineLogging = manager.engineLogging;
  e.SetLogForwarding(engineLogging);
  if (e.IsInitialized()) return;
  ConsoleLine("VelmoEngine: Initialize sound engine ...");
  basePath = manager.basePath;
  language = manager.language;

  SoundEngineSettings s;
  s.maxMemoryPools = 20;
  s.streamingPoolBytes = Bytes(manager.streamingPoolSize);
  Logger::Log("streamingPoolSize " + std::to_string(manager.streamingPoolSize));
  s.defaultPoolBytes = Bytes(manager.defaultPoolSize);
  s.monitorPoolBytes = Bytes(manager.monitorPoolSize);
  s.monitorQueuePoolBytes = Bytes(manager.monitorQueuePoolSize);
  Logger::Log("defaultPoolSize " + std::to_string(manager.defaultPoolSize) + ", monitorPoolSize " +
              std::to_string(manager.monitorPoolSize) + ", monitorQueuePoolSize " +
              std::to_string(manager.monitorQueuePoolSize));
  s.lowerPoolBytes = Bytes(manager.lowerPoolSize);
  s.memoryCutoffThreshold = manager.memoryCutoffThreshold;
  Logger::LogFormat("lowerPoolSize {0}, memoryCutoffThreshold {1}",
                    {engine::Value(manager.lowerPoolSize), engine::Value(manager.memoryCutoffThreshold)});
  s.spatialAudioPoolBytes = Bytes(manager.spatialAudioPoolSize);
  s.maxSoundPropagationDepth = manager.maxSoundPropagationDepth;
  s.diffractionFlags = manager.diffractionFlags;
  Logger::Log("spatialAudioPoolSize " + std::to_string(manager.spatialAudioPoolSize) + ", maxSoundPropagationDepth " +
              std::to_string(manager.maxSoundPropagationDepth) + ", diffractionFlags " +
              std::to_string(manager.diffractionFlags));
  if (engine::World* w = engine::World::TryCurrent()) s.gameName = w->app().identifier;
  Logger::Log("preparePoolSize " + std::to_string(manager.preparePoolSize));
  s.preparePoolBytes = Bytes(manager.preparePoolSize);

  if (e.Init(s) != Success || !e.IsInitialized()) {
    ConsoleError("VelmoEngine: Failed to initialize the sound engine. Abort.");
    e.Term();
    return;
  }
  const std::string bankFolder = AudioPathGetter::GetSoundbankBasePath();
  if (bankFolder.empty()) {
    ConsoleError("VelmoEngine: Couldn't find soundbanks base path. Terminate sound engine.");
    e.Term();
    return;
  }
  std::vector<std::string> locations;
  const AppConfig* config = AppConfig::Instance();
  if (config && config->UseOBB) locations.push_back(SDKProxyManager::Get("ObbPath"));
  if (engine::World* w = engine::World::TryCurrent()) locations.push_back(w->app().dataPath.string());
  for (const std::string& path : locations) {
    Logger::Log("[Sound] bank search path " + path + " " + bankFolder);
    // A failure here shuts the engine down again, whereas the result for the downloaded packages
    // further down is ignored and Init still finishes.
    if (!AudioManager::AddBasePath(path, bankFolder, false)) {
      e.Term();
      return;
    }
  }
  e.SetCurrentLanguage(language);
  // Starts from an empty table: a handle left from an earlier run would make LoadBank count it up
  // instead of loading the bank into the new engine.
  AudioBankLoader::Reset();
  ConsoleLine("VelmoEngine: Sound engine initialized.");
  std::vector<std::string> packages;
  if (SoundLayer::Get().downloadedPackages) {
    packages = SoundLayer::Get().downloadedPackages();
  } else {
    for (const auto& pkg : UpdateManager::respkgs())
      if (pkg) packages.push_back(pkg->Path);
  }
  for (const std::string& path : packages) {
    std::error_code ec;
    // The error_code overload makes an unreadable path count as absent instead of throwing.
    if (path.empty() || !fs::exists(path, ec)) continue;
    Logger::Log("[Sound] bank search path " + path + " " + AudioPathGetter::GetFindPath());
    AudioManager::AddBasePath(path, AudioPathGetter::GetFindPath(), true);
  }
}

// Completions go first, so a bank that finished loading is already marked loaded when its queued
// unload runs, and an unload requested from a load callback is still carried out in the same call.
void AudioController::EndOfFrame() {
  AudioBankLoader::DispatchCompletions();
  AudioBankLoader::DoUnloadBanks();
  EngineOf().RenderAudio();
}

// Sounds stop before their banks are cleared, and RenderAudio runs before Term while the engine
// can still process those requests. The table is emptied last, since its handles describe banks
// that are gone.
void AudioController::Terminate() {
  ISoundEngine& e = EngineOf();
  if (!e.IsInitialized()) return;
  e.StopAll(INVALID_SCENEOBJECT_ID);
  e.ClearBanks();
  e.RenderAudio();
  e.Term();
  AudioBankLoader::Reset();
}

void AudioController::ActivateAudio(bool activate) {
  ISoundEngine& e = EngineOf();
  if (!e.IsInitialized()) return;
  if (activate)
    e.WakeUp();
  else
    e.Suspend();
  e.RenderAudio();
}

// ---- Bank handles ----

int32_t BankTable::BankHandle::DoLoadBank(ISoundEngine& engine, const std::shared_ptr<BankTable>&,
                                          const std::shared_ptr<BankHandle>&) {
  int32_t r = engine.LoadBank(bankName, m_BankID);
  // An already loaded bank counts as loaded too, so that a later UnloadBank reaches the engine.
  loaded = r == Success || r == BankAlreadyLoaded;
  return r;
}
void BankTable::BankHandle::UnloadBank(ISoundEngine& engine) {
  if (!loaded) {
    // Still loading: the completion unloads it.
    unloadWhenLoaded = true;
    return;
  }
  // Cleared before the engine call, so a repeated call cannot unload the same bank twice.
  loaded = false;
  engine.UnloadBank(m_BankID);
}

// The return value tells only whether the load was accepted. The outcome arrives in the
// completion, and `loaded` stays false until DispatchCompletions handles it.
int32_t BankTable::AsyncBankHandle::DoLoadBank(ISoundEngine& engine, const std::shared_ptr<BankTable>& table,
                                               const std::shared_ptr<BankHandle>& self) {
  std::weak_ptr<BankTable> weakTable = table;
  // The completion keeps the handle: one released while loading still has its unload to do.
  std::shared_ptr<BankHandle> handle = self;
  // The completion only queues: callbacks run on the main thread (DispatchCompletions).
  return engine.LoadBankAsync(bankName, [weakTable, handle](uint32_t id, int32_t result, uint32_t pool) {
    auto t = weakTable.lock();
    // The table is held weakly, so a completion that outlives it is dropped.
    if (!t) return;
    std::lock_guard lock(t->m_Mutex);
    t->completions.push_back({handle, id, result, pool});
  });
}

// Decides whether the bank must be decoded. It looks for an earlier decoded copy in the language
// folder, then in the root, and leaves decodedBankPath at the folder that matched, or at the root
// if none did. A missing copy or an unreadable timestamp keeps decodeBank true.
BankTable::DecodableBankHandle::DecodableBankHandle(std::string name, bool save) : saveDecodedBank(save) {
  bankName = std::move(name);
  decodeBank = true;
  const std::string file = bankName + ".bnk";
  const fs::path root = AudioController::GetDecodedBankFullPath();
  std::error_code ec;
  fs::path found;
  for (const fs::path& folder : {root / AudioManager::GetCurrentLanguage(), root}) {
    decodedBankPath = folder.string();
    if (fs::exists(folder / file, ec)) {
      found = folder / file;
      break;
    }
  }
  if (found.empty()) return;
  const fs::path packaged = fs::path(AudioPathGetter::GetSoundbankBasePath()) / file;
  auto decodedTime = fs::last_write_time(found, ec);
  if (ec) return;
  auto packagedTime = fs::last_write_time(packaged, ec);
  if (ec) return;
  // The copy is reused only if strictly newer than the packaged bank: decoded at 10:05 against
  // packaged at 10:00 is reused, while equal times decode again.
  decodeBank = decodedTime <= packagedTime;
}

// A reusable copy is loaded by pointing the engine's base path at its folder for one call.
int32_t BankTable::DecodableBankHandle::DoLoadBank(ISoundEngine& engine, const std::shared_ptr<BankTable>&,
                                                   const std::shared_ptr<BankHandle>&) {
  int32_t r;
  if (decodeBank) {
    r = engine.LoadAndDecodeBank(bankName, saveDecodedBank, m_BankID);
  } else {
    if (!decodedBankPath.empty()) {
      r = engine.SetBasePath(decodedBankPath);
      if (r != Success) return r;
    }
    r = engine.LoadBank(bankName, m_BankID);
    // Put back whatever LoadBank returned, or later banks would be looked up in the decoded
    // folder.
    engine.SetBasePath(AudioPathGetter::GetSoundbankBasePath());
  }
  loaded = r == Success || r == BankAlreadyLoaded;
  return r;
}

// Does nothing if the bank is not loaded: this type loads synchronously, so no completion would
// come to pick up a deferred unload. A bank decoded without saving takes the prepared-bank call;
// one saved or read from a decoded copy takes the normal one.
void BankTable::DecodableBankHandle::UnloadBank(ISoundEngine& engine) {
  if (!loaded) return;
  loaded = false;
  if (!decodeBank || saveDecodedBank)
    engine.UnloadBank(m_BankID);
  else
    engine.UnloadPreparedBank(m_BankID);
}

// ---- AudioBankLoader ----

namespace {
// Tells the caller whether it has to load: only New needs an engine call, the other two reuse a
// handle that already had one.
enum class Take { Counted, Revived, New };

// Under the lock: one more reference of `name`, reviving a handle whose unload is still queued.
Take Reference(BankTable& t, const std::string& name, const std::shared_ptr<BankTable::BankHandle>& fresh) {
  if (auto it = t.m_BankHandles.find(name); it != t.m_BankHandles.end()) {
    ++it->second->RefCount;
    return Take::Counted;
  }
  // A queued handle has not been unloaded yet, so taking it off the queue saves an unload and a
  // reload. For example, two loads and two unloads leave it queued at 0, and a third load before
  // the queue is drained brings it back with a count of 1.
  auto queued = std::find_if(t.BanksToUnload.begin(), t.BanksToUnload.end(),
                             [&](const auto& h) { return h->bankName == name; });
  if (queued != t.BanksToUnload.end()) {
    auto handle = *queued;
    t.BanksToUnload.erase(queued);
    handle->RefCount = 1;
    t.m_BankHandles.emplace(name, handle);
    return Take::Revived;
  }
  fresh->RefCount = 1;
  t.m_BankHandles.emplace(name, fresh);
  return Take::New;
}

// Compares the handle as well as the name. The failed load may have been released and the name
// taken by a newer handle in the meantime, and that entry must stay.
void Forget(BankTable& t, const std::shared_ptr<BankTable::BankHandle>& handle) {
  auto it = t.m_BankHandles.find(handle->bankName);
  if (it != t.m_BankHandles.end() && it->second == handle) t.m_BankHandles.erase(it);
}
}  // namespace

// The handle is built before the lock is taken, which keeps the file checks of a decodable handle
// outside it. If the name is already known, the new handle is discarded and the decode options of
// this call have no effect. A failed load removes the entry together with any references counted
// meanwhile, so the next LoadBank tries again.
void AudioBankLoader::LoadBank(const std::string& name, bool decodeBank, bool saveDecodedBank) {
  auto table = Table();
  std::shared_ptr<BankTable::BankHandle> fresh;
  if (decodeBank)
    fresh = std::make_shared<BankTable::DecodableBankHandle>(name, saveDecodedBank);
  else
    fresh = std::make_shared<BankTable::BankHandle>();
  fresh->bankName = name;
  {
    std::lock_guard lock(table->m_Mutex);
    if (Reference(*table, name, fresh) != Take::New) return;
  }
  // Only the engine call runs outside the lock.
  int32_t r = fresh->DoLoadBank(EngineOf(), table, fresh);
  if (r == Success || r == BankAlreadyLoaded) {
    Logger::Log("[Sound] bank " + name + " loaded");
    return;
  }
  LoadFailed(name, r);
  std::lock_guard lock(table->m_Mutex);
  Forget(*table, fresh);
}

// The callback is stored in the new handle, so it belongs to the call that starts the load.
void AudioBankLoader::LoadBankAsync(const std::string& name, std::function<void(uint32_t, int32_t, uint32_t)> callback) {
  auto table = Table();
  auto fresh = std::make_shared<BankTable::AsyncBankHandle>();
  fresh->bankName = name;
  fresh->bankCallback = std::move(callback);
  {
    std::lock_guard lock(table->m_Mutex);
    if (Reference(*table, name, fresh) != Take::New) return;
  }
  int32_t r = fresh->DoLoadBank(EngineOf(), table, fresh);
  if (r != Success) {
    LoadFailed(name, r);
    std::lock_guard lock(table->m_Mutex);
    Forget(*table, fresh);
  }
}

// Takes the whole batch under the lock, records the results, then releases the lock before
// unloading and calling back. Callbacks may therefore load or unload banks, which locks the same
// mutex.
void AudioBankLoader::DispatchCompletions() {
  auto table = Table();
  std::vector<BankTable::Completion> ready;
  {
    std::lock_guard lock(table->m_Mutex);
    ready.swap(table->completions);
    // Results of the whole batch are recorded before the first callback runs, so a callback
    // already sees a failed bank as forgotten.
    for (auto& c : ready) {
      c.handle->m_BankID = c.bankId;
      if (c.result == Success) {
        c.handle->loaded = true;
      } else {
        LoadFailed(c.handle->bankName, c.result);
        Forget(*table, c.handle);
      }
    }
  }
  for (auto& c : ready) {
    if (c.result == Success) Logger::Log("[Sound] bank " + c.handle->bankName + " loaded");
    // The bank was released while loading, and DoUnloadBanks could only leave this flag. A failed
    // load has nothing to unload, hence the check of `loaded`.
    if (c.handle->unloadWhenLoaded && c.handle->loaded) {
      c.handle->unloadWhenLoaded = false;
      c.handle->UnloadBank(EngineOf());
      Logger::Log("[Sound] bank " + c.handle->bankName + " unloaded");
    }
    // Completions hold the base handle type, and the callback exists only in the async one. It is
    // also called for failed loads, with the engine's result code.
    if (auto* async = dynamic_cast<BankTable::AsyncBankHandle*>(c.handle.get()); async && async->bankCallback)
      async->bankCallback(c.bankId, c.result, c.poolId);
  }
}

// Drops one reference and ignores unknown names. The last one only moves the handle to the unload
// queue; the engine is called later from DoUnloadBanks, which leaves LoadBank time to revive it.
void AudioBankLoader::UnloadBank(const std::string& name) {
  auto table = Table();
  std::lock_guard lock(table->m_Mutex);
  auto it = table->m_BankHandles.find(name);
  if (it == table->m_BankHandles.end()) return;
  auto handle = it->second;
  if (--handle->RefCount > 0) return;
  handle->RefCount = 0;
  table->BanksToUnload.push_back(handle);
  table->m_BankHandles.erase(it);
}

void AudioBankLoader::DoUnloadBanks() {
  auto table = Table();
  std::vector<std::shared_ptr<BankTable::BankHandle>> queued;
  {
    std::lock_guard lock(table->m_Mutex);
    // Swapping leaves an empty queue behind and lets the engine calls run without the lock.
    queued.swap(table->BanksToUnload);
  }
  for (auto& h : queued) {
    h->UnloadBank(EngineOf());
    // A handle still loading has just set this flag; DispatchCompletions logs its unload when it
    // happens.
    if (!h->unloadWhenLoaded) Logger::Log("[Sound] bank " + h->bankName + " unloaded");
  }
}

// Forgets all handles without unloading them in the engine, so it fits only where the engine's
// banks are cleared or it has just started.
void AudioBankLoader::Reset() {
  auto table = Table();
  std::lock_guard lock(table->m_Mutex);
  table->m_BankHandles.clear();
  table->BanksToUnload.clear();
  table->completions.clear();
}

// A bank waiting in the unload queue already counts as 0, because UnloadBank takes it out of the
// map.
int32_t AudioBankLoader::RefCount(const std::string& name) {
  auto table = Table();
  std::lock_guard lock(table->m_Mutex);
  auto it = table->m_BankHandles.find(name);
  return it == table->m_BankHandles.end() ? 0 : it->second->RefCount;
}

size_t AudioBankLoader::QueuedUnloads() {
  auto table = Table();
  std::lock_guard lock(table->m_Mutex);
  return table->BanksToUnload.size();
}

// ---- Paths ----

std::string AudioPathGetter::GetFullSoundBankPath() {
  std::string path = AudioController::Instance().basePath;
  FixSlashes(path);
  return path;
}

// An empty result means the banks were not found; Init gives up on it.
std::string AudioPathGetter::GetSoundbankBasePath() {
  std::string path = GetPlatformBasePath();
  if (path.empty()) {
    ConsoleLine("VelmoEngine: Looking for SoundBanks in " + path);
    ConsoleError("VelmoEngine: Could not locate the SoundBanks. Did you make sure to copy them to the RawAssets folder?");
  }
  return path;
}

void AudioPathGetter::FixSlashes(std::string& path) {
  const char sep = static_cast<char>(fs::path::preferred_separator);
  FixSlashes(path, sep, sep == '\\' ? '/' : '\\', true);
}

// Trims blanks, unifies separators and optionally ends the path with one. With '/' as separator, "
// Audio\Banks " becomes "Audio/Banks/".
void AudioPathGetter::FixSlashes(std::string& path, char separatorChar, char badChar, bool addTrailingSlash) {
  if (path.empty()) return;
  // The cast matters: std::isspace is undefined for negative char values, which UTF-8 bytes can
  // produce.
  auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  size_t b = 0, e = path.size();
  while (b < e && blank(path[b])) ++b;
  while (e > b && blank(path[e - 1])) --e;
  path = path.substr(b, e - b);
  // Blanks only: no path, rather than the root folder.
  if (path.empty()) return;
  std::replace(path.begin(), path.end(), badChar, separatorChar);
  // Only leading backslashes go, so a path that starts with '/' stays absolute when '/' is the
  // separator.
  size_t lead = 0;
  while (lead < path.size() && path[lead] == '\\') ++lead;
  path.erase(0, lead);
  if (addTrailingSlash && (path.empty() || path.back() != separatorChar)) path.push_back(separatorChar);
}

// ---- Name ids ----

namespace AudioUtilities {
uint32_t ShortIDGenerator::Compute(std::string_view name) { return Compute(name, HashSize()); }

// Multiplies before the XOR, as FNV-1 does; swapping the two steps would change every id. Names
// that differ only in ASCII case get the same id.
uint32_t ShortIDGenerator::Compute(std::string_view name, uint8_t hashSize) {
  uint32_t hash = s_offsetBasis32;
  for (char c : name) {
    // Lower-casing touches ASCII only, so the UTF-8 bytes stay as they are.
    unsigned char b = static_cast<unsigned char>(c);
    if (b >= 'A' && b <= 'Z') b = static_cast<unsigned char>(b - 'A' + 'a');
    hash = hash * s_prime32;
    hash ^= b;
  }
  const uint32_t width = hashSize % 32u;
  // Sizes of 0 and of 32 or more return the full hash, which also keeps the shift below at less
  // than 32 bits, where it is defined.
  if (hashSize >= 32 || width == 0) return hash;
  const uint32_t mask = (uint32_t{1} << width) - 1;
  // Folds the upper bits into the lower ones instead of dropping them. With size 16, 0x12345678
  // gives 0x1234 ^ 0x5678 = 0x444C.
  return (hash >> hashSize) ^ (hash & mask);
}

// Without a sound layer the answer is 32, which Compute treats as no folding.
uint8_t ShortIDGenerator::HashSize() {
  SoundLayer* layer = SoundLayer::Find();
  return layer ? layer->hashSize : 32;
}
void ShortIDGenerator::SetHashSize(uint8_t value) { SoundLayer::Get().hashSize = value; }
}  // namespace AudioUtilities

}  // namespace Tolvane::Audio
