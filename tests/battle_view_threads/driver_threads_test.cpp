// A battle thread that hammers every hand-over while the main thread steps frames and queues
// view actions of its own.
#include <atomic>
#include <thread>

#include "driver_fixture.h"
#include "engine/world.h"

namespace driver_test {
namespace {

// A view whose actions carry (producer, sequence) and must run in order per producer.
class OrderedView final : public Quarrin::Unit, public IGameUnit {
 public:
  OrderedView() : Quarrin::Unit(nullptr) {}
  void Queue(int producer, int64_t seq) { actions.Enqueue(producer * 1'000'000'000LL + seq); }
  void SceneObjectUpdate() override { ++updates; }
  void doActions() override {
    if (!engine::World::IsMainThread()) offMainThread = true;
    int64_t a = 0;
    while (actions.TryDequeue(a)) {
      const int producer = static_cast<int>(a / 1'000'000'000LL);
      const int64_t seq = a % 1'000'000'000LL;
      if (seq <= last[producer]) outOfOrder = true;
      last[producer] = seq;
      ++ran;
    }
  }
  engine::SceneObject* obj() override { return nullptr; }
  void Play(std::string_view) override {}
  void BattleOver() override {}
  Quarrin::Unit* GetUnit() override { return this; }

  battle_view::HandoverQueue<int64_t> actions{8};  // small: the overflow is used too
  int64_t last[2] = {0, 0};
  int64_t ran = 0;
  int updates = 0;
  bool outOfOrder = false;
  bool offMainThread = false;
};

class DriverThreads : public DriverFixture {};

TEST_F(DriverThreads, EveryHandOverArrivesOnceInOrderPerProducer) {
  constexpr int kViews = 8;
  constexpr int kLastBusyTick = 260;  // the battle ends at 276; later hand-overs would be dropped
  std::vector<std::unique_ptr<OrderedView>> views;
  for (int i = 0; i < kViews; ++i) views.push_back(std::make_unique<OrderedView>());
  OrderedView joiner;
  player->AddEvents("hit", 7);
  BattleUpdater& u = Start("idle_10s.json", true, true, true);
  for (auto& v : views) u.aliveUnits.push_back(v.get());
  std::atomic<int64_t> battleQueued{0};
  std::atomic<int64_t> sounds{0};
  int64_t battleSeq = 0;  // battle thread's
  u.SetTickObserver([&](const Quarrin::BattleManager& m) {
    if (m.frame > kLastBusyTick) return;
    for (int burst = 0; burst < 5; ++burst) {
      ++battleSeq;
      for (auto& v : views) {
        v->Queue(0, battleSeq);
        u.actionUnits->Enqueue(v.get());
        battleQueued.fetch_add(1, std::memory_order_relaxed);
      }
    }
    u.PlaySound("hit");
    u.StopSound("hit");
    u.PlayHeroSound("voice");
    sounds.fetch_add(1, std::memory_order_relaxed);
    if (m.frame == 10) u.addUnits.Enqueue(&joiner);
    if (m.frame == 20) u.removeUnits.Enqueue(&joiner);
  });
  int64_t mainSeq = 0;
  int64_t mainQueued = 0;
  int32_t queuedAtTick = -1;
  bool statisticsWhole = false;
  // Bounded by the battle's progress, not by how fast the main thread spins: a starved battle
  // thread (a loaded machine) only makes the loop take longer, up to the real-time guard.
  ASSERT_TRUE(StepUntilBattle(
      [&] {
        if (u.isOver() && !statisticsWhole) {
          statisticsWhole = u.statisics && u.statisics->result == Quarrin::BattleResult::Timeout;
        }
        // One round of main-thread actions per battle tick keeps the queues bounded.
        if (!u.isOver() && u.frameCount.load() != queuedAtTick) {
          queuedAtTick = u.frameCount.load();
          ++mainSeq;
          for (auto& v : views) {
            v->Queue(1, mainSeq);
            u.actionUnits->Enqueue(v.get());
            ++mainQueued;
          }
        }
        pumpClock->Advance(40);
        std::this_thread::yield();
        return notices->resultOpened();
      }));
  EXPECT_TRUE(statisticsWhole);
  EXPECT_EQ(u.frameCount.load(), 276);
  int64_t ran = 0;
  for (auto& v : views) {
    EXPECT_FALSE(v->outOfOrder);
    EXPECT_FALSE(v->offMainThread);
    ran += v->ran;
  }
  // The main thread's last actions may have been queued after the last drain.
  EXPECT_GE(ran, battleQueued.load());
  EXPECT_LE(ran, battleQueued.load() + mainQueued);
  EXPECT_GT(joiner.updates, 0);
  int posts = 0;
  int voices = 0;
  for (const std::string& c : sound->calls()) {
    if (c.starts_with("post 7 ")) ++posts;
    if (c.starts_with("external ")) ++voices;
  }
  EXPECT_EQ(posts, sounds.load());
  EXPECT_EQ(voices, 0);  // no hero voice id set: nothing plays
}

TEST_F(DriverThreads, AFastCountdownArrivesStrictlyDecreasingAndEndsOnItsLastValue) {
  BattleUpdater& u = Start("idle_10s.json", false, false);  // not pumped: only this count reports
  std::vector<int32_t> got;
  u.timeUpdateHandler = [&](int32_t v) { got.push_back(v); };
  Step();
  std::atomic<bool> done{false};
  std::thread counter([&] {
    for (int32_t v = 180; v >= 0; --v) u.TimeUpdate(v);
    done = true;
  });
  while (!done) Step();
  counter.join();
  Step();
  ASSERT_FALSE(got.empty());
  for (size_t i = 1; i < got.size(); ++i) EXPECT_LT(got[i], got[i - 1]);
  EXPECT_EQ(got.back(), -1);
}

TEST_F(DriverThreads, ASkipTakesTheUnitListBetweenTicks) {
  BattleUpdater& u = Start("idle_10s.json", true, true, true);
  ASSERT_TRUE(StepUntilBattle(
      [&] {
        pumpClock->Advance(40);
        return u.frameCount.load() > 5;
      }));
  u.SkipBattle();
  ASSERT_TRUE(StepUntilBattle(
      [&] {
        pumpClock->Advance(1);
        return notices->resultOpened();
      }));
  EXPECT_EQ(u.driveResult().frameCount, 276);
}

}  // namespace
}  // namespace driver_test
