#include "client_startup/serverlist_manager.h"

#include <filesystem>
#include <fstream>

#include "core/app_config.h"
#include "core/console_lines.h"
#include "core/logger.h"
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
struct RequestDone {
  const std::unique_ptr<WebRequest>& request;
  bool done() const { return request->IsDone(); }
};
using ConsoleLines::Info;
}  // namespace

bool ReplaceFile(const std::string& path, const std::string& bytes, std::string* error) {
  const std::string temp = path + ".tmp";
  std::error_code ec;
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      if (error) *error = "cannot write " + temp;
      fs::remove(temp, ec);
      return false;
    }
  }
  fs::rename(temp, path, ec);
  if (ec) {
    if (error) *error = "cannot replace " + path + ": " + ec.message();
    fs::remove(temp, ec);
    return false;
  }
  return true;
}

// ---- ServerlistManager ----

void ServerlistManager::Initialize() {
  if (s_object) return;
  auto& obj = engine::SceneObject::Create(kObjectName);
  obj.AddComponent<ServerlistManager>();
  s_object = &obj;
}

void ServerlistManager::Deinitialize() {
  if (auto* obj = s_object.get()) engine::Destroy(*obj);
  s_object = {};
}

void ServerlistManager::UpdateServerlist() {
  if (auto* obj = s_object.get()) obj->CallByName("UpdateServerlistZip");
  else Logger::LogError("[ServerlistManager] UpdateServerlist before Initialize");
}

void ServerlistManager::ForceUpdateServerlist() {
  if (auto* obj = s_object.get()) obj->CallByName("DoForceUpdateServerlist");
  else Logger::LogError("[ServerlistManager] ForceUpdateServerlist before Initialize");
}

void ServerlistManager::MountPath() {
  if (AppConfig::Instance() && AppConfig::Instance()->UseServerListUpdate) startup_vfs::Mount(localPath);
}

std::string ServerlistManager::RemoteServerlistZipUrl() {
  const std::string product = AppConfig::Instance() ? AppConfig::Instance()->ProductCode() : std::string();
  return remoteUrl + "/version/" + product + "/client/" + group + "/1/server_list.pkg?v=" + version;
}

void ServerlistManager::UpdateServerlistZip() {
  const bool use = AppConfig::Instance() && AppConfig::Instance()->UseServerListUpdate;
  std::error_code ec;
  const bool needed =
      use && (engine::World::Current().prefs().String(VERSION_PREFS_KEY, "") != version || !fs::exists(localPath, ec));
  if (needed) {
    StartRoutine(DownloadRoutine());
  } else if (m_ServerListListener) {
    m_ServerListListener->OnDownloadServerlistNoUpdate();
  }
}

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

  if (request->Result() != WebRequestResult::Success) {
    auto& failure = CollectionManager::ExceptionCollection();
    failure.ErrorUrl(url);
    failure.ErrorCode(ExceptionErrorCodes::server_list);
    failure.ErrorInfo(request->Error());
    failure.Report();
    if (m_ServerListListener) m_ServerListListener->OnDownloadServerlistFailed(request->Error());
    co_return;
  }
  // The new archive is complete on disk before the old one leaves the search path; a failed
  // write keeps the old archive and the stored version, so the next start tries again.
  const auto& data = request->Data();
  const std::string bytes(data.begin(), data.end());
  std::string error;
  startup_vfs::Unmount(localPath);
  if (!ReplaceFile(localPath, bytes, &error)) {
    Logger::LogError("[ServerlistManager] " + error + "; the previous server list stays in use");
    // The old archive is untouched on disk: it goes back on the search path it just left.
    std::error_code ec;
    if (fs::exists(localPath, ec)) MountPath();
    if (m_ServerListListener) m_ServerListListener->OnDownloadServerlistFailed(error);
    co_return;
  }
  auto& prefs = engine::World::Current().prefs();
  prefs.Put(VERSION_PREFS_KEY, version);
  prefs.Flush();
  if (m_ServerListListener) m_ServerListListener->OnDownloadServerlistSuccess();
}

void ServerlistManager::ResetClassState() {
  m_ServerListListener = nullptr;
  s_object = {};
  remoteUrl.clear();
  version.clear();
  group.clear();
  localPath.clear();
}

// ---- ActivityManager ----

void ActivityManager::Initialize() {
  if (s_object) return;
  auto& obj = engine::SceneObject::Create(kObjectName);
  obj.AddComponent<ActivityManager>();
  engine::MarkPersistent(obj);
  s_object = &obj;
}

void ActivityManager::Deinitialize() {
  if (auto* obj = s_object.get()) engine::Destroy(*obj);
  s_object = {};
}

void ActivityManager::MountPath() { startup_vfs::Mount(localPath); }

void ActivityManager::UpdateActivitylist() {
  if (auto* obj = s_object.get()) obj->CallByName("UpdateActivitylistZip");
  else Logger::LogError("[ActivityManager] UpdateActivitylist before Initialize");
}

void ActivityManager::UpdateActivity(bool forceUpdate) {
  Info("[ActivityManager]   local path: " + localPath);
  std::error_code ec;
  if (forceUpdate) {
    startup_vfs::Unmount(fs::absolute(localPath, ec).string());
    if (!activeCacheHome.empty() && !fs::exists(activeCacheHome, ec)) fs::create_directories(activeCacheHome, ec);
    UpdateActivitylist();
    return;
  }
  if (fs::exists(localPath, ec)) {
    MountPath();
    Report("false");
    Deinitialize();
  }
}

void ActivityManager::Report(const std::string& result) {
  if (auto* obj = s_object.get()) obj->CallByName("OnMsgFromActivity", engine::Value(result));
}

void ActivityManager::OnMsgFromActivity(std::string result) { onMsgFromActivity.Invoke(result); }

void ActivityManager::UpdateActivitylistZip() { StartRoutine(DownloadRoutine()); }

engine::Routine ActivityManager::DownloadRoutine() {
  Info("[ActivityManager]   request url: " + reqUrl);
  HttpFramePump::Ensure();
  std::unique_ptr<WebRequest> request = WebRequest::Get(reqUrl);
  request->SetTimeout(kTimeoutSeconds);
  request->Send();
  RequestDone done{request};
  co_await done;

  bool ok = request->Result() == WebRequestResult::Success;
  if (ok) {
    const auto& data = request->Data();
    std::string error;
    if (!ReplaceFile(localPath, std::string(data.begin(), data.end()), &error)) {
      Info(error);
      ok = false;
    }
  }
  if (ok) MountPath();
  Report(ok ? "true" : "false");
  Deinitialize();
}

void ActivityManager::ResetClassState() {
  s_object = {};
  reqUrl.clear();
  localPath.clear();
  activeCacheHome.clear();
  onMsgFromActivity.Clear();
  onMsgFromLoadActivityData.Clear();
}

namespace {
void ResetServices() {
  ServerlistManager::ResetClassState();
  ActivityManager::ResetClassState();
}
}  // namespace
ENGINE_RESET_HOOK(&ResetServices);

void RegisterServerlistTypes(engine::TypeRegistry& registry) {
  registry.Add<ServerlistManager>();
  registry.Add<ActivityManager>();
}

}  // namespace Tolvane
