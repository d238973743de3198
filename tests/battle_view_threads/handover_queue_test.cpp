// The hand-over queue on its own: producers racing one consumer through rings small enough
// that the overflow is used, and the consumer's hand-back of slots.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "battle_view/driver/handover.h"

namespace {

constexpr int64_t kTag = 1'000'000'000LL;

struct RaceCase {
  size_t capacity;
  int producers;
  int perProducer;
  bool drainInFrames;  // the driver's bounded drain, or one pop at a time
};

class HandoverQueueRace : public ::testing::TestWithParam<RaceCase> {};

// Every record arrives once, each producer's in the order it pushed them.
TEST_P(HandoverQueueRace, EveryRecordOnceInOrderPerProducer) {
  const RaceCase c = GetParam();
  battle_view::HandoverQueue<int64_t> q(c.capacity);
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int p = 0; p < c.producers; ++p)
    threads.emplace_back([&, p] {
      ready.fetch_add(1);
      while (ready.load() < c.producers) std::this_thread::yield();
      for (int i = 1; i <= c.perProducer; ++i) q.Enqueue(p * kTag + i);
    });
  std::vector<int64_t> last(c.producers, 0);
  int64_t got = 0, bad = 0;
  const int64_t total = static_cast<int64_t>(c.producers) * c.perProducer;
  auto take = [&](int64_t v) {
    const int p = static_cast<int>(v / kTag);
    const int64_t seq = v % kTag;
    if (p < 0 || p >= c.producers || seq != last[p] + 1) ++bad;
    else last[p] = seq;
    ++got;
  };
  while (got < total) {
    if (c.drainInFrames) {
      if (q.Drain(q.SizeApprox(), take) == 0) std::this_thread::yield();
    } else {
      int64_t v = 0;
      if (q.TryDequeue(v)) take(v);
      else std::this_thread::yield();
    }
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(bad, 0);
  EXPECT_EQ(got, total);
  int64_t extra = 0;
  EXPECT_FALSE(q.TryDequeue(extra));
  EXPECT_EQ(q.SizeApprox(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Rings, HandoverQueueRace,
                         ::testing::Values(RaceCase{2, 3, 20000, false}, RaceCase{8, 2, 50000, true},
                                           RaceCase{64, 4, 20000, false}, RaceCase{16, 6, 10000, true},
                                           RaceCase{1024, 2, 100000, true},
                                           RaceCase{1 << 16, 1, 100000, false}));

// One thread pushing far past the ring and then taking it all back: the overflow keeps the
// order, and once drained the ring takes pushes again.
TEST(HandoverQueue, OverflowKeepsOrderAndTheRingComesBack) {
  battle_view::HandoverQueue<std::string> q(4);
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 50; ++i) q.Enqueue(std::to_string(round * 100 + i));
    EXPECT_EQ(q.SizeApprox(), 50u);
    std::vector<std::string> got;
    q.Drain(1000, [&](const std::string& s) { got.push_back(s); });
    ASSERT_EQ(got.size(), 50u);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(got[i], std::to_string(round * 100 + i));
  }
  q.Enqueue("a");
  q.Enqueue("b");
  q.Clear();
  EXPECT_EQ(q.SizeApprox(), 0u);
  std::string s;
  EXPECT_FALSE(q.TryDequeue(s));
  q.Enqueue("c");
  ASSERT_TRUE(q.TryDequeue(s));
  EXPECT_EQ(s, "c");
}

// A taken record's resources go when it is taken, not when its slot is next filled.
TEST(HandoverQueue, ATakenRecordIsReleasedAtOnce) {
  battle_view::HandoverQueue<std::shared_ptr<int>> q(16);
  auto held = std::make_shared<int>(7);
  std::weak_ptr<int> watch = held;
  q.Enqueue(std::move(held));
  std::shared_ptr<int> out;
  ASSERT_TRUE(q.TryDequeue(out));
  out.reset();
  EXPECT_TRUE(watch.expired());
}

}  // namespace
