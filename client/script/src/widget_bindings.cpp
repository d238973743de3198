// The page widgets' operations as the scripts reach them: tab strips and radio groups, badges,
// the tutorial spotlight, the off-screen indicator, the wedge gauge, the native edit box and the
// pop-up option menu. Badges act on the current client's manager.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "client_script/bindings.h"
#include "client_script/delegate_types.h"
#include "core/logger.h"
#include "platform_script/function.h"
#include "ui/badges.h"
#include "ui/custom_graphics.h"
#include "ui/guide_mask.h"
#include "ui/indicator.h"
#include "ui/native_edit_box.h"
#include "ui/tabs.h"
#include "ui/tools.h"
#include "ui/widgets.h"

// Allows pointers to these components as script arguments and results. The option menu builder is
// absent because it travels as a shared pointer.
TOLVANE_SCRIPT_ENGINE_OBJECT(Pellon::UI::TabGroup)
TOLVANE_SCRIPT_ENGINE_OBJECT(Pellon::UI::TabToggleGroup)
TOLVANE_SCRIPT_ENGINE_OBJECT(Pellon::UI::RadioGroup)
TOLVANE_SCRIPT_ENGINE_OBJECT(GuideMask)
TOLVANE_SCRIPT_ENGINE_OBJECT(Indicator)
TOLVANE_SCRIPT_ENGINE_OBJECT(DrawSquald)
TOLVANE_SCRIPT_ENGINE_OBJECT(Tolvane::NativeEditBox)
TOLVANE_SCRIPT_ENGINE_OBJECT(ButtonClickTest)

namespace Tolvane::Script {
// These strings are the names scripts see; the ones that are also bound below must equal the
// string given to t.Class.
TOLVANE_SCRIPT_TYPE_NAME(Pellon::UI::TabGroup, "Pellon.UI.TabGroup")
TOLVANE_SCRIPT_TYPE_NAME(Pellon::UI::TabToggleGroup, "Pellon.UI.TabToggleGroup")
TOLVANE_SCRIPT_TYPE_NAME(Pellon::UI::RadioGroup, "Pellon.UI.RadioGroup")
TOLVANE_SCRIPT_TYPE_NAME(GuideMask, "GuideMask")
TOLVANE_SCRIPT_TYPE_NAME(Indicator, "Indicator")
TOLVANE_SCRIPT_TYPE_NAME(DrawSquald, "DrawSquald")
TOLVANE_SCRIPT_TYPE_NAME(Tolvane::NativeEditBox, "Tolvane.NativeEditBox")
TOLVANE_SCRIPT_TYPE_NAME(ButtonClickTest, "ButtonClickTest")
TOLVANE_SCRIPT_TYPE_NAME(Pellon::OptionMenu::OptionMenuBuilder, "Pellon.OptionMenu.OptionMenuBuilder")
TOLVANE_SCRIPT_TYPE_NAME(Assets::Scripts::utils::RedPosition, "Assets.Scripts.utils.RedPosition")
TOLVANE_SCRIPT_TYPE_NAME(Assets::Scripts::utils::RedDotType, "Assets.Scripts.utils.RedDotType")

namespace {

using Pellon::UI::Radio;
using Pellon::UI::RadioGroup;
using Pellon::UI::TabButton;
using Pellon::UI::TabGroup;
using Pellon::UI::TabToggleGroup;

// Finds the component on a scene object. Gives null both for a null object and for one without the
// component, so scripts test the result before using it.
template <class C>
C* On(engine::SceneObject* go) {
  return go ? go->GetComponent<C>() : nullptr;
}

// (object, index or name): the two forms of SelectTab.
template <class G>
engine::Value SelectTabForm(AppDomain& d, const engine::ValueList& args) {
  // A Raw binding gets the arguments unconverted, so the count has to be checked here before
  // args[1] is read.
  if (args.size() != 2) throw script::BindingError("expected 2 arguments, got " + std::to_string(args.size()));
  G* g = nullptr;
  // ReadArgument takes positions from 0, while the hand-written message below counts from 1:
  // args[1] is "argument #2".
  detail::ReadArgument(d, args[0], 0, g);
  Need(g);
  // The string form is tried first; anything else goes to ReadArgument as an index.
  if (const std::string* name = args[1].TryGet<std::string>()) {
    // Decided at compile time, so the call by name is built for TabGroup alone. For TabToggleGroup
    // a string is reported as a bad argument.
    if constexpr (std::is_same_v<G, TabGroup>) {
      g->SelectTab(*name);
      return {};
    } else {
      throw script::BindingError("bad argument #2 (number expected, got string)");
    }
  }
  int32_t index = 0;
  detail::ReadArgument(d, args[1], 1, index);
  g->SelectTab(index);
  return {};
}

// Scripts get a group through On and then pass it as the first argument of the other entries. Need
// turns the pointer into a reference, so it comes before each use of the group.
void RegisterTabs(BindingTable& t) {
  t.Class("Pellon.UI.TabGroup")
      .Function("On", &On<TabGroup>)
      .Raw("SelectTab", &SelectTabForm<TabGroup>, "(Pellon.UI.TabGroup, int index | string tabName)")
      .Function("InitSelectTab", [](TabGroup* g, int32_t i) { Need(g).InitSelectTab(i); })
      .Function("GetButton", [](TabGroup* g, std::string name) { return Need(g).GetButton(name); })
      .Function("HideTab", [](TabGroup* g, int32_t i) { Need(g).HideTab(i); })
      .Function("TabCount", [](TabGroup* g) { return static_cast<int32_t>(Need(g).Tabs().size()); })
      .Function("set_needCheck", [](TabGroup* g, bool v) { Need(g).needCheck = v; })
      .Function("AddTabEvent", [](TabGroup* g, std::string name, Action<TabButton*> fn) {
        // f stays empty when the script gives no function. A lambda around an empty Action would
        // itself count as set, and the group could not tell the difference.
        std::function<void(TabButton*)> f;
        if (fn) f = [fn](TabButton* b) { fn(b); };
        Need(g).AddTabEvent(name, std::move(f));
      })
      .Function("set_onReady", [](TabGroup* g, Action<> fn) {
        // Assigning replaces the previous callback, and an empty Action clears it.
        Need(g).onReady = fn ? std::function<void()>(fn) : nullptr;
      });
  t.Class("Pellon.UI.TabToggleGroup")
      .Function("On", &On<TabToggleGroup>)
      .Raw("SelectTab", &SelectTabForm<TabToggleGroup>, "(Pellon.UI.TabToggleGroup, int index)")
      .Function("HideTab", [](TabToggleGroup* g, int32_t i) { Need(g).HideTab(i); })
      .Function("AddTabEvent", [](TabToggleGroup* g, std::string name, Action<bool> fn) {
        // Toggle tabs report an on or off state, whereas the events of TabGroup pass the button.
        std::function<void(bool)> f;
        if (fn) f = [fn](bool on) { fn(on); };
        Need(g).AddTabEvent(name, std::move(f));
      });
  // There is no On for buttons here: a script receives one from GetButton or as the argument of a
  // tab event. The name is that of the owning scene object.
  t.Class("Pellon.UI.TabButton")
      .Function("index", [](TabButton* b) { return NeedObject(b, "Pellon.UI.TabButton").index; })
      .Function("name", [](TabButton* b) { return NeedObject(b, "Pellon.UI.TabButton").owner().name(); });
  // A script can both watch a selection, with set_onSelectedChange, and have a say in it
  // beforehand, with set_checkWillSwitch. Radios come from SelectedRadio or from these callbacks.
  t.Class("Pellon.UI.RadioGroup")
      .Function("On", &On<RadioGroup>)
      .Function("SelectedIdx", [](RadioGroup* g) { return Need(g).SelectedIdx(); })
      .Function("set_SelectedIdx", [](RadioGroup* g, int32_t i) { Need(g).SetSelectedIdx(i); })
      .Function("SelectedRadio", [](RadioGroup* g) { return Need(g).SelectedRadio(); })
      .Function("RadioCount", [](RadioGroup* g) { return static_cast<int32_t>(Need(g).Radios().size()); })
      .Function("AddRadio", [](RadioGroup* g, Radio* r) { Need(g).AddRadio(r); })
      .Function("set_onSelectedChange", [](RadioGroup* g, Action<int32_t, Radio*> fn) {
        std::function<void(int32_t, Radio*)> f;
        if (fn) f = [fn](int32_t i, Radio* r) { fn(i, r); };
        // One handler at a time: setting a new one drops the old, and setting none clears it.
        Need(g).onSelectedChange = std::move(f);
      })
      .Function("set_checkWillSwitch", [](RadioGroup* g, Func<bool, int32_t, Radio*, int32_t, Radio*> fn) {
        std::function<bool(int32_t, Radio*, int32_t, Radio*)> f;
        // The script's bool goes straight back to the group, and the two index and radio pairs are
        // passed through in the group's own order.
        if (fn) f = [fn](int32_t i, Radio* r, int32_t c, Radio* cr) { return fn(i, r, c, cr); };
        Need(g).checkWillSwitch = std::move(f);
      });
  t.Class("Pellon.UI.Radio")
      .Function("Click", [](Radio* r) { NeedObject(r, "Pellon.UI.Radio").Click(); })
      .Function("intValue", [](Radio* r) { return NeedObject(r, "Pellon.UI.Radio").intValue; })
      .Function("strValue", [](Radio* r) { return NeedObject(r, "Pellon.UI.Radio").strValue; });
}

void RegisterBadges(BindingTable& t) {
  using namespace Assets::Scripts::utils;
  // The manager is fetched with Instance() inside each call and not captured at registration, so
  // the entries follow whichever one is current. They take no object of their own as first
  // argument.
  t.Class("Assets.Scripts.utils.RedDotCreater")
      // On the current client's manager; (value, carrier, anchor, inward offset, kind).
      .Function("SetRedDotState", [](bool value, engine::SceneObject* carrier, RedPosition pos, engine::Vector2 offset,
                                     RedDotType type) { RedDotCreater::Instance().SetRedDotState(value, carrier, pos, offset, type); })
      .Function("ShownCount", [] { return static_cast<int32_t>(RedDotCreater::Instance().shownCount()); })
      .Function("Dispose", [] { RedDotCreater::Instance().Dispose(); });
}

void RegisterSpotlight(BindingTable& t) {
  // SetGoData accepts a null object and passes a null transform on, while the mask itself must be
  // present. Otherwise the object's transform is handed over, not the object.
  t.Class("GuideMask")
      .Function("On", &On<GuideMask>)
      .Function("SetGoData", [](GuideMask* m, engine::SceneObject* go) { Need(m).SetGoData(go ? &go->transform() : nullptr); })
      .Function("OpenMask", [](GuideMask* m) { Need(m).OpenMask(); })
      .Function("CloseMask", [](GuideMask* m) { Need(m).CloseMask(); })
      .Function("SetEffect", [](GuideMask* m, std::string name, float scale) { Need(m).SetEffect(name, scale); })
      .Function("SetFrame", [](GuideMask* m) { Need(m).SetFrame(); })
      .Function("set_OnClickError", [](GuideMask* m, Action<> fn) {
        Need(m).OnClickError = fn ? std::function<void()>(fn) : nullptr;
      });
  t.Class("GuideMouseClickScript")
      // Adds a one-shot click hook to an object: (object, id, function(id)).
      .Function("Attach", [](engine::SceneObject* go, int32_t id, Action<int32_t> fn) {
        // Each call adds a new component, so attaching twice to one object leaves two hooks on it.
        auto& hook = NeedObject(go, "engine.SceneObject").AddComponent<GuideMouseClickScript>();
        hook.GuideId = id;
        // Without a function the hook still gets its id, and callBack stays unset.
        if (fn) hook.callBack = [fn](int32_t i) { fn(i); };
      });
  t.Class("Indicator")
      .Function("On", &On<Indicator>)
      .Function("Init", [](Indicator* i) { Need(i).Init(); });
  // WedgeCount rebuilds the mesh to count it, so it costs more than a plain read. A triangle takes
  // three indices: 12 indices give 4 wedges.
  t.Class("DrawSquald")
      .Function("On", &On<DrawSquald>)
      .Function("FillAmount", [](DrawSquald* d) { return Need(d).FillAmount(); })
      .Function("set_FillAmount", [](DrawSquald* d, float v) { Need(d).SetFillAmount(v); })
      .Function("WedgeCount", [](DrawSquald* d) { return Need(d).Rebuild().currentIndexCount() / 3; });
}

void RegisterEditBox(BindingTable& t) {
  using Tolvane::NativeEditBox;
  // set_text and SetText do the same thing under two names. The two keyboard queries are static
  // and need no box.
  t.Class("Tolvane.NativeEditBox")
      .Function("On", &On<NativeEditBox>)
      .Function("text", [](NativeEditBox* b) { return Need(b).text(); })
      .Function("set_text", [](NativeEditBox* b, std::string v) { Need(b).SetText(v); })
      .Function("SetText", [](NativeEditBox* b, std::string v) { Need(b).SetText(v); })
      .Function("SelectRange", [](NativeEditBox* b, int32_t from, int32_t to) { Need(b).SelectRange(from, to); })
      .Function("ActivateInputField", [](NativeEditBox* b) { Need(b).ActivateInputField(); })
      .Function("DestroyNative", [](NativeEditBox* b) { Need(b).DestroyNative(); })
      .Function("KeyboardHeight", [] { return NativeEditBox::KeyboardHeight(); })
      .Function("IsKeyboardSupported", [] { return NativeEditBox::IsKeyboardSupported(); })
      .Function("add_OnTextChanged", [](NativeEditBox* b, Action<std::string> fn) {
        // The add_ entries append with +=, so handlers add up and a repeated call makes the script
        // run twice per event; this table has no entry to remove one. An empty function is skipped
        // before Need sees the box.
        if (fn) Need(b).OnTextChanged += [fn](const std::string& s) { fn(s); };
      })
      .Function("add_OnSubmit", [](NativeEditBox* b, Action<std::string> fn) {
        if (fn) Need(b).OnSubmit += [fn](const std::string& s) { fn(s); };
      })
      .Function("add_OnDidEnd", [](NativeEditBox* b, Action<> fn) {
        if (fn) Need(b).OnDidEnd += [fn] { fn(); };
      })
      .Function("add_OnTapOutside", [](NativeEditBox* b, Action<> fn) {
        if (fn) Need(b).OnTapOutside += [fn] { fn(); };
      });
}

// The builder crosses as a shared value: a script holding one can close the menu it showed.
void RegisterOptionMenu(BindingTable& t) {
  using Builder = Pellon::OptionMenu::OptionMenuBuilder;
  using BuilderPtr = std::shared_ptr<Builder>;
  // The starting point: the builder made here is what the entries of the next class expect as
  // their first argument.
  t.Class("Pellon.OptionMenu").Function("CreateBuilder", [] { return Pellon::OptionMenu::CreateBuilder(); });
  t.Class("Pellon.OptionMenu.OptionMenuBuilder")
      // (builder, name[, function()]) -> the builder, so that calls chain.
      .Overloads(
          "Add",
          [](BuilderPtr b, std::string name) {
            // The form without a function adds the entry with a null listener.
            NeedObject(b, "the option menu").Add(name, nullptr);
            // Returns the same shared pointer, so a chain of calls works on one menu and the
            // script's hold keeps the builder alive for a later Close.
            return b;
          },
          [](BuilderPtr b, std::string name, Action<> l) {
            // An empty Action ends up the same as the two-argument form.
            NeedObject(b, "the option menu").Add(name, l ? std::function<void()>(l) : nullptr);
            return b;
          })
      .Function("Show", [](BuilderPtr b, float x, float y) { NeedObject(b, "the option menu").Show(x, y); })
      .Function("Close", [](BuilderPtr b) { NeedObject(b, "the option menu").Close(); });
}

}  // namespace

// One table serves all groups, and ButtonClickTest is bound directly at the end. A new Register
// function must be called here to take effect.
void RegisterWidgetBindings(const std::shared_ptr<AppDomain>& domain) {
  BindingTable t(domain);
  RegisterTabs(t);
  RegisterBadges(t);
  RegisterSpotlight(t);
  RegisterEditBox(t);
  RegisterOptionMenu(t);
  t.Class("ButtonClickTest")
      .Function("On", &On<ButtonClickTest>)
      .Function("DoAction", [](ButtonClickTest* b) { Need(b).DoAction(); })
      // The current client's test action: function(type, args).
      .Function("set_action", [](Action<ButtonClickTest::TestType, std::string> fn) {
        // The action is reached without an instance, so this entry takes just the function.
        // Setting it replaces the earlier one, and an empty Action clears it.
        ButtonClickTest::action() = fn ? std::function<void(ButtonClickTest::TestType, const std::string&)>(
                                             [fn](ButtonClickTest::TestType ty, const std::string& a) { fn(ty, a); })
                                       : nullptr;
      });
}

}  // namespace Tolvane::Script
