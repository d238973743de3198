// Quarrin::Skill: configuration from the row, life cycle, cooldown, delays, casts, sub-skills,
// parameters and the small tree conditions.
#include "battle_sim/battle/skill.h"

#include <array>
#include <string>

#include "battle_sim/battle/actor.h"
#include "battle_sim/battle/battle_manager.h"
#include "battle/helper.h"
#include "battle_sim/battle/unit.h"

namespace Quarrin {

const Fix Skill::DENOMINATOR = Fix::FromInt(10000);
const Fix Skill::drParam = Fix::FromFraction(8, 10);
const Fix Skill::criDamageFactor = Fix::FromInt(2);

namespace {

// Indexed by the numeric value of SkillValueType, so a name has to stand at its enum position; one
// put in the middle shifts all names after it. Raise the size along with the list: too many names
// do not compile, while too few leave empty names at the end.
constexpr std::array<std::string_view, 97> kValueTypeNames = {
    "",
    "Atk", "AtkPer", "MaxAtkPer", "Def", "DefPer", "MaxDefPer", "Hp", "HpPer", "MaxHpPer", "Crt",
    "CrtPer", "MaxCrtPer", "Dod", "DodPer", "MaxDodPer", "RedDamPer", "MaxRedDamPer", "RedCrtPer", "MaxRedCrtPer",
    "DamPer", "MaxDamPer", "MoveSpd", "MoveSpdPer", "MaxMoveSpdPer", "AtkSpd", "AtkSpdPer", "MaxAtkSpdPer",
    "HitRatePer", "MaxHitRatePer", "AtkRang", "AtkRangPer", "MaxAtkRang", "MaxAtkRangPer", "HpLim", "HpLimPer",
    "MaxHpLim", "MaxHpLimPer", "SkillRedDamPer", "MaxSkillRedDamPer", "Msec", "Lev", "Num", "ArmyID1", "ArmyID2",
    "ArmyID3", "ArmyID4", "HeroID", "SoliderNum", "SkillID", "BuffID", "Rage", "Phyle", "AttackTime",
    "NormalAtkCd", "ExcuteNormalHp", "ExcuteHeroHp", "ExcuteBossHp", "ActDam", "NtkAoeRate", "NtkAoeProb",
    "NtkAoeSwitch", "NtkRate", "RangeAtkTarget", "CastTime", "BuffDaPer", "ArmyClassAddPer", "AdTakeCure",
    "AdTakeCurePer", "MaxAdTakeCure", "MaxAdTakeCurePer", "NtkPenetrateRate", "NtkPenetrateProb",
    "NtkPenetrateSwitch", "NtkCrtRat", "Probability", "MultipleDamage", "CounteRat", "MultipleBetweenTime",
    "KnockOffDis", "KnockFlyDis", "MaxCount", "TauntRange", "ReturnDamage", "StatisticBuffID",
    "ExtraCriticalFactor", "DamageFactor1", "DamageFactor2", "DamageFactor3", "SummonLevel", "SummonStar",
    "NtkDamageAddTime", "RageIncrease", "StraightDamage", "StraightDamagePer", "StraightDefence",
    "StraightDefencePer",
};

}  // namespace

// A code outside the table gives an empty view, not an error, so the caller has to supply its own
// text; SkillParamToString prints the number instead.
std::string_view SkillValueTypeName(SkillValueType type) {
  const auto code = static_cast<int32_t>(type);
  return code >= 1 && code < static_cast<int32_t>(kValueTypeNames.size()) ? kValueTypeNames[static_cast<size_t>(code)]
                                                                           : std::string_view{};
}

std::string_view EnumName(SkillFindTargetType v) {
  static constexpr std::array<std::string_view, 7> names = {
      "",        "FromPerformer", "FromNormalTarget", "FromNormalTargetMultiTarget", "FromMaximumGroupCenter",
      "HeroPriorityType", "FromAttacker"};
  const auto code = static_cast<int32_t>(v);
  return code >= 1 && code <= 6 ? names[static_cast<size_t>(code)] : std::string_view{};
}

std::string_view EnumName(SkillRangeType v) {
  static constexpr std::array<std::string_view, 7> names = {"None",          "NormalCircle",    "NormalSector",
                                                            "SkillCircle",   "SkillSector",     "NormalRectangle",
                                                            "SkillRectangle"};
  // Code 0 is a real value here and has a name, while SkillFindTargetType starts at 1.
  const auto code = static_cast<int32_t>(v);
  return code >= 0 && code <= 6 ? names[static_cast<size_t>(code)] : std::string_view{};
}

// ---- configuration ----

Fix SkillLogic::RangeOf(int32_t rowRange) { return Fix::FromInt(rowRange == -1 ? 999 : rowRange); }
Fix SkillLogic::MsToSeconds(int32_t ms) { return ms / Helper::Thousand; }
// Turns a row's ten-thousandths into a fraction: 2500 gives 0.25.
Fix SkillLogic::Share(int32_t perTenThousand) { return perTenThousand / Skill::DENOMINATOR; }

// Copies the row's values into the skill. config is read without a test, so it has to be set
// first; PrepareFromRow checks that.
void SkillLogic::PrepareConfig(Skill& skill, ValueTypeMapPtr damageParams) {
  const ISkillConfig& row = *skill.config;
  skill.cd = MsToSeconds(row.cd());
  skill.targetType = static_cast<TargetType>(row.targetType());
  skill.range = RangeOf(row.range());
  // Given parameters replace the row's table as a whole and are shared, not copied: a later change
  // to the map shows in each skill that holds it. Without them the skill gets its own copy of the
  // row's table.
  skill.valueTypes = damageParams ? std::move(damageParams) : std::make_shared<ValueTypeMap>(row.valueTypes());
  skill.buffConfig1 = row.buffConfig1();
  skill.buffConfig2 = row.buffConfig2();
  skill.buffConfig3 = row.buffConfig3();
  skill.buffConfig4 = row.buffConfig4();
  skill.buffConfig5 = row.buffConfig5();
  skill.hurtBuffConfig1 = row.hurtBuffConfig1();
  skill.hurtBuffConfig2 = row.hurtBuffConfig2();
  skill.hurtBuffConfig3 = row.hurtBuffConfig3();
  skill.hurtBuffConfig4 = row.hurtBuffConfig4();
  skill.hurtBuffConfig5 = row.hurtBuffConfig5();
  int32_t normalCd = 0;
  // A normal attack may carry its own cooldown among the row's values, and it overrides the one
  // set above. It is looked up in the row, so damageParams cannot change it.
  if (row.skillType() == static_cast<int32_t>(SkillType::NormalAttack) &&
      row.valueTypes().TryGetValue(SkillValueType::NormalAtkCd, normalCd))
    skill.cd = MsToSeconds(normalCd);
  skill.configId = row.id();
  skill.skillType = static_cast<SkillType>(row.skillType());
}

Skill::Skill(TreeWorkspace* workspace) : TreeAgent(workspace) {}
Skill::~Skill() = default;

void Skill::PrepareFromRow(ValueTypeMapPtr damageParams) {
  if (!config) return;
  // A tree that cannot be loaded is logged, and the row's values are filled in all the same.
  if (!LoadTree(config->behavior()) || !SetCurrentTree(config->behavior()))
    Log("技能" + std::to_string(config->id()) + " 行为树无法加载 " + config->behavior());
  SkillLogic::PrepareConfig(*this, std::move(damageParams));
}

void Skill::SetConfig(SkillConfigPtr row) {
  config = std::move(row);
  PrepareFromRow(nullptr);
}

void Skill::SetSubSkillConfig(SkillConfigPtr row, ValueTypeMapPtr damageParams) {
  config = std::move(row);
  PrepareFromRow(std::move(damageParams));
}

std::string Skill::RowText() const {
  return config ? std::to_string(config->id()) + config->behavior() : std::string();
}

void Skill::Log(std::string_view msg) const {
  if (manager) manager->LogMessage(msg);
}

// ---- life cycle ----

void Skill::Cleanup() {
  if (isCleanUp) return;
  // Set before Destroy, so that a call coming back from there returns at once.
  isCleanUp = true;
  // Runs while manager, performer and config are still set; the lines below take them away.
  Destroy();
  m_DamageMultiplyStatus.clear();
  effectFactory = nullptr;
  config.reset();
  manager = nullptr;
  targets.clear();
  summonActor = nullptr;
  if (m_ManualEffects) m_ManualEffects->clear();
  extendParams.clear();
  if (summonUnits) summonUnits->clear();
  whoKnockMe = nullptr;
  // The map is released, not emptied, because sub-skills can share it and may still read it.
  if (valueTypes) valueTypes.reset();
  buffConfig1 = buffConfig2 = buffConfig3 = buffConfig4 = buffConfig5 = nullptr;
  hurtBuffConfig1 = hurtBuffConfig2 = hurtBuffConfig3 = hurtBuffConfig4 = hurtBuffConfig5 = nullptr;
  attacker = nullptr;
  subSkillParams.reset();
  performer = nullptr;
}

// ---- cooldown, delays, casts ----

TreeStatus Skill::isCoolDown() const {
  // Success means that the skill is ready. A performer with checkRage set, as addCD does under a
  // hero, is not ready however much time has passed.
  if (performer && performer->checkRage) return TreeStatus::Failure;
  const Fix now = manager ? manager->battleTime : Fix::Zero;
  // With cd 5 and a last use at 12, a battle time of 16 gives Failure and 17 gives Success.
  return now - m_LastUseTime < cd ? TreeStatus::Failure : TreeStatus::Success;
}

void Skill::addCD() {
  m_LastUseTime = manager ? manager->battleTime : Fix::Zero;
  if (performer && performer->leader && performer->leader->isHero) performer->checkRage = true;
}

void Skill::EnterDelayList() {
  // While the skill waits, SetDelayTime still changes delayTime, but the skill is not put into the
  // list twice.
  if (isDelaying) return;
  // lock gives null for a skill that no shared_ptr owns, where shared_from_this would throw.
  std::shared_ptr<Skill> self = weak_from_this().lock();
  if (!manager || !self) {
    // Only a skill owned by a unit or by the delay list itself can wait; anything else would
    // be left dangling in the list.
    Log("技能" + RowText() + " 无法加入延迟列表");
    return;
  }
  isDelaying = true;
  manager->AddDelaySkill(self);
}

void Skill::SetDelayTime(int32_t timeMs) {
  delayTime = SkillLogic::MsToSeconds(timeMs);
  EnterDelayList();
}

void Skill::BeginWaitDelay() {
  if (delayTime > Fix::Zero && !isDelaying) EnterDelayList();
}

// Waits for a share of the performer's attackSpeed: 2 with a factor of 5000 gives a delay of 1.
// Without a performer the delay is zero, yet the skill still enters the list.
void Skill::SetAttackDeply(int32_t factor) {
  delayTime = (performer ? performer->attackSpeed : Fix::Zero) * SkillLogic::Share(factor);
  EnterDelayList();
}

void Skill::playAction(std::string_view animation, int32_t delay) {
  if (performer) performer->PlayAnimation(animation);
  // A delay of zero or less clears delayTime, so that BeginWaitDelay does not pick up a value left
  // from an earlier action.
  if (delay > 0)
    SetDelayTime(delay);
  else
    delayTime = Fix::Zero;
}

TreeStatus Skill::OnDelayOver() {
  // Such a skill is not run again from here; its wait simply ends, and a rage skill has its living
  // performer execute at once.
  if (!needExecuteWhenDelayOver) {
    isDelaying = false;
    if (skillType == SkillType::Rage && performer && performer->isAlive) performer->Exec();
    return TreeStatus::Success;
  }
  const TreeStatus status = Exec();
  // Until the tree reports Success the skill stays marked as delaying, and the caller gets the
  // status.
  if (status != TreeStatus::Success) return status;
  isDelaying = false;
  if (skillType == SkillType::SelfDie && performer) {
    // Set before Die, so that code run from there finds the death skill finished.
    performer->dieSkillStatus = TreeStatus::Success;
    performer->Die(performer->killer);
  }
  // A sub-skill is made for one run, so it is destroyed when its tree has succeeded.
  if (isSubSkill) Destroy();
  return TreeStatus::Success;
}

void Skill::GetCastCount() {
  const int32_t* v = Value(SkillValueType::CastTime);
  castCount = v ? *v : 0;
}

void Skill::DeductRage(int32_t num) {
  // Negated in 64 bits: INT32_MIN from a tree file would overflow.
  if (performer) performer->RageChange(static_cast<int32_t>(-static_cast<int64_t>(num)));
}

// ---- sub-skills ----

std::shared_ptr<Skill> Skill::NewSubSkill() const {
  // Has to be owned by a shared_ptr, because EnterDelayList refuses a skill that is not. The two
  // flags make OnDelayOver run the tree when the wait ends and destroy the sub-skill after it
  // succeeds.
  auto sub = std::make_shared<Skill>(workspace());
  sub->needExecuteWhenDelayOver = true;
  sub->isSubSkill = true;
  sub->manager = manager;
  return sub;
}

SkillConfigPtr Skill::SubSkillRow(int32_t id) const {
  if (!manager || !manager->config.skillTable) return nullptr;
  return manager->config.skillTable->GetData(id);
}

void Skill::ExecuteSkill() {
  const int32_t* idEntry = Value(SkillValueType::SkillID);
  if (!idEntry) return;
  const int32_t id = *idEntry;
  SkillConfigPtr row = SubSkillRow(id);
  if (!row) {
    // A sub-skill without a row does not run.
    Log("技能" + RowText() + " 子技能" + std::to_string(id) + " 无配置");
    return;
  }
  std::shared_ptr<Skill> sub = NewSubSkill();
  // Values left by ChangeSubSkillParam for this id are put in before the run, so the tree can read
  // them from the start.
  if (subSkillParams) {
    auto it = subSkillParams->find(id);
    if (it != subSkillParams->end())
      for (const auto& [key, value] : it->second) sub->SetExtendParam(key, value);
  }
  // subSkillValueTypes is null unless ChangeSubSkillDamageParam has filled it; in that case the
  // row's own values apply.
  sub->SetSubSkillConfig(std::move(row), subSkillValueTypes);
  sub->performer = performer;
  // If the tree sets a delay, the delay list keeps the sub-skill alive after this local pointer is
  // gone.
  sub->Exec();
}

// Runs the second tree of this skill's own row as a sub-skill. The values come from this skill
// instead of the row, so changes made during the battle, such as those of ChangeSkillBuff, carry
// over.
void Skill::ExecuteSubTree() {
  if (!config || config->subBehavior().empty()) return;
  std::shared_ptr<Skill> sub = NewSubSkill();
  // Assigned directly, because SetSubSkillConfig would load the main tree and read the values from
  // the row again.
  sub->config = config;
  sub->configId = configId;
  sub->skillType = skillType;
  if (!sub->LoadTree(config->subBehavior()) || !sub->SetCurrentTree(config->subBehavior()))
    Log("技能" + RowText() + " 子行为树无法加载 " + config->subBehavior());
  sub->cd = cd;
  sub->targetType = targetType;
  sub->range = range;
  // Both skills hold the same map, so a change through one shows in the other.
  sub->valueTypes = valueTypes;
  sub->buffConfig1 = buffConfig1;
  sub->buffConfig2 = buffConfig2;
  sub->buffConfig3 = buffConfig3;
  sub->buffConfig4 = buffConfig4;
  sub->buffConfig5 = buffConfig5;
  sub->hurtBuffConfig1 = hurtBuffConfig1;
  sub->hurtBuffConfig2 = hurtBuffConfig2;
  sub->hurtBuffConfig3 = hurtBuffConfig3;
  sub->hurtBuffConfig4 = hurtBuffConfig4;
  sub->hurtBuffConfig5 = hurtBuffConfig5;
  sub->performer = performer;
  sub->Exec();
}

// ---- parameters ----

Fix Skill::SkillFactor() {
  // AtkPer 15000 gives 1.5. Without the entry the factor from before stays in force.
  if (const int32_t* v = Value(SkillValueType::AtkPer)) m_SkillFactor = SkillLogic::Share(*v);
  return m_SkillFactor;
}

Fix Skill::DamageFactor(const Unit& target) const {
  Fix f = damageFactor;
  // The bonus against the target's subArmyType is added, not multiplied: 1 and 0.25 give 1.25.
  if (performer && performer->hasRestrain) f = f + performer->GetRestrainVal(target.subArmyType);
  return f;
}

// Uses the bullet's own table instead of the performer's bonus. The first entry that matches both
// army type and quality decides, and entries are not summed; one with the right army type but
// another quality does not end the search.
Fix BulletSkill::DamageFactor(const Unit& target) const {
  for (const Restrain& r : m_Restrains) {
    if (r.armyType != target.armyType) continue;
    for (int32_t q : r.qualitys)
      if (q == target.quality) return damageFactor + r.factor;
  }
  return damageFactor;
}

// A missing parameter reads as 0, so it cannot be told from a stored 0.
int32_t Skill::GetExtendParam(SkillParam type) const {
  const int32_t* v = extendParams.Find(type);
  return v ? *v : 0;
}

void Skill::ChangeSkillParam(SkillType type, SkillParam paramType, int32_t value) {
  if (!performer) return;
  if (Skill* s = performer->GetSkill(type)) s->SetExtendParam(paramType, value);
}

// Leaves the value with the performer's skill of the given type; it takes effect when ExecuteSkill
// next runs the sub-skill with that id.
void Skill::ChangeSubSkillParam(SkillType type, int32_t subSkilllID, SkillParam skillParam, int32_t value) {
  if (!performer) return;
  Skill* s = performer->GetSkill(type);
  if (!s) return;
  if (!s->subSkillParams) s->subSkillParams = std::make_unique<std::map<int32_t, SkillParamMap>>();
  (*s->subSkillParams)[subSkilllID].Set(skillParam, value);
}

void Skill::ChangeDamageParam(SkillType type) {
  if (!performer || !valueTypes) return;
  Skill* s = performer->GetSkill(type);
  if (!s) return;
  if (!s->valueTypes) s->valueTypes = std::make_shared<ValueTypeMap>();
  if (s->valueTypes == valueTypes) return;  // a shared map already holds every entry
  // Entries that only the other skill has stay. The map is changed in place, so any sub-skill
  // sharing it sees the new values as well.
  for (const auto& [key, value] : *valueTypes) s->valueTypes->Set(key, value);
}

void Skill::ChangeSubSkillDamageParam(SkillType type) {
  if (!performer) return;
  Skill* s = performer->GetSkill(type);
  if (!s) return;
  if (!s->subSkillValueTypes) {
    const int32_t* id = s->Value(SkillValueType::SkillID);
    if (!id) return;
    SkillConfigPtr row = s->SubSkillRow(*id);
    if (!row) {
      Log("技能" + s->RowText() + " 子技能" + std::to_string(*id) + " 无配置");
      return;
    }
    // Starts from a copy of the row's values because this map replaces the row's table in
    // PrepareConfig. Beginning with an empty one would lose each value that this skill does not
    // name.
    s->subSkillValueTypes = std::make_shared<ValueTypeMap>(row->valueTypes());
  }
  if (!valueTypes || s->subSkillValueTypes == valueTypes) return;
  for (const auto& [key, value] : *valueTypes) s->subSkillValueTypes->Set(key, value);
}

void Skill::ReadExtraCriticalFactor() {
  if (const int32_t* v = Value(SkillValueType::ExtraCriticalFactor)) extraCriticalFactor = *v;
}

// Writes each entry as name,value; so that Atk with 100 becomes "Atk,100;". A key without a name
// appears as its number.
std::string Skill::SkillParamToString(const ValueTypeMap& map) {
  std::string text;
  for (const auto& [key, value] : map) {
    const std::string_view name = SkillValueTypeName(key);
    text += name.empty() ? std::to_string(static_cast<int32_t>(key)) : std::string(name);
    text += ',';
    text += std::to_string(value);
    text += ';';
  }
  return text;
}

// ---- conditions and small actions ----

namespace {
TreeStatus Answer(bool ok) { return ok ? TreeStatus::Success : TreeStatus::Failure; }
}  // namespace

TreeStatus Skill::HaveTargets() const { return Answer(isIgnoreHaveTargets || !targets.empty()); }

TreeStatus Skill::HaveRefTargets() const {
  // Null entries do not count, so a list of nothing but nulls fails, while HaveTargets looks only
  // at whether its list is empty.
  for (const Unit* u : refTargets)
    if (u) return TreeStatus::Success;
  return TreeStatus::Failure;
}

TreeStatus Skill::IsTargetsDie() const {
  // Null entries count as dead, and an empty list gives Success too.
  for (const Unit* u : targets)
    if (u && u->isAlive) return TreeStatus::Failure;
  return TreeStatus::Success;
}

TreeStatus Skill::IsSkilling() const { return Answer(performer && performer->IsSkilling()); }

TreeStatus Skill::IsNormalTargetInAtkRange() const {
  return Answer(performer && performer->target && performer->IsInAttackRange());
}

// A hit equal to the remaining hit points is deadly: 100 damage against 100 gives Success. The
// whole test is negated, so a missing performer gives Success as well.
TreeStatus Skill::IsDieHit() const { return Answer(!(performer && hitDamage < performer->hp)); }

TreeStatus Skill::CheckHpUnderConfig() const {
  if (!performer) return TreeStatus::Failure;
  // A fixed Hp entry takes precedence; with both present HpPer is not looked at.
  if (const int32_t* hp = Value(SkillValueType::Hp)) return Answer(performer->hp < *hp);
  if (const int32_t* per = Value(SkillValueType::HpPer)) {
    const int32_t baseHp = performer->attribute ? performer->attribute->baseHp : 0;
    // HpPer 2500 with a baseHp of 1000 sets the limit at 250: 249 passes and 250 does not.
    return Answer(performer->hp < (SkillLogic::Share(*per) * baseHp).ToInt());
  }
  return TreeStatus::Failure;
}

void Skill::SetKiteAI(bool isOn) {
  if (performer && performer->attribute) performer->attribute->kiteAI = isOn;
}

void Skill::SetInvincible(bool isOn) {
  if (performer) performer->invincible = isOn;
}

void Skill::OpenPierce() {
  if (performer) performer->isPierce = true;
}

}  // namespace Quarrin
