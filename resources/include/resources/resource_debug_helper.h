#pragma once
// Development builds take their bundle files from a development HTTP server: with the package
// switch on, the bundle manager mounts a local cache directory as its built-in package and asks
// this class, before each bundle load, to bring that bundle's file up to date. Requests are
// conditional on a weak entity tag of the cached file's length and stored modification time, so
// an unchanged file costs one request answered with 304.
//
// Server layout: <base>/<platform>/main/<bundle path>; the cache keeps the same layout. A file is
// replaced only by a 200 answer with a valid "ETag", through a temporary file renamed over it;
// names that could leave the cache are refused. Main thread only; each sync waits for its
// request. The state belongs to the client's resource services.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace Tolvane {

class ResourceDebugHelper {
 public:
  ResourceDebugHelper() = delete;

  static constexpr int32_t kMaxRetry = 5;
  static constexpr int32_t kRequestTimeoutSeconds = 30;

  static void Initialize(const std::string& resDebugServer, bool enableVFS, bool enableAssets);

  // The directory the bundle manager mounts as its built-in package while DebugVFS is on.
  static std::string VFSCacheDir() { return S().cacheDirVFS + "/" + S().platform + "/main"; }
  static const std::string& Server() { return S().serverAddress; }
  static bool DebugVFS() { return S().debugVFS; }
  static bool DebugAssets() { return S().debugAssets; }

  // Brings the package file of a bundle path up to date; answers the local file path whether or
  // not that worked.
  static std::string SyncVFS(const std::string& path);
  // The same for a single asset file.
  static std::string SyncAssets(const std::string& path);

  // The server's modification time (ms since 1970) kept in a file's timestamps: exactly in the
  // last-write time, and with the milliseconds folded into the last-access time as well.
  static bool StoreModificationTime(const std::filesystem::path& file, int64_t ms);
  static std::optional<int64_t> ReadModificationTime(const std::filesystem::path& file);

  // Attempts per file.
  static int32_t& MaxRetry() { return S().MaxRetry; }

  // One client's switches and directories.
  struct State {
    int32_t MaxRetry = kMaxRetry;
    std::string cacheDirAssets;
    std::string cacheDirVFS;
    std::string platform;
    std::string serverAddress;
    bool debugVFS = false;
    bool debugAssets = false;
  };

 private:
  static State& S();
  static std::string Sync(const std::string& path, const std::string& cacheDir);
};

}  // namespace Tolvane
