#include "battle_sample.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include "battle_headless/battle_run.h"
#include "battle_headless/setup.h"
#include "battle_headless/effect_recorder.h"
#include "battle_view/driver/battle_updater.h"
#include "battle_view/effects/battle_effect_factory.h"
#include "platform_pool/pool.h"
#include "battle_view/setup_battle.h"
#include "battle_view/units/game_unit_factory.h"
#include "battle_view/view_log.h"
#include "engine/camera.h"
#include <iostream>
#include "engine/scene_object.h"
#include "engine/world.h"
#ifdef GC_COUNT_FRAME_ALLOCATIONS
#include "bench/counting_new.h"
#endif

namespace {

#ifdef GC_COUNT_FRAME_ALLOCATIONS
// The main thread's frames once the battle is steady (its views, bars and texts made), up to
// the battle's end: allocations and time of each; then the same scene stepped without the
// battle as the baseline. Reported when the run ends, the battle's last frame (its result
// built, the end-of-battle paths run) also apart.
class FrameAllocations {
 public:
  static constexpr int32_t kSteadyFrom = 90;  // logic frames
  static constexpr int kBaselineFrames = 300;

  void BeforeFrame(int32_t logicFrame, bool over) {
    m_counting = logicFrame >= kSteadyFrom && !over;
    if (m_counting && !m_started) {
      m_started = true;
      m_first = logicFrame;
      alloc_count::Start();
    }
    m_before = alloc_count::Peek().news;
    m_t0 = std::chrono::steady_clock::now();
  }
  void AfterFrame(int32_t logicFrame) {
    if (!m_counting) return;
    m_time += std::chrono::steady_clock::now() - m_t0;
    const int64_t n = alloc_count::Peek().news - m_before;
    ++m_frames;
    m_total += n;
    if (n > m_max) {
      m_max = n;
      m_maxAt = logicFrame;
    }
    m_last = logicFrame;
    m_lastNews = n;
  }
  void Report(engine::World& world, float dt) const {
    alloc_count::Stop();
    alloc_count::Start();
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kBaselineFrames; ++i) world.Step(dt);
    const double baseUs =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() / kBaselineFrames;
    const int64_t baseNews = alloc_count::Stop().news;
    const double us = m_frames ? std::chrono::duration<double, std::micro>(m_time).count() / m_frames : 0;
    std::fprintf(stderr,
                 "[game-client] frame allocations: %lld frames from logic frame %d to %d, %lld in all, at most %lld "
                 "(logic frame %d), %.2f a frame; %.1f us a frame\n"
                 "[game-client] frame allocations before the battle's last frame: %lld (the last frame: %lld)\n"
                 "[game-client] without the battle: %d frames, %lld allocations, %.1f us a frame; time ratio %.2f\n",
                 static_cast<long long>(m_frames), m_first, m_last, static_cast<long long>(m_total),
                 static_cast<long long>(m_max), m_maxAt, m_frames ? static_cast<double>(m_total) / m_frames : 0.0, us,
                 static_cast<long long>(m_total - m_lastNews), static_cast<long long>(m_lastNews),
                 kBaselineFrames, static_cast<long long>(baseNews), baseUs, baseUs > 0 ? us / baseUs : 0.0);
  }

 private:
  bool m_counting = false, m_started = false;
  int64_t m_before = 0, m_frames = 0, m_total = 0, m_max = 0, m_lastNews = 0;
  int32_t m_first = 0, m_last = 0, m_maxAt = 0;
  std::chrono::steady_clock::time_point m_t0;
  std::chrono::steady_clock::duration m_time{};
};
#endif

// The battle commands of the command line, given at logic frames.
class Controls {
 public:
  Controls(const BattleSampleArgs& args, BattleUpdater& driver) : m_args(args), m_driver(driver) {}

  // After every frame; true once the run is over.
  bool AfterFrame(const battle_view::BattleSampleRun& run) {
    const int32_t frame = m_driver.frameCount.load(std::memory_order_acquire);
    if (m_args.pauseAt && !m_paused && !m_resumed && frame >= *m_args.pauseAt) {
      m_driver.Pause();
      m_paused = true;
      m_pausedMs = 0;
    } else if (m_paused) {
      // A paused battle makes no frames: it stands still as long as the ticks up to the resume
      // frame would take at speed 1.
      m_pausedMs += 1000.0 / m_args.fps;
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
    if (m_exited) return m_driver.threadFinished();
    return run.resultShown || m_driver.failed();
  }
  bool exited() const { return m_exited; }

 private:
  const BattleSampleArgs& m_args;
  BattleUpdater& m_driver;
  bool m_paused = false;
  bool m_resumed = false;
  bool m_skipped = false;
  bool m_exited = false;
  double m_pausedMs = 0;
};

}  // namespace

bool CheckBattleSetup(const std::string& file, bool casts) {
  try {
    const battle_headless::Setup setup = battle_headless::ReadSetup(file);
    if (casts && !battle_headless::IsManualBattleType(setup.battle.type)) {
      // Casts by hand are recorded only in manual battles: any other could not be replayed.
      std::fprintf(stderr, "game-client: --cast needs a battle of a manual type (Rpg, RpgSiege, RpgBoss); %s is not\n",
                   file.c_str());
      return false;
    }
    return true;
  } catch (const battle_headless::SetupFileError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return false;
  }
}

int RunBattleSample(engine::World& world, battle_view::BattleSampleRun& run, const BattleSampleArgs& args,
                    bool online, const std::function<bool()>& startupFailed) {
  // --view-log: "-" shares standard output with the outcome, which comes after it.
  std::ofstream viewFile;
  std::ostream* viewOut = nullptr;
  if (args.viewLog == "-") {
    viewOut = &std::cout;
  } else if (!args.viewLog.empty()) {
    viewFile.open(args.viewLog);
    if (!viewFile) {
      std::fprintf(stderr, "game-client: cannot write %s\n", args.viewLog.c_str());
      return 2;
    }
    viewOut = &viewFile;
  }
  std::optional<battle_view::ViewLog> viewLog;
  if (viewOut) viewLog.emplace(*viewOut);
  int64_t battleFrames = 0;
  const float dt = 1.0f / static_cast<float>(args.fps);
  const auto frameTime = std::chrono::microseconds(1000000 / args.fps);
  // A deployment's touches are frames of 30 a second, and its drops land on the fixed step:
  // until its battle begins the world steps at that rate, whatever the battle's.
  constexpr int kDeployFps = 30;
  const float deployDt = 1.0f / kDeployFps;
  const auto deployFrameTime = std::chrono::microseconds(1000000 / kDeployFps);
  // Until the battle begins: two minutes of frames for the start-up, the tables and the scene
  // switch; then far more than the battle can take at speed 1, pauses, result wait and all.
  int64_t limit = static_cast<int64_t>(args.fps) * 120;
  std::optional<Controls> controls;
  BattleUpdater* driver = nullptr;
  bool over = false;
  int code = 0;
  std::string failure;
  auto next = std::chrono::steady_clock::now();
#ifdef GC_COUNT_FRAME_ALLOCATIONS
  FrameAllocations allocations;
#endif
  bool stayed = false;
  for (int64_t frame = 0; !over; ++frame) {
    if (frame >= limit && stayed) break;  // the refused deployment's reason stands
    if (frame >= limit) {
      failure = controls ? "the battle did not end within " + std::to_string(limit) + " frames"
                         : "the scripts did not begin the battle within " + std::to_string(limit) + " frames";
      code = 1;
      break;
    }
#ifdef GC_COUNT_FRAME_ALLOCATIONS
    if (driver) allocations.BeforeFrame(driver->frameCount.load(std::memory_order_acquire), !run.notices.empty());
#endif
    const bool deploying = run.deployStage > 0 && !controls;
    world.Step(deploying ? deployDt : dt);
#ifdef GC_COUNT_FRAME_ALLOCATIONS
    if (driver) allocations.AfterFrame(driver->frameCount.load(std::memory_order_acquire));
#endif
    if (!run.refused.empty()) {
      std::fprintf(stderr, "%s\n", run.refused.c_str());
      return 2;
    }
    if (!run.deployFailed.empty() && !stayed) {
      failure = "the deployment of stage " + std::to_string(run.deployStage) + " did not open";
      code = 1;
      if (!args.stay) break;
      // The scene and its scripts go on without a deployment until the run's bound.
      stayed = true;
      std::fprintf(stderr, "game-client: %s; the client stays in the scene\n", failure.c_str());
    }
    // The deployment's touches are played: the scripts go on.
    if (run.afterDeployInput && world.frameCount() >= run.deployInputEnd) {
      const std::function<void()> done = std::move(run.afterDeployInput);
      run.afterDeployInput = nullptr;
      done();
    }
    if (startupFailed() || world.app().quitRequested()) {
      failure = "the start-up stopped before the battle";
      code = 1;
      break;
    }
    if (run.battle && !controls) {
      driver = BattleUpdater::Instance();
      if (!driver) {
        failure = "the scripts began the battle without a driver";
        code = 1;
        break;
      }
      controls.emplace(args, *driver);
      limit = frame + run.battle->tickCap() * 3 + 100000;
    }
    if (controls && viewLog) {
      // Found by name each frame: the scripts own these objects and may drop them.
      GameUnitFactory* units = nullptr;
      if (auto* o = engine::SceneObject::FindByName("GameUnitFactory")) units = o->GetComponent<GameUnitFactory>();
      BattleEffectFactory* effects = nullptr;
      if (auto* pool = pool::PoolManager::Get(BattleEffectFactory::POOL_NAME))
        effects = pool->owner().GetComponent<BattleEffectFactory>();
      viewLog->WriteFrame(++battleFrames, driver->frameCount.load(std::memory_order_acquire), units, effects,
                          engine::Camera::Main());
    }
    if (controls) over = controls->AfterFrame(run);
    // The stepped clock runs unpaced once the peers have nothing more to say.
    if (!args.stepped || (online && !controls)) {
      next += deploying ? deployFrameTime : frameTime;
      std::this_thread::sleep_until(next);
    }
  }
  nlohmann::ordered_json json;
  if (over) {
    // The battle thread has ended: its outcome is whole.
    json = battle_headless::OutcomeJson(driver->driveResult(), run.battle->seed());
    json["notifications"] = run.notices;
    if (controls->exited()) json["exited"] = true;
    if (driver->failed()) {
      json["error"] = driver->error();
      code = 1;
    }
  } else {
    json["error"] = failure;
    std::fprintf(stderr, "game-client: %s\n", failure.c_str());
  }
  // The driver goes before the battle it steps; the effects go with the battle.
  if (driver) engine::DestroyNow(driver->owner());
  if (run.effectCalls && !run.effectsLog.empty()) {
    std::ofstream out(run.effectsLog);
    run.effectCalls->Write(out);
    if (!out) {
      std::fprintf(stderr, "game-client: cannot write %s\n", run.effectsLog.string().c_str());
      code = code ? code : 1;
    }
  }
  if (auto* pool = pool::PoolManager::Get(BattleEffectFactory::POOL_NAME))
    if (auto* effects = pool->owner().GetComponent<BattleEffectFactory>()) effects->Clear();
  run.battle.reset();
#ifdef GC_COUNT_FRAME_ALLOCATIONS
  allocations.Report(world, dt);
#endif
  if (viewOut) {
    viewOut->flush();
    if (!*viewOut) {
      std::fprintf(stderr, "game-client: cannot write %s\n", args.viewLog.c_str());
      code = code ? code : 1;
    }
  }
  std::printf("%s\n", json.dump().c_str());
  std::fflush(stdout);
  return code;
}
