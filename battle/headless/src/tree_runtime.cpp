/*
 * Lets behaviour trees read and drive the battle simulation through one runtime agent per battle
 * agent, made on first use and kept in the battle agent's treeState. The Register functions fill a
 * single bt::Registry with lambdas that forward to the agent's sim reference, unwrapping agent
 * arguments to simulation objects and wrapping agent results back into runtime agents. Exec
 * refreshes the list views through BeforeRun and then runs the tree, so elements read by a tree
 * match the battle's lists at the start of the run. States of units and of skills with a performer
 * come from a slab shared by the runtime and those states; the others come from the heap, and a
 * head in front of each state tells delete which case it is.
 */
#include "battle_headless/tree_runtime.h"

#include <algorithm>
#include <new>

#include "battle_sim/battle/actor.h"
#include "battle_sim/battle/battle_manager.h"
#include "battle_sim/battle/buff.h"
#include "battle_sim/battle/skill.h"
#include "battle_sim/battle/unit.h"
#include "battle_sim/prefetch.h"
#include "large_pages.h"
#include "skill_vocabulary.h"

namespace battle_headless {

using namespace Quarrin;

}  // namespace battle_headless

// Battle values as tree values: a fixed-point number as its raw int, a point as the text "x,y",
// a tree status as a status.
template <>
struct bt::ValueTraits<Quarrin::Fix> {
  static ValueType Type(const Registry&) { return {Kind::Int}; }
  // The scale is 4096 to one, so 1.5 reaches a tree as 6144.
  static Value To(Quarrin::Fix v) { return v.RawValue(); }
  // A tree that writes 1 here sets 1/4096, not one whole unit. std::get throws if the value holds
  // something other than an int.
  static Quarrin::Fix From(const Value& v) { return Quarrin::Fix::FromRaw(std::get<int64_t>(v)); }
};

template <>
struct bt::ValueTraits<Quarrin::Vector2> {
  static ValueType Type(const Registry&) { return {Kind::String}; }
  // The reverse of From, so a point that a tree reads and writes back must survive Fix's ToString
  // and TryParse.
  static Value To(Quarrin::Vector2 v) { return v.x.ToString() + "," + v.y.ToString(); }
  // Text that is no point gives (0, 0).
  static Quarrin::Vector2 From(const Value& v) {
    const std::string& text = std::get<std::string>(v);
    // The first comma splits the text; whatever follows it, further commas included, is handed to
    // the parse of y.
    const size_t comma = text.find(',');
    Quarrin::Fix x, y;
    // The npos test has to come first: npos + 1 wraps to 0, and y would then be parsed from the
    // start of the text. Both halves must parse; if one fails, the other is dropped too, so the
    // result is never half a point.
    if (comma == std::string::npos || !Quarrin::Fix::TryParse(std::string_view(text).substr(0, comma), x) ||
        !Quarrin::Fix::TryParse(std::string_view(text).substr(comma + 1), y)) {
      return Quarrin::Vector2::Zero;
    }
    return Quarrin::Vector2(x, y);
  }
};

template <>
struct bt::ValueTraits<Quarrin::TreeStatus> {
  static ValueType Type(const Registry&) { return {Kind::Status}; }
  // Converted by number in both directions, so TreeStatus and the runtime's status must keep the
  // same numeric values. TreeRuntime::Exec relies on the same match.
  static Value To(Quarrin::TreeStatus v) { return static_cast<int64_t>(v); }
  static Quarrin::TreeStatus From(const Value& v) { return static_cast<Quarrin::TreeStatus>(std::get<int64_t>(v)); }
};

namespace battle_headless {

namespace {

// The runtime agent standing for a battle agent of type T.
template <class T>
class Proxy : public ProxyState {
 public:
  Proxy(TreeRuntime* rt, bt::Workspace* ws, T& target) : ProxyState(ws), sim(target), runtime(rt) {}
  // A plain reference is enough: the battle agent owns this object through its treeState and so is
  // there for as long as the object is in use.
  T& sim;
  // The way from here to the runtime agents of other battle agents, used by Of and by the list
  // views. The runtime must therefore stay at its address while trees run.
  TreeRuntime* runtime;

  // The runtime agent of another battle agent, as a tree value of proxy type P.
  template <class P, class S>
  P* Of(S* other) const {
    // Null stays null, and an agent whose runtime agent is not a P also reads as null. Asking for
    // a base works for its kinds: a Hero found by FindNearestEnemy has an ActorKindProxy<Hero>,
    // which passes the cast to ActorProxy.
    return other ? dynamic_cast<P*>(&runtime->RuntimeAgent(*other)) : nullptr;
  }
};

// The battle's own pointer to a squad or unit a tree named, looked up in the lists that own
// them; null when the agent is none of this battle's.
template <class S>
std::shared_ptr<S> Owned(bt::Agent* agent, std::initializer_list<const std::vector<std::shared_ptr<S>>*> pools) {
  // SimOf gives null for null or for an unknown agent, and the cast gives null for an agent of
  // another kind, such as a unit offered where a squad is wanted.
  S* raw = dynamic_cast<S*>(SimOf(agent));
  if (!raw) return nullptr;
  // Compares addresses and returns a copy of the pointer already in a list, so ownership is shared
  // with the battle. Building a new shared_ptr from raw would start a second count and free the
  // object twice. The pools are searched in the order given and none may be null.
  for (const auto* pool : pools)
    for (const auto& item : *pool)
      if (item.get() == raw) return item;
  return nullptr;
}

// A list a tree wrote: what is not a squad (unit) of this battle is left out, so the battle's
// lists never hold a null or a stranger.
template <class S>
std::vector<std::shared_ptr<S>> Written(const std::vector<bt::Agent*>& list,
                                        std::initializer_list<const std::vector<std::shared_ptr<S>>*> pools) {
  // Built apart from the target, because the target is usually one of the pools: clearing it first
  // could drop the last owner of an agent that is being written back. Order and duplicates are
  // kept, so [A, null, A] becomes [A, A].
  std::vector<std::shared_ptr<S>> out;
  for (bt::Agent* a : list)
    if (auto owned = Owned<S>(a, pools)) out.push_back(std::move(owned));
  return out;
}

// The element view of a list: units whose tree was let go (dead and destroyed) read as null;
// the places keep the order.
template <class List>
void View(TreeRuntime& rt, std::vector<bt::Agent*>& out, const List& list) {
  // clear keeps the vector's capacity, so refreshing a list that has not grown allocates nothing.
  out.clear();
  // If the second of three units has let its tree go, the view is [first, null, third], and index
  // 2 still names the third unit. Dropping the entry instead would shift the later indexes away
  // from those of the battle's list.
  for (const auto& item : list) out.push_back(item && item->workspace() ? &rt.RuntimeAgent(*item) : nullptr);
}

// Lists of agents are read by element; their views are refreshed before each run of the tree
// and after a tree wrote one.
class ManagerProxy : public Proxy<BattleManager> {
 public:
  using Proxy::Proxy;
  // Snapshots of bare pointers that own nothing. A change the simulation makes to its lists shows
  // here only after the next RefreshViews.
  std::vector<bt::Agent*> actors, atkActors, defActors;

  void RefreshViews() {
    View(*runtime, actors, sim.actors);
    View(*runtime, atkActors, sim.atkActors);
    View(*runtime, defActors, sim.defActors);
  }
  void BeforeRun() override { RefreshViews(); }

  // Replaces one of the battle's lists with what a tree wrote. The target is passed by reference
  // and is also the first pool, so squads already in it can be kept.
  void Write(ActorList& target, const std::vector<bt::Agent*>& list) {
    // The other pools let a tree move a squad from one list to another, summoned squads included.
    // The right side is complete before the assignment, so the old entries are still owned while
    // they are searched.
    target = Written<Actor>(list, {&target, &sim.actors, &sim.atkActors, &sim.defActors, &sim.summonActors,
                                   &sim.activeSummonActors});
    // A tree may read the list again in the same run, before the next BeforeRun, so the views must
    // follow at once.
    RefreshViews();
  }
};

// The common base of the squad kinds' runtime agents. Arguments and results that name a squad use
// this type, and SimOf recognises each squad kind through it.
class ActorProxy : public Proxy<Actor> {
 public:
  using Proxy::Proxy;
  std::vector<bt::Agent*> units;

  void RefreshViews() { View(*runtime, units, sim.units); }
  void BeforeRun() override { RefreshViews(); }

  // Replaces the squad's units with those of the written list that the squad or its battle already
  // owns, then refreshes the view for reads later in the same run.
  void WriteUnits(const std::vector<bt::Agent*>& list) {
    // Stands in for the battle's lists when the squad has no manager, since Owned follows each
    // pool pointer without a null test.
    static const UnitList kNone;
    const BattleManager* m = sim.manager;
    // Without a manager the squad's own list is the only real pool: a tree can then reorder,
    // repeat or remove units but cannot bring in new ones.
    sim.units = Written<Unit>(list, {&sim.units, m ? &m->units : &kNone, m ? &m->logicUnits : &kNone});
    RefreshViews();
  }
};

// A squad kind: the same vocabulary plus the kind's own members.
template <class K>
class ActorKindProxy : public ActorProxy {
 public:
  using ActorProxy::ActorProxy;
  // Unchecked cast. It holds because MakeProxy builds an ActorKindProxy<K> only after a
  // dynamic_cast has shown that the squad is a K; any other place that makes one must do the same.
  K& kind() { return static_cast<K&>(sim); }
};

// A class of its own rather than an alias as for buffs, so that the unit kinds can derive from it
// and be accepted wherever a UnitProxy is expected.
class UnitProxy : public Proxy<Unit> {
 public:
  using Proxy::Proxy;
};

// Adds no members. It gives each unit kind a distinct C++ type to register; the lambdas of the
// kinds cast sim themselves, relying on MakeProxy having checked the kind.
template <class K>
class UnitKindProxy : public UnitProxy {
 public:
  using UnitProxy::UnitProxy;
};

using BuffProxy = Proxy<Buff>;
using AgentProxy = Proxy<TreeAgent>;

void RegisterEnums(bt::Registry& reg) {
  // The names are listed by hand, so an enumerator added to ArmyType has no name in the registry
  // until it gets an entry here. The same goes for the other Enum lists.
  reg.Enum<ArmyType>("ArmyType", {{"Hero", ArmyType::Hero},
                                  {"Fighter", ArmyType::Fighter},
                                  {"Shooter", ArmyType::Shooter},
                                  {"Rider", ArmyType::Rider},
                                  {"Master", ArmyType::Master},
                                  {"Vehicles", ArmyType::Vehicles},
                                  {"AirForce", ArmyType::AirForce},
                                  {"Summon", ArmyType::Summon},
                                  {"None", ArmyType::None},
                                  {"Wall", ArmyType::Wall},
                                  {"Turret", ArmyType::Turret}});
  reg.Enum<BattlePhase>("BattlePhase", {{"AirForceTakOff", BattlePhase::AirForceTakOff},
                                        {"AirBattle", BattlePhase::AirBattle},
                                        {"AirStrike", BattlePhase::AirStrike},
                                        {"LandBattle", BattlePhase::LandBattle}});
}

// frame has only a getter, so trees cannot set it. The three lists are read from the views and
// written through Write, which filters what the tree supplies.
void RegisterManager(bt::Registry& reg) {
  reg.Type<ManagerProxy>("BattleManager")
      .Method("IsGameOver", [](ManagerProxy& p) { return p.sim.IsGameOver(); })
      .Method("NotifyResult", [](ManagerProxy& p) { p.sim.NotifyResult(); })
      .Getter("frame", [](ManagerProxy& p) { return p.sim.frame; })
      .List("actors", &ManagerProxy::actors,
            [](ManagerProxy& p, std::vector<bt::Agent*> l) { p.Write(p.sim.actors, l); })
      .List("atkActors", &ManagerProxy::atkActors,
            [](ManagerProxy& p, std::vector<bt::Agent*> l) { p.Write(p.sim.atkActors, l); })
      .List("defActors", &ManagerProxy::defActors,
            [](ManagerProxy& p, std::vector<bt::Agent*> l) { p.Write(p.sim.defActors, l); })
      .Method("FindNearest3Column",
              [](ManagerProxy& p, ActorProxy* a) {
                // The simulation takes the squad by reference, so a null argument has to be
                // stopped here. The tree then gets null, the same answer as when nothing is found.
                return a ? p.Of<ActorProxy>(p.sim.FindNearest3Column(a->sim)) : nullptr;
              })
      .Method("FindSameColumnEnemy",
              [](ManagerProxy& p, ActorProxy* a) {
                return a ? p.Of<ActorProxy>(p.sim.FindSameColumnEnemy(a->sim)) : nullptr;
              })
      .Method("FindNearestEnemy", [](ManagerProxy& p, ActorProxy* a) {
        return a ? p.Of<ActorProxy>(p.sim.FindNearestEnemy(a->sim)) : nullptr;
      });
}

void RegisterActors(bt::Registry& reg) {
  // Fields that name another agent are wrapped by Of when read and reduced to the address of its
  // sim when written; writing null clears the field. index and id are read-only to trees.
  reg.Type<ActorProxy>("Actor")
      .Getter("index", [](ActorProxy& p) { return p.sim.index; })
      .Getter("id", [](ActorProxy& p) { return p.sim.id; })
      .Method("IsDieOff", [](ActorProxy& p) { return p.sim.IsDieOff(); })
      .Prop("column", [](ActorProxy& p) { return p.sim.column; }, [](ActorProxy& p, int32_t v) { p.sim.column = v; })
      .Prop("row", [](ActorProxy& p) { return p.sim.row; }, [](ActorProxy& p, int32_t v) { p.sim.row = v; })
      .Prop(
          "manager", [](ActorProxy& p) { return p.Of<ManagerProxy>(p.sim.manager); },
          [](ActorProxy& p, ManagerProxy* m) { p.sim.manager = m ? &m->sim : nullptr; })
      .List("units", &ActorProxy::units, [](ActorProxy& p, std::vector<bt::Agent*> l) { p.WriteUnits(l); })
      .Prop(
          "target", [](ActorProxy& p) { return p.Of<ActorProxy>(p.sim.target); },
          [](ActorProxy& p, ActorProxy* t) { p.sim.target = t ? &t->sim : nullptr; })
      .Method("FindNearestEnemy", [](ActorProxy& p) { return p.Of<ActorProxy>(p.sim.FindNearestEnemy()); })
      .Method("RuleMove", [](ActorProxy& p) { return p.sim.RuleMove(); })
      .Method("CalcLinearMotionPos", [](ActorProxy& p) { p.sim.CalcLinearMotionPos(); })
      .Method("BeginUnitBehavior", [](ActorProxy& p) { p.sim.BeginUnitBehavior(); })
      .Method("IsTargetDieOff", [](ActorProxy& p) { return p.sim.IsTargetDieOff(); })
      .Method("AverageDistribution", [](ActorProxy& p) { p.sim.AverageDistribution(); })
      .Method("StopBehavior", [](ActorProxy& p) { p.sim.StopBehavior(); })
      .Method("GetBattlePhase", [](ActorProxy& p) { return p.sim.GetBattlePhase(); })
      .Method("LinearMotion", [](ActorProxy& p) { return p.sim.LinearMotion(); });
  // Kinds without members of their own are registered too, since MakeProxy builds a different
  // class for each. Base ties them to the Actor vocabulary.
  reg.Type<ActorKindProxy<Hero>>("Hero").Base("Actor");
  reg.Type<ActorKindProxy<WallActor>>("WallActor").Base("Actor");
  reg.Type<ActorKindProxy<WallStationActor>>("WallStationActor").Base("Actor");
  // The manager's method of this name takes the squad as an argument; here the squad asks for
  // itself.
  reg.Type<ActorKindProxy<Fighter>>("Fighter")
      .Base("Actor")
      .Method("FindSameColumnEnemy",
              [](ActorKindProxy<Fighter>& p) { return p.Of<ActorProxy>(p.kind().FindSameColumnEnemy()); });
  reg.Type<ActorKindProxy<Shooter>>("Shooter")
      .Base("Actor")
      .Method("FindNearest3Column",
              [](ActorKindProxy<Shooter>& p) { return p.Of<ActorProxy>(p.kind().FindNearest3Column()); });
  using AirProxy = ActorKindProxy<AirForce>;
  // Neither search goes through Of: FindNearestEnemyActor gives the tree no result, and
  // FindNearestAirForce passes on what the squad returns as it is.
  reg.Type<AirProxy>("AirForce")
      .Base("Actor")
      .Method("FindNearestEnemyActor", [](AirProxy& p) { p.kind().FindNearestEnemyActor(); })
      .Method("FindNearestAirForce", [](AirProxy& p) { return p.kind().FindNearestAirForce(); })
      .Method("IsFlying", [](AirProxy& p) { return p.kind().IsFlying(); })
      .Method("IsDiving", [](AirProxy& p) { return p.kind().IsDiving(); });
}

void RegisterUnits(bt::Registry& reg) {
  // pos spells out its return type so that the value is converted through ValueTraits<Vector2> and
  // the tree sees text. rage is a Fix and so travels as a raw number: writing 409600 sets 100.
  reg.Type<UnitProxy>("Unit")
      .Getter("index", [](UnitProxy& p) { return p.sim.index; })
      .Getter("hp", [](UnitProxy& p) { return p.sim.hp; })
      .Method("IsAlive", [](UnitProxy& p) { return p.sim.IsAlive(); })
      .Prop("pos", [](UnitProxy& p) -> Vector2 { return p.sim.pos; }, [](UnitProxy& p, Vector2 v) { p.sim.pos = v; })
      .Prop(
          "target", [](UnitProxy& p) { return p.Of<UnitProxy>(p.sim.target); },
          [](UnitProxy& p, UnitProxy* t) { p.sim.target = t ? &t->sim : nullptr; })
      .Prop("rage", [](UnitProxy& p) { return p.sim.rage; }, [](UnitProxy& p, Fix v) { p.sim.rage = v; })
      .Prop(
          "normalAttack", [](UnitProxy& p) { return p.Of<SkillProxy>(p.sim.normalAttack); },
          [](UnitProxy& p, SkillProxy* s) { p.sim.normalAttack = s ? &s->sim : nullptr; })
      .Prop(
          "leader", [](UnitProxy& p) { return p.Of<ActorProxy>(p.sim.leader); },
          [](UnitProxy& p, ActorProxy* a) { p.sim.leader = a ? &a->sim : nullptr; })
      // The 32 operations, in the loader's order.
      .Method("FindSingeTarget", [](UnitProxy& p) { p.sim.FindSingeTarget(); })
      .Method("FindTargetInAtkRange", [](UnitProxy& p) { p.sim.FindTargetInAtkRange(); })
      .Method("FindTagetByType", [](UnitProxy& p, ArmyType t) { p.sim.FindTagetByType(t); })
      .Method("FindNearestSingeTarget", [](UnitProxy& p) { p.sim.FindNearestSingeTarget(); })
      .Method("FaceToTarget", [](UnitProxy& p) { p.sim.FaceToTarget(); })
      .Method("Rush", [](UnitProxy& p) { return p.sim.Rush(); })
      .Method("Navigate", [](UnitProxy& p) { return p.sim.Navigate(); })
      .Method("IsKiteOn", [](UnitProxy& p) { return p.sim.IsKiteOn(); })
      .Method("Fire", [](UnitProxy& p) { return p.sim.Fire(); })
      .Method("GetNearestUnit", [](UnitProxy& p) { p.sim.GetNearestUnit(); })
      .Method("ContinueLinearMotion", [](UnitProxy& p) { p.sim.ContinueLinearMotion(); })
      .Method("EnterRush", [](UnitProxy& p, int32_t speedFactor, int32_t rushEffect,
                              int32_t targetNum) { p.sim.EnterRush(speedFactor, rushEffect, targetNum); })
      .Method("CloseToTarget", [](UnitProxy& p) { p.sim.CloseToTarget(); })
      .Method("IsTargetAlive", [](UnitProxy& p) { return p.sim.IsTargetAlive(); })
      .Method("TargetIsPriorType", [](UnitProxy& p, ArmyType t) { return p.sim.TargetIsPriorType(t); })
      .Method("IsTargetInRange", [](UnitProxy& p, int32_t range) { return p.sim.IsTargetInRange(range); })
      .Method("GetPathDistance", [](UnitProxy& p) { return p.sim.GetPathDistance(); })
      .Method("Log", [](UnitProxy& p, std::string msg) { p.sim.Log(std::string_view(msg)); })
      .Method("ExecuteEnterSkill", [](UnitProxy& p) { return p.sim.ExecuteEnterSkill(); })
      .Method("IsAtkCooldown", [](UnitProxy& p) { return p.sim.IsAtkCooldown(); })
      .Method("IsInAttackRange", [](UnitProxy& p) { return p.sim.IsInAttackRange(); })
      .Method("Flee", [](UnitProxy& p) { p.sim.Flee(); })
      .Method("FindTargetInSpecialRange", [](UnitProxy& p) { p.sim.FindTargetInSpecialRange(); })
      .Method("Show", [](UnitProxy& p) { p.sim.Show(); })
      .Method("FindPath", [](UnitProxy& p) { p.sim.FindPath(); })
      .Method("Hide", [](UnitProxy& p) { p.sim.Hide(); })
      .Method("FindPriorTargetInAtkRange",
              [](UnitProxy& p, ArmyType t, bool isContinue, int32_t rangeFactor) {
                return p.sim.FindPriorTargetInAtkRange(t, isContinue, rangeFactor);
              })
      .Method("GetBattlePhase", [](UnitProxy& p) { return p.sim.GetBattlePhase(); })
      .Method("Stand", [](UnitProxy& p) { p.sim.Stand(); })
      .Method("ExecuteSpecialSkill", [](UnitProxy& p) { return p.sim.ExecuteSpecialSkill(); })
      .Method("LinearMotion", [](UnitProxy& p) { return p.sim.LinearMotion(); })
      .Method("FindTargetInRange", [](UnitProxy& p, int32_t range) { p.sim.FindTargetInRange(range); });
  // Hero rage casts.
  using HeroProxy = UnitKindProxy<HeroUnit>;
  // Needs no check, as MakeProxy makes this kind only for a HeroUnit. The lambda has no captures
  // of its own, so each registered lambda can hold a copy of it and depend on nothing local to
  // this function.
  auto hero = [](HeroProxy& p) -> HeroUnit& { return static_cast<HeroUnit&>(p.sim); };
  // isCastRageing is read with load() so that the getter returns a plain bool and not the field's
  // own type.
  reg.Type<HeroProxy>("HeroUnit")
      .Base("Unit")
      .Prop("timeAddRage", [hero](HeroProxy& p) { return hero(p).timeAddRage; },
            [hero](HeroProxy& p, Fix v) { hero(p).timeAddRage = v; })
      .Prop("isCastRageing", [hero](HeroProxy& p) { return hero(p).isCastRageing.load(); },
            [hero](HeroProxy& p, bool v) { hero(p).isCastRageing = v; })
      .Method("BeginRageSkill", [hero](HeroProxy& p) { hero(p).BeginRageSkill(); })
      .Method("DeductRage", [hero](HeroProxy& p, int32_t num) { hero(p).DeductRage(num); })
      .Method("IsRageFull", [hero](HeroProxy& p) { return hero(p).IsRageFull(); })
      .Method("IsRagePrepare", [hero](HeroProxy& p) { return hero(p).IsRagePrepare(); })
      .Method("IsHaveRageSkill", [hero](HeroProxy& p) { return hero(p).IsHaveRageSkill(); })
      .Method("RageSkill", [hero](HeroProxy& p) { return hero(p).RageSkill(); });
  // Only the link to Unit is set here. RegisterAirForceUnit names the same type again to add the
  // methods.
  reg.Type<UnitKindProxy<AirForceUnit>>("AirForceUnit").Base("Unit");
  reg.Type<UnitKindProxy<WallUnit>>("WallUnit").Base("Unit");
  // Turret: shots, charge and leaving the battle.
  using TurretProxy = UnitKindProxy<TurretUnit>;
  // Unchecked like the hero cast above, and valid for the same reason: MakeProxy tests for
  // TurretUnit first.
  const auto turret = [](TurretProxy& p) -> TurretUnit& { return static_cast<TurretUnit&>(p.sim); };
  reg.Type<TurretProxy>("TurretUnit")
      .Base("Unit")
      .Method("Charge", [turret](TurretProxy& p) { turret(p).Charge(); })
      .Method("CheckCanAtk", [turret](TurretProxy& p) { return turret(p).CheckCanAtk(); })
      .Method("Shoot", [turret](TurretProxy& p) { return turret(p).Shoot(); })
      .Method("ExitBattleScene", [turret](TurretProxy& p) { turret(p).ExitBattleScene(); });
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
  // Kept in a variable because the macros below add their methods to it one statement at a time.
  auto t = reg.Type<BuffProxy>("Buff");
  // time converts by hand and takes a whole number: a tree that writes 10240 sets 2.5 seconds.
  t.Prop(
       "status", [](BuffProxy& p) { return p.sim.status; }, [](BuffProxy& p, BuffStatus v) { p.sim.status = v; })
      .Prop(
          "hp", [](BuffProxy& p) { return p.sim.hp; }, [](BuffProxy& p, int32_t v) { p.sim.hp = v; })
      // Seconds as the Fix's raw value (1 s = 4096).
      .Prop(
          "time", [](BuffProxy& p) { return p.sim.time.RawValue(); },
          [](BuffProxy& p, int64_t v) { p.sim.time = Fix::FromRaw(v); })
      .Prop(
          "owner", [](BuffProxy& p) { return p.Of<UnitProxy>(p.sim.owner); },
          [](BuffProxy& p, UnitProxy* u) { p.sim.owner = u ? &u->sim : nullptr; })
      .Prop(
          "isReachCondition", [](BuffProxy& p) { return p.sim.isReachCondition; },
          [](BuffProxy& p, bool v) { p.sim.isReachCondition = v; })
      .Prop(
          "isTrigger", [](BuffProxy& p) { return p.sim.isTrigger; }, [](BuffProxy& p, bool v) { p.sim.isTrigger = v; });
// The member's name is also the name trees use, so renaming a member changes what tree files must
// say: GC_BUFF_ACTION(Remove) registers "Remove" and calls p.sim.Remove(). The body returns
// nothing, so a result the member may have does not reach the tree.
#define GC_BUFF_ACTION(name) t.Method(#name, [](BuffProxy& p) { p.sim.name(); });
  // No semicolons are needed, as the macro ends with its own. A member that takes a single bool
  // belongs in the GC_BUFF_SWITCH group further down.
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
  // Skill kinds and parameters by name (SkillType, SkillParam) or by number.
  t.Method("SuperArmorEffect", [](BuffProxy& p, bool on, bool show) { p.sim.SuperArmorEffect(on, show); })
      .Method("PlaySound", [](BuffProxy& p, std::string_view s) { p.sim.PlaySound(s); })
      .Method("StopSound", [](BuffProxy& p, std::string_view s) { p.sim.StopSound(s); })
      .Method("PlayEffectToOwner", [](BuffProxy& p, int32_t e, bool bind) { p.sim.PlayEffectToOwner(e, bind); })
      .Method("PlayEffectToPerformer", [](BuffProxy& p, int32_t e, bool bind) { p.sim.PlayEffectToPerformer(e, bind); })
      .Method("AttachMaterialEffect", [](BuffProxy& p, std::string_view n) { p.sim.AttachMaterialEffect(n); })
      .Method("ChangeMaterialAlphaEffect", [](BuffProxy& p, int32_t i, std::string_view n,
                                              int32_t v) { p.sim.ChangeMaterialAlphaEffect(i, n, v); })
      .Method("ChangeSkillParam", [](BuffProxy& p, SkillType skill, SkillParam param,
                                     int32_t v) { p.sim.ChangeSkillParam(skill, static_cast<int32_t>(param), v); })
      .Method("ChangeSkillDamageParam", [](BuffProxy& p, SkillType skill) { p.sim.ChangeSkillDamageParam(skill); })
      .Method("ChangeSkillDamageFactorByHp",
              [](BuffProxy& p, SkillType skill) { p.sim.ChangeSkillDamageFactorByHp(skill); })
      .Method("ChangeRageByUnitDieNum", [](BuffProxy& p, bool on, int32_t type) { p.sim.ChangeRageByUnitDieNum(on, type); })
      .Method("ChangeAttributeByUnitDieNum", [](BuffProxy& p, int32_t type) { p.sim.ChangeAttributeByUnitDieNum(type); })
      .Method("KnockFly", [](BuffProxy& p, bool fromNode, int32_t d) { p.sim.KnockFly(fromNode, d); })
      .Method("KnockBack", [](BuffProxy& p, bool fromNode, int32_t d) { p.sim.KnockBack(fromNode, d); })
      .Method("AddBuffInArea", [](BuffProxy& p, bool friendly) { p.sim.AddBuffInArea(friendly); })
      .Method("SummonUnit", [](BuffProxy& p, int32_t e) { p.sim.SummonUnit(e); });
}

// ---- air-force unit ----
void RegisterAirForceUnit(bt::Registry& reg) {
  using P = UnitKindProxy<AirForceUnit>;
  const auto air = [](P& p) -> AirForceUnit& { return static_cast<AirForceUnit&>(p.sim); };
  // Continues the type that RegisterUnits began, so no Base is given here.
  reg.Type<P>("AirForceUnit")
      .Method("FlyToTarget", [air](P& p) { air(p).FlyToTarget(); })
      .Method("IsFlying", [air](P& p) { return air(p).IsFlying(); })
      .Method("FireStationTarget", [air](P& p) { return air(p).FireStationTarget(); })
      .Method("CalcDivePos", [air](P& p) { return air(p).CalcDivePos(); })
      .Method("Landfall", [air](P& p, int32_t speed) { air(p).Landfall(speed); })
      .Method("ExitAttackStationStatus", [air](P& p) { air(p).ExitAttackStationStatus(); })
      .Method("ExitAirStrikeStatus", [air](P& p) { air(p).ExitAirStrikeStatus(); })
      .Method("EnterAttackStationStatus", [air](P& p) { air(p).EnterAttackStationStatus(); })
      .Method("AirStrikeStatus", [air](P& p) { return air(p).AirStrikeStatus(); })
      .Method("ClearTarget", [air](P& p) { air(p).ClearTarget(); })
      .Method("IsSiegeBattle", [air](P& p) { return air(p).IsSiegeBattle(); })
      .Method("IsAttaker", [air](P& p) { return air(p).IsAttaker(); })
      .Method("IsAttackStationStatus", [air](P& p) { return air(p).IsAttackStationStatus(); })
      .Method("IsTakeoffStatus", [air](P& p) { return air(p).IsTakeoffStatus(); })
      .Method("HasDiveSkill", [air](P& p) { return air(p).HasDiveSkill(); })
      .Method("HasAirStrikeSkill", [air](P& p) { return air(p).HasAirStrikeSkill(); })
      .Method("IsInAttackStationSkillRange", [air](P& p) { return air(p).IsInAttackStationSkillRange(); })
      .Method("IsInAirStrikeRange", [air](P& p) { return air(p).IsInAirStrikeRange(); })
      .Method("FindNoneShooterTarget", [air](P& p) { return air(p).FindNoneShooterTarget(); })
      .Method("FindShooterTarget", [air](P& p) { return air(p).FindShooterTarget(); })
      .Method("FindStationTarget", [air](P& p) { return air(p).FindStationTarget(); })
      .Method("ExecuteDiveSkill", [air](P& p) { return air(p).ExecuteDiveSkill(); })
      .Method("ExecuteAirStrikeSkill", [air](P& p) { return air(p).ExecuteAirStrikeSkill(); });
}

bt::Registry* BuildRegistry() {
  // Never deleted: BattleRegistry holds it in a static pointer until the process ends, so no code
  // that runs at exit can find it destroyed.
  auto* reg = new bt::Registry();
  RegisterEnums(*reg);
  RegisterManager(*reg);
  RegisterActors(*reg);
  // Skills first: the units' fields name the skill type.
  RegisterSkillVocabulary(*reg);
  RegisterUnits(*reg);
  // Runs after RegisterUnits, where AirForceUnit is first named and tied to Unit.
  RegisterAirForceUnit(*reg);  // air-force unit
  RegisterBuff(*reg);
  // The plain type for agents that MakeProxy matches to none of the known kinds. It has no members
  // of its own.
  reg->Type<AgentProxy>("Agent");
  return reg;
}

template <class P, class S>
std::unique_ptr<ProxyState> Make(TreeRuntime* rt, bt::Workspace* ws, S& sim) {
  // make_unique uses the class's operator new without a store, so these states come from the heap.
  return std::make_unique<P>(rt, ws, sim);
}

// In the battle's store.
template <class P, class S>
std::unique_ptr<ProxyState> MakeStored(TreeRuntime* rt, bt::Workspace* ws, S& sim, const std::shared_ptr<UnitSlab>& store) {
  // The placement form selects the operator new that takes a store. Should the constructor throw,
  // the language calls the operator delete with the same extra argument, which gives the block
  // back.
  return std::unique_ptr<ProxyState>(new (store) P(rt, ws, sim));
}

// The proxy of the most derived registered kind.
std::unique_ptr<ProxyState> MakeProxy(TreeRuntime* rt, bt::Workspace* ws, TreeAgent& agent,
                                      const std::shared_ptr<UnitSlab>& store) {
  // The casts run from the agent's family to its kind, and the first match wins. A kind missing
  // here falls back to its family's plain runtime agent and lacks the members registered for the
  // kind.
  if (auto* m = dynamic_cast<BattleManager*>(&agent)) return Make<ManagerProxy>(rt, ws, *m);
  if (auto* a = dynamic_cast<Actor*>(&agent)) {
    // Kinds are tested before the plain ActorProxy at the end, since each of them is an Actor too.
    // If one kind derived from another, the derived one would have to be tested first.
    if (dynamic_cast<Hero*>(a)) return Make<ActorKindProxy<Hero>>(rt, ws, *a);
    if (dynamic_cast<Fighter*>(a)) return Make<ActorKindProxy<Fighter>>(rt, ws, *a);
    if (dynamic_cast<Shooter*>(a)) return Make<ActorKindProxy<Shooter>>(rt, ws, *a);
    if (dynamic_cast<AirForce*>(a)) return Make<ActorKindProxy<AirForce>>(rt, ws, *a);
    if (dynamic_cast<WallActor*>(a)) return Make<ActorKindProxy<WallActor>>(rt, ws, *a);
    if (dynamic_cast<WallStationActor*>(a)) return Make<ActorKindProxy<WallStationActor>>(rt, ws, *a);
    return Make<ActorProxy>(rt, ws, *a);
  }
  // Units use the store whatever their kind; managers, squads and buffs do not.
  if (auto* u = dynamic_cast<Unit*>(&agent)) {
    if (dynamic_cast<HeroUnit*>(u)) return MakeStored<UnitKindProxy<HeroUnit>>(rt, ws, *u, store);
    if (dynamic_cast<AirForceUnit*>(u)) return MakeStored<UnitKindProxy<AirForceUnit>>(rt, ws, *u, store);
    if (dynamic_cast<WallUnit*>(u)) return MakeStored<UnitKindProxy<WallUnit>>(rt, ws, *u, store);
    if (dynamic_cast<TurretUnit*>(u)) return MakeStored<UnitKindProxy<TurretUnit>>(rt, ws, *u, store);
    return MakeStored<UnitProxy>(rt, ws, *u, store);
  }
  if (auto* s = dynamic_cast<Skill*>(&agent)) {
    // A skill made only to prepare a row's trees (no performer) goes at once: the heap's.
    return std::unique_ptr<ProxyState>(new (s->performer ? store : nullptr) SkillProxy(ws, *s));
  }
  if (auto* b = dynamic_cast<Buff*>(&agent)) return Make<BuffProxy>(rt, ws, *b);
  return Make<AgentProxy>(rt, ws, agent);
}

// A state's block: the store it came from (null: the heap), then the state.
struct StateHead {
  // A counted reference, so a state that outlives its TreeRuntime still has its memory.
  std::shared_ptr<UnitSlab> store;
};
// The distance from the block to the state, added in new and subtracted in delete. A multiple of
// the strictest basic alignment keeps the state as well aligned as its block: a block at 0x1000
// puts the state at 0x1010.
constexpr size_t kStateHead = 16;
// Stops the build if the head outgrows its room, where it would overlap the state, or if a changed
// size would break the state's alignment.
static_assert(sizeof(StateHead) <= kStateHead && kStateHead % alignof(std::max_align_t) == 0);

// The room a unit's or skill's state takes in the store.
constexpr size_t kStateBlock =
    (kStateHead + std::max({sizeof(UnitKindProxy<HeroUnit>), sizeof(UnitProxy), sizeof(SkillProxy)}) +
     UnitSlab::kLine - 1) & ~(UnitSlab::kLine - 1);

}  // namespace

void* ProxyState::operator new(size_t bytes, const std::shared_ptr<UnitSlab>& store) {
  // Guards the sum below against wrapping: a request 8 bytes short of the largest size_t plus 16
  // would come out as 7, and a tiny block would be handed out.
  if (bytes > static_cast<size_t>(-1) - kStateHead) throw std::bad_alloc();
  // The leading :: matters, because inside this class a bare operator new finds the class's own
  // overloads.
  void* block = store ? store->Allocate(kStateHead + bytes, alignof(std::max_align_t)) : ::operator new(kStateHead + bytes);
  // Copies the shared pointer into the block, which is what keeps the store alive. It is written
  // for heap blocks too, with a null store, because delete reads the head in both cases.
  new (block) StateHead{store};
  return static_cast<std::byte*>(block) + kStateHead;
}

// The null becomes an empty shared pointer, which selects the heap branch above.
void* ProxyState::operator new(size_t bytes) { return operator new(bytes, nullptr); }

// Called by the language when a constructor throws after the matching new. The head is already
// written by then, so the argument is not needed.
void ProxyState::operator delete(void* state, const std::shared_ptr<UnitSlab>&) noexcept { operator delete(state); }

void ProxyState::operator delete(void* state) noexcept {
  // Without this test the subtraction below would make a bogus block address out of null.
  if (!state) return;
  void* block = static_cast<std::byte*>(state) - kStateHead;
  // The head lies in front of the object, so the state's destructor, which has already run, has
  // not touched it.
  auto* head = static_cast<StateHead*>(block);
  // Must be read before the head is destroyed, as the store pointer is gone afterwards.
  const bool heap = !head->store;
  // Letting go of the store may free the chunk this block is in: nothing of it is read after.
  head->~StateHead();
  // A block from the store is not freed by itself; its memory goes with the store.
  if (heap) ::operator delete(block);
}

// Looks up the runtime agent without making one, unlike TreeRuntime::Proxy, so an agent that has
// not used a tree yet gives null.
bt::Agent* TreeProxyOf(TreeAgent* agent) {
  if (!agent || !agent->treeState) return nullptr;
  auto* state = dynamic_cast<ProxyState*>(agent->treeState.get());
  // The conversion to bt::Agent* moves the pointer to that base within the object and leaves null
  // as null.
  return state;
}

// The way back from a runtime agent to its battle agent. Each Proxy<T> is an unrelated class, so
// the bases are tried in turn; squad and unit kinds match through ActorProxy and UnitProxy. Null
// fails every cast and returns null.
TreeAgent* SimOf(bt::Agent* agent) {
  if (auto* m = dynamic_cast<ManagerProxy*>(agent)) return &m->sim;
  if (auto* a = dynamic_cast<ActorProxy*>(agent)) return &a->sim;
  if (auto* u = dynamic_cast<UnitProxy*>(agent)) return &u->sim;
  if (auto* sk = dynamic_cast<SkillProxy*>(agent)) return &sk->sim;
  if (auto* b = dynamic_cast<BuffProxy*>(agent)) return &b->sim;
  if (auto* g = dynamic_cast<AgentProxy*>(agent)) return &g->sim;
  return nullptr;
}

const bt::Registry& BattleRegistry() {
  // Built on the first call. The language makes this initialisation happen once even when several
  // threads arrive together.
  static const bt::Registry* registry = BuildRegistry();
  return *registry;
}

// The cache is built from m_files, so m_files must stay declared before m_cache: members are
// initialised in the order of declaration, whatever the order written here.
TreeLibrary::TreeLibrary(std::filesystem::path root, bt::LogSink log)
    : m_files(std::move(root)), m_cache(std::make_shared<bt::TreeCache>(BattleRegistry(), m_files)), m_log(std::move(log)) {}

TreeRuntime::TreeRuntime(const TreeLibrary& library)
    : m_workspace(library.cache(), library.log()), m_states(std::make_shared<UnitSlab>()) {
  // Set at construction, before ReserveStates or a first state can ask the store for memory.
  m_states->SetChunkHint(AskLargePages);
}

void TreeRuntime::ReserveStates(size_t agents) {
  // kStateBlock is the head plus the largest unit or skill state, rounded up to whole lines. With
  // a 200-byte state and 64-byte lines, 16 + 200 = 216 becomes 256. The mask used for this needs
  // kLine to be a power of two. A unit kind that gains members must join the max there.
  m_states->ReserveBlocks(agents, kStateBlock);
}

// Makes the state on the first call and returns the same one after that. The state keeps the
// addresses of this runtime and its workspace, so the runtime must not move while its agents are
// in use.
bt::Agent& TreeRuntime::Proxy(TreeAgent& agent) {
  if (!agent.treeState) {
    agent.treeState = MakeProxy(this, &m_workspace, agent, m_states);
  }
  // Unchecked, so nothing but a ProxyState may be put in treeState of an agent that comes here.
  return static_cast<ProxyState&>(*agent.treeState);
}

// Does on request what BeforeRun does at the start of Exec. Agents other than managers and squads
// have no views and are left as they are.
void TreeRuntime::RefreshLists(bt::Agent& proxy) {
  if (auto* m = dynamic_cast<ManagerProxy*>(&proxy)) {
    m->RefreshViews();
  } else if (auto* a = dynamic_cast<ActorProxy*>(&proxy)) {
    a->RefreshViews();
  }
}

// Like the other calls that go through Proxy, this makes the runtime agent if there is none yet.
bool TreeRuntime::LoadTree(TreeAgent& agent, std::string_view name) { return Proxy(agent).LoadTree(name); }

bool TreeRuntime::SetCurrentTree(TreeAgent& agent, std::string_view name) {
  return Proxy(agent).SetCurrentTree(name);
}

TreeStatus TreeRuntime::Exec(TreeAgent& agent) {
  auto& proxy = static_cast<ProxyState&>(Proxy(agent));
  // Has to come before the run, or the tree would read squads and units as they stood at the last
  // refresh.
  proxy.BeforeRun();
  return static_cast<TreeStatus>(proxy.Exec());
}

void TreeRuntime::Prefetch(const TreeAgent& agent) const {
  const TreeState* state = agent.treeState.get();
  // Nothing is made here: an agent without a state has nothing to load yet.
  if (!state) return;
  // Every line of the runtime agent a run reads, up to its last byte.
  const auto* first = reinterpret_cast<const char*>(static_cast<const ProxyState*>(state));
  // Steps of 64 bytes miss the last line when the object does not start on a line boundary. A
  // 128-byte object at offset 16 is touched at 16 and 80, while its last byte is at 143, in a
  // third line; the call after the loop covers that.
  for (size_t at = 0; at < sizeof(ProxyState); at += 64) Quarrin::Prefetch(first + at);
  Quarrin::Prefetch(first + sizeof(ProxyState) - 1);
}

void TreeRuntime::ResetTree(TreeAgent& agent) { Proxy(agent).ResetTree(); }

void TreeRuntime::SetRandom(Random* random) {
  // Replacing m_random destroys the previous wrapper while the workspace still has its address, so
  // nothing may draw a number before the next line. A null random leaves the workspace with none.
  m_random = random ? std::make_unique<bt::RandomRef<Random>>(*random) : nullptr;
  m_workspace.SetRandom(m_random.get());
}

void TreeRuntime::Cleanup() {
  // The workspace goes first, while the random wrapper it was given still exists. Runtime agents
  // are not touched here; they belong to their battle agents.
  m_workspace.Cleanup();
  m_random.reset();
}

}  // namespace battle_headless
