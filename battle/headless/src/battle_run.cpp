#include "battle_headless/battle_run.h"

#include <algorithm>

#include "army_factory.h"
#include "battle_headless/skill_source.h"
#include "battle_headless/unit_factory.h"
#include "battle_sim/battle/logic_main.h"
#include "platform_astar/bind.h"

namespace battle_headless {

using namespace Quarrin;
using ojson = nlohmann::ordered_json;

int32_t SeedFor(const Setup& setup, std::optional<int32_t> commandLine) {
  if (commandLine) return *commandLine;
  if (setup.battle.seed) return *setup.battle.seed;
  throw setup.Error("battle.seed", "expected a seed here or on the command line (--seed)");
}

int64_t TickCap(const Setup& setup) {
  // The time-out test runs every fifth tick, so a working battle ends within five ticks of its
  // time; the rest is margin. The frame number is 32-bit: it must never wrap.
  const int64_t ticks = setup.battle.time.RawValue() / BattleManager::INTERVAL.RawValue() + 10;
  return std::min<int64_t>(ticks, INT32_MAX - 1);
}

Battle::Battle(const Setup& setup, const TreeLibrary& trees, int32_t seed, BattleHooks hooks)
    : Battle(setup, trees, seed, SkillSourceFor(setup, nullptr), hooks) {}

Battle::Battle(const Setup& setup, const TreeLibrary& trees, int32_t seed, const SkillSource& given,
               BattleHooks hooks)
    : m_setup(setup), m_runtime(trees) {
  m_runtime.workspace().SetCallObserver(hooks.calls);
  // No rows given: the set-up's own, so a set-up that names rows never runs without them.
  const SkillSource skills = given.table ? given : SkillSourceFor(setup, nullptr);
  UnitFactory factory(setup, m_runtime);
  factory.SetSkillSource(skills.table, skills.initBuff);
  factory.SetUnitMaker(hooks.makeUnit);
  m_pathFinder = std::make_unique<PathFinder>(astar::Bind<AstarLibrary>());
  const BattleDef& b = setup.battle;
  const int32_t h = m_pathFinder->Create(b.cell.ToDouble(), b.area.width.ToDouble(), b.area.height.ToDouble(),
                                         b.area.x.ToDouble(), b.area.y.ToDouble());
  // The set-up reader keeps areas in the grid's bounds; a grid not made must not leave a battle
  // running without paths.
  if (h < 0) throw SetupFileError(setup.fileName + ": battle.area: expected an area the path finder can grid");
  // The scripts' pre-battle blocks, in file order.
  for (const BlockDef& block : setup.blocks) {
    m_pathFinder->AddBlockByPos(h, block.pos.x.ToDouble(), block.pos.y.ToDouble(), block.radius.ToDouble());
  }
  factory.SetPathFinder(m_pathFinder.get(), h);
  std::unique_ptr<BattleInfo> info = factory.BuildBattleInfo(seed);
  info->debuger = hooks.debuger;
  info->config = ConfigFor(setup, skills);
  try {
    m_manager = LogicMain::BeginBattle(std::move(info));
  } catch (const Quarrin::SetupError& e) {
    throw SetupFileError(setup.fileName + ": " + e.what());
  }
  if (setup.siege) SiegeAfterSetup(*setup.siege);
  m_manager->BeginBattle();
  // Summons: the factory keeps its own unit factory with the same skill source.
  m_armies = std::make_unique<ArmyFactory>(setup, factory);
  m_manager->armyFactory = m_armies.get();
}

void Battle::SiegeAfterSetup(const SiegeDef& siege) {
  // The battle's own plunder factors: the class-wide ones stay untouched for other battles.
  m_manager->wallDamageFactor1 = siege.wallDamageFactor1;
  m_manager->wallDamageFactor2 = siege.wallDamageFactor2;
  // The set-up loads no tree for station squads; the game layer gives them theirs.
  for (const StationDef& st : siege.stations) {
    if (st.ai.empty()) continue;
    for (const ActorPtr& a : m_manager->wallStationActors) {
      if (a->index != st.index) continue;
      if (!a->LoadTree(st.ai) || !a->SetCurrentTree(st.ai)) {
        throw m_setup.Error("siege.stations", "expected a tree that loads, \"" + st.ai + "\" did not");
      }
    }
  }
}

Battle::~Battle() {
  if (m_manager) m_manager->Cleanup();
  m_runtime.Cleanup();
}

DriverOptions Battle::Options() const {
  DriverOptions o;
  o.maxTicks = TickCap(m_setup);
  return o;
}

namespace {

ojson GroupJson(const Statistics::GroupInfo& g) {
  return ojson{{"groupId", g.groupId}, {"id", g.id},         {"isHero", g.isHero},     {"isWall", g.isWall},
               {"origionNum", g.origionNum}, {"dieNum", g.dieNum}, {"damage", g.damage}, {"hpReduce", g.hpReduce},
               {"level", g.level},     {"quality", g.quality}, {"star", g.star},        {"oriHp", g.oriHp},
               {"groupRow", g.groupRow}, {"groupCol", g.groupCol}};
}

}  // namespace

ojson OutcomeJson(const DriveResult& r, int32_t seed) {
  ojson out;
  const Statistics* s = r.statistics.get();
  out["result"] = s ? std::string(EnumName(s->result)) : std::string("none");
  out["frameCount"] = r.frameCount;
  out["battleTime"] = s ? s->battleTime.RawValue() : 0;
  out["seed"] = seed;
  ojson st = ojson::object();
  if (s) {
    st["atkGroup"] = ojson::array();
    for (const auto& g : s->atkGroup) st["atkGroup"].push_back(GroupJson(*g));
    st["defGroup"] = ojson::array();
    for (const auto& g : s->defGroup) st["defGroup"].push_back(GroupJson(*g));
    st["turretInfos"] = ojson::array();
    for (const auto& t : s->turretInfos) {
      st["turretInfos"].push_back(ojson{{"id", t->id}, {"turretType", t->turretType}, {"useBulletNum", t->useBulletNum}});
    }
    if (s->type == BattleType::Siege || s->subType == SubBattleType::Siege) {
      st["plunder"] = ojson{{"sliver", s->plunderSliver}, {"wood", s->plunderWood},   {"food", s->plunderFood},
                            {"iron", s->plunderIron},     {"crystal", s->plunderCrystal},
                            {"dragonCrystal", s->plunderDragonCrystal}};
      for (size_t i = 0; i < s->turretInfos.size(); ++i) {
        ojson bullets = ojson::array();
        for (const auto& [id, b] : s->turretInfos[i]->bulletInfos) {
          bullets.push_back(ojson{{"id", id}, {"all", b.allBulletNum}, {"used", b.useBulletNum}});
        }
        st["turretInfos"][i]["bullets"] = std::move(bullets);
      }
    }
    st["attackerDieNum"] = s->attackerDieNum;
    st["defenderDieNum"] = s->defenderDieNum;
    st["rageSkillCastInfos"] = ojson::array();
    for (const auto& c : s->rageSkillCastInfos) {
      st["rageSkillCastInfos"].push_back(
          ojson{{"heroID", c.heroID}, {"index", c.index}, {"frame", c.frame}, {"isIgnoreHaveTargets", c.isIgnoreHaveTargets}});
    }
  }
  out["statistics"] = std::move(st);
  out["hash"] = StateHash::Text(r.hash);
  if (r.failed) out["error"] = r.error;
  return out;
}

}  // namespace battle_headless
