// Two walls hurt on two threads while the main thread takes their reports: every point of
// damage reaches each wall's own callback once (one report flag per wall).
#include <atomic>
#include <chrono>
#include <thread>

#include "battle_sim/battle/unit_attribute.h"
#include "battle_view/units/siege_views.h"
#include "driver_fixture.h"
#include "engine/scene_object.h"

namespace driver_test {
namespace {

class WallThreads : public DriverFixture {};

TEST_F(WallThreads, ConcurrentHurtsOnTwoWallsReportTheirFullDamage) {
  constexpr int kHits = 20000;
  WallUnit a(nullptr), b(nullptr);
  int64_t reported[2] = {0, 0};
  WallUnit* walls[2] = {&a, &b};
  for (int i = 0; i < 2; ++i) {
    walls[i]->hp = 1000000000;
    walls[i]->attribute->baseHp = walls[i]->hp;
    walls[i]->PublishState();
    walls[i]->SetSceneObject(&engine::SceneObject::Create("wall"));
    walls[i]->hurtAction = [&reported, i](int32_t d) { reported[i] += d; };
  }
  std::atomic<int> done{0};
  std::thread threads[2];
  for (int i = 0; i < 2; ++i)
    threads[i] = std::thread([&, i] {
      for (int k = 0; k < kHits; ++k) {
        int32_t d = 1 + (k % 3);
        walls[i]->Hurt(d, nullptr, nullptr);
      }
      done.fetch_add(1);
    });
  // The main thread takes reports while the hurts go on, with a generous real-time guard.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (done.load() < 2 && std::chrono::steady_clock::now() < deadline) {
    a.doActions();
    b.doActions();
  }
  for (auto& t : threads) t.join();
  a.doActions();
  b.doActions();
  a.HpChange();  // anything a late report left behind
  b.HpChange();
  const int64_t expected = (kHits / 3) * 6 + (kHits % 3 >= 1 ? 1 : 0) + (kHits % 3 >= 2 ? 2 : 0);
  EXPECT_EQ(reported[0], expected);
  EXPECT_EQ(reported[1], expected);
}

}  // namespace
}  // namespace driver_test
