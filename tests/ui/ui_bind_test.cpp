// Named bindings, the button cool-down, sprite lists and the hierarchy helpers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene_object.h"
#include "engine/texture.h"
#include "engine/ui_graphics.h"
#include "engine/world.h"
#include "engine_testing/testing.h"
#include "ui/ui_bind.h"

namespace {

using engine::SceneObject;

// Checks components that look things up by name and the helpers that walk an object tree. A bind
// resolves a name among its own entries and in binds nested below it, and it also guards its own
// buttons: a click on one switches all of them off for a short time, which the tests measure by
// stepping the world in 0.05 s frames. Sprite lists resolve names across several atlases, and the
// tree helpers must also reach inactive objects. Each test builds its objects afresh in the
// fixture's world.
class UiBindTest : public engine::testing::WorldFixture {
 protected:
  engine::Button& MakeButton(const std::string& name) { return SceneObject::CreateWithRect(name).AddComponent<engine::Button>(); }
  static BindVariable Bind(std::string name, engine::Component& c) {
    BindVariable v;
    v.name = std::move(name);
    v.component = engine::Ref<engine::Component>(&c);
    return v;
  }
};

TEST_F(UiBindTest, OuterNamesWinAndOnlyOwnButtonsCoolDown) {
  auto& outerButton = MakeButton("Outer");
  auto& innerButton = MakeButton("Inner");
  auto& other = MakeButton("Other");
  auto& outer = SceneObject::Create("Page").AddComponent<UIBind>();
  auto& inner = SceneObject::Create("Sub").AddComponent<UIBind>();
  inner.bindVariables = {Bind("btn", innerButton), Bind("onlyInner", innerButton), Bind("back", outer)};  // a cycle
  // "btn" occurs here twice and once more in the nested bind, so the lookup below shows that the
  // first own entry wins.
  outer.bindVariables = {Bind("btn", outerButton), Bind("other", other), Bind("sub", inner), Bind("btn", other)};
  EXPECT_EQ(outer.Find<engine::Button>("btn"), &outerButton);
  EXPECT_EQ(outer.Find<engine::Button>("onlyInner"), &innerButton);
  EXPECT_EQ(outer.Find<UIBind>("sub"), &inner);
  // A failed search has to go through the nested bind and its link back to this one, so it ends
  // only if the cycle is cut.
  EXPECT_EQ(outer.Find("missing"), nullptr);
  // The name exists, but its component is a Button, and a type mismatch gives null.
  EXPECT_EQ(outer.Find<engine::Image>("btn"), nullptr);
  // The button bound as both "other" and the second "btn" counts once.
  EXPECT_EQ(outer.buttons().size(), 2u) << "outer and other, not the nested one";

  int clicks = 0, otherClicks = 0;
  outerButton.onClick.AddListener([&] { ++clicks; });
  other.onClick.AddListener([&] { ++otherClicks; });
  outerButton.Click();
  Step(2, 0.05f);  // 0.1 s later
  other.Click();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(otherClicks, 0) << "all protected buttons are off during the cool-down";
  // The inner button belongs to the nested bind, so the outer cool-down leaves it on.
  EXPECT_TRUE(innerButton.enabled());
  Step(3, 0.05f);
  other.Click();
  EXPECT_EQ(otherClicks, 0) << "0.25 s";
  Step(2, 0.05f);  // past 0.3 s after the first click
  other.Click();
  EXPECT_EQ(otherClicks, 1);
  outerButton.Click();
  EXPECT_EQ(clicks, 1) << "the other's click started a cool-down";
  // Seven frames are 0.35 s, enough to outlast the cool-down that the other button's click
  // started.
  Step(7, 0.05f);
  outerButton.Click();
  EXPECT_EQ(clicks, 2);

  // Tear-down removes only the cool-down's listeners.
  Step(10, 0.05f);
  engine::DestroyNow(outer);
  outerButton.Click();
  EXPECT_EQ(clicks, 3);
  Step(1);
  outerButton.Click();
  EXPECT_EQ(clicks, 4) << "no cool-down any more";
}

TEST_F(UiBindTest, MultiClickBindsNeverDisableButtons) {
  auto& a = MakeButton("A");
  auto& bind = SceneObject::Create("Page").AddComponent<UIBind>();
  bind.multiBtnClick = true;
  bind.bindVariables = {Bind("a", a)};
  int clicks = 0;
  a.onClick.AddListener([&] { ++clicks; });
  EXPECT_EQ(bind.Find<engine::Button>("a"), &a);
  // Two clicks with no frame between them both count, which a cool-down would prevent.
  a.Click();
  a.Click();
  EXPECT_EQ(clicks, 2);
  // The button can still be found by name; it is just not listed among the guarded ones.
  EXPECT_TRUE(bind.buttons().empty());
}

TEST_F(UiBindTest, LaterAtlasWinsAndAMissingSpriteClears) {
  auto tex = engine::Texture2D::Create("ui/icons", 64, 64);
  // Each sprite's x in the texture serves as its identity, so a check can tell which of several
  // equal names was chosen.
  auto make = [&](std::vector<std::pair<std::string, float>> sprites) {
    auto atlas = std::make_shared<Tolvane::Atlas>();
    for (auto& [name, x] : sprites) atlas->spriteList.push_back(engine::Sprite::Create(name, tex, {x, 0, 8, 8}));
    return atlas;
  };
  auto& data = SceneObject::Create("Data").AddComponent<UISpritesData>();
  auto& image = SceneObject::CreateWithRect("Icon").AddComponent<engine::Image>();
  EXPECT_FALSE(data.SetSprite(&image, "gold")) << "no atlases";
  // The null entry in the middle must be skipped, and "wood" must still be found in the first
  // atlas.
  data.m_SpritesData = {make({{"gold", 0}, {"wood", 8}}), nullptr, make({{"gold", 16}, {"gold", 24}})};
  ASSERT_TRUE(data.SetSprite(&image, "gold"));
  EXPECT_EQ(image.sprite->rect.x, 24) << "the later atlas, and in it the later sprite";
  EXPECT_EQ(data.GetSprite("wood")->rect.x, 8);
  EXPECT_FALSE(data.SetSprite(&image, "stone"));
  // A failed lookup empties the image instead of leaving the earlier "gold" on it.
  EXPECT_FALSE(image.sprite);
  EXPECT_FALSE(data.SetSprite(nullptr, "gold"));
  EXPECT_TRUE(console().Has(engine::Channel::Warning, "Image is null"));
}

TEST_F(UiBindTest, LayersMasksAndHierarchySwitches) {
  world().layers().Set(8, "Hero");
  world().layers().Set(9, "Ground");
  // One bit per layer: (1 << 8) + (1 << 9) = 256 + 512 = 768.
  EXPECT_EQ(Pellon::EngineUtils::GetLayersMask({"Hero", "Ground"}), 768);
  // An unknown name gives a mask with just bit 31 set, not 0, so a caller cannot test for 0 to
  // detect it.
  EXPECT_EQ(Pellon::EngineUtils::GetLayerMask("NoSuchLayer"), static_cast<int32_t>(0x80000000u));
  auto& root = SceneObject::Create("Root");
  auto& tagged = SceneObject::Create("Tagged");
  auto& leaf = SceneObject::Create("Leaf");
  tagged.transform().SetParent(&root.transform(), false);
  leaf.transform().SetParent(&tagged.transform(), false);
  tagged.SetTag("Keep");
  // From here the leaf sits below an inactive object, so the walks and path lookups that follow
  // must not skip inactive branches.
  tagged.SetActive(false);
  Pellon::EngineUtils::SetLayer(&root, "Hero", "Keep");
  EXPECT_EQ(root.layer(), 8);
  EXPECT_EQ(tagged.layer(), 0) << "the tagged object keeps its layer";
  EXPECT_EQ(leaf.layer(), 8) << "its children are still visited";
  auto& canvas = leaf.AddComponent<engine::Canvas>();
  auto& caster = leaf.AddComponent<engine::GraphicRayCaster>();
  UITools::SetCanvasState(&root, false);
  UITools::SetGraphicRaycasterState(&root, false);
  EXPECT_FALSE(canvas.enabled());
  EXPECT_FALSE(caster.enabled());
  EXPECT_EQ(Pellon::EngineUtils::GetGo(&caster), &leaf);
  EXPECT_EQ(Pellon::EngineUtils::FindChildRecursively(&root.transform(), "Leaf"), &leaf.transform());
  EXPECT_TRUE(Pellon::EngineUtils::CheckIsChild(&leaf, &root));
  // The path starts below the given root, so the root's own name is not part of it.
  EXPECT_EQ(Pellon::UIFinder::Find<engine::Canvas>(&root, "Tagged/Leaf"), &canvas);
  EXPECT_EQ(Pellon::UIFinder::Find<engine::Canvas>(&root, "Tagged/None"), nullptr);
  Pellon::EngineUtils::ObjectDestroy(&leaf);
  EXPECT_TRUE(leaf.alive()) << "at the end of the frame";
  // The step completes the deferred destruction; after it the references to the leaf and its
  // components must not be used.
  Step();
  EXPECT_EQ(root.transform().FindChild("Tagged/Leaf"), nullptr);
}

}  // namespace
