#pragma once
// Fetches the packages of the patch list: each by a segmented download spread over every resource
// server. Decides which packages are missing, starts their downloads, passes every download event
// on, and tells its owner when all started downloads have ended.
//
// A package counts as on the device only once its whole file matched the list's "Crc"; a
// sidecar file (P".verified": size, checksum and modification time) records that, so later starts
// skip the re-hash. A file of the right length without a matching sidecar is handed to the
// download, which finds it complete, and is checksummed again (in 20 ms slices). A mismatch deletes
// it, is reported as FileCRCError and fetches it once more in the same pass; a download that
// refuses its arguments is reported as ArgumentsError.
//
// Driven by Step() once per frame on the main thread.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "resources/file_sandbox.h"
#include "resources/res_pkg.h"
#include "resources/segmented_downloader.h"

namespace Tolvane {

class PackageUpdater {
 public:
  static constexpr uint32_t kConcurrentSegments = 10;

  class Listener {
   public:
    virtual ~Listener() = default;
    virtual void OnNodePkgDownloadStart(const std::string& pkg) = 0;
    virtual void OnNodePkgDownloadProgress(const std::string& pkg, int64_t curBytes, int64_t totalBytes,
                                           int64_t speed) = 0;
    virtual void OnNodePkgDownloadError(const std::string& pkg, SegmentedDownloader::ErrorType type, int64_t code,
                                        const std::string& error) = 0;
    virtual void OnNodePkgDownloadFinish(const std::string& pkg, int64_t size) = 0;
  };

  PackageUpdater();
  ~PackageUpdater();
  PackageUpdater(const PackageUpdater&) = delete;
  PackageUpdater& operator=(const PackageUpdater&) = delete;

  // Requests, clock, starting mirrors and the data directory of every download.
  void SetEnvironment(SegmentedDownloader::Environment env);
  const FileSandbox& sandbox() const { return sandbox_; }

  void Initialize(std::vector<std::string> cdnList, std::string cdnVersion, Listener* listener);
  // Another receiver for the events still to come; the downloads go on.
  void SetListener(Listener* listener) { _listener = listener; }

  // The packages with "Auto" 1 that a pass must fetch (or verify); sets IsNew on each. A file of
  // the wrong length is deleted (its ".seg" directory stays for resuming).
  static std::vector<PackagePtr> BuildNeedDownloadList(const std::vector<PackagePtr>& packages,
                                                       const FileSandbox& sandbox);
  // The same test for one package of any "Auto" value; answers IsNew.
  static bool NeedDownload(Package& pkg, const FileSandbox& sandbox);
  // Bytes still to fetch: each package's size minus what is already on the device.
  static int64_t GetNeedDownloadSize(const std::vector<PackagePtr>& packages, const FileSandbox& sandbox);
  // Whether the file is complete and its sidecar vouches for the list's checksum.
  static bool IsVerified(const Package& pkg, const FileSandbox& sandbox);
  static std::string SidecarPath(const Package& pkg) { return pkg.Path + ".verified"; }

  void AddDownLoadTask(const PackagePtr& pkg);
  void AddDownLoadTask(const std::vector<PackagePtr>& pkgs);
  // Every started download has ended (verified, failed or refused).
  bool isDone() const { return isDone_; }
  // Stops every download; files stay for a later resume.
  void ForceStop();
  // Once per frame.
  void Step();

  // The first download of this pass that ended for want of room on the disk: the package's name
  // and why (empty names when none did).
  struct WriteFailure {
    std::string pkg;
    std::string error;
  };
  const WriteFailure& writeFailure() const { return writeFailure_; }

  const std::vector<PackagePtr>& packages() const { return _packages; }
  size_t ActiveDownloads() const;
  // The downloader of a package started in this pass (tests look inside).
  std::shared_ptr<SegmentedDownloader> DownloaderOf(const std::string& pkgName) const;

 private:
  struct Download;
  void StartDownload(Download& d);
  bool Stopped(uint64_t run) const { return run != runId_; }

  Listener* _listener = nullptr;
  std::vector<PackagePtr> _packages;
  std::vector<std::string> _cdnList;
  std::string _cdnVersion;
  std::vector<std::unique_ptr<Download>> _downloaders;
  std::vector<std::unique_ptr<Download>> graveyard_;
  SegmentedDownloader::Environment env_;
  FileSandbox sandbox_;
  WriteFailure writeFailure_;
  bool isDone_ = true;
  uint64_t runId_ = 0;
};

}  // namespace Tolvane
