// Tab strips, radio groups, badges, the wedge gauge and the option menu as the scripts reach
// them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/ui_canvas.h"
#include "engine/ui_controls.h"
#include "engine/ui_graphics.h"
#include "ui/badges.h"
#include "ui/custom_graphics.h"
#include "ui/tabs.h"
#include "ui/tools.h"
#include "ui/widgets.h"

namespace bridge_test {
namespace {

// The scripts note each callback in TabsT.log, and the tests compare the whole log, so an extra,
// missing or reordered call is caught. Wire returns the radio selection from before any click, and
// its check function vetoes a switch to index 2. Badge asks for the same badge twice on one
// carrier and returns how many are shown.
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
  // Wraps objects as references to the common base class, the form in which the bindings receive
  // them. The scripts then find the component they need with calls such as TabGroup.On.
  engine::Value Obj(engine::EngineObject& o) { return engine::Value(engine::Ref<engine::EngineObject>(&o)); }
  // Reading does not clear the log. Each test starts with an empty one because SetUp makes a new
  // domain.
  std::string Log() { return Eval("table.concat(TabsT.log, '|')").value.ToString(); }
};

TEST_F(WidgetBindingsTest, ScriptsSelectTabsPickRadiosAndVeto) {
  auto& strip = engine::SceneObject::CreateWithRect("strip");
  // The strip stays inactive until both buttons are in m_Tabs, so the group does not become active
  // with an empty or half-filled list.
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
    // All three objects are named "r", so strValue is what tells the radios apart in the log.
    r.strValue = "v" + std::to_string(i);
    rg.AddRadio(&r);
    rs.push_back(&r);
  }
  const engine::Value args[] = {Obj(strip), Obj(radios)};
  auto r = domain->domain().InvokeStatic("TabsT", "Wire", args);
  ASSERT_TRUE(r.ok()) << r.error;
  // No radio has been clicked yet, and -1 stands for no selection.
  EXPECT_EQ(r.value.ToString(), "-1");
  rs[1]->Click();
  rs[2]->Click();
  // The click on index 1 was accepted and the one on index 2 refused, so the selection stays where
  // it was and the change callback does not run for the second click.
  EXPECT_EQ(rg.SelectedIdx(), 1) << "the script vetoed index 2";
  // Tab positions count from zero: 1 and "tab1" name the same button. Selecting it again while it
  // is already selected still raises the event, hence two tab entries.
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
  // Puts a prepared badge into the pool, so the creator can take this one. The anchor check
  // further down reads dot directly and relies on that.
  Assets::Scripts::utils::RedDotCreater::Instance().RecycleRedDot(&dot);
  const engine::Value a[] = {Obj(carrier)};
  auto r = domain->domain().InvokeStatic("TabsT", "Badge", a);
  ASSERT_TRUE(r.ok()) << r.error;
  // The second request for the same carrier updates the badge already there, so the count is 1 and
  // not 2.
  EXPECT_EQ(r.value.ToString(), "1");
  // The horizontal offset is taken from the right edge: 1 - 0.13 = 0.87.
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
  // The script receives the enum as its number, which is the 9 in the expected log. The action was
  // set without an instance, before this hook existed, so it serves hooks created later.
  hook.testType = ButtonClickTest::TestType::Dialogue;
  hook.args = "npc=7";
  hook.DoAction();
  EXPECT_EQ(Log(), "test 9 npc=7");
}

// The menu asset: a frame that is its own button root, one template button 200 x 60 with its
// label at "Graphic/Text", spacing 4.
constexpr const char* kMenu = R"({"format":"engine-scene/1","kind":"template","objects":[
  {"id":1,"parent":0,"name":"Menu","components":[{"type":"engine.RectTransform"},{"type":"engine.Canvas"},
    {"type":"Pellon.OptionMenuPanel","fields":{"m_ButtonRoot":{"obj":2,"comp":"engine.RectTransform"},
      "m_PrefabButton":{"obj":3,"comp":"engine.RectTransform"},"m_Root":{"obj":2,"comp":"engine.RectTransform"},
      "m_LayoutGroup":{"obj":2,"comp":"engine.VerticalLayoutGroup"}}}]},
  {"id":2,"parent":1,"name":"Frame","components":[{"type":"engine.RectTransform"},
    {"type":"engine.VerticalLayoutGroup","fields":{"spacing":4,"childControlWidth":false,"childControlHeight":false}}]},
  {"id":3,"parent":2,"name":"Option","components":[{"type":"engine.RectTransform","fields":{"sizeDelta":[200,60]}},
    {"type":"engine.Image"},{"type":"engine.Button"}]},
  {"id":4,"parent":3,"name":"Graphic","components":[{"type":"engine.RectTransform"}]},
  {"id":5,"parent":4,"name":"Text","components":[{"type":"engine.RectTransform"},{"type":"engine.Text"}]}]})";

// There is no SetUp of its own: each test calls Start, which decides whether the package holds the
// menu asset. M.menu keeps the builder after Show, so a test can close the menu again or call it
// wrongly later.
class OptionMenuBindingsTest : public BridgeFixture {
 protected:
  // The package started by Start is shut down before the base fixture takes the world apart.
  void TearDown() override {
    Tolvane::ResourceManager::Deinitialize();
    BridgeFixture::TearDown();
  }
  // Without the asset the package still starts, with an empty bundle list, so the menu's load
  // fails on the missing asset and not on a missing package.
  void Start(bool withAsset) {
    std::vector<BundleSpec> bundles;
    if (withAsset) bundles.push_back({Pellon::OptionMenu::kAssetPath, Pellon::OptionMenu::kAssetPath, engine::AssetKind::Template, kMenu});
    StartBuiltinPackage(dataDir() / "main.pkg", bundles);
    // Add returns a builder that the next Add can continue from. "Mail" is given no listener, and
    // "Block" closes the menu from within its own click, the case in which the menu is removed
    // while it is still handling an event.
    MakeDomain(std::string(kNotes) + R"lua(
class("M")
function M.Show(x, y)
  M.menu = Pellon.OptionMenu.CreateBuilder()
  local b = Pellon.OptionMenu.OptionMenuBuilder.Add(M.menu, "Chat", function() T.Note("chat") end)
  b = Pellon.OptionMenu.OptionMenuBuilder.Add(b, "Mail")
  Pellon.OptionMenu.OptionMenuBuilder.Add(b, "Block", function()
    T.Note("block")
    Pellon.OptionMenu.OptionMenuBuilder.Close(M.menu)
  end)
  Pellon.OptionMenu.OptionMenuBuilder.Show(M.menu, x, y)
end
)lua");
  }
  // Looks the menu up by name each time, so a closed menu shows as null and no stale pointer is
  // kept.
  static engine::SceneObject* Menu() { return engine::SceneObject::FindByName("Menu"); }
};

TEST_F(OptionMenuBindingsTest, ScriptsShowChainedOptionsAndCloseFromAListener) {
  Start(true);
  const engine::Value at[] = {engine::Value(30.0), engine::Value(40.0)};
  auto r = domain->domain().InvokeStatic("M", "Show", at);
  ASSERT_TRUE(r.ok()) << r.error;
  engine::SceneObject* menu = Menu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->GetComponent<engine::Canvas>()->sortingOrder, 30000);
  engine::Transform& frame = *menu->transform().FindChild("Frame");
  const auto buttons = frame.children();
  // The template button or a further copy remains as a fourth child. It is inactive, and the loop
  // below skips it by checking active().
  ASSERT_EQ(buttons.size(), 4u) << "three options and one spare";
  std::vector<std::string> labels;
  for (auto* b : buttons)
    if (b->owner().active()) labels.push_back(b->FindChild("Graphic/Text")->owner().GetComponent<engine::Text>()->text);
  EXPECT_EQ(labels, (std::vector<std::string>{"Chat", "Mail", "Block"}));
  // The height counts the three active buttons and two gaps: 3 x 60 + 2 x 4 = 188. Had the spare
  // been counted, it would be 4 x 60 + 3 x 4 = 252.
  EXPECT_EQ(frame.owner().rectTransform()->rect().size(), (engine::Vector2{226, 188}));
  EXPECT_EQ(frame.owner().rectTransform()->anchoredPosition(), (engine::Vector2{30, 40}));

  buttons[1]->owner().GetComponent<engine::Button>()->Click();  // no listener: nothing
  buttons[0]->owner().GetComponent<engine::Button>()->Click();
  // Clicked last because its listener closes the menu that owns all these buttons.
  buttons[2]->owner().GetComponent<engine::Button>()->Click();
  EXPECT_EQ(Noted(*domain), "chat,block");
  // The menu is looked for after one frame, which gives the close made inside the click time to
  // finish.
  Step(1);
  EXPECT_EQ(Menu(), nullptr) << "the listener closed the menu";
  EXPECT_EQ(Tolvane::ResourceManager::SyncReferenceCount(Pellon::OptionMenu::kAssetPath), 0) << "the bundle went back";
  ASSERT_TRUE(Run("Pellon.OptionMenu.OptionMenuBuilder.Close(M.menu)").ok()) << "closing twice does nothing";

  // The builder counts as the first argument, so 'far' is #2. It is refused even though the menu
  // has already been closed.
  const WrongCall wrong[] = {{"Pellon.OptionMenu.OptionMenuBuilder.Add(nil, 'x')", "the option menu is null"},
                             {"Pellon.OptionMenu.OptionMenuBuilder.Show(M.menu, 'far', 0)", "bad argument #2"}};
  ExpectScriptErrors(wrong);
}

// A menu that cannot be loaded is no script error: Show returns normally, no object appears, and
// Close on the builder that never opened is accepted too.
TEST_F(OptionMenuBindingsTest, AMissingAssetShowsNothing) {
  Start(false);
  const engine::Value at[] = {engine::Value(0.0), engine::Value(0.0)};
  auto r = domain->domain().InvokeStatic("M", "Show", at);
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(Menu(), nullptr);
  EXPECT_TRUE(Run("Pellon.OptionMenu.OptionMenuBuilder.Close(M.menu)").ok());
}

}  // namespace
}  // namespace bridge_test
