// The sample trees run by eight battles at once, loading through one shared cache, give what
// the same battles give one after another.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "battle_sim/math/random.h"
#include "toy_agent.h"

namespace {

constexpr int kThreads = 8;
constexpr int kRuns = 40;

// One battle: every sample tree on a walker with one friend, seeded; the record of statuses,
// traces and hit points.
std::string Battle(bt::TreeCache& cache, int32_t seed) {
  Quarrin::Random random(seed);
  bt::RandomRef<Quarrin::Random> slot(random);
  std::string log;
  bt::Workspace ws(std::shared_ptr<bt::TreeCache>(&cache, [](bt::TreeCache*) {}), [&](std::string_view l) { log += l; });
  ws.SetRandom(&slot);
  std::string record;
  for (const std::string& file : cache.files().DirectoryGetFiles("misc")) {
    const std::string name = file.substr(0, file.size() - 5);  // without ".json"
    bt_toys::Walker pal(&ws), walker(&ws);
    walker.friends.push_back(&pal);
    if (!walker.SetCurrentTree(name)) return "load failed: " + log;
    record += name + ":";
    for (int i = 0; i < kRuns; ++i) record += std::to_string(static_cast<int>(walker.Exec()));
    for (const auto& w : walker.trace) record += " " + w;
    record += " hp=" + std::to_string(walker.hp) + "\n";
  }
  return record + log;
}

TEST(TreeThreads, SampleTreesOnEightThreadsMatchASequentialRun) {
  bt::Registry reg;
  bt_toys::RegisterToys(reg);
  bt::FileManager files(GC_SAMPLE_TREES);
  ASSERT_GE(files.DirectoryGetFiles("misc").size(), 6u);

  bt::TreeCache sequentialCache(reg, files);
  std::vector<std::string> expected;
  for (int t = 0; t < kThreads; ++t) expected.push_back(Battle(sequentialCache, 1000 + t));
  EXPECT_EQ(expected[0].find("load failed"), std::string::npos) << expected[0];
  EXPECT_NE(expected[0], expected[1]);  // the seeds matter: rsel draws differ

  bt::TreeCache shared(reg, files);  // cold: the threads race to load the same trees
  std::vector<std::string> got(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) threads.emplace_back([&, t] { got[static_cast<size_t>(t)] = Battle(shared, 1000 + t); });
  for (auto& th : threads) th.join();
  EXPECT_EQ(got, expected);
  EXPECT_EQ(shared.Size(), sequentialCache.Size());
}

}  // namespace
