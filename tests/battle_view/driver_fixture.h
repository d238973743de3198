#pragma once
// A world with the driver's class-wide state installed, a recording sound engine, the sound
// player and a stand-in "BattleFacade"; battles come from the sample set-ups.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "battle_sim/battle/battle_manager.h"
#include "battle_view/battle_sound_manager.h"
#include "battle_view/driver/battle_updater.h"
#include "battle_view/notice_log.h"
#include "battle_view/setup_battle.h"
#include "core/current.h"
#include "core/game_event_manager.h"
#include "core/mvc/facade.h"
#include "engine/scene_object.h"
#include "engine_testing/testing.h"
#include "fx/audio.h"

namespace driver_test {

inline const std::filesystem::path kSamples = GC_SAMPLE_BATTLES;

// A unit view without a model beyond its scene object: counts what the driver calls.
class FakeView final : public Quarrin::Unit, public IGameUnit {
 public:
  FakeView() : Quarrin::Unit(nullptr), object(&engine::SceneObject::Create("view")) {}
  void SceneObjectUpdate() override { ++updates; }
  void doActions() override { ++actionRuns; }
  engine::SceneObject* obj() override { return object; }
  void Play(std::string_view animation) override { played.emplace_back(animation); }
  void BattleOver() override { ++overs; }
  Quarrin::Unit* GetUnit() override { return this; }
  engine::SceneObject* object;
  int updates = 0;
  int actionRuns = 0;
  int overs = 0;
  std::vector<std::string> played;
};

class DriverFixture : public engine::testing::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    GameEventManager::Instance();
    scope_ = std::make_unique<Tolvane::CurrentScope<BattleDriverState>>(state);
    notices = std::make_unique<battle_view::BattleNoticeLog>();
    Tolvane::Audio::AudioManager::Initialize(sound);
    VelmoBattleSoundManager::Initialize();
    player = VelmoBattleSoundManager::Instance();
    GameEventManager::RegisterEvent(GameEventTypes::ClearEffectAll,
                                    GameEventCallback([this](GameEventTypes, const engine::ValueList&) { ++clearEffects; }));
  }
  void TearDown() override {
    for (BattleUpdater* u : updaters) engine::DestroyNow(u->owner());
    updaters.clear();
    battles.clear();
    notices.reset();
    Mevric::Patterns::Facade::ResetClassState();
    scope_.reset();
    WorldFixture::TearDown();
  }

  // A driver over a new battle of the set-up, filled as the scripts fill it; pumped by the
  // frames over a stepped clock unless `threaded` (a battle thread over the real clock, or
  // over the stepped one with `steppedThread`, which AdvanceThreadClock moves).
  BattleUpdater& Start(const std::string& file, bool threaded = false, bool pumpWithFrames = true,
                       bool steppedThread = false) {
    battles.push_back(std::make_unique<battle_view::SetupBattle>(kSamples / file, 7));
    BattleUpdater& u = BattleUpdater::Create();
    u.HookUp(battles.back()->manager());
    u.soundManager = player;
    u.actionUnits = std::make_shared<BattleUpdater::UnitQueue>();
    u.SetTickCap(battles.back()->tickCap());
    if (!threaded) u.UseManualPump(pumpClock, pumpWithFrames);
    if (steppedThread) u.SetClock(pumpClock);
    updaters.push_back(&u);
    return u;
  }
  // Frames until the result page opened (or the bound).
  bool StepToResult(int maxFrames = 4000) {
    return StepUntil([&] { return notices->resultOpened(); }, maxFrames);
  }
  // Steps until `pred` holds while a battle thread works: bounded by real time (the step
  // helper's 30 s guard), not by frames, so a battle thread starved on a loaded machine only
  // makes it wait longer.
  bool StepUntilBattle(const std::function<bool()>& pred) {
    return StepUntil(
        [&] {
          std::this_thread::yield();
          return pred();
        },
        std::numeric_limits<int>::max());
  }
  void Destroy(BattleUpdater& u) {
    std::erase(updaters, &u);
    engine::DestroyNow(u.owner());
  }

  BattleDriverState state;
  std::unique_ptr<battle_view::BattleNoticeLog> notices;
  std::shared_ptr<Tolvane::Audio::RecordingSoundEngine> sound = std::make_shared<Tolvane::Audio::RecordingSoundEngine>();
  std::shared_ptr<battle_view::SteppedBattleClock> pumpClock = std::make_shared<battle_view::SteppedBattleClock>();
  VelmoBattleSoundManager* player = nullptr;
  std::vector<std::unique_ptr<battle_view::SetupBattle>> battles;
  std::vector<BattleUpdater*> updaters;
  int clearEffects = 0;

 private:
  std::unique_ptr<Tolvane::CurrentScope<BattleDriverState>> scope_;
};

}  // namespace driver_test
