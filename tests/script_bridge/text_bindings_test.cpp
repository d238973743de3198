// The blocked-word filter and the built-in strings as the scripts reach them.
#include <gtest/gtest.h>

#include "fixture.h"
#include "engine/render.h"
#include "engine/scene_object.h"
#include "engine/texture.h"
#include "engine/ui_controls.h"
#include "platform_pool/pool.h"
#include "ui/rich_text.h"
#include "ui/shielded_word_data.h"
#include "ui/sprite_animation.h"
#include "ui/text_adaption.h"
#include "ui/text_decorations.h"
#include "ui/time_down.h"
#include "ui/strings.h"

namespace bridge_test {
namespace {

class TextBindingsTest : public BridgeFixture {
 protected:
  void SetUp() override {
    BridgeFixture::SetUp();
    MakeDomain(R"lua(
class("ChatT")
function ChatT.Filter(text)
  local starred = ShieldedWordData.Replace(text)
  if starred == "" then return text end
  return starred
end
)lua");
  }
};

TEST_F(TextBindingsTest, ScriptsStarBlockedWordsAndReadStrings) {
  Tolvane::ShieldedWordData::Instance().Check("bad\r\nworse\n");
  const engine::Value blocked[] = {engine::Value(std::string("a bad day"))};
  auto r = domain->domain().InvokeStatic("ChatT", "Filter", blocked);
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.value.ToString(), "a * day");
  const engine::Value clean[] = {engine::Value(std::string("fine"))};
  r = domain->domain().InvokeStatic("ChatT", "Filter", clean);
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.value.ToString(), "fine");
  EXPECT_EQ(Eval("ShieldedWordData.IsWord('worse luck')").value.ToString(), "True");

  Tolvane::Strings::Instance().UpdateData({"ok"}, {"OK"});
  EXPECT_EQ(Eval("Tolvane.Strings.Get('ok')").value.ToString(), "OK");
  EXPECT_EQ(Eval("Tolvane.Strings.Get('nope')").value.ToString(), "nope");
  EXPECT_FALSE(Eval("ShieldedWordData.Replace()").ok()) << "a missing argument is a script error";
}

}  // namespace
}  // namespace bridge_test

namespace bridge_test {
namespace {

class TextWidgetBindingsTest : public BridgeFixture {
 protected:
  void SetUp() override {
    BridgeFixture::SetUp();
    MakeDomain(R"lua(
class("WidgetsT")
WidgetsT.log = {}
local function log(s) WidgetsT.log[#WidgetsT.log + 1] = s end
function WidgetsT.Chat(go)
  local rt = Tolvane.RichText.On(go)
  Tolvane.RichText.set_loadDelegate(rt, function(name, type, icon) log("icon " .. name .. " " .. type) end)
  Tolvane.RichText.set_clickHandler(rt, function(name, args) log("click " .. tostring(name) .. " " .. tostring(args)) end)
  Tolvane.RichText.set_onClickedDelegate(rt, function() log("elsewhere") end)
  Tolvane.RichText.set_text(rt, "hi <icon name=gold type=coin event=open/> there")
  return Tolvane.RichText.iconCount(rt)
end
function WidgetsT.Click(go, x, y)
  Tolvane.RichText.ClickAtLocal(Tolvane.RichText.On(go), x, y)
end
function WidgetsT.Countdowns(label2, des, slider, num)
  TimeDownLabel2.set_TimeFormatFunc(label2, function(ms) return "T" .. (ms // 1000) end)
  TimeDownBase.set_OnEnd(label2, function() log("end") end)
  TimeDownLabel2.SetCD(label2, 2000, "{0}!", 0)
  TimeDownDesLabel.SetCD(des, "Left ", 61000, 0, false)
  TimeDownSlider.SetCD(slider, 1000, 0, 1)
  NumDownLabel.SetCD(num, 100, 50, "F0", 0)
  return TimeDownBase.IsStop(label2)
end
function WidgetsT.Bar(bar, a, b)
  ToolBar.SetClickAction(bar, function(i) log("tab " .. i) end)
  ToolBar.SetToolBar(bar, {a, b}, 5, false)
  ToolBar.set_SelectedIndex(bar, 1)
  return ToolBar.SelectedIndex(bar)
end
)lua");
  }
  std::vector<std::string> Log() {
    std::vector<std::string> out;
    auto r = Eval("table.concat(WidgetsT.log, '|')");
    std::string all = r.value.ToString();
    size_t p = 0;
    while (!all.empty()) {
      const size_t q = all.find('|', p);
      out.push_back(all.substr(p, q == std::string::npos ? std::string::npos : q - p));
      if (q == std::string::npos) break;
      p = q + 1;
    }
    return out;
  }
  engine::Value Obj(engine::EngineObject& o) { return engine::Value(engine::Ref<engine::EngineObject>(&o)); }
};

TEST_F(TextWidgetBindingsTest, ScriptsDriveRichTextClicksAndIconLoads) {
  auto& poolObj = engine::SceneObject::Create("Pool");
  auto& pool = poolObj.AddComponent<pool::SpawnPool>();
  auto& coin = engine::SceneObject::CreateWithRect("coin");
  coin.AddComponent<engine::Image>();
  pool::TemplatePoolSettings s;
  s.original = engine::Ref<engine::SceneObject>(&coin);
  ASSERT_TRUE(pool.CreateTemplatePool(s));
  auto& go = engine::SceneObject::CreateWithRect("Chat");
  go.AddComponent<Tolvane::TextAdaption>();
  auto& rt = go.AddComponent<Tolvane::RichText>();
  rt.verticalOverflow = engine::VerticalWrapMode::Overflow;
  rt.iconPool = engine::Ref<pool::SpawnPool>(&pool);
  const engine::Value args[] = {Obj(go)};
  auto r = domain->domain().InvokeStatic("WidgetsT", "Chat", args);
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.value.ToString(), "1");
  Step(2);
  const engine::Rect icon = rt.iconEvents().at(0).rect;
  const engine::Value hit[] = {Obj(go), engine::Value(icon.x), engine::Value(icon.y)};
  ASSERT_TRUE(domain->domain().InvokeStatic("WidgetsT", "Click", hit).ok());
  const engine::Value miss[] = {Obj(go), engine::Value(-1e4f), engine::Value(-1e4f)};
  ASSERT_TRUE(domain->domain().InvokeStatic("WidgetsT", "Click", miss).ok());
  EXPECT_EQ(Log(), (std::vector<std::string>{"icon gold coin", "click open nil", "elsewhere"}));
  EXPECT_FALSE(Eval("Tolvane.RichText.set_clickHandler(nil, nil)").ok()) << "a null rich text is a script error";
}

TEST_F(TextWidgetBindingsTest, ScriptsStartCountdownsAndTheToolBar) {
  auto& a = engine::SceneObject::CreateWithRect("L2");
  auto& aText = a.AddComponent<engine::Text>();
  auto& label2 = a.AddComponent<TimeDownLabel2>();
  auto& b = engine::SceneObject::CreateWithRect("Des");
  auto& bText = b.AddComponent<engine::Text>();
  auto& des = b.AddComponent<TimeDownDesLabel>();
  auto& c = engine::SceneObject::CreateWithRect("Slider");
  auto& slider = c.AddComponent<engine::Slider>();
  auto& bar = c.AddComponent<TimeDownSlider>();
  auto& d = engine::SceneObject::CreateWithRect("Num");
  auto& dText = d.AddComponent<engine::Text>();
  auto& num = d.AddComponent<NumDownLabel>();
  const engine::Value args[] = {Obj(label2), Obj(des), Obj(bar), Obj(num)};
  auto r = domain->domain().InvokeStatic("WidgetsT", "Countdowns", args);
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.value.ToString(), "False");
  EXPECT_EQ(aText.text, "T2!");
  EXPECT_EQ(bText.text, "Left 00:01:01");
  EXPECT_FLOAT_EQ(slider.value(), 0);
  EXPECT_EQ(dText.text, "100");
  Step(40, 0.1f);
  EXPECT_EQ(aText.text, "T0!");
  EXPECT_FLOAT_EQ(slider.value(), 1);
  EXPECT_EQ(dText.text, "0");
  EXPECT_EQ(Log(), std::vector<std::string>{"end"});

  auto& tb = engine::SceneObject::CreateWithRect("Bar").AddComponent<ToolBar>();
  auto& b0 = engine::SceneObject::CreateWithRect("B0");
  b0.AddComponent<engine::Image>();
  auto& btn0 = b0.AddComponent<engine::Button>();
  auto& b1 = engine::SceneObject::CreateWithRect("B1");
  b1.AddComponent<engine::Image>();
  auto& btn1 = b1.AddComponent<engine::Button>();
  const engine::Value barArgs[] = {Obj(tb), Obj(btn0), Obj(btn1)};
  r = domain->domain().InvokeStatic("WidgetsT", "Bar", barArgs);
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.value.ToString(), "1");
  EXPECT_EQ(Log(), (std::vector<std::string>{"end", "tab 0", "tab 1"}));
  EXPECT_FALSE(Eval("NumDownLabel.SetCD(nil, 1, 2, 'F0', 0)").ok());
}

// Two sets on two holders, both holding "star"; only the second has an atlas material.
class SpriteSetBindingsTest : public BridgeFixture {
 protected:
  void SetUp() override {
    BridgeFixture::SetUp();
    auto tex = engine::Texture2D::Create("t", 16, 16);
    starA = engine::Sprite::Create("star", tex, {0, 0, 4, 4});
    starB = engine::Sprite::Create("star", tex, {4, 4, 4, 4});
    moon = engine::Sprite::Create("moon", tex, {8, 8, 4, 4});
    setA = std::make_shared<SpritesData>();
    setB = std::make_shared<SpritesData>();
    setA->m_AtlasName = "icons";
    setA->m_SpriteList = {engine::AssetRef<engine::Sprite>(starA)};
    setB->m_SpriteList = {engine::AssetRef<engine::Sprite>(starB)};
    setB->m_AtlasMat = std::make_shared<engine::Material>(std::make_shared<engine::Shader>("ui", 3000), "atlasB");
    engine::SceneObject::Create("a").AddComponent<SpritesDataHolder>().spritesData = setA;
    engine::SceneObject::Create("b").AddComponent<SpritesDataHolder>().spritesData = setB;
    MakeDomain(std::string(kNotes) + R"lua(
class("S")
function S.Sets(a, b)
  return {SpritesDataHolder.spritesData(SpritesDataHolder.On(a)), SpritesDataHolder.spritesData(SpritesDataHolder.On(b))}
end
function S.Show(a, b, image, name)
  local sets = S.Sets(a, b)
  T.Note(SpritesData.atlasName(sets[1]))
  local found = SpritesData.Find(sets[2], "star")
  T.Note(tostring(found[1]) .. " " .. tostring(found[3] == SpritesData.atlasMat(sets[2])))
  T.Note(tostring(SpritesData.Find(sets[1], "moon")[1]))
  return SpritesHandler.SetSprite(sets, image, name)
end
function S.Add(a, sprite)
  local set = SpritesDataHolder.spritesData(SpritesDataHolder.On(a))
  SpritesData.AddSprite(set, sprite)
  SpritesData.AddSprite(set, nil)
  return SpritesData.Find(set, "moon")[1]
end
)lua");
  }
  engine::Value Obj(engine::EngineObject& o) { return engine::Value(engine::Ref<engine::EngineObject>(&o)); }
  std::shared_ptr<engine::Sprite> starA, starB, moon;
  std::shared_ptr<SpritesData> setA, setB;
};

TEST_F(SpriteSetBindingsTest, ScriptsFindSpritesAndPutTheLastSetsOnImages) {
  auto& image = engine::SceneObject::CreateWithRect("Icon").AddComponent<engine::Image>();
  auto* a = engine::SceneObject::FindByName("a");
  auto* b = engine::SceneObject::FindByName("b");
  const engine::Value star[] = {Obj(*a), Obj(*b), Obj(image), engine::Value(std::string("star"))};
  EXPECT_EQ(Str(domain->domain().InvokeStatic("S", "Show", star)), "True");
  EXPECT_EQ(Noted(*domain), "icons,true true,false");
  EXPECT_EQ(image.sprite.get(), starB.get()) << "the last set wins";
  EXPECT_EQ(image.material, setB->m_AtlasMat);
  const engine::Value none[] = {Obj(*a), Obj(*b), Obj(image), engine::Value(std::string("sun"))};
  EXPECT_EQ(Str(domain->domain().InvokeStatic("S", "Show", none)), "False");
  EXPECT_FALSE(image.sprite) << "a name no set holds clears the image";

  const engine::Value add[] = {Obj(*a), engine::Value(engine::AssetPtr(moon))};
  EXPECT_EQ(Str(domain->domain().InvokeStatic("S", "Add", add)), "True");
  EXPECT_EQ(Str(Eval("SpritesHandler.SetSprite(nil, nil, 'star')")), "False") << "no image: a warning, no error";
  EXPECT_TRUE(console().Has(engine::Channel::Warning, "Image is null"));
  const WrongCall wrong[] = {{"SpritesData.atlasName(nil)", "the sprite set is null"},
                             {"SpritesHandler.SetSprite(7, nil, 'star')", "a list of sprite sets expected"}};
  ExpectScriptErrors(wrong);
}

}  // namespace
}  // namespace bridge_test
