#pragma once
// Quarrin::BattleManager: the root of one running battle. Built by LogicMain::BeginBattle,
// stepped on the battle thread by a driver (Begin once, then BehaviorUpdate before logic
// frames 1, 6, 11 ... and LogicUpdate every tick), cleaned up on the main thread after the
// battle thread has ended. Every list is walked by index in stored order; that order is part
// of the result.
#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string_view>
#include <vector>

#include "battle_sim/battle/actor.h"
#include "battle_sim/battle/battle_config.h"
#include "battle_sim/battle/collision_detection.h"
#include "battle_sim/battle/enums.h"
#include "battle_sim/battle/records.h"
#include "battle_sim/battle/skill.h"
#include "battle_sim/battle/statistics.h"
#include "battle_sim/battle/tree_agent.h"
#include "battle_sim/battle/unit.h"
#include "battle_sim/math/fix.h"
#include "battle_sim/math/random.h"
#include "battle_sim/math/rect.h"
#include "battle_sim/math/vector2.h"

namespace Quarrin {

class Avoidance;
class BattleManager;
class IArmyFactory;
class IDebuger;
class IEffectObjectFactory;
class IPathFinder;
class ISoundPlayer;
class NearestIndex;
class ScriptCallQueue;
template <class T>
class RequestQueue;

class BattleManager : public TreeAgent {
  // First, so that it goes last: units report their moves to it until they are gone.
  std::unique_ptr<NearestIndex> m_nearest;
  uint64_t m_squadVersion = 0;

 public:
  static const Fix INTERVAL;  // FromFraction(33, 1000), raw 135

  BattleManager(std::unique_ptr<BattleInfo> info, TreeWorkspace* workspace);
  ~BattleManager() override;
  std::string_view AgentType() const override { return "BattleManager"; }

  // The battle's debug log: passes the text to its sink when it has one. Units, skills and
  // buffs log through their own battle, so battles side by side never see each other's lines.
  void LogMessage(std::string_view message) const;
  bool isLog() const { return m_isLog; }
  IDebuger* debuger() const { return m_debuger; }

  void InitRVO();
  void BeginBattle();
  void Begin();
  void BehaviorUpdate();
  void LogicUpdate();

  void AddActor(const ActorPtr& actor);
  void AddWallActor(const ActorPtr& actor);
  void AddStationActor(const ActorPtr& actor);
  void AddAirForceActor(const ActorPtr& actor);
  void RemoveActor(const ActorPtr& actor);
  void DoRemoveActor(const ActorPtr& actor);
  void AddUnit(const UnitPtr& unit);
  void RemoveUnit(const UnitPtr& unit);
  void AddLogicUnit(const UnitPtr& unit);
  void RemoveLogicUnit(const UnitPtr& unit, bool removeAgent);
  void AddEffect(const std::shared_ptr<BattleEffect>& effect);
  void RemoveEffect(const std::shared_ptr<BattleEffect>& effect);
  void AddDelaySkill(const std::shared_ptr<Skill>& skill);
  void AddSummonActor(const ActorPtr& actor);
  void ClearRVO();
  void ArmyDie(Actor& actor);
  void OnArmyNumChange();
  void OnUnitDie(Unit&) {}
  void Clear() {}

  bool IsPVP() const;
  bool IsManualBattle() const { return isManualBattle; }
  bool isAutoCastRageSkill() const { return m_IsAutoCastRageSkill.load(std::memory_order_relaxed); }
  // Main thread; ignored in replays.
  void SetAutoRageSkill(bool on);
  // Battle thread: queues a rage cast for the next frame.
  void BeginRageSkill(HeroUnit& hero);
  // Any thread: the hero's request is carried out at the start of the next tick.
  void RequestRageSkill(HeroUnit& hero);
  void AddSkillCastInfo(const RageSkillCastInfo& cast);

  TreeStatus IsGameOver();
  void NotifyResult();
  void IsPlunderOver();
  Vector2 GetRushPos(Vector2 point, bool isPlayer) const;

  // ---- battle-wide target queries (battle thread; first of equals wins) ----
  using TargetList = std::vector<Unit*>;
  const ActorList& GetActorsByCamp(Camp camp) const { return camp == Camp::Defender ? defActors : atkActors; }
  const ActorList& GetEnemyActors(Camp camp) const { return camp == Camp::Defender ? atkActors : defActors; }
  static void FindActorsUnitsInRange(const ActorList& list, Fix range, Vector2 point, TargetList& targets);
  void FindTargetsByRange(Camp camp, Vector2 point, Fix range, TargetList& targets) const;
  // Stops as soon as the list holds n entries (entries from before the call count).
  void FindSecondaryTargetsByRange(Fix range, TargetList& targets, const Unit& mainTarget, int32_t n) const;
  // The nearest squad of the list to `from` (centres) that is alive and can fight; air squads
  // and all-flying squads only with findAir.
  Actor* FindNearestActor(const Actor& from, const ActorList& list, bool findAir) const;
  Actor* FindNearestEnemy(const Actor& actor);
  Actor* FindNearest3Column(const Actor& actor) const;
  Actor* FindSameColumnEnemy(const Actor& actor) const;
  Unit* GetNearestSingleTarget(const Unit& from, const ActorList& list) const;
  // The same answer by a walk over every unit of the list (what the index must match).
  Unit* ScanNearestSingleTarget(const Unit& from, const ActorList& list) const;
  // A squad list or a squad's units changed: the nearest-unit index is built again.
  void SquadsChanged() { ++m_squadVersion; }
  // A unit left its squad; the squads' order and the other units' stay as they were.
  void SquadUnitLeft(Unit& unit);
  // How many nearest-unit queries the index answered itself.
  uint64_t NearestIndexAnswers() const;
  Unit* FindSingeTarget(Unit& from);
  Unit* FindATargetInAtkRangeByArmyType(ArmyType armyType, const Unit& from, Fix range) const;
  Unit* FindTagetByType(ArmyType armyType, const Unit& from) const;
  Unit* FindMaximumGroup(Camp camp) const;
  Unit* FindMaximumGroup(Camp camp, ArmyType armyType) const;
  Unit* FindHpLowestHero(Camp camp) const;
  Unit* FindHeroByTypePriority(const std::vector<int32_t>& heroTypes, Unit& from);
  ActorList FindActorsByPhyle(Camp camp, int32_t phyle) const;
  // The walls still standing (reused list); in a Siege battle with none left every wall gets
  // its second life and the full list is returned.
  const ActorList& GetAliveWallActors();
  static Actor* GetMinAttackerWall(const ActorList& list);
  bool HasAirforce(Camp camp) const;
  static int32_t SortActorsByUnitNum(const Actor& a, const Actor& b);
  // Reorders logicUnits in place when 1 < n < count: battle thread only.
  void FindRandomTargets(TargetList& targets, int32_t n);
  void RandomSortUnits(UnitList& list);

  // Scripts on other threads reach a running battle only through this queue, which the
  // battle thread runs at the start of the next tick.
  std::future<Unit*> RequestMaximumGroup(Camp camp);
  std::future<Unit*> RequestHeroByTypePriority(std::vector<int32_t> heroTypes, Unit* from);

  // Main thread, after the battle thread has ended; a second call does nothing.
  void Cleanup();
  bool IsCleanedUp() const { return workspace() == nullptr; }

  BattleResult result = BattleResult::Lose;
  IPathFinder* pf = nullptr;
  int32_t h = 0;
  IEffectObjectFactory* effectObjectFactory = nullptr;
  IArmyFactory* armyFactory = nullptr;
  Fix battleTime;
  UnitList units;
  UnitList logicUnits;
  ActorList willRemoveActors;
  UnitList willRemoveLogicUnits;
  ActorList removedActors;
  UnitList removedUnits;
  std::function<void(Statistics&)> gameOver;
  std::vector<std::shared_ptr<Skill>> delaySkills;
  std::vector<std::shared_ptr<Skill>> delayTimeOutSkills;
  std::unique_ptr<Random> random;
  ActorList summonActors;
  ActorList activeSummonActors;
  bool checkRush = true;
  std::unique_ptr<UnitCollisionDetection> collisionDetection;
  Rect battleArea;
  BattleType battleType = BattleType::Rpg;
  SubBattleType subBattleType = SubBattleType::Normal;
  bool isPlunderOver = false;
  ISoundPlayer* soundPlayer = nullptr;
  ActorList wallActors;
  ActorList wallStationActors;
  std::shared_ptr<VirtualWallActor> virtualWallActor;
  BattlePhase phase = BattlePhase::LandBattle;
  Fix remainTime;
  std::function<void(int32_t)> timeUpdate;
  std::shared_ptr<Statistics> statistics;
  std::shared_ptr<BattleInfo> battleInfo;
  int32_t unitIndex = 50000;
  int32_t actorIndex = 90000;
  std::unique_ptr<Avoidance> heroRVO;
  std::unique_ptr<Avoidance> armyRVO;
  int32_t rvoID = 0;
  std::vector<std::shared_ptr<BattleEffect>> effects;
  bool isGameOver = false;
  std::vector<RageSkillCastInfo> skillCasts;
  int32_t skillCastIndex = 0;
  bool isManualBattle = false;
  std::vector<std::shared_ptr<BattleEffect>> m_CompleteEffects;
  UnitList willDelete;
  int32_t frame = 0;
  ActorList m_AliveWallActors;
  ActorList actors;
  ActorList atkActors;
  ActorList defActors;
  // What this battle reads besides its set-up (from its BattleInfo): its tables, the damage
  // rule's defence parameter, the area maker and the property getter.
  BattleConfig config;
  // Siege walls: the running index of wall sub-units, and this battle's plunder factors.
  int32_t virtualIndex = 0;
  Fix wallDamageFactor1;
  Fix wallDamageFactor2;

 private:
  // Units that outlive the battle no longer report to its index.
  void DetachNearest();
  void ActiveSummonActors();
  void SortLists();
  ActorList& CampList(const Actor& actor) { return actor.camp == Camp::Defender ? defActors : atkActors; }

  // The queues other threads post to; the battle thread drains them before each tick.
  std::unique_ptr<ScriptCallQueue> m_scriptCalls;
  std::unique_ptr<RequestQueue<HeroUnit>> m_rageRequests;
  std::atomic<bool> m_IsAutoCastRageSkill{true};
  bool m_isLog = false;
  IDebuger* m_debuger = nullptr;
  std::vector<HeroUnit*> m_rageScratch;
  bool m_resultDelivered = false;
};

}  // namespace Quarrin
