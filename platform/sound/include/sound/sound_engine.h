#pragma once
// The native sound engine's call set as a port. The client has no sound device: what would be
// heard is whatever the installed engine makes of these calls (a call log for the fake one).
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Tolvane::Audio {

// Result codes of the engine's calls.
enum SoundResult : int32_t {
  Success = 1,
  Fail = 2,
  PartialSuccess = 3,
  NotImplemented = 4,
  IDNotFound = 15,
  InvalidParameter = 31,
  BankAlreadyLoaded = 54,
  FileNotFound = 66,
  NotInitialized = 102,
};

struct SoundVector {
  float x = 0, y = 0, z = 0;
};

// One pose of an emitter or listener.
struct SoundTransform {
  SoundVector position;
  SoundVector forward{0, 0, 1};
  SoundVector up{0, 1, 0};
};

// What the start-up passes to the engine; pool sizes in bytes.
struct SoundEngineSettings {
  int32_t maxMemoryPools = 20;
  int64_t streamingPoolBytes = 0;
  int64_t defaultPoolBytes = 0;
  int64_t lowerPoolBytes = 0;
  float memoryCutoffThreshold = 0;
  int64_t monitorPoolBytes = 0;
  int64_t monitorQueuePoolBytes = 0;
  int64_t spatialAudioPoolBytes = 0;
  uint32_t maxSoundPropagationDepth = 0;
  uint32_t diffractionFlags = 0;
  int64_t preparePoolBytes = 0;
  std::string gameName;
};

struct ExternalSource {
  std::string file;
  uint32_t cookie = 0;
  uint32_t codec = 0;
};

// Action on a playing event.
enum class EventAction : int32_t { Stop = 0, Pause = 1, Resume = 2 };

class ISoundEngine {
 public:
  // Delivered on whichever thread the engine finishes the load on.
  using BankLoadDone = std::function<void(uint32_t bankId, int32_t result, uint32_t poolId)>;

  virtual ~ISoundEngine() = default;

  // Start-up and shut-down.
  virtual int32_t Init(const SoundEngineSettings&) {
    initialized_ = true;
    return Success;
  }
  virtual bool IsInitialized() const { return initialized_; }
  virtual void Term() { initialized_ = false; }
  virtual void SetLogForwarding(bool) {}
  virtual int32_t AddBasePath(std::string_view /*path*/, std::string_view /*bankFolder*/, bool /*append*/) {
    return Success;
  }
  virtual int32_t SetBasePath(std::string_view) { return Success; }
  virtual int32_t SetCurrentLanguage(std::string_view) { return Success; }
  virtual void RenderAudio() {}
  virtual int32_t Suspend() { return Success; }
  virtual int32_t WakeUp() { return Success; }

  // Banks.
  virtual int32_t LoadBank(std::string_view /*name*/, uint32_t& bankId) {
    bankId = ++nextBankId_;
    return Success;
  }
  virtual int32_t LoadBankAsync(std::string_view name, BankLoadDone done) {
    uint32_t id = 0;
    int32_t r = LoadBank(name, id);
    if (done) done(id, r, 0);
    return Success;
  }
  virtual int32_t LoadAndDecodeBank(std::string_view name, bool /*save*/, uint32_t& bankId) {
    return LoadBank(name, bankId);
  }
  virtual int32_t UnloadBank(uint32_t /*bankId*/) { return Success; }
  virtual int32_t UnloadPreparedBank(uint32_t bankId) { return UnloadBank(bankId); }
  virtual int32_t ClearBanks() { return Success; }
  virtual int32_t PrepareEvents(bool /*load*/, const std::vector<uint32_t>& /*eventIds*/) { return Success; }
  virtual int32_t ClearPreparedEvents() { return Success; }

  // Objects and listeners.
  virtual void RegisterSceneObj(uint64_t objectId) = 0;
  virtual int32_t RegisterSceneObjNamed(uint64_t objectId, std::string_view /*name*/) {
    RegisterSceneObj(objectId);
    return Success;
  }
  virtual int32_t UnregisterSceneObj(uint64_t) { return Success; }
  virtual int32_t UnregisterAllSceneObj() { return Success; }
  virtual int32_t SetObjectPosition(uint64_t, const SoundTransform&) { return Success; }
  // type 1: several sources; 2: several directions of one source.
  virtual int32_t SetMultiplePositions(uint64_t, const std::vector<SoundTransform>&, int32_t /*type*/) {
    return Success;
  }
  virtual int32_t AddDefaultListener(uint64_t) { return Success; }
  virtual int32_t RemoveDefaultListener(uint64_t) { return Success; }
  virtual int32_t SetObjectObstructionAndOcclusion(uint64_t, uint64_t /*listener*/, float, float) {
    return Success;
  }

  // Events. The playing id; 0 on failure.
  virtual uint32_t PostEvent(uint32_t eventId, uint64_t objectId) = 0;
  virtual uint32_t PostExternal(uint32_t eventId, uint64_t /*objectId*/, std::string_view /*file*/,
                                uint32_t /*cookie*/, uint32_t /*codec*/) {
    return eventId;
  }
  virtual void StopAll(uint64_t objectId) = 0;
  // Stops one event on the object, fading over `transitionMs` with `curve`.
  virtual void StopEvent(uint32_t /*eventId*/, uint64_t /*objectId*/, int32_t /*transitionMs*/, int32_t /*curve*/) {}
  virtual int32_t ExecuteActionOnEvent(uint32_t eventId, EventAction action, uint64_t objectId, int32_t transitionMs,
                                       int32_t curve) {
    if (action == EventAction::Stop) StopEvent(eventId, objectId, transitionMs, curve);
    return Success;
  }

  // Game parameters, switches and states. valueKind: 1 global, 2 object.
  virtual int32_t SetRTPCValue(uint32_t, float, uint64_t) { return Success; }
  virtual int32_t GetRTPCValue(uint32_t, uint64_t, uint32_t /*playingId*/, float& value, int32_t& /*valueKind*/) {
    value = 0;
    return Success;
  }
  virtual int32_t ResetRTPCValue(uint32_t, uint64_t) { return Success; }
  virtual int32_t SetSwitch(uint32_t, uint32_t, uint64_t) { return Success; }
  virtual int32_t GetSwitch(uint32_t, uint64_t, uint32_t& state) {
    state = 0;
    return Success;
  }
  virtual int32_t SetState(uint32_t, uint32_t) { return Success; }
  virtual int32_t GetState(uint32_t, uint32_t& state) {
    state = 0;
    return Success;
  }

 protected:
  bool initialized_ = false;
  uint32_t nextBankId_ = 0;
};

// What runs when nothing else is installed: accepts everything and plays nothing.
class SilentSoundEngine final : public ISoundEngine {
 public:
  void RegisterSceneObj(uint64_t) override {}
  uint32_t PostEvent(uint32_t eventId, uint64_t) override { return eventId == 0 ? 0 : ++nextPlayingId_; }
  void StopAll(uint64_t) override {}
  void StopEvent(uint32_t, uint64_t, int32_t, int32_t) override {}
  uint32_t PostExternal(uint32_t eventId, uint64_t, std::string_view, uint32_t, uint32_t) override {
    return eventId == 0 ? 0 : ++nextPlayingId_;
  }

 private:
  uint32_t nextPlayingId_ = 0;
};

// Writes down the object and event calls, one line each ("post 123 on 9223372036854775809");
// for tests that look at what a caller played. Safe from any thread.
class RecordingSoundEngine final : public ISoundEngine {
 public:
  void RegisterSceneObj(uint64_t objectId) override;
  uint32_t PostEvent(uint32_t eventId, uint64_t objectId) override;
  void StopAll(uint64_t objectId) override;
  void StopEvent(uint32_t eventId, uint64_t objectId, int32_t transitionMs, int32_t curve) override;
  uint32_t PostExternal(uint32_t eventId, uint64_t objectId, std::string_view file, uint32_t cookie,
                        uint32_t codec) override;
  std::vector<std::string> calls() const;
  void Clear();

 private:
  void Add(std::string line);
  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
  uint32_t nextPlayingId_ = 0;
};

// The whole call set, logged in call order, one line per call ("load_bank Init.bnk -> 1").
// Every call's result can be set by its name; asynchronous bank loads wait until
// CompleteBankLoads, which any thread may call. Safe from any thread.
class FakeSoundEngine final : public ISoundEngine {
 public:
  // Lines also go to `sink` as they are written (the client's log), when set.
  void SetSink(std::function<void(const std::string&)> sink);
  // The result code of the call `op` ("init", "load_bank", "add_base_path", "post", ...) from
  // now on; for "post" and "external", 0 makes the playing id 0.
  void SetResult(std::string_view op, int32_t code);
  // As SetResult, for calls whose first argument is `name` only (a bank or a path).
  void SetResultFor(std::string_view op, std::string_view name, int32_t code);

  std::vector<std::string> calls() const;
  // The lines that start with `prefix`.
  std::vector<std::string> calls(std::string_view prefix) const;
  void Clear();
  // Completes every pending asynchronous bank load, in order; the number completed.
  size_t CompleteBankLoads();
  size_t pendingBankLoads() const;

  int32_t Init(const SoundEngineSettings& s) override;
  bool IsInitialized() const override;
  void Term() override;
  void SetLogForwarding(bool on) override;
  int32_t AddBasePath(std::string_view path, std::string_view bankFolder, bool append) override;
  int32_t SetBasePath(std::string_view path) override;
  int32_t SetCurrentLanguage(std::string_view language) override;
  void RenderAudio() override;
  int32_t Suspend() override;
  int32_t WakeUp() override;
  int32_t LoadBank(std::string_view name, uint32_t& bankId) override;
  int32_t LoadBankAsync(std::string_view name, BankLoadDone done) override;
  int32_t LoadAndDecodeBank(std::string_view name, bool save, uint32_t& bankId) override;
  int32_t UnloadBank(uint32_t bankId) override;
  int32_t UnloadPreparedBank(uint32_t bankId) override;
  int32_t ClearBanks() override;
  int32_t PrepareEvents(bool load, const std::vector<uint32_t>& eventIds) override;
  int32_t ClearPreparedEvents() override;
  void RegisterSceneObj(uint64_t objectId) override;
  int32_t RegisterSceneObjNamed(uint64_t objectId, std::string_view name) override;
  int32_t UnregisterSceneObj(uint64_t objectId) override;
  int32_t UnregisterAllSceneObj() override;
  int32_t SetObjectPosition(uint64_t objectId, const SoundTransform& t) override;
  int32_t SetMultiplePositions(uint64_t objectId, const std::vector<SoundTransform>& ts, int32_t type) override;
  int32_t AddDefaultListener(uint64_t id) override;
  int32_t RemoveDefaultListener(uint64_t id) override;
  int32_t SetObjectObstructionAndOcclusion(uint64_t objectId, uint64_t listener, float obstruction,
                                           float occlusion) override;
  uint32_t PostEvent(uint32_t eventId, uint64_t objectId) override;
  uint32_t PostExternal(uint32_t eventId, uint64_t objectId, std::string_view file, uint32_t cookie,
                        uint32_t codec) override;
  void StopAll(uint64_t objectId) override;
  void StopEvent(uint32_t eventId, uint64_t objectId, int32_t transitionMs, int32_t curve) override;
  int32_t ExecuteActionOnEvent(uint32_t eventId, EventAction action, uint64_t objectId, int32_t transitionMs,
                               int32_t curve) override;
  int32_t SetRTPCValue(uint32_t id, float value, uint64_t objectId) override;
  int32_t GetRTPCValue(uint32_t id, uint64_t objectId, uint32_t playingId, float& value, int32_t& kind) override;
  int32_t ResetRTPCValue(uint32_t id, uint64_t objectId) override;
  int32_t SetSwitch(uint32_t group, uint32_t state, uint64_t objectId) override;
  int32_t GetSwitch(uint32_t group, uint64_t objectId, uint32_t& state) override;
  int32_t SetState(uint32_t group, uint32_t state) override;
  int32_t GetState(uint32_t group, uint32_t& state) override;

  // Renders are counted, not logged: one a frame would drown the log.
  int renders() const;

 private:
  int32_t Result(std::string_view op, std::string_view name = {}) const;  // under mutex_
  int32_t Log(std::string line, int32_t result);                          // takes mutex_
  struct Pending {
    std::string name;
    uint32_t bankId;
    int32_t result;
    BankLoadDone done;
  };
  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
  std::vector<std::pair<std::string, int32_t>> results_;
  std::function<void(const std::string&)> sink_;
  std::vector<Pending> pending_;
  uint32_t nextPlayingId_ = 0;
  int renders_ = 0;
};

}  // namespace Tolvane::Audio
