// Tab strips, radio groups, badges and the wedge gauge as the scripts reach them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/ui_graphics.h"
#include "ui/badges.h"
#include "ui/custom_graphics.h"
#include "ui/tabs.h"
#include "ui/widgets.h"

namespace bridge_test {
namespace {

class WidgetBindingsTest : public BridgeFixture {
 protected:
  void SetUp() override {
    BridgeFixture::SetUp();
    MakeDomain(R"lua(
class("TabsT")
TabsT.log = {}
local function log(s) TabsT.log[#TabsT.log + 1] = s end
function TabsT.Wire(strip, radios)
  local g = Pellon.UI.TabGroup.On(strip)
  Pellon.UI.TabGroup.AddTabEvent(g, "tab1", function(b) log("tab " .. Pellon.UI.TabButton.name(b)) end)
  Pellon.UI.TabGroup.SelectTab(g, 1)
  Pellon.UI.TabGroup.SelectTab(g, "tab1")
  local r = Pellon.UI.RadioGroup.On(radios)
  Pellon.UI.RadioGroup.set_onSelectedChange(r, function(i, radio) log("radio " .. i .. " " .. Pellon.UI.Radio.strValue(radio)) end)
  Pellon.UI.RadioGroup.set_checkWillSwitch(r, function(to, radio, from, cur) return to ~= 2 end)
  return Pellon.UI.RadioGroup.SelectedIdx(r)
end
function TabsT.Badge(carrier)
  Assets.Scripts.utils.RedDotCreater.SetRedDotState(true, carrier, 3, Vector2.New(0.13, 0.05), 0)
  Assets.Scripts.utils.RedDotCreater.SetRedDotState(true, carrier, 3, Vector2.New(0.13, 0.05), 0)
  return Assets.Scripts.utils.RedDotCreater.ShownCount()
end
function TabsT.Hook()
  ButtonClickTest.set_action(function(type, args) log("test " .. type .. " " .. args) end)
end
function TabsT.Gauge(go)
  local d = DrawSquald.On(go)
  DrawSquald.set_FillAmount(d, 0.5)
  return DrawSquald.WedgeCount(d)
end
)lua");
  }
  engine::Value Obj(engine::EngineObject& o) { return engine::Value(engine::Ref<engine::EngineObject>(&o)); }
  std::string Log() { return Eval("table.concat(TabsT.log, '|')").value.ToString(); }
};

TEST_F(WidgetBindingsTest, ScriptsSelectTabsPickRadiosAndVeto) {
  auto& strip = engine::SceneObject::CreateWithRect("strip");
  strip.SetActive(false);
  auto& group = strip.AddComponent<Pellon::UI::TabGroup>();
  for (int i = 0; i < 2; ++i) {
    auto& o = engine::SceneObject::CreateWithRect("tab" + std::to_string(i));
    o.transform().SetParent(&strip.transform(), false);
    group.m_Tabs.emplace_back(&o.AddComponent<Pellon::UI::TabButton>());
  }
  strip.SetActive(true);
  auto& radios = engine::SceneObject::CreateWithRect("radios");
  auto& rg = radios.AddComponent<Pellon::UI::RadioGroup>();
  std::vector<Pellon::UI::Radio*> rs;
  for (int i = 0; i < 3; ++i) {
    auto& r = engine::SceneObject::CreateWithRect("r").AddComponent<Pellon::UI::Radio>();
    r.strValue = "v" + std::to_string(i);
    rg.AddRadio(&r);
    rs.push_back(&r);
  }
  const engine::Value args[] = {Obj(strip), Obj(radios)};
  auto r = domain->domain().InvokeStatic("TabsT", "Wire", args);
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.value.ToString(), "-1");
  rs[1]->Click();
  rs[2]->Click();
  EXPECT_EQ(rg.SelectedIdx(), 1) << "the script vetoed index 2";
  EXPECT_EQ(Log(), "tab tab1|tab tab1|radio 1 v1");
  EXPECT_FALSE(Eval("Pellon.UI.TabGroup.SelectTab(nil, 1)").ok()) << "a null group is a script error";
}

TEST_F(WidgetBindingsTest, ScriptsShowBadgesAndFillGauges) {
  auto& carrier = engine::SceneObject::CreateWithRect("btn");
  // One pooled badge, as a hidden one waits for reuse.
  auto& dotObj = engine::SceneObject::CreateWithRect("dot");
  dotObj.AddComponent<engine::Image>();
  auto& dot = dotObj.AddComponent<Assets::Scripts::utils::RedDot>();
  dot.Obj = &dotObj;
  Assets::Scripts::utils::RedDotCreater::Instance().RecycleRedDot(&dot);
  const engine::Value a[] = {Obj(carrier)};
  auto r = domain->domain().InvokeStatic("TabsT", "Badge", a);
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.value.ToString(), "1");
  EXPECT_NEAR(dot.m_image->rectTransform()->anchorMin().x, 0.87f, 1e-6f);

  auto& gauge = engine::SceneObject::CreateWithRect("gauge");
  gauge.AddComponent<DrawSquald>();
  const engine::Value g[] = {Obj(gauge)};
  r = domain->domain().InvokeStatic("TabsT", "Gauge", g);
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.value.ToString(), "179");

  // A test hook raises the action the scripts gave, with its type and arguments.
  ASSERT_TRUE(domain->domain().InvokeStatic("TabsT", "Hook", {}).ok());
  auto& hook = engine::SceneObject::Create("hook").AddComponent<ButtonClickTest>();
  hook.testType = ButtonClickTest::TestType::Dialogue;
  hook.args = "npc=7";
  hook.DoAction();
  EXPECT_EQ(Log(), "test 9 npc=7");
}

}  // namespace
}  // namespace bridge_test
