// The UI framework's operations as the scripts reach them.
#include <gtest/gtest.h>

#include "engine/scene_object.h"
#include "engine/ui_graphics.h"
#include "fixture.h"
#include "ui/pages.h"
#include "ui/ui_helper.h"
#include "ui/ui_root.h"

namespace bridge_test {
namespace {

class UiBindingsTest : public BridgeFixture {
 protected:
  void SetUp() override {
    BridgeFixture::SetUp();
    MakeDomain(R"lua(
class("UiT")
function UiT.Type(obj, text)
  Pellon.TextPrint.StartTyperEffect(obj, text)
  return Pellon.TextPrint.IsActive(obj)
end
)lua");
  }
};

TEST_F(UiBindingsTest, ScriptsReachThePageManagerRootAndHelpers) {
  auto& go = engine::SceneObject::Create("UIRoot");
  go.AddComponent<UIRoot>();
  EXPECT_EQ(Eval("Pellon.UI.UIPage.GetTopUIPage()").value.ToString(), "");
  EXPECT_EQ(Eval("UIRoot.isMatchHeight()").value.ToString(), "False");
  EXPECT_EQ(Eval("Pellon.UI.UIPage.GetIsFullScreenShowing()").value.ToString(), "False");
  EXPECT_EQ(Eval("Pellon.EngineUtils.GetLayersMask({'UI'})").value.ToString(), "32");
  auto& textObj = engine::SceneObject::CreateWithRect("Text");
  textObj.AddComponent<engine::Text>();
  auto& tp = textObj.AddComponent<Pellon::TextPrint>();
  const engine::Value args[] = {engine::Value(engine::Ref<engine::EngineObject>(&tp)), engine::Value(std::string("ab"))};
  auto r = domain->domain().InvokeStatic("UiT", "Type", args);
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.value.ToString(), "True");
  auto bad = Eval("Pellon.UI.UIPage.IsBeCurrentUIPage('x', 'y')");
  EXPECT_FALSE(bad.ok()) << "an argument of the wrong kind is a script error";
}

}  // namespace
}  // namespace bridge_test
