/*
 * Thin adapter between the engine and the static UpdateManager: messages registered in Describe,
 * the frame step and destruction are forwarded, and UpdateManagerComponent keeps no update state
 * itself.
 */
#include "update_manager_component.h"

#include "resources/segmented_downloader.h"
#include "resources/update_manager.h"

namespace Tolvane {

void UpdateManagerComponent::Describe(engine::TypeBuilder<UpdateManagerComponent>& t) {
  t.Method("OnStartUpdate", &UpdateManagerComponent::OnStartUpdate)
      .Method("OnReset", &UpdateManagerComponent::OnReset)
      .Method("OnStopUpdate", &UpdateManagerComponent::OnStopUpdate)
      .Method("OnCheckPatches", &UpdateManagerComponent::OnCheckPatches);
}

void UpdateManagerComponent::OnStartUpdate() { UpdateManager::StartUpdate(); }
void UpdateManagerComponent::OnReset() { UpdateManager::Reset(); }
void UpdateManagerComponent::OnStopUpdate() { UpdateManager::StopUpdate(); }
void UpdateManagerComponent::OnCheckPatches() { UpdateManager::CheckPatches(); }

void UpdateManagerComponent::OnStep() { UpdateManager::Step(); }

// A restart destroys the persistent root: whatever runs stops, files stay.
void UpdateManagerComponent::OnDestroyed() { UpdateManager::ComponentDestroyed(this); }

// The weak pointer leaves the downloader's lifetime to its owners; if it has already gone, lock()
// gives null and there is nothing to stop.
void PackageLoader::OnDestroyed() {
  if (auto d = downloader.lock()) d->StopDownload();
}

}  // namespace Tolvane
