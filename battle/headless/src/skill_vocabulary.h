#pragma once
// The skill's members as tree files see them: the eight fields and the tree actions of
// Quarrin::Skill, with the enumerations their arguments use.
#include <cstddef>
#include <memory>

#include "battle_sim/battle/skill.h"
#include "battle_sim/battle/tree_agent.h"
#include "battle_sim/battle/unit_slab.h"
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

  // The states of a battle's units and skills come from its store, side by side in the order
  // made (a tree pass walks the units in that order), each holding the store until it goes;
  // with a null store, and with a plain new, from the heap.
  static void* operator new(size_t bytes, const std::shared_ptr<Quarrin::UnitSlab>& store);
  static void* operator new(size_t bytes);
  static void operator delete(void* state, const std::shared_ptr<Quarrin::UnitSlab>& store) noexcept;
  static void operator delete(void* state) noexcept;
};

// The runtime agent standing for a skill.
class SkillProxy : public ProxyState {
 public:
  SkillProxy(bt::Workspace* ws, Quarrin::Skill& target) : ProxyState(ws), sim(target) {}
  Quarrin::Skill& sim;
};

void RegisterSkillVocabulary(bt::Registry& reg);

}  // namespace battle_headless
