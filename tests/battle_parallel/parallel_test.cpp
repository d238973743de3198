// Battles share nothing that changes their course: 8 x 50 small seeded battles run on eight
// threads at once give what the same battles give one after another.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "battle_headless/battle_run.h"
#include "battle_headless/driver.h"
#include "battle_headless/scenario_gen.h"
#include "tables.h"

namespace battle_headless {
namespace {

constexpr int kThreads = 8;
constexpr int kPerThread = 50;

// The outcome JSON of one battle, run inline on the calling thread.
std::string Outcome(const battle_headless::Setup& setup, const TreeLibrary& trees, const SkillSource& skills) {
  Battle battle(setup, trees, *setup.battle.seed, skills);
  DriverOptions options = battle.Options();
  options.log = [](std::string_view) {};
  return OutcomeJson(InlineDriver(battle.manager(), options).Run(), *setup.battle.seed).dump();
}

TEST(ParallelBattles, EightThreadsAgreeWithOneAfterAnother) {
  static constexpr ScenarioMix kMixes[] = {ScenarioMix::Melee, ScenarioMix::Ranged, ScenarioMix::Air};
  std::vector<battle_headless::Setup> setups;
  for (int i = 0; i < kThreads * kPerThread; ++i) {
    ScenarioOptions o;
    o.mix = kMixes[i % 3];
    o.units = 6 + i % 7;
    o.seed = 1000 + i;
    o.seconds = 12;
    setups.push_back(ScenarioSetup(o, GC_SAMPLE_BATTLES));
  }
  const TreeLibrary trees(setups.front().trees, [](std::string_view) {});
  // Loaded once, here: every battle shares the read-only rows.
  const SkillSource skills = SkillSourceFor(setups.front(), TableLoader());

  std::vector<std::string> inSequence;
  for (const auto& s : setups) {
    inSequence.push_back(Outcome(s, trees, skills));
    EXPECT_EQ(inSequence.back().find("\"error\""), std::string::npos) << inSequence.back();
  }
  // Not one outcome for all: the seeds make different battles.
  EXPECT_NE(inSequence[0], inSequence[3]);

  std::vector<std::string> inParallel(setups.size());
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Interleaved, so that neighbouring battles of the list run at the same time.
      for (int k = 0; k < kPerThread; ++k) {
        const size_t i = static_cast<size_t>(k * kThreads + t);
        inParallel[i] = Outcome(setups[i], trees, skills);
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (size_t i = 0; i < setups.size(); ++i) EXPECT_EQ(inParallel[i], inSequence[i]) << "battle " << i;
}

}  // namespace
}  // namespace battle_headless
