// The rich-text component: icon objects from the pool one frame after a text change, bars
// per underlined line, click routing, and what setting a text does and does not redo.
#include "ui/rich_text.h"

#include <gtest/gtest.h>

#include "engine/rect_transform.h"
#include "engine/scene_object.h"
#include "engine_testing/testing.h"
#include "ui/text_adaption.h"

namespace Tolvane {
namespace {

class RichTextTest : public engine::testing::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    auto& poolObj = engine::SceneObject::Create("IconPool");
    pool = &poolObj.AddComponent<pool::SpawnPool>();
    for (const char* name : {"coin", "FaceImage"}) {
      auto& original = engine::SceneObject::CreateWithRect(name);
      original.AddComponent<engine::Image>();
      original.SetActive(false);
      pool::TemplatePoolSettings s;
      s.original = engine::Ref<engine::SceneObject>(&original);
      ASSERT_TRUE(pool->CreateTemplatePool(s));
    }
    auto& o = engine::SceneObject::CreateWithRect("Chat");
    o.SetLayer(5);
    o.rectTransform()->SetSizeDelta({400, 200});
    adaption = &o.AddComponent<TextAdaption>();
    adaption->maxWidth = 1000;
    rt = &o.AddComponent<RichText>();
    rt->fontSize = 10;
    rt->verticalOverflow = engine::VerticalWrapMode::Overflow;  // as chat bubbles are set
    rt->iconPool = engine::Ref<pool::SpawnPool>(pool);
    rt->loadDelegate = [this](const std::string& name, const std::string& type, engine::SceneObject* go) {
      loads.push_back(name + "/" + type + "/" + (go ? go->name() : "none"));
    };
    rt->clickHandler = [this](const std::optional<std::string>& n, const std::optional<std::string>& a) {
      clicks.push_back(n.value_or("<none>") + ":" + a.value_or("<none>"));
    };
    rt->onClickedDelegate = [this] { ++general; };
  }
  pool::SpawnPool* pool = nullptr;
  TextAdaption* adaption = nullptr;
  RichText* rt = nullptr;
  std::vector<std::string> loads, clicks;
  int general = 0;
};

TEST_F(RichTextTest, IconObjectsArriveOneFrameAfterTheTextAndStayAcrossRebuilds) {
  rt->SetText("x<icon name=gold type=coin event=open args=7/>y");
  ASSERT_EQ(rt->icons().size(), 1u);
  EXPECT_EQ(rt->icons()[0].vert, 4);
  EXPECT_TRUE(loads.empty());
  Step(1);  // the mesh is built in this frame's late step
  EXPECT_TRUE(loads.empty()) << "icons are placed in the step after the mesh build";
  EXPECT_FALSE(rt->mesh().empty());
  Step(1);
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_TRUE(loads[0].starts_with("gold/coin/coin")) << loads[0];
  const IconInfo& icon = rt->icons()[0];
  ASSERT_TRUE(icon.trans);
  EXPECT_TRUE(icon.isInRange);
  EXPECT_EQ(&icon.trans->transform().parent()->owner(), &rt->owner());
  EXPECT_EQ(icon.trans->owner().layer(), 5);
  EXPECT_EQ(icon.trans->sizeDelta(), engine::Vector2(32, 32));
  EXPECT_EQ(pool->spawnedCount("coin"), 1);

  // The same text again changes nothing; a rebuild re-places the same object.
  rt->SetText("x<icon name=gold type=coin event=open args=7/>y");
  EXPECT_FALSE(rt->verticesDirty());
  rt->UpdateText();
  Step(2);
  EXPECT_EQ(pool->spawnedCount("coin"), 1);
  EXPECT_EQ(loads.size(), 2u) << "a re-parse returns the icons and spawns them again";

  // A new text returns the old icon to the pool; destroying the text returns the rest.
  rt->SetText("plain");
  EXPECT_EQ(pool->spawnedCount("coin"), 0);
  rt->SetText("<icon name=a type=coin/>");
  Step(2);
  EXPECT_EQ(pool->spawnedCount("coin"), 1);
  engine::Destroy(rt->owner());
  Step(1);
  EXPECT_EQ(pool->spawnedCount("coin"), 0);
}

TEST_F(RichTextTest, EmptyTextsAndAMissingTemplate) {
  Step(1);
  rt->SetText("");
  EXPECT_FALSE(rt->verticesDirty()) << "empty after empty does nothing";
  rt->SetText("a<icon name=b type=nosuch event=e/>");
  Step(2);
  EXPECT_TRUE(console().Has(engine::Channel::Warning, "has no template"));
  EXPECT_TRUE(loads.empty());
  rt->SetText("");
  EXPECT_TRUE(rt->GetText().empty());
  EXPECT_TRUE(rt->icons().empty());
}

TEST_F(RichTextTest, UnderlinesGetBarsFromThePoolAfterEveryBuild) {
  adaption->maxWidth = 1e6f;
  rt->owner().rectTransform()->SetSizeDelta({30, 200});
  rt->SetText("<material=underline event=go args=1 c=#ff0000>aaaa bbbb</material>");
  rt->owner().rectTransform()->SetSizeDelta({30, 200});  // the sizer set its own size; wrap at 30
  rt->UpdateText();
  Step(2);
  ASSERT_EQ(rt->underlines().size(), 2u);
  EXPECT_EQ(rt->underlineEvents().size(), 2u);
  EXPECT_EQ(pool->spawnedCount("FaceImage"), 2);
  for (const auto& u : rt->underlines()) {
    ASSERT_TRUE(u.trans);
    auto* img = u.trans->owner().GetComponent<engine::Image>();
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->color, engine::Color(1, 0, 0, 1));
    EXPECT_FALSE(img->raycastTarget);
  }
  rt->UpdateText();
  Step(1);  // rebuilt: the bars went back and came again
  EXPECT_EQ(pool->spawnedCount("FaceImage"), 0);
  Step(1);
  EXPECT_EQ(pool->spawnedCount("FaceImage"), 2);
}

TEST_F(RichTextTest, ClicksRouteToIconsUnderlinesOrTheGeneralDelegate) {
  rt->SetText("<material=underline event=link args=9>ab<icon name=g type=coin event=icon size=32/>cd</material> tail");
  Step(2);
  ASSERT_EQ(rt->iconEvents().size(), 1u);
  ASSERT_EQ(rt->underlineEvents().size(), 1u);
  const engine::Rect iconRect = rt->iconEvents()[0].rect;
  const engine::Rect lineRect = rt->underlineEvents()[0].rect;
  // A point inside both: the icon, then the underline; never the general delegate.
  const engine::Vector2 both(iconRect.x, lineRect.y + lineRect.height * 0.5f);
  ASSERT_TRUE(lineRect.Contains(both));
  rt->ClickAtLocal(both);
  EXPECT_EQ(clicks, (std::vector<std::string>{"icon:<none>", "link:9"}));
  EXPECT_EQ(general, 0);
  clicks.clear();
  rt->ClickAtLocal({1e5f, 1e5f});
  EXPECT_TRUE(clicks.empty());
  EXPECT_EQ(general, 1);

  // The screen hook: an overlay's point through the text's own placement.
  clicks.clear();
  const engine::Vector3 world = rt->owner().transform().position();
  rt->OnPointerClick({world.x + both.x, world.y + both.y}, nullptr);
  EXPECT_EQ(clicks.size(), 2u);
}

TEST_F(RichTextTest, ADelegateThatSetsANewTextIsSafe) {
  rt->loadDelegate = [this](const std::string&, const std::string&, engine::SceneObject*) {
    rt->SetText("<icon name=z type=coin/><icon name=y type=coin/>");
  };
  rt->SetText("<icon name=a type=coin/><icon name=b type=coin/>");
  Step(4);
  EXPECT_EQ(rt->icons().size(), 2u);
  EXPECT_LE(pool->spawnedCount("coin"), 2);
}

}  // namespace
}  // namespace Tolvane
