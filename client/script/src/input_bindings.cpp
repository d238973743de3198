// The virtual input, the pointer listeners, the scroll views and the recycling lists as the
// scripts reach them.
#include <climits>
#include <cmath>
#include <memory>
#include <string>

#include "client_script/bindings.h"
#include "client_script/delegate_types.h"
#include "engine/ui_controls.h"
#include "engine/ui_scroll.h"
#include "ui/drag_movers.h"
#include "ui/input.h"
#include "ui/list_controllers.h"
#include "ui/loop_scroll_rect.h"
#include "ui/loop_views.h"
#include "ui/widgets.h"
#include "platform_pool/pool.h"

// Publishes native input, pointer-listener, scroll-view and recycling-list calls as named
// functions for scripts. RegisterInputBindings builds one BindingTable over the app domain and
// passes it by reference through the Bind helpers, which add a lambda under a dotted name such as
// "InputManager.GetAxis". A script usually finds a component with Name.On(go), then hands it back
// as the first argument of the other calls under that name. Script functions arrive as Action
// values and end up in one of three places: a single slot that the next setter call overwrites, an
// event that answers an id, or a centring event that is matched by the function itself.
TOLVANE_SCRIPT_ENGINE_OBJECT(Tolvane::LoopScrollRect)
TOLVANE_SCRIPT_ENGINE_OBJECT(Tolvane::LoopPageScrollRect)
TOLVANE_SCRIPT_ENGINE_OBJECT(Tolvane::LoopSectionTableView)
TOLVANE_SCRIPT_ENGINE_OBJECT(Tolvane::LoopPageCell)
TOLVANE_SCRIPT_ENGINE_OBJECT(engine::ScrollRect)
TOLVANE_SCRIPT_ENGINE_OBJECT(engine::Scrollbar)
TOLVANE_SCRIPT_ENGINE_OBJECT(engine::Slider)
TOLVANE_SCRIPT_ENGINE_OBJECT(VHScrollRect)
TOLVANE_SCRIPT_ENGINE_OBJECT(CenterOnChild)
TOLVANE_SCRIPT_ENGINE_OBJECT(ArmyCenterOnChild)
TOLVANE_SCRIPT_ENGINE_OBJECT(pool::SpawnPool)
TOLVANE_SCRIPT_ENGINE_OBJECT(PointerClickListener)
TOLVANE_SCRIPT_ENGINE_OBJECT(PointerListener)

namespace Tolvane::Script {

namespace {

// These lambdas forward to static InputManager calls, so no object comes first and there is no nil
// receiver to handle. Names go through as given; a script unsure whether one is registered can ask
// AxisExists or ButtonExists first.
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
  // The virtual mouse position is written one component at a time, so moving it in x and y takes
  // two calls, while get_mousePosition answers the whole position at once.
  t.Function(M + ".SetVirtualMousePositionX", [](float f) { InputManager::SetVirtualMousePositionX(f); });
  t.Function(M + ".SetVirtualMousePositionY", [](float f) { InputManager::SetVirtualMousePositionY(f); });
  t.Function(M + ".SetVirtualMousePositionZ", [](float f) { InputManager::SetVirtualMousePositionZ(f); });
  t.Function(M + ".get_mousePosition", [] { return InputManager::mousePosition(); });
}

void BindListeners(BindingTable& t) {
  // The listener returned here is what a script passes as the first argument to set_onClick.
  t.Function("PointerClickListener.Get", [](engine::SceneObject* go) { return PointerClickListener::Get(go); });
  // function(clicked object), or nil to stop listening.
  t.Function("PointerClickListener.set_onClick", [](PointerClickListener* l, Action<engine::SceneObject*> fn) {
    // The nil test has to come before the conversion: a std::function built around a callable
    // object counts as set even if that object is itself empty, so a nil handler would look like a
    // real one. Plain assignment means there is one handler per listener, and a second set_onClick
    // replaces the first instead of adding to it.
    NeedObject(l, "the listener").onClick = fn ? std::function<void(engine::SceneObject*)>(fn) : nullptr;
  });
  t.Function("PointerListener.Get", [](engine::SceneObject* go) { return PointerListener::Get(go); });
}

// A value event's listener from a script function; the id takes it off again.
template <class E, class... A>
int32_t Listen(E& event, Action<A...> fn) {
  // Nil is refused at subscription time. Otherwise the lambda below would wrap an empty function
  // and the mistake would show only when the event next fires, far from the script line that
  // caused it. The message says #2 because the control itself is argument #1.
  if (!fn) throw script::BindingError("bad argument #2 (function expected, got nil)");
  // The lambda keeps its own copy of fn, since the parameter is gone once Listen returns. The
  // argument types A are deduced from the Action, so Action<float> gives the bar and the slider a
  // float listener and Action<engine::Vector2> gives the scroll view a position listener.
  return event.AddListener([fn](A... a) { fn(a...); });
}

// These controls go through NeedObject, with words naming the control, and have no fallback value
// for nil, unlike many of the list calls in BindLists. Numbers reach the engine setters as the
// script gave them; any limiting is left to the control.
void BindScrollViews(BindingTable& t) {
  using engine::ScrollRect;
  const std::string R = "engine.ScrollRect";
  t.Function(R + ".get_horizontalNormalizedPosition",
             [](ScrollRect* s) { return NeedObject(s, "the scroll view").horizontalNormalizedPosition(); });
  t.Function(R + ".set_horizontalNormalizedPosition",
             [](ScrollRect* s, float v) { NeedObject(s, "the scroll view").SetHorizontalNormalizedPosition(v); });
  t.Function(R + ".get_verticalNormalizedPosition",
             [](ScrollRect* s) { return NeedObject(s, "the scroll view").verticalNormalizedPosition(); });
  t.Function(R + ".set_verticalNormalizedPosition",
             [](ScrollRect* s, float v) { NeedObject(s, "the scroll view").SetVerticalNormalizedPosition(v); });
  t.Function(R + ".get_velocity", [](ScrollRect* s) { return NeedObject(s, "the scroll view").velocity(); });
  t.Function(R + ".set_velocity", [](ScrollRect* s, engine::Vector2 v) { NeedObject(s, "the scroll view").SetVelocity(v); });
  t.Function(R + ".StopMovement", [](ScrollRect* s) { NeedObject(s, "the scroll view").StopMovement(); });
  // function(normalised position); answers an id for remove_onValueChanged.
  t.Function(R + ".add_onValueChanged", [](ScrollRect* s, Action<engine::Vector2> fn) {
    // The id belongs to this view's own event. It has to go back to remove_onValueChanged with the
    // same view, because removal looks only in the event of the object it is given.
    return Listen(NeedObject(s, "the scroll view").onValueChanged, fn);
  });
  t.Function(R + ".remove_onValueChanged",
             [](ScrollRect* s, int32_t id) { NeedObject(s, "the scroll view").onValueChanged.RemoveListener(id); });

  const std::string B = "engine.Scrollbar";
  t.Function(B + ".get_value", [](engine::Scrollbar* b) { return NeedObject(b, "the scroll bar").value(); });
  t.Function(B + ".set_value", [](engine::Scrollbar* b, float v) { NeedObject(b, "the scroll bar").SetValue(v); });
  // Scripts can read the bar's size but get no setter for it here.
  t.Function(B + ".get_size", [](engine::Scrollbar* b) { return NeedObject(b, "the scroll bar").size(); });
  t.Function(B + ".add_onValueChanged", [](engine::Scrollbar* b, Action<float> fn) {
    return Listen(NeedObject(b, "the scroll bar").onValueChanged, fn);
  });
  t.Function(B + ".remove_onValueChanged",
             [](engine::Scrollbar* b, int32_t id) { NeedObject(b, "the scroll bar").onValueChanged.RemoveListener(id); });

  const std::string S = "engine.Slider";
  t.Function(S + ".get_value", [](engine::Slider* s) { return NeedObject(s, "the slider").value(); });
  t.Function(S + ".set_value", [](engine::Slider* s, float v) { NeedObject(s, "the slider").SetValue(v); });
  t.Function(S + ".get_normalizedValue", [](engine::Slider* s) { return NeedObject(s, "the slider").normalizedValue(); });
  t.Function(S + ".set_normalizedValue",
             [](engine::Slider* s, float v) { NeedObject(s, "the slider").SetNormalizedValue(v); });
  t.Function(S + ".add_onValueChanged", [](engine::Slider* s, Action<float> fn) {
    return Listen(NeedObject(s, "the slider").onValueChanged, fn);
  });
  t.Function(S + ".remove_onValueChanged",
             [](engine::Slider* s, int32_t id) { NeedObject(s, "the slider").onValueChanged.RemoveListener(id); });

  // The two members are exposed in one direction each: isSelf can be read but not written,
  // isVertical written but not read. Both lambdas touch the member directly.
  t.Function("VHScrollRect.get_isSelf", [](VHScrollRect* v) { return NeedObject(v, "the scroll view").isSelf; });
  t.Function("VHScrollRect.set_isVertical", [](VHScrollRect* v, bool on) { NeedObject(v, "the scroll view").isVertical = on; });

  const std::string U = "ScrollRectUtil";
  // The index and the total are passed on unchanged: a script giving 3 and 10 reaches Jump2Item as
  // idx 3, total 10. Lua tables usually count from one, and nothing here shifts the index, so the
  // caller must already use the counting that ScrollRectUtil expects.
  t.Function(U + ".Jump2Item", [](ScrollRect* s, int32_t idx, int32_t total) {
    ScrollRectUtil::Jump2Item(NeedObject(s, "the scroll view"), idx, total);
  });
  t.Function(U + ".Jump2ItemH", [](ScrollRect* s, int32_t idx, int32_t total) {
    ScrollRectUtil::Jump2ItemH(NeedObject(s, "the scroll view"), idx, total);
  });
  t.Function(U + ".Jump2ItemV", [](ScrollRect* s, int32_t idx, int32_t total) {
    ScrollRectUtil::Jump2ItemV(NeedObject(s, "the scroll view"), idx, total);
  });
  // Takes a position instead of an item index, so the caller needs no item total.
  t.Function(U + ".Jump2Pos",
             [](ScrollRect* s, engine::Vector2 at) { ScrollRectUtil::Jump2Pos(NeedObject(s, "the scroll view"), at); });
}

// Both centring forms: (centre, function(child, index)) subscribes, the same function again
// unsubscribes.
template <class C>
void BindCentring(BindingTable& t, const std::string& name) {
  // Unlike Listen, no id comes back. Add and remove each build their own handler object from the
  // script function, so -= can find the earlier entry only if Rekey gives the same function a
  // handler that compares equal. A change to Rekey or to the handler type must keep that equality,
  // or handlers could never be taken off.
  t.Function(name + ".add_onCenter", [](C* c, Action<engine::SceneObject*, int32_t> fn) {
    NeedObject(c, "the centring").onCenter += Rekey<typename C::OnCenterHandler>(fn);
  });
  t.Function(name + ".remove_onCenter", [](C* c, Action<engine::SceneObject*, int32_t> fn) {
    NeedObject(c, "the centring").onCenter -= Rekey<typename C::OnCenterHandler>(fn);
  });
  // The template is instantiated for CenterOnChild and ArmyCenterOnChild, so both must offer these
  // three members under exactly these spellings, as well as onCenter and OnCenterHandler. Renaming
  // one in a single class stops the build.
  t.Function(name + ".CalculateChilderPosX", [](C* c, int32_t n) { NeedObject(c, "the centring").CalculateChilderPosX(n); });
  t.Function(name + ".FindClickedItemPos", [](C* c, int32_t i) { return NeedObject(c, "the centring").FindClickedItemPos(i); });
  t.Function(name + ".FindClosestPos", [](C* c, float x) { return NeedObject(c, "the centring").FindClosestPos(x); });
}

// `Name.On(go)`: the component of that kind on an object, nil when it has none.
template <class C>
void BindOn(BindingTable& t, const std::string& name) {
  // A nil object gives nil, not an error, so a script can pass on the result of a lookup that
  // found nothing and test once at the end.
  t.Function(name + ".On", [](engine::SceneObject* go) { return go ? go->GetComponent<C>() : nullptr; });
}

// Two nil policies live side by side here. Actions and simple reads on LoopScrollRect,
// LoopPageScrollRect and LoopSectionTableView mostly do nothing or answer a fixed value when the
// list is nil, while the setters for pools and delegates, and the LoopPageCell calls, go through
// NeedObject. Keep to the policy of the neighbouring calls when adding one, since scripts may rely
// on the quiet form.
void BindLists(BindingTable& t) {
  // The names repeat the prefixes used for the same types elsewhere in the table, so On sits
  // beside the type's other functions. LoopPageCell has no On here; scripts receive pages through
  // SpawnPageEnd.
  BindOn<engine::ScrollRect>(t, "engine.ScrollRect");
  BindOn<engine::Scrollbar>(t, "engine.Scrollbar");
  BindOn<engine::Slider>(t, "engine.Slider");
  BindOn<VHScrollRect>(t, "VHScrollRect");
  BindOn<CenterOnChild>(t, "CenterOnChild");
  BindOn<ArmyCenterOnChild>(t, "ArmyCenterOnChild");
  BindOn<Tolvane::LoopScrollRect>(t, "Tolvane.LoopScrollRect");
  BindOn<Tolvane::LoopPageScrollRect>(t, "Tolvane.LoopPageScrollRect");
  BindOn<Tolvane::LoopSectionTableView>(t, "Tolvane.LoopSectionTableView");
  // The object a cell's transform belongs to (what the click listeners take).
  t.Function("Transform.get_gameObject", [](engine::Transform* tr) { return &NeedObject(tr, "the transform").owner(); });
  // A child by its path of names ("Graphic/Text"), nil when there is none.
  t.Function("Transform.Find", [](engine::Transform* tr, std::string path) { return NeedObject(tr, "the transform").FindChild(path); });
  const std::string L = "Tolvane.LoopScrollRect";
  t.Function(L + ".set_cellPool", [](Tolvane::LoopScrollRect* l, pool::SpawnPool* p) {
    NeedObject(l, "the list").cellPool = engine::Ref<pool::SpawnPool>(p);
  });
  // A nil list makes this a no-op. The start index is handed over without a range check or a
  // shift.
  t.Function(L + ".RefillCells", [](Tolvane::LoopScrollRect* l, int32_t start) {
    if (l) l->RefillCells(start);
  });
  t.Function(L + ".RefreshCells", [](Tolvane::LoopScrollRect* l) {
    if (l) l->RefreshCells();
  });
  t.Function(L + ".ClearCells", [](Tolvane::LoopScrollRect* l) {
    if (l) l->ClearCells();
  });
  // function(cell transform, item index, refresh) as a cell starts showing an item.
  t.Function(L + ".set_spawnDelegate", [](Tolvane::LoopScrollRect* l, Action<engine::Transform*, int32_t, bool> fn) {
    // The delegate runs as a cell starts showing an item, so set it before RefillCells: cells
    // already on show are not reported again just because it changed. Pages and sectioned lists
    // take the same CellSpawnDelegate type, which lets one script function serve them all.
    NeedObject(l, "the list").spawnDelegate = fn ? Tolvane::LoopScrollRect::CellSpawnDelegate(fn) : nullptr;
  });
  // function(cell transform, index) before a cell goes back to the pool.
  t.Function(L + ".set_despawnDelegate", [](Tolvane::LoopScrollRect* l, Action<engine::Transform*, int32_t> fn) {
    NeedObject(l, "the list").despawnDelegate = fn ? Tolvane::LoopScrollRect::CellDespawnDelegate(fn) : nullptr;
  });
  t.Function(L + ".StopMovement", [](Tolvane::LoopScrollRect* l) {
    if (l) l->StopMovement();
  });
  // A nil list counts as having no items, so a script loop over the count simply runs zero times.
  t.Function(L + ".get_totalCount", [](Tolvane::LoopScrollRect* l) { return l ? l->totalCount : 0; });
  // Only the member is written. Nothing in this binding rebuilds the cells; a script calls
  // RefillCells or RefreshCells itself.
  t.Function(L + ".set_totalCount", [](Tolvane::LoopScrollRect* l, int32_t n) {
    if (l) l->totalCount = n;
  });
  // For a nil list the answer is 0.5, the middle of the normalised range, so code testing for
  // either end of the list sees neither. The horizontal getter does the same.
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
  // The pool every page's list takes its cells from (the parent object's pool wins when it has one).
  t.Function(P + ".set_cellPool", [](Tolvane::LoopPageScrollRect* l, pool::SpawnPool* p) {
    NeedObject(l, "the paged list").cellPool = engine::Ref<pool::SpawnPool>(p);
  });
  // function(page) for every page that shows items.
  t.Function(P + ".set_SpawnPageEnd", [](Tolvane::LoopPageScrollRect* p, Action<engine::EngineObject*> fn) {
    // The list is resolved before the function is looked at, so clearing with nil goes through
    // NeedObject as well.
    auto& list = NeedObject(p, "the paged list");
    if (!fn) {
      list.SpawnPageEnd = nullptr;
      return;
    }
    // The wrapper bridges two signatures: the list calls with a LoopPageCell pointer, while the
    // script function is declared for engine::EngineObject, and calling fn(page) makes that
    // pointer conversion.
    list.SpawnPageEnd = [fn](Tolvane::LoopPageCell* page) { fn(page); };
  });
  const std::string C = "Tolvane.LoopPageCell";
  t.Function(C + ".GetPageIndex", [](Tolvane::LoopPageCell* c) { return NeedObject(c, "the page").GetPageIndex(); });
  t.Function(C + ".GetPageCellCount", [](Tolvane::LoopPageCell* c) { return NeedObject(c, "the page").GetPageCellCount(); });
  // Cell functions can be set per page: a script that is handed a page by SpawnPageEnd can give
  // that page its own pair here.
  t.Function(C + ".set_spawnDelegate", [](Tolvane::LoopPageCell* c, Action<engine::Transform*, int32_t, bool> fn) {
    NeedObject(c, "the page").spawnDelegate = fn ? Tolvane::LoopScrollRect::CellSpawnDelegate(fn) : nullptr;
  });
  t.Function(C + ".set_despawnDelegate", [](Tolvane::LoopPageCell* c, Action<engine::Transform*, int32_t> fn) {
    NeedObject(c, "the page").despawnDelegate = fn ? Tolvane::LoopScrollRect::CellDespawnDelegate(fn) : nullptr;
  });
  // Zero is also the answer for a nil list, so a script that must tell the two apart checks the
  // component first.
  t.Function(P + ".get_currentPageIndex", [](Tolvane::LoopPageScrollRect* p) { return p ? p->currentPageIndex() : 0; });
  const std::string S = "Tolvane.LoopSectionTableView";
  t.Function(S + ".UpdateSectionNumbers", [](Tolvane::LoopSectionTableView* v, engine::ValueList counts) {
    if (!v) return;
    std::vector<int32_t> out;
    // One number is pushed for each incoming value, even an unusable one, so the counts stay lined
    // up with their sections: a bad third value never moves the fourth section's count into third
    // place.
    for (const engine::Value& c : counts) {
      // Lua numbers arrive as whole or floating values; out of range reads as a bad count.
      int64_t n = 0;
      // The bound on floating values is tested before the cast because converting a double that
      // does not fit an integer type is undefined in C++. The cast drops the fraction, so 12.9
      // becomes 12. A value that matches none of the branches, such as a string or NaN, leaves n
      // at 0.
      if (c.Is<int32_t>()) n = c.As<int32_t>();
      else if (c.Is<int64_t>()) n = c.As<int64_t>();
      else if (c.Is<double>() && std::isfinite(c.As<double>()) && std::fabs(c.As<double>()) < 1e9) n = static_cast<int64_t>(c.As<double>());
      // The comparison is made in 64 bits, before narrowing, so a large whole number cannot wrap
      // into a believable count: 5,000,000,000 is stored as -1, while 40 stays 40.
      out.push_back(n > INT32_MAX || n < INT32_MIN ? -1 : static_cast<int32_t>(n));
    }
    v->UpdateSectionNumbers(out);
  });
  t.Function(S + ".Reset", [](Tolvane::LoopSectionTableView* v) {
    if (v) v->Reset();
  });
  t.Function(S + ".set_tSpawnDelegate", [](Tolvane::LoopSectionTableView* v, Action<engine::Transform*, int32_t, bool> fn) {
    NeedObject(v, "the sectioned list").tSpawnDelegate = fn ? Tolvane::LoopScrollRect::CellSpawnDelegate(fn) : nullptr;
  });
  t.Function(S + ".set_tDespawnDelegate", [](Tolvane::LoopSectionTableView* v, Action<engine::Transform*, int32_t> fn) {
    NeedObject(v, "the sectioned list").tDespawnDelegate = fn ? Tolvane::LoopScrollRect::CellDespawnDelegate(fn) : nullptr;
  });
  // function(section index) after a header tap.
  t.Function(S + ".set_clickSectionDelegate", [](Tolvane::LoopSectionTableView* v, Action<int32_t> fn) {
    NeedObject(v, "the sectioned list").clickSectionDelegate = fn ? std::function<void(int32_t)>(fn) : nullptr;
  });
  // function(section index, cell index) after a cell tap.
  t.Function(S + ".set_clickSectionCellDelegate", [](Tolvane::LoopSectionTableView* v, Action<int32_t, int32_t> fn) {
    NeedObject(v, "the sectioned list").clickSectionCellDelegate = fn ? std::function<void(int32_t, int32_t)>(fn) : nullptr;
  });
  // The section index k goes to the view without a range check here.
  t.Function(S + ".sectionState",
             [](Tolvane::LoopSectionTableView* v, int32_t k) { return NeedObject(v, "the sectioned list").sectionState(k); });
}

}  // namespace

// The lambdas capture neither the table nor the local name strings, so they can outlive this call.
// A new group of bindings needs its own call here, otherwise its names never reach the table.
void RegisterInputBindings(const std::shared_ptr<AppDomain>& domain) {
  BindingTable t(domain);
  BindVirtualInput(t);
  BindListeners(t);
  BindScrollViews(t);
  BindCentring<CenterOnChild>(t, "CenterOnChild");
  BindCentring<ArmyCenterOnChild>(t, "ArmyCenterOnChild");
  // Registered outside BindCentring, so scripts get HandleUpdate only under the ArmyCenterOnChild
  // name.
  t.Function("ArmyCenterOnChild.HandleUpdate",
             [](ArmyCenterOnChild* c, bool start) { NeedObject(c, "the centring").HandleUpdate(start); });
  BindLists(t);
}

}  // namespace Tolvane::Script
