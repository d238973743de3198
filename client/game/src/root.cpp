/*
 * Boots the game scene and hands control to the scripts. Scene setup runs first, and only its
 * success starts the routine that loads the script assembly, fills a new domain with adaptors,
 * delegates and bindings, and invokes the script entry method. Shared references are kept in the
 * GameServices state rather than in the component, which is how a later pass finds what an earlier
 * one made and clears it before building anew. The rest turns script component requests into
 * engine components or script instances, keeps the named scene roots, and registers component
 * types and script functions.
 */
#include "client_game/root.h"

#include "battle_view/camera/battle_camera.h"
#include "battle_view/deploy/deploy_grids.h"
#include "city/avatar_show.h"
#include "city/gpu_animator.h"

#include "core/game_event_manager.h"
#include "core/helper_scene.h"
#include "core/logger.h"
#include "core/mvc/app_domain.h"
#include "core/mvc/facade.h"
#include "core/updater.h"
#include "core/world_owned.h"
#include "client_game/game_services.h"
#include "client_game/bundle_scene_loader.h"
#include "client_game/constant_container.h"
#include "client_game/run_sample.h"
#include "core/current.h"
#include "network_bindings.h"
#include "object_bindings.h"
#include "value_list_bindings.h"
#include "entity_bindings.h"
#include "client_game/scene_manager.h"
#include "startup_bindings.h"
#include "client_script/adapters.h"
#include "client_script/battle_bindings.h"
#include "client_script/bindings.h"
#include "client_script/delegate_manager.h"
#include "client_script/platform_types.h"
#include "client_script/resource_source.h"
#include "client_script/script_support.h"
#include "engine/camera.h"
#include "engine/console.h"
#include "engine/world.h"
#include "net/network_manager.h"
#include "platform_gestures/gestures.h"
#include "platform_pathing/pathing.h"
#include "platform_pool/pool.h"
#include "platform_tween/tween.h"
#include "fx/fx_types.h"
#include "entities/main_player_control.h"
#include "entities/scene_components.h"
#include "entities/stage_behaviours.h"
#include "objects/net_object.h"
#include "tables/td_lord.h"
#include "ui/pages.h"
#include "ui/rich_text.h"
#include "ui/sprite_animation.h"
#include "ui/strings.h"
#include "ui/text_adaption.h"
#include "ui/input.h"
#include "ui/text_decorations.h"
#include "ui/time_down.h"
#include "ui/ui_root.h"
#include "ui/widget_types.h"
#include "world/map_data.h"
#include "world/world_ui.h"

using Tolvane::Logger;
using Tolvane::Script::AppDomain;
using Tolvane::Script::ResourceSource;

namespace {

// Goes through the loaded scenes in order, root by root, and stops at the first match. Null is an
// expected answer: SetUpScene logs a warning for it and goes on.
ScreenRaycaster* FindRaycaster() {
  for (engine::Scene* scene : engine::World::Current().scenes().loaded())
    for (engine::SceneObject* root : scene->roots())
      if (auto* r = root->GetComponentBelow<ScreenRaycaster>(true)) return r;
  return nullptr;
}

}  // namespace

// Static and instance members reach the same state through here, so an object stored by one Root
// is still found when another one enters the scene.
Root::State& Root::S() { return Tolvane::CurrentOrWorld<GameServices>().root; }

// When setup fails the routine is not started, so no script domain is created or replaced on that
// pass.
void Root::OnCreated() {
  if (SetUpScene()) StartRoutine(LoadHotFixAssembly());
}

// Returns false only when a camera or container template, the UI root or the shader variants
// cannot be loaded. A missing camera component or raycaster is logged and setup carries on.
bool Root::SetUpScene() {
  // Scene switches load from the same place as everything else: out of the bundles when the
  // bundle manager is the source; the built-in source keeps the engine's registered scenes.
  if (dynamic_cast<Tolvane::Script::BundleResourceSource*>(&ResourceSource::Current()))
    SceneManager::SetSceneLoader(std::make_shared<Tolvane::BundleSceneLoader>());

  // 1. Main camera and constant container, together or not at all.
  if (!S().mainCameraObj) {
    auto camera = engine::World::Current().resources().Load<engine::TemplateAsset>(MAIN_CAMERA, engine::AssetKind::Template);
    auto container =
        engine::World::Current().resources().Load<engine::TemplateAsset>(CONSTANT_CONTAINER, engine::AssetKind::Template);
    // Both templates are checked before either is instantiated. A missing container therefore
    // leaves no camera behind, and the next attempt enters this block again.
    if (!camera || !camera->root() || !container || !container->root()) {
      Logger::LogError("[Root] Can't load the built-in templates " + MAIN_CAMERA + " and " + CONSTANT_CONTAINER);
      return false;
    }
    S().mainCameraObj = engine::Instantiate(*camera->root());
    // The container is made only together with the camera. When mainCameraObj survives from an
    // earlier entry the whole block is skipped, so no second container appears.
    engine::Ref<engine::SceneObject> constants = engine::Instantiate(*container->root());
    if (constants) constants->SetName(CONSTANT_CONTAINER);
  }
  // 2.
  if (S().mainCameraObj) S().mainCameraObj->SetActive(true);

  // 3. An earlier entry's UI root: pools, clock and pages go with it.
  if (S().uiRoot) {
    // The pools, the updater and the page list are emptied while the old root still exists; the
    // root itself is destroyed after them.
    SpawnPools::DestroyAll();
    Updater::Clear();
    Pellon::UI::UIPage::ClearAll();
    if (auto* old = S().uiRoot.get()) engine::DestroyNow(*old);
    // Emptied at once, so that a failed load in the next step leaves no reference to the destroyed
    // root.
    S().uiRoot = {};
  }

  // 4. The UI root, from its bundle (which keeps its reference).
  auto uiTemplate = std::dynamic_pointer_cast<engine::TemplateAsset>(
      ResourceSource::Current().LoadAsset(UI_ROOT, UI_ROOT, engine::AssetKind::Template));
  // The cast gives null for a missing asset and for one of another kind alike, so one test covers
  // both. The old root is already gone here, which means a failure leaves the scene without a UI
  // root.
  if (!uiTemplate || !uiTemplate->root()) {
    Logger::LogError("[Root] Can't load the UI root " + UI_ROOT);
    return false;
  }
  S().uiRoot = engine::Instantiate(*uiTemplate->root());
  if (S().uiRoot)
    if (UIRoot* root = UIRoot::S()) root->Log();

  // 5. The gesture raycaster casts through the main camera only.
  engine::Camera* cam = S().mainCameraObj ? S().mainCameraObj->GetComponent<engine::Camera>() : nullptr;
  if (!cam) engine::Console::Current().Write(engine::Channel::Error, MAIN_CAMERA_ERROR);
  // The assignment replaces the whole list, so cameras configured on the raycaster in the scene
  // file no longer take part.
  if (ScreenRaycaster* raycaster = FindRaycaster()) raycaster->Cameras = {cam};
  else Logger::LogWarning("[Root] The game scene has no screen raycaster");

  // 6.
  engine::Application& app = engine::World::Current().app();
  app.targetFrameRate = TARGET_FRAME_RATE;
  app.runInBackground = true;

  // 7, 8.
  if (!ResourceSource::Current().WarmUpShaders(SHADER_BUNDLE, SHADER_ASSET)) {
    // The new UI root is already up at this point. Returning false keeps the scripts from
    // starting, but does not take the root down.
    Logger::LogError("[Root] Can't load the shader variants " + SHADER_ASSET + " of " + SHADER_BUNDLE);
    return false;
  }
  ResourceSource::Current().Preserve(SHADER_BUNDLE);
  ResourceSource::Current().Preserve(FONT_BUNDLE);

  // 9. The scripts' first use makes a new world-overlay facade.
  WorldUIFacade::ClearInstance();

  return true;
}

// There is no co_await in the body, so once it is resumed the routine runs to its end without
// yielding a frame. The early exits leave the new domain in place, but without adaptors or
// bindings and without the entry method having run.
engine::Routine Root::LoadHotFixAssembly() {
  // 1. A restart: clear what the old scripts left in compiled code.
  if (Mevric::Extend::MevricAppDomain::appdomain()) {
    // The order decides who hears what. ClearEffectAll goes out while the old facades and
    // listeners are still registered; GameRestart goes out after ClearOldGameEvent and reaches
    // only the listeners that call left in place. On the first start the static domain is empty
    // and none of this runs.
    GameEventManager::RaiseEvent(GameEventTypes::ClearEffectAll, {});
    Mevric::Patterns::Facade::ClearAll();
    if (GameEventManager* events = GameEventManager::Instance()) events->ClearOldGameEvent();
    NetworkManager::UnregisterAllCustom();
    GameEventManager::RaiseEvent(GameEventTypes::GameRestart, {});
  }

  // 2. A new domain; the previous one is dropped with its last holder. 3: no debug service in
  // this build, on any platform.
  appdomain = AppDomain::Create();
  // This static slot is what the test at the top of the routine reads. It is filled before the
  // assembly is loaded, so even after a failed load the next pass counts as a restart.
  Mevric::Extend::MevricAppDomain::appdomain() = appdomain;

  // 4, 5. The assembly, its bundle's reference given back at once.
  auto asset = std::dynamic_pointer_cast<engine::TextAsset>(
      ResourceSource::Current().LoadAsset(HOTFIX_BUNDLE, HOTFIX_ASSET, engine::AssetKind::Text));
  // Placed before the null check so that the bundle's reference is given back on the failure path
  // too. The text asset is held by its own shared pointer until LoadAssembly has read it.
  ResourceSource::Current().UnloadSyncLoadedBundle(HOTFIX_BUNDLE);
  if (!asset) {
    Logger::LogError("[Root] Can't load the script assembly " + HOTFIX_ASSET + " of " + HOTFIX_BUNDLE);
    co_return;
  }
  // A rejected assembly ends the routine before anything is registered or invoked.
  if (!appdomain->LoadAssembly(asset->text(), HOTFIX_ASSET)) co_return;

  // 6, 7.
  RegisterAdaptor(*appdomain);
  // The adaptors must already be in the domain, because this call ends in the entry method, and
  // scripts may create classes that extend compiled types from their first statement on.
  OnHotFixLoaded();
  co_return;
}

// Each adaptor lets script classes extend one compiled base or interface. The domain takes
// ownership of them, and a new domain starts without any, so the list is gone through again after
// every restart.
void Root::RegisterAdaptor(AppDomain& domain) {
  using namespace Tolvane::Script;
  domain.RegisterCrossBindingAdaptor(std::make_unique<ComponentAdapter>());
  domain.RegisterCrossBindingAdaptor(std::make_unique<RoutineAdapter>());
  domain.RegisterCrossBindingAdaptor(std::make_unique<FacadeAdapter>());
  domain.RegisterCrossBindingAdaptor(std::make_unique<MediatorAdapter>());
  domain.RegisterCrossBindingAdaptor(std::make_unique<ProxyAdapter>());
  domain.RegisterCrossBindingAdaptor(std::make_unique<SimpleCommandAdapter>());
  domain.RegisterCrossBindingAdaptor(std::make_unique<UIPageAdapter>());
  domain.RegisterCrossBindingAdaptor(std::make_unique<AbstractPageAdapter>());
  domain.RegisterCrossBindingAdaptor(std::make_unique<IScrollerDelegateAdapter>());
  domain.RegisterCrossBindingAdaptor(std::make_unique<ITabPanelAdapter>());
  domain.RegisterCrossBindingAdaptor(std::make_unique<ITextTranslateAdapter>());
}

// The entry method comes last because the scripts may use the delegates, bindings, JSON mapping
// and player properties as soon as it runs.
void Root::OnHotFixLoaded() {
  registDelegate();
  RegisterBindings(appdomain);
  Tolvane::JsonMapperUtil::RegitstCustom();
  // Table queries about the lord read the main player's properties.
  Pellon::MainPlayerProps::Install([](std::string_view name, int32_t def) -> std::optional<int32_t> {
    // The player is looked up for each query rather than captured, so a player that appears or
    // changes later is picked up. Having no player gives nullopt, which the caller can tell apart
    // from a property that came back as def.
    NetObject* player = NetObjectManager::MainPlayer();
    if (!player) return std::nullopt;
    return player->GetProperty<int32_t>(name, def);
  });
  // The result is ignored; a missing entry is not reported here.
  appdomain->InvokeStatic(ENTRY_CLASS, ENTRY_METHOD);
}

// Bindings belong to one domain, so all of these run again for each new one. A new group of script
// functions has to be added here to be available to the entry method.
void Root::RegisterBindings(const std::shared_ptr<AppDomain>& domain) {
  Tolvane::Script::RegisterCoreBindings(domain);
  Tolvane::Script::RegisterResourceBindings(domain);
  Tolvane::Script::RegisterBattleBindings(domain);
  RegisterStartupBindings(domain);
  RegisterNetworkBindings(domain);
  RegisterObjectBindings(domain);
  RegisterValueListBindings(domain);
  RegisterEntityBindings(domain);
  RegisterGameBindings(domain);
  Tolvane::Script::RegisterTableBindings(domain);
  Tolvane::Script::RegisterStartupConstants(domain);
  Tolvane::Script::RegisterJsonRedirections(domain);
}

void Root::registDelegate() {
  if (appdomain) RegisterDelegates(appdomain->delegateManager());
}

// The argument is ignored and the answer is false for every name.
bool Root::runAsNative(std::string_view) {
  Logger::LogError("[Root] The scripts run only in the interpreter in this build");
  return false;
}

// ---- component redirection ----

namespace {

// The script class a value names (a class table or its full name), or empty.
std::string ScriptClassOf(AppDomain& domain, const engine::Value& type) {
  // Two conditions must hold: the value converts to a type, and the domain has a class of that
  // full name. A compiled component's name fails the second, and the empty result sends the
  // callers to their lookup by name.
  Mevric::Type t;
  if (Tolvane::Script::Marshal<Mevric::Type>::From(domain, type, t) && domain.HasClass(t.FullName()))
    return t.FullName();
  return {};
}

// What AddComponent and GetComponent start with: a null object is the script's null
// reference, and the class `type` names (empty for a compiled component type).
std::string ScriptClassOn(AppDomain& domain, const engine::SceneObject* go, const engine::Value& type) {
  // Thrown before the type is examined, so a null object fails in the same way for script classes
  // and compiled components.
  if (!go) throw script::BindingError("Object reference not set to an instance of an object");
  return ScriptClassOf(domain, type);
}

}  // namespace

// A script class gets an instance plus an adaptor component that carries it, and the caller
// receives the instance, not the adaptor. A compiled type is added by name and returned as an
// engine reference. An empty value means that nothing was added.
engine::Value Root::AddComponent(AppDomain& domain, engine::SceneObject* go, const engine::Value& type) {
  using Tolvane::Script::ComponentAdapter;
  const std::string cls = ScriptClassOn(domain, go, type);
  if (cls.empty()) {
    // Outside the script classes only a plain string can name a component; any other kind of value
    // gives an empty result.
    const std::string* name = type.TryGet<std::string>();
    if (!name) return {};
    engine::Component* c = go->AddComponentByName(*name);
    return c ? engine::Value(engine::Ref<engine::EngineObject>(c)) : engine::Value();
  }
  // The instance is created before the object is touched, so a failed creation leaves no adaptor
  // without an instance on it.
  script::CallResult made = domain.domain().CreateInstance(cls);
  const script::ScriptObject* obj = script::AsScriptObject(made.value);
  if (!made.ok() || !obj) {
    AppDomain::LogFailure("Could not create " + cls, made);
    return {};
  }
  auto& adaptor = go->AddComponent<ComponentAdapter::Adaptor>();
  // The adaptor is attached empty, so its instance and domain are set first and Awake is called by
  // hand afterwards. Called any earlier, it would have no script object to forward to.
  adaptor.SetInstance(*obj);
  adaptor.SetAppDomain(domain.shared_from_this());
  adaptor.Awake();
  return made.value;
}

engine::Value Root::GetComponent(AppDomain& domain, engine::SceneObject* go, const engine::Value& type) {
  using Tolvane::Script::ComponentAdapter;
  const std::string cls = ScriptClassOn(domain, go, type);
  if (cls.empty()) {
    const std::string* name = type.TryGet<std::string>();
    if (!name) return {};
    // The inner loop climbs the base types, so a component also answers to its base's name: one of
    // type B derived from A is found for "B" and for "A". The first match in component order wins.
    for (engine::Component* c : go->components())
      for (const engine::TypeInfo* t = &c->type(); t; t = t->base)
        if (t->fullName == *name) return engine::Value(engine::Ref<engine::EngineObject>(c));
    return {};
  }
  // Script components are all the same adaptor type to the engine, so they are told apart by the
  // class of the instance inside. The full name has to match exactly; base classes are not tried
  // here.
  for (auto* a : go->GetComponents<ComponentAdapter::Adaptor>()) {
    const script::ClassInfo* info = domain.domain().ClassOf(a->instance());
    if (info && info->fullName == cls) return script::ToValue(a->instance());
  }
  return {};
}

// The counterpart for compiled callers: it searches only the object this Root sits on and returns
// the adaptor component rather than the script instance. Null means no domain or no match.
engine::Component* Root::GetComponent(std::string_view scriptClass) const {
  using Tolvane::Script::ComponentAdapter;
  if (!appdomain) return nullptr;
  for (auto* a : owner().GetComponents<ComponentAdapter::Adaptor>()) {
    const script::ClassInfo* info = appdomain->domain().ClassOf(a->instance());
    if (info && info->fullName == scriptClass) return a;
  }
  return nullptr;
}

void Root::SetupCLRRedirection() {
  if (!appdomain) return;
  Tolvane::Script::BindingTable t(appdomain);
  using Redirected = engine::Value (*)(AppDomain&, engine::SceneObject*, const engine::Value&);
  auto redirect = [&t](const std::string& name, Redirected fn) {
    // The handler captures fn by value because it stays in the domain after this function, the
    // table and the redirect helper are gone.
    t.Raw(name, [fn](AppDomain& d, const engine::ValueList& args) -> engine::Value {
      if (args.size() != 2) return {};  // exactly one type argument
      engine::SceneObject* go = nullptr;
      // The first argument is the object and the second the type. If go is still null after the
      // read, the call goes on to ScriptClassOn, which raises the script's null reference error.
      Tolvane::Script::detail::ReadArgument(d, args[0], 0, go);
      return fn(d, go, args[1]);
    });
  };
  redirect("engine.SceneObject.AddComponent", &Root::AddComponent);
  redirect("engine.SceneObject.GetComponent", &Root::GetComponent);
}

// ---- constant container ----

void ConstantContainer::OnCreated() {
  // The path root goes through its setter because MainPlayerPath needs it as well. The avatar root
  // is likewise written twice, to the shared state and to the slot the city code reads.
  S().s_selectionRoot = CreateRoot("SelectionRoot");
  SetPathRoot(CreateRoot("PathRoot"));
  S().s_avatarRoot = CreateRoot("AvatarRoot");
  Tolvane::CurrentOrWorld<AvatarRootSlot>().root = S().s_avatarRoot;
  S().s_sceneEffectRoot = CreateRoot("SceneEffectRoot");
}

// The new object becomes a child of the container. Callers keep only a raw pointer to its
// transform, and ownership stays with the engine.
engine::Transform* ConstantContainer::CreateRoot(const std::string& name) {
  auto& go = engine::SceneObject::Create(name);
  Helper::SetParent(&go, &transform());
  return &go.transform();
}

// The portraits find the avatar root through the city's slot.
void ConstantContainer::SetAvatarRoot(engine::Transform* t) {
  S().s_avatarRoot = t;
  Tolvane::CurrentOrWorld<AvatarRootSlot>().root = S().s_avatarRoot;
}

void ConstantContainer::SetPathRoot(engine::Transform* t) {
  // Both copies have to change together; otherwise bindings that read pathRoot and the player's
  // path code would use different parents.
  S().s_pathRoot = t;
  MainPlayerPath::SetPathRoot(t);
}

ConstantContainer::State& ConstantContainer::S() { return Tolvane::CurrentOrWorld<GameServices>().constants; }

// ---- types and bindings ----

void RegisterGameTypes(engine::TypeRegistry& registry) {
  // A component type made by name, from a scene file or through Root::AddComponent, has to be in
  // this registry first, so a new one needs its entry here or in one of the module registrars.
  Tolvane::Script::RegisterScriptTypes(registry);
  registry.Add<Root>();
  registry.Add<ConstantContainer>();
  RegisterUiRootTypes(registry);
  RegisterObjectsTypes(registry);
  // The walk-around stage's behaviours the entities add by name (fog sequences, follow camera).
  RegisterStageBehaviours(registry);
  // The stand-ins' components that scene files and the entities make by name.
  pathing::RegisterPathingTypes(registry);
  gestures::RegisterGestureTypes(registry);
  pool::RegisterPoolTypes(registry);
  tween::RegisterTweenTypes(registry);
  Tolvane::RegisterWorldMapTypes(registry);
  RegisterFxTypes(registry);
  Tolvane::RegisterStringsTypes(registry);
  Tolvane::RegisterTextAdaptionTypes(registry);
  RegisterTimeDownTypes(registry);
  RegisterInputTypes(registry);
  // The baked animators soldier and city models carry in their templates.
  RegisterCityTypes(registry);
  // Deployment grids, groups, figures and markers of the battle scenes.
  RegisterDeployTypes(registry);
  // The battle scene's camera rig.
  RegisterBattleCameraTypes(registry);
  Tolvane::RegisterRichTextTypes(registry);
  RegisterTextDecorationTypes(registry);
  RegisterSpriteAnimationTypes(registry);
  RegisterWidgetTypes(registry);
}

void RegisterGameBindings(const std::shared_ptr<AppDomain>& domain) {
  Tolvane::Script::BindingTable t(domain);
  // The login data is held by compiled code and not by the domain, so a value set by the scripts
  // before a restart can be read by the scripts of the next domain.
  t.Function("Root.GetLoginData", [] { return Root::loginData(); });
  t.Function("Root.SetLoginData", [](std::string data) { Root::loginData() = std::move(data); });
  t.Function("SceneManager.CreateInstance", [] { return SceneManager::CreateInstance(); });
  t.Function("SceneManager.LoadLevel", [](int32_t sceneID) { SceneManager::LoadLevel(sceneID); });
  t.Function("SceneManager.LoadPreLevel", [] { return SceneManager::LoadPreLevel(); });
  t.Function("SceneManager.SetPlayAv", [](bool playAv) { SceneManager::SetPlayAv(playAv); });
  t.Function("SceneManager.CloseLoading", [] {
    // Without a manager instance the call does nothing, and the script gets no sign of it.
    if (SceneManager* m = SceneManager::Instance()) m->CloseLoading();
  });
  t.Function("RunSample.Name", [] {
    // The run description is optional. Without it the name and account come back as empty strings
    // and offline as false, so scripts need no separate check for its presence.
    const RunSample* run = Tolvane::Current<RunSample>::Get();
    return run ? run->name : std::string();
  });
  t.Function("RunSample.Offline", [] {
    const RunSample* run = Tolvane::Current<RunSample>::Get();
    return run && run->offline;
  });
  t.Function("RunSample.Account", [] {
    const RunSample* run = Tolvane::Current<RunSample>::Get();
    return run ? run->account : std::string();
  });
  // The roots are read at each call rather than when the binding is made, so scripts see a root
  // that was replaced later.
  t.Function("ConstantContainer.pathRoot", [] { return ConstantContainer::pathRoot(); });
  t.Function("ConstantContainer.avatarRoot", [] { return ConstantContainer::avatarRoot(); });
  t.Function("ConstantContainer.selectionRoot", [] { return ConstantContainer::selectionRoot(); });
  t.Function("ConstantContainer.sceneEffectRoot", [] { return ConstantContainer::sceneEffectRoot(); });
}
