// Pages: the hook order of loading, bulk closing, tear-down and sub-pages.
#include <gtest/gtest.h>

#include "core/game_event_manager.h"
#include "core/mvc/mvc.h"
#include "engine/scene_object.h"
#include "engine_testing/testing.h"
#include "ui/native_edit_box.h"
#include "ui/pages.h"
#include "ui/ui_root.h"

namespace {

using namespace Pellon::UI;

// One log shared by the page, sub-page and mediator classes, so that the order between them can be
// checked. It outlives a test, which is why SetUp clears it.
std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

class RecPage : public UIPage {
 public:
  void InitBehavior() override { Log().push_back("page.InitBehavior"); }
  void OnLoadComplete(UIBind* bind) override {
    // The base runs before the entry is written, so whatever the base call itself caused to be
    // logged would stand ahead of it.
    UIPage::OnLoadComplete(bind);
    Log().push_back(std::string("page.OnLoadComplete ") + (bind ? "bind" : "none"));
  }
  void OnFadeInEnd() override { Log().push_back("page.OnFadeInEnd"); }
  void OnFadeOutEnd() override { Log().push_back("page.OnFadeOutEnd"); }
  void OnClose() override { Log().push_back("page.OnClose"); }
};

class RecSubPage : public AbstractPage {
 public:
  void OnLoadComplete(UIBind* bind) override { Log().push_back(std::string("sub.OnLoadComplete ") + (bind ? "bind" : "none")); }
  void OnClose() override { Log().push_back("sub.OnClose"); }
};

class HolderMediator : public Mevric::Patterns::Mediator {
 public:
  void OnLoadComplete() override { Log().push_back("holder.OnLoadComplete"); }
  void OnSubPageLoadComplete() override { Log().push_back("holder.OnSubPageLoadComplete"); }
  // Closing the mediator's page from here is what links removal of a holder to the closing of its
  // page. If the view component holds no RecPage, nothing is closed.
  void OnRemove() override {
    Log().push_back("holder.OnRemove");
    if (auto page = ViewComponent().PayloadShared<RecPage>()) page->Close();
  }
};

// Knows one class name and records each creation as "name as base", so a test can see which
// requests reached the domain. The object made is a RecSubPage whatever the name.
class FakeDomain : public Mevric::Extend::IScriptDomain {
 public:
  std::vector<std::string> made;
  bool HasClass(std::string_view n) const override { return n == "Game.ScriptSubPage"; }
  std::shared_ptr<Mevric::Object> CreateInstance(std::string_view n, std::string_view base) override {
    made.push_back(std::string(n) + " as " + std::string(base));
    return std::make_shared<RecSubPage>();
  }
};

class PagesTest : public engine::testing::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    Log().clear();
    // The assets are stored under lower-case names while the tests load "Test/A", so loading
    // depends on the page lowering the name. The UIBind on the root is what makes the load hooks
    // log "bind" instead of "none".
    for (const char* name : {"test/a", "test/b"})
      world().resources().Add(std::string("assets/ui/panelui/") + name,
                              engine::TemplateAsset::Build(name, [](engine::SceneObject& root) { root.AddComponent<UIBind>(); }));
    GameEventManager::Instance();
    // Both events carry the page name as their first argument, in the spelling given to Load.
    for (auto t : {GameEventTypes::OnUIPageLoad, GameEventTypes::OnUIPageClose})
      GameEventManager::RegisterEvent(t, [](GameEventTypes type, const engine::ValueList& args) {
        Log().push_back(std::string(type == GameEventTypes::OnUIPageLoad ? "OnUIPageLoad " : "OnUIPageClose ") +
                        args.at(0).ToString());
      });
  }
  void TearDown() override {
    Mevric::Patterns::Facade::ResetClassState();
    WorldFixture::TearDown();
  }

  // A page owned by a mediator of facade "F", with one sub-page.
  std::shared_ptr<RecPage> OwnedPage() {
    // The facade is made once per test and kept, so a test can ask it afterwards whether the
    // holder is still registered.
    if (!facade) {
      facade = std::make_shared<Mevric::Patterns::Facade>();
      facade->Init("F");
    }
    holder = std::make_shared<HolderMediator>();
    facade->RegisterMediator("Holder", holder);
    auto page = std::make_shared<RecPage>();
    // The link goes both ways: the page reaches its mediator through holder, and OnRemove finds
    // the page through the view component. The payload is stored as a shared RecPage, the type
    // OnRemove asks for.
    page->holder = holder;
    holder->SetViewComponent(engine::Value::Payload(page));
    // Added before Load, so that the sub-page takes part in the load hooks.
    page->CreateSubPage(Mevric::Type::Of<RecSubPage>("Test.RecSubPage"));
    return page;
  }

  std::shared_ptr<Mevric::Patterns::Facade> facade;
  std::shared_ptr<HolderMediator> holder;
};

// Shared by the synchronous and asynchronous tests. OnUIPageLoad is left out because its place
// differs: last after a synchronous load, first in an asynchronous one.
const std::vector<std::string> kLoadOrder = {
    "holder.OnLoadComplete", "page.InitBehavior", "page.OnLoadComplete bind", "sub.OnLoadComplete bind",
    "holder.OnSubPageLoadComplete", "page.OnFadeInEnd"};

TEST_F(PagesTest, SynchronousLoadRunsTheHooksInOrder) {
  auto page = OwnedPage();
  page->Load("Test/A", false);
  auto expected = kLoadOrder;
  expected.push_back("OnUIPageLoad Test/A");
  EXPECT_EQ(Log(), expected);
  EXPECT_EQ(page->m_BundleName, "assets/ui/panelui/test/a.prefab");
  EXPECT_TRUE(page->m_IsLoadCompleted);
  ASSERT_TRUE(page->sceneObject);
  EXPECT_EQ(page->sceneObject->transform().parent(), &page->canvas->transform());
  EXPECT_EQ(UIPage::FindPage("Test/A"), page);
  EXPECT_EQ(UIPage::PagesOf(UIType::Normal).size(), 1u);
  // A second page under a name already open is refused with an exception, and the page list stays
  // as it was.
  EXPECT_THROW(std::make_shared<RecPage>()->Load("Test/A", false), std::logic_error);
  EXPECT_EQ(UIPage::allPages().size(), 1u);
}

TEST_F(PagesTest, AsynchronousLoadRunsTheHooksWhenTheAssetArrives) {
  auto page = OwnedPage();
  page->Load("Test/A", true);
  // The event goes out during the Load call itself, before the asset is there; the hooks wait for
  // the asset.
  EXPECT_EQ(Log(), std::vector<std::string>{"OnUIPageLoad Test/A"});
  StepUntil([&] { return page->m_IsLoadCompleted; }, 10);
  // Drops the OnUIPageLoad entry just checked, leaving the part that must equal the synchronous
  // order.
  Log().erase(Log().begin());
  EXPECT_EQ(Log(), kLoadOrder);

  // Closed while loading: never instantiated, closed at once.
  Log().clear();
  auto other = std::make_shared<RecPage>();
  other->Load("Test/B", true);
  // The page has no instance yet, but the closing hooks and the close event still run. The five
  // steps afterwards give the asset time to arrive and show that it is not instantiated then.
  other->Close();
  Step(5);
  EXPECT_FALSE(other->sceneObject);
  EXPECT_EQ(Log(), (std::vector<std::string>{"OnUIPageLoad Test/B", "page.OnFadeOutEnd", "page.OnClose",
                                             "OnUIPageClose Test/B"}));
}

TEST_F(PagesTest, SubPagesComeFromTheScriptDomainWhenItHasTheClass) {
  auto domain = std::make_shared<FakeDomain>();
  Mevric::Extend::MevricAppDomain::appdomain() = domain;
  UIPage page;
  // This type is only a name, so the domain has to supply the object. The next one is unknown to
  // the domain and is made from its C++ type, and the third can be made by neither.
  EXPECT_NE(page.CreateSubPage(Mevric::Type("Game.ScriptSubPage")), nullptr);
  EXPECT_NE(page.CreateSubPage(Mevric::Type::Of<RecSubPage>("Test.RecSubPage")), nullptr);
  EXPECT_EQ(page.CreateSubPage(Mevric::Type("Game.Unknown")), nullptr);
  // The failed request adds nothing to the list.
  EXPECT_EQ(page.m_subPages.size(), 2u);
  EXPECT_EQ(domain->made, std::vector<std::string>{"Game.ScriptSubPage as Pellon.UI.AbstractPage"});
  EXPECT_TRUE(console().Has(engine::Channel::Error, "[UIPage] Can't create the sub-page Game.Unknown"));
}

TEST_F(PagesTest, TryCloseAllAsksHoldersAndTearsDownTheRest) {
  auto owned = OwnedPage();
  owned->Load("Test/A", false);
  auto loose = std::make_shared<RecPage>();
  loose->Load("Test/B", false);
  // Clears the load entries, so that the comparison sees only what closing logs.
  Log().clear();
  UIPage::TryCloseAll();
  // The holder's mediator removes itself, and its OnRemove closes its page (animated path);
  // the page without a holder is torn down at once (no sub-page hooks, no event).
  EXPECT_EQ(Log(), (std::vector<std::string>{"holder.OnRemove", "page.OnFadeOutEnd", "page.OnClose", "sub.OnClose",
                                             "OnUIPageClose Test/A", "page.OnClose"}));
  EXPECT_FALSE(facade->HasMediator("Holder"));
  EXPECT_TRUE(UIPage::allPages().empty());
  EXPECT_TRUE(UIPage::PagesOf(UIType::Normal).empty());
  // Runs a frame before looking at the references, so that destruction left to the end of a frame
  // has taken place.
  Step(1);
  EXPECT_FALSE(owned->canvas);
  EXPECT_FALSE(loose->sceneObject);
}

TEST_F(PagesTest, ClearAllTearsEveryPageDownWithoutAskingHolders) {
  auto owned = OwnedPage();
  owned->Load("Test/A", false);
  // A reference of the test's own, since the page may let go of its instance while being torn
  // down.
  auto instance = owned->sceneObject;
  Log().clear();
  UIPage::ClearAll();
  // Even a page with a holder gets only its own OnClose here: no fade, no sub-page hook and no
  // close event. The mediator stays registered.
  EXPECT_EQ(Log(), std::vector<std::string>{"page.OnClose"});
  EXPECT_TRUE(facade->HasMediator("Holder"));
  EXPECT_TRUE(owned->m_IsClose);
  EXPECT_TRUE(UIPage::allPages().empty());
  EXPECT_TRUE(UIPage::PagesOf(UIType::Normal).empty());
  Step(1);
  EXPECT_FALSE(instance);
  // The name can be used again.
  EXPECT_NO_THROW(std::make_shared<RecPage>()->Load("Test/A", false));
}

TEST_F(PagesTest, UiRootAndTheEditBoxListener) {
  auto& go = engine::SceneObject::CreateWithRect("UIRoot");
  go.rectTransform()->SetSizeDelta({1334, 750});
  auto& root = go.AddComponent<UIRoot>();
  root.m_RootCanvasRect = engine::Ref<engine::RectTransform>(go.rectTransform());
  EXPECT_EQ(UIRoot::S(), &root);
  root.Log();
  // With the pivot in the middle the rectangle starts at minus half its size: -1334 / 2 = -667 and
  // -750 / 2 = -375.
  EXPECT_TRUE(console().Has(engine::Channel::Plain, "x:-667,y:-375,width:1334,height:750"));

  engine::SceneObject* listener = Tolvane::NativeEditBox::SetupGlobalListener();
  ASSERT_NE(listener, nullptr);
  EXPECT_EQ(listener->name(), "NativeEditBoxGlobalListener_1000");
  // Repeated set-up returns the existing listener instead of making a second one.
  EXPECT_EQ(Tolvane::NativeEditBox::SetupGlobalListener(), listener);
  EXPECT_EQ(Tolvane::NativeEditBox::KeyboardHeight(), 0.0f);
  // The height is 0 until a provider is set; after that, KeyboardHeight returns what the provider
  // gives.
  Tolvane::NativeEditBox::KeyboardHeightProvider() = [] { return 400.0f; };
  EXPECT_EQ(Tolvane::NativeEditBox::KeyboardHeight(), 400.0f);
}

}  // namespace
