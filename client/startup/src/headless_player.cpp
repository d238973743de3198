#include "client_startup/headless_player.h"

#include "core/logger.h"
#include "client_startup/default_startup.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "resources/http_client.h"
#include "resources/http_frame_pump.h"
#include "resources/web_request.h"

namespace Tolvane {
namespace {
bool Active(const engine::Ref<engine::SceneObject>& o) { return o && o->activeInTree(); }

DefaultStartup* FindController() {
  for (engine::Scene* scene : engine::World::Current().scenes().loaded())
    for (engine::SceneObject* root : scene->roots())
      if (auto* c = root->GetComponentBelow<DefaultStartup>()) return c;
  return nullptr;
}
}  // namespace

HeadlessPlayer& HeadlessPlayer::Create() {
  auto& obj = engine::SceneObject::Create("HeadlessPlayer");
  engine::MarkPersistent(obj);
  return obj.AddComponent<HeadlessPlayer>();
}

void HeadlessPlayer::OnDestroyed() { page_.reset(); }

void HeadlessPlayer::Finish(bool reached, const std::string& where) {
  if (done_) return;
  done_ = true;
  if (onDone) onDone(reached, where);
}

void HeadlessPlayer::OnStep() {
  if (done_) return;
  if (engine::World::Current().scenes().active().name() == gameScene) {
    Logger::Log("[HeadlessPlayer] The game scene " + gameScene + " is active");
    Finish(true, gameScene);
    return;
  }
  DefaultStartup* s = FindController();
  if (!s) return;
  lastDownloadFault_ = s->LastDownloadFault();
  if (Active(s->bulletin) && s->webview) {
    auto* view = s->webview.get();
    if (view->loading && !page_ && !view->loadedUrls.empty()) {
      HttpFramePump::Ensure();
      page_ = WebRequest::Get(view->loadedUrls.back());
      for (const auto& [k, v] : view->headers) page_->SetRequestHeader(k, v);
      page_->SetTimeout(15);
      page_->Send();
    }
    if (page_ && page_->IsDone()) {
      const bool ok = page_->Result() == WebRequestResult::Success;
      Logger::Log("[HeadlessPlayer] Bulletin page " + std::string(ok ? "loaded, " : "failed, ") +
                  std::to_string(page_->DownloadedBytes()) + " bytes; closing it");
      view->CompleteLoad(ok, static_cast<int>(page_->ResponseCode()));
      page_.reset();
      s->OnShowBulletinEnd();
    }
    return;
  }
  if (Active(s->shouldDownloadDialog)) {
    Logger::Log("[HeadlessPlayer] Agrees to download: " + (s->shouldDownloadText ? s->shouldDownloadText->text : ""));
    s->GoOnDownload();
    return;
  }
  if (Active(s->appUpdateOptionalDialog)) {
    Logger::Log("[HeadlessPlayer] Skips the optional application update");
    s->SkipAppUpdate();
    return;
  }
  for (const auto* d : {&s->remoteConfigErrorDialog, &s->updateErrorDialog, &s->sdkInitErrorDialog,
                        &s->appUpdateForceDialog, &s->obbErrorDialog, &s->permissionsDialogWithRetry,
                        &s->permissionsDialogWithSetting}) {
    if (Active(*d)) {
      Logger::LogError("[HeadlessPlayer] The start-up waits at " + (*d)->name() +
                       (lastDownloadFault_.empty() ? "" : "; last download fault: " + lastDownloadFault_));
      Finish(false, (*d)->name());
      return;
    }
  }
}

}  // namespace Tolvane
