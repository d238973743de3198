/*
 * Decides which packages are missing or unverified on the device, downloads them in segments and
 * checks each whole file before it counts as present. AddDownLoadTask starts a download, and Step,
 * called once per frame, drives it from Downloading through Verifying to Verified or Failed. A
 * verified file gets a sidecar with its size, checksum and write time, which lets later runs skip
 * the check. Listener calls may add downloads or call ForceStop in the middle of a pass, so
 * downloads live on the heap, stopped ones are parked in graveyard_, and runId_ tells running code
 * that it was stopped.
 */
#include "resources/package_updater.h"

#include <nlohmann/json.hpp>

#include "core/logger.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "resources/patches_config.h"
#include "sliced_crc.h"
#include "update_manager_component.h"

namespace Tolvane {

using ErrorType = SegmentedDownloader::ErrorType;

// One package on its way. It is the listener of its own downloader, which is given its plain
// address, so it must neither move nor die while that downloader can still call it.
struct PackageUpdater::Download final : SegmentedDownloader::IListener {
  enum class Phase { Downloading, Verifying, Verified, Failed };

  PackageUpdater* owner = nullptr;
  PackagePtr pkg;
  std::shared_ptr<SegmentedDownloader> downloader;
  std::string fileName;
  Phase phase = Phase::Downloading;
  std::unique_ptr<SlicedFileCrc> verify;
  // Set at the first checksum mismatch, so a package is fetched again once and not forever.
  bool refetched = false;
  // In a world, the download lives as long as its "PackageLoader" object in the current scene.
  engine::Ref<engine::SceneObject> loader;
  // Tells a download that never had an object, because there was no world, from one whose object
  // was destroyed. Only the second is stopped in Step.
  bool hasLoader = false;

  bool Ended() const { return phase == Phase::Verified || phase == Phase::Failed; }

  void OnDownloadStart(const std::string& name) override { owner->_listener->OnNodePkgDownloadStart(name); }

  void OnDownloadFinish(const std::string&, uint32_t) override {
    // The segments were checked; the whole file is checked before the package counts as there.
    phase = Phase::Verifying;
    verify = std::make_unique<SlicedFileCrc>(owner->sandbox_, pkg->Path, [this] {
      return owner->env_.nowMillis ? owner->env_.nowMillis() : owner->env_.client->NowMillis();
    });
  }

  void OnDownloadError(const std::string& name, ErrorType type, int64_t code, const std::string& error) override {
    owner->_listener->OnNodePkgDownloadError(name, type, code, error);
  }

  void OnDownloadProgress(const std::string& name, float, int64_t cur, int64_t total, int64_t speed) override {
    owner->_listener->OnNodePkgDownloadProgress(name, cur, total, speed);
  }
};

PackageUpdater::PackageUpdater() = default;

// Stopping here keeps downloaders that someone else still shares from running on with a listener
// that is gone.
PackageUpdater::~PackageUpdater() { ForceStop(); }

void PackageUpdater::SetEnvironment(SegmentedDownloader::Environment env) {
  env_ = std::move(env);
  if (!env_.client) env_.client = HttpClient::Default();
  sandbox_ = FileSandbox(env_.sandboxRoot);
}

// The listener is borrowed and must outlive the downloads. Entries already in _downloaders stay,
// and from here on they report to the new listener.
void PackageUpdater::Initialize(std::vector<std::string> cdnList, std::string cdnVersion, Listener* listener) {
  _cdnList = std::move(cdnList);
  _cdnVersion = std::move(cdnVersion);
  _listener = listener;
  _packages.clear();
  writeFailure_ = {};
  if (!env_.client) SetEnvironment(std::move(env_));
}

// ---- what is on the device ----

bool PackageUpdater::IsVerified(const Package& pkg, const FileSandbox& sandbox) {
  if (sandbox.FileLength(pkg.Path) != int64_t{pkg.Size}) return false;
  auto text = sandbox.ReadText(SidecarPath(pkg), 4096);
  if (!text) return false;
  // Parsing runs without exceptions, so broken text gives a discarded value, which the object test
  // turns into "not verified".
  const auto doc = nlohmann::json::parse(*text, nullptr, false);
  if (!doc.is_object()) return false;
  const auto mtime = sandbox.LastWriteNanos(pkg.Path);
  auto num = [&](const char* key) -> std::optional<int64_t> {
    auto it = doc.find(key);
    if (it == doc.end() || !it->is_number_integer()) return std::nullopt;
    return it->get<int64_t>();
  };
  // The write time ties the sidecar to this very file: a file rewritten later at the same size has
  // another time and no longer counts as verified. A missing or non-integer member is nullopt and
  // equals no number.
  return mtime && num("Size") == int64_t{pkg.Size} && num("Crc") == int64_t{pkg.Crc} && num("MTime") == *mtime;
}

// Sets IsNew and returns it. A missing file, one of the wrong length and one without a matching
// sidecar all need the download, but only the wrong length deletes anything.
bool PackageUpdater::NeedDownload(Package& pkg, const FileSandbox& sandbox) {
  pkg.IsNew = false;
  const int64_t len = sandbox.FileLength(pkg.Path);
  if (len < 0) {
    pkg.IsNew = true;
  } else if (len != int64_t{pkg.Size}) {
    pkg.IsNew = true;
    sandbox.RemoveFile(pkg.Path);
    if (sandbox.FileLength(SidecarPath(pkg)) >= 0) sandbox.RemoveFile(SidecarPath(pkg));
  } else if (!IsVerified(pkg, sandbox)) {
    pkg.IsNew = true;  // complete but not vouched for: the download checks it again
  }
  return pkg.IsNew;
}

std::vector<PackagePtr> PackageUpdater::BuildNeedDownloadList(const std::vector<PackagePtr>& packages,
                                                              const FileSandbox& sandbox) {
  std::vector<PackagePtr> out;
  for (const auto& pkg : packages) {
    // Cleared before the Auto test, so a skipped package does not keep the flag of an earlier
    // pass.
    pkg->IsNew = false;
    if (pkg->Auto != 1) continue;
    if (NeedDownload(*pkg, sandbox)) out.push_back(pkg);
  }
  return out;
}

int64_t PackageUpdater::GetNeedDownloadSize(const std::vector<PackagePtr>& packages, const FileSandbox& sandbox) {
  int64_t sum = 0;
  // Counts only what is left: a package of 1000 bytes with 400 already there adds 600. The floor
  // of 0 keeps a package with more bytes on disk than its size from reducing the share of the
  // others.
  for (const auto& pkg : packages)
    sum += std::max<int64_t>(0, int64_t{pkg->Size} - SegmentedDownloader::GetDownloadedSize(pkg->Path, sandbox));
  return sum;
}

// ---- downloads ----

void PackageUpdater::AddDownLoadTask(const std::vector<PackagePtr>& pkgs) {
  for (const auto& p : pkgs) AddDownLoadTask(p);
}

void PackageUpdater::AddDownLoadTask(const PackagePtr& pkg) {
  if (!pkg) return;
  isDone_ = false;
  // Recorded before the duplicate test, so a package added twice is listed twice here but
  // downloaded once.
  _packages.push_back(pkg);
  for (const auto& d : _downloaders) {
    // Only a download still in progress blocks a new one, so a package that failed or was verified
    // can be queued again.
    if (!d->Ended() && d->pkg->Path == pkg->Path) {
      Logger::LogWarning("[PackageUpdater] " + pkg->Name + " is already being downloaded");
      return;
    }
  }
  auto d = std::make_unique<Download>();
  d->owner = this;
  d->pkg = pkg;
  d->fileName = pkg->Name + "?v=" + _cdnVersion;
  // Taken before the pointer is moved. The object itself stays where it is on the heap, so the
  // reference holds even when the vector grows.
  Download& ref = *d;
  _downloaders.push_back(std::move(d));
  StartDownload(ref);
}

// Serves both the first attempt and the refetch after a checksum mismatch, so it replaces the
// downloader and the loader object of an earlier attempt.
void PackageUpdater::StartDownload(Download& d) {
  // Remembered so that a ForceStop made from a listener call can be noticed afterwards, as it
  // raises runId_.
  const uint64_t run = runId_;
  const Package& pkg = *d.pkg;
  std::vector<std::string> urls;
  // One address per server, in the order of _cdnList. Server "cdn", package "main_12.pkg" and
  // version "7" give "cdn/main_12.pkg?v=7".
  for (const auto& base : _cdnList) urls.push_back(base + "/" + pkg.Name + "?v=" + _cdnVersion);
  std::vector<uint32_t> crcs;
  bool numbers = true;
  for (const auto& text : pkg.SegCrc) {
    auto v = PatchNaming::ParseU32(text);
    numbers = numbers && v.has_value();
    if (v) crcs.push_back(*v);
  }
  if (!numbers) crcs.clear();  // unusable, so the download refuses to start
  SegmentedDownloader::Environment env = env_;
  env.sandboxRoot = sandbox_.root();
  d.downloader = SegmentedDownloader::Create(std::move(env));
  d.phase = Download::Phase::Downloading;
  if (engine::World::TryCurrent()) {
    // On a refetch the object of the first attempt may still be there, holding the old downloader.
    if (auto* old = d.loader.get()) engine::Destroy(*old);
    auto& obj = engine::SceneObject::Create("PackageLoader");
    obj.AddComponent<PackageLoader>().downloader = d.downloader;
    d.loader = obj;
    d.hasLoader = true;
  }
  if (!d.downloader->StartDownload(std::move(urls), std::move(crcs), pkg.Size, pkg.Path, &d, kConcurrentSegments)) {
    if (Stopped(run)) return;
    d.phase = Download::Phase::Failed;
    // The refusal carries no reason of its own, so it is worked out here, with unreadable
    // checksums first because they emptied the list above.
    const std::string why = !numbers ? "segment checksums that are not numbers"
                            : _cdnList.empty() ? "no resource server"
                                               : "segment checksums that do not fit its size";
    Logger::LogError("[PackageUpdater] Download of " + pkg.Name + " refused: " + why);
    _listener->OnNodePkgDownloadError(d.fileName, ErrorType::ArgumentsError, 0,
                                      "[PackageUpdater] " + pkg.Name + " has " + why);
  }
}

void PackageUpdater::Step() {
  // Downloads stopped since the last pass are freed here and not in ForceStop, which may have been
  // called from inside one of their own callbacks.
  graveyard_.clear();
  const uint64_t run = runId_;
  // Downloads may be added by listener calls during this pass; they are stepped from the next frame.
  const size_t count = _downloaders.size();
  bool verifiedOne = false;
  for (size_t i = 0; i < count && i < _downloaders.size(); ++i) {
    Download& d = *_downloaders[i];
    if (d.phase == Download::Phase::Downloading && d.hasLoader && !d.loader) {
      // A scene load took its object: the download stopped, its files stay for the next pass.
      Logger::LogWarning("[PackageUpdater] download of " + d.pkg->Name + " stopped with its scene");
      d.phase = Download::Phase::Failed;
    }
    if (d.phase == Download::Phase::Downloading && d.downloader) {
      d.downloader->Step();
      if (Stopped(run)) return;
      if (d.downloader->isDone() && d.downloader->WriteFailed()) {
        // Reported by the download already; a full disk is not retried.
        d.phase = Download::Phase::Failed;
        // Only the first write failure is kept, until ForceStop or Initialize clears it.
        if (writeFailure_.pkg.empty()) writeFailure_ = {d.pkg->Name, d.downloader->WriteFailure()};
      }
    }
    if (d.phase != Download::Phase::Verifying || verifiedOne) continue;
    verifiedOne = true;  // one slice per frame, whatever the number of packages
    if (!d.verify->Step()) continue;
    const uint32_t got = d.verify->Crc();
    const bool found = d.verify->Found();
    // The results are copied out first, since the reset destroys the checker. The pointer is then
    // free for a refetch, whose OnDownloadFinish makes a new one.
    d.verify.reset();
    const Package& pkg = *d.pkg;
    if (found && got == pkg.Crc) {
      // The write time is read once the file is complete, so IsVerified finds the same value on a
      // later run as long as nobody touches the file.
      nlohmann::json side = {{"Size", int64_t{pkg.Size}},
                             {"Crc", int64_t{pkg.Crc}},
                             {"MTime", sandbox_.LastWriteNanos(pkg.Path).value_or(0)}};
      sandbox_.WriteAtomic(SidecarPath(pkg), side.dump());
      d.phase = Download::Phase::Verified;
      _listener->OnNodePkgDownloadFinish(d.fileName, int64_t{pkg.Size});
      if (Stopped(run)) return;
      continue;
    }
    // The bad file goes before the refetch, and its sidecar with it, so neither can be taken for a
    // finished package.
    sandbox_.RemoveFile(pkg.Path);
    if (sandbox_.FileLength(SidecarPath(pkg)) >= 0) sandbox_.RemoveFile(SidecarPath(pkg));
    Logger::LogError("[PackageUpdater] " + pkg.Name + " does not match its checksum; deleted");
    d.phase = Download::Phase::Failed;
    _listener->OnNodePkgDownloadError(d.fileName, ErrorType::FileCRCError, 0,
                                      "[PackageUpdater] " + pkg.Name + " crc:" + std::to_string(got) +
                                          " expected:" + std::to_string(pkg.Crc));
    if (Stopped(run)) return;
    // The error above has been reported even when a second attempt follows, so a listener can see
    // an error and later a finish for the same package. A second mismatch leaves the phase at
    // Failed.
    if (!d.refetched) {
      d.refetched = true;
      StartDownload(d);
      if (Stopped(run)) return;
    }
  }
  // Worked out from the whole list, including downloads added during this pass, which keep isDone_
  // false. An empty list counts as done.
  bool all = true;
  for (const auto& d : _downloaders) {
    all = all && d->Ended();
    if (auto* obj = d->Ended() ? d->loader.get() : nullptr) engine::Destroy(*obj);
  }
  isDone_ = all;
}

void PackageUpdater::ForceStop() {
  // Raised before anything else, so a Step or StartDownload further up the stack returns at its
  // next Stopped check and does not go on with a list that was emptied.
  ++runId_;
  writeFailure_ = {};
  for (auto& d : _downloaders) {
    if (d->downloader) d->downloader->StopDownload();
    if (auto* obj = d->loader.get()) engine::Destroy(*obj);
    // Moved and not destroyed, because the call may come from a callback of this very download.
    // The next Step frees it.
    graveyard_.push_back(std::move(d));
  }
  _downloaders.clear();
}

size_t PackageUpdater::ActiveDownloads() const {
  size_t n = 0;
  // Downloads being verified count as active too, since their files are not yet accepted.
  for (const auto& d : _downloaders) n += d->Ended() ? 0 : 1;
  return n;
}

std::shared_ptr<SegmentedDownloader> PackageUpdater::DownloaderOf(const std::string& pkgName) const {
  for (const auto& d : _downloaders)
    if (d->pkg->Name == pkgName) return d->downloader;
  return nullptr;
}

}  // namespace Tolvane
