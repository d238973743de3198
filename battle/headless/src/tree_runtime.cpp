#include "battle_headless/tree_runtime.h"

#include "battle_sim/battle/actor.h"
#include "battle_sim/battle/battle_manager.h"
#include "battle_sim/battle/buff.h"
#include "battle_sim/battle/unit.h"
#include "skill_vocabulary.h"

namespace battle_headless {

using namespace Quarrin;

namespace {

// The runtime agent standing for a battle agent of type T.
template <class T>
class Proxy : public bt::Agent {
 public:
  Proxy(bt::Workspace* ws, T& target) : bt::Agent(ws), sim(target) {}
  T& sim;
};

using ManagerProxy = Proxy<BattleManager>;
using ActorProxy = Proxy<Actor>;
using UnitProxy = Proxy<Unit>;
using AgentProxy = Proxy<TreeAgent>;

struct ProxyState : TreeState {
  std::unique_ptr<bt::Agent> agent;
};

bt::Status ToBt(TreeStatus s) { return static_cast<bt::Status>(s); }

// ---- buff vocabulary ----

using BuffProxy = Proxy<Buff>;

// The runtime agent of a unit that has one (every unit with a tree).
UnitProxy* UnitAgent(Unit* u) {
  if (!u || !u->treeState) return nullptr;
  auto* state = dynamic_cast<ProxyState*>(u->treeState.get());
  return state ? dynamic_cast<UnitProxy*>(state->agent.get()) : nullptr;
}

void RegisterBuff(bt::Registry& reg) {
  reg.Enum<BuffStatus>("BuffStatus", {{"OnAttach", BuffStatus::OnAttach},
                                      {"OnAttack", BuffStatus::OnAttack},
                                      {"OnHit", BuffStatus::OnHit},
                                      {"OwnerDie", BuffStatus::OwnerDie},
                                      {"OnTick", BuffStatus::OnTick},
                                      {"OnRemove", BuffStatus::OnRemove},
                                      {"PerformerDie", BuffStatus::PerformerDie},
                                      {"KillTarget", BuffStatus::KillTarget},
                                      {"NormalAttack", BuffStatus::NormalAttack},
                                      {"OnRushHit", BuffStatus::OnRushHit},
                                      {"ExitRush", BuffStatus::ExitRush}});
  auto t = reg.Type<BuffProxy>("Buff");
  t.Prop(
       "status", [](BuffProxy& p) { return p.sim.status; }, [](BuffProxy& p, BuffStatus v) { p.sim.status = v; })
      .Prop(
          "hp", [](BuffProxy& p) { return p.sim.hp; }, [](BuffProxy& p, int32_t v) { p.sim.hp = v; })
      // Seconds as the Fix's raw value (1 s = 4096).
      .Prop(
          "time", [](BuffProxy& p) { return p.sim.time.RawValue(); },
          [](BuffProxy& p, int64_t v) { p.sim.time = Fix::FromRaw(v); })
      .Prop(
          "owner", [](BuffProxy& p) { return UnitAgent(p.sim.owner); },
          [](BuffProxy& p, UnitProxy* u) { p.sim.owner = u ? &u->sim : nullptr; })
      .Prop(
          "isReachCondition", [](BuffProxy& p) { return p.sim.isReachCondition; },
          [](BuffProxy& p, bool v) { p.sim.isReachCondition = v; })
      .Prop(
          "isTrigger", [](BuffProxy& p) { return p.sim.isTrigger; }, [](BuffProxy& p, bool v) { p.sim.isTrigger = v; });
#define GC_BUFF_ACTION(name) t.Method(#name, [](BuffProxy& p) { p.sim.name(); });
  GC_BUFF_ACTION(AoeDamage)
  GC_BUFF_ACTION(AoeDamageByTargetProperty)
  GC_BUFF_ACTION(AddDamageFactorByTime)
  GC_BUFF_ACTION(CalcHpFromProperty)
  GC_BUFF_ACTION(CalcHpFromPropertyToPerformer)
  GC_BUFF_ACTION(ReduceHpFromProperty)
  GC_BUFF_ACTION(CalcArmyProNumChangeAttribute)
  GC_BUFF_ACTION(TauntEnemy)
  GC_BUFF_ACTION(MakeArea)
  GC_BUFF_ACTION(ReturnDamage)
  GC_BUFF_ACTION(AttachBuffToOwner)
  GC_BUFF_ACTION(AttachBuffToTargets)
  GC_BUFF_ACTION(AttachSeriesBuff)
  GC_BUFF_ACTION(ChangeAttributeByBuffCount)
  GC_BUFF_ACTION(CalcBuffHp)
  GC_BUFF_ACTION(CheckNormalAtkCritical)
  GC_BUFF_ACTION(CheckAtkTime)
  GC_BUFF_ACTION(CheckAddDamageFactorTime)
  GC_BUFF_ACTION(TauntFromPerfomer)
  GC_BUFF_ACTION(ClearDamage)
  GC_BUFF_ACTION(DamageDecution)
  GC_BUFF_ACTION(DamageToHp)
  GC_BUFF_ACTION(IsTrigger)
  GC_BUFF_ACTION(Remove)
#undef GC_BUFF_ACTION
#define GC_BUFF_SWITCH(name) t.Method(#name, [](BuffProxy& p, bool on) { p.sim.name(on); });
  GC_BUFF_SWITCH(ChangeAtkByProID)
  GC_BUFF_SWITCH(Twine)
  GC_BUFF_SWITCH(ChangeCritical)
  GC_BUFF_SWITCH(ChangeDefense)
  GC_BUFF_SWITCH(ChangeAtkRange)
  GC_BUFF_SWITCH(ChangeAtk)
  GC_BUFF_SWITCH(ChangeAtkSpeed)
  GC_BUFF_SWITCH(ChangeDr)
  GC_BUFF_SWITCH(ChangeHitRate)
  GC_BUFF_SWITCH(ChangeRage)
  GC_BUFF_SWITCH(ChangeTimeAddRage)
  GC_BUFF_SWITCH(ChangeTenacity)
  GC_BUFF_SWITCH(ChangeDodge)
  GC_BUFF_SWITCH(ChangeDa)
  GC_BUFF_SWITCH(ChangeHpMax)
  GC_BUFF_SWITCH(ChangeHp)
  GC_BUFF_SWITCH(ChangeSpeed)
  GC_BUFF_SWITCH(ChangeRealDefense)
  GC_BUFF_SWITCH(ChangeRealDamage)
  GC_BUFF_SWITCH(ChangeAdTakeCure)
  GC_BUFF_SWITCH(ChangeAttribute)
  GC_BUFF_SWITCH(ChangeSelfDrFactor)
  GC_BUFF_SWITCH(Invincible)
  GC_BUFF_SWITCH(Freeze)
  GC_BUFF_SWITCH(Dizzy)
  GC_BUFF_SWITCH(Stone)
#undef GC_BUFF_SWITCH
  // Skill kinds are passed as their numbers.
  t.Method("SuperArmorEffect", [](BuffProxy& p, bool on, bool show) { p.sim.SuperArmorEffect(on, show); })
      .Method("PlaySound", [](BuffProxy& p, std::string_view s) { p.sim.PlaySound(s); })
      .Method("StopSound", [](BuffProxy& p, std::string_view s) { p.sim.StopSound(s); })
      .Method("PlayEffectToOwner", [](BuffProxy& p, int32_t e, bool bind) { p.sim.PlayEffectToOwner(e, bind); })
      .Method("PlayEffectToPerformer", [](BuffProxy& p, int32_t e, bool bind) { p.sim.PlayEffectToPerformer(e, bind); })
      .Method("AttachMaterialEffect", [](BuffProxy& p, std::string_view n) { p.sim.AttachMaterialEffect(n); })
      .Method("ChangeMaterialAlphaEffect", [](BuffProxy& p, int32_t i, std::string_view n,
                                              int32_t v) { p.sim.ChangeMaterialAlphaEffect(i, n, v); })
      .Method("ChangeSkillParam", [](BuffProxy& p, int32_t skill, int32_t param,
                                     int32_t v) { p.sim.ChangeSkillParam(static_cast<SkillType>(skill), param, v); })
      .Method("ChangeSkillDamageParam",
              [](BuffProxy& p, int32_t skill) { p.sim.ChangeSkillDamageParam(static_cast<SkillType>(skill)); })
      .Method("ChangeSkillDamageFactorByHp",
              [](BuffProxy& p, int32_t skill) { p.sim.ChangeSkillDamageFactorByHp(static_cast<SkillType>(skill)); })
      .Method("ChangeRageByUnitDieNum", [](BuffProxy& p, bool on, int32_t type) { p.sim.ChangeRageByUnitDieNum(on, type); })
      .Method("ChangeAttributeByUnitDieNum", [](BuffProxy& p, int32_t type) { p.sim.ChangeAttributeByUnitDieNum(type); })
      .Method("KnockFly", [](BuffProxy& p, bool fromNode, int32_t d) { p.sim.KnockFly(fromNode, d); })
      .Method("KnockBack", [](BuffProxy& p, bool fromNode, int32_t d) { p.sim.KnockBack(fromNode, d); })
      .Method("AddBuffInArea", [](BuffProxy& p, bool friendly) { p.sim.AddBuffInArea(friendly); })
      .Method("SummonUnit", [](BuffProxy& p, int32_t e) { p.sim.SummonUnit(e); });
}

bt::Registry* BuildRegistry() {
  auto* reg = new bt::Registry();
  reg->Type<ManagerProxy>("BattleManager")
      .Method("IsGameOver", [](ManagerProxy& p) { return ToBt(p.sim.IsGameOver()); })
      .Method("NotifyResult", [](ManagerProxy& p) { p.sim.NotifyResult(); })
      .Getter("frame", [](ManagerProxy& p) { return p.sim.frame; });
  reg->Type<ActorProxy>("Actor")
      .Getter("index", [](ActorProxy& p) { return p.sim.index; })
      .Getter("id", [](ActorProxy& p) { return p.sim.id; })
      .Method("IsDieOff", [](ActorProxy& p) { return p.sim.IsDieOff(); })
      .Method("BeginUnitBehavior", [](ActorProxy& p) { p.sim.BeginUnitBehavior(); });
  reg->Type<UnitProxy>("Unit")
      .Getter("index", [](UnitProxy& p) { return p.sim.index; })
      .Getter("hp", [](UnitProxy& p) { return p.sim.hp; })
      .Method("IsAlive", [](UnitProxy& p) { return p.sim.IsAlive(); });
  reg->Type<AgentProxy>("Agent");
  RegisterBuff(*reg);
  RegisterSkillVocabulary(*reg);
  return reg;
}

}  // namespace

bt::Agent* TreeProxyOf(TreeAgent* agent) {
  if (!agent || !agent->treeState) return nullptr;
  auto* state = dynamic_cast<ProxyState*>(agent->treeState.get());
  return state ? state->agent.get() : nullptr;
}

TreeAgent* SimOf(bt::Agent* agent) {
  if (auto* m = dynamic_cast<ManagerProxy*>(agent)) return &m->sim;
  if (auto* a = dynamic_cast<ActorProxy*>(agent)) return &a->sim;
  if (auto* u = dynamic_cast<UnitProxy*>(agent)) return &u->sim;
  if (auto* sk = dynamic_cast<SkillProxy*>(agent)) return &sk->sim;
  if (auto* g = dynamic_cast<AgentProxy*>(agent)) return &g->sim;
  return nullptr;
}

const bt::Registry& BattleRegistry() {
  static const bt::Registry* registry = BuildRegistry();
  return *registry;
}

TreeLibrary::TreeLibrary(std::filesystem::path root, bt::LogSink log)
    : m_files(std::move(root)), m_cache(std::make_shared<bt::TreeCache>(BattleRegistry(), m_files)), m_log(std::move(log)) {}

TreeRuntime::TreeRuntime(const TreeLibrary& library) : m_workspace(library.cache(), library.log()) {}

bt::Agent& TreeRuntime::Proxy(TreeAgent& agent) {
  if (!agent.treeState) {
    auto state = std::make_unique<ProxyState>();
    if (auto* m = dynamic_cast<BattleManager*>(&agent)) {
      state->agent = std::make_unique<ManagerProxy>(&m_workspace, *m);
    } else if (auto* a = dynamic_cast<Actor*>(&agent)) {
      state->agent = std::make_unique<ActorProxy>(&m_workspace, *a);
    } else if (auto* u = dynamic_cast<Unit*>(&agent)) {
      state->agent = std::make_unique<UnitProxy>(&m_workspace, *u);
    } else if (auto* b = dynamic_cast<Buff*>(&agent)) {
      state->agent = std::make_unique<BuffProxy>(&m_workspace, *b);
    } else if (auto* sk = dynamic_cast<Skill*>(&agent)) {
      state->agent = std::make_unique<SkillProxy>(&m_workspace, *sk);
    } else {
      state->agent = std::make_unique<AgentProxy>(&m_workspace, agent);
    }
    agent.treeState = std::move(state);
  }
  return *static_cast<ProxyState&>(*agent.treeState).agent;
}

bool TreeRuntime::LoadTree(TreeAgent& agent, std::string_view name) { return Proxy(agent).LoadTree(name); }

bool TreeRuntime::SetCurrentTree(TreeAgent& agent, std::string_view name) {
  return Proxy(agent).SetCurrentTree(name);
}

TreeStatus TreeRuntime::Exec(TreeAgent& agent) { return static_cast<TreeStatus>(Proxy(agent).Exec()); }

void TreeRuntime::ResetTree(TreeAgent& agent) { Proxy(agent).ResetTree(); }

void TreeRuntime::SetRandom(Random* random) {
  m_random = random ? std::make_unique<bt::RandomRef<Random>>(*random) : nullptr;
  m_workspace.SetRandom(m_random.get());
}

void TreeRuntime::Cleanup() {
  m_workspace.Cleanup();
  m_random.reset();
}

}  // namespace battle_headless
