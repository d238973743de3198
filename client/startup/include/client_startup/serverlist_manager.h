#pragma once
// Two small download services: the server list archive fetched at start-up (versioned), and
// the activity package fetched on demand by the scripts. Each stores its archive as a local file
// (through a temporary file, so a failed write keeps the previous archive) and mounts it into
// the package file system. Each runs its download as a routine on a hidden object of its own.
// The state belongs to the client's start-up services. Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "core/delegate.h"
#include "engine/component.h"
#include "engine/ref.h"
#include "engine/routine.h"
#include "engine/scene_object.h"
#include "engine/type_registry.h"

namespace Tolvane {

class IServerlistListener {
 public:
  virtual ~IServerlistListener() = default;
  virtual void OnDownloadServerlistSuccess() = 0;
  virtual void OnDownloadServerlistFailed(std::string errorInfo) = 0;
  virtual void OnDownloadServerlistNoUpdate() = 0;
};

// Replaces `path` with `bytes` through a temporary file beside it; false (with `error`) when
// either step fails, the old file then untouched.
bool ReplaceFile(const std::string& path, const std::string& bytes, std::string* error);

class ServerlistManager final : public engine::Component {
  ENGINE_COMPONENT(ServerlistManager, "Tolvane.ServerlistManager", engine::Component)

 public:
  static constexpr const char* kObjectName = "ServerlistManager";
  static constexpr std::string_view VERSION_PREFS_KEY = "Tolvane.ServerlistManager.Version";
  static constexpr int32_t kTimeoutSeconds = 30;

  static void Describe(engine::TypeBuilder<ServerlistManager>& t) {
    t.Method("UpdateServerlistZip", &ServerlistManager::UpdateServerlistZip)
        .Method("DoForceUpdateServerlist", &ServerlistManager::DoForceUpdateServerlist);
  }

  static IServerlistListener* ServerlistListener() { return S().m_ServerListListener; }
  static void ServerlistListener(IServerlistListener* l) { S().m_ServerListListener = l; }
  static IServerlistListener*& m_ServerListListener() { return S().m_ServerListListener; }

  static void Initialize();
  static void Deinitialize();
  static void UpdateServerlist();
  static void ForceUpdateServerlist();
  static void MountPath();
  static bool IsInitialized() { return static_cast<bool>(S().s_object); }

  // The request address: remoteUrl + "/version/" + product + "/client/" + group +
  // "/1/server_list.pkg?v=" + version.
  static std::string RemoteServerlistZipUrl();

  void UpdateServerlistZip();
  void DoForceUpdateServerlist();


 private:
  engine::Routine DownloadRoutine();

 public:
  // Set before Initialize.
  static std::string& remoteUrl() { return S().remoteUrl; }
  static std::string& version() { return S().version; }
  static std::string& group() { return S().group; }
  static std::string& localPath() { return S().localPath; }

 public:
  // One client's server-list service.
  struct State {
    IServerlistListener* m_ServerListListener = nullptr;
    std::string remoteUrl, version, group, localPath;
    engine::Ref<engine::SceneObject> s_object;
  };

 private:
  static State& S();
};

class ActivityManager final : public engine::Component {
  ENGINE_COMPONENT(ActivityManager, "Tolvane.ActivityManager", engine::Component)

 public:
  static constexpr const char* kObjectName = "ActivityManager";
  static constexpr int32_t kTimeoutSeconds = 30;

  static void Describe(engine::TypeBuilder<ActivityManager>& t) {
    t.Method("UpdateActivitylistZip", &ActivityManager::UpdateActivitylistZip)
        .Method("OnMsgFromActivity", &ActivityManager::OnMsgFromActivity);
  }

  static void Initialize();
  static void Deinitialize();
  static void UpdateActivity(bool forceUpdate);
  static void MountPath();
  static void UpdateActivitylist();
  static bool IsInitialized() { return static_cast<bool>(S().s_object); }

  void UpdateActivitylistZip();
  void OnMsgFromActivity(std::string result);


 private:
  static void Report(const std::string& result);
  engine::Routine DownloadRoutine();

 public:
  // Set before Initialize.
  static std::string& reqUrl() { return S().reqUrl; }
  static std::string& localPath() { return S().localPath; }
  static std::string& activeCacheHome() { return S().activeCacheHome; }
  // The update's result, "true" or "false".
  static MulticastDelegate<void(const std::string&)>& onMsgFromActivity() { return S().onMsgFromActivity; }
  // Never fired by the system.
  static MulticastDelegate<void(const std::string&)>& onMsgFromLoadActivityData() { return S().onMsgFromLoadActivityData; }

 public:
  // One client's activity service.
  struct State {
    std::string reqUrl, localPath, activeCacheHome;
    MulticastDelegate<void(const std::string&)> onMsgFromActivity;
    MulticastDelegate<void(const std::string&)> onMsgFromLoadActivityData;
    engine::Ref<engine::SceneObject> s_object;
  };

 private:
  static State& S();
};

void RegisterServerlistTypes(engine::TypeRegistry& registry);

}  // namespace Tolvane
