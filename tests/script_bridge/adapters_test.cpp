// The adaptors' forwarding and fallbacks, one table over all adapters, and the failure paths.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/mvc/mvc.h"
#include "core/mvc/notification.h"
#include "engine/scene_object.h"
#include "fixture.h"

namespace bridge_test {
namespace {

using namespace Tolvane::Script;
using Mevric::Patterns::Facade;
using Mevric::Patterns::Notification;

// Script classes for the tests below, loaded as one chunk. Most of them override one hook in a
// particular shape: with the right parameters, with too few or too many, calling the base, raising
// an error, or leaving the hook out so that the adaptor must fall back. Hooks report through
// T.Note, and Noted joins those texts with commas and empties the list, so repeats show up.
// T.CmdDrops works out `failing` before Host.Drop, while the domain is still held from outside.
constexpr std::string_view kAssembly = R"lua(
-- commands
local Cmd = class("T.Cmd", "Mevric.Patterns.SimpleCommand")
function Cmd:Execute(note)
  T.Note("execute " .. Mevric.Patterns.Notification.Name(note))
  Mevric.Patterns.SimpleCommand.Execute(self, note)
end
local CmdNoParam = class("T.CmdNoParam", "Mevric.Patterns.SimpleCommand")
function CmdNoParam:Execute() T.Note("taken without its parameter") end
local CmdFails = class("T.CmdFails", "Mevric.Patterns.SimpleCommand")
function CmdFails:Execute(note) T.Note("fails"); error("command broke") end
local CmdDrops = class("T.CmdDrops", "Mevric.Patterns.SimpleCommand")
function CmdDrops:Execute(note)
  local failing = Mevric.Patterns.Notification.Name(note) == "Fail"
  Host.Drop()
  if failing then error("broke after the drop") end
end

-- facades
class("T.FacadeGate", "Mevric.Patterns.Facade")
local FacadeOpen = class("T.FacadeOpen", "Mevric.Patterns.Facade")
function FacadeOpen:CanCreateDirectly(name) return true end
local FacadeInit = class("T.FacadeInit", "Mevric.Patterns.Facade")
function FacadeInit:InitializeFacade()
  Mevric.Patterns.Facade.InitializeFacade(self)
  self:RegisterProxy("P", T.ProxySilent.new())
end

-- mediators and proxies
class("T.MedPlain", "Mevric.Patterns.Mediator")
local MedTwo = class("T.MedTwo", "Mevric.Patterns.Mediator")
function MedTwo:HandleNotification(a, b) T.Note("taken with two parameters") end
function MedTwo:get_ListNotificationInterests() return {"Ping", "Pong"} end
local MedClose = class("T.MedClose", "Mevric.Patterns.Mediator")
function MedClose:OnClosePage() T.Note("close"); Mevric.Patterns.Mediator.OnClosePage(self) end
class("T.ProxySilent", "Mevric.Patterns.Proxy")

-- pages
class("T.PagePlain", "Pellon.UI.UIPage")
local PageBack = class("T.PageBack", "Pellon.UI.UIPage")
function PageBack:OnBackKeyPress() return true end
function PageBack:OnShow() T.Note("show"); Pellon.UI.UIPage.OnShow(self) end
class("T.SubPlain", "Pellon.UI.AbstractPage")

-- widgets and listeners
local List = class("T.List", nil, "IScrollerDelegate")
function List:GetNumberOfCells(scroller) return 7 end
class("T.Panel", nil, "Pellon.UI.ITabPanel")
local Listener = class("T.Listener", nil, "Tolvane.ITextTranslate")
function Listener:OnSuccess(text) T.Note("ok " .. text) end

-- iterators
local Explicit = class("T.Explicit", nil, "System.Collections.IEnumerator")
function Explicit:ctor() self.i = 0 end
function Explicit:MoveNext() self.i = self.i + 1; return self.i <= 2 end
Explicit["System.Collections.IEnumerator.get_Current"] = function(self) return self.i * 10 end
class("T.NoMoveNext", nil, "System.Collections.IEnumerator")
local Throws = class("T.ThrowingIterator", nil, "System.Collections.IEnumerator")
function Throws:MoveNext() T.Note("throwing step"); error("step broke") end
function Throws:get_Current() return nil end
local NotBool = class("T.NumberIterator", nil, "System.Collections.IEnumerator")
function NotBool:MoveNext() T.Note("number step"); return 1 end
function NotBool:get_Current() return nil end

-- components
local Comp = class("T.Comp", "engine.Component")
function Comp:Awake() T.Note("awake") end
function Comp:Start() T.Note("start") end
function Comp:Update() T.Note("update") end
local Quiet = class("T.Quiet", "engine.Component")
function Quiet:Awake() T.Note("quiet awake") end
local Broken = class("T.Broken", "engine.Component")
function Broken:Update() error("update broke") end
)lua";

// Each test gets a fresh domain with the whole assembly in it. The facade helper is public because
// the table's lambdas reach the fixture through an AdaptersTest reference, and C++ refuses a
// derived test class protected access through a reference to its base.
class AdaptersTest : public BridgeFixture {
 protected:
  void SetUp() override {
    BridgeFixture::SetUp();
    // kNotes supplies T.Note, which the hooks call when they run, so it has to be loaded together
    // with the classes.
    MakeDomain(std::string(kNotes) + std::string(kAssembly));
  }

 public:
  // Makes the adaptor for a script facade and initialises it under `key`, the name
  // Facade.GetInstance finds it by. Rows of the table share one domain, so each passes its own key
  // to keep facades apart. A class that cannot be made gives null, and Init is then skipped.
  std::shared_ptr<Facade> NewFacade(std::string_view cls, const std::string& key) {
    auto f = Make<Facade>(cls);
    if (f) f->Init(key);
    return f;
  }
};

// One behaviour of one adaptor. `run` boils whatever happened down to text, so flags, sizes and
// script notes can all be compared with `expected` in the same way.
struct Row {
  const char* name;
  std::function<std::string(AdaptersTest&)> run;
  std::string expected;
};

// Spelled like Lua's own tostring, so a row can join flags with notes in one expected string.
std::string B(bool b) { return b ? "true" : "false"; }

// The rows run in order in a single domain. Anything a row leaves behind, such as a facade or a
// mediator, is still there for the rows after it, so a new row needs its own keys.
TEST_F(AdaptersTest, ForwardsOrFallsBackAsEachAdapterSays) {
  using Mevric::Interfaces::ICommand;
  using Mevric::Patterns::Mediator;
  using Mevric::Patterns::Proxy;
  using Pellon::UI::AbstractPage;
  using Pellon::UI::UIPage;
  // Shared by the rows that capture by reference. That is sound because the rows are run before
  // this function returns.
  const auto note = Notification::Make("Go");

  const Row rows[] = {
      // commands
      {"an Execute that calls its base runs its body once",
       [&](AdaptersTest& t) {
         // The script body calls SimpleCommand.Execute on itself. If that base call were routed
         // back to the script method, the note would appear again instead of once.
         t.Make<ICommand>("T.Cmd")->Execute(note);
         return Noted(*t.domain);
       },
       "execute Go"},
      {"an Execute without its parameter is not taken",
       [&](AdaptersTest& t) {
         // The method exists by name but declares no parameter besides self. The adaptor goes by
         // the parameter count as well, so it treats the method as absent and uses the compiled
         // behaviour.
         t.Make<ICommand>("T.CmdNoParam")->Execute(note);
         return Noted(*t.domain);
       },
       ""},
      // facades
      {"a facade without CanCreateDirectly uses the auto-popup gate; one answering true opens",
       [](AdaptersTest& t) {
         // The cast gives the adaptor type itself, on which CanCreateDirectly is called from
         // outside below.
         auto gate = std::dynamic_pointer_cast<FacadeAdapter::Adaptor>(t.NewFacade("T.FacadeGate", "Gate"));
         auto open = std::dynamic_pointer_cast<FacadeAdapter::Adaptor>(t.NewFacade("T.FacadeOpen", "Open"));
         // Pop is bound and created first, then Auto is marked as an auto-popup. In that state the
         // gate facade refuses Auto. The open facade has none of this set up and answers true from
         // its script method.
         gate->BindMediator("Pop", Mevric::Type::Of<Mediator>("Pop"));
         gate->CreateMediator("Pop");
         gate->SetMediatorType("Auto", Facade::MediatorType::AutoPopup);
         return B(gate->CanCreateDirectly("Auto")) + " " + B(open->CanCreateDirectly("Auto"));
       },
       "false true"},
      {"an InitializeFacade that calls its base and registers a proxy",
       [](AdaptersTest& t) {
         // Nothing but Init runs before the check, so a registered P shows that Init itself called
         // the script's InitializeFacade. The initialised flag shows that the base call inside it
         // took effect too.
         auto f = t.NewFacade("T.FacadeInit", "Init");
         return B(f->IsInitialized()) + " " + B(f->HasProxy("P"));
       },
       "true true"},
      // mediators and proxies
      {"a mediator without OnClosePage is removed when its page closes",
       [](AdaptersTest& t) {
         auto f = t.NewFacade("T.FacadeGate", "Close");
         auto m = t.Make<Mediator>("T.MedPlain");
         f->RegisterMediator("M", m);
         // T.MedPlain has no OnClosePage, so the compiled one runs and takes the mediator out of
         // the facade it was registered with.
         m->OnClosePage();
         return B(f->HasMediator("M"));
       },
       "false"},
      {"an OnClosePage that calls its base runs once and removes the mediator",
       [](AdaptersTest& t) {
         auto f = t.NewFacade("T.FacadeGate", "Close2");
         auto m = t.Make<Mediator>("T.MedClose");
         f->RegisterMediator("M", m);
         m->OnClosePage();
         // A single "close" means the base call inside the script method went to the compiled code
         // and did not come back to the script. The false comes from that same base call removing
         // M.
         return Noted(*t.domain) + " " + B(f->HasMediator("M"));
       },
       "close false"},
      {"a HandleNotification of two parameters is not taken; interests come from the getter",
       [&](AdaptersTest& t) {
         auto m = t.Make<Mediator>("T.MedTwo");
         // MedTwo's method takes two parameters where the hook passes one, so it is passed over.
         // Had it been called, its note would stand in front of the interests in the result.
         m->HandleNotification(note);
         std::string interests;
         // The script offers the list through get_ListNotificationInterests, the getter form of
         // the name, and the adaptor finds it there.
         for (const auto& n : m->ListNotificationInterests()) interests += n + ";";
         return Noted(*t.domain) + interests;
       },
       "Ping;Pong;"},
      {"a proxy without OnRegister is registered silently",
       [](AdaptersTest& t) {
         auto f = t.NewFacade("T.FacadeGate", "Proxy");
         f->RegisterProxy("Q", t.Make<Proxy>("T.ProxySilent"));
         // Any note made during registration would be appended to the "true" and fail the row.
         return B(f->HasProxy("Q")) + Noted(*t.domain);
       },
       "true"},
      // pages
      {"the back key falls through a page without OnBackKeyPress, not one answering true",
       [](AdaptersTest& t) {
         return B(t.Make<UIPage>("T.PagePlain")->OnBackKeyPress()) + " " +
                B(t.Make<UIPage>("T.PageBack")->OnBackKeyPress());
       },
       "false true"},
      {"a page without OnLoadComplete is marked loaded, a sub-page without it is not",
       [](AdaptersTest& t) {
         auto page = t.Make<UIPage>("T.PagePlain");
         auto sub = t.Make<AbstractPage>("T.SubPlain");
         // Neither script class has OnLoadComplete, yet the results differ because the fallbacks
         // do: the one for a page sets the flag, the one for a sub-page leaves it alone.
         page->OnLoadComplete(nullptr);
         sub->OnLoadComplete(nullptr);
         return B(page->m_IsLoadCompleted) + " " + B(sub->m_IsLoadCompleted);
       },
       "true false"},
      {"an OnShow that calls its base reaches it once",
       [](AdaptersTest& t) {
         // As with the command, a second "show" would mean that the base call had come back to the
         // script method.
         t.Make<UIPage>("T.PageBack")->OnShow();
         return Noted(*t.domain);
       },
       "show"},
      // widgets and listeners
      {"a list without GetCellViewSize gives size 0; its count comes from the script",
       [](AdaptersTest& t) {
         auto list = t.MakeAdaptor<IScrollerDelegate>("T.List");
         // T.List implements a bare interface, so a missing method has no compiled base to go to
         // and answers a zero value. std::to_string prints a floating-point size with six
         // decimals, hence "7 0.000000" for an integer count and a float size.
         return std::to_string(list->GetNumberOfCells(nullptr)) + " " + std::to_string(list->GetCellViewSize(nullptr, 3));
       },
       "7 0.000000"},
      {"a tab panel without a getter has no scene object, and setting one changes nothing",
       [](AdaptersTest& t) {
         auto panel = t.MakeAdaptor<Pellon::UI::ITabPanel>("T.Panel");
         auto& go = engine::SceneObject::Create("panel");
         // A real object is passed in, and the getter still answers null: without script accessors
         // the adaptor does not store the object on its own. The OnSelect that follows is missing
         // from the class too and must pass quietly.
         panel->SetSceneObject(&go);
         panel->OnSelect();
         return B(panel->sceneObject() == nullptr);
       },
       "true"},
      {"a translation listener without OnError ignores errors",
       [](AdaptersTest& t) {
         auto listener = t.MakeAdaptor<Tolvane::ITextTranslate>("T.Listener");
         // The class has no OnError, so this call leaves no note. The success after it shows that
         // the listener still forwards what it does implement.
         listener->OnError(3001, "content invalid");
         listener->OnSuccess("hi");
         return Noted(*t.domain);
       },
       "ok hi"},
      // iterators
      {"an iterator with only the explicitly named get_Current yields its values",
       [](AdaptersTest& t) {
         auto it = t.MakeAdaptor<engine::IRoutineSource>("T.Explicit");
         // T.Explicit keeps its getter under the full interface name, and the adaptor must find it
         // there. MoveNext raises i to 1 and 2 and answers true, giving 1 * 10 and 2 * 10. At 3 it
         // answers false and the loop stops.
         std::string out;
         while (it->MoveNext()) out += it->Current().ToString() + ";";
         return out;
       },
       "10;20;"},
      {"an iterator without MoveNext ends at once",
       [](AdaptersTest& t) { return B(t.MakeAdaptor<engine::IRoutineSource>("T.NoMoveNext")->MoveNext()); }, "false"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Throws away notes left by the row before, so that a row sees nothing but its own.
    Noted(*domain);
    EXPECT_EQ(row.run(*this), row.expected) << console().Dump();
  }
  // Checked once after all rows: falling back for a missing or ill-fitting method is normal and
  // must not be logged as a domain error.
  EXPECT_FALSE(console().Has(engine::Channel::Error, "[AppDomain]")) << console().Dump();
}

// Driven as a routine, an iterator whose MoveNext fails or answers a non-boolean ends there,
// logged, instead of being stepped again every frame.
TEST_F(AdaptersTest, AFailingIteratorEndsItsRoutine) {
  // `note` is what MoveNext records on being stepped, `logged` a piece of the error that has to
  // reach the console.
  struct Case {
    const char* cls;
    const char* note;
    const char* logged;
  };
  // The first iterator raises an error. The second returns 1, which Lua takes as true in a
  // condition but which is not a boolean, so the adaptor rejects it and names MoveNext in the log.
  const Case cases[] = {
      {"T.ThrowingIterator", "throwing step", "step broke"},
      {"T.NumberIterator", "number step", "MoveNext"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cls);
    // Without this the error logged for the first case would still be in the console during the
    // second.
    console().Clear();
    auto& go = engine::SceneObject::Create("host");
    auto& host = go.AddComponent<engine::Component>();
    auto it = MakeAdaptor<engine::IRoutineSource>(c.cls);
    ASSERT_TRUE(it);
    Noted(*domain);
    engine::RoutineHandle h = host.StartRoutine(it);
    // Three frames give a routine that wrongly goes on the chance to step again, and that would
    // repeat the note.
    Step(3);
    EXPECT_FALSE(h.running());
    EXPECT_EQ(Noted(*domain), c.note) << "stepped once only";
    EXPECT_TRUE(console().Has(engine::Channel::Error, c.logged)) << console().Dump();
    // The frame after Destroy lets the engine finish removing this host before the next case
    // creates another.
    engine::Destroy(go);
    Step(1);
  }
}

TEST_F(AdaptersTest, ComponentHooksRunOnceEachAndUpdateEveryFrame) {
  auto& go = engine::SceneObject::Create("host");
  auto made = Root::AddComponent(*domain, &go, engine::Value("T.Comp"));
  ASSERT_TRUE(script::AsScriptObject(made));
  Root::AddComponent(*domain, &go, engine::Value("T.Quiet"));
  // Both notes are there before any frame has run, so Awake is called while the component is being
  // added.
  EXPECT_EQ(Noted(*domain), "awake,quiet awake");
  // Taken after Awake, so that the lookups for that hook stay out of the count.
  const script::LookupStats before = domain->domain().lookupStats();
  Step(3);
  // Start runs once ahead of the first Update, and three frames give three updates. T.Quiet has
  // neither hook and adds nothing.
  EXPECT_EQ(Noted(*domain), "start,update,update,update");
  // The class without Update was looked up once, on its first frame.
  const script::LookupStats after = domain->domain().lookupStats();
  // Two classes times two hooks make 4. If the missing Update of T.Quiet were searched for on each
  // of the three frames, the count would be 6.
  EXPECT_EQ(after.walks - before.walks, 4u);  // Start and Update of each class
  const engine::Value foundValue = Root::GetComponent(*domain, &go, engine::Value("T.Comp"));
  const script::ScriptObject* found = script::AsScriptObject(foundValue);
  ASSERT_TRUE(found);
  // Compares the script objects behind the two values: GetComponent must hand back the object that
  // AddComponent made, not a new wrapper with a state of its own.
  EXPECT_TRUE(*found == *script::AsScriptObject(made));
}

TEST_F(AdaptersTest, ScriptErrorIsLoggedWithItsTracebackAndTheFrameGoesOn) {
  auto& go = engine::SceneObject::Create("host");
  Root::AddComponent(*domain, &go, engine::Value("T.Broken"));
  Root::AddComponent(*domain, &go, engine::Value("T.Comp"));
  // Drops the "awake" of T.Comp, so the last check sees notes from the frames alone.
  Noted(*domain);
  Step(2);
  // The log has to name class and method, since the message "update broke" alone would not tell
  // which script failed.
  EXPECT_TRUE(console().Has(engine::Channel::Error, "T.Broken.Update")) << console().Dump();
  EXPECT_TRUE(console().Has(engine::Channel::Error, "update broke"));
  EXPECT_TRUE(console().Has(engine::Channel::Error, "stack traceback"));
  // The other component's hooks still ran, on both frames.
  EXPECT_EQ(Noted(*domain), "start,update,update");
}

TEST_F(AdaptersTest, FailingGuardedMethodDoesNotSwitchToItsFallbackForGood) {
  auto cmd = Make<Mevric::Interfaces::ICommand>("T.CmdFails");
  cmd->Execute(Notification::Make("Go"));
  cmd->Execute(Notification::Make("Go"));
  // Two notes show that the second call went to the script again. An adaptor that took the error
  // for a missing method would stay on the compiled fallback and leave one note.
  EXPECT_EQ(Noted(*domain), "fails,fails");
  EXPECT_TRUE(console().Has(engine::Channel::Error, "command broke"));
}

// A script method that drops its own domain (a restart, say): the call ends cleanly, also when
// the method fails afterwards, and the adaptor then finds no domain to call into.
TEST_F(AdaptersTest, ADomainDroppedByTheMethodItRunsEndsTheCallCleanly) {
  // "Go" lets the script return normally after the drop, "Fail" makes it raise an error. The order
  // matters because the console is not cleared in between: the first pass expects no error in it,
  // the second expects one.
  for (const char* name : {"Go", "Fail"}) {
    SCOPED_TRACE(name);
    // The first pass leaves the fixture without a domain, so the second needs a new one. Host.Drop
    // is registered anew below because it belongs to the domain it was registered in.
    if (!domain) MakeDomain(std::string(kNotes) + std::string(kAssembly));
    // Releases the fixture's pointer and the global one while the script method is still running.
    // Both have to go, or the domain would live on and the case would not be tested.
    ASSERT_TRUE(domain->domain().Register("Host.Drop", [this](const engine::ValueList&) {
      domain.reset();
      Mevric::Extend::MevricAppDomain::appdomain() = nullptr;
      return engine::Value();
    }));
    // A weak pointer sees the end of the domain without delaying it.
    std::weak_ptr<AppDomain> watch = domain;
    auto cmd = Make<Mevric::Interfaces::ICommand>("T.CmdDrops");
    ASSERT_TRUE(cmd);
    cmd->Execute(Notification::Make(name));
    // The method could still finish after the drop, but once Execute has returned nothing may keep
    // the domain alive, the command's adaptor included.
    EXPECT_TRUE(watch.expired());
    // The failure is logged without the class, which went with the domain.
    EXPECT_EQ(console().Has(engine::Channel::Error, "?.Execute"), std::string(name) == "Fail") << console().Dump();
    EXPECT_EQ(console().Has(engine::Channel::Error, "broke after the drop"), std::string(name) == "Fail");
    cmd->Execute(Notification::Make(name));  // nothing left to run
  }
}

TEST_F(AdaptersTest, LookupIsMadeOncePerAdaptorAndOperationAlsoWhenMissing) {
  auto page = Make<Pellon::UI::UIPage>("T.PagePlain");
  // The first call does the search and finds that T.PagePlain has no OnHide. The adaptor remembers
  // that answer.
  page->OnHide();
  const script::LookupStats first = domain->domain().lookupStats();
  for (int i = 0; i < 5; ++i) page->OnHide();
  const script::LookupStats later = domain->domain().lookupStats();
  EXPECT_EQ(later.walks, first.walks);
  // Unchanged hits matter as much as unchanged walks: the later calls do not even ask the domain's
  // lookup cache but use what the adaptor itself remembers.
  EXPECT_EQ(later.hits, first.hits);
}

TEST_F(AdaptersTest, ScriptMadeObjectsArePinnedUntilTheirEndOfLife) {
  auto f = NewFacade("T.FacadeGate", "Pins");
  // The mediator is created by the script and handed to a compiled facade. The Lua locals end with
  // the chunk, so from then on the object depends on its pin.
  ASSERT_TRUE(Run("local f = Mevric.Patterns.Facade.GetInstance('Pins')\n"
                  "local m = T.MedPlain.new(); m:SetViewComponent('v'); f:RegisterMediator('Pinned', m)")
                  .ok())
      << console().Dump();
  EXPECT_EQ(domain->pinnedCount(), 1u);
  auto m = f->RetrieveMediator("Pinned");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->ViewComponent(), engine::Value("v"));  // filled before compiled code took it
  f->RemoveMediator("Pinned");
  // The local `m` still refers to the mediator here, so the pin is released by the removal from
  // the facade and not by the last reference going away.
  EXPECT_EQ(domain->pinnedCount(), 0u);
}

}  // namespace
}  // namespace bridge_test
