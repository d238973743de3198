#include "resources/resource_debug_helper.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "core/logger.h"
#include "core/world_owned.h"
#include "engine/world.h"
#include "platform_archivedrive/zip_index.h"
#include "resources/http_client.h"
#include "resources/resource_services.h"
#include "resources/web_request.h"

namespace Tolvane {

namespace fs = std::filesystem;

namespace {

std::string Hex(int64_t v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%" PRIx64, static_cast<uint64_t>(v));
  return buf;
}

// The second "-"-separated piece of the tag, trailing double quotes removed, read as hex.
int64_t ModificationTimeOfTag(const std::string& tag) {
  auto dash = tag.find('-');
  if (dash == std::string::npos) throw std::runtime_error("[ResourceDebugHelper] Malformed ETag " + tag);
  auto end = tag.find('-', dash + 1);
  std::string piece = tag.substr(dash + 1, end == std::string::npos ? std::string::npos : end - dash - 1);
  while (!piece.empty() && piece.back() == '"') piece.pop_back();
  if (piece.empty() || piece.size() > 15) throw std::runtime_error("[ResourceDebugHelper] Malformed ETag " + tag);
  int64_t value = 0;
  for (char c : piece) {
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (d < 0) throw std::runtime_error("[ResourceDebugHelper] Malformed ETag " + tag);
    value = value * 16 + d;
  }
  return value;
}

timespec FromMs(int64_t ms) { return timespec{static_cast<time_t>(ms / 1000), static_cast<long>((ms % 1000) * 1000000)}; }

int64_t ToMs(const timespec& t) { return int64_t{t.tv_sec} * 1000 + (t.tv_nsec + 500000) / 1000000; }

// The body goes to a temporary file beside the target, then replaces it: a failed or cut
// write never leaves a damaged cache file.
void WriteReplacing(const fs::path& local, const std::vector<uint8_t>& body) {
  fs::create_directories(local.parent_path());
  fs::path temp = local;
  temp += ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    for (size_t at = 0; out && at < body.size(); at += 1024)
      out.write(reinterpret_cast<const char*>(body.data() + at),
                static_cast<std::streamsize>(std::min<size_t>(1024, body.size() - at)));
    out.close();
    if (!out) {
      std::error_code ec;
      fs::remove(temp, ec);
      throw std::runtime_error("[ResourceDebugHelper] Cannot write " + temp.string());
    }
  }
  fs::rename(temp, local);
}

}  // namespace

void ResourceDebugHelper::Initialize(const std::string& resDebugServer, bool enableVFS, bool enableAssets) {
  if (!enableVFS && !enableAssets) return;
  engine::Application& app = engine::World::Current().app();
  const fs::path& scratch = app.temporaryCachePath;
  std::error_code ec;
  if (scratch.empty()) {
    Logger::LogError("[ResourceDebugHelper] Host.scratchFolder error");
    return;
  }
  if (!fs::exists(scratch, ec)) {
    Logger::LogError("[ResourceDebugHelper] Host.scratchFolder not exists");
    return;
  }
  try {
    S().cacheDirAssets = (scratch / "DebugCacheAssets").string();
    S().cacheDirVFS = (scratch / "DebugCacheVFS").string();
    fs::create_directories(S().cacheDirAssets);
    fs::create_directories(S().cacheDirVFS);
  } catch (...) {
    Logger::LogException(std::current_exception());
    S().debugVFS = S().debugAssets = false;
    return;
  }
  S().platform = app.platform == engine::Platform::Android      ? "Android"
             : app.platform == engine::Platform::IPhonePlayer ? "iOS"
                                                              : "PC";
  // The bundle manager mounts this folder before the first sync fills it: it must exist.
  fs::create_directories(VFSCacheDir(), ec);
  S().serverAddress = "http://" + resDebugServer + "/";
  S().debugVFS = enableVFS;
  S().debugAssets = enableAssets;
}

std::string ResourceDebugHelper::SyncVFS(const std::string& path) { return Sync(S().platform + "/main/" + path, S().cacheDirVFS); }

std::string ResourceDebugHelper::SyncAssets(const std::string& path) { return Sync(path, S().cacheDirAssets); }

// The last-access time also carries the millisecond part, as caches written elsewhere expect;
// but any read of the file may rewrite it (relatime), so the milliseconds are read back from the
// sub-second part of the last-write time, which only writes change.
bool ResourceDebugHelper::StoreModificationTime(const fs::path& file, int64_t ms) {
  if (ms < 0) return false;
  const int64_t access = ms % 1000 * 1000 + ms / 1000000 * 1000000;
  timespec times[2] = {FromMs(access), FromMs(ms)};
  return ::utimensat(AT_FDCWD, file.c_str(), times, 0) == 0;
}

std::optional<int64_t> ResourceDebugHelper::ReadModificationTime(const fs::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return std::nullopt;
  return ToMs(st.st_mtim);
}

std::string ResourceDebugHelper::Sync(const std::string& path, const std::string& cacheDir) {
  // Names come from bundle paths and the dev server's layout; one that could leave the cache
  // directory is refused outright.
  std::string why;
  if (cacheDir.empty() || !archivedrive::ValidateEntryName(path, false, &why)) {
    Logger::LogError("[ResourceDebugHelper] Refused to sync " + path + (why.empty() ? "" : ": " + why));
    return {};
  }
  const fs::path local = fs::path(cacheDir) / path;
  if (S().MaxRetry < 1) return local.string();
  const std::string url = S().serverAddress + path;
  for (int32_t attempt = 0; attempt < S().MaxRetry; ++attempt) {
    try {
      WebRequest request(url, "GET");
      WebRequestUtil::BasicSetup(request);
      request.SetTimeout(kRequestTimeoutSeconds);
      std::error_code ec;
      if (fs::is_regular_file(local, ec)) {
        const int64_t length = static_cast<int64_t>(fs::file_size(local, ec));
        const int64_t mtime = ReadModificationTime(local).value_or(0);
        request.SetRequestHeader("If-None-Match", "W/\"" + Hex(length) + "-" + Hex(mtime) + "\"");
      }
      request.SendBlocking();
      if (request.ResponseCode() == 304) return local.string();
      if (request.IsNetworkError()) throw std::runtime_error("[ResourceDebugHelper] " + url + ": " + request.Error());
      // Only a whole 200 answer replaces the cached file; an error page never lands in it.
      if (request.ResponseCode() != 200)
        throw std::runtime_error("[ResourceDebugHelper] " + url + ": status " + std::to_string(request.ResponseCode()));
      auto tag = request.GetResponseHeader("ETag");
      if (!tag) throw std::runtime_error("[ResourceDebugHelper] " + url + ": no ETag");
      const int64_t mtime = ModificationTimeOfTag(*tag);
      WriteReplacing(local, request.Data());
      if (!StoreModificationTime(local, mtime))
        throw std::runtime_error("[ResourceDebugHelper] Cannot set the times of " + local.string());
      return local.string();
    } catch (...) {
      Logger::LogException(std::current_exception());
    }
  }
  return local.string();
}

ResourceDebugHelper::State& ResourceDebugHelper::S() { return CurrentOrWorld<ResourceServices>().debug; }


}  // namespace Tolvane
