/*
 * Finds the UI root of the current world, sizes the UI from the screen's shape, and sets layers
 * and sorting orders on UI objects. A root puts itself in its world's slot when it is created,
 * replacing an earlier one, and static callers reach it through that slot. The sizing helpers
 * compare the application's screen aspect with two thresholds around the design shape. Sorting
 * orders come from a canvas or from a registered callback. The registration function at the end
 * hands the component types to the engine.
 */
#include "ui/ui_root.h"

#include <algorithm>
#include <climits>

#include "core/singleton.h"
#include "core/world_owned.h"
#include "engine/console.h"
#include "engine/particles.h"
#include "engine/format.h"
#include "engine/input.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "net/network_manager.h"
#include "ui/page_player.h"
#include "ui/safe_area.h"
#include "ui/ui_helper.h"
#include "ui/pages.h"

namespace {
// Each client's world has its own root.
struct RootOfWorld {
  // Null before OnCreated stores a root and after ResetClassState clears it, so S() can give null
  // even when the world has this slot.
  engine::Ref<UIRoot> root;
};

// The design aspect plus and minus 0.00001: a screen of exactly the design shape is neither.
constexpr float kWiderThan = 1.7786766f;
constexpr float kNarrowerThan = 1.7786566f;

// A height of 0 or less gives the design aspect, which lies between the two thresholds, so such a
// screen gets the plain design size and matches neither side.
float AspectOf(int w, int h) { return h > 0 ? static_cast<float>(w) / static_cast<float>(h) : UIRoot::DEFAULT_UI_ASPECT; }

const engine::Application& App() { return engine::World::Current().app(); }
}  // namespace
void UIRoot::Describe(engine::TypeBuilder<UIRoot>& t) {
  t.Field("m_PanelRoot", &UIRoot::m_PanelRoot)
      .Field("m_GuideRoot", &UIRoot::m_GuideRoot)
      .Field("m_UICamera", &UIRoot::m_UICamera)
      .Field("m_RootCanvas", &UIRoot::m_RootCanvas)
      .Field("m_RootCanvasRect", &UIRoot::m_RootCanvasRect)
      .Field("m_RawImageDefalut", &UIRoot::m_RawImageDefalut)
      .Field("m_TopUIRoot", &UIRoot::m_TopUIRoot)
      .Field("m_TopUICamera", &UIRoot::m_TopUICamera)
      .Field("m_TopUICanvas", &UIRoot::m_TopUICanvas)
      .Field("m_TopUIPanelRoot", &UIRoot::m_TopUIPanelRoot)
      .Field("m_TemplatePageCanvas", &UIRoot::m_TemplatePageCanvas)
      .Field("m_Mask", &UIRoot::m_Mask)
      .Field("pageIsCanBack", &UIRoot::pageIsCanBack);
}

UIRoot* UIRoot::S() {
  auto* r = Tolvane::FindCurrentOrWorld<RootOfWorld>();
  return r ? r->root.get() : nullptr;
}

void UIRoot::ResetClassState() {
  if (auto* r = Tolvane::FindCurrentOrWorld<RootOfWorld>()) r->root = {};
}

void UIRoot::OnCreated() { Tolvane::CurrentOrWorld<RootOfWorld>().root = engine::Ref<UIRoot>(this); }

engine::Transform* UIRoot::panelRoot() const {
  if (auto* t = m_PanelRoot.get()) return t;
  return &owner().transform();
}

engine::Transform* UIRoot::guideRoot() const {
  if (auto* t = m_GuideRoot.get()) return t;
  return panelRoot();
}

// One design side is kept and the other grows. A 2000x1000 screen has aspect 2, so the height
// stays DEFAULT_UI_HEIGHT and the width becomes twice that. 1920x1080 gives about 1.7778, just
// under the lower threshold, so it counts as narrower: the width stays and the height becomes
// DEFAULT_UI_WIDTH / 1.7778.
engine::Vector2 UIRoot::UiSizeFor(int screenWidth, int screenHeight) {
  float aspect = AspectOf(screenWidth, screenHeight);
  if (aspect > kWiderThan) return {aspect * DEFAULT_UI_HEIGHT, float(DEFAULT_UI_HEIGHT)};
  if (aspect < kNarrowerThan) return {float(DEFAULT_UI_WIDTH), DEFAULT_UI_WIDTH / aspect};
  return {float(DEFAULT_UI_WIDTH), float(DEFAULT_UI_HEIGHT)};
}

bool UIRoot::IsMatchHeightFor(int w, int h) { return AspectOf(w, h) > kWiderThan; }
bool UIRoot::IsMatchWidthFor(int w, int h) { return AspectOf(w, h) < kNarrowerThan; }
engine::Vector2 UIRoot::uiSize() { return UiSizeFor(App().screenWidth, App().screenHeight); }
bool UIRoot::isMatchHeight() { return IsMatchHeightFor(App().screenWidth, App().screenHeight); }
bool UIRoot::isMatchWidth() { return IsMatchWidthFor(App().screenWidth, App().screenHeight); }

// World units per design unit: an orthographic size is half the visible height, so a size of
// DEFAULT_UI_HEIGHT / 2 gives 1. Without a camera the answer is 1 too.
float UIRoot::uiScale() const {
  engine::Camera* cam = m_UICamera.get();
  return cam ? 2 * cam->orthographicSize / DEFAULT_UI_HEIGHT : 1;
}

void UIRoot::SetDefalutPageEnabled(bool enabled) {
  if (auto* image = m_RawImageDefalut.get()) image->SetEnabled(enabled);
}

// Reads the fields and not panelRoot() or guideRoot(), whose fallback would switch off this object
// itself when a field is unset.
void UIRoot::HidePanel() {
  if (auto* t = m_PanelRoot.get()) t->owner().SetActive(false);
  if (auto* t = m_GuideRoot.get()) t->owner().SetActive(false);
}

void UIRoot::Log() const {
  engine::Console& console = engine::Console::Current();
  if (auto* rt = m_RootCanvasRect.get()) {
    engine::Rect r = rt->rect();
    console.Write(engine::Channel::Plain, engine::Format("x:{0},y:{1},width:{2},height:{3}", r.x, r.y, r.width, r.height));
  }
  if (auto* m = Tolvane::UISafeAreaManager::Instance()) {
    auto flag = [](bool b) { return std::string(b ? "True" : "False"); };
    console.Write(engine::Channel::Plain, engine::Format("left:{0},Top:{1},right:{2},bottom:{3}", m->simulateLeft,
                                                        m->simulateTop, m->simulateRight, m->simulateBottom));
    console.Write(engine::Channel::Plain, "useSimulateSafeArea:" + flag(m->useSimulateSafeArea));
    console.Write(engine::Channel::Plain, "ignoreWidthSide:" + flag(m->ignoreWidthSide));
    console.Write(engine::Channel::Plain, "ignoreHeightSide:" + flag(m->ignoreHeightSide));
  }
}

void UIRoot::OnStep() {
  if (!pageIsCanBack) return;
  if (engine::World::Current().input().GetKeyDown(engine::KeyCode::Escape)) Pellon::UI::UIPage::TopWinPageOnBackKeyPress();
}

void UIRoot::OnQuitting() { NetworkManager::Disconnect(); }

namespace Pellon {

void TouchArea::OnEnabled() {
  if (auto* r = GetComponent<engine::CanvasRenderer>()) r->Clear();
}

}  // namespace Pellon

// Hands out the registry's own slot by reference, so assigning through it replaces the callback
// that Apply() runs.
UIRendererSorting::SortingAction& UIRendererSorting::SetUIRendererSorting() {
  return Pellon::UI::UIPage::Registry().setUIRendererSorting;
}

void UIRendererSorting::Apply() {
  // Copied: the callback may assign a new one.
  if (SortingAction action = SetUIRendererSorting()) action(&transform(), offsetSorting);
  // Runs after the callback, so children the callback adds get the layer too. The visiting order
  // does not matter, because each object gets the same layer.
  std::vector<engine::Transform*> stack = {&transform()};
  while (!stack.empty()) {
    engine::Transform* t = stack.back();
    stack.pop_back();
    t->owner().SetLayer(kUiLayer);
    for (engine::Transform* c : t->children()) stack.push_back(c);
  }
}

namespace Pellon::UI {

void UIOrder::OnCreated() { Collect(owner()); }

void UIOrder::Collect(engine::SceneObject& obj) {
  for (engine::Renderer* r : obj.GetComponentsBelow<engine::Renderer>(false)) renders.emplace_back(r);
  for (engine::Canvas* c : obj.GetComponentsBelow<engine::Canvas>(false)) allCanvas.emplace_back(c);
}

// Collected parts keep their old order until setOrder() runs. Adding the same object twice lists
// its parts twice, which just repeats the same write.
void UIOrder::addObject(engine::SceneObject* obj) {
  if (!obj) return;
  obj->transform().SetParent(&transform(), true);
  Collect(*obj);
}

void UIOrder::setOrder() {
  const int32_t base = rootCanvas ? rootCanvas->sortingOrder : 0;
  // Out-of-range sums would be undefined; they stop at the ends of the range.
  const int64_t sum = static_cast<int64_t>(base) + order;
  // With a base of 2147483000 and an order of 1000, the sum 2147484000 becomes 2147483647.
  const int32_t value = static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
  for (auto& r : renders)
    if (engine::Renderer* p = r.get()) p->sortingOrder = value;
  for (auto& c : allCanvas)
    if (engine::Canvas* p = c.get()) p->sortingOrder = value;
}

}  // namespace Pellon::UI

namespace Pellon {

// Copies the order of the canvas found above the panel once, at start; a later change to that
// canvas is not followed here. Without a panel or canvas the particle renderers keep their own
// orders.
void UIParticleOrder::OnStarted() {
  engine::SceneObject* root = panel.get();
  if (!root) return;
  engine::Canvas* canvas = root->GetComponentAbove<engine::Canvas>();
  if (!canvas) return;
  for (engine::ParticleSystem* ps : root->GetComponentsBelow<engine::ParticleSystem>(true))
    if (auto* r = ps->owner().GetComponent<engine::Renderer>()) r->sortingOrder = canvas->sortingOrder;
}

}  // namespace Pellon

void RegisterUiRootTypes(engine::TypeRegistry& registry) {
  // The UI root's template keeps it (and the pages on it) across scene loads.
  registry.Add<DontDestory>();
  registry.Add<UIRendererSorting>();
  registry.Add<Pellon::UI::UIOrder>();
  registry.Add<Pellon::UIParticleOrder>();
  registry.Add<UIBind>();
  registry.Add<UIRoot>();
  registry.Add<NestCanvas>();
  registry.Add<Pellon::TouchArea>();
  registry.Add<UISpritesData>();
  registry.Add<Tolvane::UISafeAreaManager>();
  registry.Add<Tolvane::UISafeArea>();
  RegisterPagePlayerTypes(registry);
  RegisterUiHelperTypes(registry);
}
