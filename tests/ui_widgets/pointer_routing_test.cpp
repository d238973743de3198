// The input module reaches the rich text's click and the underlined text's press and release.
#include <gtest/gtest.h>

#include "engine/event_system.h"
#include "engine/rect_transform.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/ui_canvas.h"
#include "engine_testing/testing.h"
#include "ui/input.h"
#include "ui/rich_text.h"
#include "ui/text_decorations.h"

namespace {

using engine::SceneObject;

// Drives scripted touches through the event system, the custom input module and the canvas ray
// caster, and checks how the widgets under them react. SetUp builds that chain, and the test then
// parents its widgets to the shared canvas. The canvas is 1334 by 750 and centred at (667, 375),
// so its lower left corner lies at the world origin and touch positions read directly as canvas
// positions.
class PointerRoutingTest : public engine::testing::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    auto& es = SceneObject::Create("EventSystem");
    es.AddComponent<engine::EventSystem>();
    es.AddComponent<Tolvane::CustomInputModule>();
    canvas = &SceneObject::CreateWithRect("Canvas");
    canvas->AddComponent<engine::Canvas>();
    canvas->AddComponent<engine::GraphicRayCaster>();
    canvas->rectTransform()->SetSizeDelta({1334, 750});
    canvas->transform().SetPosition({667, 375, 0});
  }
  SceneObject* canvas = nullptr;
};

TEST_F(PointerRoutingTest, TapsClickRichTextsAndPressUnderlines) {
  auto& o = SceneObject::CreateWithRect("chat");
  o.transform().SetParent(&canvas->transform(), false);
  o.rectTransform()->SetSizeDelta({400, 100});
  auto& rich = o.AddComponent<Tolvane::RichText>();
  rich.SetText("plain words");
  int clicks = 0;
  rich.onClickedDelegate = Tolvane::RichText::OnClickedDelegate([&clicks] { ++clicks; });

  auto& u = SceneObject::CreateWithRect("link");
  u.transform().SetParent(&canvas->transform(), false);
  u.rectTransform()->SetSizeDelta({300, 40});
  // This puts the link's middle at (667, 175), where the second touch lands, clear of the rich
  // text, which spans y 325 to 425.
  u.rectTransform()->SetAnchoredPosition({0, -200});
  u.AddComponent<engine::Text>().text = "underlined";
  auto& line = u.AddComponent<TextUnderLine>();
  Step(2);
  ASSERT_FALSE(line.lines().empty());
  const float alpha = line.lines().front()->color.a;

  engine::testing::InputScript input(world());
  input.After(0).TouchDown(0, {667, 375}).After(1).TouchUp(0);
  // Finger 1 has no release scheduled yet, so it is still down when the dimmed colour is read.
  input.After(3).TouchDown(1, {667, 175});
  Step(5);
  EXPECT_EQ(clicks, 1) << "a tap on the rich text clicks it once";
  EXPECT_FLOAT_EQ(line.lines().front()->color.a, alpha * 0.7f) << "the press dims the bars";
  input.After(0).TouchUp(1);
  Step(2);
  EXPECT_FLOAT_EQ(line.lines().front()->color.a, alpha) << "the release brings them back";
}

}  // namespace
