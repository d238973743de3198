// The facade's class-wide rules: the auto-popup queue, ignore names, bare facades, data slots
// and the tear-downs.
#include "world_fixture.h"

namespace mvc_test {
namespace {

using MT = Facade::MediatorType;

const Type kRec = Type::Of<RecMediator>("Test.RecMediator");
const Type kClosing = Type::Of<ClosingMediator>("Test.ClosingMediator");

struct Env {
  std::shared_ptr<Facade> f = MvcFixture_MakeFacade("F");
  std::shared_ptr<Facade> g = MvcFixture_MakeFacade("G");

  static std::shared_ptr<Facade> MvcFixture_MakeFacade(const std::string& key) {
    auto f = std::make_shared<Facade>();
    f->Init(key);
    return f;
  }
  void Bind(const std::string& name, MT type, const std::string& ignore = {}) {
    f->BindMediator(name, kRec);
    f->SetMediatorType(name, type, ignore);
  }
  std::vector<std::string> Waiting() const { return Facade::WaitingMediators(); }
};

struct FacadeCase {
  const char* name;
  std::function<void(Env&)> run;
};

const FacadeCase kCases[] = {
    {"AutoPopupWaitsForPopupAndTakesTheLatestParameter",
     [](Env& e) {
       e.Bind("B", MT::Popup);
       e.Bind("S", MT::AutoPopup);
       ASSERT_TRUE(e.f->CreateMediator("B", 0));
       EXPECT_FALSE(e.f->CreateMediator("S", "p1"));
       EXPECT_FALSE(e.f->CreateMediator("S", "p2"));
       EXPECT_EQ(e.Waiting(), std::vector<std::string>{"S"});
       EXPECT_EQ(Facade::WaitingRequest("S")->param, engine::Value("p2"));
       EXPECT_FALSE(e.f->HasMediator("S"));
       EXPECT_EQ(CreatedEvents(), 1);
       e.f->RemoveMediator("B");
       EXPECT_TRUE(e.f->HasMediator("S"));
       EXPECT_EQ(CreatedEvents(), 2);
       EXPECT_EQ(CountOf("S.OnReady p2"), 1);
       EXPECT_EQ(CountOf("S.OnReady p1"), 0);
       EXPECT_TRUE(e.Waiting().empty());
       EXPECT_EQ(Facade::OpeningMediators(), std::vector<std::string>{"S"});
     }},
    {"RepeatedRequestMovesToTheFront",
     [](Env& e) {
       e.Bind("P", MT::Popup);
       e.Bind("A", MT::AutoPopup);
       e.Bind("B", MT::AutoPopup);
       e.f->CreateMediator("P");
       e.f->CreateMediator("A", 1);
       e.f->CreateMediator("B", 2);
       EXPECT_EQ(e.Waiting(), (std::vector<std::string>{"A", "B"}));
       e.f->CreateMediator("B", 3);
       EXPECT_EQ(e.Waiting(), (std::vector<std::string>{"B", "A"}));
       e.f->RemoveMediator("P");
       EXPECT_TRUE(e.f->HasMediator("B"));
       EXPECT_EQ(CountOf("B.OnReady 3"), 1);
       // B is a popup now, so A keeps waiting until B goes.
       EXPECT_EQ(e.Waiting(), std::vector<std::string>{"A"});
       e.f->RemoveMediator("B");
       EXPECT_TRUE(e.f->HasMediator("A"));
       EXPECT_TRUE(e.Waiting().empty());
     }},
    {"IgnoreNameDoesNotCountAsOpenPopup",
     [](Env& e) {
       e.Bind("H", MT::Popup);
       e.Bind("S", MT::AutoPopup, "H");
       e.f->CreateMediator("H");
       EXPECT_FALSE(e.f->HasPopTypeMediator("S"));
       EXPECT_TRUE(e.f->HasPopTypeMediator("H"));
       EXPECT_TRUE(e.f->CreateMediator("S"));
     }},
    {"EmptyIgnoreNameKeepsTheEarlierOne",
     [](Env& e) {
       e.Bind("H", MT::Popup);
       e.Bind("S", MT::AutoPopup, "H");
       e.f->SetMediatorType("S", MT::AutoPopup, "");
       e.f->CreateMediator("H");
       EXPECT_TRUE(e.f->CreateMediator("S"));
     }},
    {"PermanentMediatorsDoNotHoldAutoPopups",
     [](Env& e) {
       e.Bind("Perm", MT::Permanent);
       e.f->CreateMediator("Perm");
       e.g->RegisterMediator("Direct", std::make_shared<RecMediator>());  // registered, never opened
       EXPECT_FALSE(Facade::IsExitPopup());
       e.Bind("S", MT::AutoPopup);
       EXPECT_TRUE(e.f->CreateMediator("S"));
       EXPECT_TRUE(Facade::IsExitPopup());
     }},
    {"ExistingMediatorIsNotCreatedAgain",
     [](Env& e) {
       e.Bind("M", MT::Popup);
       ASSERT_TRUE(e.f->CreateMediator("M", 1));
       Log().clear();
       EXPECT_TRUE(e.f->CreateMediator("M", 2));
       EXPECT_TRUE(Log().empty());
       EXPECT_EQ(CreatedEvents(), 1);
       EXPECT_EQ(Facade::OpeningMediators(), std::vector<std::string>{"M"});
     }},
    {"RetrieveOrCreateOfRefusedAutoPopupGivesNone",
     [](Env& e) {
       e.Bind("B", MT::Popup);
       e.Bind("S", MT::AutoPopup);
       e.f->CreateMediator("B");
       EXPECT_EQ(e.f->RetrieveOrCreateMediator("S"), nullptr);
       EXPECT_EQ(e.f->RetrieveOrCreateMediator<RecMediator>("S"), nullptr);
       EXPECT_EQ(e.Waiting(), std::vector<std::string>{"S"});
       EXPECT_NE(e.f->RetrieveOrCreateMediator<RecMediator>("B"), nullptr);
     }},
    {"BindKeepsAnEarlierTypeAndDefaultsToPopup",
     [](Env& e) {
       e.f->SetMediatorType("S", MT::AutoPopup);
       e.f->BindMediator("S", kRec);
       e.f->BindMediator("T", kRec);
       EXPECT_EQ(Facade::GetMediatorType("S"), MT::AutoPopup);
       EXPECT_EQ(Facade::GetMediatorType("T"), MT::Popup);
       EXPECT_THROW(e.f->BindMediator("T", kRec), std::invalid_argument);
       EXPECT_THROW(e.f->CreateMediator("Unbound"), std::out_of_range);
       EXPECT_THROW(Facade::CreateMediator("NoSuchCore", "T", {}), std::out_of_range);
     }},
    {"GetInstanceOfUnknownNameGivesABareFacadeThatHoldsTheName",
     [](Env&) {
       auto bare = Facade::GetInstance("Nobody");
       EXPECT_TRUE(Facade::HasCore("Nobody"));
       EXPECT_FALSE(bare->IsInitialized());
       EXPECT_EQ(Facade::GetInstance("Nobody"), bare);
       bare->SendNotification("Ignored");  // does nothing
       EXPECT_FALSE(bare->CreateMediator("X"));
       auto other = std::make_shared<Facade>();
       try {
         other->Init("Nobody");
         ADD_FAILURE() << "Init of a held name must fail";
       } catch (const std::logic_error& ex) {
         EXPECT_STREQ(ex.what(), "Facade instance for this Multiton key already constructed!  Nobody");
       }
     }},
    {"DataSlots",
     [](Env&) {
       Facade::BindData(7, "a");
       Facade::BindData(7, "b");
       EXPECT_EQ(Facade::GetData(7), engine::Value("b"));
       Facade::UnbindData(7);
       EXPECT_TRUE(Facade::GetData(7).IsNone());
       EXPECT_FALSE(Facade::HasData(7));
     }},
    {"ClearAllForgetsEverythingAndTellsEachMediatorAndProxyOnce",
     [](Env& e) {
       e.f->BindMediator("Closing", kClosing);
       e.Bind("M", MT::Popup);
       e.Bind("S", MT::AutoPopup);
       e.f->CreateMediator("Closing");
       e.f->CreateMediator("M");
       e.f->CreateMediator("S");  // waits
       auto proxy = std::make_shared<RecProxy>();
       e.g->RegisterProxy("Px", proxy);
       e.g->RegisterMediator("N", std::make_shared<RecMediator>());
       Facade::BindData(1, 1);
       Extend::MevricAppDomain::appdomain() = std::make_shared<FakeDomain>();
       Facade::ClearAll();
       for (const char* name : {"Closing", "M", "N", "Px"}) EXPECT_EQ(CountOf(std::string(name) + ".OnRemove"), 1) << name;
       EXPECT_EQ(CountOf("S.OnReady "), 0);  // the waiting auto-popup never opened
       EXPECT_FALSE(Facade::HasCore("F"));
       EXPECT_FALSE(Facade::HasCore("G"));
       EXPECT_TRUE(Facade::ListCore().empty());
       EXPECT_FALSE(Facade::HasData(1));
       EXPECT_TRUE(Facade::OpeningMediators().empty());
       EXPECT_TRUE(e.Waiting().empty());
       EXPECT_FALSE(Facade::GetMediatorType("M").has_value());
       EXPECT_FALSE(Core::View::Has("F"));
       EXPECT_FALSE(Core::Model::Has("G"));
       EXPECT_FALSE(Core::Controller::Has("F"));
       EXPECT_EQ(Extend::MevricAppDomain::appdomain(), nullptr);
       // Names can be bound again afterwards.
       auto again = std::make_shared<Facade>();
       again->Init("F");
       EXPECT_NO_THROW(again->BindMediator("M", kRec));
     }},
    {"RemoveCoreDropsOnlyThatFacadesRequests",
     [](Env& e) {
       e.Bind("B", MT::Popup);
       e.Bind("S1", MT::AutoPopup);
       e.Bind("S2", MT::AutoPopup);
       e.f->CreateMediator("B");
       e.f->CreateMediator("S1");
       e.g->CreateMediator("S2");
       Facade::RemoveCore("F");
       EXPECT_EQ(e.Waiting(), std::vector<std::string>{"S2"});
       EXPECT_FALSE(Facade::HasCore("F"));
       EXPECT_FALSE(Core::View::Has("F"));
       EXPECT_FALSE(Core::Model::Has("F"));
       EXPECT_FALSE(Core::Controller::Has("F"));
       EXPECT_TRUE(Core::View::Has("G"));
     }},
    {"ClearOfOneFacadeLeavesItsPopupOpenedForEveryone",
     [](Env& e) {
       e.Bind("B", MT::Popup);
       e.Bind("S", MT::AutoPopup);
       e.f->CreateMediator("B");
       e.f->Clear();
       EXPECT_FALSE(e.f->HasMediator("B"));
       EXPECT_EQ(Facade::OpeningMediators(), std::vector<std::string>{"B"});
       EXPECT_TRUE(Facade::IsExitPopup());
       EXPECT_FALSE(e.g->CreateMediator("S"));
       e.f->RemoveMediator("B");  // not registered any more; still takes the name out and tries the queue
       EXPECT_TRUE(e.g->HasMediator("S"));
       EXPECT_TRUE(e.Waiting().empty());
     }},
    {"RemovingAnUnknownNameOnlyTriesTheQueue",
     [](Env& e) {
       e.Bind("S", MT::AutoPopup);
       e.Bind("B", MT::Popup);
       e.f->CreateMediator("B");
       e.f->CreateMediator("S");
       EXPECT_EQ(e.f->RemoveMediator("Unknown"), nullptr);
       EXPECT_FALSE(e.f->HasMediator("S"));  // B still open
       EXPECT_EQ(e.Waiting(), std::vector<std::string>{"S"});
     }},
    {"RequestOfADisposedFacadeIsDroppedInsteadOfBlockingTheQueue",
     [](Env& e) {
       e.Bind("B", MT::Popup);
       e.Bind("S1", MT::AutoPopup);
       e.Bind("S2", MT::AutoPopup);
       e.f->CreateMediator("B");
       e.g->CreateMediator("S1");
       e.f->CreateMediator("S2");
       e.g->Dispose();  // gone without RemoveCore
       e.f->RemoveMediator("B");
       EXPECT_EQ(e.Waiting(), std::vector<std::string>{"S2"});
       e.f->RemoveMediator("Unknown");
       EXPECT_TRUE(e.f->HasMediator("S2"));
     }},
};

class FacadeRules : public MvcWorldFixture, public ::testing::WithParamInterface<FacadeCase> {};

TEST_P(FacadeRules, Case) {
  Env env;
  GetParam().run(env);
}

INSTANTIATE_TEST_SUITE_P(Table, FacadeRules, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FacadeCase>& info) { return info.param.name; });

class FacadeTest : public MvcWorldFixture {};

TEST_F(FacadeTest, BroadcastPassesOneNotificationToEveryFacadeInOrder) {
  std::vector<std::pair<std::string, const Interfaces::INotification*>> seen;
  for (const char* key : {"K1", "K2", "K3"}) {
    auto f = MakeFacade(key);
    auto m = std::make_shared<RecMediator>(std::vector<std::string>{"Ping"});
    m->onHandle = [&seen, key](const INotificationPtr& n) { seen.emplace_back(key, n.get()); };
    f->RegisterMediator("M", m);
  }
  Facade::BroadcastNotification("Ping", 5);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].first, "K1");
  EXPECT_EQ(seen[2].first, "K3");
  EXPECT_EQ(seen[0].second, seen[1].second);
  EXPECT_EQ(seen[1].second, seen[2].second);
}

TEST_F(FacadeTest, CreatesScriptMediatorsThroughTheDomainAndCompiledOnesOtherwise) {
  auto domain = std::make_shared<FakeDomain>();
  domain->classes["Game.BagMediator"] = [] { return std::make_shared<RecMediator>(); };
  domain->classes["Game.Broken"] = [] { return std::shared_ptr<Object>(); };
  Extend::MevricAppDomain::appdomain() = domain;
  auto f = MakeFacade("F");
  f->BindMediator("Bag", Type("Game.BagMediator"));
  f->BindMediator("Rec", kRec);
  f->BindMediator("Broken", Type("Game.Broken"));
  f->BindMediator("NotOne", Type::Of<NotACommand>("Test.NotACommand"));
  EXPECT_TRUE(f->CreateMediator("Bag", 1));
  EXPECT_TRUE(f->CreateMediator("Rec"));
  EXPECT_EQ(domain->made, std::vector<std::string>{"Game.BagMediator as Mevric.Interfaces.IMediator"});
  EXPECT_EQ(f->RetrieveMediator("Bag")->MediatorName(), "Bag");
  EXPECT_EQ(f->RetrieveMediator("Bag")->MultitonKey(), "F");
  EXPECT_EQ(Log(), (std::vector<std::string>{"Bag.OnRegister", "Bag.OnReady 1", "Rec.OnRegister", "Rec.OnReady "}));
  EXPECT_FALSE(f->CreateMediator("Broken"));
  EXPECT_TRUE(console().Has(engine::Channel::Error, "[Facade] Can't create mediator Broken"));
  EXPECT_THROW(f->CreateMediator("NotOne"), std::logic_error);
}

TEST_F(FacadeTest, SendsThroughTheViewAndForwardsProxiesAndCommands) {
  auto f = MakeFacade("F");
  auto proxy = std::make_shared<RecProxy>();
  f->RegisterProxy(std::nullopt, proxy);
  EXPECT_EQ(proxy->ProxyName(), "Proxy");
  EXPECT_EQ(proxy->MultitonKey(), "F");
  EXPECT_EQ(f->RetrieveProxy<RecProxy>("Proxy"), proxy);
  EXPECT_EQ(f->RetrieveProxy<RecMediator>("Proxy"), nullptr);
  f->RegisterCommand("Go", std::make_shared<RecCommand>("c"));
  auto m = std::make_shared<RecMediator>(std::vector<std::string>{"Go"});
  f->RegisterMediator("M", m);
  EXPECT_EQ(f->GetMediator("M"), m);
  // A notifier with the key sends through its facade.
  proxy->SendNotification("Go", 3, "t");
  EXPECT_EQ(Log().back(), "M.Handle Go");
  EXPECT_EQ(CountOf("c.Execute Go key=F"), 1);
  EXPECT_EQ(f->RemoveProxy("Proxy"), proxy);
  EXPECT_EQ(CountOf("Proxy.OnRemove"), 1);
  EXPECT_FALSE(f->HasProxy("Proxy"));
}

}  // namespace
}  // namespace mvc_test
