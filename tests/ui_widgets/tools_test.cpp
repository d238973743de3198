// The option menu panel, the localizer, the ground decal grid and the module proxy.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/language_lookup.h"
#include "engine/rect_transform.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/ui_layout.h"
#include "engine_testing/testing.h"
#include "ui/tools.h"

namespace {

using engine::SceneObject;

// Covers four separate tools on a plain test world: a menu that grows its buttons from a template,
// a label that follows a language key, a mesh grid for ground decals, and a proxy that passes
// named calls to a handler. The tests share no state of their own; each builds its objects, calls
// the tool and reads back components, fields or console lines. Refusals are checked through the
// console as well as the result.
class ToolsTest : public engine::testing::WorldFixture {};

TEST_F(ToolsTest, MenuOfThreeGrowsToFourButtonsAndSizesItsFrame) {
  auto& menu = SceneObject::CreateWithRect("menu");
  auto& frame = SceneObject::CreateWithRect("frame");
  frame.transform().SetParent(&menu.transform(), false);
  frame.rectTransform()->SetAnchoredPosition({5, 5});
  auto& root = SceneObject::CreateWithRect("buttons");
  root.transform().SetParent(&frame.transform(), false);
  auto& layout = root.AddComponent<engine::VerticalLayoutGroup>();
  layout.spacing = 4;
  layout.padding.top = 10;
  auto& button = SceneObject::CreateWithRect("button");
  button.transform().SetParent(&root.transform(), false);
  button.rectTransform()->SetSizeDelta({200, 60});
  button.AddComponent<engine::Button>();
  auto& graphic = SceneObject::CreateWithRect("Graphic");
  graphic.transform().SetParent(&button.transform(), false);
  auto& text = SceneObject::CreateWithRect("Text");
  text.transform().SetParent(&graphic.transform(), false);
  text.AddComponent<engine::Text>();
  auto& panel = menu.AddComponent<Pellon::OptionMenuPanel>();
  panel.m_ButtonRoot = &root.transform();
  panel.m_PrefabButton = button.rectTransform();
  panel.m_Root = frame.rectTransform();
  panel.m_LayoutGroup = &layout;
  std::vector<std::string> clicked;
  for (const char* n : {"Chat", "Mail", "Block"}) panel.Add(n, [&clicked, n] { clicked.push_back(n); });
  panel.Show();
  const auto& kids = root.transform().children();
  // Three options give four children, of which one stays inactive as a spare. Children follow the
  // order of the Add calls, so kids[1] is Mail and kids[2] is Block.
  ASSERT_EQ(kids.size(), 4u);
  int active = 0;
  for (auto* k : kids) active += k->owner().active() ? 1 : 0;
  EXPECT_EQ(active, 3);
  EXPECT_EQ(kids[1]->FindChild("Graphic/Text")->owner().GetComponent<engine::Text>()->text, "Mail");
  kids[2]->owner().GetComponent<engine::Button>()->Click();
  EXPECT_EQ(clicked, (std::vector<std::string>{"Block"}));
  // The height is three buttons of 60, two gaps of 4 and margins of 20: 180 + 8 + 20 = 208. The
  // width is the button's 200 plus 26.
  EXPECT_EQ(frame.rectTransform()->rect().size(), (engine::Vector2{226, 208}));
  EXPECT_EQ(frame.rectTransform()->anchoredPosition(), (engine::Vector2{0, 0})) << "a zero position keeps the asset's place";
  panel.m_RootPosVec2 = {30, 40};
  // Show uses up the options added before it, so this menu has one entry and the next Show, with
  // no Add in between, has none.
  panel.Add("Again", {});
  panel.Show();
  EXPECT_EQ(frame.rectTransform()->anchoredPosition(), (engine::Vector2{30, 40}));
  panel.Show();  // no options: the margins alone, never a negative height
  EXPECT_EQ(frame.rectTransform()->rect().size(), (engine::Vector2{226, 20}));
}

TEST_F(ToolsTest, DecalGrids) {
  struct Case {
    float w, h;
    float tile;
    int rows, cols;
    size_t vertices;
  };
  // The expected tile scales equal w * h / 4 cut to a whole number: 25 * 25 / 4 = 156.25 gives
  // 156, and 30 * 15 / 4 = 112.5 gives 112. One row and one column need 2 * 2 = 4 vertices.
  for (Case c : {Case{2, 2, 1, 1, 1, 4}, Case{25, 25, 156, 1, 1, 4}, Case{30, 15, 112, 1, 1, 4}}) {
    auto& d = Pellon::HeightMapDecal::CreateHeightMapDecal(nullptr, c.w, c.h, 0, 0);
    EXPECT_EQ(d.m_TileScale, c.tile) << c.w;
    EXPECT_EQ(d.m_RowCount, c.rows) << c.w;
    EXPECT_EQ(d.m_ColCount, c.cols) << c.w;
    ASSERT_EQ(d.m_Vertices.size(), c.vertices) << c.w;
    // The grid is centred on its origin, so a 30 by 15 decal starts at z -7.5 and ends at x 15.
    EXPECT_EQ(d.m_Vertices.back().x, c.w / 2);
    EXPECT_EQ(d.m_Vertices.front().z, -c.h / 2);
    ASSERT_NE(d.m_Mesh, nullptr);
    EXPECT_EQ(d.m_Mesh->uv0.back().x, 1);
    // The four corners form two triangles that share the edge from 1 to 2.
    EXPECT_EQ(d.m_Mesh->subMeshes().at(0), (std::vector<int32_t>{0, 2, 1, 1, 2, 3}));
    EXPECT_NE(d.owner().GetComponent<engine::MeshRenderer>(), nullptr);
  }
  auto& none = Pellon::HeightMapDecal::CreateHeightMapDecal(nullptr, 0, 5, 0, 0);
  EXPECT_EQ(none.m_Mesh, nullptr);
  EXPECT_EQ(none.owner().GetComponent<engine::MeshFilter>(), nullptr);
  EXPECT_EQ(none.owner().GetComponent<engine::MeshRenderer>(), nullptr);
  // A grid beyond a million vertices is refused, not overflowed.
  auto& huge = SceneObject::Create("huge").AddComponent<Pellon::HeightMapDecal>();
  // 1e7 times 1e7 is 1e14, beyond a 32-bit integer, so the limit has to hold without relying on a
  // product of that width.
  huge.Init(nullptr, 1e7f, 1e7f, 0, 0, 1);
  EXPECT_EQ(huge.m_Mesh, nullptr);
  EXPECT_TRUE(console().Has(engine::Channel::Error, "[HeightMapDecal]"));
}

TEST_F(ToolsTest, LocalizerShowsTheKeyWhenTheTableLacksIt) {
  // The provider returns an unknown key unchanged, and that is the text the label then shows.
  Tolvane::LanguageLookup::SetProvider([](std::string_view k) { return k == "ok" ? std::string("OK") : std::string(k); });
  auto& o = SceneObject::CreateWithRect("label");
  o.SetActive(false);
  auto& text = o.AddComponent<engine::Text>();
  auto& loc = o.AddComponent<Pellon::Localizer>();
  loc.m_Key = "missing_key";
  // The key was written while the object was inactive, so activation fills the text. SetKey later
  // refreshes it at once.
  o.SetActive(true);
  EXPECT_EQ(text.text, "missing_key");
  loc.SetKey("ok");
  EXPECT_EQ(text.text, "OK");
  EXPECT_EQ(loc.GetOriginKey(), "ok");
}

TEST_F(ToolsTest, ModuleProxyNeverLoadsCodeAndRoutesToScripts) {
  Pellon::NativeDllProxyObject proxy;
  EXPECT_FALSE(proxy.Load({0x4d, 0x5a, 0x90, 0x00}));
  EXPECT_TRUE(console().Has(engine::Channel::Warning, "refused to load a code module"));
  EXPECT_FALSE(proxy.Invoke("Game.Patch", "Run", {}));
  EXPECT_TRUE(console().Has(engine::Channel::Warning, "refused Game.Patch.Run"));
  std::vector<std::string> routed;
  // The route is reached through the class, not through one proxy. Its return value becomes the
  // result of both call forms, so Game.Other is passed on and still answers false.
  Pellon::NativeDllProxyObject::routing().route = [&](const std::string& c, const std::string& m, const engine::ValueList& a) {
    routed.push_back(c + "." + m + "/" + std::to_string(a.size()));
    return c == "Game.Patch";
  };
  EXPECT_TRUE(proxy.Invoke("Game.Patch", "Run", {engine::Value(1)}));
  EXPECT_FALSE(proxy.InvokeStaticMember("Game.Other", "Run", 0, {}, {}, {}));
  EXPECT_EQ(routed, (std::vector<std::string>{"Game.Patch.Run/1", "Game.Other.Run/0"}));
}

}  // namespace
