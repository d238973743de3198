/*
 * Readies an existing GameContext for a run without a display or sound device. The constructor
 * takes over the run's settings, installs them through scopes, registers the component types with
 * the world and then describes its scenes. The startup scene and the hook before the first scene
 * are stored as callbacks that run later.
 */
#include "client_game/headless_client.h"

#include <memory>
#include <utility>

#include "client_game/root.h"
#include "client_script/resource_source.h"
#include "client_startup/startup.h"
#include "client_startup/startup_loader.h"
#include "client_startup/startup_screen.h"
#include "core/app_config.h"
#include "core/game_event_manager.h"
#include "core/updater.h"
#include "engine/scene_object.h"
#include "fx/audio.h"
#include "platform_native/native.h"
#include "platform_widgets/widgets.h"
#include "resources/native_bridges.h"
#include "resources/resource_manager.h"
#include "resources/simple_sdk.h"
#include "ui/pages.h"

HeadlessClient::HeadlessClient(GameContext& context, HeadlessClientSetup setup)
    : run_(std::move(setup.run)),
      samples_{std::move(setup.battles)},
      runScope_(run_),
      samplesScope_(samples_),
      battleScope_(setup.battle) {
  engine::World& world = context.world();
  auto& types = world.types();
  Tolvane::RegisterStartupTypes(types);
  Tolvane::RegisterResourcesTypes(types);
  Tolvane::RegisterSimpleSdkTypes(types);
  Tolvane::RegisterSettingsTypes(types);
  Tolvane::RegisterNativeBridgeTypes(types);
  widgets::RegisterWidgetTypes(types);
  native::RegisterNativeTypes(types);
  RegisterGameTypes(types);
  Tolvane::AddStartupScreens(world.resources());
  // Pages load their assets from the bundles.
  Pellon::UI::UIPage::SetAssetSource(std::make_shared<Tolvane::Script::BundlePageAssetSource>());
  // The builder owns the function moved out of the setup, as it runs after the setup is gone. With
  // none given, the scene is a single StartupLoader object.
  world.scenes().Register(0, "startup", engine::SceneDesc::FromBuilder([startupScene = std::move(setup.startupScene)] {
                            if (startupScene) {
                              startupScene();
                            } else {
                              engine::SceneObject::Create("StartupLoader").AddComponent<Tolvane::StartupLoader>();
                            }
                          }));
  world.scenes().Register(1, "empty", {});
  world.scenes().BeforeFirstScene([configServer = std::move(setup.configServer)] {
    // This comes before the settings are looked up. A given server then replaces the whole list
    // with one entry; an empty one leaves the list alone.
    Tolvane::Startup::BeforeSceneLoad();
    // The configuration servers of the run (the settings' list read once the settings loaded).
    if (auto* settings = Tolvane::AppConfig::Instance(); settings && !configServer.empty())
      settings->DomainList = {configServer};
  });
  GameEventManager::CreateInstance();
  // No sound device: the sound layer runs over the fake engine, which only keeps its calls.
  Tolvane::Audio::AudioManager::UseEngine(std::make_shared<Tolvane::Audio::FakeSoundEngine>());
  Updater::Instance();
  // Create returns a reference, and only its address is kept here.
  player_ = &Tolvane::HeadlessPlayer::Create();
}
