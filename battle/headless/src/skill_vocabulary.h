#pragma once
// The skill's members as tree files see them: the eight fields and the tree actions of
// Quarrin::Skill, with the enumerations their arguments use.
#include "battle_sim/battle/skill.h"
#include "platform_bt/bt.h"

namespace battle_headless {

// The runtime agent standing for a skill.
class SkillProxy : public bt::Agent {
 public:
  SkillProxy(bt::Workspace* ws, Quarrin::Skill& target) : bt::Agent(ws), sim(target) {}
  Quarrin::Skill& sim;
};

void RegisterSkillVocabulary(bt::Registry& reg);

}  // namespace battle_headless
