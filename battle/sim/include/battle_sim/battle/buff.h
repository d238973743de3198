#pragma once
// Buffs as the unit steps and triggers them. The buffs' own rules (attach, stacking, actions)
// come with the buff work; the unit reads and writes only what is declared here.
#include <cstdint>
#include <string_view>

#include "battle_sim/battle/tree_agent.h"
#include "battle_sim/math/fix.h"

namespace Quarrin {

class Unit;

// What a buff's tree sees as the reason of the run.
enum class BuffStatus : int32_t {
  None = 0,
  OnAttack = 1,
  OnHit = 2,
  OwnerDie = 3,
  OnTick = 4,
  PerformerDie = 6,
  KillTarget = 7,
  NormalAttack = 8,
  OnRushHit = 9,
  ExitRush = 10,
};

class Buff : public TreeAgent {
 public:
  using TreeAgent::TreeAgent;
  std::string_view AgentType() const override { return "Buff"; }

  int32_t id = 0;  // config id
  Unit* owner = nullptr;
  Unit* performer = nullptr;
  BuffStatus status = BuffStatus::None;
  // Seconds to the next tick event, and between tick events.
  Fix interval;
  Fix intervalTime;
  // Seconds left.
  Fix time;
  Fix damage;
  Unit* attacker = nullptr;
  bool damageIsBallistic = false;
  bool isRemoving = false;
  bool isOver = false;
  bool destroyed = false;

  // One run of the buff's tree for the reason in `status`.
  virtual TreeStatus Run() { return Exec(); }
  void RunWith(BuffStatus s) {
    status = s;
    Run();
  }
  // The tick event: OnTick, then the interval starts again.
  virtual void OnInterval() {
    RunWith(BuffStatus::OnTick);
    interval = intervalTime;
  }
  virtual void Destroy() {
    destroyed = true;
    DropWorkspace();
  }
};

}  // namespace Quarrin
