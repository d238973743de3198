/*
 * Runs whole battles with a GameUnitFactory's views as the troops and checks that the views follow
 * the simulation without changing its result. A SetupBattle makes its units through the factory's
 * Maker, the BattleUpdater is hooked to that battle's manager, and the factory is attached last.
 * Frames are then pumped by hand until the battle thread reports that it finished, and the
 * driver's hash is compared with a fixed one. Two further tests skip the battle and call
 * SummonArmy, BetweenTicks and DoLoads in that order, with rows put into a scoped table set.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "battle_view/units/army_unit.h"
#include "battle_view/units/game_unit_factory.h"
#include "battle_view/units/soldier_views.h"
#include "battle_sim/battle/actor.h"
#include "driver_fixture.h"
#include "tables/table_set.h"
#include "tables/table_testing.h"
#include "units_fixture.h"

namespace {

using driver_test::kSamples;

// Pads to 16 hex digits, so a hash with leading zeros still matches its literal; the 17th byte is
// for the terminator. The cast makes the argument fit %llx whatever type uint64_t is on the
// platform.
std::string Hex(uint64_t h) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}

class BattleViews : public driver_test::DriverFixture {
 protected:
  // A driver over the set-up whose troops are views made by a factory with soldier models.
  BattleUpdater& StartWithViews(const std::string& file, bool threaded = false) {
    // The factory comes first because SetupBattle below takes its Maker. Cameras and model source
    // are set before that, so they are in place whenever a view asks for them.
    factory = &engine::SceneObject::Create("GameUnitFactory").AddComponent<GameUnitFactory>();
    auto cams = units_test::MakeCameras(false, {});
    factory->deployCamera = cams.world;
    factory->uiCamera = cams.ui;
    factory->modelSource = [](const battle_headless::UnitTypeDef& t) { return &units_test::MakeSoldier("soldier_" + t.name); };
    // The battle goes into the fixture's list because the updater works on its manager after this
    // method has returned.
    battles.push_back(std::make_unique<battle_view::SetupBattle>(kSamples / file, 7, nullptr, factory->Maker()));
    BattleUpdater& u = BattleUpdater::Create();
    u.HookUp(battles.back()->manager());
    u.soundManager = player;
    u.SetTickCap(battles.back()->tickCap());
    BattleUpdater::SetIsManualBattle(false);  // heroes cast by themselves, as battle-cli's pins
    // By default the test pumps the battle itself, so the frames it steps decide how far the
    // battle gets.
    if (!threaded) u.UseManualPump(pumpClock, true);
    factory->Attach(u);
    updaters.push_back(&u);
    return u;
  }
  // Not owned: the component belongs to its scene object. It points to the factory of the latest
  // start, so a test that starts several battles destroys each factory before the next.
  GameUnitFactory* factory = nullptr;
};

// A view may read the simulation but must not disturb it: each set-up has one expected hash, and
// it must come out at 30 and at 60 frames a second, ten battles in all.
TEST_F(BattleViews, ViewsKeepTheHeadlessHashAtBothFrameRates) {
  struct Case {
    const char* setup;
    const char* hash;
  } cases[] = {{"melee_5v5.json", "6aba821077352159"}, {"summon_3v3.json", "1965640a914dc545"},
               {"siege.json", "d7b9a21e9a7de12c"},      {"air_3v3.json", "27cc1537f237f77b"},
               {"manual_2v2.json", "3bd498139480031e"}};
  for (const auto& c : cases) {
    for (float fps : {30.0f, 60.0f}) {
      BattleUpdater& u = StartWithViews(c.setup);
      // Without this check a factory that made no views would pass the hash comparison trivially.
      ASSERT_FALSE(factory->views().empty());
      // Pumped frame by frame: the frame bound is the bound, not the clock.
      ASSERT_TRUE(StepUntil([&] { return u.threadFinished(); }, 20000, 1.0f / fps, std::chrono::minutes(5)))
          << c.setup;
      Step(3, 1.0f / fps);  // the last frame's deaths
      EXPECT_EQ(Hex(u.driveResult().hash), c.hash) << c.setup << " at " << fps;
      int died = 0, withModels = 0;
      // A view whose unit died must also have raised its die flag and be left in a death
      // animation: "die", or "flownend".
      for (ArmyUnit* v : factory->views()) {
        if (v->obj()) ++withModels;
        if (v->isDie()) {
          ++died;
          EXPECT_TRUE(v->dieFlag()) << c.setup;
          EXPECT_TRUE(v->curAnimation() == "die" || v->curAnimation() == "flownend") << v->curAnimation();
        }
      }
      EXPECT_EQ(withModels, static_cast<int>(factory->views().size()));
      // Views of other kinds are counted by their unit's isAlive, so a battle in which no soldier
      // view died can still meet the check that something died.
      for (const auto& o : factory->otherViews()) died += o.view->GetUnit()->isAlive ? 0 : 1;
      EXPECT_GT(died, 0) << c.setup;
      if (std::string(c.setup) == "summon_3v3.json") {
        EXPECT_GT(factory->loadsDone(), 0);
      }
      // Heroes, flyers, walls, turrets and stations have views of their kind too.
      if (std::string(c.setup) != "melee_5v5.json" && std::string(c.setup) != "summon_3v3.json") {
        EXPECT_FALSE(factory->otherViews().empty()) << c.setup;
        for (const auto& o : factory->otherViews()) EXPECT_NE(o.view->obj(), nullptr) << c.setup;
      }
      // Taken down from the user to the used: the updater, then the factory whose views it drove,
      // then the battle. The next round starts with an empty list.
      Destroy(u);
      engine::DestroyNow(factory->owner());
      battles.clear();
    }
  }
}

// Models a deployment hands over dress the set-up's first views of their type, in order, and
// no model is made for those; one that no view takes does not stay behind. The battle is the
// same battle.
TEST_F(BattleViews, HandedOverModelsDressTheFirstViewsOfTheirType) {
  // Built by hand instead of through StartWithViews, because the models must be handed over before
  // SetupBattle makes the views.
  factory = &engine::SceneObject::Create("GameUnitFactory").AddComponent<GameUnitFactory>();
  engine::SceneObject& first = units_test::MakeSoldier("deployed_1");
  engine::SceneObject& second = units_test::MakeSoldier("deployed_2");
  // Held through a Ref, which tests false once its object is destroyed; a plain reference could
  // not be asked that later.
  engine::Ref<engine::SceneObject> stray = &units_test::MakeSoldier("deployed_stray");
  factory->HandOverModel("spearman", first);
  factory->HandOverModel("spearman", second);
  factory->HandOverModel("archer", *stray);
  EXPECT_EQ(factory->handedOverLeft(), 3u);
  // Counts the calls to the model source: ten views less the two dressed by handed-over spearmen
  // leaves 8.
  int made = 0;
  factory->modelSource = [&made](const battle_headless::UnitTypeDef& t) {
    ++made;
    return &units_test::MakeSoldier("soldier_" + t.name);
  };
  battles.push_back(std::make_unique<battle_view::SetupBattle>(kSamples / "melee_5v5.json", 7, nullptr, factory->Maker()));
  BattleUpdater& u = BattleUpdater::Create();
  u.HookUp(battles.back()->manager());
  u.soundManager = player;
  u.SetTickCap(battles.back()->tickCap());
  BattleUpdater::SetIsManualBattle(false);
  u.UseManualPump(pumpClock, true);
  factory->Attach(u);
  updaters.push_back(&u);
  ASSERT_EQ(factory->views().size(), 10u);
  EXPECT_EQ(factory->views()[0]->obj(), &first);
  EXPECT_EQ(factory->views()[1]->obj(), &second);
  EXPECT_EQ(made, 8);
  // The count falls from 3 to 0 although two models were used: the archer's is given up as well
  // once the factory is attached.
  EXPECT_EQ(factory->handedOverLeft(), 0u);
  // One frame passes before the stray is looked for, which gives its destruction time to take
  // effect.
  Step();
  EXPECT_FALSE(stray);
  ASSERT_TRUE(StepUntil([&] { return u.threadFinished(); }, 20000));
  EXPECT_EQ(Hex(u.driveResult().hash), "6aba821077352159");
}

// What is looked for lasts only some frames, so each flag is set once seen and stays set; looking
// after the battle alone would miss it.
TEST_F(BattleViews, SoldiersWalkFightAndShowTheirBars) {
  BattleUpdater& u = StartWithViews("melee_5v5.json");
  factory->damageTexts().isShowEffect = true;
  ArmyUnit* first = factory->views().front();
  // A copy of the position, so it still holds the starting place when compared after the battle.
  const engine::Vector3 start = first->obj()->transform().position();
  bool ran = false, attacked = false, barShown = false;
  // The condition doubles as the observer: it looks at the views each time it is asked, and ends
  // the wait when the result opens.
  ASSERT_TRUE(StepUntil(
      [&] {
        for (ArmyUnit* v : factory->views()) {
          if (auto* a = v->animator()) {
            ran = ran || a->currentAnimation() == "run";
            attacked = attacked || a->currentAnimation() == "attack";
          }
          if (auto* bar = v->hpBar()) barShown = barShown || bar->owner().active();
        }
        return notices->resultOpened();
      },
      20000));
  EXPECT_TRUE(ran);
  EXPECT_TRUE(attacked);
  EXPECT_TRUE(barShown);
  EXPECT_NE(first->obj()->transform().position(), start);
  (void)u;
}

// Summons from the army tables: the row of the summon's level, one view per position, one load
// with a model for each and a squad bar for more than one; no row of that level ends the battle.
TEST_F(BattleViews, SummonsFromTheArmyTablesBuildTheirSquadAndLoadOnce) {
  // The rows loaded below go into a table set that lasts as long as this scope.
  Pellon::ScopedTableSet tables;
  ASSERT_TRUE(Pellon::LoadOneRowTable("ArmyPro", {{"Id", "2001"}, {"UnitAI", "unit/melee"}, {"Ai", "squad/fighter"},
                                                  {"AiType", "1"}, {"Phyle", "2"}, {"AbName", "nomodel"}, {"MoveAudioId", "0"}}));
  ASSERT_TRUE(Pellon::LoadOneRowTable("Army", {{"Id", "1203"}, {"Prototype", "2001"}, {"Level", "3"}, {"Hp", "50"},
                                               {"Skill1", "0"}, {"Skill2", "0"}, {"Skill3", "0"}, {"Skill4", "0"},
                                               {"Skill5", "0"}, {"Skill6", "0"}}));
  struct Case {
    // Pairs of value type and value. An empty list carries no SummonLevel, and the summon is then
    // of level 1, for which the Army table has no row.
    std::vector<std::pair<int32_t, int32_t>> values;
    size_t positions;
    bool built;
    size_t bars;
  } cases[] = {
      {{{static_cast<int32_t>(Quarrin::SkillValueType::SummonLevel), 3}}, 3, true, 1},
      {{{static_cast<int32_t>(Quarrin::SkillValueType::SummonLevel), 3}}, 1, true, 0},
      {{}, 2, false, 0},  // level 1: no army row of that level
  };
  for (const auto& c : cases) {
    auto& f = engine::SceneObject::Create("GameUnitFactory").AddComponent<GameUnitFactory>();
    auto cams = units_test::MakeCameras(false, {});
    f.deployCamera = cams.world;
    f.uiCamera = cams.ui;
    f.UseTrees((kSamples / "trees").string());
    int models = 0;
    // Gives no model, so the load has to turn to the bundle the prototype names.
    f.modelSource = [&models](const battle_headless::UnitTypeDef&) { return nullptr; };
    Quarrin::SummonData data;
    data.summonID = 2001;
    data.valueTypes = c.values;
    // Places the units in a row along the first axis: three positions give 0, 1 and 2.
    for (size_t i = 0; i < c.positions; ++i) data.postions.emplace_back(Quarrin::Fix::FromInt(static_cast<int32_t>(i)), Quarrin::Fix::Zero);
    if (!c.built) {
      try {
        f.SummonArmy(data);
        ADD_FAILURE() << "summoned without a row";
      } catch (const Quarrin::BattleError& e) {
        // The exact text is compared, since it carries the prototype and the level that were
        // looked for: 2001 and 1.
        EXPECT_STREQ(e.what(), "召唤 原型2001 等级1 的士兵无法找到配置");
      }
      engine::DestroyNow(f.owner());
      continue;
    }
    f.SummonArmy(data);
    // SummonArmy answers through the data it was given: the actor, the level found and the id of
    // the Army row, 1203, not the prototype's 2001.
    ASSERT_TRUE(data.actor);
    EXPECT_EQ(data.level, 3);
    EXPECT_EQ(data.id, 1203);
    EXPECT_EQ(data.actor->id, 1203);
    ASSERT_EQ(data.actor->units.size(), c.positions);
    for (const auto& u : data.actor->units) {
      EXPECT_NE(dynamic_cast<ArmyUnit*>(u.get()), nullptr);
      EXPECT_EQ(u->hp, 50);
      EXPECT_EQ(u->configID, 1203);
    }
    // Summoning only queues the work. BetweenTicks turns it into one pending load for the whole
    // squad, and DoLoads carries that out; the squad bar is checked after it.
    f.BetweenTicks();
    EXPECT_EQ(f.pendingLoads(), 1u);
    f.DoLoads();
    EXPECT_EQ(f.loadsDone(), 1);
    EXPECT_EQ(f.squadBars().size(), c.bars);
    (void)models;
    engine::DestroyNow(f.owner());
  }
  // The prototype names a model bundle that is not there: one line however many views.
  int lines = 0;
  for (const auto& t : console().Texts(engine::Channel::Error))
    if (t.find("TDArmyPro 2001: no model") != std::string::npos) ++lines;
  // The two built cases make 3 + 1 = 4 views, yet each factory reports the missing model once.
  EXPECT_EQ(lines, 2);  // once per factory
}

// A summoned flyer is a flyer view: handed over with its tick's summons, dressed at its load,
// listed with the summoned views, and under a squad bar with the others.
TEST_F(BattleViews, SummonedFlyersAreFlyerViewsWithModelsAndASquadBar) {
  // Compared with the soldier summons, AiType 3 is what makes these units flyers. No level is
  // passed, so the row of level 1 is the one that fits.
  Pellon::ScopedTableSet tables;
  ASSERT_TRUE(Pellon::LoadOneRowTable("ArmyPro", {{"Id", "2002"}, {"UnitAI", "unit/air"}, {"Ai", "squad/air"},
                                                  {"AiType", "3"}, {"Phyle", "2"}, {"AbName", ""}, {"MoveAudioId", "0"}}));
  ASSERT_TRUE(Pellon::LoadOneRowTable("Army", {{"Id", "1204"}, {"Prototype", "2002"}, {"Level", "1"}, {"Hp", "40"},
                                               {"Skill1", "0"}, {"Skill2", "0"}, {"Skill3", "0"}, {"Skill4", "0"},
                                               {"Skill5", "0"}, {"Skill6", "0"}}));
  auto& f = engine::SceneObject::Create("GameUnitFactory").AddComponent<GameUnitFactory>();
  auto cams = units_test::MakeCameras(false, {});
  f.deployCamera = cams.world;
  f.uiCamera = cams.ui;
  f.UseTrees((kSamples / "trees").string());
  Quarrin::SummonData data;
  data.summonID = 2002;
  for (int i = 0; i < 3; ++i) data.postions.emplace_back(Quarrin::Fix::FromInt(i), Quarrin::Fix::Zero);
  f.SummonArmy(data);
  ASSERT_TRUE(data.actor);
  ASSERT_EQ(data.actor->units.size(), 3u);
  // The type is settled at the summon, before any load has run.
  for (const auto& u : data.actor->units) EXPECT_NE(dynamic_cast<AirForceArmyUnit*>(u.get()), nullptr);
  // The views are listed and given their bars only after both steps, so the checks on
  // summonedViews follow them.
  f.BetweenTicks();
  f.DoLoads();
  ASSERT_EQ(f.summonedViews().size(), 3u);
  for (IGameUnit* v : f.summonedViews()) {
    auto* flyer = dynamic_cast<AirForceArmyUnit*>(v);
    ASSERT_NE(flyer, nullptr);
    EXPECT_NE(flyer->hpBar(), nullptr) << "dressed at its load";
  }
  EXPECT_EQ(f.squadBars().size(), 1u);
  engine::DestroyNow(f.owner());
}

}  // namespace
