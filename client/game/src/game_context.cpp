/*
 * Sets up everything one client runs on, installs it for the constructing thread through scope
 * objects, and takes it down again. The constructor creates the engine world, connects network
 * messages to the server objects and gives the entities a stage index. The destructor must run on
 * the same thread; it ends the network and then the world while the other members still exist.
 */
#include "client_game/game_context.h"

#include <cstdio>
#include <exception>

#include "city/rpg_ai_manager.h"
#include "city/stage_manager.h"
#include "client_game/scene_manager.h"
#include "tables/td_language_table.h"

GameContext::GameContext(engine::World::Options options) : GameContext(std::move(options), Collaborators{}) {}

GameContext::GameContext(engine::World::Options options, Collaborators collaborators)
    : thread_(std::this_thread::get_id()),
      singletonsScope_(singletons_),
      eventsScope_(events_),
      coreScope_(core_),
      network_(std::move(collaborators.messageSink), collaborators.objectMessages),
      networkScope_(network_),
      serverClockScope_(serverClock_),
      resourcesScope_(resources_),
      tablesScope_(tables_),
      tableServicesScope_(tableServices_),
      language_{[](std::string_view key) { return Pellon::TDLanguageTable::Get(key); }},
      languageScope_(language_),
      objectsScope_(objects_),
      entitiesScope_(entities_),
      pagesScope_(pages_),
      battleDriverScope_(battleDriver_),
      startupScope_(startup_),
      scriptScope_(script_),
      gameScope_(game_),
      world_(std::make_unique<engine::World>(std::move(options))) {
  // A handler supplied by the caller takes the place of this default route.
  if (!collaborators.objectMessages) network_.SetObjectMessageHandler(objects_.messagePort());
  // The managers are looked up per call, so they may be created after this context; until then the
  // answers are null here and 0 below.
  stageIndex_.lookup = [](const NetObject& object) -> BaseStagePtr {
    StageManager* stages = StageManager::Instance();
    return stages ? stages->GetBaseStage(&object) : nullptr;
  };
  stageIndex_.runtimeTypeSource = [] {
    RpgAIManager* ai = RpgAIManager::Instance();
    return ai ? static_cast<int32_t>(ai->rpgRuntimeType()) : 0;
  };
  stageIndex_.loadingSource = [] { return SceneManager::isLoading(); };
  entities_.SetStages(&stageIndex_);
}

GameContext::~GameContext() {
  // The scopes belong to the thread that made them: restoring them elsewhere would install
  // this context's instances on a thread that never ran it.
  if (std::this_thread::get_id() != thread_) {
    std::fputs("[GameContext] destroyed on a thread other than the one that made it\n", stderr);
    std::terminate();
  }
  // The socket's threads serve this world: they end before it does.
  network_.Close();
  // Reset by hand because members are destroyed only after this body, in an order set by their
  // declaration.
  world_.reset();
}
