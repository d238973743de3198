/*
 * Keeps a native web view aligned with a scene rectangle and builds the script through which a
 * page can message the host. The rectangle's corners are projected through the tagged camera to
 * screen pixels, then scaled into margins in the native view's own units. OnStarted places the
 * view before showing it, and FollowRoutine repeats the placement whenever the view's transform
 * position changes.
 */
#include "resources/webview_behaviour.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/world.h"

namespace Tolvane {
namespace {
// NaN and infinities become 0, and the clamp keeps the value inside int range, since casting an
// out-of-range float is undefined. Fractions drop toward zero: -3.7 gives -3.
int Truncate(float v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<int>(std::clamp(std::trunc(v), -2.0e9f, 2.0e9f));
}
}  // namespace

native::WebView::Insets ComputeWebViewInsets(float minX, float minY, float maxX, float maxY, float W, float H,
                                             float nativeW, float nativeH) {
  if (W <= 0 || H <= 0) return {};
  // Each edge becomes a fraction of the screen, then native units. With an 800x400 screen, a
  // 1600x800 native view, x 200 to 700 and y 100 to 350, this gives {100, 400, 200, 200}.
  return {Truncate((1 - maxY / H) * nativeH), Truncate(minX / W * nativeW), Truncate(minY / H * nativeH),
          Truncate((1 - maxX / W) * nativeW)};
}

native::WebView::Insets InsetsForRect(const engine::RectTransform& rect, const engine::Camera& camera,
                                      const native::WebView& view) {
  // Starting from opposite infinities lets the first corner set both bounds. Taking all corners
  // gives a rotated rectangle its upright bounding box.
  float minX = std::numeric_limits<float>::infinity(), minY = minX;
  float maxX = -std::numeric_limits<float>::infinity(), maxY = maxX;
  for (const auto& corner : rect.GetWorldCorners()) {
    const auto p = camera.WorldToScreen(corner);
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  const auto& app = engine::World::Current().app();
  return ComputeWebViewInsets(minX, minY, maxX, maxY, static_cast<float>(app.screenWidth),
                              static_cast<float>(app.screenHeight), static_cast<float>(view.screenWidth()),
                              static_cast<float>(view.screenHeight()));
}

void WebviewBehaviour::OnCreated() {
  if (auto* obj = engine::SceneObject::FindByTag(cameraTag)) cam = obj->GetComponent<engine::Camera>();
}

void WebviewBehaviour::OnEnabled() { StartRoutine(FollowRoutine()); }

void WebviewBehaviour::OnStarted() {
  UpdateWebViewInsets();
  if (auto* v = webview.get()) {
    v->SetBackgroundColor({0, 0, 0, 0});
    v->SetOpenLinksExternally(false);
    v->SetBackButtonEnabled(false);
    v->SetZoomEnabled(false);
    v->SetShowToolbar(false);
    v->Show(false, 0, 0.4f);
  }
}

void WebviewBehaviour::LoadUrl(const std::string& strUrl) {
  if (auto* v = webview.get()) v->Load(strUrl);
}

void WebviewBehaviour::SetVisible(bool isVisible) {
  auto* v = webview.get();
  if (!v) return;
  if (isVisible) v->Show(false, 0, 0.4f);
  else v->Hide(false, 0, 0.4f);
}

void WebviewBehaviour::UpdateWebViewInsets() {
  auto* c = cam.get();
  auto* v = webview.get();
  // Without a camera or view, the previous insets stay in place.
  if (!c || !v) return;
  auto* rect = v->owner().rectTransform();
  if (!rect) return;
  v->SetInsets(InsetsForRect(*rect, *c, *v));
}

engine::Routine WebviewBehaviour::FollowRoutine() {
  // The starting position is read one frame later; OnStarted makes its own first placement.
  co_await engine::NextFrame{};
  if (!webview) co_return;
  engine::Vector3 last = webview->transform().position();
  for (;;) {
    co_await engine::NextFrame{};
    // The view may be destroyed while the routine is suspended, so it is checked again after each
    // wait before being used.
    if (!webview) co_return;
    const engine::Vector3 now = webview->transform().position();
    if (!(now == last)) {
      last = now;
      UpdateWebViewInsets();
    }
  }
}

// The opening guard makes a second injection into the same page do nothing. SendToHost reads
// messagingIframe only when called, so the bridge object can be defined before the frame exists;
// the ready callback runs last, when sending already works.
std::string TolvaneWebViewBridge::getTolvaneWebViewBridge_JS() {
  const std::string scheme = native::WebView::kMessageScheme;
  return "(function() {\n"
         "  if (window.TolvaneJavaScriptBridge) { return; }\n"
         "  if (!window.onerror) {\n"
         "    window.onerror = function(msg, url, line) {};\n"
         "  }\n"
         "  function _SendToHost(message) {\n"
         "    messagingIframe.src = '" + scheme + "://' + message;\n"
         "  }\n"
         "  window.TolvaneJavaScriptBridge = {\n"
         "    SendToHost: function(message) { _SendToHost(message); }\n"
         "  };\n"
         "  messagingIframe = document.createElement('iframe');\n"
         "  messagingIframe.style.display = 'none';\n"
         "  messagingIframe.src = '" + scheme + "://__bridge_loaded__';\n"
         "  document.documentElement.appendChild(messagingIframe);\n"
         "  if (window.onTolvaneBridgeReady) {\n"
         "    window.onTolvaneBridgeReady(window.TolvaneJavaScriptBridge);\n"
         "  }\n"
         "})();\n";
}

}  // namespace Tolvane
