#include "ui/strings.h"

#include <gtest/gtest.h>

#include "engine/scene_object.h"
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
  replace.textData = {{engine::Ref<engine::Text>(&text), "title", ""}, {engine::Ref<engine::Text>(), "title", ""}};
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
