#pragma once
// Lays the embedded web view exactly over a UI rectangle, keeps it there while the rectangle
// moves, and loads addresses; and the page-side script that gives a loaded page its bridge
// object for messages to the game.
#include <string>
#include <string_view>

#include "engine/camera.h"
#include "engine/component.h"
#include "engine/rect_transform.h"
#include "engine/ref.h"
#include "engine/routine.h"
#include "engine/type_registry.h"
#include "platform_native/native.h"

namespace Tolvane {

// The view's insets in native pixels for a rectangle whose screen corners span
// [minX, maxX] × [minY, maxY] on a W × H screen, for a native view of nativeW × nativeH.
native::WebView::Insets ComputeWebViewInsets(float minX, float minY, float maxX, float maxY, float W, float H,
                                             float nativeW, float nativeH);
// The insets of a UI rectangle seen through a camera.
native::WebView::Insets InsetsForRect(const engine::RectTransform& rect, const engine::Camera& camera,
                                      const native::WebView& view);

class WebviewBehaviour final : public engine::Component {
  ENGINE_COMPONENT(WebviewBehaviour, "Tolvane.WebviewBehaviour", engine::Component)

 public:
  static void Describe(engine::TypeBuilder<WebviewBehaviour>& t) {
    t.Field("webview", &WebviewBehaviour::webview).Field("cameraTag", &WebviewBehaviour::cameraTag);
  }

  engine::Ref<native::WebView> webview;
  std::string cameraTag = "MainUICamera";
  engine::Ref<engine::Camera> cam;

  void LoadUrl(const std::string& strUrl);
  void SetVisible(bool isVisible);
  void UpdateWebViewInsets();

 protected:
  void OnCreated() override;
  void OnEnabled() override;
  void OnStarted() override;

 private:
  engine::Routine FollowRoutine();
};

class TolvaneWebViewBridge {
 public:
  TolvaneWebViewBridge() = delete;
  // The page-side script; evaluating it twice changes nothing.
  static std::string getTolvaneWebViewBridge_JS();
};

}  // namespace Tolvane
