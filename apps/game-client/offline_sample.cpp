#include "offline_sample.h"

#include "offline_startup.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "client_game/game_context.h"
#include "client_game/root.h"
#include "client_script/app_domain.h"
#include "client_script/resource_source.h"
#include "core/game_event_manager.h"
#include "core/logger.h"
#include "core/mvc/app_domain.h"
#include "core/mvc/facade.h"
#include "engine/clock.h"
#include "engine/event_system.h"
#include "engine/format.h"
#include "engine/input.h"
#include "engine/scene_object.h"
#include "engine/texture.h"
#include "engine/world.h"
#include "resources/resource_manager.h"
#include "ui/pages.h"
#include "ui/ui_bind.h"
#include "ui/ui_root.h"

namespace {

constexpr uint64_t kMaxFrames = 3000;
const std::string kScriptBundle = "hotfix/pagesample";
const std::string kScriptAsset = "pagesample";
const std::string kAtlasBundle = "ui/pagesatlas";

// What a touch that began this frame lands on: the top UI object and its page's canvas, and
// whether that page still has its blocker up (it is loading or opening).
void LogTouches(engine::World& world) {
  engine::EventSystem* events = engine::EventSystem::current();
  for (const engine::Touch& t : world.input().touches()) {
    if (t.phase != engine::TouchPhase::Began) continue;
    std::string what = "nothing";
    if (events) {
      const auto hits = events->PickAll(t.position);
      const engine::RaycastResult* top = hits.empty() ? nullptr : &hits.front();
      engine::RayCaster* caster = top ? top->module.get() : nullptr;
      if (top && top->object && caster) {
        engine::SceneObject& canvas = caster->owner();
        if (top->object->GetComponent<Pellon::TouchArea>())
          what = "the blocker of " + canvas.name() + " (the page is still opening)";
        else
          what = top->object->name() + " of " + canvas.name() +
                 (canvas.GetComponent<Pellon::TouchArea>() ? " (" + canvas.name() + " is still opening)" : "");
      }
    }
    Tolvane::Logger::Log(engine::Format("[game-client] frame {0}: touch {1} at ({2}, {3}) lands on {4}",
                                        static_cast<int64_t>(world.frameCount()), static_cast<int64_t>(t.fingerId),
                                        static_cast<int64_t>(t.position.x), static_cast<int64_t>(t.position.y), what));
  }
}

bool NoPageLeft() {
  if (!Pellon::UI::UIPage::allPages().empty()) return false;
  for (const auto& [type, list] : Pellon::UI::UIPage::Registry().pageList)
    if (!list.empty()) return false;
  return true;
}

// The UI root, the atlas and the scripts; false (logged) when one is missing. The entry is
// called once the scene is active (the root is then the current one).
bool SetUp(std::shared_ptr<Tolvane::Script::AppDomain>& domain) {
  using Tolvane::Script::ResourceSource;
  engine::SceneObject::Create("EventSystem").AddComponent<engine::EventSystem>();
  auto uiTemplate = std::dynamic_pointer_cast<engine::TemplateAsset>(
      ResourceSource::Current().LoadAsset(Root::UI_ROOT, Root::UI_ROOT, engine::AssetKind::Template));
  if (!uiTemplate || !uiTemplate->root()) {
    Tolvane::Logger::LogError("[game-client] Can't load the UI root " + Root::UI_ROOT);
    return false;
  }
  engine::Instantiate(*uiTemplate->root());

  auto list = std::dynamic_pointer_cast<engine::SpriteList>(
      ResourceSource::Current().LoadAsset(kAtlasBundle, "pages", engine::AssetKind::SpriteList));
  if (!list) {
    Tolvane::Logger::LogError("[game-client] Can't load the atlas pages of " + kAtlasBundle);
    return false;
  }
  auto atlas = Tolvane::Atlas::From(*list);
  std::string names;
  for (const auto& s : atlas->spriteList) names += (names.empty() ? "" : ", ") + s->name();
  Tolvane::Logger::Log(engine::Format("[game-client] atlas {0}: {1} sprites ({2})", kAtlasBundle,
                                      static_cast<int64_t>(atlas->spriteList.size()), names));

  domain = Tolvane::Script::AppDomain::Create();
  Mevric::Extend::MevricAppDomain::appdomain() = domain;
  auto text = std::dynamic_pointer_cast<engine::TextAsset>(
      ResourceSource::Current().LoadAsset(kScriptBundle, kScriptAsset, engine::AssetKind::Text));
  ResourceSource::Current().UnloadSyncLoadedBundle(kScriptBundle);
  if (!text) {
    Tolvane::Logger::LogError("[game-client] Can't load the sample scripts " + kScriptAsset + " of " + kScriptBundle);
    return false;
  }
  if (!domain->LoadAssembly(text->text(), kScriptAsset)) return false;
  Root::RegisterAdaptor(*domain);
  Root::RegisterDelegates(domain->delegateManager());
  Root::RegisterBindings(domain);
  return true;
}

}  // namespace

bool IsSampleName(const std::string& name) { return name == "pages"; }

int RunOfflineSample(OfflineSampleArgs args) {
  const int fps = args.fps > 0 ? args.fps : 30;
  engine::World::Options options;
  options.echoConsole = false;
  if (args.stepped) options.clock = std::make_shared<engine::ManualClock>();
  options.app.persistentDataPath = args.dataDir;
  options.app.temporaryCachePath = args.dataDir / "cache";
  options.resourcesPath = args.resources;
  int code = 0;
  {
    GameContext context(options);
    engine::World& world = context.world();
    world.console().AddSink([](const engine::ConsoleEntry& e) {
      const char* tag = e.channel == engine::Channel::Plain     ? ""
                        : e.channel == engine::Channel::Warning ? "warning: "
                                                                : "error: ";
      std::printf("%s%s\n", tag, e.text.c_str());
      std::fflush(stdout);
    });
    uint64_t lastInput = 0;
    for (const auto& e : args.input) lastInput = std::max<uint64_t>(lastInput, e.frame);
    inputfile::Install(world.input(), std::move(args.input));
    auto& types = world.types();
    Tolvane::RegisterResourcesTypes(types);
    RegisterGameTypes(types);
    GameEventManager::CreateInstance();
    MountBuiltinPackage(args.package.string());
    Pellon::UI::UIPage::SetAssetSource(std::make_shared<Tolvane::Script::BundlePageAssetSource>());

    std::shared_ptr<Tolvane::Script::AppDomain> domain;
    bool ready = false, setUpRan = false;
    world.scenes().Register(0, "pages", engine::SceneDesc::FromBuilder([&] {
      setUpRan = true;
      ready = SetUp(domain);
    }));
    world.Boot();
    const float dt = 1.0f / static_cast<float>(fps);
    const auto frameTime = std::chrono::microseconds(1000000 / fps);
    const uint64_t maxFrames = args.frames ? args.frames : kMaxFrames;
    bool opened = false, done = false;
    auto next = std::chrono::steady_clock::now();
    uint64_t frame = 0;
    bool started = false;
    while (!done && frame < maxFrames && (ready || !setUpRan)) {
      world.Step(dt);
      ++frame;
      if (ready && !started) {
        started = true;
        if (UIRoot* root = UIRoot::S()) root->Log();
        if (!domain->InvokeStatic("PagesSample", "Start").ok()) ready = false;
      }
      LogTouches(world);
      opened = opened || !Pellon::UI::UIPage::allPages().empty();
      done = opened && frame >= lastInput && NoPageLeft();
      if (!args.stepped && args.fps != 0) {
        next += frameTime;
        std::this_thread::sleep_until(next);
      }
    }
    if (done) {
      Tolvane::Logger::LogFormat("[game-client] the {0} sample ended after {1} frames",
                                 {engine::Value(args.name), engine::Value(static_cast<int64_t>(frame))});
    } else {
      Tolvane::Logger::LogError(ready ? engine::Format("[game-client] the {0} sample did not end within {1} frames",
                                                       args.name, static_cast<int64_t>(maxFrames))
                                      : "[game-client] the " + args.name + " sample could not start");
      code = 1;
    }
    Pellon::UI::UIPage::ClearAll();
    Mevric::Patterns::Facade::ClearAll();
    Mevric::Extend::MevricAppDomain::appdomain() = nullptr;
    domain.reset();
    Tolvane::ResourceManager::Deinitialize();
  }
  return code;
}
