#pragma once
// Development builds take their bundle files from a development HTTP server: with the package
// switch on, the bundle manager mounts a local cache directory as its built-in package and asks
// this class, before each bundle load, to bring that bundle's file up to date. Requests are
// conditional on a weak entity tag of the cached file's length and stored modification time, so
// an unchanged file costs one request answered with 304.
//
// Server layout: <base>/<platform>/main/<bundle path>; the cache keeps the same layout. A file is
// replaced only by a 200 answer with a valid "ETag", through a temporary file renamed over it;
// names that could leave the cache are refused. Class-wide, main thread only; each sync waits
// for its request.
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
  static std::string VFSCacheDir() { return cacheDirVFS + "/" + platform + "/main"; }
  static const std::string& Server() { return serverAddress; }
  static bool DebugVFS() { return debugVFS; }
  static bool DebugAssets() { return debugAssets; }

  // Brings the package file of a bundle path up to date; answers the local file path whether or
  // not that worked.
  static std::string SyncVFS(const std::string& path);
  // The same for a single asset file.
  static std::string SyncAssets(const std::string& path);

  // The server's modification time (ms since 1970) kept in a file's timestamps: exactly in the
  // last-write time, and with the milliseconds folded into the last-access time as well.
  static bool StoreModificationTime(const std::filesystem::path& file, int64_t ms);
  static std::optional<int64_t> ReadModificationTime(const std::filesystem::path& file);

  static int32_t MaxRetry;  // attempts per file
  static void ResetClassState();

 private:
  static std::string Sync(const std::string& path, const std::string& cacheDir);

  static inline std::string cacheDirAssets;
  static inline std::string cacheDirVFS;
  static inline std::string platform;
  static inline std::string serverAddress;
  static inline bool debugVFS = false;
  static inline bool debugAssets = false;
};

}  // namespace Tolvane
