#pragma once
// The skill's members as tree files see them: the eight fields and the tree actions of
// Quarrin::Skill, with the enumerations their arguments use.
#include "battle_sim/battle/skill.h"
#include "battle_sim/battle/tree_agent.h"
#include "platform_bt/bt.h"

namespace battle_headless {

// A runtime agent is also the tree state its battle agent owns: a run, or a list view naming
// the agent, gets from the battle agent to its runtime agent with no further pointer to load
// (a large battle's agents do not fit the cache).
class ProxyState : public Quarrin::TreeState, public bt::Agent {
 public:
  explicit ProxyState(bt::Workspace* ws) : bt::Agent(ws) {}
  // Before each run of the tree: a manager or squad refreshes the lists of agents its tree
  // reads; buffs and units, most of the runs, show none. Found through the object's first
  // line, which the run reads anyway.
  virtual void BeforeRun() {}
};

// The runtime agent standing for a skill.
class SkillProxy : public ProxyState {
 public:
  SkillProxy(bt::Workspace* ws, Quarrin::Skill& target) : ProxyState(ws), sim(target) {}
  Quarrin::Skill& sim;
};

void RegisterSkillVocabulary(bt::Registry& reg);

}  // namespace battle_headless
