// The page manager and the UI root: sorting bands, mode rules, the back key, the blocker, the
// mask and the layout lines.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/game_event_manager.h"
#include "core/mvc/mvc.h"
#include "engine/camera.h"
#include "engine/event_system.h"
#include "engine/input.h"
#include "engine/rect_transform.h"
#include "engine/scene_object.h"
#include "engine/ui_canvas.h"
#include "engine/ui_graphics.h"
#include "engine/world.h"
#include "engine_testing/testing.h"
#include "ui/pages.h"
#include "ui/ui_root.h"

namespace {

using namespace Pellon::UI;
using engine::SceneObject;

// One log shared by pages, sub-pages and event handlers, so a test compares their interleaved
// order. It is static and outlives a test, hence the clear in SetUp.
std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

// A page that logs its hooks under a tag. The tag is separate from the asset name, which keeps
// pages apart where a test needs names such as n1 or pop2. consumesBack is the answer to the back
// key: true stops the search for a taker, false passes the key on.
class Page : public UIPage {
 public:
  explicit Page(std::string tag = "page", bool consumesBack = false) : tag_(std::move(tag)), consumesBack_(consumesBack) {}
  void InitBehavior() override { Log().push_back(tag_ + ".InitBehavior"); }
  void OnLoadComplete(UIBind* bind) override {
    // This hook calls the base before it logs, so UIPage does its own part of loading first; the
    // other hooks here replace the base ones.
    UIPage::OnLoadComplete(bind);
    Log().push_back(tag_ + ".OnLoadComplete");
  }
  void OnShow() override { Log().push_back(tag_ + ".OnShow"); }
  void OnHide() override { Log().push_back(tag_ + ".OnHide"); }
  void OnFadeInEnd() override { Log().push_back(tag_ + ".OnFadeInEnd"); }
  void OnFadeOutEnd() override { Log().push_back(tag_ + ".OnFadeOutEnd"); }
  void OnClose() override { Log().push_back(tag_ + ".OnClose"); }
  bool OnBackKeyPress() override {
    Log().push_back(tag_ + ".OnBackKeyPress");
    return consumesBack_;
  }

 private:
  std::string tag_;
  bool consumesBack_;
};

class Sub : public AbstractPage {
 public:
  void OnLoadComplete(UIBind*) override { Log().push_back("sub" + std::to_string(index) + ".OnLoadComplete"); }
  void OnClose() override { Log().push_back("sub" + std::to_string(index) + ".OnClose"); }
  // Filled in after CreateSubPage, since the type builds its object without arguments; it must be
  // set before Load for the log to name the right sub-page.
  int index = 0;
};

class PageManagerTest : public engine::testing::WorldFixture {
 protected:
  // Assets p0 to p39 are plain pages with a bind, enough for the test that fills a whole sorting
  // band. All of this has to be in place before a test loads its first page.
  void SetUp() override {
    WorldFixture::SetUp();
    Log().clear();
    for (int i = 0; i < 40; ++i) AddAsset("p" + std::to_string(i));
    AddAsset("nest", [](SceneObject& root) {
      auto& nest = root.AddComponent<NestCanvas>();
      nest.graphicRaycaster = false;
    });
    GameEventManager::Instance();
    for (auto t : {GameEventTypes::OnUIPageLoad, GameEventTypes::OnUIPageClose})
      GameEventManager::RegisterEvent(t, [](GameEventTypes type, const engine::ValueList& args) {
        // Load events are logged with 83 in front and close events with 84, followed by the first
        // argument, which is the page's asset name.
        Log().push_back(std::string(type == GameEventTypes::OnUIPageLoad ? "83 " : "84 ") + args.at(0).ToString());
      });
    MakeRoot();
  }
  // extra is captured by value, so the builder stays valid after this call has returned.
  void AddAsset(const std::string& name, std::function<void(SceneObject&)> extra = {}) {
    world().resources().Add("assets/ui/panelui/" + name, engine::TemplateAsset::Build(name, [extra](SceneObject& root) {
                              root.AddComponent<UIBind>();
                              if (extra) extra(root);
                            }));
  }
  // A root with a UI camera, a root canvas filling the screen, a panel root, a mask and a template.
  void MakeRoot() {
    SceneObject& go = SceneObject::CreateWithRect("UIRoot");
    SceneObject& camObj = SceneObject::Create("UICamera");
    camObj.transform().SetPosition({0, 0, -100});
    auto& cam = camObj.AddComponent<engine::Camera>();
    cam.orthographic = true;
    // Half the view height: 7.5 world units for the 750 units of the reference height gives the
    // scale 0.01 that the layout test expects.
    cam.orthographicSize = 3.75f;
    auto& canvas = go.AddComponent<engine::Canvas>();
    canvas.renderMode = engine::RenderMode::ScreenSpaceCamera;
    canvas.worldCamera = engine::Ref<engine::Camera>(&cam);
    auto& scaler = go.AddComponent<engine::CanvasScaler>();
    scaler.uiScaleMode = engine::CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler.referenceResolution = {1334, 750};
    // Expand keeps the canvas at least as large as the reference both ways; a screen of another
    // shape makes one side longer and crops neither.
    scaler.screenMatchMode = engine::CanvasScaler::ScreenMatchMode::Expand;
    auto child = [&](const std::string& name) -> SceneObject& {
      SceneObject& o = SceneObject::CreateWithRect(name);
      o.transform().SetParent(&go.transform(), false);
      auto* rt = o.rectTransform();
      rt->SetAnchorMin({0, 0});
      rt->SetAnchorMax({1, 1});
      rt->SetSizeDelta({0, 0});
      return o;
    };
    SceneObject& panel = child("PanelRoot");
    SceneObject& mask = child("Mask");
    mask.AddComponent<engine::Image>();
    SceneObject& templ = child("TemplatePageCanvas");
    templ.AddComponent<engine::Canvas>();
    templ.AddComponent<engine::GraphicRayCaster>();
    // Kept inactive so that the template itself neither draws nor catches touches.
    templ.SetActive(false);
    // The references are filled in after the component is added, so they are complete before the
    // first Step and the first page but not while the component is being added.
    root_ = &go.AddComponent<UIRoot>();
    root_->m_PanelRoot = engine::Ref<engine::Transform>(&panel.transform());
    root_->m_UICamera = engine::Ref<engine::Camera>(&cam);
    root_->m_RootCanvas = engine::Ref<engine::Canvas>(&canvas);
    root_->m_RootCanvasRect = engine::Ref<engine::RectTransform>(go.rectTransform());
    root_->m_Mask = engine::Ref<engine::Transform>(&mask.transform());
    root_->m_TemplatePageCanvas = engine::Ref<engine::Canvas>(templ.GetComponent<engine::Canvas>());
    // Picked asks EventSystem::current(), which would have nothing to return without this object.
    SceneObject::Create("EventSystem").AddComponent<engine::EventSystem>();
  }
  // Creates a page, sets its type and mode and then loads it. The order matters, because Load
  // applies the mode rules and picks the sorting order. The handle comes back even if the load
  // fails. Dropping it does not close the page: the band test lets its handles go and the orders
  // still climb.
  std::shared_ptr<Page> Open(const std::string& name, UIType type = UIType::Normal, int32_t mode = UIMode::DoNothing,
                             bool async = false, std::string tag = {}, bool back = false) {
    auto p = std::make_shared<Page>(tag.empty() ? name : tag, back);
    p->type = type;
    p->mode = mode;
    p->Load(name, async);
    return p;
  }
  // A touchable image filling the page's canvas.
  void Touchable(UIPage& page, const std::string& name) {
    // Needs the page's canvas, so call it after a synchronous Load or once an async one has a
    // canvas.
    SceneObject& o = SceneObject::CreateWithRect(name);
    o.transform().SetParent(&page.canvas->transform(), false);
    auto* rt = o.rectTransform();
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({1, 1});
    rt->SetSizeDelta({0, 0});
    o.AddComponent<engine::Image>();
  }
  // Names of the objects hit at a screen point, the topmost first.
  std::vector<std::string> Picked(engine::Vector2 at) {
    std::vector<std::string> out;
    for (const auto& h : engine::EventSystem::current()->PickAll(at)) out.push_back(h.object ? h.object->name() : "?");
    return out;
  }
  UIRoot* root_ = nullptr;
};

TEST_F(PageManagerTest, HooksOfAPageWithTwoSubPagesFollowTheFixedOrder) {
  auto p = std::make_shared<Page>("page");
  // The sub-pages are made before Load, so they take part in the page's load hooks.
  for (int i = 1; i <= 2; ++i)
    std::static_pointer_cast<Sub>(p->CreateSubPage(Mevric::Type::Of<Sub>("Test.Sub")))->index = i;
  p->Load("p0", false);
  p->Close();
  // The page's hook runs before those of its sub-pages, which follow in the order they were made,
  // and the event comes after the hooks. The asset has no player, so both fades end at once. A
  // plain open and close calls neither OnShow nor OnHide.
  EXPECT_EQ(Log(), (std::vector<std::string>{"page.InitBehavior", "page.OnLoadComplete", "sub1.OnLoadComplete",
                                             "sub2.OnLoadComplete", "page.OnFadeInEnd", "83 p0", "page.OnFadeOutEnd",
                                             "page.OnClose", "sub1.OnClose", "sub2.OnClose", "84 p0"}));
}

TEST_F(PageManagerTest, SortingOrdersStepWithinTheLayerBands) {
  auto a = Open("p0");
  auto b = Open("p1");
  // Normal pages start from 9000 and take 100 for each page, so the first gets 9100 and the second
  // 9200.
  EXPECT_EQ(a->sortingOrder(), 9100);
  EXPECT_EQ(b->sortingOrder(), 9200);
  b->Close();
  // The order depends on the pages still open and not on a running counter: with b closed, its
  // 9200 is free again.
  EXPECT_EQ(Open("p2")->sortingOrder(), 9200);
  EXPECT_EQ(Open("p3", UIType::Bottom)->sortingOrder(), 100);
  EXPECT_EQ(Open("p4", UIType::PopUp)->sortingOrder(), 21100);
  EXPECT_FALSE(console().Has(engine::Channel::Warning, "beyond the band"));
  std::shared_ptr<Page> last;
  // Two Normal pages are open, and these 28 (p8 to p35) make 30. The last gets 9000 + 30 * 100 =
  // 12000, one past the band's end at 11999. It still opens with that order; the warning is the
  // sole sign.
  for (int i = 3; i <= 30; ++i) last = Open("p" + std::to_string(i + 5));  // pages 3 to 30 of Normal
  EXPECT_EQ(last->sortingOrder(), 12000);
  EXPECT_TRUE(console().Has(engine::Channel::Warning, "[UIPage] p35 sorts at 12000, beyond the band of layer 3 (9000 to 11999)"))
      << console().Dump();
  auto* canvas = a->pageCanvas();
  ASSERT_NE(canvas, nullptr);
  // Page canvases are nested under the root canvas, and without the override they would sort with
  // it and their own order would not count.
  EXPECT_TRUE(canvas->overrideSorting);
  EXPECT_EQ(canvas->renderMode, engine::RenderMode::ScreenSpaceCamera);
  EXPECT_EQ(&a->canvas->transform().parent()->owner(), &root_->panelRoot()->owner());
  EXPECT_EQ(a->canvas->name(), "p0");
}

TEST_F(PageManagerTest, ModeRules) {
  using M = UIMode;
  // One rule per row: the pages opened first, then the page under test, then what each earlier
  // page looks like after that page opens and after it closes. The three vectors run parallel to
  // before.
  struct Case {
    const char* what;
    std::vector<std::pair<UIType, int32_t>> before;  // opened first, named b0, b1 ...
    UIType type;
    int32_t mode;
    // isShow is about hiding and not about closing: in the CloseSameType row the first page is
    // closed and still counts as shown.
    std::vector<bool> shownAfterOpen;   // per earlier page
    std::vector<bool> openAfterOpen;    // per earlier page: not closed
    std::vector<bool> shownAfterClose;
    // True when an earlier full-screen page is still up after the tested page has gone.
    bool fullScreenAfterClose;
  };
  // In the row with HideAllButThis twice, the third page has already hidden the first two. The new
  // page hides the third and fourth, and its close shows just those again, because the walk stops
  // at a page whose mode is exactly HideAllButThis. With CanntClose added the mode is no longer
  // exact, so the walk passes that page and shows the rest too. In the PopUp row the Normal page
  // is left alone, and the other PopUp stays hidden afterwards.
  const Case cases[] = {
      {"DoNothing with CloseSameType closes nothing", {{UIType::Normal, M::DoNothing}}, UIType::Normal,
       M::DoNothing | M::CloseSameType, {true}, {true}, {true}, false},
      {"CloseSameType spares the protected", {{UIType::Normal, M::DoNothing}, {UIType::Normal, M::CanntClose}, {UIType::PopUp, M::DoNothing}},
       UIType::Normal, M::CloseSameType, {true, true, true}, {false, true, true}, {true, true, true}, false},
      {"HideOther hides the newest before it and shows it again", {{UIType::Normal, M::DoNothing}, {UIType::Normal, M::DoNothing}},
       UIType::Normal, M::HideOther, {true, false}, {true, true}, {true, true}, false},
      {"HideAllButThis twice stops at the exact one", {{UIType::Bottom, M::DoNothing}, {UIType::Fixed, M::DoNothing},
        {UIType::Normal, M::HideAllButThis}, {UIType::Normal, M::DoNothing}},
       UIType::Normal, M::HideAllButThis, {false, false, false, false}, {true, true, true, true}, {false, false, true, true}, true},
      {"HideAllButThis with another flag does not stop the walk", {{UIType::Bottom, M::DoNothing}, {UIType::Fixed, M::DoNothing},
        {UIType::Normal, M::HideAllButThis | M::CanntClose}},
       UIType::Normal, M::HideAllButThis, {false, false, false}, {true, true, true}, {true, true, true}, false},
      {"PopUp HideAllButThis leaves other PopUps hidden", {{UIType::Bottom, M::DoNothing}, {UIType::Normal, M::DoNothing},
        {UIType::PopUp, M::DoNothing}},
       UIType::PopUp, M::HideAllButThis, {false, true, false}, {true, true, true}, {true, true, false}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::shared_ptr<Page>> before;
    for (size_t i = 0; i < c.before.size(); ++i) before.push_back(Open("p" + std::to_string(i), c.before[i].first, c.before[i].second));
    // The earlier pages use p0 to p3 at most, so p30 cannot collide with one of them.
    auto page = Open("p30", c.type, c.mode);
    for (size_t i = 0; i < before.size(); ++i) {
      EXPECT_EQ(before[i]->isShow, c.shownAfterOpen[i]) << "shown after open " << i;
      EXPECT_EQ(!before[i]->m_IsClose, c.openAfterOpen[i]) << "open " << i;
    }
    page->Close();
    for (size_t i = 0; i < before.size(); ++i) {
      // The shown state of a closed page has no meaning here, so the table's value for it is not
      // compared.
      if (!before[i]->m_IsClose) {
        EXPECT_EQ(before[i]->isShow, c.shownAfterClose[i]) << "shown after close " << i;
      }
    }
    EXPECT_EQ(UIPage::IsFullScreenShowing(), c.fullScreenAfterClose);
    UIPage::ClearAll();
    // The full-screen flag is static like the page lists, and the row that ends with it true would
    // otherwise carry it into the next one.
    UIPage::SetFullScreenShowing(false);
  }
}

TEST_F(PageManagerTest, AHookThatOpensOrClosesPagesDuringARuleDoesNotBreakTheWalk) {
  // Pages whose hide hook closes another page and opens a new one while HideAllButThis walks.
  class Meddler : public Page {
   public:
    using Page::Page;
    std::shared_ptr<UIPage> victim;
    std::shared_ptr<Page> opened;
    // Runs in the middle of another page's opening, while the manager walks its pages: it removes
    // one page from the list and adds one. opened is assigned before Load, so a hide that arrives
    // during that load does not open a second page.
    void OnHide() override {
      if (victim) victim->Close();
      if (!opened) {
        opened = std::make_shared<Page>("late");
        opened->Load("p20", false);
      }
    }
  };
  auto a = std::make_shared<Meddler>("a");
  a->Load("p0", false);
  auto b = Open("p1");
  a->victim = b;
  auto top = Open("p2", UIType::Normal, UIMode::HideAllButThis);
  EXPECT_TRUE(b->m_IsClose);
  ASSERT_TRUE(a->opened);
  // The walk still has to finish its work on a: hidden by the rule, then shown again when top
  // closes.
  EXPECT_FALSE(a->isShow);
  top->Close();
  EXPECT_TRUE(a->isShow);
}

TEST_F(PageManagerTest, BackKeyGoesToShownPopUpsFirstThenNormal) {
  auto n1 = Open("p0", UIType::Normal, UIMode::DoNothing, false, "n1", true);
  auto n2 = Open("p1", UIType::Normal, UIMode::DoNothing, false, "n2", false);
  auto pop1 = Open("p2", UIType::PopUp, UIMode::DoNothing, false, "pop1", true);
  auto pop2 = Open("p3", UIType::PopUp, UIMode::DoNothing, false, "pop2", true);
  // pop2 is the newest PopUp and would take the key; hidden, it is passed over and pop1 gets it.
  pop2->Hide(false);
  // This page would consume the key as well, yet it shows up in neither log: the search covers
  // PopUp and Normal.
  Open("p4", UIType::Fixed, UIMode::DoNothing, false, "fixed", true);
  Log().clear();
  world().input().FeedKey(engine::KeyCode::Escape, true);
  Step();
  EXPECT_EQ(Log(), std::vector<std::string>{"pop1.OnBackKeyPress"});
  // The one PopUp left is hidden, so the search moves on to Normal, newest first. n2 declines, n1
  // accepts, and the call returns true.
  pop1->Close();
  Log().clear();
  EXPECT_TRUE(UIPage::TopWinPageOnBackKeyPress());
  EXPECT_EQ(Log(), (std::vector<std::string>{"n2.OnBackKeyPress", "n1.OnBackKeyPress"}));
  root_->pageIsCanBack = false;
  // The key has to be released for a step before it can count as pressed again. Without this the
  // empty log at the end could come from a key merely held, and not from pageIsCanBack.
  world().input().FeedKey(engine::KeyCode::Escape, false);
  Step();
  world().input().FeedKey(engine::KeyCode::Escape, true);
  Log().clear();
  Step();
  EXPECT_TRUE(Log().empty());
}

TEST_F(PageManagerTest, APageClosedWhileLoadingIsNeverInstantiated) {
  auto p = Open("p0", UIType::Normal, UIMode::DoNothing, true);
  // An async load raises its load event at once, before the asset is there, and no page hook has
  // run yet.
  EXPECT_EQ(Log(), std::vector<std::string>{"83 p0"});
  p->Close();
  EXPECT_EQ(Log().back(), "84 p0");
  Log().clear();
  // Long enough for the load to arrive, as the blocker test needs 3 steps. The late asset must be
  // dropped without a hook, an object or a canvas.
  Step(5);
  EXPECT_TRUE(Log().empty()) << Log().front();
  EXPECT_FALSE(p->sceneObject);
  EXPECT_FALSE(p->canvas);
}

TEST_F(PageManagerTest, AMissingAssetLeavesNoCanvasOrBlockerAndRaisesTheClose) {
  auto p = Open("nothing/here");
  // Both events are raised so that listeners stay balanced, but no hook runs: not even
  // InitBehavior is called without an asset.
  EXPECT_EQ(Log(), (std::vector<std::string>{"83 nothing/here", "84 nothing/here"}));
  EXPECT_TRUE(console().Has(engine::Channel::Error, "[UIPage] Can't load the page asset assets/ui/panelui/nothing/here.prefab"));
  EXPECT_FALSE(p->canvas);
  EXPECT_FALSE(p->m_TouchArea);
  EXPECT_TRUE(UIPage::allPages().empty());
  EXPECT_TRUE(UIPage::PagesOf(UIType::Normal).empty());
  Step();
  // The middle of the 1334x750 screen. A blocker left behind by the failed load would show up here
  // and swallow touches.
  EXPECT_TRUE(Picked({667, 375}).empty());
  // The failure must not spoil the manager's state for the next page.
  EXPECT_NO_THROW(Open("p0"));
}

TEST_F(PageManagerTest, TheBlockerCatchesTouchesWhileAPageLoads) {
  Step();
  auto below = Open("p0");
  Touchable(*below, "below");
  EXPECT_EQ(Picked({667, 375}), std::vector<std::string>{"below"});
  auto loading = Open("p1", UIType::Normal, UIMode::DoNothing, true);
  // The loading page is known here by its canvas name, p1, though it has no content of its own
  // yet. Picking lists what lies below as well, so order is what counts.
  EXPECT_EQ(Picked({667, 375}), (std::vector<std::string>{"p1", "below"})) << "the blocker is on top";
  EXPECT_EQ(root_->uiCamera()->renderNowCount(), 2);
  Step(3);
  ASSERT_TRUE(loading->sceneObject);
  EXPECT_FALSE(loading->m_TouchArea);
  EXPECT_EQ(Picked({667, 375}), std::vector<std::string>{"below"});
  // A page whose NestCanvas turns the raycaster off cannot be touched at all.
  auto nest = Open("nest");
  // The image fills the screen above p0, but its canvas's raycaster is off, so the touch goes
  // through to the page below.
  Touchable(*nest, "nested");
  EXPECT_FALSE(nest->canvas->GetComponent<engine::GraphicRayCaster>()->enabled());
  EXPECT_EQ(Picked({667, 375}), std::vector<std::string>{"below"});
}

TEST_F(PageManagerTest, MaskGoesBehindTheTopPageThatWantsIt) {
  auto a = std::make_shared<Page>("a");
  // Has to be set before Load, where the mask finds its page.
  a->IsShowMask = true;
  a->Load("p0", false);
  // A newer page that does not ask for the mask must not take it from a.
  Open("p1");
  engine::Transform* mask = root_->m_Mask.get();
  EXPECT_EQ(mask->parent(), &a->canvas->transform());
  // The first child is drawn first, so the mask lies behind the page's own content but above the
  // pages below.
  EXPECT_EQ(mask->siblingIndex(), 0);
  EXPECT_TRUE(mask->owner().active());
  a->Close();
  EXPECT_EQ(mask->parent(), &root_->rootCanvas()->transform());
  EXPECT_FALSE(mask->owner().active());
  // Lets the closed canvas really go. As its child the mask would be destroyed with it, and the
  // root would have no mask for the next page.
  Step();
  EXPECT_TRUE(root_->m_Mask) << "moved out before the canvas went";
}

TEST_F(PageManagerTest, TopPageNamesThePanelRootsLastChild) {
  EXPECT_EQ(UIPage::GetTopUIPage(), "");
  auto guide = Open("p0");
  // Renaming the canvas object changes the answer, so the name is read from the object under the
  // panel root and not from the page.
  guide->canvas->SetName("Guide/GuideMaskPanel");
  EXPECT_EQ(UIPage::GetTopUIPage(), "Guide/GuideMaskPanel");
  auto other = Open("p1");
  // The guide mask is now the last child, yet the answer is p1: it is passed over when another
  // page is there and named when it stands alone, as above.
  guide->canvas->transform().MoveToLast();
  EXPECT_EQ(UIPage::GetTopUIPage(), "p1");
}

TEST_F(PageManagerTest, ModeValuesWithoutAFlagAreRefused) {
  EXPECT_TRUE(UIMode(UIMode::HideOther | UIMode::CanntClose).IsModeOn(UIMode::CanntClose));
  // The sign bit is no flag. The value is accepted for its lowest bit, but asking for the sign bit
  // gives false.
  EXPECT_FALSE(UIMode(static_cast<int32_t>(0x80000001u)).IsModeOn(static_cast<int32_t>(0x80000000u)));
  // Neither value holds a flag, so the constructor must throw a logic_error for both.
  for (int32_t bad : {0, static_cast<int32_t>(0x80000000u)}) {
    try {
      UIMode m(bad);
      ADD_FAILURE() << "accepted " << bad;
    } catch (const std::logic_error& e) {
      EXPECT_NE(std::string(e.what()).find(" UIMode设置错误,必须是UIMode开关"), std::string::npos) << e.what();
      EXPECT_EQ(std::string(e.what()).substr(0, 1), bad == 0 ? "0" : "1");
    }
  }
}

TEST_F(PageManagerTest, RootSizesTheInterfaceAndLogsItsLayout) {
  struct Case {
    int w, h;
    engine::Vector2 size;
    bool matchHeight, matchWidth;
  };
  // 2340x1080 is wider than the reference shape, so the height is matched: 1080 / 750 = 1.44 and
  // 2340 / 1.44 = 1625. 1024x768 is narrower, so the width is matched: 768 * 1334 / 1024 = 1000.5.
  // At the reference size neither flag is set.
  const Case cases[] = {
      {1334, 750, {1334, 750}, false, false},
      {2340, 1080, {1625, 750}, true, false},
      {1024, 768, {1334, 1000.5f}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    engine::Vector2 size = UIRoot::UiSizeFor(c.w, c.h);
    EXPECT_NEAR(size.x, c.size.x, 0.01f);
    EXPECT_NEAR(size.y, c.size.y, 0.01f);
    EXPECT_EQ(UIRoot::IsMatchHeightFor(c.w, c.h), c.matchHeight);
    EXPECT_EQ(UIRoot::IsMatchWidthFor(c.w, c.h), c.matchWidth);
    // The root canvas's scaler gives the same size.
    world().app().screenWidth = c.w;
    world().app().screenHeight = c.h;
    // The scaler takes up the new screen size during the step; before it the rect would still have
    // the previous case's size.
    Step();
    engine::Rect r = root_->m_RootCanvasRect->rect();
    EXPECT_NEAR(r.width, c.size.x, 0.05f);
    EXPECT_NEAR(r.height, c.size.y, 0.05f);
  }
  // The screen is still 1024x768 from the last case, so the scale does not follow the screen's
  // shape.
  EXPECT_NEAR(root_->uiScale(), 0.01f, 1e-7f);
  // Back at the reference size, where the centred rect starts at minus half of each side: -667 and
  // -375.
  world().app().screenWidth = 1334;
  world().app().screenHeight = 750;
  Step();
  console().Clear();
  root_->Log();
  EXPECT_EQ(console().Texts(engine::Channel::Plain), std::vector<std::string>{"x:-667,y:-375,width:1334,height:750"});
  // Without the rect there is nothing to report, and Log must print no line instead of failing.
  root_->m_RootCanvasRect = {};
  console().Clear();
  root_->Log();
  EXPECT_TRUE(console().Texts(engine::Channel::Plain).empty());
}

}  // namespace

namespace {

// Kept apart from the fixture above so that no root built in code exists: UIRoot::S() can then be
// just the one from the sample.
class SampleRootTest : public engine::testing::WorldFixture {};

TEST_F(SampleRootTest, TheSampleUiRootWiresItsCanvasesAndLogsItsSize) {
  // Must come before FromJson, which needs the types to be known when it reads the components.
  RegisterUiRootTypes(world().types());
  std::ifstream in(std::string(GC_SOURCE_DIR) + "/sample/content/ui/uiroot/assets/ui/uiroot.prefab.tmpl.json");
  // A path that cannot be opened reads as empty text, so the failure shows at the asset assertion
  // below.
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto asset = engine::TemplateAsset::FromJson(text, "uiroot");
  ASSERT_TRUE(asset && asset->root()) << console().Dump();
  engine::Instantiate(*asset->root());
  UIRoot* root = UIRoot::S();
  ASSERT_NE(root, nullptr);
  ASSERT_TRUE(root->uiCamera() && root->rootCanvas() && root->m_TemplatePageCanvas && root->m_Mask);
  // Both references come from the template; they have to lead to the same camera within the
  // instance.
  EXPECT_EQ(root->rootCanvas()->worldCamera.get(), root->uiCamera());
  EXPECT_NEAR(root->uiScale(), 0.01f, 1e-7f);
  console().Clear();
  root->Log();
  EXPECT_EQ(console().Texts(engine::Channel::Plain), std::vector<std::string>{"x:-667,y:-375,width:1334,height:750"})
      << console().Dump();
  auto page = std::make_shared<UIPage>();
  // An empty template: a page without a UIBind still gets its canvas and its sorting order.
  world().resources().Add("assets/ui/panelui/s", engine::TemplateAsset::Build("s", [](SceneObject&) {}));
  page->Load("s", false);
  ASSERT_TRUE(page->canvas);
  EXPECT_EQ(page->canvas->transform().parent(), root->panelRoot());
  EXPECT_EQ(page->sortingOrder(), 9100);
  EXPECT_TRUE(page->canvas->activeInTree());

  // A scene switch keeps the root and the pages on it: later scenes' overlays still find them.
  engine::Ref<engine::SceneObject> canvas(page->canvas.get());
  world().scenes().Register(1, "next", {});
  world().scenes().Load(1);
  Step(2);
  EXPECT_EQ(UIRoot::S(), root);
  EXPECT_TRUE(canvas);
  EXPECT_TRUE(root->uiCamera());
}

}  // namespace
