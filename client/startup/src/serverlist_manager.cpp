/*
 * Downloads two archives over HTTP, swaps each into place on disk and reports the outcome. The
 * static calls find a scene object through the state in the world's StartupServices and reach its
 * component by method name, since the download is a coroutine started on that component.
 * ServerlistManager compares a stored version first and answers through a listener;
 * ActivityManager mounts its archive itself, answers "true" or "false" through a delegate and then
 * drops its object. Initialize has to run before a download is asked for, otherwise the request
 * ends as an error line in the log.
 */
#include "client_startup/serverlist_manager.h"

#include <filesystem>
#include <fstream>

#include "core/app_config.h"
#include "core/console_lines.h"
#include "core/logger.h"
#include "core/world_owned.h"
#include "client_startup/startup_services.h"
#include "startup_vfs.h"
#include "engine/console.h"
#include "engine/world.h"
#include "resources/collection_manager.h"
#include "resources/http_client.h"
#include "resources/http_frame_pump.h"
#include "resources/web_request.h"

namespace Tolvane {
namespace fs = std::filesystem;

namespace {
// Wait condition for co_await that asks the request afresh on each call. It keeps a reference to
// the caller's unique_ptr, so that pointer must outlive the wait; in both routines it is a local
// of the coroutine frame, which survives suspension.
struct RequestDone {
  const std::unique_ptr<WebRequest>& request;
  bool done() const { return request->IsDone(); }
};
using ConsoleLines::Info;
}  // namespace

// Writes the bytes to a sibling ".tmp" file and renames it over the target, so a failed write
// leaves the file at path as it was. The error pointer may be null; it is set only when the result
// is false.
bool ReplaceFile(const std::string& path, const std::string& bytes, std::string* error) {
  const std::string temp = path + ".tmp";
  std::error_code ec;
  {
    // The inner block closes the stream before the rename, which some platforms refuse for an open
    // file.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A full disk may show up only when buffered bytes are written out, so the stream is flushed
    // before its state is tested.
    out.flush();
    if (!out) {
      if (error) *error = "cannot write " + temp;
      fs::remove(temp, ec);
      return false;
    }
  }
  fs::rename(temp, path, ec);
  if (ec) {
    // The message is built before the clean-up, because remove reuses ec and would overwrite the
    // reason.
    if (error) *error = "cannot replace " + path + ": " + ec.message();
    fs::remove(temp, ec);
    return false;
  }
  return true;
}

// ---- ServerlistManager ----

void ServerlistManager::Initialize() {
  // A second call keeps the existing object, so there is one downloader per world until
  // Deinitialize clears the handle.
  if (S().s_object) return;
  auto& obj = engine::SceneObject::Create(kObjectName);
  obj.AddComponent<ServerlistManager>();
  S().s_object = &obj;
}

void ServerlistManager::Deinitialize() {
  if (auto* obj = S().s_object.get()) engine::Destroy(*obj);
  S().s_object = {};
}

void ServerlistManager::UpdateServerlist() {
  // The string must match the name the method is registered under; the compiler does not check it
  // when the method is renamed.
  if (auto* obj = S().s_object.get()) obj->CallByName("UpdateServerlistZip");
  else Logger::LogError("[ServerlistManager] UpdateServerlist before Initialize");
}

void ServerlistManager::ForceUpdateServerlist() {
  if (auto* obj = S().s_object.get()) obj->CallByName("DoForceUpdateServerlist");
  else Logger::LogError("[ServerlistManager] ForceUpdateServerlist before Initialize");
}

void ServerlistManager::MountPath() {
  if (AppConfig::Instance() && AppConfig::Instance()->UseServerListUpdate) startup_vfs::Mount(S().localPath);
}

std::string ServerlistManager::RemoteServerlistZipUrl() {
  const std::string product = AppConfig::Instance() ? AppConfig::Instance()->ProductCode() : std::string();
  // With group "g1" and version "42" the address ends in "/client/g1/1/server_list.pkg?v=42".
  // Without an AppConfig the product segment is empty.
  return S().remoteUrl + "/version/" + product + "/client/" + S().group + "/1/server_list.pkg?v=" + S().version;
}

void ServerlistManager::UpdateServerlistZip() {
  const bool use = AppConfig::Instance() && AppConfig::Instance()->UseServerListUpdate;
  std::error_code ec;
  // Either reason is enough: stored "41" against version "42" downloads, and so does a matching
  // "42" whose file is gone. A failing exists call counts as a missing file. With the option off
  // or no AppConfig the listener hears "no update", and nothing is mounted here.
  const bool needed =
      use && (engine::World::Current().prefs().String(VERSION_PREFS_KEY, "") != S().version || !fs::exists(S().localPath, ec));
  if (needed) {
    StartRoutine(DownloadRoutine());
  } else if (S().m_ServerListListener) {
    S().m_ServerListListener->OnDownloadServerlistNoUpdate();
  }
}

// Skips both the version comparison and the UseServerListUpdate option.
void ServerlistManager::DoForceUpdateServerlist() { StartRoutine(DownloadRoutine()); }

engine::Routine ServerlistManager::DownloadRoutine() {
  const std::string url = RemoteServerlistZipUrl();
  Logger::Log("[ServerlistManager] RemoteServerlistZipUrl:" + url);
  HttpFramePump::Ensure();
  std::unique_ptr<WebRequest> request = WebRequest::Get(url);
  WebRequestUtil::BasicSetup(*request);
  request->SetTimeout(kTimeoutSeconds);
  request->Send();
  RequestDone done{request};
  co_await done;

  // A failed request returns before the unmount, so the archive on disk, its mount and the stored
  // version all stay as they were.
  if (request->Result() != WebRequestResult::Success) {
    auto& failure = CollectionManager::ExceptionCollection();
    failure.ErrorUrl(url);
    failure.ErrorCode(ExceptionErrorCodes::server_list);
    failure.ErrorInfo(request->Error());
    failure.Report();
    if (S().m_ServerListListener) S().m_ServerListListener->OnDownloadServerlistFailed(request->Error());
    co_return;
  }
  // The new archive is complete on disk before the old one leaves the search path; a failed
  // write keeps the old archive and the stored version, so the next start tries again.
  const auto& data = request->Data();
  const std::string bytes(data.begin(), data.end());
  std::string error;
  startup_vfs::Unmount(S().localPath);
  if (!ReplaceFile(S().localPath, bytes, &error)) {
    Logger::LogError("[ServerlistManager] " + error + "; the previous server list stays in use");
    // The old archive is untouched on disk: it goes back on the search path it just left.
    std::error_code ec;
    if (fs::exists(S().localPath, ec)) MountPath();
    if (S().m_ServerListListener) S().m_ServerListListener->OnDownloadServerlistFailed(error);
    co_return;
  }
  auto& prefs = engine::World::Current().prefs();
  // Stored only after the file is in place. In the other order an interruption between the two
  // steps would leave the new version recorded beside the old archive, and UpdateServerlistZip
  // would see no reason to download.
  prefs.Put(VERSION_PREFS_KEY, S().version);
  prefs.Flush();
  // The new archive is not mounted here; MountPath is a separate call.
  if (S().m_ServerListListener) S().m_ServerListListener->OnDownloadServerlistSuccess();
}

ServerlistManager::State& ServerlistManager::S() { return CurrentOrWorld<StartupServices>().serverlist; }

// ---- ActivityManager ----

void ActivityManager::Initialize() {
  if (S().s_object) return;
  auto& obj = engine::SceneObject::Create(kObjectName);
  obj.AddComponent<ActivityManager>();
  // Lets the object, and the download running on it, outlive a scene change.
  engine::MarkPersistent(obj);
  S().s_object = &obj;
}

void ActivityManager::Deinitialize() {
  if (auto* obj = S().s_object.get()) engine::Destroy(*obj);
  S().s_object = {};
}

void ActivityManager::MountPath() { startup_vfs::Mount(S().localPath); }

void ActivityManager::UpdateActivitylist() {
  if (auto* obj = S().s_object.get()) obj->CallByName("UpdateActivitylistZip");
  else Logger::LogError("[ActivityManager] UpdateActivitylist before Initialize");
}

// Forced: takes the archive off the search path and starts a download, whose result arrives later.
// Otherwise an archive already on disk is mounted and reported as "false", so "false" also means
// "nothing new was downloaded" and not just a failure.
void ActivityManager::UpdateActivity(bool forceUpdate) {
  Info("[ActivityManager]   local path: " + S().localPath);
  std::error_code ec;
  if (forceUpdate) {
    startup_vfs::Unmount(fs::absolute(S().localPath, ec).string());
    // ReplaceFile creates no folders, so the cache folder is made before the download starts.
    if (!S().activeCacheHome.empty() && !fs::exists(S().activeCacheHome, ec)) fs::create_directories(S().activeCacheHome, ec);
    UpdateActivitylist();
    return;
  }
  if (fs::exists(S().localPath, ec)) {
    MountPath();
    // Reporting goes through the object, so it has to come before Deinitialize; afterwards Report
    // would find no object and do nothing.
    Report("false");
    Deinitialize();
  }
}

void ActivityManager::Report(const std::string& result) {
  if (auto* obj = S().s_object.get()) obj->CallByName("OnMsgFromActivity", engine::Value(result));
}

void ActivityManager::OnMsgFromActivity(std::string result) { S().onMsgFromActivity.Invoke(result); }

void ActivityManager::UpdateActivitylistZip() { StartRoutine(DownloadRoutine()); }

engine::Routine ActivityManager::DownloadRoutine() {
  Info("[ActivityManager]   request url: " + S().reqUrl);
  HttpFramePump::Ensure();
  std::unique_ptr<WebRequest> request = WebRequest::Get(S().reqUrl);
  request->SetTimeout(kTimeoutSeconds);
  request->Send();
  RequestDone done{request};
  co_await done;

  bool ok = request->Result() == WebRequestResult::Success;
  if (ok) {
    const auto& data = request->Data();
    std::string error;
    if (!ReplaceFile(S().localPath, std::string(data.begin(), data.end()), &error)) {
      Info(error);
      ok = false;
    }
  }
  // A failed request and a failed write end alike: nothing is mounted here and "false" is
  // reported.
  if (ok) MountPath();
  Report(ok ? "true" : "false");
  Deinitialize();
}

ActivityManager::State& ActivityManager::S() { return CurrentOrWorld<StartupServices>().activity; }

void RegisterServerlistTypes(engine::TypeRegistry& registry) {
  registry.Add<ServerlistManager>();
  registry.Add<ActivityManager>();
}

}  // namespace Tolvane
