/*
 * Runs scene switches as a single coroutine on the manager. LoadLevel refuses while a load is in
 * progress, Start puts the routine on the current instance, and Switch leaves the old scene
 * through an empty one, loads the main and the optional sub-scene, and then closes the loading
 * view. A guard local to the routine gives back pending loads and resets the flags when the switch
 * fails or is stopped. Scene ids, flags and the loader are shared state in GameServices, while the
 * scene row and cameras belong to the manager; the UI and the scripts follow along through
 * notifications and game events.
 */
#include "client_game/scene_manager.h"

#include <stdexcept>

#include "battle_view/battle_sound_manager.h"
#include "core/world_owned.h"
#include "client_game/game_services.h"
#include "city/stage_manager.h"
#include "core/game_event_manager.h"
#include "core/logger.h"
#include "world/map_camera.h"
#include "core/mvc/facade.h"
#include "engine/async_op.h"
#include "engine/console.h"
#include "engine/format.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/world.h"
#include "fx/audio.h"
#include "net/network_manager.h"
#include "objects/net_object.h"

namespace {

using engine::Channel;
using Mevric::Patterns::Facade;

// Scene loads straight from the engine's registered scenes.
class EngineSceneLoader final : public Tolvane::ISceneLoader {
 public:
  std::shared_ptr<Load> LoadSceneAsync(const std::string& path, engine::LoadMode mode) override {
    auto op = engine::World::Current().scenes().LoadAsync(path, mode);
    // An operation the engine refuses becomes a null load, which Switch tests before awaiting.
    // EngineLoad can therefore rely on op_ being set.
    return op ? std::make_shared<EngineLoad>(std::move(op)) : nullptr;
  }

 private:
  class EngineLoad final : public Load {
   public:
    explicit EngineLoad(std::shared_ptr<engine::AsyncOp> op) : op_(std::move(op)) {}
    bool done() const override { return op_->done(); }

   private:
    std::shared_ptr<engine::AsyncOp> op_;
  };
};

void ConsoleError(const std::string& text) { engine::Console::Current().Write(Channel::Error, text); }

// Music is not worth failing a switch for: each missing piece is thrown as an exception and caught
// in this function, so it ends as a console error and the switch continues.
void PlaySceneMusic(const Pellon::TDScene& row) {
  try {
    auto* source = Tolvane::Audio::AudioManager::GetGlobalAudioSource(Tolvane::Audio::GlobalAudioSourceType::SCENE_MUSIC);
    if (!source) throw std::runtime_error("the scene music source does not exist");
    // The old music stops before the new sound is looked up, so an error further down leaves the
    // scene silent rather than playing the previous track.
    source->StopAll();
    auto* player = VelmoBattleSoundManager::Instance();
    if (!player) throw std::runtime_error("the battle sound player does not exist");
    const uint32_t id = player->GetSoundID(row.music());
    Tolvane::Logger::Log("[Sound] scene music " + std::string(row.music()) + " (" + std::to_string(id) + ")");
    source->PostEvent(id);
  } catch (const std::exception& e) {
    ConsoleError(std::string("无法播放场景音乐") + e.what());
  }
}

}  // namespace

// Whatever way a switch leaves its routine, the game can switch again and events flow.
class SceneManager::SwitchGuard {
 public:
  // The previous ids are copied when the guard is made, before Switch can overwrite them; Fail
  // puts these copies back.
  SwitchGuard(SceneManager& owner, int32_t sceneID)
      : owner_(owner), sceneID_(sceneID), scenePreID_(S().m_ScenePreID), subScenePreID_(S().m_SubScenePreID) {}
  // A copy would release the same loads and reset the flags a second time.
  SwitchGuard(const SwitchGuard&) = delete;
  SwitchGuard& operator=(const SwitchGuard&) = delete;

  // The routine was stopped (its component went away) before it ended.
  ~SwitchGuard() {
    // Done and Fail both set this flag. Only a routine whose frame is destroyed while it is
    // suspended gets past this line, and its loads and flags are then cleaned up here.
    if (finished_) return;
    ReleaseOperations();
    Restore();
    Tolvane::Logger::LogError("[SceneManager] The switch to scene " + std::to_string(sceneID_) +
                              " was stopped before it ended");
  }

  void Done() { finished_ = true; }

  void Fail(const std::string& reason) {
    // Set first, so that the destructor does not repeat the cleanup. Events are switched on again
    // before CloseLoading below, because that call raises one.
    finished_ = true;
    ReleaseOperations();
    GameEventManager::EnableEventFiring = true;
    // No scene is entered: keep the way back to the last scene that was.
    S().m_ScenePreID = scenePreID_;
    // The two ids go back as a pair. If scene 5 was the last one recorded and a switch to 9 had
    // already stored 9, a failure makes LoadPreLevel lead to 5 again.
    S().m_SubScenePreID = subScenePreID_;
    // With no row, CloseLoading picks the settings for ordinary scenes and GetCamera returns null.
    owner_.m_SceneData = nullptr;
    Tolvane::Logger::LogError("[SceneManager] Failed to switch to scene " + std::to_string(sceneID_) + ": " + reason);
    // Listeners of these notifications may throw. The exception is logged here so that the final
    // Restore still runs and another switch can start.
    try {
      owner_.CloseLoading();
      Facade::GetInstance("LoadingFacade")->SendNotification(LOADING_FAILED, engine::Value(sceneID_));
    } catch (...) {
      Tolvane::Logger::LogException(std::current_exception());
    }
    Restore();
  }

  // The loads are held by the guard so that stopping the routine in the middle of an await still
  // releases them. Whoever releases one earlier must also set it to null, or it would be released
  // twice.
  std::shared_ptr<Tolvane::ISceneLoader::Load> mainOp;
  std::shared_ptr<Tolvane::ISceneLoader::Load> subOp;

 private:
  void ReleaseOperations() {
    if (mainOp) sceneLoader().Release(mainOp);
    if (subOp) sceneLoader().Release(subOp);
    mainOp = nullptr;
    subOp = nullptr;
  }
  static void Restore() {
    GameEventManager::EnableEventFiring = true;
    S().s_isLoading = false;
    S().s_isPlayAv = false;
  }

  SceneManager& owner_;
  int32_t sceneID_;
  int32_t scenePreID_;
  int32_t subScenePreID_;
  bool finished_ = false;
};

Tolvane::ISceneLoader& SceneManager::sceneLoader() {
  // The engine's own loader is only the fallback: one that is already set, such as the bundle
  // loader from Root, stays in use.
  if (!S().s_loader) S().s_loader = std::make_shared<EngineSceneLoader>();
  return *S().s_loader;
}

SceneManager::State& SceneManager::S() { return Tolvane::CurrentOrWorld<GameServices>().scenes; }

void SceneManager::InitManager() {
  EntityServices::Ensure().SetSceneSwitch(this);
  // The map scenes' automatic kingdom entry asks whether a stage is current.
  if (auto* port = Tolvane::TryCurrentOrWorld<Tolvane::StageScenePort>()) {
    // The callback captures this manager, so it must not outlive it. The owner field records whose
    // callback it is, which OnDestroyed checks.
    port->isStageRpg = [this] { return isStageRpg(); };
    port->owner = this;
  }
}

void SceneManager::OnDestroyed() {
  ManagerTemplate<SceneManager>::OnDestroyed();
  // Both registrations are cleared only if they still point to this manager. A newer manager may
  // have registered itself already, and its entries must stay.
  if (EntityManager::sceneSwitch() == this) EntityServices::Ensure().SetSceneSwitch(nullptr);
  if (auto* port = Tolvane::FindCurrentOrWorld<Tolvane::StageScenePort>(); port && port->owner == this) *port = {};
}

void SceneManager::LoadStage(int32_t stageID) {
  if (StageManager* stages = StageManager::Instance()) stages->LoadLevel(stageID);
}

int32_t SceneManager::DefaultStageSceneId() const {
  StageManager* stages = StageManager::Instance();
  return stages ? stages->defalutStage().sceneId : 0;
}

void SceneManager::LoadLevel(int32_t sceneID) {
  if (S().s_isLoading) {
    ConsoleError("[SceneManger][LoadLevel 1] 有场景正在加载中，不能加载其他场景!");
    return;
  }
  // Drops the row left by an earlier two-scene switch; otherwise Switch would load that sub-scene
  // again.
  S().m_SubSceneData = nullptr;
  Start(sceneID);
}

void SceneManager::LoadLevel(int32_t mainSceneID, int32_t subSceneID) {
  if (S().s_isLoading) {
    ConsoleError("[SceneManger][LoadLevel 2] 有场景正在加载中，不能加载其他场景!");
    return;
  }
  // If this gives a null row, Switch loads the main scene alone.
  S().m_SubSceneData = Pellon::TDSceneTable::GetData(subSceneID);
  Start(mainSceneID);
}

// An id of 0 means that none is recorded. With 12 and 0 stored it requests scene 12 alone, with 12
// and 30 it requests both. True means only that a switch was requested: LoadLevel can still refuse
// it while another load runs.
bool SceneManager::LoadPreLevel() {
  if (S().m_ScenePreID == 0) return false;
  if (S().m_SubScenePreID != 0) LoadLevel(S().m_ScenePreID, S().m_SubScenePreID);
  else LoadLevel(S().m_ScenePreID);
  return true;
}

void SceneManager::Start(int32_t sceneID) {
  SceneManager* self = Instance();
  if (!self) {
    Tolvane::Logger::LogError("[SceneManager] No scene manager: the switch to scene " + std::to_string(sceneID) +
                              " is not started");
    return;
  }
  // The routine belongs to the manager component, so it is stopped along with it; the guard's
  // destructor covers that case.
  self->StartRoutine(self->Switch(sceneID));
}

void SceneManager::Progress(float progress) {
  Facade::GetInstance("LoadingFacade")->SendNotification("LoadingProgress", engine::Value(progress));
}

engine::Routine SceneManager::Switch(int32_t sceneID) {
  // Declared ahead of the try block, so it outlives everything inside it and is still there for
  // the Fail call after the handler.
  SwitchGuard guard(*this, sceneID);
  std::string failure;
  try {
    engine::World& world = engine::World::Current();
    S().s_isLoading = true;
    world.time().SetScale(1);
    // Must come before the empty scene is loaded, while the player entity and its position still
    // exist.
    SaveMainPlayerDataToScene();
    Facade::GetInstance("LoadingFacade")->CreateMediator("LoadingMediator", {});
    world.scenes().backgroundPriority = engine::LoadPriority::High;
    world.scenes().asyncUploadSliceMs = 33;
    co_await engine::Seconds{0.05f};
    Progress(0.1f);

    // ExitScene is raised just before events are muted, so it still reaches its listeners. Firing
    // stays off until the new scenes are loaded, or until the guard turns it on again.
    GameEventManager::RaiseEvent(GameEventTypes::ExitScene, {});
    GameEventManager::EnableEventFiring = false;
    // Loading this scene in Single mode removes the old one first, so the old and the new scene
    // are not loaded side by side.
    world.scenes().Load("empty", engine::LoadMode::Single);
    co_await engine::Seconds{0.05f};
    if (S().findActivePathGraph) {
      if (engine::SceneObject* graph = S().findActivePathGraph()) {
        engine::DestroyNow(*graph);
        co_await engine::Seconds{0.05f};
      }
    }

    std::shared_ptr<const Pellon::TDScene> row = Pellon::TDSceneTable::GetData(sceneID);
    m_SceneData = row;
    // An unknown scene id does not stop the switch: without a row the "rpg" scene is loaded, and
    // the steps below that need a row are skipped.
    const std::string res = row ? std::string(row->res()) : std::string("rpg");
    // Only these types are recorded as a place to return to. Going from scene 7 of type 3 to scene
    // 9 of type 2 keeps 7, so LoadPreLevel leads back to 7.
    if (row && (row->type() == 4 || row->type() == 3 || row->type() == 1 || row->type() == 0)) S().m_ScenePreID = sceneID;
    Progress(0.3f);

    Tolvane::ISceneLoader& loader = sceneLoader();
    const std::string path = engine::Format(SCENE_PATH, res);
    guard.mainOp = loader.LoadSceneAsync(path, engine::LoadMode::Single);
    if (!guard.mainOp) {
      guard.Fail("the scene " + path + " cannot be loaded");
      co_return;
    }
    co_await guard.mainOp;
    // A load can fail in two ways: no operation at all, tested above, or an operation that
    // finishes without a scene, which shows only after the await.
    if (loader.LoadFailed(*guard.mainOp)) {
      guard.Fail("the scene " + path + " did not load");
      co_return;
    }
    Progress(0.4f);

    // The local copy is used throughout, so the row stays the same across the awaits below.
    if (auto sub = S().m_SubSceneData) {
      if (sub->type() == 3) S().m_SubScenePreID = sub->id();
      const std::string subPath = engine::Format(SCENE_PATH, sub->res());
      guard.subOp = loader.LoadSceneAsync(subPath, engine::LoadMode::Additive);
      if (!guard.subOp) {
        guard.Fail("the sub-scene " + subPath + " cannot be loaded");
        co_return;
      }
      co_await guard.subOp;
      if (loader.LoadFailed(*guard.subOp)) {
        guard.Fail("the sub-scene " + subPath + " did not load");
        co_return;
      }
      loader.Release(guard.subOp);
      guard.subOp = nullptr;
    }
    Progress(0.5f);

    loader.Release(guard.mainOp);
    guard.mainOp = nullptr;
    // Runs after both loads have been released, so that bundles held only by them can be
    // collected.
    loader.CollectUnusedBundles();
    Progress(0.6f);

    if (row && row->type() != 2) PlaySceneMusic(*row);
    GameEventManager::EnableEventFiring = true;
    Progress(0.7f);

    S().m_SceneID = sceneID;
    RefreshCameraPos();
    m_MainCamera = {};
    mainCamera();
    engine::SceneObject* tagged = engine::SceneObject::FindByTag("SceneCamera");
    m_SceneCamera = tagged ? tagged->GetComponent<engine::Camera>() : nullptr;

    Facade::GetInstance("CollectEffectFacade")->CreateMediator("CollectEffectMediator", {});
    Facade::GetInstance("PopupFacade")->CreateMediator("MarqueeMediator", {});
    Facade::GetInstance("PopupFacade")->CreateMediator("PopupMediator", {});
    loader.UnloadUnusedAssets();
    // Raised last, once the scene id, cameras and mediators are in place, since its listeners may
    // use any of them.
    GameEventManager::RaiseEvent(GameEventTypes::EnterScene, {engine::Value(sceneID)});

    if (row && (row->type() == 0 || row->type() == 1)) {
      if (EntityManager* entities = EntityManager::Instance()) {
        // The wait runs as a routine of the entity manager, and this one resumes when it ends.
        // Types 0 and 1 keep the loading view up until the main player is there; type 3 waits a
        // fixed two seconds instead.
        engine::RoutineHandle waiting = entities->StartRoutine(entities->WaitForMainPlayer());
        co_await waiting;
      }
    } else if (row && row->type() == 3) {
      co_await engine::Seconds{2.0f};
    }
    Progress(1.0f);

    // A row with a delay of 1.5 waits 1.5 seconds; a delay of 0, a negative one or a missing row
    // waits 0.05.
    co_await engine::Seconds{row && row->delayTime() > 0 ? row->delayTime() : 0.05f};
    // While s_isPlayAv is set, the loading view and the loading flag stay on after the routine
    // ends, and LoadLevel refuses new switches until CloseLoading is called from elsewhere.
    if (!S().s_isPlayAv) CloseLoading();
    guard.Done();
  } catch (...) {
    failure = Tolvane::DescribeException(std::current_exception());
  }
  if (!failure.empty()) guard.Fail(failure);
}

void SceneManager::CloseLoading() {
  S().s_isLoading = false;
  S().s_isPlayAv = false;
  if (auto* world = engine::World::TryCurrent()) {
    // Switch raised the loading priority to High with 33 ms upload slices; this lowers both for
    // play. A scene of type 3 gets Normal and 16 ms, every other scene, or none, Low and 4 ms.
    bool kingdom = m_SceneData && m_SceneData->type() == 3;
    world->scenes().backgroundPriority = kingdom ? engine::LoadPriority::Normal : engine::LoadPriority::Low;
    world->scenes().asyncUploadSliceMs = kingdom ? 16 : 4;
  }
  Facade::GetInstance("LoadingFacade")->SendNotification("CloseLoading");
  GameEventManager::RaiseEvent(GameEventTypes::OnCloseLoading, {});
}

void SceneManager::SaveMainPlayerDataToScene() {
  // Sent even when there is no player or stage; the early returns below skip only the message to
  // the server and the stage property.
  Facade::GetInstance("RpgFacade")->SendNotification("SavePlayerPos");
  EntityManager* entities = EntityManager::Instance();
  PlayerEntity* player = entities ? entities->MainPlayer() : nullptr;
  if (!player) return;
  NetScene* stage = NetObjectManager::GetNetScene(0);
  if (!stage) return;
  const std::string position = player->Position().ToString();  // "(x, y, z)", one decimal each
  StageManager* stages = StageManager::Instance();
  const int32_t stageId = stages ? stages->defalutStage().stageId : 0;
  NetObject* mainPlayer = NetObjectManager::MainPlayer();
  const int32_t sceneGroup = mainPlayer ? mainPlayer->GetProperty<int32_t>("SceneGroup", 0) : 0;
  // The text joins stage, position and group with underscores: stage 3, position (1.0, 2.0, 3.5)
  // and group 2 give "3_(1.0, 2.0, 3.5)_2".
  NetworkManager::SendCustom(CLIENT_CUSTOM_MESSAGE_ENUM::CLIENT_CUSTOMMSG_STAGEMO_POSITION,
                             {engine::Value(stageId), engine::Value(engine::Format("{0}_{1}_{2}", stageId, position, sceneGroup))});
  stage->SetProperty("MainPlayerPos", engine::Value(position));
}

void SceneManager::RefreshCameraPos() {
  if (!m_SceneData) return;
  engine::Camera* camera = mainCamera();
  if (!camera) return;
  engine::Vector3 position = m_SceneData->GetCameraPos();
  engine::Vector3 angle = m_SceneData->GetCameraAngle();
  int32_t fieldOfView = m_SceneData->cameraFieldOfView();
  const engine::Vector3 zero{0, 0, 0};
  // Zero in the table means "not set", separately for each of the three values. A row with
  // position (0, 0, 0) and a field of view of 40 changes only the field of view and leaves the
  // camera where the scene put it.
  if (!(position == zero)) camera->transform().SetPosition(position);
  if (fieldOfView != 0) camera->fieldOfView = static_cast<float>(fieldOfView);
  if (!(angle == zero)) camera->transform().SetLocalEulerAngles(angle);
}

engine::Camera* SceneManager::mainCamera() {
  // The reference is looked up again whenever it is empty, so the result can still be null if the
  // scene has no main camera.
  if (!m_MainCamera) m_MainCamera = engine::Camera::Main();
  return m_MainCamera.get();
}

engine::Camera* SceneManager::GetCamera() {
  if (!m_SceneData) return nullptr;
  // The choice is made anew at each call, so the answer changes with the current stage. Before the
  // first switch, or after a failed one, there is no row and the answer is null.
  return isStageRpg() ? mainCamera() : sceneCamera();
}
