// Heroes in the headless runtime: the hero's tree vocabulary, the sample hero and rage-skill
// trees casting by themselves, and hand casts through the request queue.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "battle_headless/driver.h"
#include "battle_headless/replay.h"
#include "battle_headless/setup.h"
#include "battle_headless/tree_runtime.h"
#include "battle_headless/unit_factory.h"
#include "battle_sim/battle/logic_main.h"
#include "../battle_sim/skill_row.h"

namespace battle_headless {
namespace {

namespace fs = std::filesystem;
using namespace Quarrin;

// Base folder handed to ParseSetup, against which the "trees" entry of the generated set-up is
// looked up.
const fs::path kSamples = GC_SAMPLE_BATTLES;

TEST(HeroVocabulary, TheRageMembersAreRegistered) {
  const bt::AgentType* hero = BattleRegistry().FindType("HeroUnit");
  ASSERT_NE(hero, nullptr);
  // Maps each method name to its parameter count: DeductRage takes one, the other five none. A
  // tree refers to these methods by name, so a renamed member or a changed count shows up here.
  const std::map<std::string, size_t> methods = {{"BeginRageSkill", 0}, {"DeductRage", 1},  {"IsRageFull", 0},
                                                 {"IsRagePrepare", 0},  {"IsHaveRageSkill", 0}, {"RageSkill", 0}};
  for (const auto& [name, params] : methods) {
    const bt::Member* m = hero->Find(name);
    ASSERT_NE(m, nullptr) << name;
    EXPECT_EQ(m->role, bt::Member::Role::Method) << name;
    EXPECT_EQ(m->params.size(), params) << name;
  }
  for (const char* prop : {"timeAddRage", "isCastRageing"}) {
    const bt::Member* m = hero->Find(prop);
    ASSERT_NE(m, nullptr) << prop;
    // Finding the property is not enough: without a setter a tree could not assign to it.
    EXPECT_TRUE(m->set) << prop;
  }
  EXPECT_NE(hero->Find("FindSingeTarget"), nullptr) << "a hero is a unit";
}

// Skill table held in memory. GetData hands out the stored row itself, so all callers asking for
// one id share one object, and an unknown id gives null.
class Table : public ISkillTable {
 public:
  std::map<int32_t, std::shared_ptr<skill_test::Row>> rows;
  SkillConfigPtr GetData(int32_t id) const override {
    auto it = rows.find(id);
    return it == rows.end() ? nullptr : it->second;
  }
};

// Two heroes a side that reach full rage at tick 92 (34 a second), with the sample trees.
struct HeroDuel {
  // The declaration order matters: trees is built from setup and runtime from trees, and C++
  // initialises members in this order whatever the initialiser list says. Destruction runs the
  // other way, so the manager goes first.
  Setup setup;
  TreeLibrary trees;
  TreeRuntime runtime;
  std::unique_ptr<BattleManager> manager;

  explicit HeroDuel(const char* type = "Rpg")
      : setup(ParseSetup(Text(type), "heroes.json", kSamples)), trees(setup.trees, [](std::string_view) {}),
        runtime(trees) {
    auto table = std::make_shared<Table>();
    auto normal = std::make_shared<skill_test::Row>();
    normal->rid = 1;
    normal->rbehavior = "skill/normal_melee";
    normal->rtype = static_cast<int32_t>(SkillType::NormalAttack);
    normal->rrange = 1;
    normal->rfind = 2;
    normal->rcd = 1000;
    auto rage = std::make_shared<skill_test::Row>();
    rage->rid = 2;
    rage->rbehavior = "skill/rage_circle";
    rage->rtype = static_cast<int32_t>(SkillType::Rage);
    rage->rrange = 4;
    rage->rrangeType = static_cast<int32_t>(SkillRangeType::SkillCircle);
    rage->values.Add(SkillValueType::DamageFactor1, 15000);
    // The keys have to match the "skills": [1, 2] list that Text gives every hero.
    table->rows = {{1, normal}, {2, rage}};
    UnitFactory factory(setup, runtime);
    factory.SetSkillSource(table, {});
    manager = LogicMain::BeginBattle(factory.BuildBattleInfo(7));
    manager->BeginBattle();
  }

  // Writes the set-up as JSON text, so the duel goes through the same reader as a set-up file. All
  // four heroes share one block of stats and differ in config id, camp and position.
  static std::string Text(const char* type) {
    std::string hero = R"("ai": "unit/hero", "armyType": "Hero", "hp": 5000, "unitType": 4, "timePower": 34000,
        "attack": "10", "attackSpeed": "1", "attackRange": "1.5", "speed": "3", "radius": "0.5", "unitSpace": "1",
        "haveCorpse": true, "skills": [1, 2])";
    std::string text = R"({"format": 1, "battle": {"type": ")" + std::string(type) +
                       R"(", "time": "8", "area": ["0", "0", "40", "30"]}, "trees": "trees", "unitTypes": {)";
    const int ids[] = {1001, 1002, 2001, 2002};
    for (int id : ids) {
      text += "\"h" + std::to_string(id) + "\": {\"configID\": " + std::to_string(id) + ", " + hero + "},";
    }
    // Drops the comma after the last unit type, which JSON does not allow.
    text.pop_back();
    text += "}, \"heroes\": [";
    // The first two heroes attack from y 6 and the last two defend at y 24, with x alternating
    // between 16 and 24. For i = 3 this gives a defender of type h2002, index 4, id 503, at (24,
    // 24).
    for (int i = 0; i < 4; ++i) {
      const bool atk = i < 2;
      text += std::string(i ? "," : "") + R"({"camp": ")" + (atk ? "Attacker" : "Defender") + R"(", "index": )" +
              std::to_string(i + 1) + R"(, "id": )" + std::to_string(500 + i) + R"(, "ai": "squad/hero", "unit": )" +
              R"({"type": "h)" + std::to_string(ids[i]) + R"(", "index": )" + std::to_string(i + 1) +
              R"(, "pos": [")" + std::to_string(16 + 8 * (i % 2)) + R"(", ")" + (atk ? "6" : "24") + R"("]}})";
    }
    return text + "]}";
  }

  // Looks at the first unit of each actor. The unchecked cast holds because Text puts only heroes
  // and no squads on the field, so adding a squad to the set-up would break it.
  HeroUnit& Hero(int32_t configID) {
    for (const ActorPtr& a : manager->actors) {
      auto* h = static_cast<HeroUnit*>(a->units.front().get());
      if (h->configID == configID) return *h;
    }
    throw std::runtime_error("no hero");
  }

  // Overwrites the tick limit and the log of the given options and keeps the rest, so a test can
  // set its own trace, beforeTick or manualCasting.
  DriveResult Run(DriverOptions o) {
    o.maxTicks = 400;
    o.log = [](std::string_view) {};
    return InlineDriver(*manager, std::move(o)).Run();
  }

  // The manager is cleaned up while the runtime it was built with is still alive, and only then
  // the runtime. The null check covers a manager that was never set.
  ~HeroDuel() {
    if (manager) manager->Cleanup();
    runtime.Cleanup();
  }
};

// Reduces the statistics to (hero, frame) pairs in recorded order. heroID carries the config id of
// the unit, such as 2002, and not the "id" of 500 to 503 from the set-up.
std::vector<std::pair<int32_t, int32_t>> Casts(const Statistics& s) {
  std::vector<std::pair<int32_t, int32_t>> out;
  for (const auto& c : s.rageSkillCastInfos) out.emplace_back(c.heroID, c.frame);
  return out;
}

TEST(HeroTrees, HeroesCastByThemselvesOnceTheirRageIsFullAndPayForIt) {
  HeroDuel d;
  int32_t fullAt = 0;
  DriverOptions o;
  // Zero stands for "not full yet", so only the first frame with full rage is kept and later
  // refills do not overwrite it.
  o.trace = [&](int32_t frame, uint64_t) {
    if (!fullAt && d.Hero(1001).rage == Fix::FromInt(HeroUnit::MAX_RAGE)) fullAt = frame;
  };
  const DriveResult r = d.Run(o);
  ASSERT_FALSE(r.failed) << r.error;
  EXPECT_EQ(fullAt, 92) << "34 rage at ticks 31, 61 and 92: each second carries its rest";
  // The trees ask before frame 96 (their first run after tick 92); both casts of a frame fire
  // last queued first.
  ASSERT_GE(r.statistics->rageSkillCastInfos.size(), 4u);
  const auto casts = Casts(*r.statistics);
  // Only the first four casts are compared, because the run goes on to tick 400 and the heroes may
  // cast again. The size assertion above keeps begin() + 4 inside the vector.
  EXPECT_EQ(std::vector(casts.begin(), casts.begin() + 4),
            (std::vector<std::pair<int32_t, int32_t>>{{2002, 96}, {2001, 96}, {1002, 96}, {1001, 96}}));
  EXPECT_LT(d.Hero(1001).rage, Fix::FromInt(HeroUnit::MAX_RAGE)) << "the rage skill paid its rage";
  EXPECT_FALSE(d.Hero(1001).isCastRageing);
}

TEST(HeroTrees, ByHandTheAttackersWaitForTheButtonAndAPressWithoutFullRageIsIgnored) {
  HeroDuel d;
  DriverOptions o;
  // With this set, the attackers cast only on request. At frame 50 hero 1001 has had a single
  // grant of 34 rage, at tick 31, so that press has no effect.
  o.manualCasting = true;
  // 1001 at 50 is not full yet: ignored without a trace; 1002 at 120 and 1001 at 150 fire.
  o.beforeTick = HandCastRequests(*d.manager, {{1001, 50}, {1002, 120}, {1001, 150}}, d.setup);
  const DriveResult r = d.Run(o);
  ASSERT_FALSE(r.failed) << r.error;
  std::vector<std::pair<int32_t, int32_t>> attackers;
  for (const auto& c : r.statistics->rageSkillCastInfos) {
    // Keeps the attackers, 1001 and 1002. The defenders have ids above 2000, and their casts are
    // no part of this expectation.
    if (c.heroID < 2000) {
      attackers.emplace_back(c.heroID, c.frame);
      EXPECT_TRUE(c.isIgnoreHaveTargets) << "cast by hand: even without targets";
    }
  }
  EXPECT_EQ(attackers, (std::vector<std::pair<int32_t, int32_t>>{{1002, 120}, {1001, 150}}));
}

TEST(HeroTrees, HandCastsNameHeroesOnTheField) {
  HeroDuel d;
  // An id that no hero carries is refused when the requests are built, before any tick runs.
  EXPECT_THROW(HandCastRequests(*d.manager, {{4242, 10}}, d.setup), SetupFileError);
  EXPECT_FALSE(HandCastRequests(*d.manager, {}, d.setup)) << "nothing to press";
  // The form is hero@frame with both parts present, a frame of at least 1 and nothing after it.
  // 2147483648 is one more than a signed 32-bit frame can hold.
  const struct {
    const char* text;
    bool ok;
  } cases[] = {{"1001@120", true}, {"1001@0", false},  {"1001", false},      {"@5", false},
               {"1001@", false},   {"-1@5", false},    {"1001@2147483648", false}, {"1001@5x", false}};
  for (const auto& c : cases) EXPECT_EQ(ParseHandCast(c.text).has_value(), c.ok) << c.text;
  EXPECT_EQ(ParseHandCast("1001@120")->frame, 120);
}

}  // namespace
}  // namespace battle_headless
