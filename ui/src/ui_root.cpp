#include "ui/ui_root.h"

#include "engine/console.h"
#include "engine/format.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "ui/native_edit_box.h"  // reset here with the root

namespace {
struct UiRootReset {
  static void Reset() {
    UIRoot::ResetClassState();
    Tolvane::NativeEditBox::ResetClassState();
  }
};
}  // namespace
ENGINE_RESET_HOOK(&UiRootReset::Reset);

void UIRoot::OnCreated() { s_Root = engine::Ref<UIRoot>(this); }

engine::Transform* UIRoot::panelRoot() const {
  if (auto* t = m_PanelRoot.get()) return t;
  return &owner().transform();
}

void UIRoot::Log() const {
  const engine::Rect& r = m_RootCanvasRect;
  engine::Console::Current().Write(
      engine::Channel::Plain,
      engine::Format("[UIRoot] root canvas rect x:{0},y:{1},width:{2},height:{3}", r.x, r.y, r.width, r.height));
}
