// The skill's tree vocabulary. Fixed-point fields cross as their raw value (1/4096 units), so
// a tree compares and writes them without any floating point.
#include "skill_vocabulary.h"

#include <cstdint>
#include <string>

#include "battle_headless/tree_runtime.h"
#include "battle_sim/battle/battle_manager.h"
#include "battle_sim/battle/ports.h"
#include "battle_sim/battle/unit.h"

namespace battle_headless {

using namespace Quarrin;

namespace {

// Converts by number, not by name, so TreeStatus and bt::Status have to list the same outcomes
// with the same values. Reordering or inserting an enumerator in one of them still compiles, yet
// changes the result a tree sees from every condition wrapped in this call.
bt::Status ToBt(TreeStatus s) { return static_cast<bt::Status>(s); }

// The battle's effect factory, or null.
IEffectObjectFactory* Effects(const Skill& s) { return s.manager ? s.manager->effectObjectFactory : nullptr; }
// Null in two cases, a skill without a manager and a manager without a sound player, so callers
// need a single test before playing anything.
ISoundPlayer* Sounds(const Skill& s) { return s.manager ? s.manager->soundPlayer : nullptr; }

// Pairs each tree-side name with its enumerator explicitly. The order of the pairs and the numeric
// values of the enumerators therefore don't matter here, but the strings are the names a tree
// refers to: renaming an enumerator in C++ needs a change on the right side of a pair only.
void RegisterEnums(bt::Registry& reg) {
  // These values say which skills a call applies to in ChangeDamageParam, ChangeSkillParam,
  // ChangeSubSkillParam, ChangeSubSkillDamageParam and ChangeSkillBuff. A new SkillType has no
  // name in this table until a pair is added for it.
  reg.Enum<SkillType>("SkillType", {{"NormalAttack", SkillType::NormalAttack}, {"Enter", SkillType::Enter},
                                    {"Rage", SkillType::Rage}, {"Second", SkillType::Second},
                                    {"Hit", SkillType::Hit}, {"EnemyArmyDie", SkillType::EnemyArmyDie},
                                    {"OnRushEnemy", SkillType::OnRushEnemy}, {"BeKnock", SkillType::BeKnock},
                                    {"SelfArmyDie", SkillType::SelfArmyDie},
                                    {"OnArmyNumChange", SkillType::OnArmyNumChange},
                                    {"Special", SkillType::Special}, {"KillTarget", SkillType::KillTarget},
                                    {"AirStrike", SkillType::AirStrike}, {"Dive", SkillType::Dive},
                                    {"AttackStation", SkillType::AttackStation},
                                    {"EnemyHeroDie", SkillType::EnemyHeroDie}, {"SelfDie", SkillType::SelfDie},
                                    {"BeginRush", SkillType::BeginRush}, {"Passive", SkillType::Passive}});
  // Selects the parameter in GetExtendParam and in the ChangeSkillParam family. CheckHpUnderConfig
  // is a parameter name here and also the name of a condition method on the Skill type; the two
  // are registered separately and don't stand in for each other.
  reg.Enum<SkillParam>("SkillParam", {{"SpecialAttack", SkillParam::SpecialAttack}, {"IsNtkAoe", SkillParam::IsNtkAoe},
                                      {"Roar", SkillParam::Roar}, {"NormalAtkExecute", SkillParam::NormalAtkExecute},
                                      {"CheckHpUnderConfig", SkillParam::CheckHpUnderConfig},
                                      {"NormalAtkArea", SkillParam::NormalAtkArea}});
  // Value type of the targetType property, which reads and writes the enumerator itself. Note the
  // two close spellings, FriendlyHeroBufSelf and FriendlyButSelf: they are different targets, and
  // the strings match their enumerators letter for letter.
  reg.Enum<TargetType>("TargetType",
                       {{"EnemyAll", TargetType::EnemyAll}, {"EnemyHero", TargetType::EnemyHero},
                        {"EnemyArmy", TargetType::EnemyArmy}, {"FriendlyAll", TargetType::FriendlyAll},
                        {"FriendlyHero", TargetType::FriendlyHero},
                        {"FriendlyHeroBufSelf", TargetType::FriendlyHeroBufSelf},
                        {"FriendlyArmy", TargetType::FriendlyArmy},
                        {"NormalAttackTarget", TargetType::NormalAttackTarget}, {"Self", TargetType::Self},
                        {"FriendlyButSelf", TargetType::FriendlyButSelf}, {"Random", TargetType::Random}});
  // Taken by SetDamageMultiplyStatus as its first argument, together with a time.
  reg.Enum<UnitStatus>("UnitStatus", {{"Normal", UnitStatus::Normal}, {"Freeze", UnitStatus::Freeze},
                                      {"Dizzy", UnitStatus::Dizzy}, {"Stone", UnitStatus::Stone},
                                      {"Twine", UnitStatus::Twine}, {"KnockFly", UnitStatus::KnockFly},
                                      {"KnockBack", UnitStatus::KnockBack}});
  reg.Enum<SkillAttributeSourceType>("SkillAttributeSourceType", {{"Performer", SkillAttributeSourceType::Performer},
                                                                  {"Target", SkillAttributeSourceType::Target}});
  reg.Enum<SkillStatus>("SkillStatus", {{"Running", SkillStatus::Running}, {"Wait", SkillStatus::Wait}});
  // Summons: named by tree files only.
  reg.Enum<LimtSummonParamType>("LimtSummonParamType", {{"Config", LimtSummonParamType::Config},
                                                        {"TreeNodeParam", LimtSummonParamType::TreeNodeParam},
                                                        {"None", LimtSummonParamType::None}});
}

// A raw fixed-point field as an Int property.
template <Fix Skill::*Field>
int64_t GetRaw(SkillProxy& p) {
  // The field is a template argument, so each instantiation is an ordinary function with no
  // captured state whose address can be given to Prop. A field holding 1.5 is read as 6144, since
  // 1.5 * 4096 = 6144.
  return (p.sim.*Field).RawValue();
}
// Inverse of GetRaw for the same field: writing back a value that was just read restores the field
// exactly, with no rounding on the way.
template <Fix Skill::*Field>
void SetRaw(SkillProxy& p, int64_t raw) {
  // FromRaw takes the number as already scaled, so raw 2048 becomes 0.5 and raw 4096 becomes 1.
  // Treating raw as a whole number instead would make the field 4096 times too large.
  p.sim.*Field = Fix::FromRaw(raw);
}

}  // namespace

// Binds the simulation's Skill to the tree's Skill type. Each lambda is a thin forwarder that
// reaches the skill through p.sim, and its parameter list is the signature the registry gets, so
// changing the order or type of a parameter changes what trees must pass. Conditions and waits go
// through ToBt and give the tree a status; void methods give none of their own. DeathByHP and
// GetExtendParam return the skill's value as it is, without that conversion.
void RegisterSkillVocabulary(bt::Registry& reg) {
  // Enums go in before the Skill type, whose properties and methods use SkillType, SkillParam,
  // TargetType and UnitStatus in their signatures.
  RegisterEnums(reg);
  using P = SkillProxy;
  // The later t.Method chains all extend this one registration. Among the properties, range, cd
  // and delayTime are raw fixed-point, so writing 1 to cd means 1/4096, while attackCount, ntkTime
  // and castCount are plain integers. The performer crosses as an agent: reading maps the unit to
  // its tree proxy, writing maps the agent back to its simulation object. The dynamic_cast leaves
  // performer null when that object is not a Unit, so code using performer has to allow for null.
  auto t = reg.Type<P>("Skill");
  // Fields.
  t.Prop("range", &GetRaw<&Skill::range>, &SetRaw<&Skill::range>)
      .Prop("cd", &GetRaw<&Skill::cd>, &SetRaw<&Skill::cd>)
      .Prop("delayTime", &GetRaw<&Skill::delayTime>, &SetRaw<&Skill::delayTime>)
      .Prop("attackCount", [](P& p) { return p.sim.attackCount; }, [](P& p, int32_t v) { p.sim.attackCount = v; })
      .Prop("targetType", [](P& p) { return p.sim.targetType; }, [](P& p, TargetType v) { p.sim.targetType = v; })
      .Prop("ntkTime", [](P& p) { return p.sim.ntkTime; }, [](P& p, int32_t v) { p.sim.ntkTime = v; })
      .Prop("castCount", [](P& p) { return p.sim.castCount; }, [](P& p, int32_t v) { p.sim.castCount = v; })
      .Prop(
          "performer", [](P& p) { return TreeProxyOf(p.sim.performer); },
          [](P& p, bt::Agent* a) { p.sim.performer = dynamic_cast<Unit*>(SimOf(a)); });

  // Damage, chances and counters.
  t.Method("AoeDamage", [](P& p) { p.sim.AoeDamage(); })
      .Method("AoeDamage2", [](P& p) { p.sim.AoeDamage2(); })
      .Method("AoeDamageFromPerformer", [](P& p) { p.sim.AoeDamageFromPerformer(); })
      .Method("DeathByHP", [](P& p, int32_t effect) { return p.sim.DeathByHP(effect); })
      .Method("CalcBuffDamage", [](P& p) { p.sim.CalcBuffDamage(); })
      .Method("calcSkillDamage", [](P& p, int32_t hitEffect) { p.sim.calcSkillDamage(hitEffect); })
      .Method("CalcNormalAttackDamage", [](P& p, int32_t hitEffect) { p.sim.CalcNormalAttackDamage(hitEffect); })
      .Method("CalcPropertyDamage", [](P& p) { p.sim.CalcPropertyDamage(); })
      .Method("CalcDamage1", [](P& p, bool isSkill) { p.sim.CalcDamage1(isSkill); })
      .Method("CalcDamage2", [](P& p, bool isSkill) { p.sim.CalcDamage2(isSkill); })
      .Method("CalcDamage3", [](P& p, bool isSkill) { p.sim.CalcDamage3(isSkill); })
      .Method("CheckProbability", [](P& p) { return ToBt(p.sim.CheckProbability()); })
      .Method("CheckAOEProb", [](P& p) { return ToBt(p.sim.CheckAOEProb()); })
      .Method("CheckAoeSwitch", [](P& p) { return ToBt(p.sim.CheckAoeSwitch()); })
      .Method("CheckAOERate", [](P& p) { return ToBt(p.sim.CheckAOERate()); });

  // Targets.
  t.Method("FindTargets", [](P& p) { p.sim.FindTargets(); })
      .Method("HaveTargets", [](P& p) { return ToBt(p.sim.HaveTargets()); })
      .Method("HaveRefTargets", [](P& p) { return ToBt(p.sim.HaveRefTargets()); })
      .Method("IsTargetsDie", [](P& p) { return ToBt(p.sim.IsTargetsDie()); })
      .Method("IsNormalTargetInAtkRange", [](P& p) { return ToBt(p.sim.IsNormalTargetInAtkRange()); });

  // Cooldown, delays, casts, sub-skills and parameters.
  t.Method("isCoolDown", [](P& p) { return ToBt(p.sim.isCoolDown()); })
      .Method("addCD", [](P& p) { p.sim.addCD(); })
      .Method("SetDelayTime", [](P& p, int32_t time) { p.sim.SetDelayTime(time); })
      .Method("BeginWaitDelay", [](P& p) { p.sim.BeginWaitDelay(); })
      .Method("SetAttackDeply", [](P& p, int32_t factor) { p.sim.SetAttackDeply(factor); })
      .Method("playAction", [](P& p, std::string anim, int32_t delay) { p.sim.playAction(anim, delay); })
      .Method("WaitDelay", [](P& p) { return ToBt(p.sim.WaitDelay()); })
      .Method("GetCastCount", [](P& p) { p.sim.GetCastCount(); })
      .Method("DeductCastCount", [](P& p) { p.sim.DeductCastCount(); })
      .Method("DeductRage", [](P& p, int32_t num) { p.sim.DeductRage(num); })
      .Method("ExecuteSkill", [](P& p) { p.sim.ExecuteSkill(); })
      .Method("ExecuteSubTree", [](P& p) { p.sim.ExecuteSubTree(); })
      .Method("ReadExtraCriticalFactor", [](P& p) { p.sim.ReadExtraCriticalFactor(); })
      .Method("ResetExtraCriticalFactor", [](P& p) { p.sim.ResetExtraCriticalFactor(); })
      .Method("GetExtendParam", [](P& p, SkillParam type) { return p.sim.GetExtendParam(type); })
      .Method("ChangeSkillParamItSelf", [](P& p, SkillParam type, int32_t v) { p.sim.ChangeSkillParamItSelf(type, v); })
      .Method("ChangeDamageParam", [](P& p, SkillType type) { p.sim.ChangeDamageParam(type); })
      .Method("ChangeSkillParam",
              [](P& p, SkillType type, SkillParam param, int32_t v) { p.sim.ChangeSkillParam(type, param, v); })
      .Method("ChangeSubSkillParam", [](P& p, SkillType type, int32_t id, SkillParam param,
                                        int32_t v) { p.sim.ChangeSubSkillParam(type, id, param, v); })
      .Method("ChangeSubSkillDamageParam", [](P& p, SkillType type) { p.sim.ChangeSubSkillDamageParam(type); });

  // Conditions and small actions on the performer.
  t.Method("IsSkilling", [](P& p) { return ToBt(p.sim.IsSkilling()); })
      .Method("IsDieHit", [](P& p) { return ToBt(p.sim.IsDieHit()); })
      .Method("ClearHitDamage", [](P& p) { p.sim.ClearHitDamage(); })
      .Method("CheckHpUnderConfig", [](P& p) { return ToBt(p.sim.CheckHpUnderConfig()); })
      .Method("SetKiteAI", [](P& p, bool on) { p.sim.SetKiteAI(on); })
      .Method("SetInvincible", [](P& p, bool on) { p.sim.SetInvincible(on); })
      .Method("OpenPierce", [](P& p) { p.sim.OpenPierce(); })
      .Method("SetDamageMultiplyStatus",
              [](P& p, UnitStatus status, int32_t time) { p.sim.SetDamageMultiplyStatus(status, time); })
      .Method("Log", [](P& p, std::string msg) { p.sim.Log(msg); });

  // Presentation: through the battle's ports when it has them; never battle state.
  t.Method("PlaySound",
           [](P& p, std::string sound) {
             // Without a sound player the call does nothing, and the tree is not told, so a battle
             // run without sound takes the same path through the tree.
             if (ISoundPlayer* s = Sounds(p.sim)) s->PlaySound(sound);
           })
      .Method("PlayHeroSound",
              [](P& p, std::string sound) {
                // The player is looked up on every call instead of being captured, because
                // registration has no skill in hand; the manager is known only through the skill
                // the proxy refers to.
                if (ISoundPlayer* s = Sounds(p.sim)) s->PlayHeroSound(sound);
              })
      .Method("PlayAttackAnimation",
              [](P& p, std::string anim, int32_t delayFactor) { p.sim.PlayAttackAnimation(anim, delayFactor); })
      .Method("ShakeCamera",
              [](P& p, int32_t level, float seconds) {
                // The float goes straight to the effect factory and not into the skill, so this
                // call brings no floating point into the simulation. Values that do enter a Skill
                // call as fractions come as raw fixed-point instead.
                if (IEffectObjectFactory* f = Effects(p.sim)) f->ShakeCamera(level, seconds);
              })
      .Method("FaceToCameraEffect",
              [](P& p, int32_t effect) {
                // Uses the skill's own effectFactory, not the manager's effectObjectFactory that
                // Effects returns. The two pointers are separate, so one may be set while the
                // other is null, and each needs its own test.
                if (p.sim.effectFactory) p.sim.effectFactory->SpawnFaceToCameraEffect(effect);
              })
      .Method("SpawnFloatImageToPerfromer",
              [](P& p, std::string sprite) {
                // The test covers the factory; the performer is passed on as it stands, so the
                // factory may receive a null one.
                if (IEffectObjectFactory* f = Effects(p.sim)) f->SpanFloatImage(p.sim.performer, sprite);
              })
      .Method("SpawnFloatTextToPerfromer",
              [](P& p, std::string msg) {
                if (IEffectObjectFactory* f = Effects(p.sim)) f->SpanFloatText(p.sim.performer, msg);
              })
      .Method("Show",
              [](P& p) {
                // Acts on the unit directly instead of through a port, so the guard is on the
                // performer, which a tree can set to null through the performer property.
                if (p.sim.performer) p.sim.performer->ShowAction();
              })
      .Method("Hide",
              [](P& p) {
                // Same guard as Show: with no performer the call ends without effect and gives the
                // tree no sign of it.
                if (p.sim.performer) p.sim.performer->HideAction();
              })
      .Method("PlayEffectToReferTarget",
              [](P& p, int32_t effectID, bool isBind, bool isManual, int32_t instanceID, int32_t rotateType) {
                // From here on the skill itself plays the effects, so no port is looked up or
                // tested in these lambdas. The instance id is the fourth argument here but the
                // second in PlayEffectToTargets.
                p.sim.PlayEffectToReferTarget(effectID, isBind, isManual, instanceID, rotateType);
              })
      .Method("PlayEffectToTargets",
              [](P& p, int32_t effectID, int32_t instanceID, bool isManual, bool ignoreY, int32_t rotateType) {
                // This order differs from the other two effect calls: there is no isBind, and
                // ignoreY follows isManual. Since int32_t and bool convert to each other
                // implicitly, swapped arguments would still compile, so check the order against
                // the Skill method when editing.
                p.sim.PlayEffectToTargets(effectID, instanceID, isManual, ignoreY, rotateType);
              })
      .Method("PlayEffectToPerformer",
              [](P& p, int32_t effectID, bool isBind, bool isManual, int32_t instanceID, int32_t rotateType) {
                // Takes the same arguments in the same order as PlayEffectToReferTarget, so a tree
                // can move between the two without rearranging them.
                p.sim.PlayEffectToPerformer(effectID, isBind, isManual, instanceID, rotateType);
              })
      .Method("StopManualEffect",
              [](P& p, int32_t instanceID, bool fadeOut) { p.sim.StopManualEffect(instanceID, fadeOut); });

  // Deliveries: areas, summons, knocks, movement, heals and buffs.
  t.Method("MakeAreaToTarget", [](P& p) { p.sim.MakeAreaToTarget(); })
      .Method("MakeAreaToRefTargets", [](P& p) { p.sim.MakeAreaToRefTargets(); })
      .Method("MakeAreaToSkillTargets", [](P& p) { p.sim.MakeAreaToSkillTargets(); })
      .Method("MakeAreaFromPerformer",
              [](P& p, int32_t num, int32_t radius) { p.sim.MakeAreaFromPerformer(num, radius); })
      .Method("FaceToAttakcer", [](P& p) { p.sim.FaceToAttakcer(); })
      .Method("FaceToTarget", [](P& p) { p.sim.FaceToTarget(); })
      .Method("FaceToWhoKnockMe", [](P& p) { p.sim.FaceToWhoKnockMe(); })
      .Method("TauntEnemy", [](P& p) { p.sim.TauntEnemy(); })
      .Method("RushDamage", [](P& p, int32_t hitEffect) { p.sim.RushDamage(hitEffect); })
      .Method("WaitDiveComplete", [](P& p) { return ToBt(p.sim.WaitDiveComplete()); })
      .Method("DiveToTarget", [](P& p, int32_t speed) { p.sim.DiveToTarget(speed); })
      .Method("Landfall", [](P& p, int32_t time) { p.sim.Landfall(time); })
      .Method("TakeOff", [](P& p, int32_t height, int32_t time) { p.sim.TakeOff(height, time); })
      .Method("RemoveKnockStatus", [](P& p) { p.sim.RemoveKnockStatus(); })
      .Method("KnockFlyTargets", [](P& p, bool fromNode, int32_t dis) { p.sim.KnockFlyTargets(fromNode, dis); })
      .Method("KnockBackTargets", [](P& p, bool fromNode, int32_t dis) { p.sim.KnockBackTargets(fromNode, dis); })
      .Method("KnockbackTarget", [](P& p) { p.sim.KnockbackTarget(); })
      .Method("TeleportToRefTarget", [](P& p) { p.sim.TeleportToRefTarget(); })
      .Method("TeleportToTarget", [](P& p) { p.sim.TeleportToTarget(); })
      .Method("HpRecoveryToPerformer", [](P& p) { p.sim.HpRecoveryToPerformer(); })
      .Method("HpRecovery", [](P& p) { p.sim.HpRecovery(); })
      .Method("LimitNumSummon", [](P& p, int32_t effect, bool isLimit,
                                    int32_t maxNum) { p.sim.LimitNumSummon(effect, isLimit, maxNum); })
      .Method("Summon", [](P& p, int32_t effect) { p.sim.Summon(effect); })
      .Method("AttachBuff", [](P& p, int32_t effect, bool isBind,
                               int32_t rotateType) { p.sim.AttachBuff(effect, isBind, rotateType); })
      .Method("AttachBuffToTargets", [](P& p) { p.sim.AttachBuffToTargets(); })
      .Method("ChangeSkillBuff", [](P& p, SkillType skill) { p.sim.ChangeSkillBuff(skill); });

  // Projectiles. Gravity and shake time arrive as raw fixed-point (1/4096 units).
  using Raw = int64_t;
  // The lambdas below capture this helper by copy. They are stored in the registry and outlive
  // this function, so a capture by reference would dangle as soon as registration returns. As an
  // example, raw 6144 becomes 1.5.
  auto fx = [](Raw raw) { return Fix::FromRaw(raw); };
  // Ballistic and Ballistic2 hand a status back to the tree; the other methods in this group
  // launch and return nothing.
  t.Method("Ballistic",
           [fx](P& p, int32_t effect, bool isSkill, bool isAoe, int32_t speed, int32_t hitEffect, Raw gravity) {
             // Only gravity is scaled. A speed of 5 reaches the skill as 5, while a gravity of 5
             // means 5/4096; a gravity of 10 has to be passed as 40960.
             return ToBt(p.sim.Ballistic(effect, isSkill, isAoe, speed, hitEffect, fx(gravity)));
           })
      .Method("Ballistic2",
              [fx](P& p, int32_t effect, bool isSkill, bool isAoe, int32_t speed, int32_t hitEffect, bool attachBuff,
                   Raw gravity) {
                // attachBuff comes sixth and pushes gravity to seventh. An argument list written
                // for Ballistic doesn't fit here, because its gravity would land in the place of
                // the flag.
                return ToBt(p.sim.Ballistic2(effect, isSkill, isAoe, speed, hitEffect, attachBuff, fx(gravity)));
              })
      .Method("MultiBallistic",
              [fx](P& p, int32_t effect, bool isSkill, bool isAoe, int32_t speed, int32_t hitEffect, Raw gravity) {
                // Same argument list as Ballistic, but with no status returned, so a tree can't
                // use this call to learn how the launch went.
                p.sim.MultiBallistic(effect, isSkill, isAoe, speed, hitEffect, fx(gravity));
              })
      .Method("MultiBallistic2",
              [fx](P& p, int32_t effect, bool isSkill, bool isAoe, int32_t speed, int32_t hitEffect, bool attachBuff,
                   Raw gravity) {
                // Shares its argument list with Ballistic2, including attachBuff ahead of gravity,
                // and like MultiBallistic returns nothing.
                p.sim.MultiBallistic2(effect, isSkill, isAoe, speed, hitEffect, attachBuff, fx(gravity));
              })
      .Method("BallisticArea",
              [fx](P& p, int32_t effect, bool isSkill, bool isAoe, int32_t speed, int32_t hitEffect, Raw gravity) {
                // The list matches Ballistic and MultiBallistic, so the arguments stay valid when
                // a tree changes from one to another.
                p.sim.BallisticArea(effect, isSkill, isAoe, speed, hitEffect, fx(gravity));
              })
      .Method("BallisticAOE",
              [fx](P& p, int32_t effect, bool isSkill, int32_t speed, int32_t effectToMainTarget, Raw gravity) {
                // There is no isAoe argument, so speed moves up to third place, and the fourth is
                // the effect for the main target where the calls above take hitEffect.
                p.sim.BallisticAOE(effect, isSkill, speed, effectToMainTarget, fx(gravity));
              })
      .Method("NewBallistic",
              [fx](P& p, int32_t effect, int32_t speed, int32_t hitEffect, Raw gravity, bool aoe, bool attachBuff,
                   bool area, bool critical) {
                // Has no isSkill argument, and gravity sits in the middle, followed by four flags.
                // The flags are all bool, so exchanging two of them compiles without complaint and
                // quietly changes the projectile; keep them in the order aoe, attachBuff, area,
                // critical.
                p.sim.NewBallistic(effect, speed, hitEffect, fx(gravity), aoe, attachBuff, area, critical);
              })
      .Method("BezierBallistic",
              [fx](P& p, int32_t effect, bool isSkill, bool isAoe, int32_t speed, int32_t hitEffect, bool shake,
                   int32_t shakeLev, Raw shakeTime) {
                // The fixed-point argument here is the shake time, not a gravity: raw 2048 gives
                // 0.5. It is raw, unlike the float of ShakeCamera, because it goes into a Skill
                // call. It is converted and passed on even when shake is false, as are the shake
                // level and the other arguments.
                p.sim.BezierBallistic(effect, isSkill, isAoe, speed, hitEffect, shake, shakeLev, fx(shakeTime));
              })
      .Method("MultiBezierBallistic",
              [fx](P& p, int32_t effect, bool isSkill, bool isAoe, int32_t speed, int32_t hitEffect, bool shake,
                   int32_t shakeLev, Raw shakeTime) {
                // Takes the same arguments as BezierBallistic, with the shake time again last and
                // raw.
                p.sim.MultiBezierBallistic(effect, isSkill, isAoe, speed, hitEffect, shake, shakeLev, fx(shakeTime));
              })
      .Method("SingleTargetMultiBezierBallistic",
              [](P& p, int32_t effect, bool isAoe, int32_t speed, int32_t hitEffect, bool shake, int32_t num,
                 bool area, bool attachBuff) {
                // No argument is fixed-point, so this lambda doesn't capture fx. It takes the
                // shake flag without a level or time, and isAoe and area are two separate flags,
                // second and seventh in the list.
                p.sim.SingleTargetMultiBezierBallistic(effect, isAoe, speed, hitEffect, shake, num, area, attachBuff);
              })
      .Method("ReboundBallistic",
              [fx](P& p, int32_t effect, bool isSkill, bool isAoe, int32_t speed, int32_t hitEffect, Raw gravity,
                   int32_t reboundRang, int32_t decayFactor) {
                // Gravity is converted in the middle of the list while the two values after it
                // stay plain integers: 8192 means 2 as gravity but remains 8192 as reboundRang or
                // decayFactor.
                p.sim.ReboundBallistic(effect, isSkill, isAoe, speed, hitEffect, fx(gravity), reboundRang, decayFactor);
              })
      .Method("ShuttleBallistic", [](P& p, int32_t effect, int32_t speed) { p.sim.ShuttleBallistic(effect, speed); })
      .Method("LaserEffect", [](P& p, int32_t effect, int32_t hitEffect) { p.sim.LaserEffect(effect, hitEffect); });
}

}  // namespace battle_headless
