#include "battle_headless/tree_runtime.h"

#include "battle_sim/battle/actor.h"
#include "battle_sim/battle/battle_manager.h"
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
