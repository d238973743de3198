/*
 * Runs one named sample in a world of its own and returns 0 or 1. RunOfflineSample mounts the
 * package and registers a scene whose builder calls SetUp, which loads the UI root, the atlas and
 * the scripts. The frame loop then steps the world, calls the scripts' Start once and runs the
 * sample's own helper each frame, until the pages that opened are gone again. The flags ready and
 * setUpRan carry the builder's outcome to the loop. The teardown comes before the world goes.
 */
#include "offline_sample.h"

#include "offline_portrait.h"
#include "offline_startup.h"
#include "sample_world.h"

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
#include "engine/transform.h"
#include "engine/ui_graphics.h"
#include "engine/world.h"
#include "resources/native_bridges.h"
#include "resources/resource_manager.h"
#include "platform_pool/pool.h"
#include "platform_sdk/android.h"
#include "platform_sdk/fake_native_edit_box.h"
#include "ui/input.h"
#include "ui/pages.h"
#include "ui/rich_text.h"
#include "ui/ui_bind.h"
#include "ui/ui_root.h"

namespace {

// The cap used when the caller gives no frame count; at the default 30 frames a second it is 100
// seconds of world time.
constexpr uint64_t kMaxFrames = 3000;
const std::string kAtlasBundle = "ui/pagesatlas";

// What differs between the samples: their scripts and the class whose Start the runner calls.
struct SampleScripts {
  std::string bundle, asset, entry;
};
// A name that matches nothing gets the pages scripts, so this cannot tell a wrong name from
// "pages"; IsSampleName can. A new sample needs its name in both.
SampleScripts ScriptsOf(const std::string& name) {
  if (name == "chat") return {"hotfix/chatsample", "chatsample", "ChatSample"};
  if (name == "widgets") return {"hotfix/widgetsample", "widgetsample", "WidgetsSample"};
  if (name == "portrait") return {"hotfix/portraitsample", "portraitsample", "PortraitSample"};
  if (name == "lists") return {"hotfix/listsample", "listsample", "ListsSample"};
  return {"hotfix/pagesample", "pagesample", "PagesSample"};
}

// The icon templates of the chat sample's rich texts: plain UI images in a pool the scripts
// hand to each rich text.
engine::SceneObject& MakeIconPool() {
  auto& root = engine::SceneObject::Create("ChatIconPool");
  auto& p = root.AddComponent<pool::SpawnPool>();
  for (const char* name : {"FaceImage", "coin", "gem"}) {
    auto& original = engine::SceneObject::CreateWithRect(name);
    original.SetLayer(5);
    original.AddComponent<engine::Image>();
    original.transform().SetParent(&root.transform(), false);
    // The originals stay inactive, so they are not shown themselves and only serve as the source
    // of the pool's copies.
    original.SetActive(false);
    pool::TemplatePoolSettings settings;
    settings.original = engine::Ref<engine::SceneObject>(&original);
    p.CreateTemplatePool(settings);
  }
  return root;
}

// The lists sample's cell templates (the bundle's template root's children) in one pool the
// scripts hand to every list; null (logged) when the bundle is missing.
engine::SceneObject* MakeListCellPool() {
  const std::string bundle = "assets/ui/panelui/listcells.prefab";
  auto cells = std::dynamic_pointer_cast<engine::TemplateAsset>(
      Tolvane::Script::ResourceSource::Current().LoadAsset(bundle, bundle, engine::AssetKind::Template));
  if (!cells || !cells->root()) {
    Tolvane::Logger::LogError("[game-client] Can't load the list cells " + bundle);
    return nullptr;
  }
  // The copy of the template root becomes the pool object itself, so its children are the cell
  // originals and need no new parent.
  engine::SceneObject& root = *engine::Instantiate(*cells->root());
  root.SetName("ListCellPool");
  auto& p = root.AddComponent<pool::SpawnPool>();
  p.keepLog = false;
  // Each direct child becomes one template, so a cell kind added to the bundle is picked up
  // without a change here.
  for (int i = 0; i < root.transform().childCount(); ++i) {
    engine::SceneObject& original = root.transform().child(i)->owner();
    original.SetActive(false);
    pool::TemplatePoolSettings settings;
    settings.original = engine::Ref<engine::SceneObject>(&original);
    p.CreateTemplatePool(settings);
  }
  return &root;
}

// Letters typed build a line that Return hands to the scripts (the chat page has no edit box).
class ChatInput {
 public:
  void Frame(engine::World& world, Tolvane::Script::AppDomain& domain) {
    // The key codes from A to Z are taken as consecutive. Letters come out in lower case, and
    // letters pressed in the same frame are added in alphabetical order, not in the order of
    // typing.
    for (int k = static_cast<int>(engine::KeyCode::A); k <= static_cast<int>(engine::KeyCode::Z); ++k)
      if (world.input().GetKeyDown(static_cast<engine::KeyCode>(k)))
        line_ += static_cast<char>('a' + (k - static_cast<int>(engine::KeyCode::A)));
    if (world.input().GetKeyDown(engine::KeyCode::Space)) line_ += ' ';
    // Return is checked after the letters and the space, so keys of the same frame still go into
    // the line. An empty line is submitted too.
    if (world.input().GetKeyDown(engine::KeyCode::Return)) {
      // The argument is built before line_ is cleared, as the call comes after the clear.
      const engine::Value args[] = {engine::Value(line_)};
      Tolvane::Logger::Log("[game-client] frame " + std::to_string(world.frameCount()) + ": typed \"" + line_ + "\"");
      line_.clear();
      auto r = domain.InvokeStatic("ChatSample", "Submit", args);
      if (!r.ok()) Tolvane::Logger::LogError("[game-client] ChatSample.Submit failed: " + r.error);
    }
  }

 private:
  std::string line_;
};

// The phone's keyboard over the sample's native edit box: letters typed while a native field
// is up make its whole new text, Return presses its return key.
class NativeKeyboard {
 public:
  explicit NativeKeyboard(std::shared_ptr<sdk::FakeNativeEditBox> fields) : fields_(std::move(fields)) {}
  void Frame(engine::World& world) {
    // Text belongs to one field: when no field is live the buffer is dropped, so the next field
    // starts from nothing.
    if (!fields_->LiveField()) {
      text_.clear();
      return;
    }
    const std::string before = text_;
    for (int k = static_cast<int>(engine::KeyCode::A); k <= static_cast<int>(engine::KeyCode::Z); ++k)
      if (world.input().GetKeyDown(static_cast<engine::KeyCode>(k)))
        text_ += static_cast<char>('a' + (k - static_cast<int>(engine::KeyCode::A)));
    if (world.input().GetKeyDown(engine::KeyCode::Space)) text_ += ' ';
    // The field gets the whole text, not the new letter, and only in frames that changed it:
    // typing a and then b in later frames calls Type with "a" and then with "ab".
    if (text_ != before) {
      Log(world, "types \"" + text_ + "\"");
      fields_->Type(text_);
    }
    if (world.input().GetKeyDown(engine::KeyCode::Return)) {
      Log(world, "presses return");
      // Submit follows Type within the frame, so a letter pressed together with Return is already
      // in the field. The buffer then starts over even if the field stays up.
      fields_->Submit();
      text_.clear();
    }
  }

 private:
  static void Log(engine::World& world, const std::string& what) {
    Tolvane::Logger::Log("[game-client] frame " + std::to_string(world.frameCount()) + ": the keyboard " + what);
  }
  std::shared_ptr<sdk::FakeNativeEditBox> fields_;
  std::string text_;
};

// What a touch that began this frame lands on: the top UI object and its page's canvas, and
// whether that page still has its blocker up (it is loading or opening).
void LogTouches(engine::World& world) {
  // Without an event system, or when the pick finds no object with a caster, the touch is logged
  // as landing on nothing.
  engine::EventSystem* events = engine::EventSystem::current();
  for (const engine::Touch& t : world.input().touches()) {
    if (t.phase != engine::TouchPhase::Began) continue;
    std::string what = "nothing";
    if (events) {
      // The hits are read as ordered from the top down, so the first one is what the touch lands
      // on. A TouchArea on that object marks the blocker itself; one on the canvas marks a page
      // that is still opening.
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

// Both the list of all pages and the registry's list for each type must be empty; a page found in
// just one of them keeps the run going.
bool NoPageLeft() {
  if (!Pellon::UI::UIPage::allPages().empty()) return false;
  for (const auto& [type, list] : Pellon::UI::UIPage::Registry().pageList)
    if (!list.empty()) return false;
  return true;
}

// The UI root, the atlas and the scripts; false (logged) when one is missing. The entry is
// called once the scene is active (the root is then the current one).
bool SetUp(const SampleScripts& scripts, bool inputModule, std::shared_ptr<Tolvane::Script::AppDomain>& domain) {
  using Tolvane::Script::ResourceSource;
  // SetUp stops at the first piece it cannot load and leaves what it has already created in the
  // scene. The domain is handed out before the scripts load, so it may be set even when the result
  // is false.
  auto& events = engine::SceneObject::Create("EventSystem");
  events.AddComponent<engine::EventSystem>();
  // The game's input module routes presses and clicks; every completed click is logged.
  if (inputModule)
    events.AddComponent<Tolvane::CustomInputModule>().onClick().AddListener([](engine::SceneObject* clicked) {
      if (!clicked) return;
      // A menu button shows its label at "Graphic/Text", a list cell at "Label"; the name alone
      // is the template's (and the pool's count).
      std::string what = clicked->name();
      // The first path that leads to a text gives the label, and the search stops there. A clicked
      // object with neither is logged by its name alone.
      for (const char* path : {"Graphic/Text", "Label"})
        if (engine::Transform* t = clicked->transform().FindChild(path))
          if (auto* label = t->owner().GetComponent<engine::Text>()) {
            what += " (" + label->text + ")";
            break;
          }
      Tolvane::Logger::Log("[game-client] frame " + std::to_string(engine::World::Current().frameCount()) +
                           ": click on " + what);
    });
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
  // The scripting framework reaches the domain through this static, which is why the teardown has
  // to clear it as well as the local pointer.
  Mevric::Extend::MevricAppDomain::appdomain() = domain;
  auto text = std::dynamic_pointer_cast<engine::TextAsset>(
      ResourceSource::Current().LoadAsset(scripts.bundle, scripts.asset, engine::AssetKind::Text));
  // The bundle is given back before the check, so it is released whether or not the text was
  // found. The asset itself is held by text until the end of the function.
  ResourceSource::Current().UnloadSyncLoadedBundle(scripts.bundle);
  if (!text) {
    Tolvane::Logger::LogError("[game-client] Can't load the sample scripts " + scripts.asset + " of " + scripts.bundle);
    return false;
  }
  if (!domain->LoadAssembly(text->text(), scripts.asset)) return false;
  // The adaptors, delegates and bindings are registered here, before the frame loop calls the
  // scripts' Start.
  Root::RegisterAdaptor(*domain);
  Root::RegisterDelegates(domain->delegateManager());
  Root::RegisterBindings(domain);
  return true;
}

}  // namespace

bool IsSampleName(const std::string& name) {
  return name == "pages" || name == "chat" || name == "widgets" || name == "portrait" || name == "lists";
}

int RunOfflineSample(OfflineSampleArgs args) {
  // Both -1 and 0 give steps of 1/30 second. Zero differs only further down, where it turns the
  // waiting between frames off.
  const int fps = args.fps > 0 ? args.fps : 30;
  engine::World::Options options;
  // The engine's own echo is off because the sink added below prints the console entries itself.
  options.echoConsole = false;
  if (args.stepped) options.clock = std::make_shared<engine::ManualClock>();
  options.app.persistentDataPath = args.dataDir;
  options.app.temporaryCachePath = args.dataDir / "cache";
  options.resourcesPath = args.resources;
  int code = 0;
  {
    GameContext context(options);
    engine::World& world = context.world();
    // The portrait sample loads every config table; their load lines would tie its log to the
    // table list, so they are left out.
    const bool quietTables = args.name == "portrait";
    world.console().AddSink([quietTables](const engine::ConsoleEntry& e) {
      if (quietTables && e.channel == engine::Channel::Plain &&
          (e.text.rfind("Parse Success ", 0) == 0 || e.text.rfind("[TableMgr] requested ", 0) == 0))
        return;
      const char* tag = e.channel == engine::Channel::Plain     ? ""
                        : e.channel == engine::Channel::Warning ? "warning: "
                                                                : "error: ";
      std::printf("%s%s\n", tag, e.text.c_str());
      // Flushing after each entry gets the line out at once, so the log is complete up to the
      // point where a run breaks off.
      std::fflush(stdout);
    });
    // The frame of the last input entry; the loop does not count the sample as done before it,
    // even if no page is open by then.
    const uint64_t lastInput = game_client::InstallInput(world, std::move(args.input));
    auto& types = world.types();
    Tolvane::RegisterResourcesTypes(types);
    Tolvane::RegisterNativeBridgeTypes(types);
    RegisterGameTypes(types);
    GameEventManager::CreateInstance();
    MountBuiltinPackage(args.package.string());
    Pellon::UI::UIPage::SetAssetSource(std::make_shared<Tolvane::Script::BundlePageAssetSource>());

    const SampleScripts scripts = ScriptsOf(args.name);
    const bool chat = args.name == "chat", widgets = args.name == "widgets";
    const bool portrait = args.name == "portrait", lists = args.name == "lists";
    PortraitLog portraits;
    std::shared_ptr<Tolvane::Script::AppDomain> domain;
    bool ready = false, setUpRan = false;
    engine::SceneObject* iconPool = nullptr;
    ChatInput chatInput;
    // The widgets' edit box talks to a stand-in of the phone's native field.
    const auto platformLayer = sdk::AndroidPlatform::Installed();
    auto nativeFields = std::make_shared<sdk::FakeNativeEditBox>(platformLayer);
    if (widgets) sdk::AndroidPlatform::Install(nativeFields);
    NativeKeyboard keyboard(nativeFields);
    world.scenes().Register(0, args.name, engine::SceneDesc::FromBuilder([&] {
      // Set first, so that a failed SetUp is told apart from a builder that has not run yet: ready
      // is false in both cases.
      setUpRan = true;
      ready = SetUp(scripts, chat || widgets || lists, domain);
      if (ready && chat) iconPool = &MakeIconPool();
      if (ready && lists) {
        iconPool = MakeListCellPool();
        ready = iconPool != nullptr;
      }
      if (ready && portrait) portraits.SetUp();
    }));
    world.Boot();
    const float dt = 1.0f / static_cast<float>(fps);
    // Whole microseconds, rounded down: 33333 at 30 frames a second.
    const auto frameTime = std::chrono::microseconds(1000000 / fps);
    const uint64_t maxFrames = args.frames ? args.frames : kMaxFrames;
    bool opened = false, done = false;
    auto next = std::chrono::steady_clock::now();
    uint64_t frame = 0;
    bool started = false;
    // While the builder has not run, the loop steps on regardless of ready. Once it has run, a
    // false ready ends the loop, whether SetUp or the scripts' Start failed.
    while (!done && frame < maxFrames && (ready || !setUpRan)) {
      world.Step(dt);
      ++frame;
      if (ready && !started) {
        started = true;
        if (UIRoot* root = UIRoot::S()) root->Log();
        const engine::Value start[] = {engine::Value(engine::Ref<engine::EngineObject>(iconPool))};
        // Only chat and lists take an argument, their pool; the other entries are called without
        // one.
        auto r = chat || lists ? domain->InvokeStatic(scripts.entry, "Start", start)
                               : domain->InvokeStatic(scripts.entry, "Start");
        if (!r.ok()) {
          Tolvane::Logger::LogError("[game-client] " + scripts.entry + ".Start failed: " + r.error);
          ready = false;
        }
      }
      // The helpers run after the step, so they see the input and the pages as that step left
      // them. Chat also waits for ready, as it calls into the scripts.
      if (chat) {
        if (ready) chatInput.Frame(world, *domain);
      } else if (widgets) {
        keyboard.Frame(world);
      } else if (portrait) {
        portraits.Frame(world.frameCount());
      } else if (!lists) {
        LogTouches(world);  // the lists sample's input module logs its clicks
      }
      // This latches once a page has been seen. Without it the run would count as done before the
      // first page opened, when there is no page either.
      opened = opened || !Pellon::UI::UIPage::allPages().empty();
      done = opened && frame >= lastInput && NoPageLeft();
      if (!args.stepped && args.fps != 0) {
        // The deadline moves on by a fixed amount instead of being taken from the current time, so
        // a slow frame is made up by shorter waits: after one of 50 ms at 30 frames a second, the
        // next wait is about 17 ms shorter.
        next += frameTime;
        std::this_thread::sleep_until(next);
      }
    }
    if (portrait) portraits.Summary();
    if (done) {
      Tolvane::Logger::LogFormat("[game-client] the {0} sample ended after {1} frames",
                                 {engine::Value(args.name), engine::Value(static_cast<int64_t>(frame))});
    } else {
      // A false ready means that set-up or Start failed; otherwise the frame limit ended the loop.
      Tolvane::Logger::LogError(ready ? engine::Format("[game-client] the {0} sample did not end within {1} frames",
                                                       args.name, static_cast<int64_t>(maxFrames))
                                      : "[game-client] the " + args.name + " sample could not start");
      code = 1;
    }
    // These hold state outside the context, so leaving the block would not clear it. The pages and
    // the facade go before the script domain, and the resource manager goes after them.
    Pellon::UI::UIPage::ClearAll();
    Mevric::Patterns::Facade::ClearAll();
    Mevric::Extend::MevricAppDomain::appdomain() = nullptr;
    domain.reset();
    Tolvane::ResourceManager::Deinitialize();
    if (widgets) sdk::AndroidPlatform::Install(platformLayer);
  }
  return code;
}
