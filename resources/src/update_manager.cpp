/*
 * Runs a resource update in steps that each do a little work per frame and never wait for the
 * network. A pass gets the patch list, checks its signature if a key is set, works out the patch
 * chain, asks the listener whether to start, then fetches packages and, one by one, patches. State
 * lives per world in ResourceServices, and Initialize must run before a pass can start. Step
 * advances the package updater, then the pass, then the quick check. Listener callbacks may stop
 * or replace the running pass, so code after a callback first finds out whether it was cancelled.
 */
#include "resources/update_manager.h"

#include <chrono>
#include <limits>

#include "core/logger.h"
#include "core/singleton.h"
#include "core/world_owned.h"
#include "engine/format.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "patch_signature.h"
#include "sliced_crc.h"
#include "download_faults.h"
#include "update_manager_component.h"
#include "resources/resource_services.h"
#include "resources/transfer_speed.h"
#include "resources/web_request.h"

namespace Tolvane {

// The switch has no default, so a compiler can warn when an enumerator is added; a value outside
// the enum falls through to "Unknown".
const char* UpdateErrorName(UpdateError error) {
  switch (error) {
    case UpdateError::NetworkError: return "NetworkError";
    case UpdateError::FileWriteError: return "FileWriteError";
  }
  return "Unknown";
}

struct UpdatePass;
struct UpdateCheck;

// The pass and the check are shared pointers because a callback may replace them while they run;
// whoever steps them holds a copy of its own.
struct UpdateManagerImpl {
  bool initialized = false;
  FileSandbox sandbox;
  UpdateCacheDataConfig data;  // m_Data
  std::unique_ptr<PatchesConfig> patchConfig;  // m_PatchConfig
  std::string patchesError;  // m_PatchesError
  std::vector<PatchPtr> patchList;  // m_PatchList
  std::vector<ResPkgPtr> resPkgs;  // m_ResPkgs
  std::unique_ptr<PackageUpdater> packageUpdater;  // m_PackageUpdater
  std::shared_ptr<UpdatePass> pass;
  std::shared_ptr<UpdateCheck> check;
  // -1 means no Step has run since Initialize, which makes the first frame count as 0 ms long.
  int64_t lastStepMillis = -1;
  int64_t frameMillis = 0;
  engine::Ref<engine::SceneObject> sceneObject;  // m_SceneObject
  const void* component = nullptr;
};

namespace {

using Impl = UpdateManagerImpl;

// Creates the state on first use, so even a plain getter that goes through here allocates it. Find
// is for callers that must not do that.
Impl& S() {
  auto& state = CurrentOrWorld<ResourceServices>().updates;
  if (!state.impl) state.impl = std::make_unique<Impl>();
  return *state.impl;
}

// Null until Initialize (or any step) made the updater's state.
Impl* Find() {
  auto* services = TryCurrentOrWorld<ResourceServices>();
  return services ? services->updates.impl.get() : nullptr;
}

std::shared_ptr<HttpClient> ClientRef() { return UpdateManager::settings().Client ? UpdateManager::settings().Client : HttpClient::Default(); }

// Retry waits, frame lengths and checksum slices are timed by the HTTP client's clock, so a custom
// client also controls the time seen here.
int64_t NowMillis() { return ClientRef()->NowMillis(); }

int64_t WallMillis() {
  if (UpdateManager::settings().UtcMillis) return UpdateManager::settings().UtcMillis();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Text that is not a decimal number counts as 0.
int64_t ParseI64OrZero(const std::string& text) {
  if (text.empty()) return 0;
  int64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    // Tests for overflow before multiplying. With 922337203685477580 read so far, a next digit 7
    // gives exactly the int64 maximum and is accepted, while an 8 makes the limit one smaller and
    // the whole text counts as 0.
    if (v > (std::numeric_limits<int64_t>::max() - (c - '0')) / 10) return 0;
    v = v * 10 + (c - '0');
  }
  return v;
}

const std::string& AppVersionText() {
  auto* world = engine::World::TryCurrent();
  // Filled from the world once and then kept; a version set by hand wins. Begin calls this
  // function first and afterwards reads the setting directly.
  if (UpdateManager::settings().AppVersion.empty() && world) UpdateManager::settings().AppVersion = world->app().version;
  return UpdateManager::settings().AppVersion;
}

void SaveData() { S().data.Save(UpdateManager::settings().CacheJsonPath, S().sandbox); }

void LogInfo(const std::string& line) { Logger::Log(engine::Value(line)); }

}  // namespace

// ---- one patch download ----

struct PatchDownload {
  // Start leads to Probe, or straight to Verify if the file is already there. Loop and Requesting
  // alternate, with RetryWait after a failed request, until all bytes are present; then come
  // Verify and Ended.
  enum class Phase { Start, Probe, Loop, Requesting, RetryWait, Verify, Ended };

  // Lets the data callback recognise a chunk that belongs to an earlier download.
  uint64_t serial = 0;
  PatchPtr patch;
  Phase phase = Phase::Start;
  std::string url;
  std::string partial;
  std::unique_ptr<HeadRequestHandler> probe;
  int64_t length = 0;   // from the size probe
  int64_t start = 0;    // bytes in the partial file
  int64_t received = 0; // since the last speed sample
  int64_t elapsed = 0;  // ms since the last speed sample
  TransferSpeed speed;
  int32_t slowCount = 0;
  // Lent to each request's handler as a span, so it must not be resized while a request is alive.
  // It is declared before request and is therefore destroyed after it.
  std::vector<uint8_t> buffer;
  std::unique_ptr<WebRequest> request;  // m_CurrentDownload
  // Bytes written by the current request alone. It decides whether an ended request made progress,
  // and with it how long the next wait is.
  int64_t requestBytes = 0;
  bool responseChecked = false;
  SandboxFile stream;  // m_CurrentStream
  int64_t retryAt = 0;
  int32_t failuresInARow = 0;  // requests that ended in error without a byte
  bool writeFailed = false;    // reported; the download ends
  FaultLog faults{"UpdateManager"};
  std::unique_ptr<SlicedFileCrc> crc;
};

// ---- the pass ----

struct UpdatePass : std::enable_shared_from_this<UpdatePass> {
  // Stages only move forward, and Packages is skipped when no package is needed. A pass is used
  // once: StartUpdate makes a new one instead of rewinding this.
  enum class Stage { Fetch, NeedPatches, ShouldStart, Packages, Patches, Ended };

  bool cancelled = false;
  Stage stage = Stage::Fetch;
  std::unique_ptr<PatchListSignature> verifier;
  bool keyUnusable = false;

  std::unique_ptr<WebRequest> listRequest, sigRequest;
  // body holds the list while its signature is being fetched, because the signature is verified
  // against exactly this text.
  std::string listUrl, sigUrl, body;

  size_t needIndex = 0;
  std::unique_ptr<SlicedFileCrc> needCrc;
  std::vector<PatchPtr> downloadPatches;
  std::vector<PackagePtr> downloadPackages;
  int64_t packageBytes = 0;
  // Asked once per frame while set; an empty function means the download may start at once.
  std::function<bool()> shouldStart;

  size_t patchIndex = 0;
  std::unique_ptr<PatchDownload> dl;
  uint64_t nextSerial = 1;

  // Passes an event to the listener and returns whether the pass still runs. The listener may call
  // StopUpdate or StartUpdate from inside the callback, which cancels this pass, so a caller that
  // gets false must return without changing state further. Without a listener the result is true
  // unless the pass was cancelled before.
  template <class F>
  bool Tell(F&& f) {
    if (cancelled) return false;
    if (auto* l = UpdateManager::settings().UpdateListener) f(*l);
    return !cancelled;
  }

  // May run from a listener callback deep inside StepPatch, which still holds a reference to *dl.
  // That is why dl is only shut down here and not destroyed. The partial file is left on disk, so
  // a later pass can resume it.
  void Cancel() {
    cancelled = true;
    stage = Stage::Ended;
    if (listRequest) listRequest->Dispose();
    if (sigRequest) sigRequest->Dispose();
    if (dl) {
      if (dl->probe) dl->probe->Request().Dispose();
      if (dl->request) dl->request->Dispose();
      dl->stream.Close();
      dl->crc.reset();
    }
    needCrc.reset();
  }

  const FileSandbox& Box() const { return S().sandbox; }

  // Steps 1 to 4: versions, then the patch list from the local copy or the server.
  void Begin() {
    Impl& s = S();
    s.patchConfig.reset();
    if (s.data.LastAppVersion == AppVersionText()) {
      Box().CreateDirectories(UpdateManager::settings().PackagesPath);
      Box().CreateDirectories(UpdateManager::settings().PatchesPath);
    } else {
      // Another app version starts from nothing: the home directory is emptied, both folders are
      // made again and the resource versions return to 0. allowRoot is needed because HomePath is
      // the root of the sandbox itself.
      Box().RemoveAll(UpdateManager::settings().HomePath, /*allowRoot=*/true);
      Box().CreateDirectories(UpdateManager::settings().PackagesPath);
      Box().CreateDirectories(UpdateManager::settings().PatchesPath);
      s.data.LastAppVersion = UpdateManager::settings().AppVersion;
      s.data.LocalResVersion = 0;
      s.data.MaxResVersionFirstDownload = 0;
      SaveData();
    }
    if (!Tell([&](IUpdateListener& l) { l.OnUpdateLocalResVersion(s.data.LocalResVersion); })) return;

    if (UpdateManager::settings().PatchSigningKey.empty()) {
      Logger::LogWarning("[UpdateManager] No patch-signing key is set: the patch list is not verified");
    } else {
      verifier = PatchListSignature::FromPublicKey(UpdateManager::settings().PatchSigningKey);
      keyUnusable = !verifier;
    }
    // A key that is set but cannot be used ends the pass; it does not fall back to an unverified
    // list. patchConfig is still null here, so AfterList reports the error.
    if (keyUnusable) {
      s.patchesError = "SignatureError:the patch-signing key is not usable";
      Logger::LogError("[UpdateManager] " + s.patchesError);
      Report(UpdateManager::PatchesListUrl());
      AfterList();
      return;
    }
    if (ReadLocalCopy()) {
      AfterList();
      return;
    }
    s.patchesError.clear();
    listUrl = UpdateManager::PatchesListUrl();
    LogInfo("[UpdateManager] " + listUrl);
    listRequest = WebRequest::Get(listUrl, ClientRef());
    WebRequestUtil::BasicSetup(*listRequest);
    listRequest->SetTimeout(UpdateManager::kPatchListTimeoutSeconds);
    listRequest->Send();
    stage = Stage::Fetch;
  }

  bool ReadLocalCopy() {
    Impl& s = S();
    // The copy counts only if it was saved for the CDN version now in use; a different or empty
    // saved version sends Begin to the server.
    if (s.data.PatchesResVersion.empty() || s.data.PatchesResVersion != UpdateManager::settings().CDNVersion) return false;
    auto text = Box().ReadText(UpdateManager::settings().PatchesJsonPath);
    if (!text) return false;
    // With a key set, the saved list is verified again on each read. A changed list or an absent
    // .sig only means that the list is requested from the server again.
    if (verifier) {
      auto sig = Box().ReadText(UpdateManager::settings().PatchesJsonPath + ".sig", 4096);
      std::string why;
      if (!sig || !verifier->Verify(*text, *sig, &why)) {
        Logger::LogWarning("[UpdateManager] Local patch list not used: its signature " +
                           (sig ? why : std::string("is missing")));
        return false;
      }
    }
    s.patchConfig = PatchesConfig::FromJSON(*text);
    return s.patchConfig != nullptr;
  }

  // Sends the current patchesError, so that must be set before the call.
  void Report(const std::string& url) {
    if (UpdateManager::settings().FailureReporter)
      UpdateManager::settings().FailureReporter(url, UpdateManager::kPatchesCode, S().patchesError);
  }

  static std::string RequestErrorText(const WebRequest& r, const std::string& url) {
    return std::to_string(r.ResponseCode()) + " " + url + " " + r.Error();
  }

  // Fetches the list and then, if there is a verifier, its signature. Each finished request is
  // moved into a local first, so its member is null from then on and the next Step looks at the
  // following request.
  void StepFetch() {
    Impl& s = S();
    if (listRequest) {
      if (!listRequest->IsDone()) return;
      auto r = std::move(listRequest);
      if (!r->Error().empty()) {
        s.patchesError = "RequestError:" + RequestErrorText(*r, listUrl);
        Logger::LogWarning("[UpdateManager] GET Error " + s.patchesError);
        Report(listUrl);
        AfterList();
        return;
      }
      body = r->Text();
      if (verifier) {
        sigUrl = UpdateManager::settings().PatchesUrl + UpdateManager::ResourceDirectory() +
                 "/Patches.json.sig?v=" + UpdateManager::settings().CDNVersion;
        sigRequest = WebRequest::Get(sigUrl, ClientRef());
        sigRequest->SetDownloadHandler(std::make_unique<DownloadHandlerBuffer>(4096));
        WebRequestUtil::BasicSetup(*sigRequest);
        sigRequest->SetTimeout(UpdateManager::kPatchListTimeoutSeconds);
        sigRequest->Send();
        return;
      }
      TakeList(std::string());
      return;
    }
    if (sigRequest) {
      if (!sigRequest->IsDone()) return;
      auto r = std::move(sigRequest);
      std::string why;
      if (!r->Error().empty()) {
        s.patchesError = "SignatureError:RequestError:" + RequestErrorText(*r, sigUrl);
      } else if (const std::string sig = r->Text(); !verifier->Verify(body, sig, &why)) {
        s.patchesError = "SignatureError:" + why + " " + sigUrl;
      } else {
        TakeList(sig);
        return;
      }
      Logger::LogError("[UpdateManager] " + s.patchesError);
      Report(listUrl);
      AfterList();
    }
  }

  // Only a list that parses is saved. The files are written before PatchesResVersion is updated,
  // because that version is what makes ReadLocalCopy consider them.
  void TakeList(const std::string& sig) {
    Impl& s = S();
    s.patchConfig = PatchesConfig::FromJSON(body);
    if (s.patchConfig) {
      Box().WriteAtomic(UpdateManager::settings().PatchesJsonPath, body);
      if (verifier) Box().WriteAtomic(UpdateManager::settings().PatchesJsonPath + ".sig", sig);
      s.data.PatchesResVersion = UpdateManager::settings().CDNVersion;
      SaveData();
    } else {
      s.patchesError = "JsonParseError:" + body;
      Report(listUrl);
    }
    AfterList();
  }

  // Steps 5 to 9.
  void AfterList() {
    Impl& s = S();
    if (!s.patchConfig) {
      // The stage changes before the listener is told, so PassRunning already answers false inside
      // the callback.
      stage = Stage::Ended;
      Tell([&](IUpdateListener& l) { l.OnCheckPatchesError(s.patchesError); });
      return;
    }
    if (!BuildPatchList()) {
      // BuildPatchList also returns false when its callback cancelled the pass. Without this test,
      // stopping an update at that moment would delete the downloaded patches.
      if (cancelled) return;
      Box().RemoveAll(UpdateManager::settings().PatchesPath);
      Box().CreateDirectories(UpdateManager::settings().PatchesPath);
      // Version 0 makes the second build take the first-download path. Say the device began at 3
      // and the newest version is 6: if 0_3.pkg has left the list, the chain 0_3, 4, 5, 6 cannot
      // be built, but 0_6.pkg alone may do.
      s.data.LocalResVersion = 0;
      s.data.MaxResVersionFirstDownload = 0;
      SaveData();
      if (!Tell([](IUpdateListener& l) { l.OnUpdateLocalResVersion(0); })) return;
      if (!BuildPatchList()) {
        if (cancelled) return;
        stage = Stage::Ended;
        Tell([&](IUpdateListener& l) { l.OnCheckPatchesError(s.patchesError); });
        return;
      }
    }
    if (cancelled) return;
    s.patchesError.clear();
    // The chain is empty when the device and the list are both at version 0, or when the list has
    // no patch types. With no packages either, the pass ends in OnNoPatch and not in
    // OnPatchUpdateSuccess.
    if (s.patchConfig->Packages.empty() && s.patchList.empty()) {
      stage = Stage::Ended;
      Tell([](IUpdateListener& l) { l.OnNoPatch(); });
      return;
    }
    downloadPackages = PackageUpdater::BuildNeedDownloadList(s.patchConfig->Packages, Box());
    packageBytes = PackageUpdater::GetNeedDownloadSize(downloadPackages, Box());
    stage = Stage::NeedPatches;
    needIndex = 0;
    StepNeedPatches();
  }

  // Every type's chain must be complete: one failing type fails the build.
  bool BuildPatchList() {
    Impl& s = S();
    if (!s.patchConfig) return false;
    const PatchesConfig& cfg = *s.patchConfig;
    s.patchesError.clear();
    s.patchList.clear();
    if (!Tell([&](IUpdateListener& l) { l.OnUpdateMaxResVersion(cfg.MaxVersion); })) return false;
    // The chain always names every patch from the first download's version on, also those
    // already on the device: which of them are fetched is decided once they are checked.
    LogInfo("[UpdateManager] local res version:" + std::to_string(s.data.LocalResVersion) +
            " max version:" + std::to_string(cfg.MaxVersion) + "; the patch chain to check:");
    // An empty type adds nothing, so version 5 is named "5.pkg"; for a type "voice" it is
    // "voice_5.pkg", and the first patch is "voice_0_5.pkg".
    auto prefix = [](const std::string& type) { return type.empty() ? std::string() : type + "_"; };
    auto firstPatch = [&](const std::string& type, int64_t v) {
      const std::string name = prefix(type) + "0_" + std::to_string(v) + ".pkg";
      if (auto p = cfg.FindPatchByName(name)) {
        s.patchList.push_back(p);
        LogInfo("[UpdateManager] chain patch:" + name);
        return true;
      }
      LogInfo("[UpdateManager] fail to find patch:" + name);
      s.patchesError = "BuildPatchListError:" + name + " not found";
      return false;
    };
    bool ok = true;
    // A first download needs one patch per type, named with 0 and the newest version. That version
    // is saved as MaxResVersionFirstDownload because later chains must begin with the same file.
    if (s.data.LocalResVersion == 0) {
      if (cfg.MaxVersion == 0) return true;
      s.data.MaxResVersionFirstDownload = cfg.MaxVersion;
      SaveData();
      // firstPatch stands left of && so that it runs for each type even after one has failed;
      // every missing name is then logged, and patchesError keeps the last.
      for (const auto& type : cfg.PatchTypes) ok = firstPatch(type, cfg.MaxVersion) && ok;
    } else {
      // With a first download at 3 and a newest version of 6, each type needs 0_3, 4, 5 and 6, in
      // that order. A gap ends that type's chain and fails the build, but the other types are
      // still looked through.
      const int64_t first = s.data.MaxResVersionFirstDownload;
      for (const auto& type : cfg.PatchTypes) {
        if (!firstPatch(type, first)) {
          ok = false;
          continue;
        }
        for (int64_t v = first + 1; v <= cfg.MaxVersion; ++v) {
          const std::string name = prefix(type) + std::to_string(v) + ".pkg";
          if (auto p = cfg.FindPatchByName(name)) {
            s.patchList.push_back(p);
            LogInfo("[UpdateManager] chain patch:" + name);
            continue;
          }
          s.patchesError = "BuildPatchListError:" + name + " not found";
          Logger::LogError("[UpdateManager] " + s.patchesError);
          ok = false;
          break;
        }
      }
    }
    LogInfo("[UpdateManager] patches count:" + std::to_string(s.patchList.size()));
    return ok;
  }

  // The saved version only rises. When a second type goes through versions the first has already
  // reached, nothing is saved or told. BuildPatchList only asks whether the version is 0, and the
  // whole chain is checked on each pass, so the number does not decide which files are fetched.
  // False means the listener cancelled the pass.
  bool UpdateLocalPatchVersion(const Patch& patch) {
    Impl& s = S();
    if (patch.Version <= s.data.LocalResVersion) return true;
    s.data.LocalResVersion = patch.Version;
    SaveData();
    return Tell([&](IUpdateListener& l) { l.OnUpdateLocalResVersion(patch.Version); });
  }

  // Which patches of the chain must be fetched; complete files are checksummed in slices.
  void StepNeedPatches() {
    // needIndex and needCrc carry the position from frame to frame: a null needCrc means the patch
    // at needIndex has not been looked at yet.
    Impl& s = S();
    while (needIndex < s.patchList.size()) {
      const PatchPtr patch = s.patchList[needIndex];
      if (!needCrc) {
        patch->IsNew = false;
        patch->CurCrc = 0;
        // A missing file or one of the wrong size is queued without the cost of a checksum.
        if (Box().FileLength(patch->Path) != int64_t{patch->Size}) {
          patch->IsNew = true;
          downloadPatches.push_back(patch);
          ++needIndex;
          continue;
        }
        needCrc = std::make_unique<SlicedFileCrc>(Box(), patch->Path, NowMillis);
      }
      // The slice for this frame is used up; the next Step goes on with the same checksum object.
      if (!needCrc->Step()) return;
      patch->CurCrc = needCrc->Crc();
      needCrc.reset();
      ++needIndex;
      patch->IsNew = patch->CurCrc != patch->Crc;
      if (patch->IsNew) {
        downloadPatches.push_back(patch);
      } else {
        patch->Ready = true;
        LogInfo("[UpdateManager] kept patch:" + patch->Name + " (on the device, checksum matches)");
        if (!UpdateLocalPatchVersion(*patch)) return;
      }
    }
    int64_t patchBytes = 0;
    for (const auto& p : downloadPatches) {
      const int64_t partial = Box().FileLength(p->Path + ".tmp");
      // Only the missing rest of a partial file is counted: 300 bytes of a 1000-byte patch leave
      // 700. Without a partial file, or with one of 1000 bytes or more, the full 1000 are counted.
      patchBytes += (partial < 0 || partial >= int64_t{p->Size}) ? int64_t{p->Size} : int64_t{p->Size} - partial;
    }
    if (downloadPatches.empty() && downloadPackages.empty()) {
      LogInfo("[UpdateManager] nothing to fetch: every package and patch is on the device");
    } else {
      LogInfo("[UpdateManager] to fetch: " + std::to_string(downloadPackages.size()) + " package(s) of " +
              std::to_string(packageBytes) + " bytes, " + std::to_string(downloadPatches.size()) + " patch(es) of " +
              std::to_string(patchBytes) + " bytes");
    }
    stage = Stage::ShouldStart;
    // The listener is asked even when both sizes are 0. Without a listener shouldStart stays
    // empty, and the call below goes on at once.
    if (!Tell([&](IUpdateListener& l) { shouldStart = l.OnShouldStartDownload(packageBytes, patchBytes); })) return;
    StepShouldStart();
  }

  void StepShouldStart() {
    if (shouldStart && !shouldStart()) return;
    shouldStart = nullptr;
    if (!downloadPackages.empty()) {
      stage = Stage::Packages;
      if (!Tell([](IUpdateListener& l) { l.OnPkgStartUpdate(); })) return;
      S().packageUpdater->AddDownLoadTask(downloadPackages);
      return;  // isDone is looked at from the next frame on
    }
    stage = Stage::Patches;
    StepPatches();
  }

  void StepPackages() {
    if (!S().packageUpdater->isDone()) return;
    stage = Stage::Patches;
    if (!Tell([](IUpdateListener& l) { l.OnPkgCompleteUpdate(); })) return;
    // OnPkgCompleteUpdate has already been sent, even if a write failure now ends the pass. Other
    // package failures do not stop it here; a package that is not verified is left out of resPkgs
    // at the end.
    const auto failure = S().packageUpdater->writeFailure();
    if (!failure.pkg.empty()) {
      // A full disk: the pass ends with the write error, as a patch that cannot be written does.
      stage = Stage::Ended;
      Tell([&](IUpdateListener& l) { l.OnPatchDownloadError(failure.pkg, true, UpdateError::FileWriteError, failure.error); });
      return;
    }
    StepPatches();
  }

  // Handles one patch at a time and keeps the unfinished one in dl between frames. Several patches
  // can be completed in one call if none has to wait.
  void StepPatches() {
    Impl& s = S();
    while (patchIndex < downloadPatches.size()) {
      if (!dl) {
        dl = std::make_unique<PatchDownload>();
        dl->serial = nextSerial++;
        dl->patch = downloadPatches[patchIndex];
      }
      if (!StepPatch(*dl)) return;
      // StepPatch can return true although its last callback cancelled the pass; going on would
      // start the next patch for a stopped update.
      if (cancelled) return;
      const PatchPtr patch = dl->patch;
      dl.reset();
      ++patchIndex;
      if (!patch->Ready) {
        stage = Stage::Ended;  // the download has reported what went wrong
        return;
      }
      if (!UpdateLocalPatchVersion(*patch)) return;
    }
    // Only archives that are on the device and verified are handed over for mounting.
    s.resPkgs.clear();
    for (const auto& pkg : s.patchConfig->Packages) {
      if (PackageUpdater::IsVerified(*pkg, Box())) s.resPkgs.push_back(pkg);
      else LogInfo("[UpdateManager] package not on the device, left out: " + pkg->Name);
    }
    // Patches follow the packages in chain order. All of them are Ready here, because one failed
    // download would have ended the pass above.
    for (const auto& p : s.patchList) s.resPkgs.push_back(p);
    stage = Stage::Ended;
    Tell([&](IUpdateListener& l) { l.OnPatchUpdateSuccess(s.resPkgs); });
  }

  // Takes a speed sample when one is due and reports progress. LOW_SPEED_COUNT slow samples in a
  // row produce one error with notifyUser false, and counting starts again; the request itself
  // keeps running. One sample at or above the limit resets the count.
  void SpeedWatch(PatchDownload& d) {
    d.elapsed += S().frameMillis;
    if (!TransferSpeed::Due(d.elapsed, d.start >= d.length)) return;
    d.speed.Add(d.received, d.elapsed);
    d.received = 0;
    d.elapsed = 0;
    const int64_t speed = d.speed.BytesPerSecond();
    const std::string name = d.patch->Name;
    if (!Tell([&](IUpdateListener& l) { l.OnPatchDownloadProgress(name, d.start, d.length, speed); })) return;
    if (speed >= UpdateManager::LOW_SPEED_LIMIT) {
      d.slowCount = 0;
      return;
    }
    if (++d.slowCount < static_cast<int32_t>(UpdateManager::LOW_SPEED_COUNT)) return;
    d.slowCount = 0;
    const std::string text = engine::Format("LowSpeedError speed {0:F2}K/s url {1}",
                                            static_cast<double>(speed) / 1024.0, d.url);
    Tell([&](IUpdateListener& l) { l.OnPatchDownloadError(name, false, UpdateError::NetworkError, text); });
  }

  // Returns true so that StepPatch can end with "return Fail(...)". Ready has been false since the
  // Start phase, which makes StepPatches end the pass. The partial file is kept.
  bool Fail(PatchDownload& d, bool notifyUser, UpdateError error, const std::string& text) {
    d.phase = PatchDownload::Phase::Ended;
    d.stream.Close();
    const std::string name = d.patch->Name;
    Tell([&](IUpdateListener& l) { l.OnPatchDownloadError(name, notifyUser, error, text); });
    return true;
  }

  // Runs one patch download as far as it goes this frame; true once it has ended.
  bool StepPatch(PatchDownload& d) {
    using Phase = PatchDownload::Phase;
    // In the switch, break goes round the loop and handles the new phase in the same frame, while
    // return false waits for the next one.
    Patch& patch = *d.patch;
    const std::string name = patch.Name;
    for (;;) {
      if (cancelled) return false;
      switch (d.phase) {
        case Phase::Start:
          patch.Ready = false;
          d.url = UpdateManager::PatchUrl(name);
          if (!Tell([&](IUpdateListener& l) { l.OnPatchDownloadStart(name, d.url); })) return false;
          // If the checksum fails again, the file is deleted and the pass ends with
          // OnPatchCrcInvalid. A later StartUpdate then finds no file and downloads the patch.
          if (Box().FileLength(patch.Path) >= 0) {
            d.phase = Phase::Verify;  // judged damaged: checked once more, then deleted
            break;
          }
          d.probe = std::make_unique<HeadRequestHandler>(d.url, ClientRef());
          d.phase = Phase::Probe;
          return false;

        case Phase::Probe: {
          if (d.probe->MoveNext()) return false;
          const auto header = d.probe->ContentLength();
          d.probe.reset();
          if (!header) return Fail(d, true, UpdateError::NetworkError, "Failed to get Content-Length " + d.url);
          d.length = ParseI64OrZero(*header);
          // The server's size must equal the one in the list, since d.length later decides both
          // the expected Content-Range and when the file is complete. A header that is not a
          // number was parsed as 0 and fails here for any patch that is not empty.
          if (d.length != int64_t{patch.Size})
            return Fail(d, true, UpdateError::NetworkError,
                        "Content-Length != patch.Size " + std::to_string(d.length) + " " + d.url);
          LogInfo("[UpdateManager] patch size:" + std::to_string(d.length) + " " + name);
          d.partial = patch.Path + ".tmp";
          const int64_t have = Box().FileLength(d.partial);
          d.start = 0;
          if (have > d.length) {
            // Longer than the patch can never become it: start over.
            Logger::LogWarning("[UpdateManager] partial file longer than the patch, deleted: " + d.partial);
            Box().RemoveFile(d.partial);
          } else if (have >= 0) {
            // A partial file can already have its full length, for example if the pass stopped
            // before the rename. Loop then moves it into place without sending a request.
            d.start = have;
            if (!Tell([&](IUpdateListener& l) { l.OnPatchDownloadFromBreakPoint(name, have); })) return false;
          }
          d.stream = Box().OpenAppend(d.partial);
          if (!d.stream.IsOpen())
            return Fail(d, true, UpdateError::FileWriteError, "cannot open " + d.partial + " for writing");
          d.speed.Clear();
          d.received = d.elapsed = 0;
          d.slowCount = 0;
          d.buffer.resize(PatchDownloadHandler::kBufferSize);
          d.phase = Phase::Loop;
          break;
        }

        case Phase::Loop:
          if (d.start >= d.length) {
            // Closed before the rename, since Windows generally refuses to rename a file that is
            // open. The final path therefore only receives files of full length, and Verify
            // decides whether their content is right.
            d.stream.Close();
            if (!Box().Rename(d.partial, patch.Path))
              return Fail(d, true, UpdateError::FileWriteError, "cannot move " + d.partial + " to " + patch.Path);
            if (!Tell([&](IUpdateListener& l) { l.OnPatchDownloadFinish(name, int64_t{patch.Size}); })) return false;
            d.phase = Phase::Verify;
            break;
          }
          SendPatchRequest(d);
          return false;

        case Phase::Requesting: {
          if (!d.request->IsDone()) {
            SpeedWatch(d);
            if (cancelled || !d.request->IsDone()) return false;
          }
          auto r = std::move(d.request);
          if (d.writeFailed) {
            d.stream.Close();  // reported with notifyUser: the pass ends here
            d.phase = Phase::Ended;
            return true;
          }
          std::string error = r->Error();
          // A request that succeeds without data would otherwise go straight back to Loop and be
          // sent again with no pause; as an error it passes through RetryWait.
          if (error.empty() && d.requestBytes == 0) error = "Empty response";
          if (error.empty()) {
            d.faults.Clear(d.url);
            d.failuresInARow = 0;
            d.phase = Phase::Loop;
            break;
          }
          const std::string desc = std::to_string(r->ResponseCode()) + " " + d.url + " " + error;
          // Said once when the cause starts; the listener still hears every failure.
          d.faults.Note("GET " + std::to_string(r->ResponseCode()), d.url, "GET Error " + desc);
          // Only failures in a row without data raise the delay step. Three empty failures use 1,
          // 2 and 3; one that still brought 500 bytes uses 1, and an empty one after it uses 1
          // again. The number of retries has no limit here: they go on until the file is complete,
          // cannot be written or the pass is cancelled.
          if (d.requestBytes > 0) d.failuresInARow = 0;
          else ++d.failuresInARow;
          d.retryAt = NowMillis() + RetryDelayMillis(d.requestBytes > 0 ? 1 : d.failuresInARow);
          d.phase = Phase::RetryWait;
          Tell([&](IUpdateListener& l) { l.OnPatchDownloadError(name, false, UpdateError::NetworkError, desc); });
          return false;
        }

        case Phase::RetryWait:
          if (NowMillis() < d.retryAt) return false;
          d.phase = Phase::Loop;
          break;

        case Phase::Verify: {
          // Created once and kept over several frames, until Step reports that the whole file has
          // been read.
          if (!d.crc) d.crc = std::make_unique<SlicedFileCrc>(Box(), patch.Path, NowMillis);
          if (!d.crc->Step()) return false;
          patch.CurCrc = d.crc->Crc();
          d.crc.reset();
          d.phase = Phase::Ended;
          if (patch.CurCrc == patch.Crc) {
            patch.Ready = true;
            Tell([&](IUpdateListener& l) { l.OnPatchCrcFinish(name); });
          } else {
            // The damaged file must go, or it would be found at its final path again. Ready stays
            // false, so the pass ends after this patch.
            Box().RemoveFile(patch.Path);
            const uint32_t got = patch.CurCrc;
            Tell([&](IUpdateListener& l) { l.OnPatchCrcInvalid(name, got); });
          }
          return true;
        }

        case Phase::Ended:
          return true;
      }
    }
  }

  void SendPatchRequest(PatchDownload& d) {
    d.request = WebRequest::Get(d.url, ClientRef());
    auto handler = std::make_unique<PatchDownloadHandler>(std::span<uint8_t>(d.buffer));
    // Holds the pass weakly and compares serials, because data may still arrive after the pass was
    // cancelled or has moved to another patch. Such data is refused and never reaches the open
    // file.
    handler->ReceiveDataAction = [weak = weak_from_this(), serial = d.serial](const uint8_t* data, int32_t n) {
      auto pass = weak.lock();
      if (!pass || pass->cancelled || !pass->dl || pass->dl->serial != serial) return false;
      return pass->OnPatchChunk(*pass->dl, data, n);
    };
    d.request->SetDownloadHandler(std::move(handler));
    WebRequestUtil::BasicSetup(*d.request);
    // With 300 bytes on disk this asks for "bytes=300-". A new download asks for "bytes=0-", so it
    // too may be answered with 206.
    d.request->SetRequestHeader("Range", "bytes=" + std::to_string(d.start) + "-");
    d.request->SetRequestHeader("Accept-Encoding", "");
    d.requestBytes = 0;
    d.responseChecked = false;
    d.request->Send();
    d.phase = PatchDownload::Phase::Requesting;
  }

  // A resumed body must be the rest of the file (206 with the matching Content-Range); a 200
  // carries the whole file, so the partial file starts over.
  bool OnPatchChunk(PatchDownload& d, const uint8_t* data, int32_t length) {
    const std::string name = d.patch->Name;
    // Status and headers are looked at once per request, with the first chunk and before any byte
    // is written.
    if (!d.responseChecked) {
      d.responseChecked = true;
      const int64_t code = d.request->ResponseCode();
      if (code == 206) {
        // For 300 bytes present of 1000 the header must read "bytes 300-999/1000". Any other range
        // would put bytes in the wrong place or mix in a file of another size.
        const std::string expected = "bytes " + std::to_string(d.start) + "-" + std::to_string(d.length - 1) + "/" +
                                     std::to_string(d.length);
        const std::string got = d.request->GetResponseHeader("Content-Range").value_or("");
        if (got != expected) {
          d.faults.Note("Content-Range", d.url,
                        "Content-Range \"" + got + "\" where \"" + expected + "\" was asked: " + d.url);
          return false;
        }
      } else if (code == 200) {
        if (d.start > 0) {
          Logger::LogWarning("[UpdateManager] the server sent the whole file; " + name + " starts over");
          // start returns to 0 only after the file has really been emptied, since both must
          // describe the same position.
          if (!d.stream.Truncate(0) || !d.stream.Seek(0)) {
            d.writeFailed = true;
            Tell([&](IUpdateListener& l) {
              l.OnPatchDownloadError(name, true, UpdateError::FileWriteError, "cannot truncate " + d.partial);
            });
            return false;
          }
          d.start = 0;
        }
      } else {
        // The body of an error reply must not end up in the patch file. writeFailed stays false,
        // so the request's end is handled as a network matter and can be retried.
        d.faults.Note("status " + std::to_string(code), d.url,
                      "unexpected status " + std::to_string(code) + " for " + d.url);
        return false;
      }
    }
    const int64_t room = d.length - d.start;
    // Keeps the file from growing past the patch. At 900 of 1000 bytes, a chunk of 150 writes 100
    // and then returns false; the file is complete, and the next Loop phase moves it into place. A
    // negative length counts as 0.
    const int64_t n = std::min<int64_t>(std::max<int32_t>(length, 0), room);
    std::string error;
    if (!d.stream.Write(data, static_cast<size_t>(n), &error)) {
      Logger::LogWarning("[UpdateManager] download of " + EscapeControl(name) + " stopped: " + EscapeControl(error));
      d.writeFailed = true;
      Tell([&](IUpdateListener& l) { l.OnPatchDownloadError(name, true, UpdateError::FileWriteError, error); });
      return false;
    }
    // The counters advance only after a successful write, so start is never ahead of what was
    // written, and a retry resumes from the right byte.
    d.start += n;
    d.received += n;
    d.requestBytes += n;
    if (!Tell([&](IUpdateListener& l) { l.OnPatchReceiveData(name, n); })) return false;
    return n == length;  // anything past the patch's length is refused
  }

  void Step() {
    switch (stage) {
      case Stage::Fetch: StepFetch(); break;
      case Stage::NeedPatches: StepNeedPatches(); break;
      case Stage::ShouldStart: StepShouldStart(); break;
      case Stage::Packages: StepPackages(); break;
      case Stage::Patches: StepPatches(); break;
      case Stage::Ended: break;
    }
  }
};

// ---- the quick check ----

struct UpdateCheck {
  std::unique_ptr<WebRequest> request;
  std::string url;
  bool done = false;

  // Needs a delegate to answer to and a list loaded by an earlier pass to compare with. Without a
  // delegate it is done at once; without a list the delegate is called before Begin returns.
  void Begin() {
    if (!UpdateManager::settings().CheckPatchesDelegate) {
      done = true;
      return;
    }
    if (!S().patchConfig) {
      Answer(false, "UpdateManager not started");
      return;
    }
    // The current time in the query makes each address different, so a cache does not answer with
    // an older list.
    url = UpdateManager::settings().PatchesUrl + UpdateManager::ResourceDirectory() + "/Patches.json?v=" +
          std::to_string(WallMillis());
    request = WebRequest::Get(url, ClientRef());
    WebRequestUtil::BasicSetup(*request);
    request->SetTimeout(UpdateManager::settings().CheckPatchesTimeout);
    request->Send();
  }

  void Step() {
    if (done || !request || !request->IsDone()) return;
    auto r = std::move(request);
    if (!r->Error().empty()) return Answer(false, "RequestError:" + UpdatePass::RequestErrorText(*r, url));
    const std::string text = r->Text();
    auto cfg = PatchesConfig::FromJSON(text);
    if (!cfg) return Answer(false, "JsonParseError:" + text);
    // A new pass may have dropped the loaded list since Begin; any list that parses then counts as
    // an update. Otherwise any difference in MaxVersion does, so 5 on the server against 6 loaded
    // also answers true.
    const PatchesConfig* loaded = S().patchConfig.get();
    if (loaded && cfg->MaxVersion == loaded->MaxVersion)
      return Answer(false, "MaxVersion same:" + std::to_string(cfg->MaxVersion));
    Answer(true, std::string());
  }

  void Answer(bool hasUpdate, const std::string& message) {
    done = true;
    // The delegate is called through a copy, because it may replace or clear the setting while it
    // runs.
    if (auto delegate = UpdateManager::settings().CheckPatchesDelegate) delegate(hasUpdate, message);
  }

  // The delegate hears nothing about a cancelled check.
  void Cancel() {
    done = true;
    if (request) request->Dispose();
  }
};

namespace {
// Takes the state as an argument and does not look it up through S(), because the destructor of
// State uses it too. Pass and check are moved out first, so the state no longer refers to them
// while they are cancelled.
void StopImpl(Impl& s) {
  if (auto pass = std::move(s.pass)) pass->Cancel();
  if (auto check = std::move(s.check)) check->Cancel();
  if (s.packageUpdater) s.packageUpdater->ForceStop();
}
}  // namespace

// ---- class-wide operations ----

void UpdateManager::Initialize() {
  Impl& s = S();
  if (settings().HomePath.empty()) Logger::LogError("[UpdateManager] HomePath is not set; no file operation will be allowed");
  s.sandbox = FileSandbox(settings().HomePath);
  s.sandbox.CreateDirectories(settings().PackagesPath);
  s.sandbox.CreateDirectories(settings().PatchesPath);
  s.data = UpdateCacheDataConfig::Load(settings().CacheJsonPath, s.sandbox);
  s.packageUpdater = std::make_unique<PackageUpdater>();
  SegmentedDownloader::Environment env;
  env.client = ClientRef();
  env.random = settings().MirrorRandom;
  env.sandboxRoot = settings().HomePath;
  s.packageUpdater->SetEnvironment(std::move(env));
  s.lastStepMillis = -1;
  s.initialized = true;
  // Called for its side effect: it fills settings().AppVersion from the world if none was set.
  AppVersionText();
  // A repeated Initialize keeps the existing scene object, so there is one component per world
  // state.
  if (engine::World::TryCurrent() && !s.sceneObject) {
    auto& obj = engine::SceneObject::Create("UpdateManager");
    s.component = &obj.AddComponent<UpdateManagerComponent>();
    PersistentRoot::Add(&obj);
    s.sceneObject = obj;
  }
}

// Hands the package updater one base address per domain, each ending in the resource directory.
// Initialize must have run, since it creates the package updater.
void UpdateManager::UpdaterInitialize() {
  Impl& s = S();
  if (!s.initialized) {
    Logger::LogError("[UpdateManager] UpdaterInitialize before Initialize");
    return;
  }
  std::vector<std::string> bases;
  for (const auto& d : settings().Domains) bases.push_back(d + ResourceDirectory());
  s.packageUpdater->Initialize(std::move(bases), settings().CDNVersion, settings().UpdateListener);
}

// The key is read when a pass begins, so a pass already running keeps the verifier it has.
void UpdateManager::UpdaterInitialize(std::string patchSigningKey) {
  settings().PatchSigningKey = std::move(patchSigningKey);
  UpdaterInitialize();
}

void UpdateManager::SetUpdateListener(std::shared_ptr<IUpdateListener> listener) {
  // The old listener goes here unless someone else holds it (a listener replacing itself does).
  settings().UpdateListener = listener.get();
  // The raw pointer had to be taken before this move, which leaves listener empty.
  settings().OwnedListener = std::move(listener);
  // The package updater was given a raw pointer of its own, which would otherwise still refer to
  // the old listener.
  if (Impl* impl = Find(); impl && impl->packageUpdater) impl->packageUpdater->SetListener(settings().UpdateListener);
}

void UpdateManager::Deinitialize() {
  StopAll();
  Impl& s = S();
  s.data = {};
  settings().CheckPatchesDelegate = nullptr;
  s.packageUpdater.reset();
  s.initialized = false;
  if (auto* obj = s.sceneObject.get()) {
    // Cleared before the object is destroyed, so that ComponentDestroyed no longer recognises the
    // component and does not stop everything a second time.
    s.component = nullptr;
    engine::Destroy(*obj);
  }
  s.sceneObject = {};
}

void UpdateManager::ComponentDestroyed(const void* component) {
  Impl* impl = Find();
  // Ignores a component that is not the current one, including one that Deinitialize is already
  // removing.
  if (!impl || impl->component != component) return;
  StopAll();
  impl->component = nullptr;
  impl->sceneObject = {};
}

bool UpdateManager::IsInitialized() {
  Impl* impl = Find();
  return impl && impl->initialized;
}

void UpdateManager::StopAll() { StopImpl(S()); }

void UpdateManager::StartUpdate() {
  if (!IsInitialized()) {
    Logger::LogError("[UpdateManager] StartUpdate before Initialize");
    return;
  }
  StopAll();
  auto pass = std::make_shared<UpdatePass>();
  // Stored before the first callback, so a StopUpdate called from OnCheckPatches finds and cancels
  // this pass. The local pointer keeps it alive until this function returns.
  S().pass = pass;
  if (!pass->Tell([](IUpdateListener& l) { l.OnCheckPatches(); })) return;
  pass->Begin();
}

// Stops the work and forgets the patches, but starts nothing. With version 0 the next StartUpdate
// builds its chain as for a first download, and Begin creates the patches directory again.
void UpdateManager::Reset() {
  if (!IsInitialized()) return;
  StopAll();
  Impl& s = S();
  s.data.LocalResVersion = 0;
  SaveData();
  s.sandbox.RemoveAll(settings().PatchesPath);
}

void UpdateManager::StopUpdate() {
  if (!IsInitialized()) return;
  StopAll();
  // Told directly and not through Tell, which stays silent once a pass is cancelled. The listener
  // hears this even if no pass was running.
  if (settings().UpdateListener) settings().UpdateListener->OnUpdateStop();
}

void UpdateManager::CheckPatches() {
  if (!IsInitialized()) return;
  if (S().check) S().check->Cancel();
  auto check = std::make_shared<UpdateCheck>();
  // Stored before Begin, since Begin may call the delegate at once and the delegate may ask for
  // another check. The local pointer keeps this one alive meanwhile.
  S().check = check;
  check->Begin();
}

PackagePtr UpdateManager::GetPackageInfo(const std::string& pkgName) {
  Impl* impl = Find();
  if (!impl || !impl->patchConfig) return nullptr;
  for (const auto& p : impl->patchConfig->Packages)
    if (p->Name == pkgName) return p;
  return nullptr;
}

bool UpdateManager::DownloadPackage(const std::string& pkgName) { return DownloadPackage(GetPackageInfo(pkgName)); }

// False means that nothing was queued: the package is unknown, Initialize has not run, or
// NeedDownload finds nothing to fetch.
bool UpdateManager::DownloadPackage(const PackagePtr& pkg) {
  if (!pkg || !IsInitialized()) return false;
  Impl& s = S();
  if (!PackageUpdater::NeedDownload(*pkg, s.sandbox)) return false;
  s.packageUpdater->AddDownLoadTask(pkg);
  return true;
}

void UpdateManager::Step() {
  if (!IsInitialized()) return;
  Impl& s = S();
  const int64_t now = NowMillis();
  // From 1000 to 1016 the frame is 16 ms long; if the clock goes back to 990 it counts as 0, so
  // elapsed time never shrinks.
  s.frameMillis = s.lastStepMillis < 0 ? 0 : std::max<int64_t>(0, now - s.lastStepMillis);
  s.lastStepMillis = now;
  s.packageUpdater->Step();
  // The copy keeps the pass alive while a listener called from it stops or replaces it.
  if (auto pass = s.pass) pass->Step();
  if (auto check = s.check) {
    check->Step();
    // The delegate may have started a new check; only the one that has just finished is removed.
    if (check->done && s.check == check) s.check.reset();
  }
}

// Filled when a pass succeeds and kept until the next success, so during a later pass it still
// shows the earlier result.
const std::vector<ResPkgPtr>& UpdateManager::respkgs() { return S().resPkgs; }
const UpdateCacheDataConfig& UpdateManager::Data() { return S().data; }
// Null until a list has been loaded, and null again as soon as a new pass begins, so callers
// should not keep the pointer.
const PatchesConfig* UpdateManager::PatchConfig() { return S().patchConfig.get(); }
const std::vector<PatchPtr>& UpdateManager::PatchList() { return S().patchList; }
const std::string& UpdateManager::PatchesError() { return S().patchesError; }
// A finished pass stays in the state until it is stopped or replaced, so its stage has to be
// looked at too. Uses Find so that asking creates nothing.
bool UpdateManager::PassRunning() {
  Impl* impl = Find();
  return impl && impl->pass && impl->pass->stage != UpdatePass::Stage::Ended;
}
PackageUpdater* UpdateManager::GetPackageUpdater() { return S().packageUpdater.get(); }
const FileSandbox& UpdateManager::Sandbox() { return S().sandbox; }

// ResPath must bring its own closing slash: "res/" with version "1.2" and locale "en" gives
// "res/1.2/en". No slash is put before it either, so the base addresses must end in one.
std::string UpdateManager::ResourceDirectory() { return settings().ResPath + AppVersionText() + "/" + settings().Locale; }
std::string UpdateManager::PatchesListUrl() { return settings().PatchesUrl + ResourceDirectory() + "/Patches.json?v=" + settings().CDNVersion; }
std::string UpdateManager::PatchUrl(const std::string& name) {
  return settings().ResCDNUrl + ResourceDirectory() + "/" + name + "?v=" + settings().CDNVersion;
}

// Settings are stored beside the state and not in it, so they can be set before Initialize and
// remain after Deinitialize.
UpdateManager::Settings& UpdateManager::settings() { return CurrentOrWorld<ResourceServices>().updates.settings; }

UpdateManager::State::State() = default;

// Defined here because destroying the owned state needs the full UpdateManagerImpl type. Running
// work is cancelled before its state goes away.
UpdateManager::State::~State() {
  if (impl) StopImpl(*impl);
}

}  // namespace Tolvane
