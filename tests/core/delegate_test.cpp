#include "core/delegate.h"

#include <gtest/gtest.h>

#include <thread>

namespace Tolvane {
namespace {

struct Counter {
  int hits = 0;
  void Hit(int n) { hits += n; }
  void Other(int) {}
};

int g_free = 0;
void FreeHit(int n) { g_free += n; }

TEST(Delegate, IdentityByTargetAndMember) {
  Counter a, b;
  using D = Delegate<void(int)>;
  EXPECT_EQ(D::Bind(&a, &Counter::Hit), D::Bind(&a, &Counter::Hit));
  EXPECT_FALSE(D::Bind(&a, &Counter::Hit) == D::Bind(&b, &Counter::Hit));
  EXPECT_FALSE(D::Bind(&a, &Counter::Hit) == D::Bind(&a, &Counter::Other));
  EXPECT_EQ(D(&FreeHit), D(&FreeHit));
  D lambda = [](int) {};
  D copy = lambda;
  EXPECT_EQ(lambda, copy);
  D other = [](int) {};
  EXPECT_FALSE(lambda == other);
}

TEST(MulticastDelegate, RemoveTakesTheLastEqualHandler) {
  Counter a;
  MulticastDelegate<void(int)> ev;
  auto h = Delegate<void(int)>::Bind(&a, &Counter::Hit);
  ev += h;
  ev += &FreeHit;
  ev += h;
  ev -= h;
  g_free = 0;
  ev.Invoke(2);
  EXPECT_EQ(a.hits, 2);
  EXPECT_EQ(g_free, 2);
  ev -= h;
  ev -= &FreeHit;
  EXPECT_FALSE(ev.HasHandlers());
  ev -= h;  // absent: nothing
}

TEST(MulticastDelegate, ConcurrentSubscribersAreAllKept) {
  MulticastDelegate<void(int)> ev;
  std::atomic<int> calls{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i) ev += [&calls](int) { calls.fetch_add(1); };
    });
  for (auto& t : threads) t.join();
  ev.Invoke(0);
  EXPECT_EQ(calls.load(), 800);
}

}  // namespace
}  // namespace Tolvane
