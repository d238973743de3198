// The creation queues: the frame budget on a stepped stopwatch, the load limit, the order of
// production after removals, and the keyed queues' maps.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/scene_object.h"
#include "engine_testing/testing.h"
#include "world/smooth_producer.h"

namespace world_map_test {
namespace {

class StringProducer : public SmoothProducer<std::string> {
  ENGINE_COMPONENT(StringProducer, "test.StringProducer", SmoothProducer<std::string>)
};

class SmoothProducerTest : public engine::testing::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    clock().followFrames = false;
    ASSERT_NE(SmoothFPSManager::Instance(), nullptr);
  }
  template <class P>
  P& Make() {
    return engine::SceneObject::Create("queue").AddComponent<P>();
  }
  // One frame's production with each stopwatch read moving the clock by `perRead`: the
  // stopwatch restart and each budget check read it once.
  template <class P>
  int32_t Frame(P& p, std::chrono::nanoseconds perRead) {
    clock().SetAdvancePerRead(std::chrono::nanoseconds(0));
    SmoothFPSManager::Instance()->Stopwatch().Restart();
    clock().SetAdvancePerRead(perRead);
    const int32_t n = p.Produce();
    clock().SetAdvancePerRead(std::chrono::nanoseconds(0));
    return n;
  }
};

TEST_F(SmoothProducerTest, BudgetOrderAndLimits) {
  auto& q = Make<StringProducer>();
  std::vector<std::string> made;
  for (int i = 0; i < 10; ++i) q.AddItem("item" + std::to_string(i));
  EXPECT_EQ(Frame(q, std::chrono::milliseconds(4)), 0) << "no callback: nothing happens";
  EXPECT_EQ(q.Count(), 10u);

  q.callback = [&](std::string s) { made.push_back(s); };
  q.MaxLoadingCount = 0;
  // 4 ms per item against 10 ms: the third item passes the budget.
  EXPECT_EQ(Frame(q, std::chrono::milliseconds(4)), 3);
  EXPECT_EQ(made, (std::vector<std::string>{"item9", "item8", "item7"}));
  // A spent budget still lets one item through.
  q.MaxMilliseconds = 0;
  EXPECT_EQ(Frame(q, std::chrono::milliseconds(4)), 1);

  // Removal moves the last item into the gap: A, B, C less A is C, B; B comes next.
  q.Clear();
  made.clear();
  q.AddItem("A");
  q.AddItem("B");
  q.AddItem("C");
  EXPECT_TRUE(q.RemoveItem("A"));
  EXPECT_FALSE(q.RemoveItem("A"));
  EXPECT_EQ(q.Items(), (std::vector<std::string>{"C", "B"}));
  q.MaxMilliseconds = 10;
  EXPECT_EQ(Frame(q, std::chrono::microseconds(1)), 2);
  EXPECT_EQ(made, (std::vector<std::string>{"B", "C"}));
  q.AddItem("D");
  EXPECT_THROW(q.AddItem("D"), std::logic_error);
}

TEST_F(SmoothProducerTest, FrameStopwatchRestartsEachFrame) {
  auto& q = Make<StringProducer>();
  std::vector<std::string> made;
  q.callback = [&](std::string s) { made.push_back(s); };
  q.MaxLoadingCount = 0;
  for (int i = 0; i < 5; ++i) q.AddItem(std::to_string(i));
  // A long frame elsewhere: the manager restarts the stopwatch before the queue runs.
  clock().Advance(std::chrono::milliseconds(50));
  Step();
  EXPECT_EQ(made.size(), 5u);
}

TEST_F(SmoothProducerTest, KeyedQueues) {
  auto& objects = Make<KingdomSmoothProducer>();
  auto a = std::make_shared<::NetObject>(7);
  auto b = std::make_shared<::NetObject>(8);
  objects.AddItem(a);
  objects.AddItem(b);
  EXPECT_THROW(objects.AddItem(std::make_shared<::NetObject>(7)), std::logic_error);
  EXPECT_EQ(objects.Count(), 2u);
  EXPECT_EQ(objects.GetItemById(7), a);
  EXPECT_TRUE(objects.RemoveItemById(7));
  EXPECT_FALSE(objects.RemoveItemById(7));
  std::vector<int64_t> made;
  objects.callback = [&](KingdomSmoothProducer::Item o) { made.push_back(o->ID()); };
  objects.MaxLoadingCount = 0;
  Frame(objects, std::chrono::microseconds(1));
  EXPECT_EQ(made, std::vector<int64_t>{8});
  EXPECT_EQ(objects.GetItemById(8), nullptr);

  auto& loads = Make<KingdomLoadSmoothProducer>();
  auto entity = std::make_shared<int>(1);
  auto older = std::make_shared<KingdomLoadSmoothProducer::Data>();
  older->storeId = 3;
  older->entity = entity;
  auto newer = std::make_shared<KingdomLoadSmoothProducer::Data>(*older);
  // A newer request of the same key replaces the older one in the queue too: nothing is left
  // that the key cannot reach, and nothing loads twice.
  auto other = std::make_shared<KingdomLoadSmoothProducer::Data>();
  other->storeId = 4;
  loads.AddItem(other);
  loads.AddItem(older);
  loads.AddItem(newer);
  EXPECT_EQ(loads.Find(3, entity), newer);
  EXPECT_EQ(loads.Items(), (std::vector<KingdomLoadSmoothProducer::Item>{other, newer}));
  EXPECT_THROW(loads.AddItem(newer), std::logic_error) << "the same request twice is still refused";
  EXPECT_EQ(loads.Items(), (std::vector<KingdomLoadSmoothProducer::Item>{other, newer}));
  loads.RemoveItem(3, entity);
  EXPECT_EQ(loads.Items(), std::vector<KingdomLoadSmoothProducer::Item>{other});
  EXPECT_EQ(loads.Find(3, entity), nullptr);

  // Produced, the newer one leaves the key empty and no older one follows it.
  loads.Clear();
  loads.AddItem(older);
  loads.AddItem(newer);
  std::vector<KingdomLoadSmoothProducer::Item> built;
  loads.callback = [&](KingdomLoadSmoothProducer::Item d) { built.push_back(d); };
  loads.MaxLoadingCount = 0;
  loads.MaxMilliseconds = 0;
  Frame(loads, std::chrono::microseconds(1));
  Frame(loads, std::chrono::microseconds(1));
  EXPECT_EQ(built, std::vector<KingdomLoadSmoothProducer::Item>{newer});
  EXPECT_EQ(loads.Find(3, entity), nullptr);
  EXPECT_TRUE(loads.Items().empty());
}

}  // namespace
}  // namespace world_map_test
