#pragma once
// Sound-engine start-up, the bank references and their search paths, and name ids.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "sound/sound_engine.h"

namespace Tolvane::Audio {

class AudioManager;
struct SoundLayer;

class AudioController {
 public:
  static constexpr const char* s_Language = "English(US)";
  static constexpr int32_t s_DefaultPoolSize = 2048;  // KB, as all sizes here
  static constexpr int32_t s_LowerPoolSize = 2048;
  static constexpr int32_t s_StreamingPoolSize = 100;
  static constexpr int32_t s_PreparePoolSize = 5120;
  static constexpr float s_MemoryCutoffThreshold = 0.95f;
  static constexpr int32_t s_MonitorPoolSize = 128;
  static constexpr int32_t s_MonitorQueuePoolSize = 64;
  static constexpr int32_t s_CallbackManagerBufferSize = 4;
  static constexpr bool s_EngineLogging = true;
  static constexpr int32_t s_SpatialAudioPoolSize = 1024;
  // "Audio" and "GeneratedSoundBanks" joined by the directory separator.
  static std::string DefaultBasePath();

  std::string basePath = DefaultBasePath();
  std::string language = s_Language;
  bool engineLogging = s_EngineLogging;

  // The live world's controller.
  static AudioController& Instance();
  // Starts the engine with the manager's settings; see IsEngineUp afterwards.
  void Init(const AudioManager& manager);
  void EndOfFrame();
  void Terminate();
  void OnPause(bool paused) { ActivateAudio(!paused); }
  void OnFocus(bool focused) { ActivateAudio(focused); }
  void ActivateAudio(bool activate);
  static std::string GetDecodedBankFolder() { return "DecodedBanks"; }
  static std::string GetDecodedBankFullPath();
};

// The referenced banks of one world. Locked: loads and completions may come from any thread.
struct BankTable {
  struct BankHandle {
    virtual ~BankHandle() = default;
    std::string bankName;
    uint32_t m_BankID = 0;
    int32_t RefCount = 0;
    bool loaded = false;        // the engine has the bank (an async load has completed)
    bool unloadWhenLoaded = false;
    virtual int32_t DoLoadBank(ISoundEngine& engine, const std::shared_ptr<BankTable>& table,
                               const std::shared_ptr<BankHandle>& self);
    virtual void UnloadBank(ISoundEngine& engine);
  };
  struct AsyncBankHandle final : BankHandle {
    // (bank id, result, memory pool id); on the main thread.
    std::function<void(uint32_t, int32_t, uint32_t)> bankCallback;
    int32_t DoLoadBank(ISoundEngine& engine, const std::shared_ptr<BankTable>& table,
                       const std::shared_ptr<BankHandle>& self) override;
  };
  struct DecodableBankHandle final : BankHandle {
    DecodableBankHandle(std::string name, bool save);
    bool decodeBank = true;
    std::string decodedBankPath;
    bool saveDecodedBank = false;
    int32_t DoLoadBank(ISoundEngine& engine, const std::shared_ptr<BankTable>& table,
                       const std::shared_ptr<BankHandle>& self) override;
    void UnloadBank(ISoundEngine& engine) override;
  };
  struct Completion {
    std::shared_ptr<BankHandle> handle;
    uint32_t bankId;
    int32_t result;
    uint32_t poolId;
  };

  std::mutex m_Mutex;
  std::unordered_map<std::string, std::shared_ptr<BankHandle>> m_BankHandles;
  std::vector<std::shared_ptr<BankHandle>> BanksToUnload;
  std::vector<Completion> completions;  // from the engine, for the main thread
};

class AudioBankLoader {
 public:
  AudioBankLoader() = delete;
  static void LoadBank(const std::string& name, bool decodeBank = false, bool saveDecodedBank = false);
  static void LoadBankAsync(const std::string& name, std::function<void(uint32_t, int32_t, uint32_t)> callback);
  static void UnloadBank(const std::string& name);
  // Runs the completions the engine delivered since the last call (main thread).
  static void DispatchCompletions();
  static void DoUnloadBanks();
  static void Reset();
  // The references of `name` (0 when it has no handle).
  static int32_t RefCount(const std::string& name);
  static size_t QueuedUnloads();
};

class AudioPathGetter {
 public:
  AudioPathGetter() = delete;
  static std::string GetPlatformName() { return "Android"; }
  static std::string GetFullSoundBankPath();
  static std::string GetFindPath() { return GetFullSoundBankPath(); }
  static std::string GetPlatformBasePath() { return GetFullSoundBankPath(); }
  static std::string GetSoundbankBasePath();
  static void FixSlashes(std::string& path);
  static void FixSlashes(std::string& path, char separatorChar, char badChar, bool addTrailingSlash);
};

namespace AudioUtilities {
class ShortIDGenerator {
 public:
  ShortIDGenerator() = delete;
  static constexpr uint32_t s_prime32 = 16777619u;
  static constexpr uint32_t s_offsetBasis32 = 2166136261u;
  // The id of `name` at the current width (32 bits unless set).
  static uint32_t Compute(std::string_view name);
  // The id of `name` at `hashSize` bits: lower-cased, FNV-1 over its bytes, folded.
  static uint32_t Compute(std::string_view name, uint8_t hashSize);
  static uint8_t HashSize();
  static void SetHashSize(uint8_t value);
};
}  // namespace AudioUtilities

}  // namespace Tolvane::Audio
