#include "ui/ui_root.h"

#include "engine/console.h"
#include "engine/format.h"
#include "engine/input.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "net/network_manager.h"
#include "ui/native_edit_box.h"  // reset here with the root
#include "ui/page_player.h"
#include "ui/safe_area.h"
#include "ui/ui_helper.h"
#include "ui/pages.h"

namespace {
struct UiRootReset {
  static void Reset() {
    UIRoot::ResetClassState();
    Tolvane::NativeEditBox::ResetClassState();
  }
};

// The design aspect plus and minus 0.00001: a screen of exactly the design shape is neither.
constexpr float kWiderThan = 1.7786766f;
constexpr float kNarrowerThan = 1.7786566f;

float AspectOf(int w, int h) { return h > 0 ? static_cast<float>(w) / static_cast<float>(h) : UIRoot::DEFAULT_UI_ASPECT; }

const engine::Application& App() { return engine::World::Current().app(); }
}  // namespace
ENGINE_RESET_HOOK(&UiRootReset::Reset);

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

void UIRoot::OnCreated() { s_Root = engine::Ref<UIRoot>(this); }

engine::Transform* UIRoot::panelRoot() const {
  if (auto* t = m_PanelRoot.get()) return t;
  return &owner().transform();
}

engine::Transform* UIRoot::guideRoot() const {
  if (auto* t = m_GuideRoot.get()) return t;
  return panelRoot();
}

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

float UIRoot::uiScale() const {
  engine::Camera* cam = m_UICamera.get();
  return cam ? 2 * cam->orthographicSize / DEFAULT_UI_HEIGHT : 1;
}

void UIRoot::SetDefalutPageEnabled(bool enabled) {
  if (auto* image = m_RawImageDefalut.get()) image->SetEnabled(enabled);
}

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

void RegisterUiRootTypes(engine::TypeRegistry& registry) {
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
