// Model, view, controller and the small bases: delivery order and snapshots, observer and
// command bookkeeping, defaults of names and texts.
#include "fixture.h"

namespace mvc_test {
namespace {

class ViewTest : public MvcFixture {
 protected:
  void SetUp() override {
    MvcFixture::SetUp();
    view = Core::View::GetInstance("K");
  }
  std::shared_ptr<Core::View> view;

  std::shared_ptr<RecMediator> Add(const std::string& name, std::vector<std::string> interests) {
    auto m = std::make_shared<RecMediator>(std::move(interests));
    m->Init(name);
    view->RegisterMediator(m);
    return m;
  }
  void Send(const std::string& name) { view->NotifyObservers(Notification::Make(name)); }
};

TEST_F(ViewTest, DeliversInRegistrationOrderToASnapshotOfTheList) {
  auto m1 = Add("M1", {"A"});
  auto m2 = Add("M2", {"A"});
  std::shared_ptr<RecMediator> late;
  m1->onHandle = [&](const INotificationPtr&) {
    if (late) return;
    view->RemoveMediator("M2");        // comes later in this delivery: still receives it
    late = Add("M3", {"A"});           // added meanwhile: only later notifications
  };
  Send("A");
  EXPECT_EQ(Log(), (std::vector<std::string>{"M1.OnRegister", "M2.OnRegister", "M1.Handle A", "M2.OnRemove",
                                             "M3.OnRegister", "M2.Handle A"}));
  Log().clear();
  Send("A");
  EXPECT_EQ(Log(), (std::vector<std::string>{"M1.Handle A", "M3.Handle A"}));
}

TEST_F(ViewTest, MediatorBookkeeping) {
  auto first = Add("Panel", {"A", "B"});
  Log().clear();
  auto second = std::make_shared<RecMediator>(std::vector<std::string>{"A"});
  second->Init("Panel");
  view->RegisterMediator(second);  // name taken: nothing, no hook
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(view->RetrieveMediator("Panel"), first);
  EXPECT_EQ(second->MultitonKey(), "");
  EXPECT_EQ(first->MultitonKey(), "K");
  EXPECT_EQ(view->ObserverCount("A"), 1u);

  Add("Empty", {});
  EXPECT_EQ(view->ListMediatorNames(), (std::vector<std::string>{"Panel", "Empty"}));
  EXPECT_EQ(view->RemoveMediator("Panel"), first);
  EXPECT_FALSE(view->HasObservers("A"));
  EXPECT_FALSE(view->HasObservers("B"));
  EXPECT_EQ(view->RemoveMediator("Panel"), nullptr);
}

TEST_F(ViewTest, RemoveObserverTakesOnlyTheFirstOfAContext) {
  auto ctx = std::make_shared<RecMediator>();
  ctx->Init("C");
  view->RegisterObserver("A", std::make_shared<Observer>("handleNotification", ctx));
  view->RegisterObserver("A", std::make_shared<Observer>("handleNotification", ctx));
  view->RemoveObserver("A", ctx.get());
  EXPECT_EQ(view->ObserverCount("A"), 1u);
  view->RemoveObserver("A", ctx.get());
  EXPECT_FALSE(view->HasObservers("A"));
  view->RemoveObserver("A", ctx.get());  // no list: nothing
}

TEST_F(ViewTest, ClearTellsEachMediatorOnceAndDropsAllObservers) {
  Add("M1", {"A"});
  auto closing = std::make_shared<ClosingMediator>();
  auto f = MakeFacade("F");
  f->RegisterMediator("Closer", closing);
  Add("M2", {"B"});
  Log().clear();
  view->Clear();
  EXPECT_EQ(Log(), (std::vector<std::string>{"M1.OnRemove", "M2.OnRemove"}));
  EXPECT_TRUE(view->ListMediatorNames().empty());
  EXPECT_FALSE(view->HasObservers("A"));
  f->Clear();
  EXPECT_EQ(CountOf("Closer.OnRemove"), 1);
}

TEST_F(ViewTest, AFailingHandlerIsLoggedAndTheOthersStillReceive) {
  auto m1 = Add("M1", {"A"});
  Add("M2", {"A"});
  m1->onHandle = [](const INotificationPtr&) { throw std::runtime_error("script error"); };
  Send("A");
  EXPECT_EQ(CountOf("M2.Handle A"), 1);
  EXPECT_TRUE(console().Has(engine::Channel::Error, "[View] A handler of A failed"));
  EXPECT_TRUE(console().Has("script error"));
}

TEST_F(ViewTest, ObserverFindsTheOperationWithoutRegardToCase) {
  auto m = std::make_shared<RecMediator>();
  m->Init("M");
  Observer mixed("HANDLEnotification", m);
  mixed.NotifyObserver(Notification::Make("X"));
  EXPECT_EQ(Log().back(), "M.Handle X");
  EXPECT_TRUE(mixed.CompareNotifyContext(m.get()));
  Observer missing("noSuchMethod", m);
  missing.NotifyObserver(Notification::Make("Y"));
  EXPECT_TRUE(console().Has(engine::Channel::Error, "[Observer] The notify context has no method noSuchMethod"));
}

TEST_F(ViewTest, SecondViewOfAKeyCannotBeConstructed) {
  try {
    Core::View direct("K");
    ADD_FAILURE();
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "View instance for this Multiton key already constructed!");
  }
}

class ControllerTest : public MvcFixture {
 protected:
  void SetUp() override {
    MvcFixture::SetUp();
    controller = Core::Controller::GetInstance("K");
    view = Core::View::GetInstance("K");
  }
  std::shared_ptr<Core::Controller> controller;
  std::shared_ptr<Core::View> view;
  void Send(const std::string& name) { view->NotifyObservers(Notification::Make(name)); }
};

TEST_F(ControllerTest, ReplacingACommandKeepsOneObserverAndRunsTheNewOne) {
  EXPECT_EQ(view, Core::View::GetInstance("K"));
  controller->RegisterCommand("A", std::make_shared<RecCommand>("c1"));
  auto c2 = std::make_shared<RecCommand>("c2");
  controller->RegisterCommand("A", c2);
  EXPECT_EQ(view->ObserverCount("A"), 1u);
  Send("A");
  Send("A");
  EXPECT_EQ(Log(), (std::vector<std::string>{"c2.Execute A key=K", "c2.Execute A key=K"}));
  EXPECT_EQ(RecCommand::last, c2.get());  // the object itself, every time

  auto removed = controller->RemoveCommand("A");
  ASSERT_TRUE(removed.has_value());
  EXPECT_EQ(std::get<Interfaces::ICommandPtr>(*removed), c2);
  EXPECT_FALSE(view->HasObservers("A"));
  EXPECT_FALSE(controller->RemoveCommand("A").has_value());
}

TEST_F(ControllerTest, ClassEntriesGiveAFreshCommandEachTime) {
  auto domain = std::make_shared<FakeDomain>();
  domain->classes["Game.ScriptCommand"] = [] { return std::make_shared<RecCommand>("script"); };
  Extend::MevricAppDomain::appdomain() = domain;
  controller->RegisterCommand("Compiled", Type::Of<RecCommand>("Test.RecCommand"));
  controller->RegisterCommand("Script", Type("Game.ScriptCommand"));
  controller->RegisterCommand("Odd", Type::Of<NotACommand>("Test.NotACommand"));
  int made = RecCommand::made;
  Send("Compiled");
  Send("Compiled");
  EXPECT_EQ(RecCommand::made, made + 2);
  Send("Script");
  Send("Odd");  // not a command: nothing, no failure
  EXPECT_EQ(Log(), (std::vector<std::string>{"cmd.Execute Compiled key=K", "cmd.Execute Compiled key=K",
                                             "script.Execute Script key=K"}));
  EXPECT_EQ(domain->made, std::vector<std::string>{"Game.ScriptCommand as Mevric.Interfaces.ICommand"});
}

TEST_F(ControllerTest, ClearKeepsTheViewsObserversUntilTheViewIsCleared) {
  controller->RegisterCommand("A", std::make_shared<RecCommand>());
  controller->Clear();
  EXPECT_FALSE(controller->HasCommand("A"));
  EXPECT_TRUE(view->HasObservers("A"));
  Send("A");  // no entry: nothing
  EXPECT_TRUE(Log().empty());
}

TEST(MvcBases, NamesAndTexts) {
  RecMediator m;
  EXPECT_EQ(m.MediatorName(), "");
  m.Init(std::nullopt);
  EXPECT_EQ(m.MediatorName(), "Mediator");
  m.Init("");
  EXPECT_EQ(m.MediatorName(), "");
  Mediator named("Given", engine::Value(3));
  EXPECT_EQ(named.MediatorName(), "");
  EXPECT_TRUE(named.ViewComponent().IsNone());

  Proxy p("Given", engine::Value(5));
  EXPECT_EQ(p.ProxyName(), "");
  EXPECT_TRUE(p.Data().IsNone());
  p.Init(std::nullopt);
  EXPECT_EQ(p.ProxyName(), "Proxy");

  EXPECT_EQ(Notification("N").ToString(), "Notification Name: N\nBody:null");
  EXPECT_EQ(Notification("N", 12, "T").ToString(), "Notification Name: N\nBody:12");

  try {
    m.SendNotification("X");
    ADD_FAILURE();
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "Multiton key for this Notifier not yet initialized!");
  }
}

class CommandTest : public MvcFixture {};

TEST_F(CommandTest, MacroRunsItsStepsOnceInOrderWithItsKey) {
  auto object = std::make_shared<RecCommand>("B");
  MacroCommand macro({Type::Of<RecCommand>("Test.RecCommand"), Type::Of<NotACommand>("Test.NotACommand"),
                      Interfaces::ICommandPtr(object)});
  macro.InitializeNotifier("M");
  macro.Execute(Notification::Make("Go"));
  EXPECT_EQ(Log(), (std::vector<std::string>{"cmd.Execute Go key=M", "B.Execute Go key=M"}));
  macro.Execute(Notification::Make("Go"));
  EXPECT_EQ(Log().size(), 2u);

  struct Derived : MacroCommand {
    void InitializeMacroCommand() override { AddSubCommand(std::make_shared<RecCommand>("D")); }
  } derived;
  derived.Execute(Notification::Make("X"));
  derived.Execute(Notification::Make("X"));
  EXPECT_EQ(CountOf("D.Execute X key="), 1);

  std::string got;
  DelegateCommand d([&](const INotificationPtr& n) { got = n->Name(); });
  d.Execute(Notification::Make("Y"));
  EXPECT_EQ(got, "Y");
}

TEST_F(CommandTest, ClosingThePageRemovesTheMediatorOnce) {
  auto f = MakeFacade("F");
  auto m = std::make_shared<RecMediator>(std::vector<std::string>{"A"});
  f->RegisterMediator("M", m);
  m->OnClosePage();
  EXPECT_FALSE(f->HasMediator("M"));
  EXPECT_EQ(CountOf("M.OnRemove"), 1);
}

// What a scripted mediator's adaptor does around its forwarded call: a script error must not
// leave the running mark set, or the mediator would ignore every later notification.
class GuardedMediator : public Mediator {
 public:
  std::function<void(const INotificationPtr&)> script;
  int fallbacks = 0;
  std::vector<std::string>& Interests() { return m_Notifications; }
  void HandleNotification(const INotificationPtr& n) override {
    if (running_ || !script) {
      ++fallbacks;
      return;
    }
    Extend::RunningMark mark(running_);
    script(n);
  }

 private:
  bool running_ = false;
};

TEST_F(CommandTest, ScriptErrorInAHandlerClearsTheRunningMark) {
  auto f = MakeFacade("F");
  auto m = std::make_shared<GuardedMediator>();
  m->Interests().push_back("Tick");
  int calls = 0;
  m->script = [&](const INotificationPtr&) {
    if (++calls == 1) throw std::runtime_error("script error");
  };
  f->RegisterMediator("G", m);
  f->SendNotification("Tick");  // the error is logged by the view
  EXPECT_EQ(calls, 1);
  f->SendNotification("Tick");
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(m->fallbacks, 0);
}

}  // namespace
}  // namespace mvc_test
