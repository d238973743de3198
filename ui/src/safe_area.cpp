/*
 * Turns the device's cutout paddings into a centred safe rectangle and fits UI nodes to it. The
 * manager watches the orientation and its own rect in OnStep and recomputes the safe rect when
 * either changes, leaving isDirty set until its next step. UISafeArea nodes pick that up in
 * OnLateStep, so the flag has to be settled before they run. The padding rect is in shares of the
 * screen, while the stored safe rect is in units of screenRect.
 */
#include "ui/safe_area.h"

#include <algorithm>

#include "core/logger.h"
#include "engine/rect_transform.h"
#include "engine/scenes.h"
#include "engine/world.h"
#include "platform_sdk/android.h"
#include "ui/ui_root.h"

namespace Tolvane {

namespace {
// Takes a float or a double from the Java call; another result type counts as no padding.
float Padding(const sdk::AndroidJavaClass& c, const char* method) {
  engine::Value v = c.CallStatic(method);
  if (const float* f = v.TryGet<float>()) return *f;
  if (const double* d = v.TryGet<double>()) return static_cast<float>(*d);
  return 0;
}
}  // namespace

// Paddings belong to the device's upright edges, so they are reassigned to the edges of the
// rotated screen, with x from the left and y from the bottom. In LandscapeLeft the device's top is
// on the left: t = 0.05 with the others 0 gives {0.05, 0, 0.95, 1}. When updateCutoutRect reports
// false, the full screen is used.
engine::Rect SafeAreaHelper::rectInPercent() {
  sdk::AndroidJavaClass helper(kClass);
  if (!helper.CallStaticBool("updateCutoutRect")) return {0, 0, 1, 1};
  float l = Padding(helper, "getPaddingLeft"), t = Padding(helper, "getPaddingTop");
  float r = Padding(helper, "getPaddingRight"), b = Padding(helper, "getPaddingButtom");
  switch (engine::World::Current().app().orientation) {
    case engine::ScreenOrientation::PortraitUpsideDown: return {r, t, 1 - l - r, 1 - t - b};
    case engine::ScreenOrientation::LandscapeLeft: return {t, l, 1 - t - b, 1 - l - r};
    case engine::ScreenOrientation::LandscapeRight: return {b, r, 1 - t - b, 1 - l - r};
    default: return {l, b, 1 - l - r, 1 - t - b};
  }
}

void UISafeAreaManager::Describe(engine::TypeBuilder<UISafeAreaManager>& t) {
  t.Field("ignoreWidthSide", &UISafeAreaManager::ignoreWidthSide)
      .Field("ignoreHeightSide", &UISafeAreaManager::ignoreHeightSide)
      .Field("useSimulateSafeArea", &UISafeAreaManager::useSimulateSafeArea)
      .Field("simulateLeft", &UISafeAreaManager::simulateLeft)
      .Field("simulateTop", &UISafeAreaManager::simulateTop)
      .Field("simulateRight", &UISafeAreaManager::simulateRight)
      .Field("simulateBottom", &UISafeAreaManager::simulateBottom);
}

// Looks on the UI root first, then through the loaded scenes, and in the persistent scene last.
// Nothing is cached, so a manager that is no longer alive is passed over; the result can be null.
UISafeAreaManager* UISafeAreaManager::Instance() {
  if (UIRoot* root = UIRoot::S())
    if (auto* m = root->GetComponent<UISafeAreaManager>(); m && m->alive()) return m;
  engine::World& w = engine::World::Current();
  auto find = [](const engine::Scene& s) -> UISafeAreaManager* {
    for (engine::SceneObject* r : s.roots())
      if (auto* m = r->GetComponentBelow<UISafeAreaManager>(false); m && m->alive()) return m;
    return nullptr;
  };
  for (engine::Scene* s : w.scenes().loaded())
    if (auto* m = find(*s)) return m;
  return find(w.scenes().persistent());
}

void UISafeAreaManager::OnCreated() {
  UISafeAreaManager* other = Instance();
  if (other && other != this) Logger::LogError("UISafeAreaManager can only have one instance!");
  if (auto* rt = owner().rectTransform()) screenRect = rt->rect();
}

void UISafeAreaManager::OnStep() {
  // Cleared at the start of the step, so a change stays visible until the next step and not
  // longer.
  isDirty = false;
  int32_t orientation = static_cast<int32_t>(engine::World::Current().app().orientation);
  if (orientation != screenOrientation) {
    isDirty = true;
    screenOrientation = orientation;
  }
  if (auto* rt = owner().rectTransform(); rt && !(rt->rect() == screenRect)) {
    isDirty = true;
    screenRect = rt->rect();
  }
  if (isDirty) CalcSafeRect();
}

void UISafeAreaManager::CalcSafeRect() {
  engine::Rect p = SafeAreaHelper::rectInPercent();
  float sw = screenRect.width, sh = screenRect.height;
  engine::Rect r(p.x * sw, p.y * sh, p.width * sw, p.height * sh);
  // Moves the origin from the corner to the centre, to match the centre anchors in SetSafeArea.
  // With sw = 1000, x = 100 and width = 900, the result is 100 + 450 - 500 = 50.
  r.x = r.x + r.width / 2 - sw / 2;
  r.y = r.y + r.height / 2 - sh / 2;
  if (ignoreWidthSide) {
    r.width = sw;
    r.x = 0;
  }
  if (ignoreHeightSide) {
    r.height = sh;
    r.y = 0;
  }
  safeRect = r;
}

void UISafeArea::OnLateStep() {
  UISafeAreaManager* m = UISafeAreaManager::Instance();
  if (!m) return;
  // The first fit runs even without a change, so a node created later still gets its layout.
  if (fitted_ && !m->IsDirty()) return;
  fitted_ = true;
  InitBgNode(*m);
  SetSafeArea(*m);
}

void UISafeArea::SetSafeArea(const UISafeAreaManager& m) {
  engine::RectTransform* rt = owner().rectTransform();
  if (!rt) return;
  const engine::Rect& s = m.SafeRect();
  rt->SetAnchorMin({0.5f, 0.5f});
  rt->SetAnchorMax({0.5f, 0.5f});
  rt->SetAnchoredPosition({s.x, s.y});
  rt->SetSizeDelta({s.width, s.height});
}

void UISafeArea::InitBgNode(const UISafeAreaManager& m) {
  engine::SceneObject* bg = bgNode.get();
  engine::RectTransform* rt = bg ? bg->rectTransform() : nullptr;
  if (!rt) return;
  engine::Vector2 size = rt->sizeDelta();
  const engine::Rect& screen = m.ScreenRect();
  // A background without a size cannot be scaled to cover anything.
  float kx = size.x > 0 ? screen.width / size.x : 1, ky = size.y > 0 ? screen.height / size.y : 1;
  // The larger ratio covers both axes without distortion: a 1080x1920 background on a 1080x2400
  // screen gives 1 and 1.25, so it is scaled by 1.25.
  float k = std::max(kx, ky);
  rt->SetLocalScale({k, k, k});
  // The opposite of the safe rect's offset, which brings a background parented to the fitted node
  // back to the screen's centre.
  rt->SetAnchoredPosition({-m.SafeRect().x, -m.SafeRect().y});
}

}  // namespace Tolvane
