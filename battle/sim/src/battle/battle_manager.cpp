/*
 * Runs one battle in fixed ticks, on a logic side (LogicUpdate) and a behaviour-tree side
 * (BehaviorUpdate). Squads sit in `actors` and may also be in a camp, wall or station list; units
 * sit in `logicUnits` for the logic side and in `units` for the tree side. Removal of squads and
 * units is queued and applied at one fixed point of an update, and what leaves is kept in
 * `removedActors` and `removedUnits` until Cleanup. Rage casts are queued for a frame number and
 * fired when `frame` reaches it. The order of steps, of list entries and of random draws shapes
 * the result, so keep all three when changing code.
 */
#include "battle_sim/battle/battle_manager.h"

#include "nearest_index.h"

#include <algorithm>

#include "battle_sim/battle/logic_main.h"
#include "battle_sim/battle/move_agent.h"
#include "battle_sim/battle/ports.h"
#include "battle/avoidance.h"
#include "battle/rage_queue.h"
#include "battle/script_calls.h"

namespace Quarrin {

// 0.033 of battle time per logic tick. The same step is added to battleTime, taken from skill and
// summon delays and handed to effects, so these clocks stay aligned.
const Fix BattleManager::INTERVAL = Fix::FromFraction(33, 1000);

namespace {

// Erases only the first match and keeps the order of the rest, which matters because the target
// searches settle ties by stored order. An item that is not in the list is ignored.
template <class List, class Item>
void RemoveFirst(List& list, const Item& item) {
  auto it = std::find(list.begin(), list.end(), item);
  if (it != list.end()) list.erase(it);
}

// Capacity for n, grown by doubling so that adding many at set-up stays linear.
template <class List>
void Room(List& list, size_t n) {
  // With capacity 8, asking for 9 reserves 16, while asking for 20 reserves 20. Nothing happens
  // when the capacity already suffices.
  if (list.capacity() < n) list.reserve(std::max(n, 2 * list.capacity()));
}

// Room, made while squads and units are added, for every one of them to be retired: deaths in
// a tick then never allocate. `live` counts those still in play; `retired` keeps the rest.
template <class List>
void RoomToRemove(List& pending, List& retired, size_t live) {
  // With 40 live and 10 retired, `pending` needs 40 places and `retired` 50. This holds as long as
  // an entry is queued for removal once.
  Room(pending, live);
  Room(retired, live + retired.size());
}

}  // namespace

// `info` is dereferenced without a check, so it must not be null; `ws` may be null. battleArea has
// to be set before collision detection and the avoidance obstacles are built from it.
BattleManager::BattleManager(std::unique_ptr<BattleInfo> info, TreeWorkspace* ws)
    : TreeAgent(ws),
      m_nearest(std::make_unique<NearestIndex>()),
      m_scriptCalls(std::make_unique<ScriptCallQueue>()),
      m_rageRequests(std::make_unique<RequestQueue<HeroUnit>>()) {
  battleInfo = std::move(info);
  BattleInfo& in = *battleInfo;
  config = in.config;
  if (in.debuger) {
    m_isLog = true;
    m_debuger = in.debuger;
  }
  battleArea = in.battleArea;
  collisionDetection = std::make_unique<UnitCollisionDetection>(this);
  collisionDetection->Init(battleArea);
  random = std::make_unique<Random>(in.randomSeed);
  // The workspace gets a plain pointer to a generator owned here, which is why Cleanup hands it
  // null before destroying the generator.
  if (ws) ws->SetRandom(random.get());
  InitRVO();
  virtualWallActor = std::make_shared<VirtualWallActor>(this, ws);
  pf = in.pf;
  h = in.h;
  remainTime = in.battleTime;
  battleType = in.battleType;
  subBattleType = in.subBattleType;
  isManualBattle = battleType == BattleType::Rpg || battleType == BattleType::RpgSiege || battleType == BattleType::RpgBoss;
  // A replayed manual battle starts with automatic casting off, and SetAutoRageSkill refuses to
  // change the flag during playback.
  if (in.isPlayBack && isManualBattle) m_IsAutoCastRageSkill = false;
}

// The body of a destructor runs before the members are destroyed, so m_nearest still exists here.
BattleManager::~BattleManager() { DetachNearest(); }

// A unit can be in several of these lists, and Cleanup as well as the destructor come here, so
// Detach can be called repeatedly for the same position and has to accept that.
void BattleManager::DetachNearest() {
  const auto detach = [this](const UnitPtr& u) {
    if (u) m_nearest->Detach(u->pos);
  };
  for (const UnitList* list : {&units, &logicUnits, &willRemoveLogicUnits, &removedUnits, &willDelete}) {
    for (const UnitPtr& u : *list) detach(u);
  }
  for (const ActorList* list : {&actors, &atkActors, &defActors, &removedActors, &willRemoveActors, &summonActors}) {
    for (const ActorPtr& a : *list) {
      if (!a) continue;
      for (const UnitPtr& u : a->units) detach(u);
    }
  }
}

void BattleManager::LogMessage(std::string_view message) const {
  if (m_isLog && m_debuger) m_debuger->Log(message);
}

// Fences the field with four rectangles, 10 deep, placed outside its edges. Needs battleArea.
void BattleManager::InitRVO() {
  heroRVO = std::make_unique<Avoidance>();
  armyRVO = std::make_unique<Avoidance>();
  const Fix x = battleArea.xMin(), y = battleArea.yMin(), xMax = battleArea.xMax(), yMax = battleArea.yMax();
  const Fix m = Fix::FromInt(10);
  const Vector2 A(x, y), B(xMax, y), C(x, yMax), D(xMax, yMax);
  // For a field with x from 0 to 100 and y from 0 to 60, the first band covers x 0 to 100 and y 60
  // to 70.
  const std::vector<std::vector<Vector2>> bands = {
      {C, Vector2(x, yMax + m), Vector2(xMax, yMax + m), D},
      {D, B, Vector2(xMax + m, y), Vector2(xMax + m, yMax)},
      {A, Vector2(x, y - m), Vector2(xMax, y - m), B},
      {C, Vector2(x - m, yMax), Vector2(x - m, y), A},
  };
  // Hero and army agents live in separate simulators, so each needs its own copy of the fence.
  for (const auto& band : bands) {
    heroRVO->AddObstacle(band);
    armyRVO->AddObstacle(band);
  }
}

// The avoidance step is two intervals, 0.066, because LogicUpdate steps each simulator only on
// every second frame. Changing one without the other would make agents move at the wrong pace.
void BattleManager::BeginBattle() {
  heroRVO->SetTimeStep(INTERVAL * 2);
  armyRVO->SetTimeStep(INTERVAL * 2);
  for (auto* list : {&atkActors, &defActors}) {
    for (const ActorPtr& a : *list) {
      if (auto* air = dynamic_cast<AirForce*>(a.get())) air->TakeOff();
    }
  }
}

// The count is taken first, so units that a passive skill appends do not run theirs in this pass.
// Indexing, unlike iterators, survives a reallocation of the list.
void BattleManager::Begin() {
  for (size_t i = 0, n = logicUnits.size(); i < n; ++i) logicUnits[i]->ExecutePassiveSkills();
}

// Runs the battle's own tree, then the squads' trees, then the units' trees. Removals asked for
// meanwhile are applied after the loop concerned, so no entry shifts under the running index.
void BattleManager::BehaviorUpdate() {
  Exec();
  // Counts are read again before every step: a tree may add squads or units.
  for (size_t i = 0; i < actors.size(); ++i) {
    // A squad's tree first reads the runtime's view of its units, found through each unit's
    // first line.
    if (i + 3 < actors.size()) actors[i + 3]->PrefetchSelf();
    if (i + 2 < actors.size()) actors[i + 2]->PrefetchList();
    if (i + 1 < actors.size()) actors[i + 1]->PrefetchTrees();
    // A copy of the pointer holds the squad through its own run, even if the tree grows `actors`
    // and its storage moves.
    ActorPtr keep = actors[i];
    keep->Exec();
  }
  if (!willRemoveActors.empty()) {
    // Copied to removedActors first, so the squads remain held for Cleanup once they have left the
    // active lists.
    removedActors.insert(removedActors.end(), willRemoveActors.begin(), willRemoveActors.end());
    for (const ActorPtr& a : willRemoveActors) DoRemoveActor(a);
    willRemoveActors.clear();
  }
  for (size_t i = 0; i < units.size(); ++i) {
    // The runtime's state is found through the unit's first line, asked for two units before.
    if (i + 4 < units.size()) units[i + 4]->PrefetchLines();
    if (i + 2 < units.size()) {
      units[i + 2]->PrefetchParts();
      units[i + 2]->PrefetchTreeState();
    }
    UnitPtr keep = units[i];
    keep->Exec();
  }
  if (!willDelete.empty()) {
    // This ends only the unit's behaviour; its place in logicUnits is given up separately, in step
    // 7 of LogicUpdate.
    for (const UnitPtr& u : willDelete) RemoveFirst(units, u);
    willDelete.clear();
  }
}

// Advances the simulation by one INTERVAL. The numbered steps depend on their order: requests come
// before the frame number rises, removals before avoidance and unit updates, and collision
// detection after the units have moved.
void BattleManager::LogicUpdate() {
  // 1. Requests from other threads, before the frame advances: they fire in this tick.
  m_rageRequests->TakeAll(m_rageScratch);
  for (HeroUnit* hero : m_rageScratch) hero->BeginRageSkill();
  m_rageScratch.clear();
  m_scriptCalls->RunAll(*this);

  // 2.
  ++frame;

  // 3. Casts due now, last queued first; casts queued meanwhile wait for the next frame.
  for (size_t k = skillCasts.size(); k-- > 0;) {
    // Taken by value, since a cast that queues another may reallocate skillCasts.
    const RageSkillCastInfo c = skillCasts[k];
    if (c.frame != frame) continue;
    if (c.hero && c.hero->IsAlive()) {
      // A replayed cast keeps the flag it was cast with: forcing it would let a replay cast
      // where its battle did not.
      const bool ignore = c.isIgnoreHaveTargets;
      // Counts attempts by living heroes, including failed ones, so the recorded indexes can have
      // gaps. A cast of a dead hero is dropped without using up an index.
      ++skillCastIndex;
      Statistics::RageSkillCastInfo record;
      record.heroID = c.hero->configID;
      record.index = skillCastIndex;
      record.frame = c.frame;
      record.isIgnoreHaveTargets = ignore;
      // Only manual battles record casts, and only those that did not fail.
      if (c.hero->BeginCastRage(ignore) != TreeStatus::Failure && isManualBattle && statistics) {
        statistics->rageSkillCastInfos.push_back(record);
      }
    }
    skillCasts.erase(skillCasts.begin() + static_cast<std::ptrdiff_t>(k));
  }

  // 4.
  battleTime = battleTime + INTERVAL;

  // 5.
  for (size_t i = 0, n = actors.size(); i < n; ++i) {
    if (i + 6 < n) actors[i + 6]->PrefetchSelf();
    if (i + 4 < n) actors[i + 4]->PrefetchList();
    if (i + 2 < n) actors[i + 2]->PrefetchUnits();
    actors[i]->UpdateInfo();
  }

  // 6. Delayed skills.
  const size_t delayCount = delaySkills.size();
  if (delayCount > 0) {
    for (size_t i = 0; i < delayCount; ++i) {
      // Held by copy because OnDelayOver may append to delaySkills; skills appended then start
      // counting down in the next tick.
      const std::shared_ptr<Skill> skill = delaySkills[i];
      skill->delayTime = skill->delayTime - INTERVAL;
      // A delay of 0.05 falls to 0.017 and then to -0.016, so it ends on the second tick. A skill
      // whose OnDelayOver does not return Success stays in the list and is asked again each tick.
      if (skill->delayTime <= Fix::Zero && skill->OnDelayOver() == TreeStatus::Success) {
        delayTimeOutSkills.push_back(skill);
      }
    }
    for (const auto& s : delayTimeOutSkills) RemoveFirst(delaySkills, s);
    delayTimeOutSkills.clear();
  }

  // 7.
  if (!willRemoveLogicUnits.empty()) {
    // Retired units stay held in removedUnits, so plain Unit pointers kept elsewhere, as in target
    // lists, still point to an object after the unit has left play.
    removedUnits.insert(removedUnits.end(), willRemoveLogicUnits.begin(), willRemoveLogicUnits.end());
    for (const UnitPtr& u : willRemoveLogicUnits) RemoveFirst(logicUnits, u);
    willRemoveLogicUnits.clear();
  }

  // 8. One simulator per tick, each with a step of two ticks.
  if (frame % 2 != 0) {
    heroRVO->DoStep();
  } else {
    armyRVO->DoStep();
  }

  // 9. Units appended while stepping wait for the next tick.
  const size_t u = logicUnits.size();
  // Large battles' units do not fit the cache: each one's lines are asked for a few units ahead.
  constexpr size_t kLinesAhead = 12;
  constexpr size_t kPartsAhead = 8;
  constexpr size_t kAgentAhead = 4;
  for (size_t i = 0; i < u; ++i) {
    const size_t have = std::min(u, logicUnits.size());
    if (i + kLinesAhead < have) logicUnits[i + kLinesAhead]->PrefetchLines();
    if (i + kPartsAhead < have) logicUnits[i + kPartsAhead]->PrefetchParts();
    if (i + kAgentAhead < have) logicUnits[i + kAgentAhead]->PrefetchAgent();
    // Keeps the unit alive during its own update, whatever that does to the list.
    UnitPtr keep = logicUnits[i];
    keep->LogicUpdate();
  }

  // 10. Effects appended while updating wait for the next tick.
  const size_t effectCount = effects.size();
  if (effectCount > 0) {
    for (size_t i = 0; i < effectCount; ++i) {
      const auto effect = effects[i];
      effect->Update(INTERVAL);
      // Finished effects are collected and removed after the loop, because RemoveEffect erases at
      // once and would shift the entries still to be visited.
      if (effect->IsComplete()) m_CompleteEffects.push_back(effect);
    }
    if (!m_CompleteEffects.empty()) {
      for (const auto& e : m_CompleteEffects) RemoveEffect(e);
      m_CompleteEffects.clear();
    }
  }

  // 11. The count of step 9, bounded by what is left of the list.
  if (checkRush) {
    // All rectangles move to the new positions before detection starts, so no unit is compared
    // with another's old place.
    for (size_t i = 0; i < u && i < logicUnits.size(); ++i) logicUnits[i]->rect.SetPos(logicUnits[i]->pos);
    collisionDetection->DetectionEnemy(logicUnits);
  }

  // 12.
  if (!summonActors.empty()) ActiveSummonActors();
}

// Counts down waiting squads and brings in those whose delay has run out. They stay in
// summonActors until the loop has ended, so that the index remains valid.
void BattleManager::ActiveSummonActors() {
  for (size_t i = 0; i < summonActors.size(); ++i) {
    const ActorPtr s = summonActors[i];
    if (!s) continue;
    s->summonDelay = s->summonDelay - INTERVAL;
    if (s->summonDelay > Fix::Zero) continue;
    s->Init(s->units, this, false);
    if (!s->isAirForce) s->InitRVO();
    for (const UnitPtr& unit : s->units) {
      unit->SetActive(true);
      // Base attributes are set before the passive skills run, so that these act on initialised
      // values.
      LogicMain::InitBaseAttribute(*unit);
      unit->ExecutePassiveSkills();
    }
    s->SetActive(true);
    AddActor(s);
    activeSummonActors.push_back(s);
    // AddActor appends, so the lists are sorted again to restore index order, on which ties in the
    // searches depend.
    SortActorsByIndex(actors);
    SortActorsByIndex(atkActors);
    SortActorsByIndex(defActors);
    // Called again although AddActor has done so, because the sorting came after that call and
    // changed the order the nearest index relies on.
    SquadsChanged();
    SortUnitsByIndex(logicUnits);
  }
  if (!activeSummonActors.empty()) {
    // One notice after all due squads have entered, so units react to the final number.
    OnArmyNumChange();
    for (const ActorPtr& a : activeSummonActors) RemoveFirst(summonActors, a);
    activeSummonActors.clear();
  }
}

void BattleManager::AddActor(const ActorPtr& actor) {
  actor->UpdateInfo();
  SquadsChanged();
  actors.push_back(actor);
  RoomToRemove(willRemoveActors, removedActors, actors.size());
  CampList(*actor).push_back(actor);
}

// The squad goes to `actors` and wallActors but not through CampList; GetAliveWallActors is what
// reads this list.
void BattleManager::AddWallActor(const ActorPtr& actor) {
  actor->UpdateInfo();
  SquadsChanged();
  actors.push_back(actor);
  RoomToRemove(willRemoveActors, removedActors, actors.size());
  wallActors.push_back(actor);
}

// Stations also stay out of CampList. The siege fallbacks search wallStationActors explicitly once
// ordinary troops give no target.
void BattleManager::AddStationActor(const ActorPtr& actor) {
  actor->UpdateInfo();
  SquadsChanged();
  actors.push_back(actor);
  RoomToRemove(willRemoveActors, removedActors, actors.size());
  wallStationActors.push_back(actor);
}

// Only `actors` receives the squad here, so it is updated each tick without being entered in a
// camp list.
void BattleManager::AddAirForceActor(const ActorPtr& actor) {
  actor->UpdateInfo();
  SquadsChanged();
  actors.push_back(actor);
  RoomToRemove(willRemoveActors, removedActors, actors.size());
}

// Only queues: the squad stays in every list until BehaviorUpdate has run all squad trees. Queue a
// squad once, since each entry is also copied to removedActors.
void BattleManager::RemoveActor(const ActorPtr& actor) { willRemoveActors.push_back(actor); }

// wallActors keeps its entry, because GetAliveWallActors filters fallen walls itself and may
// revive them.
void BattleManager::DoRemoveActor(const ActorPtr& actor) {
  SquadsChanged();
  RemoveFirst(actors, actor);
  RemoveFirst(CampList(*actor), actor);
  if (subBattleType == SubBattleType::Siege) RemoveFirst(wallStationActors, actor);
}

// Enters the unit for tree runs in BehaviorUpdate; AddLogicUnit is the separate entry for movement
// and logic.
void BattleManager::AddUnit(const UnitPtr& unit) {
  units.push_back(unit);
  Room(willDelete, units.size());
}
void BattleManager::RemoveUnit(const UnitPtr& unit) { willDelete.push_back(unit); }
void BattleManager::AddLogicUnit(const UnitPtr& unit) {
  logicUnits.push_back(unit);
  RoomToRemove(willRemoveLogicUnits, removedUnits, logicUnits.size());
  // Every unit may start its behaviour later, in a tick (a squad's first engagement).
  Room(units, logicUnits.size());
  Room(willDelete, logicUnits.size());
}

// Leaving the list waits for the next step 7, but with `removeAgent` the blocked position and
// avoidance agent go at once, so others can move through the place already.
void BattleManager::RemoveLogicUnit(const UnitPtr& unit, bool removeAgent) {
  willRemoveLogicUnits.push_back(unit);
  if (!removeAgent) return;
  unit->RemoveBlockPos();
  // An agent number only has meaning in its own simulator, so this choice must match the one the
  // agent was added to.
  const bool hero = unit->leader && unit->leader->isHero;
  Avoidance* sim = hero ? heroRVO.get() : armyRVO.get();
  if (sim && unit->mover) sim->RemoveAgent(unit->mover->agentNo());
}

void BattleManager::AddEffect(const std::shared_ptr<BattleEffect>& effect) { effects.push_back(effect); }
void BattleManager::RemoveEffect(const std::shared_ptr<BattleEffect>& effect) { RemoveFirst(effects, effect); }
void BattleManager::AddDelaySkill(const std::shared_ptr<Skill>& skill) { delaySkills.push_back(skill); }
void BattleManager::AddSummonActor(const ActorPtr& actor) { summonActors.push_back(actor); }

void BattleManager::ClearRVO() {
  if (heroRVO) heroRVO->Clear();
  if (armyRVO) armyRVO->Clear();
  rvoID = 0;
}

// Living units of the opposing camp react first, then living units of all squads hear of the
// changed number. The callbacks must not add to or remove from the `units` list of the squad being
// walked, as that would invalidate the iterator.
void BattleManager::ArmyDie(Actor& actor) {
  const ActorList& others = actor.camp == Camp::Defender ? atkActors : defActors;
  for (size_t i = 0; i < others.size(); ++i) {
    const ActorPtr squad = others[i];
    for (const UnitPtr& u : squad->units) {
      if (u->IsAlive()) u->ExecuteEnemyArmyDieSkill();
    }
  }
  OnArmyNumChange();
}

void BattleManager::OnArmyNumChange() {
  for (size_t i = 0; i < actors.size(); ++i) {
    const ActorPtr squad = actors[i];
    for (const UnitPtr& u : squad->units) {
      if (u->IsAlive()) u->OnArmyNumChange();
    }
  }
}

// Gather and Siege count whatever the subtype; arena and city fights count only with their player
// subtype.
bool BattleManager::IsPVP() const {
  switch (battleType) {
    case BattleType::Gather:
    case BattleType::Siege:
      return true;
    case BattleType::ArenaBattle:
      return subBattleType == SubBattleType::PVP_Player;
    case BattleType::FightCitySmall:
    case BattleType::FightCityMedium:
    case BattleType::FightCityGiant:
      return subBattleType == SubBattleType::FightCity_Player;
    default:
      return false;
  }
}

void BattleManager::SetAutoRageSkill(bool on) {
  if (battleInfo && battleInfo->isPlayBack) return;
  // Relaxed order is enough because no other data is published along with this flag.
  m_IsAutoCastRageSkill.store(on, std::memory_order_relaxed);
}

// Queues for the next frame: called at frame 41, the cast is stored for 42, and the next
// LogicUpdate raises `frame` to 42 and fires it. A replay of a manual battle ignores the call.
void BattleManager::BeginRageSkill(HeroUnit& hero) {
  if (isManualBattle && battleInfo && battleInfo->isPlayBack) return;
  if (!hero.IsAlive()) return;
  RageSkillCastInfo cast;
  cast.hero = &hero;
  cast.frame = frame + 1;
  // True only in a manual battle with automatic casting off.
  cast.isIgnoreHaveTargets = isManualBattle ? !isAutoCastRageSkill() : false;
  skillCasts.push_back(cast);
}

// Just queues a plain pointer, so the hero must still exist when the next LogicUpdate takes it.
void BattleManager::RequestRageSkill(HeroUnit& hero) { m_rageRequests->Push(&hero); }

// The frame must still lie ahead: casts are matched by equality, so one for a frame already passed
// would never fire.
void BattleManager::AddSkillCastInfo(const RageSkillCastInfo& cast) { skillCasts.push_back(cast); }

// Keeps x and places y at 70% of the half height from the centre: with a half height of 20 around
// y = 0, the player side gets 14 and the other side -14.
Vector2 BattleManager::GetRushPos(Vector2 point, bool isPlayer) const {
  const Fix half = battleArea.halfHeight;
  const Fix d = half - half * Fix::FromFraction(3, 10);
  const Fix cy = battleArea.center().y;
  return Vector2(point.x, isPlayer ? cy + d : cy - d);
}

// Does nothing without a workspace. DropWorkspace comes last because the steps before it still use
// the workspace.
void BattleManager::Cleanup() {
  if (!workspace()) return;
  // Must come before the lists are emptied, since it finds the units through them.
  DetachNearest();
  SquadsChanged();
  m_debuger = nullptr;
  m_isLog = false;
  pf = nullptr;
  gameOver = nullptr;
  effectObjectFactory = nullptr;
  armyFactory = nullptr;
  // A unit is often in both units and logicUnits, so its Cleanup can run more than once.
  for (auto* list : {&units, &logicUnits, &willRemoveLogicUnits}) {
    for (const UnitPtr& u : *list) {
      if (u) u->Cleanup();
    }
    list->clear();
  }
  for (const ActorPtr& a : willRemoveActors) {
    if (a) a->Destory();
  }
  willRemoveActors.clear();
  delaySkills.clear();
  delayTimeOutSkills.clear();
  if (workspace()) workspace()->SetRandom(nullptr);
  random.reset();
  for (auto* list : {&summonActors, &activeSummonActors, &wallActors, &wallStationActors}) {
    for (const ActorPtr& a : *list) {
      if (a) a->Destory();
    }
    list->clear();
  }
  for (const ActorPtr& a : removedActors) {
    if (a) a->Destory();
  }
  removedActors.clear();
  for (const UnitPtr& u : removedUnits) {
    if (u) u->Cleanup();
  }
  // No Cleanup is needed for these: queued units leave `units` only in BehaviorUpdate, so they
  // were handled with that list.
  willDelete.clear();
  removedUnits.clear();
  if (virtualWallActor) virtualWallActor->Destory();
  virtualWallActor.reset();
  collisionDetection.reset();
  soundPlayer = nullptr;
  statistics.reset();
  if (battleInfo) battleInfo->Clear();
  battleInfo.reset();
  ClearRVO();
  heroRVO.reset();
  armyRVO.reset();
  effects.clear();
  DropWorkspace();
}

}  // namespace Quarrin
