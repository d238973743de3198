// Quarrin::Unit: life, hit points, damage, death, triggers, rage, skill slots and buff lists.
// Movement, rush and knocks are in unit_movement.cpp.
#include "battle_sim/battle/unit.h"

#include <algorithm>
#include <new>
#include <string>

#include "battle_sim/battle/actor.h"
#include "battle_sim/battle/battle_manager.h"
#include "battle_sim/battle/buff_logic.h"
#include "battle/helper.h"
#include "battle_sim/prefetch.h"
#include "battle_sim/battle/move_agent.h"
#include "battle_sim/battle/ports.h"

namespace Quarrin {

// Built from whole-number fractions (0.6 and 0.2), so no floating-point value enters the
// fixed-point arithmetic.
const Fix Unit::LAND_HEIGHT = Fix::FromFraction(6, 10);
const Fix Unit::decay = Fix::FromFraction(2, 10);

namespace {

// Sums of hit points and damage wrap like the rest of the battle's arithmetic instead of
// overflowing (which C++ leaves undefined).
int32_t WrapAdd(int32_t a, int64_t b) {
  // Unsigned addition works modulo 2^32: 2147483647 + 1 gives -2147483648. The 64-bit second
  // operand lets callers negate the smallest int32_t without overflow.
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(static_cast<uint64_t>(b)));
}

template <class List>
void RunBuffs(const List& list, BuffStatus status) {
  // The size is read again on each pass and no iterator is held, because a buff that runs may
  // change the list.
  for (size_t i = 0; i < list.size(); ++i) {
    Buff* b = list[i];
    if (b) b->RunWith(status);
  }
}

// Keeps the order of the rest and does nothing if the item is absent. When AddSkill gets the same
// skill twice for one slot, the older entry goes and the new one at the end stays.
template <class T>
void EraseFirst(std::vector<T>& list, const T& item) {
  auto it = std::find(list.begin(), list.end(), item);
  if (it != list.end()) list.erase(it);
}

// The names follow the enum's numeric order, so both must change together. A value outside the
// table gives an empty view.
std::string_view UnitTypeName(UnitType t) {
  static constexpr std::string_view names[] = {"Small", "Middle", "Big", "Huge", "Hero", "Boss", "Wall", "Turret"};
  const auto i = static_cast<int32_t>(t);
  return i >= 0 && i < 8 ? names[i] : std::string_view{};
}

std::string_view PhyleName(int32_t p) {
  static constexpr std::string_view names[] = {"ALL", "Human", "Dwarves", "Elf", "Barbarian", "Undead", "Boss"};
  return p >= 0 && p < 7 ? names[p] : std::string_view{};
}

}  // namespace

Unit::Unit(TreeWorkspace* ws)
    : TreeAgent(ws),
      attribute(&m_attributeBody),
      path(std::make_unique<std::array<double, PATH_LEN>>()),
      skills(std::make_unique<std::vector<Skill*>>()) {
  path->fill(0);
  // The attribute block lives inside the unit. The pointer becomes null only in Cleanup in this
  // code, and LogicUpdate, Die and the skill triggers test it for that reason.
  attribute->unit = this;
}

// The agent goes while the storage it lives in is still whole.
Unit::~Unit() { mover.reset(); }

template <class Agent>
void Unit::PlaceMover() {
  // The agent is built inside the unit, not on the heap, so an agent class that outgrows the
  // buffer must stop the build. The deleter of mover must end the object without freeing memory.
  static_assert(sizeof(Agent) <= sizeof(m_moverBody) && alignof(Agent) <= 8);
  // The old agent ends before the new one takes its storage.
  mover.reset();
  mover.reset(new (m_moverBody) Agent());
  // Init comes after mover is set, so the unit already points to its new agent while the agent
  // starts up.
  mover->Init(this);
}

void Unit::Report(std::string_view message) const {
  if (manager) manager->LogMessage(message);
}

// ---- joining the battle ----

void Unit::InitMover() { PlaceMover<UnitMoveAgent>(); }

void AirForceUnit::InitMover() { PlaceMover<AirForceUnitMoveAgent>(); }

// Call this after the skills have been added: only those present now receive the manager, and
// AddSkill does not pass it on. Each call also replaces the movement agent with a new one.
void Unit::SetManager(BattleManager* battle) {
  manager = battle;
  InitMover();
  for (Skill* s : {normalAttack, rageSkill, enterSkill, hitSkill, enemyArmyDieSkill, armyNumChangeSkill, rushSkill,
                   beKonckSkill, specialSkill, killTargetSkill, enemyHeroDieSkill, selfDieSkill, beginRushSkill}) {
    if (s) s->manager = battle;
  }
  if (passiveSkills) {
    for (Skill* s : *passiveSkills) s->manager = battle;
  }
  // Their trees are not run again when their cast delay ends.
  for (Skill* s : {normalAttack, rageSkill, enterSkill, rushSkill, specialSkill}) {
    if (s) s->needExecuteWhenDelayOver = false;
  }
}

// ---- per tick ----

void Unit::PrefetchLines() const {
  // The lines of the hot block (see the header), and the one with the shared count and vtable.
  Prefetch(this);
  Prefetch(&pos);
  Prefetch(&mover);
  Prefetch(&allBuffs);
}

void Unit::PrefetchParts() const {
  // In the unit's own storage: no pointer to load first.
  Prefetch(m_moverBody);
  // Fetches the line with canMove, one of the flags LogicUpdate branches on.
  Prefetch(&m_attributeBody.canMove);
}

void Unit::PrefetchAgent() const {
  // This has to load the mover pointer itself, so it helps most when PrefetchLines has already
  // brought that line in.
  if (mover) mover->PrefetchUpdate();
}

void Unit::LogicUpdate() {
  if (!attribute) return;
  // A climbing or diving unit returns before the agent's update and the buff pass below. A unit
  // that is taking off but cannot move matches neither branch, so its buffs still run down while
  // it is held.
  if (attribute->isTakeoff && attribute->canMove) {
    ClimbStep();
    return;
  }
  if (!attribute->isTakeoff && attribute->isDive) {
    DiveStep();
    return;
  }
  if (mover) mover->Update();
  OnInterval();
}

void Unit::OnInterval() {
  // The agent's update just before may have killed the unit, and a dead unit's buffs no longer
  // tick.
  if (isAlive) Buffinterval();
}

void Unit::Buffinterval() {
  // 1. Tick buffs, last first; a tick that kills the owner ends the loop.
  for (size_t i = tickTriggerBuffs.size(); i-- > 0;) {
    // A tick may remove several buffs. If 5 shrink to 2 while i is 4, then 3 and 2 are skipped and
    // the loop goes on at 1.
    if (i >= tickTriggerBuffs.size()) continue;
    Buff* b = tickTriggerBuffs[i];
    b->interval = b->interval - BattleManager::INTERVAL;
    if (b->interval <= Fix::Zero) b->OnInterval();
    if (!isAlive) break;
  }
  // 2. Durations.
  for (size_t i = 0, n = allBuffs.size(); i < n && i < allBuffs.size(); ++i) {
    const std::shared_ptr<Buff>& b = allBuffs[i];
    // This runs even if a tick has just killed the owner. A buff attached during step 1 already
    // loses one interval here.
    b->time = b->time - BattleManager::INTERVAL;
    if (b->time <= Fix::Zero) m_RemoveBuffs.push_back(b);
  }
  // 3. Removals; the list keeps each buff alive until every removal of this tick is done.
  if (!m_RemoveBuffs.empty()) {
    for (size_t i = 0, n = m_RemoveBuffs.size(); i < n; ++i) RemoveBuff(m_RemoveBuffs[i].get());
    m_RemoveBuffs.clear();
  }
}

// Puts off the removal to the end of the next buff pass, so a caller may be in the middle of a
// trigger list. A buff already queued, or not on this unit, is ignored, and the queue shares
// ownership until the pass is done.
void Unit::WillRemoveBuff(Buff* buff) {
  for (const auto& queued : m_RemoveBuffs) {
    if (queued.get() == buff) return;
  }
  for (const auto& b : allBuffs) {
    if (b.get() == buff) {
      m_RemoveBuffs.push_back(b);
      return;
    }
  }
}

bool Unit::HasBuff(int32_t buffID) const {
  // A buff queued for removal still counts until the removal has been run.
  return std::any_of(allBuffs.begin(), allBuffs.end(), [&](const auto& b) { return b->id == buffID; });
}

void Unit::AttachBuff(std::shared_ptr<Buff> buff, int32_t triggerType) {
  if (!buff) return;
  // Taken before the move below empties the pointer. Only allBuffs owns the buff; the trigger
  // lists hold raw pointers, so a removed buff must leave both. The same kind of buff may be
  // attached more than once, as nothing here looks for duplicates.
  Buff* raw = buff.get();
  buff->owner = this;
  allBuffs.push_back(std::move(buff));
  switch (triggerType) {
    case 1: attackTriggerBuffs.push_back(raw); break;
    case 2: hitTriggerBuffs.push_back(raw); break;
    case 3: dieTriggerBuffs.push_back(raw); break;
    case 4: tickTriggerBuffs.push_back(raw); break;
    // Goes on the list of the unit that cast the buff, not of its owner: Die walks that list when
    // the caster falls. Without a performer the buff just runs out its time.
    case 6:
      if (raw->performer) raw->performer->performerDieTriggerBuffs.push_back(raw);
      break;
    case 7: killTargetTriggerBuffs.push_back(raw); break;
    case 8: normalAtkTriggerBuffs.push_back(raw); break;
    case 9: onRushHitTriggerBuffs.push_back(raw); break;
    case 10: exitRushTriggerBuffs.push_back(raw); break;
    // Other trigger types are held in allBuffs alone and simply last for their duration.
    default: break;
  }
}

void Unit::RemoveBuff(Buff* buff) { BuffLogic::RemoveBuffFromUnit(this, buff); }

// ---- hit points, damage, death ----

void Unit::AddHp(int32_t value, Unit* performer) {
  // A negative value drains. With baseHp 1000, 950 + 100 is cut to 1000; 30 - 50 gives -20, which
  // becomes 0 and leads to Die. Unlike Hurt, this ignores invincible and runs no attack triggers.
  hp = WrapAdd(hp, value);
  if (hp > attribute->baseHp) {
    hp = attribute->baseHp;
  } else if (hp < 1) {
    hp = 0;
    Die(performer);
  }
  if (value < 0 && performer) {
    // Damage is credited to the squad's line; a unit without a squad falls back on its own.
    Statistics::GroupInfo* line = performer->leader ? performer->leader->info : performer->info;
    if (!line) {
      Report("AddHp: the performer's squad has no statistics line; the drain is not credited");
      return;
    }
    // The whole amount asked for is credited, also when less was left.
    line->damage = WrapAdd(line->damage, -static_cast<int64_t>(value));
  }
}

// On return damage holds what was really taken: a hit of 50 on 30 hit points gives back 30, and 30
// is credited. For an invincible unit it is left unchanged.
void Unit::Hurt(int32_t& damage, Unit* attacker, Skill* skill) {
  if (invincible) return;
  if (attacker) {
    // The attacker's triggers run before the hit points drop and see the full damage, not yet cut
    // to what is left. They get a copy, so they cannot change the amount through it.
    attacker->AttackAction(this, damage);
    if (skill && skill->skillType == SkillType::NormalAttack) attacker->NormalAttackAction(this, damage);
  } else {
    Report("Hurt: no attacker; the damage is taken without attack triggers or credit");
  }
  if (damage >= hp) {
    damage = hp;
    hp = 0;
  } else {
    hp = WrapAdd(hp, -static_cast<int64_t>(damage));
  }
  if (attacker) {
    Statistics::GroupInfo* line = attacker->leader ? attacker->leader->info : attacker->info;
    if (line) {
      line->damage = WrapAdd(line->damage, damage);
    } else {
      Report("Hurt: the attacker's squad has no statistics line; the damage is not credited");
    }
  }
  // Buffs are attached before the death test below, so a change they make to hp still decides
  // whether the unit dies.
  if (skill) skill->AttachHurtBuffs(*this, skill->isCritical);
  if (hp < 1) {
    hp = 0;
    Die(attacker);
  }
}

// May take several calls. With a self-die skill, the first call shuts the unit down and starts the
// skill; while that is Running, the unit counts as not alive but stays in its squad. A later call,
// made when dieSkillStatus is no longer Running, does the rest. Until isClear is set, a die buff
// that lifts hp to 1 or more calls the death off.
void Unit::Die(Unit* attacker) {
  // After the battle has ended, a unit may reach 0 hit points and still keep isAlive, since
  // nothing below runs.
  if (isClear || !attribute || (manager && manager->isGameOver)) return;
  isAlive = false;
  if (selfDieSkill) {
    // The first attacker is kept; calls that arrive while the skill runs do not replace it.
    if (!killer) killer = attacker;
    if (dieSkillStatus == TreeStatus::Running) return;
    // Invalid means the skill has not run yet, which keeps a later call from starting it again.
    if (dieSkillStatus == TreeStatus::Invalid) {
      attribute->canAttack = false;
      attribute->canSkill = false;
      attribute->canMove = false;
      moving = false;
      SetActive(false);
      if (normalAttack) {
        normalAttack->SetActive(false);
      } else {
        Report("Die: a unit with a self-die skill has no normal attack");
      }
      if (rageSkill) rageSkill->SetActive(false);
      dieSkillStatus = selfDieSkill->Exec();
      if (dieSkillStatus == TreeStatus::Running) return;
    }
  }
  RunBuffs(dieTriggerBuffs, BuffStatus::OwnerDie);
  if (hp >= 1) {  // a buff healed the unit
    isAlive = true;
    return;
  }
  // Death is final from here. It is set before the knock, the squad's removal and the triggers, so
  // a nested Die for this unit returns at once.
  isClear = true;
  // Corpse knock by a larger killer.
  if (!isAirForce && attacker && !isStation && attacker->unitType > unitType && manager && manager->random) {
    // Drawn from the battle's shared random source only when a knock is due. Changing the
    // condition shifts later draws and so the course of the battle.
    const int32_t d = manager->random->Next(2, 4);
    KnockflyAction(Fix::FromInt(d), attacker->pos);
  }
  if (mover) mover->RemoveBlockPos();
  attribute->canAttack = false;
  attribute->canSkill = false;
  attribute->canMove = false;
  attribute->canKnockback = false;
  attribute->canKnockfly = false;
  SetActive(false);
  if (leader) {
    // The rest of this method still uses the unit, so the squad must not be holding the last
    // reference to it.
    leader->RemoveUnit(*this, attacker);
  } else {
    Report("Die: the unit has no squad");
  }
  moving = false;
  // These buffs were cast by this unit and sit on their owners (trigger type 6 in AttachBuff). The
  // list is cleared afterwards so that none is told twice.
  for (size_t i = 0; i < performerDieTriggerBuffs.size(); ++i) {
    Buff* b = performerDieTriggerBuffs[i];
    if (b) b->OnPerformetDie();
  }
  performerDieTriggerBuffs.clear();
  // The buffs on the unit stay until the battle's clean-up.
  if (attribute->rushEffect) {
    attribute->rushEffect->Over(false);
    attribute->rushEffect = nullptr;
  }
  if (attacker) attacker->ExecuteKillTargetSkill();
  // Gives up this unit's share in the target's count. VirtualWallActor::GetNearestOne prefers
  // sub-units with fewer attackers, so a share left behind would make the target look busier than
  // it is.
  if (target && target->attackerCount > 0) --target->attackerCount;
  // Comes after the die buffs and the self-die skill, because it empties the skill slots.
  OnDestroy();
  if (manager && manager->statistics) {
    if (camp == Camp::Defender) {
      ++manager->statistics->defenderDieNum;
    } else {
      ++manager->statistics->attackerDieNum;
    }
  }
  // Once set, the flag makes further Die calls return early, so the death counts stop at the
  // deciding death.
  if (manager && manager->IsGameOver() == TreeStatus::Success) manager->isGameOver = true;
}

void Unit::OnDestroy() {
  // The kill-target slot stays: a dead unit's projectiles still in flight can run it.
  for (Skill** slot : {&normalAttack, &rageSkill, &enterSkill, &hitSkill, &enemyArmyDieSkill, &armyNumChangeSkill,
                       &rushSkill, &beKonckSkill, &specialSkill, &enemyHeroDieSkill, &selfDieSkill, &beginRushSkill}) {
    // Ends the skill and empties the slot, but the object lives on in ownedSkills if it came
    // through AddOwnedSkill. Cleanup reaches it there.
    if (*slot) {
      (*slot)->Destroy();
      *slot = nullptr;
    }
  }
  if (passiveSkills) {
    for (Skill* s : *passiveSkills) s->Destroy();
    passiveSkills.reset();
  }
  skills.reset();
}

// ---- triggers ----

void Unit::AttackAction(Unit* victim, int32_t damage) {
  (void)victim;
  // A projectile can land after its shooter has died; the general attack buffs then stay quiet.
  // NormalAttackAction has no such test.
  if (!isAlive) return;
  for (size_t i = 0; i < attackTriggerBuffs.size(); ++i) {
    // The amount is handed over in the buff's field and not read back, so these buffs can react to
    // the damage but not alter it. HitAction does read it back.
    attackTriggerBuffs[i]->damage = Fix::FromInt(damage);
    attackTriggerBuffs[i]->RunWith(BuffStatus::OnAttack);
  }
}

void Unit::NormalAttackAction(Unit* victim, int32_t damage) {
  (void)victim;
  for (size_t i = 0; i < normalAtkTriggerBuffs.size(); ++i) {
    normalAtkTriggerBuffs[i]->damage = Fix::FromInt(damage);
    normalAtkTriggerBuffs[i]->RunWith(BuffStatus::NormalAttack);
  }
}

void Unit::HitAction(int32_t& damage, bool isNormalAttack, bool isCritical, Unit* attacker, bool isBallistic) {
  (void)isNormalAttack;
  (void)isCritical;
  // The hit skill answers melee attackers only. It runs first, so the buffs below start from the
  // damage it leaves in hitDamage.
  if (attacker && hitSkill && attacker->atkType == UnitAtkType::Fighter) {
    hitSkill->hitDamage = damage;
    hitSkill->attacker = attacker;
    hitSkill->Exec();
    damage = hitSkill->hitDamage;
  }
  for (size_t i = 0; i < hitTriggerBuffs.size(); ++i) {
    Buff* b = hitTriggerBuffs[i];
    // Each buff gets what the one before left: if 100 comes in and two buffs take off 20 and 30,
    // 80 and then 50 go on. The amount is a whole number between buffs, so fractions are not
    // carried over.
    b->damage = Fix::FromInt(damage);
    b->attacker = attacker;
    b->damageIsBallistic = isBallistic;
    b->RunWith(BuffStatus::OnHit);
    damage = b->damage.ToInt();
  }
}

void Unit::OnRushHit(int32_t& damage) {
  for (size_t i = 0; i < onRushHitTriggerBuffs.size(); ++i) {
    Buff* b = onRushHitTriggerBuffs[i];
    // The same chain as in HitAction, but with no attacker or ballistic flag set on the buff.
    b->damage = Fix::FromInt(damage);
    b->RunWith(BuffStatus::OnRushHit);
    damage = b->damage.ToInt();
  }
}

void Unit::ExecuteKillTargetSkill() {
  // canSkill is not asked for here, unlike in the triggers below. Die clears that flag, and a
  // killer that has itself fallen must still get its kill effects.
  if (killTargetSkill) killTargetSkill->Exec();
  RunBuffs(killTargetTriggerBuffs, BuffStatus::KillTarget);
}

void Unit::ExecuteEnemyArmyDieSkill() {
  // Die clears canSkill, so the fallen do not react. The attribute test comes first because
  // Cleanup drops the block.
  if (attribute && attribute->canSkill && enemyArmyDieSkill) enemyArmyDieSkill->Exec();
}

void Unit::ExecuteEnemyHeroDieSkill() {
  if (attribute && attribute->canSkill && enemyHeroDieSkill) enemyHeroDieSkill->Exec();
}

void Unit::OnArmyNumChange() {
  if (attribute && attribute->canSkill && armyNumChangeSkill) armyNumChangeSkill->Exec();
}

void Unit::ExecuteBeginRushSkill() {
  if (beginRushSkill) beginRushSkill->Exec();
}

void Unit::ExecutePassiveSkills() {
  if (!passiveSkills) return;
  for (size_t i = 0; i < passiveSkills->size(); ++i) (*passiveSkills)[i]->Exec();
}

bool Unit::IsSkilling() const {
  // OnDestroy drops the list, so a dead unit does not count as casting.
  if (!skills) return false;
  return std::any_of(skills->begin(), skills->end(), [](const Skill* s) { return s && s->isDelaying; });
}

// ---- rage ----

void Unit::RageChange(int32_t num) { AddRage(Fix::FromInt(num)); }

// Keeps rage between 0 and HeroUnit::MAX_RAGE, a limit used for every kind of unit: 30 - 50 ends
// at 0.
void Unit::AddRage(Fix value) {
  rage = rage + value;
  if (rage > HeroUnit::MAX_RAGE) {
    rage = Fix::FromInt(HeroUnit::MAX_RAGE);
  } else if (rage < 0) {
    rage = Fix::Zero;
  }
}

// ---- skills ----

Skill* Unit::AddOwnedSkill(std::shared_ptr<Skill> skill) {
  Skill* raw = skill.get();
  if (!raw) return nullptr;
  // The unit keeps the skill alive from here; the slots and the skills list hold raw pointers
  // only.
  ownedSkills.push_back(std::move(skill));
  raw->performer = this;
  AddSkill(raw->skillType, raw);
  return raw;
}

// For slot types the newest skill wins. Passives may be many, but one per configId. A new slot
// type must also be added to GetSkill, to OnDestroy and, for the manager, to SetManager.
void Unit::AddSkill(SkillType skillType, Skill* skill) {
  if (!skills) skills = std::make_unique<std::vector<Skill*>>();
  skills->push_back(skill);
  Skill** slot = nullptr;
  switch (skillType) {
    case SkillType::NormalAttack: slot = &normalAttack; break;
    case SkillType::Enter: slot = &enterSkill; break;
    case SkillType::Rage: slot = &rageSkill; break;
    case SkillType::Hit: slot = &hitSkill; break;
    case SkillType::EnemyArmyDie: slot = &enemyArmyDieSkill; break;
    case SkillType::OnRushEnemy: slot = &rushSkill; break;
    case SkillType::BeKnock: slot = &beKonckSkill; break;
    case SkillType::OnArmyNumChange: slot = &armyNumChangeSkill; break;
    case SkillType::Special: slot = &specialSkill; break;
    case SkillType::KillTarget: slot = &killTargetSkill; break;
    case SkillType::EnemyHeroDie: slot = &enemyHeroDieSkill; break;
    case SkillType::SelfDie: slot = &selfDieSkill; break;
    case SkillType::BeginRush: slot = &beginRushSkill; break;
    case SkillType::Passive: {
      if (!passiveSkills) passiveSkills = std::make_unique<std::vector<Skill*>>();
      // Runs backwards so that an erase does not shift entries still to be looked at.
      for (size_t i = passiveSkills->size(); i-- > 0;) {
        if ((*passiveSkills)[i]->configId == skill->configId) passiveSkills->erase(passiveSkills->begin() + i);
      }
      passiveSkills->push_back(skill);
      return;
    }
    // A type without a slot is kept in the skills list alone.
    default:
      return;
  }
  // The replaced skill leaves the list but is not destroyed.
  if (*slot) EraseFirst(*skills, *slot);
  *slot = skill;
}

Skill* Unit::GetSkill(SkillType skillType) const {
  switch (skillType) {
    case SkillType::NormalAttack: return normalAttack;
    case SkillType::Enter: return enterSkill;
    case SkillType::Rage: return rageSkill;
    case SkillType::Hit: return hitSkill;
    case SkillType::EnemyArmyDie: return enemyArmyDieSkill;
    case SkillType::OnRushEnemy: return rushSkill;
    case SkillType::BeKnock: return beKonckSkill;
    case SkillType::OnArmyNumChange: return armyNumChangeSkill;
    case SkillType::Special: return specialSkill;
    case SkillType::KillTarget: return killTargetSkill;
    case SkillType::EnemyHeroDie: return enemyHeroDieSkill;
    case SkillType::SelfDie: return selfDieSkill;
    case SkillType::BeginRush: return beginRushSkill;
    // Passive skills also give null, since there can be several of them.
    default: return nullptr;
  }
}

// ---- misc ----

Fix Unit::GetRestrainVal(int32_t type) const {
  if (isMultiRestrain) {
    for (size_t i = 0; i < restrainArmyTypes.size(); ++i) {
      // The two lists run in parallel and the first match wins. With types 2 and 5 but the single
      // value 0.1, type 2 gives 0.1 and type 5 gives zero.
      if (restrainArmyTypes[i] == type) return i < restrainVals.size() ? restrainVals[i] : Fix::Zero;
    }
    return Fix::Zero;
  }
  return type == restrainArmyType ? restrainVal : Fix::Zero;
}

void Unit::SetTarget(Unit* unit) {
  if (mover) {
    mover->SetTarget(unit);
    return;
  }
  // The unit aimed at is the one GetAttackUnit names, which need not be the one passed in. Null
  // clears the target.
  target = unit ? unit->GetAttackUnit() : nullptr;
}

void Unit::RemoveBlockPos() {
  if (mover) mover->RemoveBlockPos();
}

// Does nothing without a workspace, which the last step gives up.
void Unit::Cleanup() {
  if (!workspace()) return;
  if (skills) {
    for (Skill* s : *skills) {
      if (s) s->Cleanup();
    }
    skills.reset();
  }
  // Also reaches skills that were replaced in a slot or whose list OnDestroy dropped. A skill
  // still listed above gets its second Cleanup here, so that call must bear repeating.
  for (const auto& s : ownedSkills) s->Cleanup();
  if (attribute) attribute->Destory();
  attribute.reset();
  pf = nullptr;
  manager = nullptr;
  path.reset();
  for (const auto& b : allBuffs) b->Destroy();
  allBuffs.clear();
  for (auto* list : {&attackTriggerBuffs, &hitTriggerBuffs, &dieTriggerBuffs, &tickTriggerBuffs,
                     &performerDieTriggerBuffs, &killTargetTriggerBuffs, &normalAtkTriggerBuffs,
                     &onRushHitTriggerBuffs, &exitRushTriggerBuffs}) {
    // These are raw pointers to buffs that clearing allBuffs may just have freed, so they go in
    // the same step.
    list->clear();
  }
  m_RemoveBuffs.clear();
  tweenDescr.reset();
  // The manager, attribute block and path are already gone, so the agent's Destory must not rely
  // on them.
  if (mover) mover->Destory();
  mover.reset();
  DropWorkspace();
}

void Unit::Log() {
  // The values carry no labels, so the order is the only key to reading them; battleLevel appears
  // twice, after level and after the phyle name.
  std::string s = std::to_string(configID) + "-" + std::to_string(index) + " " + std::to_string(proID) + " (" +
                  pos.ToString() + "," + y.ToString() + ") " + std::to_string(hp) + " " + attack.ToString() + " " +
                  defense.ToString() + " " + level.ToString() + "-" + battleLevel.ToString() + " " +
                  selfDrFactor.ToString() + " " + std::to_string(dodge) + " " + std::to_string(critical) + " " +
                  radius.ToString() + " " + unitSpace.ToString() + " " + std::string(PhyleName(phyleType)) + " " +
                  battleLevel.ToString() + " " + attackSpeed.ToString() + " " + speed.ToString() + " " +
                  attackRange.ToString() + " " + adTakeCure.ToString() + " " + std::to_string(tenacity) + " " +
                  std::to_string(hit) + " " + rect.ToString() + " " + std::to_string(restrainArmyType) + " " +
                  std::to_string(quality) + " " + std::string(EnumName(armyType)) + " " +
                  std::string(UnitTypeName(unitType));
  Report(s);
  if (isMultiRestrain) {
    std::string m = "multi Restrain ";
    for (size_t i = 0; i < restrainArmyTypes.size(); ++i) {
      // A type without a value prints zero, matching what GetRestrainVal returns for it.
      m += std::to_string(restrainArmyTypes[i]) + "," + (i < restrainVals.size() ? restrainVals[i] : Fix::Zero).ToString() + ";";
    }
    Report(m);
  } else {
    Report("single Restrain " + std::to_string(restrainArmyType) + " " + restrainVal.ToString());
  }
  if (attribute) attribute->Log();
  if (skills) {
    for (const Skill* s : *skills) {
      if (s) Helper::LogSkill(*s);
    }
  }
}

}  // namespace Quarrin
