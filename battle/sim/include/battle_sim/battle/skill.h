#pragma once
// Skills and simulated effects as the manager steps them: delayed skills count their delay
// down, effects update and complete. Their own rules come with the skill and effect work.
#include <string_view>

#include "battle_sim/battle/tree_agent.h"
#include "battle_sim/math/fix.h"

namespace Quarrin {

class Unit;

class Skill : public TreeAgent {
 public:
  using TreeAgent::TreeAgent;
  std::string_view AgentType() const override { return "Skill"; }

  Unit* performer = nullptr;
  // Seconds left before the skill's tree runs again.
  Fix delayTime;

  // Runs the skill's tree once its delay is over.
  virtual TreeStatus OnDelayOver() { return Exec(); }
};

class BattleEffect {
 public:
  virtual ~BattleEffect() = default;
  virtual void Update(Fix deltaTime) { (void)deltaTime; }
  virtual bool IsComplete() const { return complete; }
  bool complete = false;
};

}  // namespace Quarrin
