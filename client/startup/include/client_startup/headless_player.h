#pragma once
// A player for headless runs: presses the start-up screen's buttons a person would press to get
// to the game (closes the bulletin once its page has loaded, agrees to a download, skips an
// optional update), reports a start-up that waits at an error dialog, and notices the game
// scene. The page of the bulletin is fetched for real, so the run exercises the bulletin server.
#include <functional>
#include <memory>
#include <string>

#include "engine/component.h"
#include "engine/type_registry.h"

namespace Tolvane {

class WebRequest;
}  // namespace Tolvane
#include "resources/http_client.h"
namespace Tolvane {

class HeadlessPlayer final : public engine::Component {
  ENGINE_COMPONENT(HeadlessPlayer, "Tolvane.HeadlessPlayer", engine::Component)

 public:
  // The scene name that counts as the game scene.
  std::string gameScene = "lobby";
  // Called once: true when the game scene loaded, false with the dialog the start-up waits at.
  std::function<void(bool reached, const std::string& where)> onDone;
  bool done() const { return done_; }
  // The start-up's last download fault as last seen (DefaultStartup::LastDownloadFault): what a
  // run that never reaches the game scene names as its cause.
  const std::string& lastDownloadFault() const { return lastDownloadFault_; }

  // Makes the persistent player object.
  static HeadlessPlayer& Create();

 protected:
  void OnStep() override;
  void OnDestroyed() override;

 private:
  void Finish(bool reached, const std::string& where);
  std::unique_ptr<WebRequest> page_;
  bool done_ = false;
  std::string lastDownloadFault_;
};

}  // namespace Tolvane
