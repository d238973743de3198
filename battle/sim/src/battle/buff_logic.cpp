// BuffLogic: attach, mutual exclusion, stacking, entry, removal, the performer-side form,
// summons and the buff log line.
#include "battle_sim/battle/buff_logic.h"

#include <algorithm>
#include <array>

#include "battle_sim/battle/actor.h"
#include "battle_sim/battle/battle_manager.h"
#include "battle/buff_bridge.h"
#include "battle_sim/battle/ports.h"
#include "battle_sim/battle/skill.h"
#include "battle_sim/battle/unit.h"
#include "buff_math.h"

namespace Quarrin {

namespace {

IEffectObjectFactory* FactoryOf(const Unit* unit) { return unit && unit->manager ? unit->manager->effectObjectFactory : nullptr; }

// Same kind: the config id, and a skill whose row id is the attaching skill's (any performer).
bool IsSameKind(const Buff& b, const IBuffConfig& config, const Skill& skill) {
  // A buff attached without a skill never matches, so it is neither refreshed nor counted towards
  // a limit.
  return b.config && b.config->id == config.id && b.fromSkill &&
         buffbridge::ConfigId(*b.fromSkill) == buffbridge::ConfigId(skill);
}

// Removes at most one entry and does nothing when the item is absent, so it can be used on lists
// the item may never have joined.
template <class T>
void EraseFirst(std::vector<T>& list, const T& item) {
  auto it = std::find(list.begin(), list.end(), item);
  if (it != list.end()) list.erase(it);
}

std::string PhyleText(int32_t p) {
  static constexpr std::array<std::string_view, 7> names = {"ALL", "Human", "Dwarves", "Elf", "Barbarian", "Undead", "Boss"};
  // The range check guards the table lookup; a number outside it is printed as it is.
  return p >= 0 && p < 7 ? std::string(names[static_cast<size_t>(p)]) : std::to_string(p);
}

std::string ArmyTypeText(int32_t a) {
  const std::string_view n = EnumName(static_cast<ArmyType>(a));
  return n.empty() ? std::to_string(a) : std::string(n);
}

std::string ValueSourceText(int32_t v) {
  if (v == 0) return "BuffPerformer";
  if (v == 1) return "BuffOwner";
  return std::to_string(v);
}

}  // namespace

// ---- the attach rule ----

bool BuffLogic::AttachBuff(Unit* performer, Unit* unit, const BuffConfigPtr& config, Skill* skill,
                           bool showBuffTextToLeader) {
  // The order matters: the mutex check may already have removed other buffs when the same-kind
  // check answers false. False means no new buff was created, not that nothing happened, since an
  // existing one may have been refreshed or stacked.
  if (!config || !unit || unit->rejectAllBuff) return false;
  if (!CheckMutex(*unit, *config)) return false;
  if (!CalcSameTypeBuff(*unit, config, skill, showBuffTextToLeader)) return false;
  auto buff = std::make_shared<Buff>(unit->workspace());
  buff->superpositionCount = 1;
  buff->performer = performer;
  buff->fromSkill = skill;
  buff->owner = unit;
  buff->time = buffmath::Sec(config->time);
  buff->interval = buffmath::Sec(config->interval);
  buff->intervalTime = buff->interval;
  buff->config = config;
  buff->id = config->id;
  // A failed load does not stop the attach. The buff is marked and still enters the unit's lists,
  // so it counts for mutex groups and limits.
  if (!buff->LoadTree(config->behavior) || !buff->SetCurrentTree(config->behavior)) buff->treeMissing = true;
  // Must come last: it runs the attach tree at once, and that tree reads the fields set above.
  AddBuffToUnit(*unit, buff, showBuffTextToLeader, skill);
  return true;
}

// Lower numbers win, for the group first and then for the priority. For a new buff of group 2 and
// priority 5, an old one of group 1, or of group 2 with priority 3, refuses it; an old one of
// group 3, or of group 2 with priority 7, is removed. Equal group and priority coexist.
bool BuffLogic::CheckMutex(Unit& unit, const IBuffConfig& newBuffConfig) {
  const int32_t g = newBuffConfig.mutexGroup;
  const int32_t p = newBuffConfig.priority;
  if (g == -1 || g == 0) return true;
  // Removal waits until the scan is over: a later buff may still refuse the new one, and then
  // nothing may be lost. It would also change the list being walked.
  std::vector<std::shared_ptr<Buff>> marked;
  for (size_t i = 0, n = unit.allBuffs.size(); i < n && i < unit.allBuffs.size(); ++i) {
    const auto& b = unit.allBuffs[i];
    if (!b->config) continue;
    const int32_t gb = b->config->mutexGroup;
    if (gb == 0) continue;
    // An old buff of group -1 lands here for every positive group: kept as the game has it.
    if (gb < g) return false;
    if (gb == g) {
      const int32_t pb = b->config->priority;
      if (pb < p) return false;
      if (pb == p) continue;
    }
    marked.push_back(b);
  }
  // Removing one buff can run a tree that removes another marked one; the shared references keep
  // it alive, and its own removal then does nothing.
  for (const auto& b : marked) RemoveBuffFromUnit(&unit, b.get());
  return true;
}

// True tells AttachBuff to create a new buff; false means an existing one has taken its place.
// Without a skill there is no kind to compare, so a new buff is always made.
bool BuffLogic::CalcSameTypeBuff(Unit& unit, const BuffConfigPtr& cfg, Skill* skill, bool showBuffTextToLeader) {
  if (!skill) return true;
  const IBuffConfig& config = *cfg;
  if (config.superposition == 0) {
    // Not stackable: the newest match gets its full time back and its tree does not run again.
    for (size_t i = unit.allBuffs.size(); i-- > 0;) {
      Buff& b = *unit.allBuffs[i];
      if (IsSameKind(b, config, *skill)) {
        b.time = buffmath::Sec(config.time);
        return false;
      }
    }
    return true;
  }
  // A limit of 0 means any number of separate buffs.
  if (config.limitNum == 0) return true;
  if (config.limitType == 1) return CalcSameTypeBuffLimitType1(unit, config, skill);
  return CalcSameTypeBuffLimitType2(unit, cfg, skill, showBuffTextToLeader);
}

// Stacks are separate buffs here, each with its own time. At the limit the one with the least time
// left makes room: with limit 3 and times 4, 2 and 6, the second goes and the new one joins, so
// three remain.
bool BuffLogic::CalcSameTypeBuffLimitType1(Unit& unit, const IBuffConfig& config, Skill* skill) {
  int32_t count = 0;
  std::shared_ptr<Buff> shortest;
  Fix least = Fix::MaxValue;
  for (const auto& b : unit.allBuffs) {
    if (!IsSameKind(*b, config, *skill)) continue;
    ++count;
    // Strictly less, so among equal times the one attached earlier is picked.
    if (b->time < least) {
      least = b->time;
      shortest = b;
    }
  }
  if (shortest && count >= config.limitNum) RemoveBuffFromUnit(&unit, shortest.get());
  return true;
}

// Stacks are a count on one buff here. If its tree adds 30 attack per layer on attach and takes it
// off on remove, going from 2 to 3 layers subtracts 60 and then adds 90. At the limit both runs
// still happen, with the count unchanged.
bool BuffLogic::CalcSameTypeBuffLimitType2(Unit& unit, const BuffConfigPtr& cfg, Skill* skill,
                                           bool showBuffTextToLeader) {
  const IBuffConfig& config = *cfg;
  for (size_t i = 0; i < unit.allBuffs.size(); ++i) {
    // A copy, not a reference, because the tree runs below may take the buff off the list.
    std::shared_ptr<Buff> b = unit.allBuffs[i];
    if (!IsSameKind(*b, config, *skill)) continue;
    b->time = buffmath::Sec(config.time);
    b->RunWith(BuffStatus::OnRemove);  // still at the old count
    b->superpositionCount = b->superpositionCount < config.limitNum ? b->superpositionCount + 1 : config.limitNum;
    b->RunWith(BuffStatus::OnAttach);
    IEffectObjectFactory* factory = FactoryOf(&unit);
    if (!showBuffTextToLeader && factory && skill->skillType != SkillType::Enter)
      factory->SpawnBuffText(&unit, cfg.get(), false);
    return false;
  }
  // No buff of this kind yet, so the first layer is created as a normal buff.
  return true;
}

// Without a skill nothing is counted, so the answer is then true only for a limit of 0 or less.
bool BuffLogic::IsReachLimitNum(const Unit& unit, const IBuffConfig& config, const Skill* skill) {
  int32_t count = 0;
  if (skill) {
    for (const auto& b : unit.allBuffs)
      if (IsSameKind(*b, config, *skill)) ++count;
  }
  return count >= config.limitNum;
}

// ---- entry and removal ----

void BuffLogic::AddBuffToUnit(Unit& unit, const std::shared_ptr<Buff>& buff, bool showBuffTextToLeader, Skill* skill) {
  const int32_t triggerType = buff->config ? buff->config->triggerType : -1;
  // Registered before the attach tree runs, so the tree already finds the buff on its unit and can
  // remove it.
  unit.AttachBuff(buff, triggerType);
  buff->RunWith(BuffStatus::OnAttach);
  IEffectObjectFactory* factory = FactoryOf(&unit);
  // The attach tree may have removed the buff already; no view is made for it then.
  if (!factory || buff->destroyed()) return;
  if (skill && skill->skillType == SkillType::Passive) return;  // passive skills show no buff view
  const bool showText = !showBuffTextToLeader && !(skill && skill->skillType == SkillType::Enter);
  buff->buffEffectObject = factory->SpawnBuffEffect(&unit, buff->config->effect, buff->config.get(), showText);
}

// Removing a buff twice, or one the unit does not hold, does nothing, and so does a call on a unit
// that is being cleared.
void BuffLogic::RemoveBuffFromUnit(Unit* unit, Buff* buff) {
  if (!unit || !buff || unit->isClear || buff->destroyed()) return;
  auto it = std::find_if(unit->allBuffs.begin(), unit->allBuffs.end(), [&](const auto& b) { return b.get() == buff; });
  if (it == unit->allBuffs.end()) return;
  // Taken before the erase, which could otherwise drop the last reference while the buff is still
  // used below.
  std::shared_ptr<Buff> keep = *it;
  unit->allBuffs.erase(it);
  // These lists hold raw pointers, so the buff must leave all of them before it can be released. A
  // new trigger list on the unit needs an entry here.
  for (auto* list : {&unit->attackTriggerBuffs, &unit->hitTriggerBuffs, &unit->dieTriggerBuffs, &unit->tickTriggerBuffs,
                     &unit->killTargetTriggerBuffs, &unit->normalAtkTriggerBuffs, &unit->onRushHitTriggerBuffs,
                     &unit->exitRushTriggerBuffs}) {
    EraseFirst(*list, buff);
  }
  // The performer's death list keeps raw references; one to a released buff would dangle, so
  // it goes too (the death event skips a removed buff either way).
  if (buff->performer) EraseFirst(buff->performer->performerDieTriggerBuffs, buff);
  // The remove tree runs once the buff is off the lists but before it is marked destroyed, so its
  // actions can still take back what they gave.
  buff->RunWith(BuffStatus::OnRemove);
  buff->OnRemove();
  buff->SetActive(false);
  buff->Destory();
  // Removed from inside its own run (or a caller still holds it): the removal queue keeps the
  // object until the owner's buff step, or the unit's release, is over.
  if (buff->isRunning()) unit->m_RemoveBuffs.push_back(std::move(keep));
}

// Counts buffs, not layers: one buff with three stacks counts as 1.
int32_t BuffLogic::CountBuffByType(int32_t type, const Unit& unit) {
  int32_t n = 0;
  for (const auto& b : unit.allBuffs)
    if (b->config && b->config->status == type) ++n;
  return n;
}

// ---- the chance forms ----

bool BuffLogic::IsShowBuffTextToLeader(const IBuffConfig& buffConfig, const Skill* skill) {
  if (buffConfig.phyle > 0 || buffConfig.armyType > 0) return true;
  // The cases that answer true are the ones for which CalcBuffTargets searches whole camps or
  // squads; hero searches and the performer itself keep the text on the unit.
  switch (buffConfig.attachTargetType) {
    case 1:
    case 3:
    case 4:
    case 7:
      return true;
    case 0: {
      // The chance form passes no skill, so this case answers false there.
      if (!skill) return false;
      const int32_t t = buffbridge::TargetType(*skill);
      return t == 0 || t == 2 || t == 3 || t == 6 || t == 9;
    }
    default:
      return false;
  }
}

void BuffLogic::CalcBuffTargets(Unit& performer, const IBuffConfig& buffConfig, std::vector<Unit*>& targets,
                                bool showBuffTextToLeader, std::vector<Actor*>* leaders) {
  // A null list tells the searches not to collect squads at all.
  std::vector<Actor*>* l = showBuffTextToLeader ? leaders : nullptr;
  const Fix range = buffConfig.attachRange;
  const Camp enemy = performer.enemyCamp(), own = performer.camp;
  switch (buffConfig.attachTargetType) {
    case -1: targets.push_back(&performer); break;
    case 1: buffbridge::FindAllForBuffAttach(performer, targets, range, enemy, l); break;
    case 2: buffbridge::FindHero(performer, targets, range, enemy, false); break;
    case 3: buffbridge::FindArmyForBuffAttach(performer, targets, range, enemy, l); break;
    case 4: buffbridge::FindAllForBuffAttach(performer, targets, range, own, l); break;
    case 5: buffbridge::FindHero(performer, targets, range, own, true); break;
    case 6: buffbridge::FindHero(performer, targets, range, own, false); break;
    case 7: buffbridge::FindArmyForBuffAttach(performer, targets, range, own, l); break;
    // Other values, 0 among them, add no target, and the attach then ends with nothing done.
    default: break;
  }
}

// A filter of 0 or less is off. Quality is an upper bound: with armyQuality 3, a unit of quality 3
// passes and one of 4 does not. Units in a hero's squad skip that test.
bool BuffLogic::PassesFilters(const IBuffConfig& config, const Unit& unit) {
  if (config.phyle > 0 && unit.phyleType != config.phyle) return false;
  if (config.armyType > 0 && static_cast<int32_t>(unit.armyType) != config.armyType) return false;
  const bool heroSquad = unit.leader && unit.leader->isHero;
  if (config.armyQuality > 0 && !heroSquad && config.armyQuality < unit.quality) return false;
  return true;
}

bool BuffLogic::AttachToPicked(Unit* performer, const BuffConfigPtr& config, Skill* skill,
                               const std::vector<Unit*>& targets, bool toLeaders, std::vector<Actor*>& leaders) {
  int32_t attached = 0;
  for (Unit* unit : targets) {
    if (!unit) continue;
    if (!PassesFilters(*config, *unit)) {
      // One refused unit takes its squad off the list, as a text over the whole squad would no
      // longer be true.
      if (toLeaders) EraseFirst(leaders, unit->leader);
      continue;
    }
    // The squad's text replaces the unit's own only for a listed squad with more than one unit.
    const bool flag = toLeaders && unit->leader && unit->leader->units.size() > 1 &&
                      std::find(leaders.begin(), leaders.end(), unit->leader) != leaders.end();
    if (AttachBuff(performer, unit, config, skill, flag)) ++attached;
  }
  IEffectObjectFactory* factory = FactoryOf(performer);
  if (toLeaders && factory) {
    for (Actor* squad : leaders) factory->SpawnBuffTextToLeader(squad, config.get());
  }
  // Units whose existing buff was only refreshed or stacked do not count, because AttachBuff
  // answers false for them.
  return attached > 0;
}

void BuffLogic::AttachBuff(const BuffConfigPtr& buffConfig, Unit* performer, Skill* fromSkill) {
  if (!buffConfig || buffConfig->attachType == static_cast<int32_t>(BuffAttachType::Area)) return;
  if (!performer || !performer->manager || !performer->manager->random) return;
  // One draw per config, not per target, so either all picked units are tried or none.
  const int32_t r = performer->manager->random->Next(0, 10000);
  // A draw equal to the probability still passes: at 2500, a draw of 2500 attaches and 2501 does
  // not.
  if (buffConfig->probability < r) return;
  const bool toLeaders = FactoryOf(performer) && IsShowBuffTextToLeader(*buffConfig, nullptr);
  std::vector<Actor*> leaders;
  std::vector<Unit*> targets;
  CalcBuffTargets(*performer, *buffConfig, targets, toLeaders, &leaders);
  AttachToPicked(performer, buffConfig, fromSkill, targets, toLeaders, leaders);
}

// ---- summon and log ----

bool BuffLogic::DoSummon(Buff& buff, int32_t effect) {
  Unit* owner = buff.owner;
  Unit* performer = buff.performer;
  if (!buff.config || !owner || !owner->manager || !performer) return false;
  BattleManager& battle = *owner->manager;
  const int32_t* armyId = buff.config->valueTypes.Find(SkillValueType::ArmyID1);
  // A config without the id is logged and skipped, while a battle without a factory throws, since
  // no summon could work there.
  if (!armyId) {
    battle.LogMessage("SummonUnit: buff " + std::to_string(buff.config->id) + " has no ArmyID1; nothing summoned");
    return false;
  }
  if (!battle.armyFactory) {
    throw BattleError("buff " + std::to_string(buff.config->id) + " summons, but the battle has no army factory");
  }
  SummonData data;
  for (const auto& [type, value] : buff.config->valueTypes)
    data.valueTypes.emplace_back(static_cast<int32_t>(type), value);
  data.battleType = battle.battleType;
  data.subBattleType = battle.subBattleType;
  data.camp = performer->camp;
  data.summonID = *armyId;
  data.soliderNum = 1;
  // The new unit appears where the buff's owner stands but fights for the performer's camp.
  data.postions.push_back(owner->pos);
  // Advanced before use, so the summoned unit does not share the index handed out last.
  battle.unitIndex = buffmath::WrapAdd(battle.unitIndex, 1);
  data.indexs.push_back(battle.unitIndex);
  data.effect = effect;
  data.manager = &battle;
  battle.armyFactory->SummonArmy(data);
  SkillLogic::AdoptSummon(battle, performer, data);
  return true;
}

// Times are printed as the raw config integers, not converted with Sec as they are on the buff
// itself.
std::string BuffLogic::FormatBuff(const IBuffConfig& c, std::string_view flag) {
  std::string s;
  s += flag;
  s += ' ' + std::to_string(c.id);
  s += ' ' + c.behavior;
  s += " 概率" + std::to_string(c.probability);
  s += " 附加时机" + BuffAttachTypeName(c.attachType);
  s += " 附加范围" + c.attachRange.ToString();
  s += " 目标种族" + PhyleText(c.phyle);
  s += " 目标种类" + ArmyTypeText(c.armyType);
  s += " 互斥组" + std::to_string(c.mutexGroup);
  s += " 可否堆叠" + std::to_string(c.superposition);
  s += "上限" + std::to_string(c.limitNum);
  s += " 优先级" + std::to_string(c.priority);
  s += " 触发时机" + BuffStatusName(c.triggerType);
  s += " 触发间隔" + std::to_string(c.interval);
  s += " 时长" + std::to_string(c.time);
  s += " 效果计算对象" + ValueSourceText(c.valueSource);
  s += " 参数" + Buff::BuffParamToString(c.valueTypes);
  return s;
}

void BuffLogic::LogBuff(const BattleManager& battle, const IBuffConfig& config, std::string_view flag) {
  battle.LogMessage(FormatBuff(config, flag));
}

}  // namespace Quarrin
