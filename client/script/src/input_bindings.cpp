// The virtual input, the pointer listeners and the recycling lists as the scripts reach them.
#include <memory>
#include <string>

#include "client_script/bindings.h"
#include "client_script/delegate_types.h"
#include "ui/drag_movers.h"
#include "ui/input.h"
#include "ui/loop_scroll_rect.h"
#include "ui/loop_views.h"

TOLVANE_SCRIPT_ENGINE_OBJECT(Tolvane::LoopScrollRect)
TOLVANE_SCRIPT_ENGINE_OBJECT(Tolvane::LoopPageScrollRect)
TOLVANE_SCRIPT_ENGINE_OBJECT(Tolvane::LoopSectionTableView)
TOLVANE_SCRIPT_ENGINE_OBJECT(PointerClickListener)
TOLVANE_SCRIPT_ENGINE_OBJECT(PointerListener)

namespace Tolvane::Script {

namespace {

void BindVirtualInput(BindingTable& t) {
  const std::string M = "InputManager";
  t.Function(M + ".AxisExists", [](std::string n) { return InputManager::AxisExists(n); });
  t.Function(M + ".ButtonExists", [](std::string n) { return InputManager::ButtonExists(n); });
  t.Function(M + ".GetAxis", [](std::string n) { return InputManager::GetAxis(n); });
  t.Function(M + ".GetAxisRaw", [](std::string n) { return InputManager::GetAxisRaw(n); });
  t.Function(M + ".GetButton", [](std::string n) { return InputManager::GetButton(n); });
  t.Function(M + ".GetButtonDown", [](std::string n) { return InputManager::GetButtonDown(n); });
  t.Function(M + ".GetButtonUp", [](std::string n) { return InputManager::GetButtonUp(n); });
  t.Function(M + ".SetButtonDown", [](std::string n) { InputManager::SetButtonDown(n); });
  t.Function(M + ".SetButtonUp", [](std::string n) { InputManager::SetButtonUp(n); });
  t.Function(M + ".SetAxisPositive", [](std::string n) { InputManager::SetAxisPositive(n); });
  t.Function(M + ".SetAxisNegative", [](std::string n) { InputManager::SetAxisNegative(n); });
  t.Function(M + ".SetAxisZero", [](std::string n) { InputManager::SetAxisZero(n); });
  t.Function(M + ".SetAxis", [](std::string n, float v) { InputManager::SetAxis(n, v); });
  t.Function(M + ".SetVirtualMousePositionX", [](float f) { InputManager::SetVirtualMousePositionX(f); });
  t.Function(M + ".SetVirtualMousePositionY", [](float f) { InputManager::SetVirtualMousePositionY(f); });
  t.Function(M + ".SetVirtualMousePositionZ", [](float f) { InputManager::SetVirtualMousePositionZ(f); });
  t.Function(M + ".get_mousePosition", [] { return InputManager::mousePosition(); });
}

void BindListeners(BindingTable& t) {
  t.Function("PointerClickListener.Get", [](engine::SceneObject* go) { return PointerClickListener::Get(go); });
  // function(clicked object), or nil to stop listening.
  t.Function("PointerClickListener.set_onClick", [](PointerClickListener* l, Action<engine::SceneObject*> fn) {
    NeedObject(l, "the listener").onClick = fn ? std::function<void(engine::SceneObject*)>(fn) : nullptr;
  });
  t.Function("PointerListener.Get", [](engine::SceneObject* go) { return PointerListener::Get(go); });
}

void BindLists(BindingTable& t) {
  const std::string L = "Tolvane.LoopScrollRect";
  t.Function(L + ".RefillCells", [](Tolvane::LoopScrollRect* l, int32_t start) {
    if (l) l->RefillCells(start);
  });
  t.Function(L + ".RefreshCells", [](Tolvane::LoopScrollRect* l) {
    if (l) l->RefreshCells();
  });
  t.Function(L + ".ClearCells", [](Tolvane::LoopScrollRect* l) {
    if (l) l->ClearCells();
  });
  t.Function(L + ".StopMovement", [](Tolvane::LoopScrollRect* l) {
    if (l) l->StopMovement();
  });
  t.Function(L + ".get_totalCount", [](Tolvane::LoopScrollRect* l) { return l ? l->totalCount : 0; });
  t.Function(L + ".set_totalCount", [](Tolvane::LoopScrollRect* l, int32_t n) {
    if (l) l->totalCount = n;
  });
  t.Function(L + ".get_verticalNormalizedPosition", [](Tolvane::LoopScrollRect* l) { return l ? l->verticalNormalizedPosition() : 0.5f; });
  t.Function(L + ".set_verticalNormalizedPosition", [](Tolvane::LoopScrollRect* l, float v) {
    if (l) l->SetVerticalNormalizedPosition(v);
  });
  t.Function(L + ".get_horizontalNormalizedPosition", [](Tolvane::LoopScrollRect* l) { return l ? l->horizontalNormalizedPosition() : 0.5f; });
  t.Function(L + ".set_horizontalNormalizedPosition", [](Tolvane::LoopScrollRect* l, float v) {
    if (l) l->SetHorizontalNormalizedPosition(v);
  });
  const std::string P = "Tolvane.LoopPageScrollRect";
  t.Function(P + ".UpdatePageViewData", [](Tolvane::LoopPageScrollRect* p, int32_t count) {
    if (p) p->UpdatePageViewData(count);
  });
  t.Function(P + ".GoToPage", [](Tolvane::LoopPageScrollRect* p, int32_t i) {
    if (p) p->GoToPage(i);
  });
  t.Function(P + ".GoToNextPage", [](Tolvane::LoopPageScrollRect* p) {
    if (p) p->GoToNextPage();
  });
  t.Function(P + ".GoToPreviousPage", [](Tolvane::LoopPageScrollRect* p) {
    if (p) p->GoToPreviousPage();
  });
  t.Function(P + ".get_currentPageIndex", [](Tolvane::LoopPageScrollRect* p) { return p ? p->currentPageIndex() : 0; });
  const std::string S = "Tolvane.LoopSectionTableView";
  t.Function(S + ".UpdateSectionNumbers", [](Tolvane::LoopSectionTableView* v, engine::ValueList counts) {
    if (!v) return;
    std::vector<int32_t> out;
    for (const engine::Value& c : counts) out.push_back(c.Is<int32_t>() ? c.As<int32_t>() : 0);
    v->UpdateSectionNumbers(out);
  });
  t.Function(S + ".Reset", [](Tolvane::LoopSectionTableView* v) {
    if (v) v->Reset();
  });
}

}  // namespace

void RegisterInputBindings(const std::shared_ptr<AppDomain>& domain) {
  BindingTable t(domain);
  BindVirtualInput(t);
  BindListeners(t);
  BindLists(t);
}

}  // namespace Tolvane::Script
