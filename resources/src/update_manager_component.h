#pragma once
// The scene side of the patch updater. The hidden persistent object "UpdateManager" (under the
// persistent root) carries UpdateManagerComponent, whose step drives every pass, quick check and
// package download; the class-wide operations are also reachable as its engine messages
// "OnStartUpdate", "OnReset", "OnStopUpdate" and "OnCheckPatches". Each package download gets a
// "PackageLoader" object in the current scene: a scene load destroys it, which stops that
// download (its files stay for a later resume).
#include <memory>

#include "engine/component.h"
#include "engine/type_registry.h"

namespace Tolvane {

class SegmentedDownloader;

class UpdateManagerComponent final : public engine::Component {
  ENGINE_COMPONENT(UpdateManagerComponent, "Tolvane.UpdateManager", engine::Component)

 public:
  static void Describe(engine::TypeBuilder<UpdateManagerComponent>& t);

  void OnStartUpdate();
  void OnReset();
  void OnStopUpdate();
  void OnCheckPatches();

 protected:
  void OnStep() override;
  void OnDestroyed() override;
};

class PackageLoader final : public engine::Component {
  ENGINE_COMPONENT(PackageLoader, "Tolvane.PackageLoader", engine::Component)

 public:
  std::weak_ptr<SegmentedDownloader> downloader;

 protected:
  void OnDestroyed() override;
};

}  // namespace Tolvane
