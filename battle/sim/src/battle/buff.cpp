// Quarrin::Buff: the run operation, the events, removal and release.
#include "battle_sim/battle/buff.h"

#include <array>

#include "battle_sim/battle/battle_manager.h"
#include "battle_sim/battle/ports.h"
#include "battle_sim/battle/unit.h"

namespace Quarrin {

namespace {

// Entry 0 names code 1, so code 2 reads "AtkPer". A name inserted in the middle would mislabel
// every code after it.
constexpr std::array<std::string_view, 96> kValueTypeNames = {
      "Atk", "AtkPer", "MaxAtkPer", "Def", "DefPer", "MaxDefPer", "Hp", "HpPer", "MaxHpPer", "Crt", "CrtPer",
      "MaxCrtPer", "Dod", "DodPer", "MaxDodPer", "RedDamPer", "MaxRedDamPer", "RedCrtPer", "MaxRedCrtPer",
      "DamPer", "MaxDamPer", "MoveSpd", "MoveSpdPer", "MaxMoveSpdPer", "AtkSpd", "AtkSpdPer", "MaxAtkSpdPer",
      "HitRatePer", "MaxHitRatePer", "AtkRang", "AtkRangPer", "MaxAtkRang", "MaxAtkRangPer", "HpLim",
      "HpLimPer", "MaxHpLim", "MaxHpLimPer", "SkillRedDamPer", "MaxSkillRedDamPer", "Msec", "Lev", "Num",
      "ArmyID1", "ArmyID2", "ArmyID3", "ArmyID4", "HeroID", "SoliderNum", "SkillID", "BuffID", "Rage",
      "Phyle", "AttackTime", "NormalAtkCd", "ExcuteNormalHp", "ExcuteHeroHp", "ExcuteBossHp", "ActDam",
      "NtkAoeRate", "NtkAoeProb", "NtkAoeSwitch", "NtkRate", "RangeAtkTarget", "CastTime", "BuffDaPer",
      "ArmyClassAddPer", "AdTakeCure", "AdTakeCurePer", "MaxAdTakeCure", "MaxAdTakeCurePer",
      "NtkPenetrateRate", "NtkPenetrateProb", "NtkPenetrateSwitch", "NtkCrtRat", "Probability",
      "MultipleDamage", "CounteRat", "MultipleBetweenTime", "KnockOffDis", "KnockFlyDis", "MaxCount",
      "TauntRange", "ReturnDamage", "StatisticBuffID", "ExtraCriticalFactor", "DamageFactor1",
      "DamageFactor2", "DamageFactor3", "SummonLevel", "SummonStar", "NtkDamageAddTime", "RageIncrease",
      "StraightDamage", "StraightDamagePer", "StraightDefence", "StraightDefencePer"};

// Indexed by the value itself, without the shift used for value types: 0 is "OnAttach" and 4 is
// "OnTick".
constexpr std::array<std::string_view, 11> kStatusNames = {"OnAttach", "OnAttack",     "OnHit",      "OwnerDie",
                                                           "OnTick",   "OnRemove",     "PerformerDie", "KillTarget",
                                                           "NormalAttack", "OnRushHit", "ExitRush"};
constexpr std::array<std::string_view, 4> kAttachTypeNames = {"Hurt", "Skill", "Area", "Critical"};

// `index` selects the name, while `value` is what gets printed when no name exists. Value type
// code 0 gives index -1 and so comes out as "0".
template <size_t N>
std::string NameOr(const std::array<std::string_view, N>& names, int64_t index, int32_t value) {
  if (index >= 0 && index < static_cast<int64_t>(N)) return std::string(names[static_cast<size_t>(index)]);
  return std::to_string(value);
}

}  // namespace

std::string BuffStatusName(int32_t value) { return NameOr(kStatusNames, value, value); }
std::string BuffAttachTypeName(int32_t value) { return NameOr(kAttachTypeNames, value, value); }

// Writes each entry as name, comma, value, semicolon, in the order of the map. An empty map gives
// an empty string.
std::string Buff::BuffParamToString(const ValueTypeMap& valueTypes) {
  std::string out;
  for (const auto& [type, value] : valueTypes) {
    const auto code = static_cast<int32_t>(type);
    // Widened before subtracting, so that even the smallest 32-bit code cannot overflow.
    out += NameOr(kValueTypeNames, int64_t{code} - 1, code);
    out += ',';
    out += std::to_string(value);
    out += ';';
  }
  return out;
}

// Runs the tree once and returns its status. A destroyed buff counts as Success without running;
// one whose tree is missing counts as Failure and is reported to the owner only once.
TreeStatus Buff::Run() {
  if (destroyed()) return TreeStatus::Success;
  TreeStatus result;
  if (treeMissing) {
    if (!m_loggedFailure) {
      m_loggedFailure = true;
      if (owner)
        owner->Report("Buff " + std::to_string(id) + ": tree \"" + (config ? config->behavior : std::string()) +
                      "\" did not load; the buff runs as failure");
    }
    result = TreeStatus::Failure;
  } else {
    // The depth tells Destory that a run is in progress, and it also covers runs nested within one
    // another.
    ++m_runDepth;
    result = Exec();
    --m_runDepth;
    // Only the outermost run lets go of the workspace. If Destory is called at depth 2, the inner
    // return leaves depth 1 and keeps it, and the outer return drops it.
    if (m_runDepth == 0 && m_dropPending) {
      m_dropPending = false;
      DropWorkspace();
    }
  }
  // Owner and config are tested after the run because Destory, called from within the tree, sets
  // both to null.
  if (isTrigger && owner && config && owner->manager && owner->manager->effectObjectFactory &&
      (!config->triggerDesc.empty() || !config->triggerFloatImage.empty())) {
    owner->manager->effectObjectFactory->SpawnBuffText(owner, config.get(), true);
  }
  return result;
}

void Buff::OnInterval() {
  RunWith(BuffStatus::OnTick);
  // The countdown is restarted only after the tick has run, and not if that run destroyed the
  // buff.
  if (!destroyed()) interval = intervalTime;
}

void Buff::OnPerformetDie() {
  // A buff that is being removed or is already over no longer reacts to its performer's death.
  if (status == BuffStatus::OnRemove || isOver) return;
  RunWith(BuffStatus::PerformerDie);
}

// Asks the owner to take the buff out and marks it over; effects and memory are left to OnRemove
// and Destory. The flag is set before the owner is told, so a repeated call from there returns at
// once.
void Buff::Remove() {
  if (m_IsRemoved) return;
  m_IsRemoved = true;
  if (owner) owner->WillRemoveBuff(this);
  isOver = true;
}

// Ends both visual effects. Clearing the pointers keeps a second call from ending them twice.
void Buff::OnRemove() {
  m_IsRemoved = true;
  if (effectObject) {
    effectObject->Over(false);
    effectObject = nullptr;
  }
  if (buffEffectObject) {
    buffEffectObject->Over(false);
    buffEffectObject = nullptr;
  }
}

// Drops all references and may be called repeatedly. Effect objects are merely forgotten here, so
// OnRemove has to come first if they are to be ended.
void Buff::Destory() {
  if (destroyed()) return;
  m_destroyed = true;
  fromSkill = nullptr;
  config.reset();
  performer = nullptr;
  effectObject = nullptr;
  buffEffectObject = nullptr;
  targets.clear();
  // clear() alone keeps the capacity; this asks for the memory to be given back as well.
  targets.shrink_to_fit();
  owner = nullptr;
  // Released from inside its own tree run (an action pushed it out): the runtime still works
  // on this agent's state, so it lets go once the run has returned.
  if (m_runDepth > 0) {
    m_dropPending = true;
  } else {
    DropWorkspace();
  }
}

}  // namespace Quarrin
