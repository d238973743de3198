/*
 * Checks the shared string table through lookups and reloads, then two components that copy its
 * texts into UI controls. Strings is a singleton, so the tests work on one table, and the
 * component tests load their keys with UpdateData before a component looks them up. TextReplace
 * writes its texts and leaves its object by the next frame, while TextHelper is driven by a direct
 * call to Apply.
 */
#include "ui/strings.h"

#include <gtest/gtest.h>

#include "engine/scene_object.h"
#include "engine/ui_controls.h"
#include "engine_testing/testing.h"

namespace Tolvane {
namespace {

class StringsTest : public engine::testing::WorldFixture {};

TEST_F(StringsTest, LooksUpKeysAndFallsBackToTheKey) {
  Strings& s = Strings::Instance();  // no asset here: one warning, every key answers itself
  EXPECT_EQ(s.Get("ok"), "ok");
  s.UpdateData({"ok", "cancel", "ok"}, {"OK", "Cancel", "again"});
  EXPECT_EQ(s.Get("ok"), "OK");  // a repeated key keeps its first text
  EXPECT_EQ(s.Get("cancel"), "Cancel");
  EXPECT_EQ(s.Get("missing"), "missing");
  s.UpdateData({"a", "b"}, {"A"});  // a key without a value is skipped, not a failure
  EXPECT_EQ(s.Get("a"), "A");
  EXPECT_EQ(s.Get("b"), "b");
  EXPECT_EQ(&Strings::Instance(), &s);
}

TEST_F(StringsTest, TextReplaceAppliesOnceAndRemovesItself) {
  Strings::Instance().UpdateData({"title"}, {"Hello"});
  auto& o = engine::SceneObject::CreateWithRect("Label");
  auto& text = o.AddComponent<engine::Text>();
  text.text = "old";
  auto& other = engine::SceneObject::CreateWithRect("Other").AddComponent<engine::Text>();
  other.text = "kept";
  auto& replace = o.AddComponent<TextReplace>();
  // The second entry has an empty reference and must be passed over without stopping the first.
  // The unrelated Text named other shows that nothing else is written.
  replace.textData = {{engine::Ref<engine::Text>(&text), "title", ""}, {engine::Ref<engine::Text>(), "title", ""}};
  // The entries were filled in after AddComponent returned, so OnAwake is called by hand with them
  // in place. The results are read after one frame.
  replace.OnAwake();
  Step(1);
  EXPECT_EQ(text.text, "Hello");
  EXPECT_EQ(other.text, "kept");
  EXPECT_EQ(o.GetComponent<TextReplace>(), nullptr);
  // With no entries it only removes itself.
  o.AddComponent<TextReplace>();
  Step(1);
  EXPECT_EQ(o.GetComponent<TextReplace>(), nullptr);
  EXPECT_EQ(text.text, "Hello");
}

}  // namespace
}  // namespace Tolvane

namespace Tolvane {
namespace {

TEST_F(StringsTest, TextHelperFillsItsDropDownAndLabel) {
  Strings::Instance().UpdateData({"A", "B", "title"}, {"Apple", "Banana", "Fruit"});
  auto& o = engine::SceneObject::CreateWithRect("Helper");
  auto& caption = engine::SceneObject::CreateWithRect("Caption").AddComponent<engine::Text>();
  auto& drop = engine::SceneObject::CreateWithRect("Drop").AddComponent<engine::Dropdown>();
  drop.captionText = engine::Ref<engine::Text>(&caption);
  // An old option is put in first, so the size of 2 below proves that Apply replaces the list
  // instead of adding to it.
  drop.AddOptions({"stale"});
  auto& label = engine::SceneObject::CreateWithRect("Label").AddComponent<engine::Text>();
  auto& helper = o.AddComponent<TextHelper>();
  helper.dropDown = engine::Ref<engine::Dropdown>(&drop);
  helper.dropDownKeys = {"A", "B"};
  helper.text = engine::Ref<engine::Text>(&label);
  helper.textKey = "title";
  helper.Apply();
  ASSERT_EQ(drop.options.size(), 2u);
  EXPECT_EQ(drop.options[0].text, "Apple");
  EXPECT_EQ(drop.options[1].text, "Banana");
  EXPECT_EQ(caption.text, "Apple");
  EXPECT_EQ(label.text, "Fruit");
  // No keys: the list is left as it is.
  helper.dropDownKeys.clear();
  // The two options from the first Apply plus this one make 3, so an Apply without keys neither
  // clears nor refills the list.
  drop.AddOptions({"x"});
  helper.Apply();
  EXPECT_EQ(drop.options.size(), 3u);
}

}  // namespace
}  // namespace Tolvane
