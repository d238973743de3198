// The virtual input, the click listener and the recycling lists as the scripts reach them.
#include <gtest/gtest.h>

#include "engine/event_handlers.h"
#include "engine/rect_transform.h"
#include "engine/scene_object.h"
#include "engine/ui_layout.h"
#include "fixture.h"
#include "ui/drag_movers.h"
#include "ui/input.h"
#include "ui/list_controllers.h"
#include "ui/loop_scroll_rect.h"
#include "ui/widgets.h"
#include "engine/ui_controls.h"
#include "engine/ui_scroll.h"

namespace bridge_test {
namespace {

// Calls the UI bindings from Lua and compares what the script returns or hears with the state of
// the C++ components. The scene objects are built in C++ and handed over as engine object
// references, and the InputT functions work on them through the bound classes. For callbacks the
// direction is reversed: Lua registers a function, C++ raises the event, and the script leaves the
// outcome in a global class table that a later Eval reads.
class InputBindingsTest : public BridgeFixture {
 protected:
  void SetUp() override {
    BridgeFixture::SetUp();
    // This assembly leaves out the notes helper, so results travel as return values or in fields
    // such as InputT.clicked.
    MakeDomain(R"lua(
class("InputT")
function InputT.Press()
  InputManager.SetButtonDown("Fire")
  InputManager.SetAxisNegative("Turn")
  return InputManager.GetButton("Fire")
end
function InputT.Refill(list, n)
  Tolvane.LoopScrollRect.set_totalCount(list, n)
  Tolvane.LoopScrollRect.RefillCells(list, 0)
  return Tolvane.LoopScrollRect.get_totalCount(list)
end
function InputT.Listen(go)
  local l = PointerClickListener.Get(go)
  PointerClickListener.set_onClick(l, function(o) InputT.clicked = o end)
end
function InputT.Label(cell, text)
  local label = Transform.Find(cell, "Label")
  Text.set_text(Text.On(Transform.get_gameObject(label)), text)
  return Text.get_text(Text.On(Transform.get_gameObject(label)))
end
function InputT.Clear(list)
  Tolvane.LoopScrollRect.ClearCells(list)
  return Tolvane.LoopScrollRect.get_totalCount(list)
end
)lua");
  }
};

TEST_F(InputBindingsTest, ScriptsPressVirtualButtonsAndDriveLists) {
  auto r = domain->domain().InvokeStatic("InputT", "Press", {});
  ASSERT_TRUE(r.ok()) << r.error;
  // The value comes back as a bool and its ToString writes True with a capital, unlike Lua's own
  // tostring.
  EXPECT_EQ(r.value.ToString(), "True");
  // A virtual press has two views: GetButton is already true inside Press, while GetButtonDown
  // turns true only after the next step.
  EXPECT_EQ(Eval("InputManager.GetButtonDown('Fire')").value.ToString(), "False");
  Step(1);
  EXPECT_EQ(Eval("InputManager.GetButtonDown('Fire')").value.ToString(), "True");
  EXPECT_FLOAT_EQ(InputManager::GetAxis("Turn"), -1);

  auto& view = engine::SceneObject::CreateWithRect("view");
  auto& content = engine::SceneObject::CreateWithRect("content");
  content.transform().SetParent(&view.transform(), false);
  auto& list = view.AddComponent<Tolvane::LoopVerticalScrollRect>();
  list.m_Content = content.rectTransform();
  // Refill sets the total count before it refills from cell 0 and then reads the count back, so 7
  // has to appear both in Lua and in the component.
  const engine::Value args[] = {engine::Value(engine::Ref<engine::EngineObject>(&list)), engine::Value(int32_t{7})};
  r = domain->domain().InvokeStatic("InputT", "Refill", args);
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.value.ToString(), "7");
  EXPECT_EQ(list.totalCount, 7);
  const engine::Value one[] = {engine::Value(engine::Ref<engine::EngineObject>(&list))};
  // Clearing the cells also resets the total count, from 7 to 0.
  r = domain->domain().InvokeStatic("InputT", "Clear", one);
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.value.ToString(), "0");
  EXPECT_FALSE(Eval("InputManager.SetAxis('x')").ok()) << "a missing argument is a script error";
}

TEST_F(InputBindingsTest, ScriptsHearClicksThroughAClickListener) {
  auto& button = engine::SceneObject::CreateWithRect("button");
  const engine::Value args[] = {engine::Value(engine::Ref<engine::EngineObject>(&button))};
  auto r = domain->domain().InvokeStatic("InputT", "Listen", args);
  ASSERT_TRUE(r.ok()) << r.error;
  // Nothing in C++ added a listener to the button, so finding one here proves that
  // PointerClickListener.Get creates it on demand.
  auto* listener = button.GetComponent<PointerClickListener>();
  ASSERT_NE(listener, nullptr);
  engine::PointerEventData e;
  // The handler is called directly, so the test needs no camera, raycast or event system.
  listener->OnPointerClick(e);
  auto clicked = Eval("InputT.clicked");
  const auto* ref = clicked.value.TryGet<engine::Ref<engine::EngineObject>>();
  ASSERT_NE(ref, nullptr) << clicked.error;
  // The script callback receives the clicked scene object itself, not the listener or the event
  // data.
  EXPECT_EQ(ref->get(), &button);
  EXPECT_FALSE(Run("PointerClickListener.set_onClick(nil, function() end)").ok()) << "a null listener is a script error";
}

TEST_F(InputBindingsTest, ScriptsLabelACellThroughItsText) {
  auto& cell = engine::SceneObject::CreateWithRect("cell");
  auto& label = engine::SceneObject::CreateWithRect("Label");
  // The child has to be named Label and sit under the cell, because the script looks it up by that
  // name from the cell's transform.
  label.transform().SetParent(&cell.transform(), false);
  auto& text = label.AddComponent<engine::Text>();
  const engine::Value args[] = {engine::Value(engine::Ref<engine::EngineObject>(&cell.transform())), engine::Value("item 7")};
  auto r = domain->domain().InvokeStatic("InputT", "Label", args);
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.value.ToString(), "item 7");
  EXPECT_EQ(text.text, "item 7");
  // No such child is nil; a text that is not there is a script error naming it.
  const engine::Value none[] = {engine::Value(engine::Ref<engine::EngineObject>(&label.transform())), engine::Value("x")};
  r = domain->domain().InvokeStatic("InputT", "Label", none);
  EXPECT_FALSE(r.ok());
  EXPECT_FALSE(Run("Text.set_text(nil, 'x')").ok());
  // Text.On accepts nil and answers nil, whereas set_text on nil raises an error. Comparing with
  // an evaluated nil avoids depending on how a nil value is printed.
  EXPECT_EQ(Eval("Text.On(nil)").value.ToString(), Eval("nil").value.ToString());
}

// A scroll view, its slider-like controls, a centring and a list's cell callbacks, all driven
// and heard from Lua.
TEST_F(InputBindingsTest, ScriptsDriveScrollViewsSlidersCentringAndListCallbacks) {
  // Run places these statements inside a function body, so Hear is a local that the ScrollT
  // functions capture, while ScrollT itself is global and remains for the calls below. The scroll
  // view's listener is removed by the id that add returned, but the centring callback is removed
  // by the function value, which is why onCenter is kept in a local.
  ASSERT_TRUE(Run(R"lua(
class("ScrollT")
ScrollT.heard = {}
local function Hear(text) ScrollT.heard[#ScrollT.heard + 1] = text end
function ScrollT.Go(view, slider, centre, list)
  local id = engine.ScrollRect.add_onValueChanged(view, function(p) Hear("moved") end)
  ScrollRectUtil.Jump2Item(view, 4, 10)
  local x = engine.ScrollRect.get_horizontalNormalizedPosition(view)
  engine.ScrollRect.set_verticalNormalizedPosition(view, 0)
  engine.ScrollRect.remove_onValueChanged(view, id)
  engine.Slider.add_onValueChanged(slider, function(v) Hear(string.format("slider %g", v)) end)
  engine.Slider.set_normalizedValue(slider, 0.5)
  local onCenter = function(child, i) Hear("centred " .. i) end
  CenterOnChild.add_onCenter(centre, onCenter)
  CenterOnChild.CalculateChilderPosX(centre, 3)
  CenterOnChild.FindClickedItemPos(centre, 2)
  CenterOnChild.remove_onCenter(centre, onCenter)
  CenterOnChild.FindClickedItemPos(centre, 1)
  Tolvane.LoopScrollRect.set_spawnDelegate(list, function(cell, i, refresh) Hear("spawn " .. i) end)
  Tolvane.LoopScrollRect.set_despawnDelegate(list, function(cell, i) Hear("despawn " .. i) end)
  return x
end
)lua").ok());
  auto& view = engine::SceneObject::CreateWithRect("view");
  view.rectTransform()->SetSizeDelta({400, 300});
  auto& scroll = view.AddComponent<engine::ScrollRect>();
  auto& content = engine::SceneObject::CreateWithRect("content");
  content.transform().SetParent(&view.transform(), false);
  // The content is 600 wider than the view (1000 against 400), which gives the horizontal position
  // a range to move in.
  content.rectTransform()->SetSizeDelta({1000, 900});
  scroll.m_Content = content.rectTransform();
  auto& slider = engine::SceneObject::CreateWithRect("slider").AddComponent<engine::Slider>();
  slider.maxValue = 4;
  auto& strip = engine::SceneObject::CreateWithRect("strip");
  strip.AddComponent<engine::ScrollRect>().m_Content = content.rectTransform();
  auto& centre = strip.AddComponent<CenterOnChild>();
  content.AddComponent<engine::GridLayoutGroup>();
  auto& list = engine::SceneObject::CreateWithRect("list").AddComponent<Tolvane::LoopVerticalScrollRect>();
  // All the controls exist and are wired before this step, and the script touches them only after
  // it.
  Step(1);
  auto obj = [](engine::EngineObject* o) { return engine::Value(engine::Ref<engine::EngineObject>(o)); };
  const engine::Value args[] = {obj(&scroll), obj(&slider), obj(&centre), obj(&list)};
  auto r = domain->domain().InvokeStatic("ScrollT", "Go", args);
  ASSERT_TRUE(r.ok()) << r.error;
  // The result is 250 / 600. That agrees with centring item 4, counted from zero, of ten items 100
  // wide: its middle lies at 450, less half the view's 400 gives 250.
  EXPECT_NEAR(std::stof(r.value.ToString()), 0.4167f, 1e-3);
  EXPECT_NEAR(scroll.verticalNormalizedPosition(), 0, 1e-4);
  // Half of the range up to maxValue 4 is 2, and the slider's listener is told 2 as well.
  EXPECT_FLOAT_EQ(slider.value(), 2);
  ASSERT_TRUE(list.spawnDelegate && list.despawnDelegate);
  // The delegates are invoked by hand with a null cell; the Lua callbacks use just the index, so
  // no real cell is needed.
  list.spawnDelegate(nullptr, 3, false);
  list.despawnDelegate(nullptr, 3);
  auto heard = Eval("table.concat(ScrollT.heard, ', ')");
  ASSERT_TRUE(heard.ok()) << heard.error;
  // No "moved" appears, since the scroll listener was removed before any later step could report
  // the change. There is one "centred" entry, because the second find, for item 1, runs after the
  // callback was removed.
  EXPECT_EQ(heard.value.ToString(), "slider 2, centred 2, spawn 3, despawn 3");
  EXPECT_FALSE(Run("engine.ScrollRect.StopMovement(nil)").ok()) << "a null view is a script error";
  EXPECT_FALSE(Run("engine.Slider.add_onValueChanged(nil, nil)").ok());
}

}  // namespace
}  // namespace bridge_test
