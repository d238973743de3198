// The delegate registry: what it holds and in which order, and script callbacks converted to
// compiled delegates.
#include <gtest/gtest.h>

#include <string>

#include "client_script/type_names.h"
#include "fixture.h"

namespace bridge_test {
namespace {

using namespace Tolvane::Script;
using Kind = DelegateRegistration::Kind;

// Checks what the delegate registry holds and how a Lua function becomes a compiled C++ delegate.
// The Lua text here supplies the callbacks, which either leave a trace through T.Note, read back
// with Noted, or return a fixed value. The fixture looks a callback up by name on T.Calls, and
// Convert asks the domain's delegate manager for a delegate of the wanted type. The event test
// goes through GameEventManager instead, and the last test expects conversions to be refused.
constexpr std::string_view kAssembly = R"lua(
local Calls = class("T.Calls")
function Calls.OnEvent(eventType, args)
  T.Note(tostring(eventType) .. ":" .. #args .. ":" .. tostring(args[1]) .. ":" .. tostring(args[2]))
end
function Calls.Register() GameEventManager.RegisterEvent(72, Calls.OnEvent) end
function Calls.Unregister() GameEventManager.UnregisterEvent(72, Calls.OnEvent) end
function Calls.Compare(a, b) return -42 end
function Calls.Keep(row) return true end
function Calls.Click() T.Note("click") end
)lua";

class DelegatesTest : public BridgeFixture {
 protected:
  void SetUp() override {
    BridgeFixture::SetUp();
    MakeDomain(std::string(kNotes) + std::string(kAssembly));
  }
  engine::Value Fn(const char* name) { return domain->domain().GetField(*Class(), name).value; }
  // Returns a raw pointer that Fn uses after this method has ended, so the evaluated class is kept
  // in cls_ and not in a local.
  const script::ScriptObject* Class() {
    cls_ = Eval("T.Calls").value;
    return script::AsScriptObject(cls_);
  }
  template <class T>
  T Convert(const char* fn) {
    std::string why;
    auto d = domain->delegateManager().Convert<T>(*domain, Fn(fn), why);
    EXPECT_TRUE(d) << why;
    return d ? *d : T();
  }

 private:
  engine::Value cls_;
};

TEST_F(DelegatesTest, RegistryHoldsEverySignatureAndConverterInOrder) {
  const auto& regs = domain->delegateManager().registrations();
  // This must be an assert: the checks below index as far as 156, which would run off a shorter
  // list. The three counts add up to the same total, 61 + 44 + 54 = 159.
  ASSERT_EQ(regs.size(), 159u);
  EXPECT_EQ(domain->delegateManager().Count(Kind::Action), 61u);
  EXPECT_EQ(domain->delegateManager().Count(Kind::Function), 44u);
  EXPECT_EQ(domain->delegateManager().Count(Kind::Converter), 54u);

  // The order of kinds as a whole: 89 signatures, 36 converters, then the interleaved tail.
  std::string order;
  for (const auto& r : regs) order += r.kind == Kind::Action ? 'A' : r.kind == Kind::Function ? 'F' : 'C';
  EXPECT_EQ(order,
            "AAAAAFAAAAAAAAAAAFAFAFAAAAAFAAFAFFFFFFFFFFFAAAFFAFFFFFAAFAAAFFFAAAAFAFAAAAFFAAAFFFAAAAAAF"
            "CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC"
            "ACACACCCCCCACFCFCFCFCFCFCAAFFCCCAA");

  // These indexes follow the order string. Entry 5 is its first F, and entry 89 is the first
  // converter after the 89 signatures; 137 and 156 fall in the tail of 34, at its 13th and 32nd
  // letters, both C.
  EXPECT_EQ(regs[0].text, "BaseEventData");
  EXPECT_EQ(regs[2].text, "GameEventTypes, object[]");
  EXPECT_EQ(regs[5].text, "(ScriptObject, ScriptObject) -> int");
  EXPECT_EQ(regs[89].text, "Comparison<ITextTranslateAdapter.Adaptor>");
  EXPECT_EQ(regs[115].text, "GameEventCallback");
  EXPECT_EQ(regs[156].text, "ArmyCenterOnChild.OnCenterHandler");
  EXPECT_EQ(regs[137].text, "Action<EffectObject>");

  // Every converter's shape is among the registered signatures.
  for (const auto& r : regs) {
    if (r.kind == Kind::Converter && r.converter->ShapeNeedsRegistration()) {
      EXPECT_TRUE(domain->delegateManager().HasShape(r.shape)) << r.text;
    }
  }
}

TEST_F(DelegatesTest, ANewDomainGetsTheSameConverterObjects) {
  std::vector<const IDelegateConvertor*> first;
  for (const auto& r : domain->delegateManager().registrations())
    if (r.converter) first.push_back(r.converter);
  // Create alone registers nothing, so the second domain needs its own RegisterDelegates call
  // before the lists can be compared.
  auto second = AppDomain::Create();
  Root::RegisterDelegates(second->delegateManager());
  std::vector<const IDelegateConvertor*> again;
  for (const auto& r : second->delegateManager().registrations())
    if (r.converter) again.push_back(r.converter);
  // The lists hold pointers, so equality means the very same converter objects in the same order,
  // not merely equal ones.
  EXPECT_EQ(first, again);
}

TEST_F(DelegatesTest, ScriptEventHandlerGetsTheEventAndArgumentsItWasRaisedWith) {
  ASSERT_TRUE(domain->domain().InvokeStatic("T.Calls", "Register").ok()) << console().Dump();
  GameEventManager::RaiseEvent(GameEventTypes::OnTableComplete, {engine::Value(int32_t{7}), engine::Value("x")});
  EXPECT_EQ(Noted(*domain), "72:2:7:x");
  // Unregister passes the Lua function a second time, and it has to match the handler made on
  // registration. Were it treated as a new one, the old handler would still note the next event
  // and the count would stay above 0.
  ASSERT_TRUE(domain->domain().InvokeStatic("T.Calls", "Unregister").ok());
  GameEventManager::RaiseEvent(GameEventTypes::OnTableComplete, {});
  EXPECT_EQ(Noted(*domain), "");
  EXPECT_EQ(GameEventManager::HandlerCount(GameEventTypes::OnTableComplete), 0u);
}

TEST_F(DelegatesTest, ComparisonAndFilterResultsComeBackUnchanged) {
  auto compare = Convert<Comparison<Pellon::TDItem>>("Compare");
  auto keep = Convert<Predicate<Pellon::TDMainTask>>("Keep");
  ASSERT_TRUE(compare && keep);
  // A made-up address is enough because Compare ignores its arguments; the pointer only has to
  // pass through the bridge and must not be dereferenced.
  auto* a = reinterpret_cast<Pellon::TDItem*>(0x10);
  // The value -42 shows that the script's number itself comes back, not just its sign.
  EXPECT_EQ(compare(a, a), -42);
  EXPECT_TRUE(keep(nullptr));
}

TEST_F(DelegatesTest, UIActionWithoutParametersCallsTheScriptOncePerInvocation) {
  auto click = Convert<UIAction<>>("Click");
  ASSERT_TRUE(click);
  click();
  click();
  EXPECT_EQ(Noted(*domain), "click,click");
}

TEST_F(DelegatesTest, UnregisteredTargetsAndNonFunctionsAreRefused) {
  std::string why;
  EXPECT_FALSE(domain->delegateManager().Convert<Tolvane::Delegate<void(double)>>(*domain, Fn("Click"), why));
  EXPECT_NE(why.find("no delegate converter"), std::string::npos);
  EXPECT_FALSE(domain->delegateManager().Convert<UIAction<>>(*domain, engine::Value(3), why));
  // The function comes from the populated domain while the manager belongs to the empty one, so
  // the missing registration is what causes the refusal.
  auto empty = AppDomain::Create();  // nothing registered: the shape of a generic action is refused
  EXPECT_FALSE(empty->delegateManager().Convert<Tolvane::Script::Action<int32_t>>(*domain, Fn("Click"), why));
  // A script passing a callback of an unregistered shape gets a Lua error.
  script::CallResult r = Run("GameEventManager.RegisterEvent(72, 5)");
  EXPECT_EQ(r.status, script::CallStatus::ScriptError);
}

}  // namespace
}  // namespace bridge_test
