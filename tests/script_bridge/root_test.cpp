// The game root: scene set-up, first load, restart, and the script support services.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/game_event_manager.h"
#include "core/mvc/facade.h"
#include "core/updater.h"
#include "client_game/bundle_scene_loader.h"
#include "client_game/constant_container.h"
#include "client_game/root.h"
#include "client_game/scene_manager.h"
#include "client_script/platform_types.h"
#include "client_script/resource_source.h"
#include "client_script/script_support.h"
#include "engine/camera.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine_testing/testing.h"
#include "fixture.h"
#include "net/network_manager.h"
#include "entities/main_player_control.h"
#include "ui/pages.h"
#include "ui/ui_root.h"

namespace bridge_test {
namespace {

using Mevric::Patterns::Facade;
using Tolvane::Script::BuiltinResourceSource;
using Tolvane::Script::ResourceSource;

// Start leaves traces that the tests look for: its notes, a facade core named "Game", and a
// handler for custom message 5. The note "no old page" appears when no page called "Old" is found,
// which tells the restart test that pages were cleared before the scripts ran.
constexpr std::string_view kMainRoot = R"lua(
local Game = class("Game.Facade", "Mevric.Patterns.Facade")
class("MainRoot")
function MainRoot.Start()
  T.Note("start")
  if Pellon.UI.UIPage.FindPage("Old") == nil then T.Note("no old page") end
  local f = Game.new()
  f:Init("Game")
  NetworkManager.RegisterServerCustom(5, function(id, args) end)
end
)lua";

// Prepares everything Root looks for when it comes alive, so a test can take away or replace one
// piece and see where the set-up stops. Nothing is loaded until Enter is called.
class RootTest : public engine::testing::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    RegisterGameTypes(world().types());
    GameEventManager::CreateInstance();
    // Root loads through the current resource source, so the built-in one is set before Enter. The
    // keys added below are the names under which that source looks things up.
    ResourceSource::Set(std::make_shared<BuiltinResourceSource>());
    auto& res = world().resources();
    res.Add("MainCamera", engine::TemplateAsset::Build("MainCamera", [](engine::SceneObject& root) {
              root.SetTag("MainCamera");
              root.AddComponentByName("engine.Camera");
            }));
    res.Add("ConstantContainer", engine::TemplateAsset::Build("Constants", [](engine::SceneObject& root) {
              root.AddComponent<ConstantContainer>();
            }));
    // The UI root needs a canvas rectangle, so the template builds one beneath it and links it by
    // hand, as a prepared prefab would have it.
    res.Add("assets/ui/uiroot", engine::TemplateAsset::Build("UIRoot", [](engine::SceneObject& root) {
              auto& ui = root.AddComponent<UIRoot>();
              auto& canvas = engine::SceneObject::CreateWithRect("Canvas");
              canvas.transform().SetParent(&root.transform(), false);
              ui.m_RootCanvasRect = engine::Ref<engine::RectTransform>(canvas.rectTransform());
            }));
    SetAssembly(std::string(kNotes) + std::string(kMainRoot));
    // The gesture object must exist before Root does, since Root hands the main camera to the
    // raycaster it finds in the scene.
    engine::SceneObject::Create("Gestures").AddComponent<ScreenRaycaster>();
  }

  // Replaces the script text for the next load. The old entry is removed first so that the name is
  // free, and a domain that is already running keeps the text it was loaded with.
  void SetAssembly(const std::string& text) {
    world().resources().Remove("hotfix/quarrin/quarrin");
    world().resources().Add("hotfix/quarrin/quarrin", engine::TextAsset::FromText(text));
  }

  // The game scene's root comes alive.
  Root& Enter() {
    // Adding the component runs the whole set-up before this returns, so callers read the domain
    // and the console straight away without stepping a frame. The object is remembered for Leave.
    auto& go = engine::SceneObject::Create("Root");
    root_ = engine::Ref<engine::SceneObject>(&go);
    return go.AddComponent<Root>();
  }
  // Destroys the root immediately and does nothing when there is none. Static state such as the
  // events, the facade and the pages stays behind, which is why a following Enter acts as a
  // restart.
  void Leave() {
    if (auto* go = root_.get()) engine::DestroyNow(*go);
    root_ = {};
  }
  // The cast is unchecked, so this may be called only while the source from SetUp is still the
  // current one.
  BuiltinResourceSource& source() { return static_cast<BuiltinResourceSource&>(ResourceSource::Current()); }

  // Counts components of one type below the root objects of all loaded scenes, which shows whether
  // a second camera or container was made by mistake.
  template <class T>
  size_t CountLive() {
    size_t n = 0;
    for (engine::Scene* s : world().scenes().loaded())
      for (engine::SceneObject* r : s->roots()) n += r->GetComponentsBelow<T>(true).size();
    return n;
  }

  // A reference becomes null when its object is destroyed, so Leave can test it before use.
  engine::Ref<engine::SceneObject> root_;
};

TEST_F(RootTest, FirstEntryPreparesTheSceneAndStartsTheScriptsWithoutRaisingEvents) {
  std::vector<int> raised;
  // Listeners go on before Enter, so an event with an id from 1 to 90 raised at any point of the
  // set-up is caught. A first entry has nothing old to clear and must stay silent, unlike the
  // restart below.
  for (int id = 1; id <= 90; ++id)
    GameEventManager::RegisterEvent(static_cast<GameEventTypes>(id),
                                    [&raised](GameEventTypes e, const engine::ValueList&) { raised.push_back(static_cast<int>(e)); });
  Root& root = Enter();

  ASSERT_TRUE(root.appdomain);
  EXPECT_EQ(Noted(*root.appdomain), "start,no old page");
  EXPECT_TRUE(raised.empty());
  EXPECT_EQ(CountLive<engine::Camera>(), 1u);
  EXPECT_EQ(CountLive<ConstantContainer>(), 1u);
  EXPECT_TRUE(engine::SceneObject::FindByName("ConstantContainer"));
  // These totals are exact, so adding or removing an adapter or a delegate registration means
  // updating them here, along with the adapter count in the failing-entry test.
  EXPECT_EQ(root.appdomain->adapters().size(), 11u);
  EXPECT_EQ(root.appdomain->delegateManager().registrations().size(), 159u);
  EXPECT_EQ(Mevric::Extend::MevricAppDomain::appdomain(), root.appdomain);
  EXPECT_TRUE(Facade::HasCore("Game"));

  ASSERT_TRUE(Root::uiRoot());
  EXPECT_TRUE(UIRoot::S());
  EXPECT_TRUE(console().Has("x:"));  // the UI root's layout line
  auto* raycaster = engine::SceneObject::FindByName("Gestures")->GetComponent<ScreenRaycaster>();
  // One entry that equals the main camera's component shows that Root filled the list on the
  // raycaster made in SetUp.
  ASSERT_EQ(raycaster->Cameras.size(), 1u);
  EXPECT_EQ(raycaster->Cameras[0], Root::mainCameraObj()->GetComponent<engine::Camera>());
  EXPECT_EQ(world().app().targetFrameRate, 30);
  EXPECT_TRUE(world().app().runInBackground);
  EXPECT_TRUE(source().IsPreserved("shader/mfm"));
  EXPECT_TRUE(source().IsPreserved("font/wryh"));
  // The assembly's bundle was given back at once; the UI root's keeps its reference.
  EXPECT_EQ(source().SyncReferences("hotfix/quarrin"), 0);
  EXPECT_EQ(source().SyncReferences("assets/ui/uiroot.prefab"), 1);
}

TEST_F(RootTest, ConstantContainerMakesItsFourRootsInOrder) {
  Enter();
  auto* container = engine::SceneObject::FindByName("ConstantContainer");
  ASSERT_TRUE(container);
  std::vector<std::string> names;
  // Names are gathered in child order, so the comparison below checks the order of creation as
  // well as the set of roots.
  for (engine::Transform* child : container->transform().children()) {
    names.push_back(child->owner().name());
    EXPECT_EQ(child->localPosition(), engine::Vector3(0, 0, 0));
    EXPECT_EQ(child->localScale(), engine::Vector3(1, 1, 1));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"SelectionRoot", "PathRoot", "AvatarRoot", "SceneEffectRoot"}));
  EXPECT_EQ(ConstantContainer::pathRoot()->owner().name(), "PathRoot");
  EXPECT_EQ(ConstantContainer::avatarRoot()->owner().name(), "AvatarRoot");
  // The main player's path markers go under the same root, also when it is set again.
  EXPECT_EQ(MainPlayerPath::pathRoot(), ConstantContainer::pathRoot());
  auto& other = engine::SceneObject::Create("OtherPathRoot");
  ConstantContainer::SetPathRoot(&other.transform());
  EXPECT_EQ(MainPlayerPath::pathRoot(), &other.transform());
}

TEST_F(RootTest, TheGameTypesMakeThePathGestureAndPoolComponentsByName) {
  auto& go = engine::SceneObject::Create("named");
  // These names are the keys under which the components are registered, so renaming one breaks
  // whatever builds it by name. The name is printed with a failure because the loop shares one
  // check.
  for (const char* name : {"pathing.GridGraph", "pathing.Seeker", "pathing.FunnelModifier", "pathing.FollowerAgent",
                           "pathing.DestinationSetter", "gestures.ScreenRaycaster", "gestures.TapRecognizer",
                           "gestures.DragRecognizer", "gestures.PinchRecognizer", "pool.SpawnPool"})
    EXPECT_NE(go.AddComponentByName(name), nullptr) << name;
}

TEST_F(RootTest, RestartClearsInOrderAndReloadsIntoANewDomain) {
  Root& first = Enter();
  // Holding the old domain keeps its memory in use, so the new domain cannot land at the same
  // address and the inequality check below means something.
  std::shared_ptr<Tolvane::Script::AppDomain> oldDomain = first.appdomain;
  Noted(*oldDomain);
  engine::SceneObject* oldCamera = Root::mainCameraObj().get();
  engine::Ref<engine::SceneObject> oldUiRoot = Root::uiRoot();
  // The page, the pool, the UI root and the clock stand for state left over from the first run.
  // Each is checked after the restart to see that it was cleared or replaced.
  auto page = std::make_shared<Pellon::UI::UIPage>();
  page->Load("Old", false);
  auto& pool = engine::SceneObject::Create("pool");
  SpawnPools::Add(&pool);
  engine::Ref<Updater> oldClock(Updater::Instance());

  std::vector<std::string> seen;
  // Both handlers record whether the facade still exists at the moment they are called, which
  // turns the order of the clearing steps into text that can be compared.
  GameEventManager::RegisterEvent(GameEventTypes::ClearEffectAll, [&](GameEventTypes, const engine::ValueList& a) {
    seen.push_back("54 args " + std::to_string(a.size()) + " facade " + (Facade::HasCore("Game") ? "kept" : "gone"));
  });
  GameEventManager::RegisterEvent(GameEventTypes::GameRestart, [&](GameEventTypes, const engine::ValueList& a) {
    seen.push_back("40 args " + std::to_string(a.size()) + " facade " + (Facade::HasCore("Game") ? "kept" : "gone") +
                   " custom " + std::to_string(NetworkManager::HandlerCount(5)));
  });

  // Leaving and entering again is the restart itself. The expected order is the effect-clearing
  // event while the facade still lives, then the removal of the facade and the custom handlers,
  // then the game-restart event, and finally the new load.
  Leave();
  Root& second = Enter();
  EXPECT_EQ(seen, (std::vector<std::string>{"54 args 0 facade kept", "40 args 0 facade gone custom 0"}));
  ASSERT_TRUE(second.appdomain);
  EXPECT_NE(second.appdomain, oldDomain);
  EXPECT_EQ(Mevric::Extend::MevricAppDomain::appdomain(), second.appdomain);
  // The scripts started again, after the old pages were gone.
  EXPECT_EQ(Noted(*second.appdomain), "start,no old page");
  EXPECT_TRUE(Facade::HasCore("Game"));
  // The count was 0 when the restart event ran and is 1 now, so this handler comes from the second
  // run of MainRoot.Start and not from the first.
  EXPECT_EQ(NetworkManager::HandlerCount(5), 1u);
  // The game-restart handler survives the clearing; the effect one does not.
  EXPECT_EQ(GameEventManager::HandlerCount(GameEventTypes::GameRestart), 1u);
  EXPECT_EQ(GameEventManager::HandlerCount(GameEventTypes::ClearEffectAll), 0u);

  // The live camera is reused and no second container is made; the UI root is new.
  EXPECT_EQ(Root::mainCameraObj().get(), oldCamera);
  EXPECT_EQ(CountLive<ConstantContainer>(), 1u);
  EXPECT_FALSE(oldUiRoot);
  EXPECT_TRUE(Root::uiRoot());
  EXPECT_TRUE(Pellon::UI::UIPage::allPages().empty());
  EXPECT_EQ(SpawnPools::Count(), 0u);
  EXPECT_NE(Updater::Instance(), oldClock.get());
  // The second load takes the script bundle again, so its reference must be given back again too.
  EXPECT_EQ(source().SyncReferences("hotfix/quarrin"), 0);
}

// The domain is created before the script text is loaded, so it exists here but holds no adapters
// or delegates. Code that finds a domain cannot conclude that the scripts have started.
TEST_F(RootTest, MissingAssemblyEndsTheLoadBeforeAnyRegistration) {
  world().resources().Remove("hotfix/quarrin/quarrin");
  Root& root = Enter();
  EXPECT_TRUE(console().Has(engine::Channel::Error, "[Root] Can't load the script assembly"));
  ASSERT_TRUE(root.appdomain);
  EXPECT_TRUE(root.appdomain->adapters().empty());
  EXPECT_TRUE(root.appdomain->delegateManager().registrations().empty());
}

TEST_F(RootTest, BrokenAssemblyAndFailingEntryAreLoggedWithTheirTraceback) {
  // An error raised inside Start comes after the registrations, so the adapters are all present.
  // Text that does not parse fails earlier, and the second half of the test finds no adapters.
  SetAssembly("class('MainRoot') function MainRoot.Start() error('entry broke') end");
  Root& root = Enter();
  EXPECT_TRUE(console().Has(engine::Channel::Error, "MainRoot.Start")) << console().Dump();
  EXPECT_TRUE(console().Has(engine::Channel::Error, "entry broke"));
  EXPECT_TRUE(console().Has(engine::Channel::Error, "stack traceback"));
  EXPECT_EQ(root.appdomain->adapters().size(), 11u);
  // Stepping shows that a failed entry does not stop the frame loop.
  Step(2);  // frames go on

  Leave();
  SetAssembly("this is not lua");
  Root& again = Enter();
  EXPECT_TRUE(console().Has(engine::Channel::Error, "Could not load the script assembly"));
  EXPECT_TRUE(again.appdomain->adapters().empty());
}

// The UI root is loaded before the domain is made, so its absence leaves appdomain null, whereas a
// missing script text leaves an empty domain.
TEST_F(RootTest, MissingUIRootEndsTheSetUp) {
  world().resources().Remove("assets/ui/uiroot");
  Root& root = Enter();
  EXPECT_TRUE(console().Has(engine::Channel::Error, "[Root] Can't load the UI root"));
  EXPECT_FALSE(root.appdomain);
}

TEST_F(RootTest, MainCameraWithoutCameraIsReportedAndTheSetUpGoesOn) {
  world().resources().Remove("MainCamera");
  // The replacement builds an object with no camera component. Root logs the problem and
  // continues, and the raycaster still gets one entry, which is null.
  world().resources().Add("MainCamera", engine::TemplateAsset::Build("MainCamera", [](engine::SceneObject&) {}));
  Root& root = Enter();
  EXPECT_TRUE(console().Has(engine::Channel::Error, "主相机异常"));
  EXPECT_TRUE(root.appdomain);
  auto* raycaster = engine::SceneObject::FindByName("Gestures")->GetComponent<ScreenRaycaster>();
  ASSERT_EQ(raycaster->Cameras.size(), 1u);
  EXPECT_EQ(raycaster->Cameras[0], nullptr);
}

// The loader is chosen early in the set-up, before the first load that can fail, so the second
// Enter switches it although nothing can be loaded. The pointer form of dynamic_cast gives null
// for another type, which is what the first check expects.
TEST_F(RootTest, SceneSwitchesLoadFromTheBundlesWhenTheBundleManagerIsTheSource) {
  Enter();
  EXPECT_FALSE(dynamic_cast<Tolvane::BundleSceneLoader*>(&SceneManager::sceneLoader()))
      << "the built-in source keeps the engine's scenes";
  Leave();
  ResourceSource::Set(nullptr);  // the bundle manager; nothing is mounted, so the set-up stops early
  Enter();
  EXPECT_TRUE(dynamic_cast<Tolvane::BundleSceneLoader*>(&SceneManager::sceneLoader()));
}

// ---- script support ----

class SupportTest : public engine::testing::WorldFixture {};

TEST_F(SupportTest, JsonMappingsWriteVectorsAndFloatsInTheSystemsForm) {
  using Tolvane::JsonMapper;
  using Tolvane::JsonMapperUtil;
  // These two lines show the behaviour without the custom mappings, so they must stay ahead of the
  // registration: a float cannot be read yet, and 0.1f is written in its short form.
  EXPECT_FALSE(JsonMapper::ReadAs(nlohmann::json(2.5), engine::ValueKind::Float));
  EXPECT_EQ(JsonMapper::ToJson(engine::Value(0.1f)), "0.1");
  JsonMapperUtil::RegitstCustom();
  // The second registration must replace the first and not add to it, so the counts stay at two
  // exporters and one importer.
  JsonMapperUtil::RegitstCustom();
  EXPECT_EQ(JsonMapper::ExporterCount(), 2u);
  EXPECT_EQ(JsonMapper::ImporterCount(), 1u);

  // The vector is written with x and y alone, so z is lost on the way out. The chosen numbers are
  // exact in binary and can be compared directly.
  nlohmann::json v = nlohmann::json::parse(JsonMapper::ToJson(engine::Value(engine::Vector3(1.5f, 2, 3))));
  EXPECT_EQ(v.size(), 2u);
  EXPECT_EQ(v["x"].get<double>(), 1.5);
  EXPECT_EQ(v["y"].get<double>(), 2.0);
  EXPECT_FALSE(v.contains("z"));
  // The exact widening of the float nearest 0.1, slightly above 0.1.
  const double widened = nlohmann::json::parse(JsonMapper::ToJson(engine::Value(0.1f))).get<double>();
  EXPECT_EQ(widened, static_cast<double>(0.1f));
  EXPECT_GT(widened, 0.1);
  // Once the importer is registered, the read that failed at the top succeeds. 2.5 fits a float
  // exactly, so narrowing from double loses nothing.
  auto f = JsonMapper::ReadAs(nlohmann::json(2.5), engine::ValueKind::Float);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->As<float>(), 2.5f);
}

// Records what the tree loader asks of the bundles.
class RecordingSource final : public Tolvane::Script::IResourceSource {
 public:
  // Loads and unloads go into one list in call order, so the test can check their sequence as well
  // as their arguments. The other operations are stubs that leave no entry.
  std::vector<std::string> calls;
  engine::AssetPtr LoadAsset(const std::string& bundle, const std::string& asset, engine::AssetKind) override {
    calls.push_back("load " + bundle + " " + asset);
    // The four letters of this text are the four bytes that FileOpen is expected to return below.
    return engine::TextAsset::FromText("tree");
  }
  void UnloadSyncLoadedBundle(const std::string& bundle) override { calls.push_back("unload " + bundle); }
  void Preserve(const std::string&) override {}
  bool WarmUpShaders(const std::string&, const std::string&) override { return true; }
  int32_t SyncReferences(const std::string&) const override { return 0; }
};

TEST_F(SupportTest, TreeFilesComeFromTheirOwnBundleInLowerCase) {
  using Tolvane::TreeFileManager;
  // The test keeps its own pointer so that it can still read the recorded calls after handing the
  // source over.
  auto source = std::make_shared<RecordingSource>();
  ResourceSource::Set(source);
  TreeFileManager::Init();
  // A second Init must be harmless: the current manager is still the one that m_Instance returns.
  TreeFileManager::Init();
  ASSERT_TRUE(TreeFileManager::m_Instance());
  EXPECT_EQ(TreeFileManagerBase::Current(), TreeFileManager::m_Instance());
  EXPECT_EQ(TreeWorkspace::FilePath(), "ramulet");
  EXPECT_EQ(TreeWorkspace::MetaFile(), "quarrin");
  EXPECT_EQ(TreeWorkspace::Format(), TreeWorkspace::FileFormat::Bson);

  // The whole name in lower case becomes the bundle, and its last part with the extension becomes
  // the asset: "Ramulet/Skill_Fire" gives "ramulet/skill_fire" and "skill_fire.bytes".
  std::vector<std::byte> bytes = TreeFileManager::m_Instance()->FileOpen("Ramulet/Skill_Fire", ".bytes");
  EXPECT_EQ(bytes.size(), 4u);
  TreeFileManager::m_Instance()->FileClose("Ramulet/Skill_Fire", ".bytes", bytes);
  // A name without a slash has no tree part, so it yields no bytes. The call list below has no
  // entry for it, which shows that it is turned away before the source is asked.
  EXPECT_TRUE(TreeFileManager::m_Instance()->FileOpen("NoTreeName", ".bytes").empty());
  EXPECT_EQ(source->calls,
            (std::vector<std::string>{"load ramulet/skill_fire skill_fire.bytes", "unload ramulet/skill_fire"}));
}

}  // namespace
}  // namespace bridge_test
