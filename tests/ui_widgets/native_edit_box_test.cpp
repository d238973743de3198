// The native edit box's call protocol and messages, over the recording platform layer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/rect_transform.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/ui_canvas.h"
#include "engine/ui_controls.h"
#include "engine/world.h"
#include "engine_testing/testing.h"
#include "platform_sdk/android.h"
#include "platform_sdk/fake_native_edit_box.h"
#include "resources/native_bridges.h"
#include "ui/native_edit_box.h"

namespace {

using engine::SceneObject;
using Tolvane::NativeEditBox;

// Puts a fake native field behind the platform layer, builds engine input fields to drive it, and
// filters the recorded calls by native instance.
class NativeEditBoxTest : public engine::testing::WorldFixture {
 protected:
  void SetUp() override {
    // The base has to be set up first, since the next line already uses its world.
    engine::testing::WorldFixture::SetUp();
    world().types().Add<Tolvane::NativeEditBoxGlobalListener>();
    fake = std::make_shared<sdk::FakeNativeEditBox>();
    sdk::AndroidPlatform::Install(fake);
    // The call record is reached through static functions, so it is emptied to keep earlier calls
    // out of this test's checks.
    sdk::AndroidPlatform::ClearCalls();
  }
  // An input field on an overlay canvas filling the 1334 x 750 screen, 200 x 50 at (100, 50)
  // from the canvas centre.
  NativeEditBox& Make(const std::string& name, bool switchMode = true) {
    // The canvas is built on the first call and shared after that, so a second Make in one test
    // adds a sibling field.
    if (!canvas) {
      canvas = &SceneObject::CreateWithRect("Canvas");
      canvas->AddComponent<engine::Canvas>();
      canvas->rectTransform()->SetSizeDelta({1334, 750});
      canvas->transform().SetPosition({667, 375, 0});
    }
    auto& o = SceneObject::CreateWithRect(name);
    // The object stays inactive while it is assembled, because enabling may already create the
    // native field. Text, limit and mode must be set by then.
    o.SetActive(false);
    o.transform().SetParent(&canvas->transform(), false);
    o.rectTransform()->SetSizeDelta({200, 50});
    o.rectTransform()->SetAnchoredPosition({100, 50});
    auto& textObj = SceneObject::CreateWithRect("Text");
    textObj.transform().SetParent(&o.transform(), false);
    textObj.rectTransform()->SetSizeDelta({200, 50});
    auto& text = textObj.AddComponent<engine::Text>();
    // Font size, alignment and character limit are chosen here and turn up again as arguments in
    // the call protocol test.
    text.fontSize = 29;
    text.alignment = engine::TextAnchor::MiddleCenter;
    auto& phObj = SceneObject::CreateWithRect("Placeholder");
    phObj.transform().SetParent(&o.transform(), false);
    auto& ph = phObj.AddComponent<engine::Text>();
    ph.text = "Say something";
    auto& field = o.AddComponent<engine::InputField>();
    field.textComponent = &text;
    field.placeholder = &ph;
    field.characterLimit = 40;
    auto& box = o.AddComponent<NativeEditBox>();
    box.switchBetweenNativeAndEngine = switchMode;
    o.SetActive(true);
    return box;
  }
  // Lists the method names one native instance received, in call order.
  std::vector<std::string> Methods(int64_t instance) {
    std::vector<std::string> out;
    for (auto& c : sdk::AndroidPlatform::Calls())
      if (c.instance == instance && c.className == sdk::FakeNativeEditBox::kClass) out.push_back(c.method);
    return out;
  }
  // Returns the whole calls, so that a test can look at the arguments; it is empty when the method
  // was not called.
  std::vector<sdk::PlatformCall> CallsOf(int64_t instance, const std::string& method) {
    std::vector<sdk::PlatformCall> out;
    for (auto& c : sdk::AndroidPlatform::Calls())
      if (c.instance == instance && c.method == method) out.push_back(c);
    return out;
  }
  // Calls the handler directly with a default event, so no ray cast or pointer routing is
  // involved.
  void Click(NativeEditBox& box) {
    engine::PointerEventData e;
    box.OnPointerClick(e);
  }
  std::shared_ptr<sdk::FakeNativeEditBox> fake;
  // Null until the first Make.
  SceneObject* canvas = nullptr;
};

TEST_F(NativeEditBoxTest, NamesAreMadeUniqueAcrossTheRun) {
  auto& a = Make("Input");
  auto& b = Make("Input");
  // The tests below also look for InputNEB1, so the number has to start at 1 again for a new test.
  EXPECT_EQ(a.owner().name(), "InputNEB1");
  EXPECT_EQ(b.owner().name(), "InputNEB2");
  EXPECT_NE(SceneObject::FindByName("NativeEditBoxGlobalListener_1000"), nullptr);
}

TEST_F(NativeEditBoxTest, ClickSetsUpAtTheEndOfTheFrameInOrder) {
  auto& box = Make("Input");
  EXPECT_FALSE(box.inputField->interactable) << "the engine field takes no input itself";
  // The click alone creates nothing; the native field appears during the Step that follows.
  Click(box);
  EXPECT_FALSE(box.hasNative()) << "made at the end of the frame";
  Step(1);
  ASSERT_TRUE(box.hasNative());
  const int64_t id = box.nativeInstance();
  // The whole list is compared, so an added, dropped or reordered call fails here. Construction
  // and Init lead, the appearance and input settings follow, and the text goes in before the
  // focus.
  EXPECT_EQ(Methods(id), (std::vector<std::string>{"<init>", "Init", "SetPlacement", "SetFontSize", "SetFontColor",
                                                   "SetPlaceholder", "SetTextAlignment", "SetInputType", "SetKeyboardType",
                                                   "SetReturnButtonType", "SetCharacterLimit", "SetText", "SetFocus"}));
  auto init = CallsOf(id, "Init").at(0);
  EXPECT_EQ(*init.args.at(0).TryGet<std::string>(), "InputNEB1");
  EXPECT_EQ(*init.args.at(1).TryGet<bool>(), false);
  // The rect spans x 667+100±100, y 375+50±25 on a 1334 x 750 screen.
  auto place = CallsOf(id, "SetPlacement").at(0).args;
  // Edges are sent as left, top, right, bottom in fractions of the screen, with y measured from
  // the top. That gives 0.5, 0.4, about 0.65 and about 0.467.
  const float want[4] = {667.0f / 1334, 1 - 450.0f / 750, 867.0f / 1334, 1 - 400.0f / 750};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(*place.at(static_cast<size_t>(i)).TryGet<float>(), want[i], 1e-6f) << i;
  // The font size is sent as a fraction of the screen width, 29 / 1334 or about 0.0217.
  EXPECT_NEAR(*CallsOf(id, "SetFontSize").at(0).args.at(0).TryGet<float>(), 29.0f / 1334, 1e-7f);
  EXPECT_EQ(*CallsOf(id, "SetTextAlignment").at(0).args.at(0).TryGet<int32_t>(), 4);
  EXPECT_EQ(*CallsOf(id, "SetCharacterLimit").at(0).args.at(0).TryGet<int32_t>(), 40);
  EXPECT_FALSE(box.inputField->placeholder->owner().active()) << "the engine text hides";
  Click(box);
  Step(1);
  EXPECT_EQ(fake->fieldCount(), 1u) << "a click with a native field does nothing";
}

TEST_F(NativeEditBoxTest, TypingSubmitAndEnd) {
  auto& box = Make("Input");
  std::vector<std::string> log;
  box.OnTextChanged += [&](const std::string& t) { log.push_back("changed " + t); };
  // The handler reads box.text() while it runs, which proves that the engine field already holds
  // the text when the event is raised.
  box.OnSubmit += [&](const std::string& t) { log.push_back("submit " + t + " field " + box.text()); };
  // Recording hasNative here shows that the native field is torn down before the event, not after
  // it.
  box.OnTapOutside += [&] { log.push_back(std::string("outside, native ") + (box.hasNative() ? "yes" : "no")); };
  Click(box);
  Step(1);
  // Kept in a variable because the box has no native field left when the last check needs its
  // calls.
  const int64_t id = box.nativeInstance();
  // Typing and submitting both happen before one Step, and the log must still show the change
  // ahead of the submit.
  fake->Type("hello");
  fake->Submit();
  Step(1);
  EXPECT_EQ(box.text(), "hello");
  fake->TapOutside();
  Step(1);
  EXPECT_EQ(log, (std::vector<std::string>{"changed hello", "submit hello field hello", "outside, native no"}));
  EXPECT_TRUE(box.inputField->placeholder->owner().active()) << "torn down, the engine text is back";
  EXPECT_EQ(Methods(id).back(), "Destroy");
}

TEST_F(NativeEditBoxTest, MovesAndSizeChangesSendOnePlacementPerFrame) {
  auto& box = Make("Input", false);
  Step(1);
  ASSERT_TRUE(box.hasNative()) << "without switching the native field is made at enabling";
  EXPECT_TRUE(CallsOf(box.nativeInstance(), "SetFocus").empty()) << "and without focus";
  // Creating the field may already have sent placements, so the checks count from this baseline.
  const int before = box.placementsSent();
  box.RequestPlacement();
  box.RequestPlacement();
  Step(1);
  EXPECT_EQ(box.placementsSent(), before + 1) << "two size changes in one frame send one placement";
  // Nothing asks for a placement here; the box has to notice the changed position by itself.
  box.transform().SetPosition(box.transform().position() + engine::Vector3{10, 0, 0});
  Step(1);
  EXPECT_EQ(box.placementsSent(), before + 2) << "a move is placed at the end of the frame it is seen in";

  // A disabled box stops watching: moves send nothing.
  const int64_t id = box.nativeInstance();
  box.SetEnabled(false);
  EXPECT_FALSE(box.hasNative());
  // Counted after disabling, so the Destroy call is already included and three more frames must
  // add nothing.
  const size_t calls = sdk::AndroidPlatform::Calls().size();
  box.transform().SetPosition(box.transform().position() + engine::Vector3{10, 0, 0});
  Step(3);
  EXPECT_EQ(sdk::AndroidPlatform::Calls().size(), calls);
  EXPECT_EQ(Methods(id).back(), "Destroy");
}

TEST_F(NativeEditBoxTest, MalformedKeyboardHeightIsLoggedAndIgnored) {
  Make("Input");
  // The height arrives as text holding a fraction of the screen: 0.4 of 750 is 300.
  sdk::FakeNativeEditBox::SetKeyboardHeight("0.4");
  Step(1);
  EXPECT_FLOAT_EQ(Tolvane::NativeEditBoxGlobalListener::KeyboardHeight(), 300.0f);
  // Text that is no number must leave the previous 300 in place and log a warning.
  sdk::FakeNativeEditBox::SetKeyboardHeight("tall");
  Step(1);
  EXPECT_FLOAT_EQ(Tolvane::NativeEditBoxGlobalListener::KeyboardHeight(), 300.0f);
  EXPECT_TRUE(console().Has(engine::Channel::Warning, "not a number"));
}

}  // namespace
