// The blocked-word filter and the built-in strings as the scripts reach them.
#include <gtest/gtest.h>

#include "fixture.h"
#include "ui/shielded_word_data.h"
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
