#pragma once
// The patch updater: brings the downloaded resources up to date with the resource server in one
// pass. It reads the patch list (local copy or server), works out the chain of patches the
// installed version needs, has missing packages fetched, downloads missing or damaged patches with
// resume from the last byte on disk, verifies every patch with its CRC-32, records the installed
// version in the update cache, and hands the ordered list of verified archives to its listener.
//
// Settings and state belong to the client's resource services; main thread only. Step() runs the pass, the quick check and the
// package downloads; it is called once per frame by the updater's component on the hidden object
// "UpdateManager" (made by Initialize when a world exists; without one the owner calls it, as
// tests do). HttpClient::Pump() is not called here: the frame pumps it once. Every listener
// call happens inside Step() or inside HttpClient::Pump(); a listener may start, stop or reset the
// updater from inside any call.
//
// With a patch-signing key set, the patch list must come with a valid detached Ed25519 signature
// ("Patches.json.sig" beside it) or the pass fails closed; without one the list is taken as it
// comes and one warning is logged per pass. Every file operation stays under HomePath.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "resources/file_sandbox.h"
#include "resources/http_client.h"
#include "resources/package_updater.h"
#include "resources/patches_config.h"
#include "resources/res_pkg.h"

namespace Tolvane {

enum class UpdateError : int32_t { NetworkError = 0, FileWriteError = 1 };
const char* UpdateErrorName(UpdateError error);

// The quick check's answer.
using DelegateCheckPatches = std::function<void(bool hasUpdate, const std::string& message)>;

class IUpdateListener : public PackageUpdater::Listener {
 public:
  virtual void OnCheckPatches() = 0;
  virtual void OnCheckPatchesError(const std::string& error) = 0;
  virtual void OnUpdateLocalResVersion(int32_t version) = 0;
  virtual void OnUpdateMaxResVersion(int32_t version) = 0;
  // Before any download. The updater waits, checking once per frame, until the answer reads
  // true (a listener that runs a routine returns "that routine has ended"); an empty answer goes
  // on at once.
  virtual std::function<bool()> OnShouldStartDownload(int64_t packageBytes, int64_t patchBytes) = 0;
  virtual void OnPkgStartUpdate() = 0;
  virtual void OnPkgCompleteUpdate() = 0;
  virtual void OnNoPatch() = 0;
  virtual void OnPatchReceiveData(const std::string& patch, int64_t size) = 0;
  virtual void OnPatchDownloadStart(const std::string& patch, const std::string& url) = 0;
  virtual void OnPatchDownloadFromBreakPoint(const std::string& patch, int64_t startBytes) = 0;
  virtual void OnPatchDownloadProgress(const std::string& patch, int64_t curBytes, int64_t totalBytes,
                                       int64_t speed) = 0;
  virtual void OnPatchDownloadError(const std::string& patch, bool notifyUser, UpdateError error,
                                    const std::string& errorDesc) = 0;
  virtual void OnPatchDownloadFinish(const std::string& patch, int64_t size) = 0;
  virtual void OnPatchCrcInvalid(const std::string& patch, uint32_t crc) = 0;
  virtual void OnPatchCrcFinish(const std::string& patch) = 0;
  virtual void OnPatchUpdateSuccess(const std::vector<ResPkgPtr>& pathes) = 0;
  virtual void OnUpdateStop() = 0;
};

struct UpdateManagerImpl;

class UpdateManager {
 public:
  UpdateManager() = delete;

  static constexpr uint32_t LOW_SPEED_LIMIT = 10240;  // bytes per second
  static constexpr uint32_t LOW_SPEED_COUNT = 10;
  static constexpr int32_t kPatchListTimeoutSeconds = 30;
  static constexpr int32_t kPatchesCode = 3;  // failure-telemetry code of a patch-list failure

  // ---- settings ----
  // Set by the start-up before Initialize.
  struct Settings {
    IUpdateListener* UpdateListener = nullptr;
    // Keeps UpdateListener alive when the updater owns it (SetUpdateListener); else empty.
    std::shared_ptr<IUpdateListener> OwnedListener;
    std::string CDNVersion;  // sent as "?v=" with the list and every download
    std::string ResCDNUrl;   // base URL of patch downloads; the listener may switch it
    std::string PatchesUrl;  // base URL of the patch list
    std::string ResPath;     // placed between a base URL and the application version
    std::string HomePath;    // home of all downloads; every file operation stays under it
    std::vector<std::string> Domains;  // bases of all resource servers (packages)
    DelegateCheckPatches CheckPatchesDelegate;
    int32_t CheckPatchesTimeout = 10;  // seconds
    std::string Locale;
    std::string CacheJsonPath, PatchesJsonPath, PatchesPath, PackagesPath;
    // The application's version string; empty: the world's application version.
    std::string AppVersion;
    // Ed25519 public key (PEM or 64 hex digits) of the patch-list signer; empty: lists unverified.
    std::string PatchSigningKey;
    // Seams: the HTTP client (and with it the monotonic clock), the wall clock of the quick check,
    // the draw of a segment's first mirror, and the failure telemetry (url, code, text).
    std::shared_ptr<HttpClient> Client;
    std::function<int64_t()> UtcMillis;
    std::function<uint32_t()> MirrorRandom;
    std::function<void(const std::string&, int32_t, const std::string&)> FailureReporter;
  };
  static Settings& settings();

  // One client's updater: its settings and what Initialize made (the updater's own).
  struct State {
    State();
    ~State();  // stops what runs
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    Settings settings;
    std::unique_ptr<UpdateManagerImpl> impl;
  };

  // ---- operations ----
  // Creates the packages and patches directories, loads the update cache, makes the package updater.
  static void Initialize();
  // Hands the package download bases, the version and the listener to the package updater.
  static void UpdaterInitialize();
  static void UpdaterInitialize(std::string patchSigningKey);
  static void Deinitialize();
  // A listener the updater keeps, for the updater and its package updater at once; null: none.
  static void SetUpdateListener(std::shared_ptr<IUpdateListener> listener);
  static bool IsInitialized();

  // Stops whatever runs, tells OnCheckPatches and begins a pass.
  static void StartUpdate();
  // Stops whatever runs; LocalResVersion 0; the patches directory is deleted.
  static void Reset();
  // Stops whatever runs and tells OnUpdateStop.
  static void StopUpdate();
  // The quick check: has the server published another MaxVersion? Runs beside a pass.
  static void CheckPatches();

  static PackagePtr GetPackageInfo(const std::string& pkgName);
  static bool DownloadPackage(const std::string& pkgName);
  static bool DownloadPackage(const PackagePtr& pkg);

  // Once per frame.
  static void Step();

  // ---- state ----
  // The verified archives of the last successful pass, in mount order.
  static const std::vector<ResPkgPtr>& respkgs();
  static const UpdateCacheDataConfig& Data();
  static const PatchesConfig* PatchConfig();
  static const std::vector<PatchPtr>& PatchList();
  static const std::string& PatchesError();
  static bool PassRunning();
  static PackageUpdater* GetPackageUpdater();
  static const FileSandbox& Sandbox();

  // Derived addresses.
  static std::string ResourceDirectory();  // ResPath + AppVersion + "/" + Locale
  static std::string PatchesListUrl();
  static std::string PatchUrl(const std::string& name);

  // The hidden object went (a restart, or the world's end): everything stops.
  static void ComponentDestroyed(const void* component);

 private:
  friend struct UpdatePass;
  friend struct UpdateCheck;
  static void StopAll();
};

}  // namespace Tolvane
