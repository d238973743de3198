// The sample buff and skill trees load against the battle vocabulary and do what they say on
// units of a real set-up.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../battle_sim/test_buff_config.h"
#include "battle_headless/battle_run.h"
#include "battle_headless/setup.h"
#include "battle_headless/tree_runtime.h"
#include "battle_sim/battle/buff_logic.h"
#include "battle_sim/battle/unit_attribute_access.h"

namespace battle_headless {
namespace {

namespace fs = std::filesystem;
using namespace Quarrin;
using buff_test::TestConfig;

const fs::path kSamples = GC_SAMPLE_BATTLES;

// One battle with its trees and a captured log. The order of the members matters: the library's
// logger writes into log, and the battle is built from setup and trees, so each must exist before
// the ones that use it and outlive them.
struct Fixture {
  std::vector<std::string> log;
  Setup setup = ReadSetup(kSamples / "idle_10s.json");
  TreeLibrary trees{setup.trees, [this](std::string_view l) { log.emplace_back(l); }};
  Battle battle{setup, trees, 7};
  Unit& atk() { return *battle.manager().atkActors.at(0)->units.at(0); }
  Unit& def() { return *battle.manager().defActors.at(0)->units.at(0); }

  std::shared_ptr<TestConfig> Config(const std::string& tree, int32_t trigger = 0) {
    auto c = std::make_shared<TestConfig>();
    // The id is the length of the tree's name, so it is not unique: buff/freeze and buff/shield
    // both get 11. SampleEffects removes the first before it attaches the second.
    c->id = static_cast<int32_t>(tree.size());
    c->behavior = tree;
    c->triggerType = trigger;
    return c;
  }
  // The attacker's first unit is the performer in each case. The returned pointer is the newest
  // entry in the unit's own list, so use it only while the unit still holds the buff; it is null
  // when the list is empty.
  Buff* Attach(Unit& on, const std::shared_ptr<TestConfig>& c) {
    EXPECT_TRUE(BuffLogic::AttachBuff(&atk(), &on, c, nullptr, false));
    return on.allBuffs.empty() ? nullptr : on.allBuffs.back().get();
  }
};

TEST(BuffTrees, EverySampleLoads) {
  Fixture f;
  for (const char* folder : {"buff", "skill"}) {
    for (const auto& e : fs::directory_iterator(kSamples / "trees" / folder)) {
      const std::string name = std::string(folder) + "/" + e.path().stem().string();
      std::unique_ptr<TreeAgent> agent;
      // The agent has to be of the kind the tree is written for, so the folder decides between
      // Buff and Skill.
      if (std::string(folder) == "buff") {
        agent = std::make_unique<Buff>(f.battle.manager().workspace());
      } else {
        agent = std::make_unique<Skill>(f.battle.manager().workspace());
      }
      EXPECT_TRUE(agent->LoadTree(name)) << name;
    }
  }
  // The message is evaluated only when the check fails, so front() is not called on an empty log.
  EXPECT_TRUE(f.log.empty()) << f.log.front();
}

// The blocks run in order on the same unit, so hit points lost and buffs left behind in one are
// still there in the next.
TEST(BuffTrees, SampleEffects) {
  Fixture f;
  Unit& d = f.def();
  {  // stat_atk: attack up at attach, back at removal
    const Fix before = d.attack;
    auto c = f.Config("buff/stat_atk");
    c->valueTypes.Add(SkillValueType::Atk, 30);
    Buff* b = f.Attach(d, c);
    EXPECT_EQ(d.attack, before + Fix::FromInt(30));
    BuffLogic::RemoveBuffFromUnit(&d, b);
    EXPECT_EQ(d.attack, before);
  }
  {  // freeze: the state while the buff lasts
    Buff* b = f.Attach(d, f.Config("buff/freeze"));
    EXPECT_TRUE(d.attribute->HasStatus(UnitStatus::Freeze));
    BuffLogic::RemoveBuffFromUnit(&d, b);
    EXPECT_FALSE(d.attribute->HasStatus(UnitStatus::Freeze));
  }
  {  // shield of half the maximum hit points absorbs a hit and is queued for removal when used up
    auto c = f.Config("buff/shield", 2);
    c->valueTypes.Add(SkillValueType::MaxHpPer, 5000);
    Buff* b = f.Attach(d, c);
    EXPECT_EQ(b->hp, 40);  // 80 x 0.5 (5000 / 10000 is exact)
    // HitAction takes the damage by reference and leaves in it what the shield did not absorb. The
    // first 30 are absorbed whole (40 - 30 = 10 left); of the second 30 the shield takes 10 and 20
    // get through. The variable is set again in between because the first hit brought it to 0.
    int32_t dmg = 30;
    d.HitAction(dmg, false, false, &f.atk(), false);
    EXPECT_EQ(dmg, 0);
    EXPECT_EQ(b->hp, 10);
    dmg = 30;
    d.HitAction(dmg, false, false, &f.atk(), false);
    EXPECT_EQ(dmg, 20);
    EXPECT_TRUE(b->isOver);
  }
  {  // dot: the owner loses the parameter's share each interval
    auto c = f.Config("buff/dot", 4);
    c->valueSource = 0;                           // read on the performer (a spearman, 120)
    c->valueTypes.Add(SkillValueType::MaxHpPer, 1000);  // a tenth of its maximum
    Buff* b = f.Attach(d, c);
    const int32_t hp = d.hp;
    // The interval is triggered directly, without running the battle's clock. A tenth is not exact
    // in fixed point, so 120 x 0.0998 = 11.98 is cut to 11 and not rounded to 12.
    b->OnInterval();
    EXPECT_EQ(d.hp, hp - 11);  // 120 x 0.0998...
  }
  {  // heal_on_death keeps the owner alive once
    auto c = f.Config("buff/heal_on_death", 3);
    c->valueTypes.Add(SkillValueType::Hp, 0);  // the performer's hit points
    c->valueSource = 0;
    f.Attach(d, c);
    // Far more than the owner has, so without the buff the unit would die here.
    int32_t dmg = 10000;
    d.Hurt(dmg, &f.atk(), nullptr);
    EXPECT_TRUE(d.isAlive);
    EXPECT_EQ(d.hp, d.attribute->baseHp);
  }
}

// The skill-changing actions take skill kinds and parameters by name, or by number as before.
TEST(BuffTrees, SkillKindsAndParametersGoByNameOrNumber) {
  const char* tmp = std::getenv("GC_TEST_TMP");
  const fs::path dir = fs::path(tmp ? tmp : fs::temp_directory_path().string()) /
                       ("buff_skill_kinds_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  fs::remove_all(dir);
  fs::create_directories(dir / "buff");
  // Wraps the given calls in one sequence of a Buff tree. The stream is a temporary, so the file
  // is flushed and closed at the end of the statement, before the library reads it.
  const auto write = [&](const std::string& name, const std::string& args) {
    std::ofstream(dir / "buff" / (name + ".json")) << R"({"agent": "Buff", "root": {"seq": [)" << args << "]}}";
  };
  // These trees are only loaded, not run: the test shows that the arguments are accepted, not what
  // the actions change.
  write("by_name", R"({"call": "ChangeSkillParam", "args": ["Rage", "Roar", 42]},
                      {"call": "ChangeSkillDamageParam", "args": ["NormalAttack"]},
                      {"call": "ChangeSkillDamageFactorByHp", "args": ["Hit"]})");
  write("by_number", R"({"call": "ChangeSkillParam", "args": [2, 2, 42]},
                        {"call": "ChangeSkillDamageFactorByHp", "args": [4]})");
  write("unknown", R"({"call": "ChangeSkillDamageParam", "args": ["Wrath"]})");
  std::vector<std::string> log;
  TreeLibrary library(dir, [&](std::string_view l) { log.emplace_back(l); });
  TreeRuntime runtime(library);
  for (const char* name : {"buff/by_name", "buff/by_number"}) {
    Buff b(&runtime);
    EXPECT_TRUE(b.LoadTree(name)) << name;
  }
  EXPECT_TRUE(log.empty()) << log.front();
  // The log was empty up to here, so its first entry must come from this tree. It has to name both
  // the tree and the unknown item.
  Buff bad(&runtime);
  EXPECT_FALSE(bad.LoadTree("buff/unknown"));
  ASSERT_FALSE(log.empty());
  EXPECT_NE(log.front().find("buff/unknown"), std::string::npos) << log.front();
  EXPECT_NE(log.front().find("\"Wrath\" is not an item of SkillType"), std::string::npos) << log.front();
  fs::remove_all(dir);
}

// Attaching still succeeds without a tree: the buff is marked with treeMissing, and running it
// again gives Failure again.
TEST(BuffTrees, AMissingTreeRunsAsFailure) {
  Fixture f;
  Buff* b = f.Attach(f.def(), f.Config("buff/none_such"));
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(b->treeMissing);
  EXPECT_EQ(b->Run(), TreeStatus::Failure);
  EXPECT_EQ(b->Run(), TreeStatus::Failure);
}

}  // namespace
}  // namespace battle_headless
