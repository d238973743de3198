// Every tree action of the battle runs in at least one pinned sample battle: the battles of
// expected.json and expected_tables.json are run with a call observer, and any registered
// method of a unit, flyer or buff that none of them called is named (unless listed below as
// not yet covered), as is any sample tree none of them loads.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "battle_headless/battle_run.h"
#include "battle_headless/driver.h"
#include "battle_headless/replay.h"
#include "battle_headless/setup.h"
#include "battle_headless/tree_runtime.h"
#include "tables.h"

namespace battle_headless {
namespace {

namespace fs = std::filesystem;
const fs::path kSamples = GC_SAMPLE_BATTLES;

class Calls final : public bt::CallObserver {
 public:
  std::set<const bt::Member*> called;
  void Called(const bt::Member& method) override { called.insert(&method); }
};

// The agent types whose actions the pinned battles must run.
const char* const kCheckedTypes[] = {"Unit", "AirForceUnit", "Buff"};

// Actions no pinned battle runs yet, "Type.Method". Each is a gap to close with a sample
// battle; one that a battle starts running must leave this list.
const std::set<std::string> kNotYetCovered = {
};

struct Pinned {
  std::string name;
  Setup setup;
  int32_t seed = 0;
  std::string hash;
};

std::vector<Pinned> PinnedBattles() {
  std::vector<Pinned> out;
  for (const char* file : {"expected.json", "expected_tables.json"}) {
    std::ifstream in(kSamples / file);
    const nlohmann::json expected = nlohmann::json::parse(in);
    for (const auto& entry : expected.at("battles")) {
      Pinned p;
      p.hash = entry.at("hash").get<std::string>();
      if (entry.contains("replay")) {
        p.name = entry.at("replay").get<std::string>();
        Replay replay = ReadReplay(kSamples / p.name);
        p.setup = std::move(replay.setup);
        p.seed = replay.seed;
      } else {
        p.name = entry.at("setup").get<std::string>();
        p.setup = ReadSetup(kSamples / p.name);
        p.seed = entry.at("seed").get<int32_t>();
      }
      out.push_back(std::move(p));
    }
  }
  return out;
}

TEST(SampleBattleCoverage, EveryUnitAirAndBuffActionAndEverySampleTreeRunsInAPinnedBattle) {
  Calls calls;
  std::set<std::string> loaded;
  const std::vector<Pinned> battles = PinnedBattles();
  ASSERT_FALSE(battles.empty());
  for (const Pinned& p : battles) {
    SCOPED_TRACE(p.name);
    const TreeLibrary trees(p.setup.trees, [](std::string_view) {});
    Battle battle(p.setup, trees, p.seed, SkillSourceFor(p.setup, TableLoader()), BattleHooks{nullptr, &calls, {}});
    DriverOptions o = battle.Options();
    o.log = [](std::string_view) {};
    const DriveResult r = InlineDriver(battle.manager(), o).Run();
    // The battle counted is the battle pinned.
    EXPECT_EQ(StateHash::Text(r.hash), p.hash);
    for (const std::string& name : trees.cache()->Names()) loaded.insert(name);
  }

  // Every sample battle tree is one that a pinned battle loads (misc/ holds the tree runtime's
  // own samples, not battle trees).
  std::vector<std::string> unused;
  for (const auto& entry : fs::recursive_directory_iterator(kSamples / "trees")) {
    if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
    std::string name = fs::relative(entry.path(), kSamples / "trees").replace_extension().generic_string();
    if (name.rfind("misc/", 0) != 0 && !loaded.count(name)) unused.push_back(name);
  }
  std::sort(unused.begin(), unused.end());
  std::string trees;
  for (const std::string& u : unused) trees += "\n  " + u;
  EXPECT_TRUE(unused.empty()) << "no pinned battle loads:" << trees;

  const bt::Registry& reg = BattleRegistry();
  std::vector<std::string> uncovered, coveredButListed;
  for (const char* typeName : kCheckedTypes) {
    const bt::AgentType* type = reg.FindType(typeName);
    ASSERT_NE(type, nullptr) << typeName;
    for (const auto& [name, member] : type->members()) {
      if (member.role != bt::Member::Role::Method) continue;
      const std::string key = std::string(typeName) + "." + name;
      const bool ran = calls.called.count(&member) > 0;
      if (!ran && !kNotYetCovered.count(key)) uncovered.push_back(key);
      if (ran && kNotYetCovered.count(key)) coveredButListed.push_back(key);
    }
  }
  std::string text;
  for (const std::string& u : uncovered) text += "\n  " + u;
  EXPECT_TRUE(uncovered.empty()) << "no pinned battle runs:" << text;
  text.clear();
  for (const std::string& c : coveredButListed) text += "\n  " + c;
  EXPECT_TRUE(coveredButListed.empty()) << "now covered; take off the list:" << text;
}

}  // namespace
}  // namespace battle_headless
