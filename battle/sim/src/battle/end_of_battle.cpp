/*
 * Decides on each check whether the battle has ended and with which result, then delivers that
 * result once. IsGameOver reports the time left, applies the siege, elimination or boss rules
 * while at least a whole second remains, and settles by battle type after that. NotifyResult
 * copies the result into the statistics before handing them to the callback.
 */
#include "battle_sim/battle/battle_manager.h"
#include "battle/helper.h"

namespace Quarrin {

namespace {

bool AllDiedOff(const ActorList& list) {
  for (const ActorPtr& a : list) {
    if (!a->IsDieOff()) return false;
  }
  return true;
}

}  // namespace

TreeStatus BattleManager::IsGameOver() {
  if (isGameOver) return TreeStatus::Success;
  const Fix left = remainTime - battleTime;
  // The shift rounds down, so 0.9 seconds left gives 0 and already takes the time-out path below.
  const auto secs = static_cast<int32_t>(left.RawValue() >> Fix::SHIFT_BITS);
  if (timeUpdate) timeUpdate(secs);
  if (statistics) statistics->battleTime = battleTime;
  // The statistics test matters: the helper answers true without statistics, while here their
  // absence must count as Lose.
  const auto bossRule = [&] {
    return statistics && Helper::IsMainCityBossBattleWin(*this) ? BattleResult::Win : BattleResult::Lose;
  };

  if (secs >= 1) {
    if (subBattleType == SubBattleType::Siege && battleType == BattleType::Siege) {
      if (defActors.empty() && wallStationActors.empty()) {
        IsPlunderOver();
        GetAliveWallActors();  // may give the walls their second life
        size_t down = 0;
        for (const ActorPtr& w : wallActors) {
          if (!w->units.empty() && w->units.front()->hp < 1) ++down;
        }
        // With no wall squads both counts are 0, so the plunder alone decides.
        if (down == wallActors.size() && isPlunderOver) {
          result = BattleResult::Win;
          return TreeStatus::Success;
        }
      }
      return atkActors.empty() ? TreeStatus::Success : TreeStatus::Running;
    }
    if (subBattleType == SubBattleType::Siege) {
      if (atkActors.empty()) return TreeStatus::Success;
      if (!GetAliveWallActors().empty() || !wallStationActors.empty()) return TreeStatus::Running;
    }
    if (!atkActors.empty() && !defActors.empty()) return TreeStatus::Running;
    if (!summonActors.empty()) return TreeStatus::Running;
    // Tested without regard to the attackers, so both sides being empty is still a Win unless the
    // boss rule overrides it.
    if (defActors.empty()) result = BattleResult::Win;
    if (battleType == BattleType::MainCityBoss) result = bossRule();
    return TreeStatus::Success;
  }

  if (battleType == BattleType::Siege) {
    result = AllDiedOff(defActors) && AllDiedOff(wallStationActors) ? BattleResult::Win : BattleResult::Timeout;
  } else if (battleType == BattleType::MainCityBoss) {
    result = bossRule();
  } else {
    result = BattleResult::Timeout;
  }
  return TreeStatus::Success;
}

void BattleManager::NotifyResult() {
  // The tree stops with the agent; the flag also keeps a direct second call from delivering.
  SetActive(false);
  if (m_resultDelivered) return;
  m_resultDelivered = true;
  if (statistics) {
    statistics->result = result;
    if (gameOver) gameOver(*statistics);
  }
  ClearRVO();
}

void BattleManager::IsPlunderOver() {
  // Once true the flag stays true, and later calls skip the comparison.
  if (isPlunderOver || !statistics || !battleInfo) return;
  const Statistics& s = *statistics;
  const BattleInfo& i = *battleInfo;
  isPlunderOver = s.plunderSliver == i.maxSliverPlunder && s.plunderWood == i.maxWoodPlunder &&
                  s.plunderFood == i.maxFoodPlunder && s.plunderIron == i.maxIronMinePlunder &&
                  s.plunderCrystal == i.maxCrystalPlunder && s.plunderDragonCrystal == i.maxDragonCrystalPlunder;
}

}  // namespace Quarrin
