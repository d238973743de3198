/*
 * Lets a test attach buffs in a begun battle and then read back which trees ran and what was
 * shown. A config names a tree, and each run of a tree registered through Tree appends the tree's
 * name and the buff's status to one shared list, which Runs counts. Those trees capture the
 * BuffBattle by pointer and skills point at its manager, so it must stay in place and outlive
 * their use. Effects are recorded only after a test sets a RecordingFactory as the manager's
 * effectObjectFactory.
 */
#pragma once
// Buffs on hand-made units: a plain buff config, buff trees as lambdas over the buff, and a
// recording effect factory.
#include <memory>
#include <string>
#include <vector>

#include "battle/buff_bridge.h"
#include "battle_sim/battle/buff_logic.h"
#include "battle_sim/battle/ports.h"
#include "battle_sim/battle/unit_attribute_access.h"
#include "skill_row.h"
#include "test_buff_config.h"
#include "unit_fixture.h"

namespace buff_test {

using namespace Quarrin;
using battle_test::F;
using unit_test::TestUnit;
using unit_test::UnitBattle;


using unit_test::TestSkill;

class RecordingFactory : public IEffectObjectFactory {
 public:
  struct View : IEffectObject {
    int overs = 0;
    void SetEffect(BattleEffect*) override {}
    void SetPath(int32_t) override {}
    void Load(IEffectObjectFactory*) override {}
    void Unload() override {}
    void Over(bool) override { ++overs; }
    void Update(float) override {}
    bool needUpdate() const override { return false; }
    Fix totalTime() const override { return Fix(); }
    void totalTime(Fix) override {}
  };
  // Owns the views, so the raw pointers handed out stay valid while the vector grows.
  // DespawnEffect frees nothing, which lets a test read overs after the buff is gone.
  std::vector<std::unique_ptr<View>> views;
  std::vector<bool> buffViewTexts;  // showBuffText of every SpawnBuffEffect
  std::vector<Actor*> leaderTexts;
  int buffTexts = 0;
  int triggerTexts = 0;
  View* NewView() { return views.emplace_back(std::make_unique<View>()).get(); }

  IEffectObject* SpawnEffect(EffectType, int32_t) override { return NewView(); }
  void DespawnEffect(IEffectObject*) override {}
  IEffectObject* SpawnBuffEffect(Unit*, int32_t, IBuffConfig*, bool showBuffText) override {
    buffViewTexts.push_back(showBuffText);
    return NewView();
  }
  IEffectObject* SpawnWorldEffect(Unit*, Unit*, int32_t, bool, bool, int32_t) override { return NewView(); }
  IEffectObject* SpawnBindEffect(Unit*, int32_t) override { return NewView(); }
  IEffectObject* SpawnMaterialEffect(Unit*, std::string_view) override { return NewView(); }
  IEffectObject* SpawnChangeMetarialAlphaEffect(Unit*, int32_t, std::string_view, int32_t) override { return NewView(); }
  void SpawnBuffTextToLeader(Actor* a, IBuffConfig*) override { leaderTexts.push_back(a); }
  // The conditional picks the counter itself, so a call raises exactly one of the two.
  void SpawnBuffText(Unit*, IBuffConfig*, bool isTriggerDesc) override { ++(isTriggerDesc ? triggerTexts : buffTexts); }
  void ShakeCamera(int32_t, float) override {}
  void SpanFloatText(Unit*, std::string_view) override {}
  void SpanFloatImage(Unit*, std::string_view) override {}
  void ReloadEffect(IEffectObject*) override {}
  void SpawnFaceToCameraEffect(int32_t) override {}
  void SpawnLaserEffect(Unit*, Unit*, int32_t, int32_t) override {}
  void SpawnShuttleEffect(Unit*, Vector2, int32_t, int32_t) override {}
  void SpawnHitEffect(Unit*, int32_t) override {}
};

// A small battle: two attackers (1, 2) and two defenders (3, 4) in one-unit squads, begun.
struct BuffBattle {
  UnitBattle b;
  std::shared_ptr<TestUnit> a1, a2, d1, d2;
  // Runs of every buff tree, by status, in order.
  std::vector<std::pair<std::string, BuffStatus>> runs;

  // From a1 at x 5, d1 is 5 away and d2 is 25, so an attach range of 6 reaches d1 but not d2.
  explicit BuffBattle(int32_t seed = 11) : b(seed) {
    a1 = b.Add(1, Camp::Attacker, {F(5), F(5)});
    a2 = b.Add(2, Camp::Attacker, {F(6), F(5)});
    d1 = b.Add(3, Camp::Defender, {F(10), F(5)});
    d2 = b.Add(4, Camp::Defender, {F(30), F(5)});
    b.Begin();
  }
  BattleManager& m() { return *b.manager; }

  // A tree that records its runs and then does `body`.
  void Tree(const std::string& name, std::function<void(Buff&)> body = {}) {
    b.trees.trees[name] = [this, name, body](TreeAgent& a) {
      // The cast is unchecked: only a Buff may run a tree registered here.
      auto& buff = static_cast<Buff&>(a);
      // Recorded before the body, which may remove the buff; the entry keeps the status the run
      // started with.
      runs.emplace_back(name, buff.status);
      if (body) body(buff);
      return TreeStatus::Success;
    };
  }
  std::shared_ptr<TestConfig> Config(int32_t id, const std::string& tree) {
    auto c = std::make_shared<TestConfig>();
    c->id = id;
    c->behavior = tree;
    // A tree already registered under this name keeps its body; a new name gets one that only
    // records.
    if (!b.trees.trees.count(tree)) Tree(tree);
    return c;
  }
  std::shared_ptr<TestSkill> Skill(Unit& performer, int32_t configId = 7, SkillType type = SkillType::Rage) {
    auto s = std::make_shared<TestSkill>(&b.trees);
    s->skillType = type;
    s->configId = configId;
    s->performer = &performer;
    s->manager = &m();
    // Without this reference, a skill passed on as Skill(...).get() would be destroyed at the end
    // of that statement.
    skills.push_back(s);
    return s;
  }
  int Runs(const std::string& tree, BuffStatus s) const {
    int n = 0;
    for (const auto& [t, st] : runs) n += (t == tree && st == s);
    return n;
  }
  std::vector<std::shared_ptr<TestSkill>> skills;
};

}  // namespace buff_test
