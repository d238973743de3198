/*
 * Joins a simulated unit to its model on screen. Hooks on the battle thread run the base unit's
 * step first, then publish numbers as atomics in m_State and queue closures in m_Actions; the main
 * thread drains those closures with doActions and moves the model in SceneObjectUpdate. Damage
 * numbers cross in a queue of their own, m_Damages, which HpChange empties. A death takes one of
 * two paths: Die queues DieEffect for a unit on the ground, while a unit that dies in flight is
 * finished by its landing in SceneObjectUpdate and then by KnockflyDeath. The model has to be set
 * before the bar is made, because the bar takes the model's transform at that moment.
 */
#include "battle_view/units/army_unit.h"

#include <cmath>

#include "battle_sim/battle/actor.h"
#include "battle_sim/battle/unit_attribute.h"
#include "battle_view/battle_sound_manager.h"
#include "battle_view/driver/battle_updater.h"
#include "battle_view/hud/hp_bar.h"
#include "battle_view/units/battle_animation_name.h"
#include "battle_view/units/unit_view.h"
#include "city/gpu_animator.h"
#include "engine/render.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/world.h"

namespace battle_view {

// The simulation is flat, so its pos.y becomes the view's z and its separate y becomes the height.
// Each field is stored by itself with relaxed order: a reader may see the x of one tick beside the
// z of another, so the fields must not be relied on as one consistent snapshot.
void UnitViewState::Publish(const Quarrin::Unit& u) {
  x.store(u.pos.x.ToFloat(), std::memory_order_relaxed);
  z.store(u.pos.y.ToFloat(), std::memory_order_relaxed);
  height.store(u.y.ToFloat(), std::memory_order_relaxed);
  hp.store(u.hp, std::memory_order_relaxed);
  moving.store(u.moving, std::memory_order_relaxed);
  alive.store(u.isAlive, std::memory_order_relaxed);
  rage.store(u.rage.ToFloat(), std::memory_order_relaxed);
  // A unit without attributes leaves these flags and the knock point at the values they last had.
  if (const auto* a = u.attribute.get()) {
    knockfly.store(a->isKnockfly, std::memory_order_relaxed);
    knockback.store(a->isKnockback, std::memory_order_relaxed);
    takeoff.store(a->isTakeoff, std::memory_order_relaxed);
    dive.store(a->isDive, std::memory_order_relaxed);
    jumping.store(a->jumping, std::memory_order_relaxed);
    flying.store(a->isFly, std::memory_order_relaxed);
    knockX.store(a->knockPos.x.ToFloat(), std::memory_order_relaxed);
    knockZ.store(a->knockPos.y.ToFloat(), std::memory_order_relaxed);
  }
}

}  // namespace battle_view

namespace {

using UnitViewTimers = battle_view::ViewTimers;

// It is the squad's leader that counts, not the unit: a common soldier led by a hero gives true. A
// null unit, or one without a leader, gives false.
bool HeroSquad(const Quarrin::Unit* u) { return u && u->leader && u->leader->isHero; }

}  // namespace

ArmyUnit::ArmyUnit(Quarrin::TreeWorkspace* workspace) : Quarrin::Unit(workspace) {}

ArmyUnit::~ArmyUnit() = default;

HpBar* ArmyUnit::hpBar() const { return m_HpBar.get(); }
GpuAnimator* ArmyUnit::animator() const { return m_Animator.get(); }

bool ArmyUnit::ShowNumbers() const {
  return damageTexts && damageTexts->isShowEffect.load(std::memory_order_relaxed);
}

// The hero flag is worked out here, on the caller's thread, so that the main thread need not
// follow the attacker's leader later. It overwrites whatever the caller put in the entry.
void ArmyUnit::QueueDamage(DamageText::HurtInfo info) {
  info.attackerIsHero = HeroSquad(info.attacker);
  m_Damages.Enqueue(std::move(info));
}

void ArmyUnit::PublishState() { m_State.Publish(*this); }

// ---- hooks (battle thread) ----

void ArmyUnit::AddHp(int32_t value, Quarrin::Unit* performer) {
  // The base call changes hp, so it must come before the store that publishes it.
  Quarrin::Unit::AddHp(value, performer);
  m_State.hp.store(hp, std::memory_order_relaxed);
  // The number is queued ahead of the HpChange closure below, which then finds it waiting. A value
  // of 0 queues no number but still refreshes the bar.
  if (HeroSquad(performer) && ShowNumbers()) {
    if (value > 0) QueueDamage({value, DamageText::TextType::Heal, {}, nullptr});
    else if (value < 0) QueueDamage({value, DamageText::TextType::Normal, {}, performer});
  }
  // The closure carries no hp. HpChange reads the published value when it runs, so two changes
  // within one frame both show the latest hp.
  AddActions([this] { HpChange(); });
}

void ArmyUnit::PlayAnimation(std::string_view animation) { WillPlayAnimation(animation); }

namespace {
// The attack state at the attack speed of the moment.
void PlayAttackState(std::string& current, GpuAnimator* a, std::string_view name, float perAttack) {
  // The name is recorded even when there is no animator to play it.
  current = name;
  if (!a) return;
  // perAttack is the time one attack may take, so the state is stretched or squeezed to fit: a
  // state of 1.2 s with an interval of 0.6 s plays at speed 2, and with 2.4 s at 0.5.
  const GpuAnimatorState* state = a->GetState(name);
  // Without a state, or with no attack interval, the animation plays at its own speed.
  const float scale = state && perAttack > 0 ? state->time / perAttack : 1.0f;
  // A state of zero length would give speed 0 and freeze the pose; that and a result that is not
  // finite fall back to 1.
  a->Play(name, scale > 0 && std::isfinite(scale) ? scale : 1.0f);
}
}  // namespace

void ArmyUnit::PlayAttackAnimation(std::string_view animation) {
  // Pairs with the release stores that mark the death: once it is seen, no further attack
  // animation is queued over the dying one.
  if (m_IsDie.load(std::memory_order_acquire)) return;
  // Read now and carried by value, because the simulation may change the attack speed before the
  // closure runs on the main thread.
  const float perAttack = attackSpeed.ToFloat();
  // A known name travels as its number: the closure then fits std::function's own storage.
  if (const int32_t known = BattleAnimationName::IndexOf(animation); known >= 0) {
    AddActions([this, known, perAttack] {
      PlayAttackState(m_AttackAnimation, m_Animator.get(), BattleAnimationName::At(known), perAttack);
    });
    return;
  }
  // Names outside the known list get a numbered slot, which keeps the closure as small as for a
  // known name.
  if (const int32_t slot = OtherNameSlot(animation); slot >= 0) {
    AddActions([this, slot, perAttack] {
      PlayAttackState(m_AttackAnimation, m_Animator.get(), m_OtherNames[static_cast<size_t>(slot)], perAttack);
    });
    return;
  }
  // With the slots full, the closure owns a copy of the name, since the caller's string_view may
  // be gone by the time it runs.
  AddActions([this, name = std::string(animation), perAttack] {
    PlayAttackState(m_AttackAnimation, m_Animator.get(), name, perAttack);
  });
}

// Gives a name the same number on each call: the first new name gets 0, the next 1, and the first
// one again 0. A filled slot is not written again, and it is filled before the closure holding its
// number is queued, so the main thread can read it while the battle thread fills others. Returns
// -1 once the slots are used up.
int32_t ArmyUnit::OtherNameSlot(std::string_view name) {
  for (int32_t i = 0; i < m_OtherNameCount; ++i)
    if (m_OtherNames[static_cast<size_t>(i)] == name) return i;
  if (m_OtherNameCount >= kOtherNameSlots) return -1;
  m_OtherNames[static_cast<size_t>(m_OtherNameCount)] = std::string(name);
  return m_OtherNameCount++;
}

void ArmyUnit::HitAction(int32_t& damage, bool isNormalAttack, bool isCritical, Quarrin::Unit* attacker,
                         bool isBallistic) {
  // damage is passed by reference and the base call may change it, so the checks and the number
  // below use what it leaves behind.
  Quarrin::Unit::HitAction(damage, isNormalAttack, isCritical, attacker, isBallistic);
  m_State.hp.store(hp, std::memory_order_relaxed);
  AddActions([this] { HpChange(); });
  // The bar follows every hit, the number does not: a plain hit of 40 by a unit outside a hero's
  // squad shows none, while the same hit as a critical shows 40. Damage below 1 shows no number.
  if ((HeroSquad(attacker) || isCritical) && ShowNumbers() && damage >= 1)
    QueueDamage({damage, isCritical ? DamageText::TextType::Critial : DamageText::TextType::Normal, {}, attacker});
}

void ArmyUnit::SkillHitAction(int32_t& damage, bool isCritical, Quarrin::Unit* attacker) {
  HitAction(damage, false, isCritical, attacker, false);
}

void ArmyUnit::HideAction() {
  AddActions([this] {
    if (auto* a = m_Animator.get()) a->Hide();
  });
}

// The base call decides whether the unit is really dead, and the checks below read its outcome. A
// unit whose death skill is still running, or which is still flying from a knock, is not finished
// here; the flight's landing does that for the latter.
void ArmyUnit::Die(Quarrin::Unit* attacker) {
  Quarrin::Unit::Die(attacker);
  PublishState();
  const bool flying = attribute && attribute->isKnockfly;
  if (!IsAlive() && dieSkillStatus != Quarrin::TreeStatus::Running && !flying &&
      !m_IsDie.load(std::memory_order_acquire)) {
    // m_IsDie is set after the effect is queued. It holds back later animation requests, and it
    // keeps a second call from queuing the effect and the removal again.
    AddActions([this] { DieEffect(); });
    if (m_Updater) m_Updater->removeUnits.Enqueue(this);
    m_IsDie.store(true, std::memory_order_release);
  }
}

void ArmyUnit::MoveAction() {
  Quarrin::Unit::MoveAction();
  // Checked after the base call; a unit that may not move keeps its present animation and starts
  // no sound.
  if (!attribute || !attribute->canMove) return;
  WillPlayAnimation(BattleAnimationName::RUN);
  if (m_MoveSoundId != 0) {
    const uint32_t id = m_MoveSoundId;
    AddActions([this, id] {
      if (m_Updater && m_Updater->soundManager) m_Updater->soundManager->PlaySound(id);
    });
  }
}

void ArmyUnit::StandAction() {
  Quarrin::Unit::StandAction();
  WillPlayAnimation(BattleAnimationName::IDLE);
  if (m_MoveSoundId != 0) {
    const uint32_t id = m_MoveSoundId;
    AddActions([this, id] {
      if (m_Updater && m_Updater->soundManager) m_Updater->soundManager->StopSound(id);
    });
  }
}

void ArmyUnit::PauseAction() {
  AddActions([this] {
    if (auto* a = m_Animator.get()) a->Pause();
  });
}

void ArmyUnit::ResumeAction() {
  AddActions([this] {
    if (auto* a = m_Animator.get()) a->Resume();
  });
}

void ArmyUnit::KnockbackAction(Quarrin::Fix knockBackDis, Quarrin::Vector2 from) {
  Quarrin::Unit::KnockbackAction(knockBackDis, from);
  // Plays only if the base call left the unit in knockback, so a knock that did not take hold
  // leaves the animation alone.
  if (attribute && attribute->canKnockback && attribute->isKnockback) WillPlayAnimation(BattleAnimationName::KNOCK_BACK);
}

void ArmyUnit::KnockflyAction(Quarrin::Fix flyDis, Quarrin::Vector2 from) {
  Quarrin::Unit::KnockflyAction(flyDis, from);
  if (!attribute || !attribute->canKnockfly || !attribute->isKnockfly) return;
  // Publishes the knockfly flag and the knock point at once, so that the view can start the flight
  // from them.
  PublishState();
  WillPlayAnimation(BattleAnimationName::FLOWN_LOOP);
  const float h = y.ToFloat();
  const float dx = pos.x.ToFloat() - attribute->knockPos.x.ToFloat();
  const float dz = pos.y.ToFloat() - attribute->knockPos.y.ToFloat();
  (void)h;  // both ends at the unit's height
  const float distance = std::sqrt(dx * dx + dz * dz);
  const float speed = attribute->knockSpeed.ToFloat();
  // Each unit of knockfly distance takes one off the gravity: a distance of 3 gives 5 + g, a
  // distance of 8 gives g. Shorter knocks therefore fall harder.
  const float gravity = (8 - attribute->knockflyDistance.ToFloat()) + g;
  m_FlightActive.store(true, std::memory_order_relaxed);
  m_Time.store(0, std::memory_order_relaxed);
  m_KnockFlyG.store(gravity, std::memory_order_relaxed);
  // Half the flight time multiplied by gravity makes the rise end midway. With distance 6 and
  // speed 3 the flight lasts 2 s, so the upward speed is 1 x gravity: it reaches zero after 1 s
  // and the model is back down after 2 s. Without a speed there is no rise.
  m_VerticalSpeed.store(speed > 0 ? distance / speed * 0.5f * gravity : 0, std::memory_order_relaxed);
}

void ArmyUnit::ExitKnockback() { Quarrin::Unit::ExitKnockback(); }

void ArmyUnit::FlownupAction() {
  Quarrin::Unit::FlownupAction();
  if (isAlive) WillPlayAnimation(BattleAnimationName::FLOWN_END_ALIVE);
}

void ArmyUnit::ExitKnockfly() {
  Quarrin::Unit::ExitKnockfly();
  m_KnockHeight.store(0, std::memory_order_relaxed);
  // A dead unit's model finishes its fall on the view's own flight; a living one ends here.
  if (isAlive) m_FlightActive.store(false, std::memory_order_relaxed);
}

void ArmyUnit::SetDir(Quarrin::Vector2 d) {
  Quarrin::Unit::SetDir(d);
  // The base gets each call, but a zero direction or a repeat of the last one queues no turn.
  // m_LastDir is used here on the battle thread, while m_RotateDir is written inside the closure
  // on the main thread.
  if (d == Quarrin::Vector2::Zero || d == m_LastDir) return;
  m_LastDir = d;
  // Two floats beside `this` keep the closure within std::function's own storage: no
  // allocation per turn.
  const float x = d.x.ToFloat(), z = d.y.ToFloat();
  AddActions([this, x, z] {
    m_RotateDir = engine::Vector3(x, 0, z);
    Rotate();
  });
}

void ArmyUnit::ShowAction() {
  AddActions([this] {
    if (auto* a = m_Animator.get()) a->Show();
  });
}

void ArmyUnit::OnStoneEffect(bool isOn) {
  AddActions([this, isOn] {
    if (looks) looks->Look(*this, "stone", isOn);
  });
}

void ArmyUnit::OnSuprtArmorEffect(bool isOn, bool showEffect) {
  if (!showEffect) return;
  AddActions([this, isOn] {
    if (looks) looks->Look(*this, "superArmor", isOn);
  });
}

void ArmyUnit::OnInvisibility(bool isOn) {
  Quarrin::Unit::OnInvisibility(isOn);
  AddActions([this, isOn] {
    if (looks) looks->Look(*this, "invisibility", isOn);
  });
}

void ArmyUnit::MissAction() {
  AddActions([this] {
    if (damageTexts) damageTexts->ShowImage(*this, "com_weimingzhong", true);
  });
}

void ArmyUnit::WillPlayAnimation(std::string_view name) {
  // After death is marked, requests are dropped so that nothing replaces the death animation.
  // Otherwise the name travels in the same three ways as in PlayAttackAnimation, and
  // m_CurAnimation is set inside the closure so that the main thread's Play() can repeat it.
  if (m_IsDie.load(std::memory_order_acquire)) return;
  // A known name travels as its number: the closure then fits std::function's own storage.
  if (const int32_t known = BattleAnimationName::IndexOf(name); known >= 0) {
    AddActions([this, known] {
      const std::string_view n = BattleAnimationName::At(known);
      m_CurAnimation = n;
      if (auto* a = m_Animator.get()) a->Play(n, 1);
    });
    return;
  }
  if (const int32_t slot = OtherNameSlot(name); slot >= 0) {
    AddActions([this, slot] {
      const std::string& n = m_OtherNames[static_cast<size_t>(slot)];
      m_CurAnimation = n;
      if (auto* a = m_Animator.get()) a->Play(n, 1);
    });
    return;
  }
  AddActions([this, n = std::string(name)] {
    m_CurAnimation = n;
    if (auto* a = m_Animator.get()) a->Play(n, 1);
  });
}

// ---- IGameUnit (main thread) ----

void ArmyUnit::SetSceneObject(engine::SceneObject* o) {
  sceneObject = o;
  if (!o) return;
  // Found before render() is used below, which reaches the renderer through this animator.
  m_Animator = o->GetComponentBelow<GpuAnimator>(true);
  if (auto* a = m_Animator.get()) a->Play(BattleAnimationName::IDLE, 1);
  m_WeaponNode = o->transform().FindDescendant("WeaponNode");
  m_DeadEffect = o->transform().FindDescendant("DeadEffect");
  if (auto* r = render()) m_OldMaterial = r->material();
  // The death's timers wait on the model, off until then, so that a death adds no component.
  if (!o->GetComponent<UnitViewTimers>()) {
    auto& timers = o->AddComponent<UnitViewTimers>();
    // Room for the two timers DieLogic sets: the sinking and the switching off.
    timers.Reserve(2);
    timers.SetEnabled(false);
  }
  // Where the model starts: the unit's place now (set-up, or a summon's load).
  logicPos = {m_State.x.load(std::memory_order_relaxed), m_State.height.load(std::memory_order_relaxed),
              m_State.z.load(std::memory_order_relaxed)};
}

engine::Renderer* ArmyUnit::render() const {
  auto* a = m_Animator.get();
  return a ? a->render.get() : nullptr;
}

HpBar* ArmyUnit::CreateHpBar(engine::Transform* canvas, bool defIsEnemy) {
  engine::SceneObject* made = nullptr;
  if (auto* tmpl = hpBarTemplate.get()) made = engine::Instantiate(*tmpl, canvas, false).get();
  // Without a template, or if the copy fails, a bare object with a rect carries the bar, so a bar
  // is made either way.
  if (!made) {
    made = &engine::SceneObject::CreateWithRect("HpBar");
    if (canvas) made->transform().SetParent(canvas, false);
  }
  auto& go = *made;
  go.SetActive(true);
  auto& bar = go.AddComponent<HpBar>();
  // Starts from the published hp, so PublishState has to run before this. Without a model the bar
  // gets no transform to follow.
  bar.Init(m_State.hp.load(std::memory_order_relaxed), sceneObject ? &sceneObject->transform() : nullptr);
  m_Height = 3;
  // Hidden until the first HpChange calls ShowHpBar.
  bar.SetShow(false);
  // With defIsEnemy true a Defender gets the monster bar and an Attacker the player bar; with
  // false it is the other way round.
  const bool enemy = defIsEnemy ? camp == Quarrin::Camp::Defender : camp == Quarrin::Camp::Attacker;
  if (enemy) bar.ShowMonsterHp();
  else bar.ShowPlayerHp();
  m_HpBar = &bar;
  return &bar;
}

void ArmyUnit::AddActions(std::function<void()> action) {
  // The action goes in before the unit is announced, so whoever takes the unit from actionUnits
  // finds the action there. Without an updater the action stays queued until doActions is called.
  m_Actions.Enqueue(std::move(action));
  if (m_Updater && m_Updater->actionUnits) m_Updater->actionUnits->Enqueue(this);
}

void ArmyUnit::doActions() {
  // Runs until the queue is empty, including actions added meanwhile. The unit is announced once
  // per action, so a later announcement may find nothing left, which is harmless.
  std::function<void()> a;
  while (m_Actions.TryDequeue(a)) a();
}

void ArmyUnit::Play() {
  if (auto* a = m_Animator.get()) a->Play(m_CurAnimation, 1);
}

void ArmyUnit::Play(std::string_view animaName) {
  if (auto* a = m_Animator.get()) a->Play(animaName, 1);
}

void ArmyUnit::HpChange() {
  auto* bar = m_HpBar.get();
  if (bar) bar->SetHp(m_State.hp.load(std::memory_order_relaxed));
  DamageText::HurtInfo info;
  // Empties all waiting numbers even when there is nowhere to show them, so they do not pile up.
  // One call may show the numbers of several hits, and the calls queued for those then find none.
  while (m_Damages.TryDequeue(info))
    if (damageTexts) damageTexts->ShowDamage(*this, info);
  if (bar) bar->ShowHpBar();
}

void ArmyUnit::Rotate() {
  auto* o = sceneObject.get();
  // A zero direction has no facing to turn to.
  if (!o || (m_RotateDir.x == 0 && m_RotateDir.z == 0)) return;
  const engine::Vector3 p = o->transform().position();
  o->transform().FaceTowards(p + m_RotateDir, {0, 1, 0});
}

engine::Transform* ArmyUnit::middleNode() {
  auto* o = sceneObject.get();
  return o ? o->transform().FindDescendant("CenterNode") : nullptr;
}

void ArmyUnit::ResetHpBar() {
  // The hp published now becomes the full bar, so calling this for a wounded unit makes its
  // reduced hp count as full.
  if (auto* bar = m_HpBar.get()) bar->SetMaxHp(m_State.hp.load(std::memory_order_relaxed));
}

void ArmyUnit::SetBrightness(float factor) {
  if (m_OldMaterial) m_OldMaterial->SetFloat("_Brightness", factor);
}

void ArmyUnit::BattleOver() {
  if (auto* o = sceneObject.get()) o->SetActive(false);
}

void ArmyUnit::DieEffect() {
  if (auto* a = m_Animator.get()) a->Play(BattleAnimationName::DIE, 1);
  m_CurAnimation = BattleAnimationName::DIE;
  DieLogic();
  // The callbacks are moved out before they run, so one that adds to dieCB does not disturb this
  // loop, and each runs once. The clear is needed because a moved-from container may still hold
  // something.
  auto callbacks = std::move(dieCB);
  dieCB.clear();
  for (auto& cb : callbacks)
    if (cb) cb();
}

void ArmyUnit::DieLogic() {
  // Both DieEffect and KnockflyDeath lead here; the first call does the work and any later one
  // returns.
  if (m_DieFlag) return;
  m_DieFlag = true;
  auto* o = sceneObject.get();
  if (!o) return;
  if (auto* a = m_Animator.get()) a->SetGray();
  auto* timers = &UnitViewTimers::On(*o);
  // Stations stay at their height and are merely switched off after the same delay.
  if (!isStation) timers->Sink(kSinkSeconds, -1);
  // The timer holds a reference to the model instead of this, so it can still run after the view
  // is gone, and does nothing if the model went first.
  engine::Ref<engine::SceneObject> model = o;
  timers->After(kSinkSeconds, [model] {
    if (auto* m = model.get()) m->SetActive(false);
  });
  if (auto* bar = m_HpBar.get()) {
    bar->StopHide();
    bar->SetShow(false);
  }
  if (auto* shadow = o->transform().FindDescendant("Shadow")) shadow->owner().SetActive(false);
  if (m_MoveSoundId != 0 && m_Updater && m_Updater->soundManager) m_Updater->soundManager->StopSound(m_MoveSoundId);
  if (auto* fx = m_DeadEffect.get()) fx->owner().SetActive(true);
}

// The landing has already started its own end animation, so this leaves out the DIE animation and
// does the remaining clean-up and the removal.
void ArmyUnit::KnockflyDeath() {
  DieLogic();
  if (m_Updater) m_Updater->removeUnits.Enqueue(this);
  m_IsDie.store(true, std::memory_order_release);
}

void ArmyUnit::SceneObjectUpdate() {
  auto* o = sceneObject.get();
  if (!o) return;
  const auto& s = m_State;
  const bool moving = s.moving.load(std::memory_order_relaxed);
  const bool alive = s.alive.load(std::memory_order_relaxed);
  // A living unit flies as long as the simulation says so. A dead one also flies on by
  // m_FlightActive after the simulation has cleared its flag, until the model has landed.
  const bool knockfly = !m_Landed && (s.knockfly.load(std::memory_order_relaxed) ||
                                      (!alive && m_FlightActive.load(std::memory_order_relaxed)));
  const bool knockback = s.knockback.load(std::memory_order_relaxed);
  const engine::Vector3 simPos(s.x.load(std::memory_order_relaxed), s.height.load(std::memory_order_relaxed),
                               s.z.load(std::memory_order_relaxed));
  // A unit at rest is left where it stands; of these, just one taking off or diving is still eased
  // towards its simulated place.
  if (!moving && !knockfly && !knockback) {
    if (!s.takeoff.load(std::memory_order_relaxed) && !s.dive.load(std::memory_order_relaxed)) return;
    logicPos = simPos;
    const engine::Vector3 p = o->transform().localPosition();
    o->transform().SetLocalPosition(p + (logicPos - p) * LERP);
    return;
  }
  const engine::Vector3 p = o->transform().position();
  // A dead flyer heads for the point it was knocked to, no longer for the simulated position. A
  // dead unit that is not flying keeps its last target.
  if (alive) {
    logicPos = simPos;
  } else if (knockfly) {
    logicPos.x = s.knockX.load(std::memory_order_relaxed);
    logicPos.z = s.knockZ.load(std::memory_order_relaxed);
  }
  // Each frame covers the fraction LERP of the gap that is left, so the model slows as it nears:
  // were LERP 0.2, a gap of 10 would shrink to 8, then 6.4.
  o->transform().SetPosition(p + (logicPos - p) * LERP);
  if (!knockfly) return;
  const float dt = engine::World::Current().time().frameTime();
  const float t = m_Time.load(std::memory_order_relaxed) + dt;
  m_Time.store(t, std::memory_order_relaxed);
  // Adds this frame's rise or fall to the height. With speed 10, gravity 10 and frames of 0.1 s,
  // the first adds 0.1 x (10 - 1) = 0.9 and the second 0.8, giving 1.7.
  float kh = m_KnockHeight.load(std::memory_order_relaxed) +
             dt * (m_VerticalSpeed.load(std::memory_order_relaxed) - t * m_KnockFlyG.load(std::memory_order_relaxed));
  if (kh < 0) {
    kh = 0;
    // A living unit is just held at the ground until the simulation ends its flight.
    if (!alive && !m_Landed) {
      // Landed for good: the view's own state; the simulation ends the flight on its clock.
      m_Landed = true;
      // Set at the landing, ahead of the delayed removal, so that animations requested from now on
      // are dropped and Die does not start a second ending.
      m_IsDie.store(true, std::memory_order_release);
      m_CurAnimation = BattleAnimationName::FLOWN_END_DIE;
      if (auto* a = m_Animator.get()) a->Play(BattleAnimationName::FLOWN_END_DIE, 1);
      auto* timers = &UnitViewTimers::On(*o);
      // The timer lives on the model, which may outlast this view: it runs only while we do.
      timers->After(kKnockDeathDelay, [this, life = std::weak_ptr<const int>(m_Life)] {
        if (life.lock()) KnockflyDeath();
      });
    }
  }
  m_KnockHeight.store(kh, std::memory_order_relaxed);
  if (auto* a = m_Animator.get()) {
    // The height goes on the animator's transform, apart from the eased path that the model's own
    // position follows.
    auto lp = a->transform().localPosition();
    lp.y = kh;
    a->transform().SetLocalPosition(lp);
  }
}
