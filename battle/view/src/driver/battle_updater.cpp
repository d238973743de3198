/*
 * Drives a battle simulation from its own thread or from a manual pump and brings the results to
 * the engine's frame. Both modes call Pass, which ticks the simulation and publishes view state,
 * and FinishLoop, which records the outcome. The simulation side fills queues and atomics that
 * OnStep reads each frame, while main-thread requests travel back through m_commands. HookUp has
 * to come before the component starts, as do SetClock and UseManualPump if they are used. A battle
 * ends through EndOfBattle or OnFailed, and OnDestroyed joins the thread before it clears shared
 * data.
 */
#include "battle_view/driver/battle_updater.h"

#include <cmath>
#include <exception>

#include "battle_sim/battle/actor.h"
#include "battle_sim/battle/battle_manager.h"
#include "battle_sim/battle/statistics.h"
#include "battle_view/battle_sound_manager.h"
#include "battle_view/effects/battle_effect_factory.h"
#include "platform_pool/pool.h"
#include "core/current.h"
#include "core/game_event_manager.h"
#include "core/mvc/facade.h"
#include "engine/console.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "objects/net_object.h"

using battle_view::BattleClock;
using battle_view::RealBattleClock;
using battle_view::SteppedBattleClock;

namespace {
// Null when no driver state is current; the getters below then answer with defaults (no instance,
// speed 1, role 0, manual battle) and the setters do nothing.
BattleDriverState* State() { return Tolvane::Current<BattleDriverState>::Get(); }

// A paused driver is disabled and hears no focus changes: this companion on its object does,
// so that regaining focus resumes the battle.
class BattleFocusWatch final : public engine::Component {
  ENGINE_COMPONENT(BattleFocusWatch, "BattleFocusWatch", engine::Component)

 protected:
  void OnFocusChanged(bool focused) override {
    if (auto* driver = owner().GetComponent<BattleUpdater>()) driver->OnFocus(focused);
  }
};
}  // namespace

void TreeDebugger::Log(std::string_view message) { engine::Console::Current().Write(engine::Channel::Plain, message); }

// ---- class-wide ----

BattleUpdater* BattleUpdater::Instance() { return State() ? State()->instance : nullptr; }
int32_t BattleUpdater::lastTimeScale() { return State() ? State()->lastTimeScale : 1; }
int64_t BattleUpdater::lastSetRole() { return State() ? State()->lastSetRole : 0; }
bool BattleUpdater::isManualBattle() { return State() ? State()->isManualBattle : true; }
void BattleUpdater::SetLastTimeScale(int32_t v) {
  if (State()) State()->lastTimeScale = v < 1 ? 1 : v;
}
void BattleUpdater::SetIsManualBattle(bool v) {
  if (State()) State()->isManualBattle = v;
}

BattleUpdater& BattleUpdater::Create(const std::shared_ptr<Quarrin::BattleInfo>&) {
  BattleDriverState& state = Tolvane::Current<BattleDriverState>::Require();
  auto& updater = engine::SceneObject::Create("").AddComponent<BattleUpdater>();
  state.instance = &updater;
  return updater;
}

// ---- set-up ----

void BattleUpdater::HookUp(Quarrin::BattleManager& battle) {
  // The callbacks capture this and run inside the simulation, so on the battle thread when there
  // is one; OnDestroyed joins that thread before the driver goes away. Publishing at the end gives
  // the views a first state before any tick.
  manager = &battle;
  battle.gameOver = [this](Quarrin::Statistics& s) { GameOver(s); };
  battle.timeUpdate = [this](int32_t remain) { TimeUpdate(remain); };
  battle.soundPlayer = this;
  PublishViews();
}

void BattleUpdater::PublishViews() {
  if (!manager) return;
  for (const Quarrin::UnitPtr& u : manager->logicUnits)
    if (auto* view = dynamic_cast<IGameUnit*>(u.get())) view->PublishState();
  if (betweenTicks) betweenTicks();
}

void BattleUpdater::SetClock(std::shared_ptr<BattleClock> clock) { m_clock = std::move(clock); }

// Call before the component starts, since OnStarted launches the thread unless m_manualPump is
// set. m_clock and m_pumpClock share one object, so the time Pump adds is the time Pass measures.
void BattleUpdater::UseManualPump(std::shared_ptr<SteppedBattleClock> clock, bool withFrames) {
  m_manualPump = true;
  m_pumpWithFrames = withFrames;
  m_pumpClock = clock ? std::move(clock) : std::make_shared<SteppedBattleClock>();
  m_clock = m_pumpClock;
}

void BattleUpdater::SetTickObserver(std::function<void(const Quarrin::BattleManager&)> observer) {
  m_tickObserver = std::move(observer);
}

void BattleUpdater::LogLine(std::string_view line, bool error) const {
  engine::Console& console = m_console ? *m_console : engine::Console::Current();
  console.Write(error ? engine::Channel::Error : engine::Channel::Plain, line);
}

// ---- start and the loop ----

void BattleUpdater::OnStarted() {
  m_console = &engine::Console::Current();
  if (!manager) {
    LogLine("[BattleUpdater] started without a battle manager", true);
    SetEnabled(false);
    return;
  }
  if (!m_clock) m_clock = std::make_shared<RealBattleClock>();
  battle_headless::DriverOptions options;
  options.maxTicks = m_tickCap;
  // Replays ignore it; a manual battle casts by itself unless the player casts by hand.
  options.manualCasting = isManualBattle();
  options.beforeTick = m_beforeTick;
  options.log = [this](std::string_view line) { LogLine(line, line.starts_with("battle thread error:")); };
  m_loop = std::make_unique<battle_headless::BattleLoop>(*manager, std::move(options));
  // Both flags must be set before the thread starts: Pass returns false while run is false, and
  // the loop would end at once.
  notPause = true;
  run = true;
  if (soundManager) {
    m_namesHeld = soundManager;
    soundManager->BattleStarted();
  }
  if (!owner().GetComponent<BattleFocusWatch>()) owner().AddComponent<BattleFocusWatch>();
  if (!m_manualPump) thread = std::thread([this] { ThreadBody(); });
  if (lastTimeScale() > 1) SetPlaySpeed(lastTimeScale());
}

// Runs on the first Pass, so Begin executes on the same thread as the ticks. The stopwatch starts
// after it, and the time Begin takes doesn't count toward the first tick.
void BattleUpdater::BeginLoop() {
  m_begun = true;
  m_loop->Begin();
  if (m_loop->Done()) run = false;
  wather.Restart(*m_clock);
}

// Applies main-thread requests while no tick is in progress. Pass calls it only when a tick is
// due, so requests made during a pause wait for the resume or for FinishLoop.
void BattleUpdater::RunCommands() {
  Command c;
  while (m_commands.TryDequeue(c)) {
    switch (c.kind) {
      case Command::Kind::AutoRage:
        manager->SetAutoRageSkill(c.on);
        break;
      case Command::Kind::Snapshot: {
        auto list = std::make_shared<std::vector<IGameUnit*>>();
        for (const Quarrin::UnitPtr& u : manager->logicUnits)
          if (auto* view = dynamic_cast<IGameUnit*>(u.get())) list->push_back(view);
        m_published.Enqueue(std::move(list));
        break;
      }
      case Command::Kind::None:
        break;
    }
  }
}

// Does one turn of the loop and returns whether to go on. The comparison is strict: with an
// interval of 50 ms, 50 elapsed isn't enough and 51 is. One turn gives at most one tick, so 130 ms
// elapsed still gives one and the surplus is dropped.
bool BattleUpdater::Pass() {
  if (!m_begun) BeginLoop();
  if (!run.load(std::memory_order_acquire) || m_loop->Done()) return false;
  // The thread owns the stopwatch: a pause stops it, a resume continues it.
  const bool going = notPause.load(std::memory_order_acquire);
  if (!going) {
    wather.Stop(*m_clock);
  } else {
    wather.Continue(*m_clock);
    if (wather.ElapsedMs(*m_clock) > logicInterval.load(std::memory_order_acquire)) {
      wather.Restart(*m_clock);
      RunCommands();
      m_loop->Tick();
      PublishViews();
      frameCount.fetch_add(1, std::memory_order_release);
      if (m_tickObserver) m_tickObserver(*manager);
      if (m_loop->Done()) run = false;
    }
  }
  m_clock->SleepMs(threadSleep.load(std::memory_order_acquire));
  return run.load(std::memory_order_acquire);
}

// Does its work once, and only if the loop had begun. m_finished is stored last with release
// order, even after a caught exception, so the main thread can read m_drive and m_error once it
// sees the flag.
void BattleUpdater::FinishLoop() {
  if (!m_begun || m_finished.load(std::memory_order_acquire)) return;
  try {
    // Commands left (a skip's unit list) are still answered: the main thread waits for it.
    RunCommands();
    m_drive = m_loop->Finish();
  } catch (const std::exception& e) {
    LogLine(std::string("[BattleUpdater] ") + e.what(), true);
  }
  if (m_drive.failed && !m_isOver.load(std::memory_order_acquire)) {
    m_error = m_drive.error;
  }
  m_finished.store(true, std::memory_order_release);
}

void BattleUpdater::ThreadBody() {
  while (Pass()) {
  }
  FinishLoop();
}

void BattleUpdater::PumpPass() {
  if (!m_manualPump || !m_loop || m_finished.load(std::memory_order_acquire)) return;
  if (!Pass()) FinishLoop();
}

// Advances the clock one millisecond per pass rather than jumping by ms, so several ticks can fall
// due within one call. It stops early once the battle has finished; zero or negative ms does
// nothing.
void BattleUpdater::Pump(int64_t ms) {
  if (!m_manualPump || !m_loop) return;
  for (int64_t i = 0; i < ms && !m_finished.load(std::memory_order_acquire); ++i) {
    m_pumpClock->Advance(1);
    PumpPass();
  }
}

void BattleUpdater::JoinThread() {
  if (thread.joinable()) thread.join();
}

// ---- the frame step ----

void BattleUpdater::OnStep() {
  // Whole milliseconds are pumped and the fraction is carried over: two frames of 16.6 ms pump 16
  // and then 17, leaving 0.2. Unscaled time is used because play speed already acts through
  // logicInterval.
  if (m_manualPump && m_pumpWithFrames && m_loop && !m_finished.load(std::memory_order_acquire)) {
    m_pumpCarryMs += static_cast<double>(engine::World::Current().time().unscaledFrameTime()) * 1000.0;
    const double whole = std::floor(m_pumpCarryMs);
    m_pumpCarryMs -= whole;
    Pump(static_cast<int64_t>(whole));
  }
  const bool finished = m_finished.load(std::memory_order_acquire);
  // GameOver sets m_isOver in the middle of a tick, so the end also waits for m_finished, when the
  // loop has stopped touching the simulation.
  if (m_isOver.load(std::memory_order_acquire) && finished) {
    EndOfBattle();
    return;
  }
  if (finished && m_drive.failed && !m_failHandled) {
    OnFailed();
    return;
  }
  // Each queue gives only what it held when the frame began.
  const size_t adds = addUnits.SizeApprox();
  const size_t removes = removeUnits.SizeApprox();
  const size_t actions = actionUnits ? actionUnits->SizeApprox() : 0;
  const size_t plays = m_PlaySound.SizeApprox();
  const size_t stops = m_StopSound.SizeApprox();
  const size_t voices = m_HeroSound.SizeApprox();
  if (isSkip.load(std::memory_order_acquire)) {
    std::shared_ptr<std::vector<IGameUnit*>> list;
    while (m_published.TryDequeue(list)) HideViews(*list);
    return;
  }
  // Additions go first, so a unit taken from both queues in one frame is added and then removed
  // instead of staying in the list.
  addUnits.Drain(adds, [this](IGameUnit* u) { aliveUnits.push_back(u); });
  removeUnits.Drain(removes, [this](IGameUnit* u) {
    for (auto it = aliveUnits.begin(); it != aliveUnits.end(); ++it) {
      if (*it == u) {
        aliveUnits.erase(it);
        break;
      }
    }
  });
  // The count is fixed before the loop and the live size is checked too: units added during an
  // update wait for the next frame, and a shrinking list isn't read past its end.
  const size_t alive = aliveUnits.size();
  for (size_t i = 0; i < alive && i < aliveUnits.size(); ++i) aliveUnits[i]->SceneObjectUpdate();
  if (actionUnits) actionUnits->Drain(actions, [](IGameUnit* u) { u->doActions(); });
  m_PlaySound.Drain(plays, [this](uint32_t id) {
    if (soundManager) soundManager->PlaySound(id);
  });
  m_StopSound.Drain(stops, [this](uint32_t id) {
    if (soundManager) soundManager->StopSound(id);
  });
  m_HeroSound.Drain(voices, [this](const std::string& name) {
    if (soundManager) soundManager->PlayHeroSound(soundManager->heroSkillVoiceID, name);
  });
  if (auto remain = m_RemainBattleTime.Take()) {
    if (timeUpdateHandler) timeUpdateHandler(*remain - 1);
  }
}

// ---- the scripted layer's operations ----

void BattleUpdater::SetEngineTimeScale(float scale) {
  if (auto* world = engine::World::TryCurrent()) world->time().SetScale(scale);
}

// Rejects a speed below 1 and changes nothing. Rounding up keeps a positive interval above 0: a
// base of 100 ms at speed 3 would give 34, not 33.
void BattleUpdater::SetPlaySpeed(int32_t scale) {
  if (scale < 1) {
    LogLine("[BattleUpdater] SetPlaySpeed: the play speed must be 1 or more, got " + std::to_string(scale) +
                "; keeping " + std::to_string(timeScale),
            true);
    return;
  }
  SetLastTimeScale(scale);
  timeScale = scale;
  logicInterval.store(static_cast<int32_t>(std::ceil(static_cast<double>(LOGIC_INTERVAL) / scale)),
                      std::memory_order_release);
  SetEngineTimeScale(static_cast<float>(scale));
  if (BattleDriverState* state = State()) state->lastSetRole = NetObjectUtil::RGuid(NetObjectManager::MainPlayer());
}

// Stops the frame step, the ticks and engine time together. The battle thread isn't ended; it
// keeps turning in Pass without ticking until Resume or an exit.
void BattleUpdater::Pause() {
  SetEnabled(false);
  notPause.store(false, std::memory_order_release);
  SetEngineTimeScale(0);
}

void BattleUpdater::Resume() {
  if (notPause.load(std::memory_order_acquire)) return;
  if (!m_isOver.load(std::memory_order_acquire)) SetEnabled(true);
  notPause.store(true, std::memory_order_release);
  // A skip keeps its own speed.
  SetEngineTimeScale(static_cast<float>(isSkip.load(std::memory_order_acquire) ? kSkipTimeScale : timeScale));
}

void BattleUpdater::OnFocus(bool focused) {
  if (focused) {
    Resume();
  } else {
    Pause();
  }
}

void BattleUpdater::OnQuitting() { run.store(false, std::memory_order_release); }

// While the loop is live the change is queued, because the manager then belongs to whichever
// thread ticks it; otherwise it is applied directly. The flag in the driver state is set right
// away in both cases.
void BattleUpdater::SetAutoBattle(bool on) {
  SetIsManualBattle(!on);
  if (!manager) return;
  if (m_loop && !m_finished.load(std::memory_order_acquire)) {
    m_commands.Enqueue(Command{Command::Kind::AutoRage, on});
  } else {
    manager->SetAutoRageSkill(on);
  }
}

void BattleUpdater::HideViews(const std::vector<IGameUnit*>& views) {
  for (IGameUnit* v : views)
    if (engine::SceneObject* o = v->obj()) o->SetActive(false);
}

// Takes effect once and isn't undone. With an interval of 0 and no sleep, a tick is due as soon as
// the clock shows any elapsed time. The auto-rage command is queued ahead of the snapshot request.
void BattleUpdater::SkipBattle() {
  if (isSkip.load(std::memory_order_acquire) || !manager) return;
  if (manager->IsManualBattle()) SetAutoBattle(true);
  logicInterval.store(0, std::memory_order_release);
  SetEngineTimeScale(static_cast<float>(kSkipTimeScale));
  threadSleep.store(0, std::memory_order_release);
  isSkip.store(true, std::memory_order_release);
  // The effects stop stepping; what the simulation still sends waits in their queues.
  if (auto* pool = pool::PoolManager::Get(BattleEffectFactory::POOL_NAME))
    if (auto* effects = pool->owner().GetComponent<BattleEffectFactory>()) effects->SetEnabled(false);
  // The unit list is read between ticks: directly when no tick can run now, else published by
  // the battle thread before its next tick.
  const bool tickCanRun = !m_manualPump && m_loop && !m_finished.load(std::memory_order_acquire);
  if (tickCanRun) {
    m_commands.Enqueue(Command{Command::Kind::Snapshot, false});
  } else {
    std::vector<IGameUnit*> views;
    for (const Quarrin::UnitPtr& u : manager->logicUnits)
      if (auto* view = dynamic_cast<IGameUnit*>(u.get())) views.push_back(view);
    HideViews(views);
  }
}

void BattleUpdater::ExitBattle() {
  // With a battle thread this only signals and doesn't wait; OnDestroyed does the joining.
  run.store(false, std::memory_order_release);
  // Pumped: no pass runs now, and none will (the frame step is off).
  if (m_manualPump && m_loop) FinishLoop();
  SetEnabled(false);
  ClearSounds();
  // Otherwise a pending WaitShow could still create the result mediator after the exit.
  if (resultRoutine.running()) StopRoutine(resultRoutine);
  resultRoutine = {};
}

void BattleUpdater::ClearSounds() {
  if (soundManager) soundManager->ClearSounds();
}

engine::Routine BattleUpdater::Delay(float seconds, std::function<void()> callback) {
  co_await engine::Seconds{seconds};
  if (callback) callback();
}

engine::RoutineHandle BattleUpdater::DelayCall(float seconds, std::function<void()> callback) {
  return StartRoutine(Delay(seconds, std::move(callback)));
}

// ---- the battle thread's callbacks ----

void BattleUpdater::GameOver(Quarrin::Statistics& statistics) {
  // Shares the manager's own statistics when it can and copies otherwise, because a bare reference
  // may not outlive this call. m_isOver is stored last with release order, so whoever sees it set
  // also sees the result.
  statisics = manager && manager->statistics.get() == &statistics
                  ? manager->statistics
                  : std::make_shared<Quarrin::Statistics>(statistics);
  m_result = statistics.result;
  run.store(false, std::memory_order_release);
  m_isOver.store(true, std::memory_order_release);
}

void BattleUpdater::TimeUpdate(int32_t remainTime) { m_RemainBattleTime.Store(remainTime); }

void BattleUpdater::PlaySound(std::string_view eventID) {
  m_PlaySound.Enqueue(soundManager ? soundManager->GetSoundID(eventID) : 0);
}

void BattleUpdater::StopSound(std::string_view eventID) {
  m_StopSound.Enqueue(soundManager ? soundManager->GetSoundID(eventID) : 0);
}

void BattleUpdater::PlayHeroSound(std::string_view filenName) { m_HeroSound.Enqueue(std::string(filenName)); }

// ---- the end ----

void BattleUpdater::ReleaseSoundNames() {
  // The kept pointer is compared with the current instance first, so a manager replaced since the
  // start isn't called. Clearing it lets both EndOfBattle and OnDestroyed come through here while
  // BattleEnded is called at most once.
  if (m_namesHeld && m_namesHeld == VelmoBattleSoundManager::Instance()) m_namesHeld->BattleEnded();
  m_namesHeld = nullptr;
}

// Cleans up like EndOfBattle but shows no result and raises no event. m_failHandled keeps later
// frames from running it again.
void BattleUpdater::OnFailed() {
  m_failHandled = true;
  m_failed = true;
  if (m_error.empty()) m_error = m_drive.error;
  JoinThread();
  ReleaseSoundNames();
  SetEnabled(false);
  timeScale = 1;
  SetEngineTimeScale(1);
  ClearSounds();
}

// The join comes early so that ShowResultUI and PlayWin can read the manager and statistics with
// no battle thread running beside them.
void BattleUpdater::EndOfBattle() {
  if (m_endDone) return;
  m_endDone = true;
  JoinThread();
  ReleaseSoundNames();
  SetEnabled(false);
  timeScale = 1;
  SetEngineTimeScale(1);
  ClearSounds();
  ShowResultUI();
  GameEventManager::RaiseEvent(GameEventTypes::ClearEffectAll);
}

void BattleUpdater::ShowResultUI() {
  try {
    timeScale = 1;
    SetEngineTimeScale(1);
    resultRoutine = StartRoutine(WaitShow());
    ClearSounds();
    auto facade = Mevric::Patterns::Facade::GetInstance("BattleFacade");
    if (manager && manager->battleType == Quarrin::BattleType::Siege) facade->SendNotification("RefreshPlunderNum");
    facade->SendNotification("BattleOver");
    PlayWin("win", m_result == Quarrin::BattleResult::Win);
  } catch (const std::exception& e) {
    LogLine(std::string("[BattleUpdater] ") + e.what(), true);
  }
}

engine::Routine BattleUpdater::WaitShow() {
  if (isSkip.load(std::memory_order_acquire)) {
    co_await engine::NextFrame{};
  } else {
    co_await engine::Seconds{3.0f};
  }
  Mevric::Patterns::Facade::GetInstance("BattleFacade")
      ->CreateMediator("VictoryInfoMediator", engine::Value::Payload(statisics));
}

// Living winners play the animation, with heroes made visible again and walls left out; dead
// losers get BattleOver. It walks logicUnits, so it returns early while the battle thread might
// still tick.
void BattleUpdater::PlayWin(const std::string& animation, bool atkWin) {
  if (isSkip.load(std::memory_order_acquire) || !manager) return;
  // Only while no tick can run: after the end, or between pumped passes.
  if (!m_manualPump && !m_finished.load(std::memory_order_acquire)) return;
  const Quarrin::Camp winner = atkWin ? Quarrin::Camp::Attacker : Quarrin::Camp::Defender;
  const int64_t winRole = statisics ? (atkWin ? statisics->atkRguid : statisics->defRguid) : 0;
  std::vector<IGameUnit*> heroes;
  for (const Quarrin::UnitPtr& u : manager->logicUnits) {
    auto* view = dynamic_cast<IGameUnit*>(u.get());
    if (!view) continue;
    if (u->camp == winner && u->IsAlive()) {
      if (view->IsHeroView()) {
        view->Play(animation);
        if (engine::SceneObject* o = view->obj()) o->SetActive(true);
        heroes.push_back(view);
      } else if (!view->IsWallView()) {
        view->Play(animation);
      }
    } else if (u->camp != winner && !u->isAlive) {
      view->BattleOver();
    }
  }
  for (IGameUnit* view : aliveUnits) {
    Quarrin::Unit* u = view->GetUnit();
    if (u && u->camp != winner && !u->isAlive) view->BattleOver();
  }
  // A hero speaks only when the main player's id is the winning side's, and one of the living
  // heroes is picked at random.
  if (!heroes.empty() && winRole == NetObjectUtil::RGuid(NetObjectManager::MainPlayer())) {
    auto& random = engine::World::Current().random();
    heroes[static_cast<size_t>(random.Int(0, static_cast<int32_t>(heroes.size())))]->PlayWinVoice();
  }
}

// ---- destruction ----

void BattleUpdater::OnDestroyed() {
  // The flags go first so that the thread leaves its loop and the join can return. The join has to
  // precede Cleanup and the clearing of the queues, because the thread uses both, and destroying a
  // std::thread that is still joinable terminates the program.
  isSkip.store(true, std::memory_order_release);
  run.store(false, std::memory_order_release);
  JoinThread();
  if (m_manualPump) FinishLoop();
  ReleaseSoundNames();
  StopAllRoutines();
  SetEngineTimeScale(1);
  if (BattleDriverState* state = State(); state && state->instance == this) state->instance = nullptr;
  timeUpdateHandler = nullptr;
  try {
    if (actionUnits) actionUnits->Clear();
    removeUnits.Clear();
    addUnits.Clear();
    aliveUnits.clear();
    if (manager) manager->Cleanup();
  } catch (const std::exception& e) {
    LogLine(std::string("[BattleUpdater] ") + e.what() + " ", true);
  }
  actionUnits.reset();
  manager = nullptr;
  statisics.reset();
}
