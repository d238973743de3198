/*
 * Runs whole battles from sample set-up files and checks their outcome, their units' memory, the
 * lifetime of tree states and the state hash. The usual path is ReadSetup, a TreeLibrary on the
 * set-up's trees, a Battle built from both and a seed, and then an InlineDriver on the calling
 * thread or a ThreadedDriver on its own. OutcomeJson turns the result into JSON, so that two runs
 * can be compared as a whole, hash included. The objects are declared in that order because each
 * is built on the ones before it and has to be destroyed ahead of them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "battle_headless/battle_run.h"
#include "battle_headless/driver.h"
#include "battle_headless/scenario_gen.h"
#include "battle_headless/setup.h"
#include "battle_headless/tree_runtime.h"

namespace battle_headless {
namespace {

namespace fs = std::filesystem;

const fs::path kSamples = GC_SAMPLE_BATTLES;

// What one run leaves behind; trace holds a frame number and state hash for each call of the
// driver's trace hook.
struct Outcome {
  DriveResult result;
  nlohmann::ordered_json json;
  std::vector<std::pair<int32_t, uint64_t>> trace;
};

void Quiet(std::string_view) {}

// Plays one battle to its end on the calling thread. Library and battle are built anew each time,
// so two calls with the same set-up and seed share no state and must give equal JSON.
Outcome RunInline(const Setup& setup, int32_t seed) {
  TreeLibrary trees(setup.trees, Quiet);
  Battle battle(setup, trees, seed);
  Outcome run;
  // Starting from the battle's own options keeps its other settings; only the log and the trace
  // hook are replaced.
  DriverOptions o = battle.Options();
  o.log = Quiet;
  o.trace = [&](int32_t frame, uint64_t hash) { run.trace.emplace_back(frame, hash); };
  run.result = InlineDriver(battle.manager(), o).Run();
  run.json = OutcomeJson(run.result, seed);
  return run;
}

TEST(HeadlessBattle, TheIdleBattleTimesOutAfter276Frames) {
  const battle_headless::Setup setup = ReadSetup(kSamples / "idle_10s.json");
  const Outcome run = RunInline(setup, 7);
  EXPECT_FALSE(run.result.failed) << run.result.error;
  EXPECT_EQ(run.json["result"], "Timeout");
  EXPECT_EQ(run.json["frameCount"], 276);
  EXPECT_EQ(run.json["battleTime"], 37125);
  // One trace entry per frame, numbered from 1, so the last number equals the count.
  ASSERT_EQ(run.trace.size(), 276u);
  EXPECT_EQ(run.trace.front().first, 1);
  EXPECT_EQ(run.trace.back().first, 276);
  EXPECT_EQ(run.json["statistics"]["atkGroup"][0]["origionNum"], 3);
  EXPECT_EQ(run.json["statistics"]["defGroup"][0]["groupId"], 2);
  // Same seed, same battle; another seed leaves the generator elsewhere.
  EXPECT_EQ(RunInline(setup, 7).json, run.json);
  EXPECT_NE(RunInline(setup, 8).json["hash"], run.json["hash"]);
}

// The wall's two ends and the first cell beyond it are probed. From 5.5 to 24.5 in steps of one is
// 20 cells, the same as the number of blocks, and 25.5 is already free. A value of 1 or more means
// blocked.
TEST(HeadlessBattle, TheSetUpBlocksItsCellsAndGivesUnitsTheirStats) {
  const battle_headless::Setup setup = ReadSetup(kSamples / "wall_detour.json");
  ASSERT_EQ(setup.blocks.size(), 20u);
  TreeLibrary trees(setup.trees, Quiet);
  Battle battle(setup, trees, 11);
  Quarrin::BattleManager& m = battle.manager();
  ASSERT_NE(m.pf, nullptr);
  EXPECT_GE(m.pf->GetBlockByPos(m.h, 10.5, 5.5), 1);
  EXPECT_GE(m.pf->GetBlockByPos(m.h, 10.5, 24.5), 1);
  EXPECT_LT(m.pf->GetBlockByPos(m.h, 10.5, 25.5), 1);
  const Quarrin::Unit& walker = *m.logicUnits.front();
  EXPECT_EQ(walker.speed, Quarrin::Fix::FromInt(3));
  // The comparison is exact, so 0.4 is built as a fraction in fixed point and not checked with a
  // tolerance.
  EXPECT_EQ(walker.radius, Quarrin::Fix::FromFraction(4, 10));
  EXPECT_EQ(walker.attribute->airTime, Quarrin::Fix::FromInt(3));
  const battle_headless::Setup rush = ReadSetup(kSamples / "rush_lane.json");
  Battle rushBattle(rush, trees, 5);
  const Quarrin::Unit& spearman = *rushBattle.manager().logicUnits.back();
  EXPECT_TRUE(spearman.attribute->canKnockfly);
  EXPECT_EQ(rushBattle.manager().logicUnits.front()->unitType, Quarrin::UnitType::Big);
}

TEST(HeadlessBattle, AUnitHeldBeyondItsBattleStaysWhole) {
  // The battle's units share one slab; a unit kept by someone else (a view, a result) keeps it.
  const battle_headless::Setup setup = ReadSetup(kSamples / "idle_10s.json");
  TreeLibrary trees(setup.trees, Quiet);
  Quarrin::UnitPtr kept;
  int32_t index = 0;
  {
    Battle battle(setup, trees, 7);
    ASSERT_GE(battle.manager().logicUnits.size(), 2u);
    kept = battle.manager().logicUnits.back();
    index = kept->index;
    DriverOptions o = battle.Options();
    o.log = Quiet;
    EXPECT_FALSE(InlineDriver(battle.manager(), o).Run().failed);
  }
  EXPECT_EQ(kept->index, index);
  // Writing as well as reading touches the unit's memory after its battle is destroyed, which is
  // only valid while the kept pointer holds the slab.
  kept->hp = 5;
  EXPECT_EQ(kept->hp, 5);
}

TEST(HeadlessBattle, AGeneratedBattlesUnitsLieInOneRunOfMemoryInTheirOrder) {
  // The factory asks room for the whole file at once: the per-tick walks over a large battle's
  // units go forward through memory without crossing into chunks placed elsewhere.
  ScenarioOptions o;
  o.mix = ScenarioMix::Melee;
  o.units = 1500;
  o.seed = 7;
  battle_headless::Setup setup = ScenarioSetup(o, kSamples);
  setup.tables.clear();  // the units' layout does not need their skills
  TreeLibrary trees(setup.trees, Quiet);
  Battle battle(setup, trees, 7);
  const Quarrin::UnitList& units = battle.manager().logicUnits;
  ASSERT_EQ(units.size(), 1500u);
  // As integers, the addresses can be subtracted and ordered even if the units should lie in
  // different allocations.
  const auto at = [](const Quarrin::UnitPtr& u) { return reinterpret_cast<uintptr_t>(u.get()); };
  for (size_t i = 1; i < units.size(); ++i) {
    ASSERT_GT(at(units[i]), at(units[i - 1])) << i;
    // A step may be at most the size of an AirForceUnit plus two slab lines, so a jump into a
    // distant chunk fails. The check before it already rules out a step backwards, which would
    // wrap around to a huge unsigned value here.
    ASSERT_LE(at(units[i]) - at(units[i - 1]), sizeof(Quarrin::AirForceUnit) + 2 * Quarrin::UnitSlab::kLine) << i;
  }
  // Their tree states too, in their own store: a tree pass walks them forward.
  const auto state = [](const Quarrin::UnitPtr& u) { return reinterpret_cast<uintptr_t>(TreeProxyOf(u.get())); };
  for (size_t i = 1; i < units.size(); ++i) {
    ASSERT_NE(state(units[i]), 0u);
    ASSERT_GT(state(units[i]), state(units[i - 1])) << i;
    ASSERT_LE(state(units[i]) - state(units[i - 1]), 512u) << i;
  }
}

// Unit and skill are declared outside the inner block and the runtime inside it, so the runtime is
// destroyed first.
TEST(HeadlessBattle, ATreeStateOutlivesItsRuntime) {
  // A unit's state holds the store it lives in: the unit may go after its runtime.
  const battle_headless::Setup setup = ReadSetup(kSamples / "idle_10s.json");
  TreeLibrary trees(setup.trees, Quiet);
  std::shared_ptr<Quarrin::Unit> unit;
  std::shared_ptr<Quarrin::Skill> skill;
  {
    TreeRuntime runtime(trees);
    runtime.ReserveStates(4);
    unit = std::make_shared<Quarrin::Unit>(&runtime);
    ASSERT_TRUE(unit->LoadTree("unit/drill"));
    skill = std::make_shared<Quarrin::Skill>(&runtime);
    skill->performer = unit.get();
    skill->LoadTree("unit/drill");
  }
  ASSERT_NE(TreeProxyOf(unit.get()), nullptr);
  ASSERT_NE(TreeProxyOf(skill.get()), nullptr);
  // The two came from the store one after the other.
  const auto at = [](Quarrin::TreeAgent* a) { return reinterpret_cast<uintptr_t>(TreeProxyOf(a)); };
  EXPECT_GT(at(skill.get()), at(unit.get()));
  EXPECT_LE(at(skill.get()) - at(unit.get()), 512u);
  // Here both objects are destroyed with the runtime already gone. Nothing is compared; the test
  // passes if giving back their states does not touch freed memory.
  unit.reset();
  skill.reset();
}

TEST(HeadlessBattle, WithoutDefendersTheFirstPassWins) {
  const Outcome run = RunInline(ReadSetup(kSamples / "no_defenders.json"), 3);
  EXPECT_EQ(run.json["result"], "Win");
  EXPECT_EQ(run.json["frameCount"], 1);
}

// Four battles with the same seed share one set-up and one tree library. Equal JSON shows that
// neither the thread nor the neighbours running at the same time affect the result.
TEST(HeadlessBattle, ThreadedCopiesEqualTheInlineRun) {
  const battle_headless::Setup setup = ReadSetup(kSamples / "idle_10s.json");
  const Outcome inlineRun = RunInline(setup, 7);
  TreeLibrary trees(setup.trees, Quiet);
  std::vector<std::unique_ptr<Battle>> battles;
  std::vector<std::unique_ptr<ThreadedDriver>> drivers;
  for (int i = 0; i < 4; ++i) {
    battles.push_back(std::make_unique<Battle>(setup, trees, 7));
    DriverOptions o = battles.back()->Options();
    o.log = Quiet;
    drivers.push_back(std::make_unique<ThreadedDriver>(battles.back()->manager(), o));
  }
  // All are started before the first Wait, so that the battles can overlap.
  for (auto& d : drivers) d->Start();
  for (auto& d : drivers) EXPECT_EQ(OutcomeJson(d->Wait(), 7), inlineRun.json);
}

TEST(HeadlessBattle, MainThreadCommandsRunOnTheBattleThreadBetweenTicks) {
  const battle_headless::Setup setup = ReadSetup(kSamples / "idle_10s.json");
  TreeLibrary trees(setup.trees, Quiet);
  Battle battle(setup, trees, 7);
  DriverOptions o = battle.Options();
  o.log = Quiet;
  // A short pause between ticks leaves the battle of 276 frames unfinished when Stop is called, as
  // ended == false below requires.
  o.logicIntervalMs = 1;
  ThreadedDriver driver(battle.manager(), o);
  // The value -1 stands for "not run yet", since 0 is the frame the command is expected to see.
  std::atomic<int32_t> seenFrame{-1};
  std::atomic<bool> onBattleThread{false};
  const auto mainThread = std::this_thread::get_id();
  // Posted before Start, so the command is waiting when the loop begins and runs ahead of tick 1.
  // It stores onBattleThread after seenFrame, so the spin below does not prove that the second
  // value is set; it is read only after Stop has returned.
  driver.Post([&](Quarrin::BattleManager& m) {
    seenFrame = m.frame;
    onBattleThread = std::this_thread::get_id() != mainThread;
  });
  driver.Start();
  while (seenFrame.load() < 0) std::this_thread::yield();
  const DriveResult stopped = driver.Stop();
  EXPECT_EQ(seenFrame, 0) << "the command ran before the first tick";
  EXPECT_TRUE(onBattleThread);
  EXPECT_TRUE(driver.IsOver());
  EXPECT_FALSE(stopped.ended);
  EXPECT_EQ(stopped.statistics->frameCount, stopped.frameCount);
  // A command posted after the end must be dropped; running it would fail the test.
  driver.Post([](Quarrin::BattleManager&) { FAIL() << "ran after the loop ended"; });
}

// Gives each test its own folder with just the squad and unit idle trees. The BattleManager tree
// is left out on purpose: one test needs it missing, the other copies it in.
class TreeFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("GC_TEST_TMP");
    // The test's name is part of the path, so tests of this fixture do not share a folder.
    dir = fs::path(tmp ? tmp : fs::temp_directory_path().string()) /
          ("battle_headless_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run may have left; copy_file reports an error when its target already
    // exists.
    fs::remove_all(dir);
    fs::create_directories(dir / "trees");
    for (const char* t : {"squad/idle", "unit/idle"}) {
      fs::create_directories((dir / "trees" / t).parent_path());
      fs::copy_file(kSamples / "trees" / (std::string(t) + ".json"), dir / "trees" / (std::string(t) + ".json"));
    }
  }
  void TearDown() override { fs::remove_all(dir); }
  // The set-up file is copied next to the reduced trees folder and read from there, so its trees
  // come from that folder and not from the samples. Call it once per file in a test, because a
  // second copy onto the same name throws.
  battle_headless::Setup Read(const std::string& file) {
    fs::copy_file(kSamples / file, dir / file);
    return ReadSetup(dir / file);
  }
  fs::path dir;
};

// Without a manager tree nothing declares the battle over. The driver stops at TickCap and reports
// a failure, ended stays false, and the JSON result is "Lose".
TEST_F(TreeFolder, AManagerTreeThatNeverEndsTheBattleHitsTheTickCap) {
  const battle_headless::Setup setup = Read("idle_10s.json");  // no BattleManager tree in this folder
  const Outcome run = RunInline(setup, 1);
  EXPECT_TRUE(run.result.failed);
  EXPECT_FALSE(run.result.ended);
  EXPECT_EQ(run.result.frameCount, TickCap(setup));
  EXPECT_NE(run.result.error.find("did not end within"), std::string::npos) << run.result.error;
  EXPECT_EQ(run.json["result"], "Lose");
}

TEST_F(TreeFolder, TreesThatDoNotLoadAreSetupErrors) {
  fs::copy_file(kSamples / "trees/BattleManager.json", dir / "trees/BattleManager.json");
  const battle_headless::Setup setup = Read("idle_10s.json");
  TreeLibrary trees(setup.trees, Quiet);
  // The library already exists at this point, yet the missing file is noticed: trees are read when
  // a battle asks for them, not when the library is built.
  fs::remove(dir / "trees/squad/idle.json");
  try {
    Battle battle(setup, trees, 1);
    // Reached only if the constructor did not throw.
    ADD_FAILURE();
  } catch (const SetupFileError& e) {
    EXPECT_EQ(std::string(e.what()), (dir / "idle_10s.json").string() + ": 无法加载部队的行为 Figher squad/idle 11");
  }
  // Now both trees are missing and the error names the unit type's, so unit trees are checked
  // before squad trees.
  fs::remove(dir / "trees/unit/idle.json");
  try {
    TreeLibrary fresh(setup.trees, Quiet);  // loaded trees stay cached
    Battle battle(setup, fresh, 1);
    ADD_FAILURE();
  } catch (const SetupFileError& e) {
    EXPECT_EQ(std::string(e.what()), (dir / "idle_10s.json").string() +
                                         ": unitTypes.spearman.ai: expected a tree that loads, \"unit/idle\" did not");
  }
}

TEST(StateHash, IsFnv1aOverLittleEndianRawValues) {
  StateHash empty;
  // With nothing added, the value is the 64-bit FNV-1a offset basis.
  EXPECT_EQ(StateHash::Text(empty.value()), "cbf29ce484222325");
  Quarrin::Random random(0);
  StateHash a, b;
  a.AddGenerator(random);
  // Drawing one number moves the generator on, and the hash has to notice that.
  random.Next();
  b.AddGenerator(random);
  EXPECT_NE(a.value(), b.value());
}

// Every byte of every value, lowest first, whatever runs of zero bytes it has.
TEST(StateHash, AddsEveryByteOfWideAndNarrowValues) {
  // The plain definition as a reference: XOR in one byte, then multiply by the prime. A zero byte
  // leaves the XOR without effect but still costs a multiplication, so 256 as eight bytes (0, 1,
  // then six zeros) takes eight of them. An implementation that shortens runs of zeros must make
  // up for each one.
  auto bytewise = [](uint64_t h, uint64_t u, size_t bytes) {
    for (size_t i = 0; i < bytes; ++i) {
      h ^= (u >> (8 * i)) & 0xffu;
      h *= 1099511628211ull;
    }
    return h;
  };
  const int64_t wide[] = {0, 1, 255, 256, 0x10000, 2457, -1, -4096, 0x0100000001, INT64_MAX, INT64_MIN,
                          int64_t{1} << 56, 169 * 4096};
  const int32_t narrow[] = {0, 1, 255, 0x1000000, -1, INT32_MAX, INT32_MIN, 0x00010001};
  StateHash h;
  uint64_t expected = h.value();
  for (int64_t v : wide) {
    h.Add<int64_t>(v);
    // The hash is carried over from value to value, so each one is also tested from a different
    // starting state.
    expected = bytewise(expected, static_cast<uint64_t>(v), 8);
    EXPECT_EQ(h.value(), expected) << v;
  }
  for (int32_t v : narrow) {
    h.Add<int32_t>(v);
    // The cast goes through uint32_t, so that -1 is four bytes of 0xff and is not sign-extended to
    // eight.
    expected = bytewise(expected, static_cast<uint32_t>(v), 4);
    EXPECT_EQ(h.value(), expected) << v;
  }
}

}  // namespace
}  // namespace battle_headless
