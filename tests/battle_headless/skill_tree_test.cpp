// Skills in the headless runtime: the vocabulary tree files may use, the sample skill trees,
// and the unit factory giving units the skills of their type.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "battle_headless/setup.h"
#include "battle_headless/tree_runtime.h"
#include "battle_headless/unit_factory.h"
#include "battle_sim/battle/unit.h"
#include "../battle_sim/skill_row.h"

namespace battle_headless {
namespace {

namespace fs = std::filesystem;
using namespace Quarrin;

const fs::path kSamples = GC_SAMPLE_BATTLES;

// Names, roles and arities are pinned with every other agent's in vocabulary_test.cpp.
TEST(SkillVocabulary, ConditionsAnswerAStatusAndEnumerationArgumentsTakeItemNames) {
  const bt::AgentType* skill = BattleRegistry().FindType("Skill");
  ASSERT_NE(skill, nullptr);
  // Conditions answer a status; the enumeration arguments take item names.
  EXPECT_EQ(skill->Find("isCoolDown")->type.kind, bt::Kind::Status);
  EXPECT_EQ(skill->Find("DeathByHP")->type.kind, bt::Kind::Int);
  ASSERT_NE(skill->Find("ChangeSkillParam")->params[0].enumInfo, nullptr);
  EXPECT_EQ(skill->Find("ChangeSkillParam")->params[0].enumInfo->name, "SkillType");
}

// A row whose tree is one of the sample skill trees.
std::shared_ptr<skill_test::Row> SampleRow(int32_t id, std::string tree, int32_t type) {
  auto row = std::make_shared<skill_test::Row>();
  row->rid = id;
  row->rbehavior = std::move(tree);
  row->rtype = type;
  row->rrange = 3;
  return row;
}

class SampleTable : public ISkillTable {
 public:
  std::map<int32_t, std::shared_ptr<skill_test::Row>> rows;
  mutable std::vector<int32_t> asked;
  SkillConfigPtr GetData(int32_t key) const override {
    asked.push_back(key);
    auto it = rows.find(key);
    return it == rows.end() ? nullptr : it->second;
  }
};

TEST(SkillTrees, SamplesLoadAndTheFactoryGivesUnitsTheirSkills) {
  const battle_headless::Setup setup = ReadSetup(kSamples / "idle_10s.json");
  std::vector<std::string> logs;
  TreeLibrary trees(setup.trees, [&](std::string_view line) { logs.emplace_back(line); });
  TreeRuntime runtime(trees);

  auto table = std::make_shared<SampleTable>();
  const struct {
    int32_t id;
    const char* tree;
    SkillType type;
  } samples[] = {{1, "skill/normal_melee", SkillType::NormalAttack},
                 {2, "skill/normal_instant_ranged", SkillType::Second},
                 {3, "skill/aoe_circle", SkillType::Special},
                 {4, "skill/selfdie", SkillType::SelfDie},
                 {5, "skill/hit_cancel", SkillType::Hit},
                 {6, "skill/sub_skill", SkillType::Rage}};
  for (const auto& s : samples)
    table->rows[s.id] = SampleRow(s.id, s.tree, static_cast<int32_t>(s.type));
  // Sub-skill rows that name each other are prepared once each, not forever.
  table->rows[6]->values.Add(SkillValueType::SkillID, 3);
  table->rows[3]->values.Add(SkillValueType::SkillID, 6);

  UnitFactory factory(setup, runtime);
  int buffInits = 0;
  factory.SetSkillSource(table, [&](ISkillConfig&, Unit*) { ++buffInits; });
  Unit unit(&runtime);
  factory.LoadUnitSkill(unit, {1, 0, 2, 3, 4, 5, 6, 99});
  EXPECT_TRUE(logs.empty()) << logs.front();

  ASSERT_EQ(unit.ownedSkills.size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(unit.ownedSkills[i]->configId, samples[i].id);
    EXPECT_EQ(unit.ownedSkills[i]->performer, &unit);
    EXPECT_EQ(unit.ownedSkills[i]->range, Fix::FromInt(3));
  }
  EXPECT_EQ(unit.normalAttack, unit.ownedSkills[0].get());
  EXPECT_EQ(unit.selfDieSkill, unit.ownedSkills[3].get());
  EXPECT_EQ(unit.hitSkill, unit.ownedSkills[4].get());
  EXPECT_EQ(unit.rageSkill, unit.ownedSkills[5].get());
  // 6 kept skills, plus row 6 prepared from row 3 and row 3 from row 6.
  EXPECT_EQ(buffInits, 8);
  EXPECT_EQ(table->asked, (std::vector<int32_t>{1, 2, 3, 6, 4, 5, 6, 3, 99}));
  for (const auto& s : unit.ownedSkills) s->Cleanup();
}

}  // namespace
}  // namespace battle_headless
