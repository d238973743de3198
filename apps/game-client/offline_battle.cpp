/*
 * Fights one battle to its end inside a private world and prints the outcome as a single JSON
 * line. RunOfflineBattle() builds the world, the views and the battle, joins them through the
 * driver, then steps the world frame by frame. After each step the views may be logged, and
 * Controls compares the driver's logic frame with the command line and decides whether the run is
 * over. The JSON text is made while battle and driver still exist, but printed after they are
 * gone, so it follows any view lines on standard output.
 */
#include "offline_battle.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "battle_headless/battle_run.h"
#include "battle_headless/setup.h"
#include "battle_sim/battle/battle_manager.h"
#include "battle_view/battle_sound_manager.h"
#include "battle_view/driver/battle_updater.h"
#include "battle_view/notice_log.h"
#include "battle_view/setup_battle.h"
#include "battle_view/units/army_unit.h"
#include "battle_view/units/game_unit_factory.h"
#include "battle_view/units/sample_models.h"
#include "city/gpu_animator.h"
#include "engine/camera.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "core/current.h"
#include "core/game_event_manager.h"
#include "core/mvc/facade.h"
#include "engine/clock.h"
#include "engine/console.h"
#include "engine/world.h"
#include "fx/audio.h"

namespace {

// The battle commands of the command line, given at logic frames.
class Controls {
 public:
  Controls(const OfflineBattleArgs& args, BattleUpdater& driver) : m_args(args), m_driver(driver) {}

  // After every frame; true once the run is over.
  bool AfterFrame(const battle_view::BattleNoticeLog& notices) {
    const int32_t frame = m_driver.frameCount.load(std::memory_order_acquire);
    // Each command fires at the first check that finds its frame reached or passed, since the
    // count need not stop on the exact number between two calls. The flags keep a command from
    // being given twice.
    if (m_args.pauseAt && !m_paused && !m_resumed && frame >= *m_args.pauseAt) {
      m_driver.Pause();
      m_paused = true;
      m_pausedMs = 0;
    } else if (m_paused) {
      // A paused battle makes no frames: it stands still as long as the ticks up to the resume
      // frame would take at speed 1.
      m_pausedMs += 1000.0 / m_args.fps;
      // With pauseAt 100, resumeAt 130 and 30 fps the wait is 30 * 33 = 990 ms. Each call adds
      // 33.3 ms, so the 29th (966.7) still waits and the 30th (1000) resumes.
      if (m_pausedMs >= (*m_args.resumeAt - *m_args.pauseAt) * 33.0) {
        m_driver.Resume();
        m_paused = false;
        m_resumed = true;
      }
    }
    if (m_args.skipAt && !m_skipped && frame >= *m_args.skipAt) {
      m_driver.SkipBattle();
      m_skipped = true;
    }
    if (m_args.exitAt && !m_exited && frame >= *m_args.exitAt) {
      m_driver.ExitBattle();
      m_exited = true;
    }
    // An exit takes over the end condition: from then on only the end of the battle thread counts,
    // not an opened result or a failure.
    if (m_exited) return m_driver.threadFinished();
    return notices.resultOpened() || m_driver.failed();
  }
  bool exited() const { return m_exited; }

 private:
  const OfflineBattleArgs& m_args;
  BattleUpdater& m_driver;
  bool m_paused = false;
  bool m_resumed = false;
  bool m_skipped = false;
  bool m_exited = false;
  double m_pausedMs = 0;
};

// One line per view and per floating text, each frame.
void LogViews(std::FILE* out, uint64_t frame, GameUnitFactory& factory) {
  const auto& views = factory.views();
  for (size_t i = 0; i < views.size(); ++i) {
    ArmyUnit& v = *views[i];
    auto* o = v.obj();
    // A view without an object gets no line, but the others keep their index, so a number means
    // the same view throughout a frame's lines.
    if (!o) continue;
    const engine::Vector3 p = o->transform().position();
    const GpuAnimator* a = v.animator();
    const HpBar* bar = v.hpBar();
    std::fprintf(out, "%llu view %zu pos %.3f %.3f %.3f anim %s %d bar %.3f %s%s\n",
                 static_cast<unsigned long long>(frame), i, p.x, p.y, p.z,
                 a && !a->currentAnimation().empty() ? a->currentAnimation().c_str() : "-", a ? a->curFrame() : -1,
                 bar ? bar->shownFill() : 0.0f, bar && bar->owner().active() ? "shown" : "hidden",
                 o->active() ? "" : " gone");
  }
  factory.damageTexts().ForEachShown([&](const DamageText& t) {
    // A text whose unit matches no view keeps views.size(), one past the last valid index.
    size_t over = views.size();
    for (size_t i = 0; i < views.size(); ++i)
      if (static_cast<IGameUnit*>(views[i]) == t.unit) over = i;
    std::fprintf(out, "%llu text \"%s\" %s over %zu at %.2f\n", static_cast<unsigned long long>(frame),
                 t.label ? t.label->text.c_str() : "", t.fontName.c_str(), over, t.offset);
  });
}

}  // namespace

int RunOfflineBattle(const OfflineBattleArgs& args) {
  engine::World::Options options;
  options.echoConsole = false;
  // A stepped run gets a manual clock and, further down, a manual pump and no sleeping, so it
  // isn't held to real time.
  if (args.stepped) options.clock = std::make_shared<engine::ManualClock>();
  engine::World world(options);
  // Standard output carries the outcome only.
  world.console().AddSink([](const engine::ConsoleEntry& e) {
    const char* tag = e.channel == engine::Channel::Plain     ? ""
                      : e.channel == engine::Channel::Warning ? "warning: "
                                                              : "error: ";
    std::fprintf(stderr, "%s%s\n", tag, e.text.c_str());
  });
  GameEventManager::CreateInstance();
  BattleDriverState state;
  Tolvane::CurrentScope<BattleDriverState> stateScope(state);
  // Heroes of manual battles cast by themselves, as battle-cli runs them without --manual.
  BattleUpdater::SetIsManualBattle(false);
  Tolvane::Audio::AudioManager::Initialize();
  VelmoBattleSoundManager::Initialize();
  int code = 0;
  // Declared outside the block below so that the text outlives the battle, its driver and the
  // views.
  std::string outcome;
  {
    battle_view::BattleNoticeLog notices;
    TreeDebugger debugger;
    std::unique_ptr<battle_view::SetupBattle> battle;
    // Views: soldier models, their bars under a follow canvas and their numbers, seen through a
    // battle camera above the field and a UI camera.
    auto& battleCamera = engine::SceneObject::Create("BattleCamera");
    battleCamera.SetTag("MainCamera");
    auto& cam = battleCamera.AddComponent<engine::Camera>();
    battleCamera.transform().SetPosition({0, 40, -30});
    battleCamera.transform().FaceTowards(engine::Vector3(0, 0, 0), {0, 1, 0});
    auto& uiCameraObject = engine::SceneObject::Create("UICamera");
    auto& uiCam = uiCameraObject.AddComponent<engine::Camera>();
    uiCam.orthographic = true;
    uiCam.orthographicSize = 3.75f;
    uiCameraObject.transform().SetPosition({0, 0, -1000});
    auto& factory = engine::SceneObject::Create("GameUnitFactory").AddComponent<GameUnitFactory>();
    factory.deployCamera = &cam;
    factory.uiCamera = &uiCam;
    factory.damageTexts().isShowEffect = true;
    factory.modelSource = [](const battle_headless::UnitTypeDef& type) {
      return &battle_view::MakeSampleSoldier("soldier_" + type.name);
    };
    std::FILE* viewLog = nullptr;
    if (!args.viewLog.empty()) {
      viewLog = args.viewLog == "-" ? stdout : std::fopen(args.viewLog.c_str(), "w");
      if (!viewLog) {
        std::fprintf(stderr, "game-client: cannot write %s\n", args.viewLog.c_str());
        return 2;
      }
    }
    try {
      // A set-up file error ends the run with 2 and any other standard exception with 1. In both
      // cases no outcome is printed.
      battle = std::make_unique<battle_view::SetupBattle>(args.setup, args.seed, &debugger, factory.Maker());
    } catch (const battle_headless::SetupFileError& e) {
      std::fprintf(stderr, "%s\n", e.what());
      return 2;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "game-client: battle error: %s\n", e.what());
      return 1;
    }
    BattleUpdater& driver = BattleUpdater::Create();
    driver.HookUp(battle->manager());
    driver.soundManager = VelmoBattleSoundManager::Instance();
    driver.actionUnits = std::make_shared<BattleUpdater::UnitQueue>(BattleUpdater::kActionRing);
    driver.SetTickCap(battle->tickCap());
    if (args.stepped) driver.UseManualPump(nullptr, true);
    factory.Attach(driver);
    if (args.speed > 1) driver.SetPlaySpeed(args.speed);
    Controls controls(args, driver);
    const float dt = 1.0f / static_cast<float>(args.fps);
    // Whole microseconds: 30 fps gives 33333. `fps` must be above zero, as it is a divisor here.
    const auto frameTime = std::chrono::microseconds(1000000 / args.fps);
    // Far more frames than the battle can take at speed 1, pauses, result wait and all.
    const int64_t maxFrames = battle->tickCap() * 3 + 100000;
    bool over = false;
    auto next = std::chrono::steady_clock::now();
    for (int64_t frame = 0; frame < maxFrames && !over; ++frame) {
      world.Step(dt);
      if (viewLog) LogViews(viewLog, world.time().frameCount(), factory);
      over = controls.AfterFrame(notices);
      if (!args.stepped) {
        // The deadline moves on by a fixed step rather than from the present time, so a slow frame
        // is made up by shorter sleeps after it.
        next += frameTime;
        std::this_thread::sleep_until(next);
      }
    }
    // Running out of frames leaves the battle unfinished, so driveResult() isn't read then and the
    // JSON holds just the error.
    if (!over) {
      std::fprintf(stderr, "game-client: the battle did not end within %lld frames\n",
                   static_cast<long long>(maxFrames));
      code = 1;
    }
    nlohmann::ordered_json json;
    if (over) {
      // The battle thread has ended: its outcome is whole.
      json = battle_headless::OutcomeJson(driver.driveResult(), battle->seed());
      json["notifications"] = notices.notices;
      if (controls.exited()) json["exited"] = true;
      // A failed battle still reports its outcome and notifications, with the error added and exit
      // code 1.
      if (driver.failed()) {
        json["error"] = driver.error();
        code = 1;
      }
    } else {
      json["error"] = "the battle did not end";
    }
    // The driver goes first, then the factory attached to it, both before the battle is freed at
    // the end of the block.
    engine::DestroyNow(driver.owner());
    engine::DestroyNow(factory.owner());
    // Standard output is only flushed, never closed, because the outcome line is still to be
    // written to it.
    if (viewLog && viewLog != stdout) std::fclose(viewLog);
    else if (viewLog) std::fflush(stdout);
    outcome = json.dump();
  }
  std::printf("%s\n", outcome.c_str());
  std::fflush(stdout);
  Mevric::Patterns::Facade::ResetClassState();
  return code;
}
