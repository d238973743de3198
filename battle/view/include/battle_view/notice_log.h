#pragma once
// A stand-in for the scripts' "BattleFacade" (tests that run a battle without
// them): a facade of that name whose mediator writes down "RefreshPlunderNum" and "BattleOver",
// and a compiled "VictoryInfoMediator" that writes down its opening with the statistics.
#include <memory>
#include <string>
#include <vector>

#include "battle_sim/battle/statistics.h"

#include "core/current.h"

namespace Mevric::Patterns {
class Facade;
}

namespace battle_view {

class BattleNoticeLog {
 public:
  // Initialises the facade "BattleFacade" (it must not be initialised yet) and installs itself
  // for this thread until destroyed, when the facade goes again.
  BattleNoticeLog();
  ~BattleNoticeLog();
  BattleNoticeLog(const BattleNoticeLog&) = delete;
  BattleNoticeLog& operator=(const BattleNoticeLog&) = delete;

  // In order: "RefreshPlunderNum", "BattleOver", "VictoryInfoMediator".
  std::vector<std::string> notices;
  // What the result page received.
  std::shared_ptr<Quarrin::Statistics> statistics;
  bool resultOpened() const;
  // Forgets what was written down and closes the result page, for the next battle.
  void Clear();

 private:
  std::shared_ptr<Mevric::Patterns::Facade> m_facade;
  std::unique_ptr<Tolvane::CurrentScope<BattleNoticeLog>> m_scope;
};

}  // namespace battle_view
