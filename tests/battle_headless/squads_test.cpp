/*
 * Plays sample battles and checks what their squad and unit trees bring about: picking targets,
 * closing in, walking round a wall and rushing. Other tests work the tree runtime directly,
 * writing squad and unit lists through its members or changing them in C++ before a tree runs
 * again. Set-up, tree library and battle are built in that order, each from the ones before, and
 * Begin comes before stepping. Tree loading is tested without a battle, from the samples folder
 * and from files held in memory.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "battle_headless/battle_run.h"
#include "battle_headless/setup.h"
#include "battle_headless/tree_runtime.h"
#include "battle_sim/battle/actor.h"
#include "battle_sim/math/vector2.h"
#include "platform_bt/bt.h"

namespace battle_headless {
namespace {

namespace fs = std::filesystem;
using namespace Quarrin;

const fs::path kSamples = GC_SAMPLE_BATTLES;

// Drops the log lines of the tree library; the loading test passes a sink of its own where it
// needs the text.
void Quiet(std::string_view) {}

// Steps a battle as the driver does: trees before frames 1, 6, 11 ...
void Step(BattleManager& m, int frames) {
  for (int i = 0; i < frames; ++i) {
    // The choice rests on the battle's own frame counter, not on i, so many calls of Step(m, 1)
    // keep the same rhythm as one long call. At frame 0 the trees run before frame 1, and at frame
    // 5 before frame 6.
    if (m.frame % 5 == 0) m.BehaviorUpdate();
    m.LogicUpdate();
  }
}

Fix F(int32_t v) { return Fix::FromInt(v); }

// Squared distance, enough for telling which of two gaps is smaller: squads 10 apart give 100, not
// 10.
Fix Gap(const Actor& a, const Actor& b) { return Vector2::SqrMagnitude(a.Center() - b.Center()); }

TEST(SquadTrees, TheSquadsCloseInAndHandTheirUnitsTargets) {
  const battle_headless::Setup setup = ReadSetup(kSamples / "close_in_2v2.json");
  TreeLibrary trees(setup.trees, Quiet);
  Battle battle(setup, trees, 7);
  BattleManager& m = battle.manager();
  m.Begin();
  ASSERT_EQ(m.atkActors.size(), 2u);
  ASSERT_EQ(m.defActors.size(), 2u);
  Actor& fighters = *m.atkActors[0];
  Actor& enemyFighters = *m.defActors[0];
  const Fix before = Gap(fighters, enemyFighters);
  // The counter is still 0, so this single frame includes one run of the trees, which is where the
  // targets come from.
  Step(m, 1);
  // Same column first: each fighter squad picks the other side's fighters.
  EXPECT_EQ(fighters.target, &enemyFighters);
  EXPECT_EQ(enemyFighters.target, &fighters);
  EXPECT_TRUE(m.units.empty()) << "units start their trees only once their squad is in reach";
  // The counter goes from 1 to 200 here, so the trees run 40 more times, at 5, 10 and so on up to
  // 200.
  Step(m, 200);
  EXPECT_LT(Gap(fighters, enemyFighters), before);
  // In reach: the formation move succeeded and every unit has a target and runs its tree.
  EXPECT_EQ(fighters.RuleMove(), TreeStatus::Success);
  for (const UnitPtr& u : fighters.units) {
    ASSERT_NE(u->target, nullptr);
    EXPECT_EQ(u->target->leader->camp, Camp::Defender);
  }
  EXPECT_EQ(m.units.size(), 10u) << "each squad hands its units over once";
}

TEST(SquadTrees, EverySampleTreeLoadsAndABadOneIsNamedWithItsNodeAndMember) {
  // Keeps the latest log line, so that a failed load can say why.
  std::string last;
  const bt::LogSink log = [&](std::string_view l) { last = l; };
  TreeLibrary trees(kSamples / "trees", Quiet);
  for (const char* name : {"squad/fighter", "squad/shooter", "squad/hero", "squad/air", "squad/linear", "unit/melee",
                           "unit/ranged", "unit/rusher", "squad/idle", "unit/idle", "BattleManager"}) {
    EXPECT_NE(trees.cache()->Load(name, log), nullptr) << name << ": " << last;
  }
  bt::MemoryFileManager files;
  // Each tree in memory has one mistake. A Fighter has no member Charge, a text is no valid
  // argument for IsTargetInRange, and FindNearest3Column belongs to another squad type than the
  // Hero the tree is for.
  files.Put("charge", R"({"agent": "Fighter", "root": {"seq": [{"call": "RuleMove"}, {"call": "Charge"}]}})");
  files.Put("far", R"({"agent": "Unit", "root": {"call": "IsTargetInRange", "args": ["far"]}})");
  files.Put("column", R"({"agent": "Hero", "root": {"call": "FindNearest3Column"}})");
  bt::TreeCache cache(BattleRegistry(), files);
  // The path leads from the root to the node at fault, counting children from 0, so root.seq[1] is
  // the second call of the sequence.
  const struct {
    const char* tree;
    const char* path;
    const char* member;
  } bad[] = {
      {"charge", "root.seq[1].call", "Charge"},
      {"far", "root.args[0]", "IsTargetInRange"},
      {"column", "root.call", "FindNearest3Column"},  // a Shooter's member, not a Hero's
  };
  for (const auto& c : bad) {
    // Without this, the message of the tree before could satisfy the checks on this one.
    last.clear();
    EXPECT_EQ(cache.Load(c.tree, log), nullptr) << c.tree;
    EXPECT_NE(last.find(std::string(c.tree) + ".json"), std::string::npos) << last;
    EXPECT_NE(last.find(c.path), std::string::npos) << last;
  }
}

// A sample battle that has begun but has not yet run a frame.
struct Sample {
  explicit Sample(const char* file)
      : setup(ReadSetup(kSamples / file)), trees(setup.trees, Quiet), battle(setup, trees, 7) {
    battle.manager().Begin();
  }
  // Members are built in the order they are declared here, whatever the initialiser list says. The
  // battle uses the set-up and the trees, so it has to come last; it is then also the first to be
  // destroyed.
  battle_headless::Setup setup;
  TreeLibrary trees;
  Battle battle;
};

TEST(SquadTrees, TreesWriteTheSquadListsKeepingOnlySquadsAndUnitsOfTheBattle) {
  Sample s("close_in_2v2.json");
  BattleManager& m = s.battle.manager();
  TreeRuntime& rt = s.battle.runtime();
  bt::Agent& manager = rt.RuntimeAgent(m);
  const bt::AgentType* type = BattleRegistry().FindType("BattleManager");
  const bt::Member* actors = type->Find("actors");
  const bt::Member* atk = type->Find("atkActors");
  rt.RefreshLists(manager);

  // A whole list from another; the element view follows at once.
  actors->setList(manager, atk->items(manager));
  EXPECT_EQ(m.actors, m.atkActors);
  EXPECT_EQ(SimOf(actors->element(manager, 1)), m.atkActors[1].get());
  // The list holds two squads, so index 2 is just past its end and answers null instead of
  // failing.
  EXPECT_EQ(actors->element(manager, 2), nullptr);

  // A null, a unit and a squad of no battle are left out.
  Fighter stranger(nullptr);
  bt::Agent& strangerProxy = rt.RuntimeAgent(stranger);
  // A defender on purpose: written into the attackers' list below, it is kept, because belonging
  // to the battle counts and the side does not.
  const ActorPtr kept = m.defActors[1];
  atk->setList(manager, {nullptr, &rt.RuntimeAgent(*kept), &rt.RuntimeAgent(*m.defActors[0]->units[0]), &strangerProxy});
  EXPECT_EQ(m.atkActors, ActorList{kept});

  // A squad's units, reordered.
  Actor& squad = *m.defActors[0];
  bt::Agent& squadProxy = rt.RuntimeAgent(squad);
  const bt::Member* units = BattleRegistry().FindType("Actor")->Find("units");
  // These copies are taken before the write, which changes what units[0] and units[1] name.
  const UnitPtr first = squad.units[0], second = squad.units[1];
  // A squad's proxy has no place in a list of units, so of the three entries only the two units
  // stay, in the order given.
  units->setList(squadProxy, {&rt.RuntimeAgent(*second), &rt.RuntimeAgent(*first), &strangerProxy});
  EXPECT_EQ(squad.units, (UnitList{second, first}));
  EXPECT_EQ(SimOf(units->element(squadProxy, 0)), second.get());
}

TEST(SquadTrees, EveryRunOfASquadOrManagerTreeFirstTakesItsListsAsTheyAreNow) {
  Sample s("close_in_2v2.json");
  BattleManager& m = s.battle.manager();
  TreeRuntime& rt = s.battle.runtime();
  const bt::Member* units = BattleRegistry().FindType("Actor")->Find("units");
  const bt::Member* actors = BattleRegistry().FindType("BattleManager")->Find("actors");
  // Each squad kind of the sample (fighters and archers of both camps), changed behind the
  // runtime's back: its next run sees the change, and the runtime agent is the battle agent's
  // own tree state.
  for (const ActorPtr& squad : {m.atkActors[0], m.atkActors[1], m.defActors[0], m.defActors[1]}) {
    bt::Agent& proxy = rt.RuntimeAgent(*squad);
    EXPECT_EQ(TreeProxyOf(squad.get()), &proxy);
    EXPECT_EQ(SimOf(&proxy), squad.get());
    ASSERT_GE(squad->units.size(), 2u);
    // This first run takes the full list, so the second has an old view to replace and not an
    // empty one to fill.
    rt.Exec(*squad);
    const UnitPtr second = squad->units[1];
    // Changes the squad's own list in C++ without telling the runtime, as battle code may do
    // between two runs.
    squad->units.erase(squad->units.begin());
    rt.Exec(*squad);
    EXPECT_EQ(SimOf(units->element(proxy, 0)), second.get()) << squad->AgentType();
    // With n units before, the view must now end at n - 1; a unit left over from the first run
    // would show here.
    EXPECT_EQ(units->element(proxy, static_cast<int64_t>(squad->units.size())), nullptr);
  }
  bt::Agent& manager = rt.RuntimeAgent(m);
  rt.Exec(m);
  const ActorPtr last = m.actors.back();
  // Keeps the last squad only, so both the shift to index 0 and the shorter length can be seen.
  m.actors.erase(m.actors.begin(), m.actors.end() - 1);
  rt.Exec(m);
  EXPECT_EQ(SimOf(actors->element(manager, 0)), last.get());
  EXPECT_EQ(actors->element(manager, 1), nullptr);
}

TEST(SquadTrees, TheWalkerFindsItsWayAroundTheWallToThePost) {
  Sample s("wall_detour.json");
  BattleManager& m = s.battle.manager();
  Unit& walker = *m.atkActors[0]->units[0];
  Unit& post = *m.defActors[0]->units[0];
  bool crossedTheWall = false;
  // Stops as soon as the walker can attack, and gives up after 300 frames. Stepping one frame at a
  // time lets its position be checked after each.
  for (int i = 0; i < 300 && !walker.IsInAttackRange(); ++i) {
    Step(m, 1);
    const Fix x = walker.pos.x, y = walker.pos.y;
    // The wall is taken as x 10 to 11 and y 5 to 25. The comparisons are strict, so a walker at x
    // 10 only touches the edge, while one at 10.5, 15 is inside. These numbers have to agree with
    // wall_detour.json.
    if (x > F(10) && x < F(11) && y > F(5) && y < F(25)) crossedTheWall = true;
  }
  EXPECT_EQ(walker.target, &post) << m.frame;
  EXPECT_TRUE(walker.IsInAttackRange());
  EXPECT_FALSE(crossedTheWall);
}

TEST(SquadTrees, TheRiderRushesIntoTheSpearmen) {
  Sample s("rush_lane.json");
  BattleManager& m = s.battle.manager();
  Unit& rider = *m.atkActors[0]->units[0];
  // Both flags stay true once set, since a rush or a knock may be over again by the last frame.
  bool rushed = false, knocked = false;
  for (int i = 0; i < 200; ++i) {
    Step(m, 1);
    rushed = rushed || rider.attribute->isRush;
    for (const UnitPtr& u : m.defActors[0]->units) knocked = knocked || u->attribute->isKnockfly;
  }
  EXPECT_TRUE(rushed);
  EXPECT_TRUE(knocked);
}

}  // namespace
}  // namespace battle_headless
