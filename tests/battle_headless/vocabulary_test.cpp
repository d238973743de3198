// The battle's tree vocabulary, pinned whole: every agent type's own members with their roles
// and argument counts. Tree files written for the game name these members; a rename, a dropped
// member, a changed argument count or a member nobody listed shows here.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "battle_headless/tree_runtime.h"

namespace battle_headless {
namespace {

// The three markers are negative, so they cannot be mistaken for an argument count, which is 0 or
// more.
constexpr int kProp = -1;  // a property trees read and write
constexpr int kList = -2;  // a list property: read by element, written whole or by element
constexpr int kGet = -3;   // a read-only property

// One expected member. A single number says both what kind it is and, for a method, how many
// arguments it takes: {"Rush", 0} is a method without arguments, {"pos", kProp} a property.
struct Name {
  const char* name;
  int params;  // a method's argument count, or kProp / kList / kGet
};

// What one agent type must register itself. Inherited members are left out and belong to the
// base's entry, so Fighter lists one method although trees for it can also call RuleMove from
// Actor. A type with nothing of its own still needs an entry, so that its presence and its base
// are checked.
struct AgentVocabulary {
  const char* type;
  const char* base;  // "" for none
  std::vector<Name> names;
  // Registered beyond the game's list: readers the sample trees and tests use.
  std::vector<Name> extras;
};

// The expected table, built on the first call and kept for the whole run. A member newly
// registered on one of these types needs a line here, and when it goes into names the total at the
// end of the test changes too. The same name may stand under several types with different counts:
// FindNearest3Column takes one argument on BattleManager and none on Shooter.
const std::vector<AgentVocabulary>& Vocabulary() {
  static const std::vector<AgentVocabulary> v = {
      {"BattleManager",
       "",
       {{"actors", kList}, {"atkActors", kList}, {"defActors", kList}, {"IsGameOver", 0}, {"NotifyResult", 0},
        {"FindNearest3Column", 1}, {"FindSameColumnEnemy", 1}, {"FindNearestEnemy", 1}},
       {{"frame", kGet}}},
      {"Actor",
       "",
       {{"column", kProp}, {"manager", kProp}, {"row", kProp}, {"units", kList}, {"target", kProp},
        {"FindNearestEnemy", 0}, {"RuleMove", 0}, {"CalcLinearMotionPos", 0}, {"BeginUnitBehavior", 0},
        {"IsTargetDieOff", 0}, {"AverageDistribution", 0}, {"StopBehavior", 0}, {"GetBattlePhase", 0},
        {"LinearMotion", 0}},
       {{"index", kGet}, {"id", kGet}, {"IsDieOff", 0}}},
      {"Fighter", "Actor", {{"FindSameColumnEnemy", 0}}, {}},
      {"Shooter", "Actor", {{"FindNearest3Column", 0}}, {}},
      {"AirForce",
       "Actor",
       {{"FindNearestEnemyActor", 0}, {"FindNearestAirForce", 0}, {"IsFlying", 0}, {"IsDiving", 0}},
       {}},
      {"Hero", "Actor", {}, {}},
      {"WallActor", "Actor", {}, {}},
      {"WallStationActor", "Actor", {}, {}},
      {"Unit",
       "",
       {{"pos", kProp},
        {"target", kProp},
        {"rage", kProp},
        {"normalAttack", kProp},
        {"leader", kProp},
        {"FindSingeTarget", 0},
        {"FindTargetInAtkRange", 0},
        {"FindTagetByType", 1},
        {"FindNearestSingeTarget", 0},
        {"FaceToTarget", 0},
        {"Rush", 0},
        {"Navigate", 0},
        {"IsKiteOn", 0},
        {"Fire", 0},
        {"GetNearestUnit", 0},
        {"ContinueLinearMotion", 0},
        {"EnterRush", 3},
        {"CloseToTarget", 0},
        {"IsTargetAlive", 0},
        {"TargetIsPriorType", 1},
        {"IsTargetInRange", 1},
        {"GetPathDistance", 0},
        {"Log", 1},
        {"ExecuteEnterSkill", 0},
        {"IsAtkCooldown", 0},
        {"IsInAttackRange", 0},
        {"Flee", 0},
        {"FindTargetInSpecialRange", 0},
        {"Show", 0},
        {"FindPath", 0},
        {"Hide", 0},
        {"FindPriorTargetInAtkRange", 3},
        {"GetBattlePhase", 0},
        {"Stand", 0},
        {"ExecuteSpecialSkill", 0},
        {"LinearMotion", 0},
        {"FindTargetInRange", 1}},
       {{"index", kGet}, {"hp", kGet}, {"IsAlive", 0}}},
      {"HeroUnit",
       "Unit",
       {{"BeginRageSkill", 0}, {"DeductRage", 1}, {"IsRageFull", 0}, {"IsRagePrepare", 0}, {"IsHaveRageSkill", 0},
        {"RageSkill", 0}},
       {{"timeAddRage", kProp}, {"isCastRageing", kProp}}},
      {"TurretUnit", "Unit", {{"Charge", 0}, {"CheckCanAtk", 0}, {"Shoot", 0}, {"ExitBattleScene", 0}}, {}},
      {"WallUnit", "Unit", {}, {}},
      {"AirForceUnit",
       "Unit",
       {{"FlyToTarget", 0},
        {"IsFlying", 0},
        {"FireStationTarget", 0},
        {"CalcDivePos", 0},
        {"Landfall", 1},
        {"ExitAttackStationStatus", 0},
        {"ExitAirStrikeStatus", 0},
        {"EnterAttackStationStatus", 0},
        {"AirStrikeStatus", 0},
        {"ClearTarget", 0},
        {"IsSiegeBattle", 0},
        {"IsAttaker", 0},
        {"IsAttackStationStatus", 0},
        {"IsTakeoffStatus", 0},
        {"HasDiveSkill", 0},
        {"HasAirStrikeSkill", 0},
        {"IsInAttackStationSkillRange", 0},
        {"IsInAirStrikeRange", 0},
        {"FindNoneShooterTarget", 0},
        {"FindShooterTarget", 0},
        {"FindStationTarget", 0},
        {"ExecuteDiveSkill", 0},
        {"ExecuteAirStrikeSkill", 0}},
       {}},
      {"Buff",
       "",
       {// Properties.
        {"status", kProp}, {"hp", kProp}, {"time", kProp}, {"owner", kProp}, {"isReachCondition", kProp},
        {"isTrigger", kProp},
        // Without arguments.
        {"AoeDamage", 0}, {"AoeDamageByTargetProperty", 0}, {"AddDamageFactorByTime", 0}, {"CalcHpFromProperty", 0},
        {"CalcHpFromPropertyToPerformer", 0}, {"ReduceHpFromProperty", 0}, {"CalcArmyProNumChangeAttribute", 0},
        {"TauntEnemy", 0}, {"MakeArea", 0}, {"ReturnDamage", 0}, {"AttachBuffToOwner", 0},
        {"AttachBuffToTargets", 0}, {"AttachSeriesBuff", 0}, {"ChangeAttributeByBuffCount", 0}, {"CalcBuffHp", 0},
        {"CheckNormalAtkCritical", 0}, {"CheckAtkTime", 0}, {"CheckAddDamageFactorTime", 0},
        {"TauntFromPerfomer", 0}, {"ClearDamage", 0}, {"DamageDecution", 0}, {"DamageToHp", 0}, {"IsTrigger", 0},
        {"Remove", 0},
        // One switch.
        {"ChangeAtkByProID", 1}, {"Twine", 1}, {"ChangeCritical", 1}, {"ChangeDefense", 1}, {"ChangeAtkRange", 1},
        {"ChangeAtk", 1}, {"ChangeAtkSpeed", 1}, {"ChangeDr", 1}, {"ChangeHitRate", 1}, {"ChangeRage", 1},
        {"ChangeTimeAddRage", 1}, {"ChangeTenacity", 1}, {"ChangeDodge", 1}, {"ChangeDa", 1}, {"ChangeHpMax", 1},
        {"ChangeHp", 1}, {"ChangeSpeed", 1}, {"ChangeRealDefense", 1}, {"ChangeRealDamage", 1},
        {"ChangeAdTakeCure", 1}, {"ChangeAttribute", 1}, {"ChangeSelfDrFactor", 1}, {"Invincible", 1},
        // The rest.
        {"SuperArmorEffect", 2}, {"PlaySound", 1}, {"StopSound", 1}, {"Freeze", 1}, {"Dizzy", 1}, {"Stone", 1},
        {"PlayEffectToOwner", 2}, {"PlayEffectToPerformer", 2}, {"AttachMaterialEffect", 1},
        {"ChangeMaterialAlphaEffect", 3}, {"ChangeSkillParam", 3}, {"ChangeSkillDamageParam", 1},
        {"ChangeSkillDamageFactorByHp", 1}, {"ChangeRageByUnitDieNum", 2}, {"ChangeAttributeByUnitDieNum", 1},
        {"KnockFly", 2}, {"KnockBack", 2}, {"AddBuffInArea", 1}, {"SummonUnit", 1}},
       {}},
      {"Skill",
       "",
       {// Fields.
        {"range", kProp}, {"attackCount", kProp}, {"cd", kProp}, {"targetType", kProp}, {"ntkTime", kProp},
        {"castCount", kProp}, {"performer", kProp}, {"delayTime", kProp},
        // Methods.
        {"AoeDamage", 0}, {"AoeDamage2", 0}, {"AoeDamageFromPerformer", 0}, {"Log", 1}, {"playAction", 2},
        {"PlayAttackAnimation", 2}, {"PlaySound", 1}, {"PlayHeroSound", 1}, {"FindTargets", 0},
        {"MakeAreaToTarget", 0}, {"FaceToAttakcer", 0}, {"FaceToTarget", 0}, {"FaceToCameraEffect", 1},
        {"FaceToWhoKnockMe", 0}, {"TauntEnemy", 0}, {"RushDamage", 1}, {"SingleTargetMultiBezierBallistic", 8},
        {"BallisticArea", 6}, {"BallisticAOE", 5}, {"Ballistic", 6}, {"Ballistic2", 7}, {"ReboundBallistic", 8},
        {"WaitDiveComplete", 0}, {"WaitDelay", 0}, {"ShakeCamera", 2}, {"ReadExtraCriticalFactor", 0},
        {"GetCastCount", 0}, {"PlayEffectToReferTarget", 5}, {"MakeAreaToRefTargets", 0},
        {"MakeAreaToSkillTargets", 0}, {"AttachBuffToTargets", 0}, {"SpawnFloatImageToPerfromer", 1},
        {"SpawnFloatTextToPerfromer", 1}, {"PlayEffectToTargets", 5}, {"PlayEffectToPerformer", 5},
        {"MultiBallistic", 6}, {"MultiBallistic2", 7}, {"MultiBezierBallistic", 8}, {"AttachBuff", 3},
        {"ChangeSkillParamItSelf", 2}, {"ChangeDamageParam", 1}, {"ChangeSkillParam", 3},
        {"ChangeSubSkillParam", 4}, {"ChangeSubSkillDamageParam", 1}, {"HpRecoveryToPerformer", 0},
        {"HpRecovery", 0}, {"GetExtendParam", 1}, {"KnockFlyTargets", 2}, {"KnockBackTargets", 2},
        {"KnockbackTarget", 0}, {"LaserEffect", 2}, {"DeathByHP", 1}, {"CalcBuffDamage", 0},
        {"calcSkillDamage", 1}, {"CalcNormalAttackDamage", 1}, {"CalcPropertyDamage", 0}, {"IsTargetsDie", 0},
        {"CheckProbability", 0}, {"CheckAOEProb", 0}, {"CheckAoeSwitch", 0}, {"CheckAOERate", 0}, {"Landfall", 1},
        {"RemoveKnockStatus", 0}, {"OpenPierce", 0}, {"BeginWaitDelay", 0}, {"DeductRage", 1},
        {"DeductCastCount", 0}, {"addCD", 0}, {"IsNormalTargetInAtkRange", 0}, {"BezierBallistic", 8},
        {"CalcDamage1", 1}, {"CalcDamage2", 1}, {"CalcDamage3", 1}, {"SetKiteAI", 1}, {"SetAttackDeply", 1},
        {"SetDamageMultiplyStatus", 2}, {"SetInvincible", 1}, {"SetDelayTime", 1}, {"TakeOff", 2},
        {"isCoolDown", 0}, {"HaveTargets", 0}, {"HaveRefTargets", 0}, {"IsSkilling", 0}, {"IsDieHit", 0},
        {"ClearHitDamage", 0}, {"TeleportToRefTarget", 0}, {"TeleportToTarget", 0}, {"ChangeSkillBuff", 1},
        {"StopManualEffect", 2}, {"ShuttleBallistic", 2}, {"Show", 0}, {"LimitNumSummon", 3},
        {"DiveToTarget", 1}, {"NewBallistic", 8}, {"CheckHpUnderConfig", 0}, {"Hide", 0},
        {"MakeAreaFromPerformer", 2}, {"Summon", 1}, {"ExecuteSkill", 0}, {"ExecuteSubTree", 0},
        {"ResetExtraCriticalFactor", 0}},
       {}},
      {"Agent", "", {}, {}},
  };
  return v;
}

// Compares one registered member with its entry: role, then argument count for a method, or kind
// and access for a property. Argument types are not compared, so a change from one type to another
// with the same count passes here.
void ExpectMember(const bt::AgentType& type, const Name& want) {
  // Puts a name such as Unit.Rush in front of failures, since the checks below run for hundreds of
  // members from the same lines.
  SCOPED_TRACE(type.name() + "." + want.name);
  const auto it = type.members().find(want.name);
  // Stops before the end iterator is used. The return leaves this helper only, so the caller goes
  // on to the next name and one run can report several absent members.
  ASSERT_NE(it, type.members().end()) << "not registered on " << type.name();
  const bt::Member& m = it->second;
  // Zero or more means a method, and the early return keeps methods away from the property checks.
  if (want.params >= 0) {
    EXPECT_EQ(m.role, bt::Member::Role::Method);
    EXPECT_EQ(m.params.size(), static_cast<size_t>(want.params));
    return;
  }
  EXPECT_EQ(m.role, bt::Member::Role::Property);
  // Works both ways: an entry marked kList must be a list of agents, and a property marked
  // otherwise must not be one.
  EXPECT_EQ(m.type.kind == bt::Kind::AgentList, want.params == kList);
  // A property counts as writable when its setter is filled in. Lists have a setter of their own,
  // setList, so looking at set alone would test the wrong one.
  const bool writable = want.params == kList ? static_cast<bool>(m.setList) : static_cast<bool>(m.set);
  // For "frame", marked kGet, both sides must be false; for "units", marked kList, both must be
  // true. So a read-only property that gains a setter fails just like a writable one that loses
  // it.
  EXPECT_EQ(writable, want.params != kGet) << "writable";
}

// Checks in both directions, so the table and the registry have to agree exactly: each listed
// member must be registered, and each member registered on a listed type must be listed.
TEST(TreeVocabulary, EveryAgentTypeHasExactlyItsListedMembers) {
  const bt::Registry& reg = BattleRegistry();
  size_t listed = 0;
  for (const AgentVocabulary& agent : Vocabulary()) {
    SCOPED_TRACE(agent.type);
    const bt::AgentType* type = reg.FindType(agent.type);
    // An unregistered type ends the test here, because the lines below use the pointer.
    ASSERT_NE(type, nullptr);
    // The first character of "" is the terminating zero, so a type without a base expects null.
    // Agent has an entry of its own but is the base of none of the others.
    const bt::AgentType* base = *agent.base ? reg.FindType(agent.base) : nullptr;
    EXPECT_EQ(type->base(), base);
    std::set<std::string> want;
    for (const auto* names : {&agent.names, &agent.extras}) {
      for (const Name& n : *names) {
        // The set is shared by names and extras, so a member written in both is caught as well as
        // one written twice in the same list.
        EXPECT_TRUE(want.insert(n.name).second) << n.name << " listed twice";
        ExpectMember(*type, n);
      }
    }
    // Extras are checked like the rest but left out of the total, so adding a reader for tests
    // does not change the number below.
    listed += agent.names.size();
    // The other direction: finds members that were registered but not listed. It relies on
    // members() holding a type's own members only, as Unit's would otherwise be reported as
    // unlisted on HeroUnit.
    for (const auto& [name, member] : type->members()) EXPECT_TRUE(want.count(name)) << name << " is not listed";
  }
  // Catches a member dropped from the table and the registry together, which the two-way
  // comparison cannot see. The total is made up of 8 for BattleManager, 14 for Actor, 6 for the
  // squad types derived from it, 37 for Unit, 33 for the unit types derived from it, 72 for Buff
  // and 109 for Skill.
  EXPECT_EQ(listed, 279u);
}

}  // namespace
}  // namespace battle_headless
