/*
 * Runs a battle thread that requests and ends effects while the main thread steps the factory,
 * then checks that no object was lost or queued twice. The battle thread raises a flag when it has
 * ended what it held; the main thread steps until that flag is set and nothing is live, joins, and
 * only then empties the queues to count them.
 */
#include <atomic>
#include <chrono>
#include <deque>
#include <thread>

#include "effects_fixture.h"

namespace effects_test {
namespace {

using Quarrin::EffectType;

class FactoryThreadsTest : public EffectsFixture {};

// The simulation's side on its own thread: hands out, fills, ends; the main thread loads,
// unloads and pools. Every object ends up back in its queue exactly once per hand-out.
TEST_F(FactoryThreadsTest, ABattleThreadsRequestsAllComeBackToTheirQueues) {
  constexpr int kUnits = 8;
  constexpr int kRounds = 1500;
  std::vector<std::unique_ptr<TestView>> units;
  for (int i = 0; i < kUnits; ++i) {
    units.push_back(std::make_unique<TestView>());
    units.back()->Place(static_cast<float>(i), 0);
  }
  std::atomic<bool> done{false};
  std::atomic<int> spawned{0};
  std::thread battle([&] {
    std::deque<Quarrin::IEffectObject*> held;
    // The views get raw pointers to these effects, so the list is not trimmed while the loop runs,
    // even after an arrow has been ended.
    std::deque<std::unique_ptr<Quarrin::BallisticEffect>> flights;
    for (int i = 0; i < kRounds; ++i) {
      TestView& u = *units[static_cast<size_t>(i % kUnits)];
      held.push_back(factory->SpawnBindEffect(&u, kAura));
      held.push_back(factory->SpawnWorldEffect(&u, nullptr, kAura, true, false, 0));
      held.push_back(factory->SpawnChangeMetarialAlphaEffect(&u, 0, "_Color", 100));
      // The hit is not held or ended here; it runs out by its own lifetime, which is why frames
      // are stepped after the join.
      factory->SpawnHitEffect(&u, kHit);
      factory->ShakeCamera(2, 0.05f);
      Quarrin::IEffectObject* arrow = factory->SpawnEffect(EffectType::BALLISTIC, kArrow);
      auto f = std::make_unique<Quarrin::BallisticEffect>();
      f->performer = &u;
      f->speed = Fix::FromInt(20);
      f->targetPos = Quarrin::Vector3(Fix::FromInt(5), Fix::Zero, Fix::Zero);
      arrow->totalTime(F(0.05));
      arrow->SetEffect(f.get());
      held.push_back(arrow);
      flights.push_back(std::move(f));
      // Four held objects and the hit; the camera shake is not counted.
      spawned.fetch_add(5, std::memory_order_relaxed);
      // Four are added a round, so from the eleventh round on the four oldest are ended, with the
      // flag of Over alternating by round.
      while (held.size() > 40) {
        held.front()->Over(i % 2 == 0);
        held.pop_front();
      }
      if (i % 50 == 0) std::this_thread::yield();
    }
    for (auto* v : held) v->Over(false);
    // Release pairs with the acquire load in the main loop: once the flag is seen, the Over calls
    // above are visible too.
    done.store(true, std::memory_order_release);
  });
  // With the time limit a lost object ends in a failed count below and not in an endless loop.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while ((!done.load(std::memory_order_acquire) || factory->liveTotal() > 0) &&
         std::chrono::steady_clock::now() < limit) {
    Step(1, 0.02f);
  }
  battle.join();
  Step(40, 0.02f);  // the last hits' lifetimes
  EXPECT_EQ(factory->liveTotal(), 0);
  EXPECT_EQ(factory->updateCount(), 0u);
  EXPECT_EQ(Spawned("Arrow"), 0);
  for (auto& u : units) EXPECT_FALSE(factory->HitFlag(u.get())->load());
  // Each object made is back in its queue, once.
  const int made = factory->madeCount();
  // Reuse can only make the number of built objects smaller than the number of requests.
  EXPECT_LE(made, spawned.load());
  int queued = 0;
  for (auto& [type, q] : factory->objectsPools) {
    std::vector<BattleEffectObject*> seen;
    BattleEffectObject* o = nullptr;
    while (q->TryDequeue(o)) {
      EXPECT_EQ(std::count(seen.begin(), seen.end(), o), 0) << static_cast<int>(type);
      seen.push_back(o);
    }
    queued += static_cast<int>(seen.size());
  }
  EXPECT_EQ(queued, made);
}

}  // namespace
}  // namespace effects_test
