// The virtual input, the click listener and the recycling lists as the scripts reach them.
#include <gtest/gtest.h>

#include "engine/event_handlers.h"
#include "engine/rect_transform.h"
#include "engine/scene_object.h"
#include "engine/ui_layout.h"
#include "fixture.h"
#include "ui/drag_movers.h"
#include "ui/input.h"
#include "ui/loop_scroll_rect.h"

namespace bridge_test {
namespace {

class InputBindingsTest : public BridgeFixture {
 protected:
  void SetUp() override {
    BridgeFixture::SetUp();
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
  EXPECT_EQ(r.value.ToString(), "True");
  EXPECT_EQ(Eval("InputManager.GetButtonDown('Fire')").value.ToString(), "False");
  Step(1);
  EXPECT_EQ(Eval("InputManager.GetButtonDown('Fire')").value.ToString(), "True");
  EXPECT_FLOAT_EQ(InputManager::GetAxis("Turn"), -1);

  auto& view = engine::SceneObject::CreateWithRect("view");
  auto& content = engine::SceneObject::CreateWithRect("content");
  content.transform().SetParent(&view.transform(), false);
  auto& list = view.AddComponent<Tolvane::LoopVerticalScrollRect>();
  list.m_Content = content.rectTransform();
  const engine::Value args[] = {engine::Value(engine::Ref<engine::EngineObject>(&list)), engine::Value(int32_t{7})};
  r = domain->domain().InvokeStatic("InputT", "Refill", args);
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.value.ToString(), "7");
  EXPECT_EQ(list.totalCount, 7);
  const engine::Value one[] = {engine::Value(engine::Ref<engine::EngineObject>(&list))};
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
  auto* listener = button.GetComponent<PointerClickListener>();
  ASSERT_NE(listener, nullptr);
  engine::PointerEventData e;
  listener->OnPointerClick(e);
  auto clicked = Eval("InputT.clicked");
  const auto* ref = clicked.value.TryGet<engine::Ref<engine::EngineObject>>();
  ASSERT_NE(ref, nullptr) << clicked.error;
  EXPECT_EQ(ref->get(), &button);
  EXPECT_FALSE(Run("PointerClickListener.set_onClick(nil, function() end)").ok()) << "a null listener is a script error";
}

}  // namespace
}  // namespace bridge_test
