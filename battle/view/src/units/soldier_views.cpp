/*
 * Shows flying, stationary and summoned soldiers of a running battle. Simulation overrides such as
 * MoveAction and Die first run the base class rules, then queue what is to be seen or heard as
 * view actions. On the view side, SceneObjectUpdate and HpChange read the atomics in m_State, so
 * the two sides meet in that state and in the action queue. A model may be bound late or be
 * missing, which is why scene references are tested before use. Death ends the path: DieEffect
 * greys the model, arranges its hiding, hides the bar and runs the die callbacks.
 */
#include "battle_view/units/soldier_views.h"

#include "battle_sim/battle/unit_attribute.h"
#include "battle_view/battle_sound_manager.h"
#include "battle_view/units/battle_animation_name.h"
#include "city/gpu_animator.h"
#include "tables/td_army.h"

namespace {

// The unit bar under `canvas`, hidden, in the enemy or own style (the soldiers' and flyers').
HpBar& MakeUnitBar(engine::SceneObject* tmpl, engine::Transform* canvas, int32_t hp, engine::Transform* target,
                   bool enemy) {
  // With no template, or when instantiating gives no object, a bare object is made below, so a
  // reference can be returned in both cases.
  engine::SceneObject* made = tmpl ? engine::Instantiate(*tmpl, canvas, false).get() : nullptr;
  if (!made) {
    made = &engine::SceneObject::CreateWithRect("HpBar");
    if (canvas) made->transform().SetParent(canvas, false);
  }
  made->SetActive(true);
  auto& bar = made->AddComponent<HpBar>();
  bar.Init(hp, target);
  bar.SetShow(false);
  if (enemy) bar.ShowMonsterHp();
  else bar.ShowPlayerHp();
  return bar;
}

// The simulation's height becomes the engine's y. The coordinates are loaded one by one with
// relaxed order, so they promise nothing about other fields of the state.
engine::Vector3 SimPos(const battle_view::UnitViewState& s) {
  return {s.x.load(std::memory_order_relaxed), s.height.load(std::memory_order_relaxed),
          s.z.load(std::memory_order_relaxed)};
}

}  // namespace

// ---------------- AirForceArmyUnit ----------------

AirForceArmyUnit::AirForceArmyUnit(Quarrin::TreeWorkspace* workspace) : ViewHooks(workspace) {}
AirForceArmyUnit::~AirForceArmyUnit() = default;

// Binds the model and brings it to the state the battle has already reached. A null model changes
// sceneObject and nothing else.
void AirForceArmyUnit::SetSceneObject(engine::SceneObject* model) {
  sceneObject = model;
  if (!model) return;
  m_Animator = model->GetComponentBelow<GpuAnimator>(true);
  if (auto* a = m_Animator.get()) a->Init();
  m_WeaponNode = model->transform().FindChild("WeaponNode");
  m_Shadow = model->transform().FindChild("Shadow");
  if (auto* a = m_Animator.get()) {
    m_Render = a->render.get();
    if (auto* r = a->render.get()) m_OldMaterial = r->material();
  }
  logicPos = SimPos(m_State);
  // The unit may have died before its model was bound; then the death is shown instead of an idle
  // clip.
  if (m_State.alive.load(std::memory_order_relaxed)) {
    if (auto* a = m_Animator.get()) a->Play(Flying() ? BattleAnimationName::FLY_IDLE : BattleAnimationName::IDLE, 1);
  } else {
    DieEffect();
  }
}

// The bar starts from the hp published at the time of the call. The pointer stays in m_HpBar for
// HpChange, ResetHpBar and DieEffect, which all accept a missing bar.
HpBar* AirForceArmyUnit::CreateHpBar(engine::Transform* canvas, bool defIsEnemy) {
  auto& bar = MakeUnitBar(hpBarTemplate.get(), canvas, m_State.hp.load(std::memory_order_relaxed),
                          sceneObject ? &sceneObject->transform() : nullptr, battle_view::EnemyBar(camp, defIsEnemy));
  m_Height = 3;
  m_HpBar = &bar;
  return &bar;
}

// ATTACK is the one name swapped for a flying clip here; others pass unchanged. The choice is made
// when the request is queued, not when it plays.
void AirForceArmyUnit::PlayAnimation(std::string_view animation) {
  const bool air = attribute && attribute->isFly;
  QueuePlay(air && animation == BattleAnimationName::ATTACK ? BattleAnimationName::FLY_ATTACK : animation);
}

void AirForceArmyUnit::PlayAttackAnimation(std::string_view animation) {
  QueueAttack(animation);
}

// The base call comes first because it decides whether the unit is really dead. The state is
// published before the early return, so the view also learns of a death that is not shown yet.
void AirForceArmyUnit::Die(Quarrin::Unit* attacker) {
  Quarrin::AirForceUnit::Die(attacker);
  PublishState();
  // While the death skill's tree is still running the display is held back, and a later call can
  // start it. m_IsDie keeps a further call from queueing the effect and the removal again.
  if (IsAlive() || dieSkillStatus == Quarrin::TreeStatus::Running || m_IsDie.load(std::memory_order_acquire)) return;
  // Taken now and captured by value, since the action runs later and isFly may have changed by
  // then.
  const bool flying = attribute && attribute->isFly;
  AddActions([this, flying] { DieEffect(flying); });
  if (m_Updater) m_Updater->removeUnits.Enqueue(this);
  m_IsDie.store(true, std::memory_order_release);
}

void AirForceArmyUnit::MoveAction() {
  Quarrin::AirForceUnit::MoveAction();
  if (attribute && attribute->canMove) QueuePlay(BattleAnimationName::FLY_RUN);
}

void AirForceArmyUnit::StandAction() {
  Quarrin::AirForceUnit::StandAction();
  QueuePlay(attribute && attribute->isFly ? BattleAnimationName::FLY_IDLE : BattleAnimationName::IDLE);
}

void AirForceArmyUnit::BeginTakeOff() {
  Quarrin::AirForceUnit::BeginTakeOff();
  QueuePlay(BattleAnimationName::FLY_START);
}

void AirForceArmyUnit::KnockbackAction(Quarrin::Fix knockBackDis, Quarrin::Vector2 from) {
  Quarrin::AirForceUnit::KnockbackAction(knockBackDis, from);
  if (attribute && attribute->canKnockback) QueuePlay(BattleAnimationName::KNOCK_BACK);
}

void AirForceArmyUnit::KnockflyAction(Quarrin::Fix flyDis, Quarrin::Vector2 from) {
  Quarrin::AirForceUnit::KnockflyAction(flyDis, from);
  if (attribute && attribute->canKnockfly) QueuePlay(BattleAnimationName::FLOWN_LOOP);
}

void AirForceArmyUnit::OnStoneEffect(bool isOn) {
  QueueLook("stone", isOn);
}

// With showEffect false neither switching on nor switching off is queued, so a look that was
// turned on needs a call with showEffect true to be removed.
void AirForceArmyUnit::OnSuprtArmorEffect(bool isOn, bool showEffect) {
  if (!showEffect) return;
  QueueLook("superArmor", isOn);
}

void AirForceArmyUnit::OnInvisibility(bool isOn) {
  Quarrin::AirForceUnit::OnInvisibility(isOn);
  QueueLook("invisibility", isOn);
}

void AirForceArmyUnit::MissAction() {
  QueueMiss();
}

// Each call covers the share LERP of the remaining distance: with a LERP of 0.5, a gap of 4 would
// shrink to 2, then to 1. The share is per call and not scaled by frame time. Local coordinates
// are used here, while StationUnit works with world ones.
void AirForceArmyUnit::SceneObjectUpdate() {
  auto* o = sceneObject.get();
  if (!o) return;
  const auto& s = m_State;
  if (s.moving.load(std::memory_order_relaxed) || s.takeoff.load(std::memory_order_relaxed) ||
      s.dive.load(std::memory_order_relaxed)) {
    logicPos = SimPos(s);
    const engine::Vector3 p = o->transform().localPosition();
    o->transform().SetLocalPosition(p + (logicPos - p) * LERP);
  }
  // The shadow hangs under the model and would rise with it, so its world y is put back to land
  // height on every update, moving or not.
  if (auto* sh = m_Shadow.get()) {
    auto p = sh->position();
    p.y = Quarrin::Unit::LAND_HEIGHT.ToFloat();
    sh->SetPosition(p);
  }
}

void AirForceArmyUnit::Play() {
  if (auto* a = m_Animator.get()) a->Play(m_CurAnimation, 1);
}

// IDLE is turned into its flying form when it plays, so the result fits where the unit is at that
// moment.
void AirForceArmyUnit::Play(std::string_view name) {
  const bool idleInAir = name == BattleAnimationName::IDLE && Flying();
  if (auto* a = m_Animator.get()) a->Play(idleInAir ? BattleAnimationName::FLY_IDLE : name, 1);
}

// A clip the animator does not know passes a time of 0 to AttackTimeScale, and Play is still
// called.
void AirForceArmyUnit::PlayAttack() {
  auto* a = m_Animator.get();
  if (!a) return;
  const GpuAnimatorState* state = a->GetState(m_AttackAnimation);
  a->Play(m_AttackAnimation, battle_view::AttackTimeScale(state ? state->time : 0, m_PerAttack));
}

// The bar takes the latest published hp, so several hits before this call end in one value. The
// queued numbers are shown even without a bar.
void AirForceArmyUnit::HpChange() {
  auto* bar = m_HpBar.get();
  if (bar) bar->SetHp(m_State.hp.load(std::memory_order_relaxed));
  ShowQueuedNumbers();
  if (bar) bar->ShowHpBar();
}

// The current hp becomes the bar's maximum, so call this when that hp should count as full.
void AirForceArmyUnit::ResetHpBar() {
  if (auto* bar = m_HpBar.get()) bar->SetMaxHp(m_State.hp.load(std::memory_order_relaxed));
}

void AirForceArmyUnit::BattleOver() {
  if (auto* o = sceneObject.get()) o->SetActive(false);
}

// Both the action queued by Die and SetSceneObject can lead here. Without m_DieFlag a second call
// would restart the clip, add timers and run the callbacks again.
void AirForceArmyUnit::DieEffect(bool flying) {
  if (m_DieFlag) return;
  m_DieFlag = true;
  auto* o = sceneObject.get();
  m_CurAnimation = flying ? BattleAnimationName::FLY_DIESTART : BattleAnimationName::DIE;
  if (auto* a = m_Animator.get()) {
    a->Play(m_CurAnimation, 1);
    a->SetGray();
  }
  if (o) {
    auto& timers = battle_view::ViewTimers::On(*o);
    engine::Ref<engine::SceneObject> model = o;
    // A flying death has two stages: the fall, then DieEnd, which starts the sinking and hiding
    // that the ground branch starts at once.
    if (flying) {
      timers.Sink(kFallSeconds, 0);
      // The model's own work only: the view may be gone by then (the battle over).
      engine::Ref<GpuAnimator> anim = m_Animator.get();
      timers.After(kDieEndAfter, [model, anim] { DieEnd(model, anim); });
    } else {
      timers.Sink(kSinkSeconds, -1);
      timers.After(kSinkSeconds, [model] {
        if (auto* m = model.get()) m->SetActive(false);
      });
    }
  }
  if (auto* bar = m_HpBar.get()) {
    bar->StopHide();
    bar->SetShow(false);
  }
  if (auto* sh = m_Shadow.get()) sh->owner().SetActive(false);
  // Outside the model check, so the callbacks also run for a unit that has no model.
  RunDieCallbacks();
}

// A missing model ends the sequence. A missing animator drops just the landing clip; sinking and
// hiding still follow.
void AirForceArmyUnit::DieEnd(engine::Ref<engine::SceneObject> model, engine::Ref<GpuAnimator> anim) {
  auto* o = model.get();
  if (!o) return;
  if (auto* a = anim.get()) a->Play(BattleAnimationName::FLY_DIEEND, 1);
  auto& timers = battle_view::ViewTimers::On(*o);
  timers.Sink(kSinkSeconds, -1);
  timers.After(kHideAfterDieEnd, [model] {
    if (auto* m = model.get()) m->SetActive(false);
  });
}

// ---------------- StationUnit ----------------

StationUnit::StationUnit(Quarrin::TreeWorkspace* workspace) : ViewHooks(workspace) {}
StationUnit::~StationUnit() = default;

// A null row gives sound id 0, which MoveAction, StandAction and DieEffect treat as no sound.
void StationUnit::SetProConfig(std::shared_ptr<const Pellon::TDArmyPro> row) {
  proConfig = std::move(row);
  m_MoveSoundId = proConfig ? proConfig->moveSoundId : 0;
}

void StationUnit::SetSceneObject(engine::SceneObject* model) {
  sceneObject = model;
  if (!model) return;
  m_Animator = model->GetComponentBelow<GpuAnimator>(true);
  if (auto* a = m_Animator.get()) a->Play(BattleAnimationName::IDLE, 1);
  m_WeaponNode = model->transform().FindDescendant("WeaponNode");
  if (auto* a = m_Animator.get()) {
    m_Render = a->render.get();
    if (auto* r = a->render.get()) m_OldMaterial = r->material();
  }
  logicPos = SimPos(m_State);
}

// Swaps the model reference alone: animator, weapon node, render and material stay those found by
// SetSceneObject.
void StationUnit::SetSceneObject2(engine::SceneObject* model) { sceneObject = model; }

HpBar* StationUnit::CreateHpBar(engine::Transform* canvas, bool defIsEnemy) {
  auto& bar = MakeUnitBar(hpBarTemplate.get(), canvas, m_State.hp.load(std::memory_order_relaxed),
                          sceneObject ? &sceneObject->transform() : nullptr, battle_view::EnemyBar(camp, defIsEnemy));
  m_Height = 3;
  m_HpBar = &bar;
  return &bar;
}

void StationUnit::PlayAttackAnimation(std::string_view animation) {
  if (m_IsDie.load(std::memory_order_acquire)) return;
  // The interval is read and the name copied before queueing, because the action runs later, when
  // the caller's string_view may have ended and attackSpeed may differ.
  const float perAttack = attackSpeed.ToFloat();
  AddActions([this, name = std::string(animation), perAttack] {
    m_AttackAnimation = name;
    auto* a = m_Animator.get();
    if (!a) return;
    const GpuAnimatorState* state = a->GetState(name);
    a->Play(name, battle_view::AttackTimeScale(state ? state->time : 0, perAttack));
  });
}

void StationUnit::Die(Quarrin::Unit* attacker) {
  Quarrin::StationUnit::Die(attacker);
  PublishState();
  if (IsAlive() || dieSkillStatus == Quarrin::TreeStatus::Running || m_IsDie.load(std::memory_order_acquire)) return;
  AddActions([this] { DieEffect(); });
  if (m_Updater) m_Updater->removeUnits.Enqueue(this);
  // From here on PlayAttackAnimation queues nothing, so no new attack request follows the death
  // action.
  m_IsDie.store(true, std::memory_order_release);
}

void StationUnit::MoveAction() {
  Quarrin::StationUnit::MoveAction();
  if (!attribute || !attribute->canMove) return;
  QueuePlay(BattleAnimationName::RUN);
  if (m_MoveSoundId != 0)
    AddActions([this] {
      if (m_Updater && m_Updater->soundManager) m_Updater->soundManager->PlaySound(m_MoveSoundId);
    });
}

void StationUnit::StandAction() {
  Quarrin::StationUnit::StandAction();
  QueuePlay(BattleAnimationName::IDLE);
  // Ends the sound that MoveAction started. DieEffect stops it as well, for a unit that dies on
  // the move.
  if (m_MoveSoundId != 0)
    AddActions([this] {
      if (m_Updater && m_Updater->soundManager) m_Updater->soundManager->StopSound(m_MoveSoundId);
    });
}

void StationUnit::KnockbackAction(Quarrin::Fix knockBackDis, Quarrin::Vector2 from) {
  // Never knocked: nothing to show.
  Quarrin::StationUnit::KnockbackAction(knockBackDis, from);
}

void StationUnit::KnockflyAction(Quarrin::Fix flyDis, Quarrin::Vector2 from) {
  Quarrin::StationUnit::KnockflyAction(flyDis, from);
  // A larger distance gives a smaller value: 3 gives 5 + g, and a missing attribute counts as 0,
  // giving 8 + g.
  m_KnockFlyG = (8 - (attribute ? attribute->knockflyDistance.ToFloat() : 0)) + g;
}

void StationUnit::MissAction() {
  QueueMiss();
}

void StationUnit::SceneObjectUpdate() {
  auto* o = sceneObject.get();
  if (!o) return;
  const auto& s = m_State;
  if (!s.moving.load(std::memory_order_relaxed) && !s.knockback.load(std::memory_order_relaxed) &&
      !s.knockfly.load(std::memory_order_relaxed))
    return;
  logicPos = SimPos(s);
  const engine::Vector3 p = o->transform().position();
  o->transform().SetPosition(p + (logicPos - p) * LERP);
}

void StationUnit::Play() {
  if (auto* a = m_Animator.get()) a->Play(m_CurAnimation, 1);
}

void StationUnit::Play(std::string_view name) {
  if (auto* a = m_Animator.get()) a->Play(name, 1);
}

void StationUnit::HpChange() {
  auto* bar = m_HpBar.get();
  if (bar) bar->SetHp(m_State.hp.load(std::memory_order_relaxed));
  ShowQueuedNumbers();
  if (bar) bar->ShowHpBar();
}

void StationUnit::ResetHpBar() {
  if (auto* bar = m_HpBar.get()) bar->SetMaxHp(m_State.hp.load(std::memory_order_relaxed));
}

void StationUnit::BattleOver() {
  if (auto* o = sceneObject.get()) o->SetActive(false);
}

// m_DieFlag guards the greying, the hide timer, the bar and the sound; the clip and the die
// callbacks lie outside it.
void StationUnit::DieEffect() {
  if (auto* a = m_Animator.get()) a->Play(BattleAnimationName::DIE, 1);
  m_CurAnimation = BattleAnimationName::DIE;
  if (!m_DieFlag) {
    m_DieFlag = true;
    if (auto* o = sceneObject.get()) {
      if (auto* a = m_Animator.get()) a->SetGray();
      // Stands on its wall: no sink, hidden after 2 s.
      engine::Ref<engine::SceneObject> model = o;
      battle_view::ViewTimers::On(*o).After(kHideSeconds, [model] {
        if (auto* m = model.get()) m->SetActive(false);
      });
      if (auto* shadow = o->transform().FindDescendant("Shadow")) shadow->owner().SetActive(false);
    }
    if (auto* bar = m_HpBar.get()) {
      bar->StopHide();
      bar->SetShow(false);
    }
    if (m_MoveSoundId != 0 && m_Updater && m_Updater->soundManager) m_Updater->soundManager->StopSound(m_MoveSoundId);
  }
  RunDieCallbacks();
}

// ---------------- SummonUnit ----------------

void SummonUnit::SetSceneObject(engine::SceneObject* model) {
  ArmyUnit::SetSceneObject(model);
  if (!model) return;
  // Runs after the base binding, so SUMMON is the clip requested last.
  if (auto* a = animator()) {
    a->Init();
    if (viewState().alive.load(std::memory_order_relaxed)) a->Play(BattleAnimationName::SUMMON, 1);
  }
  if (!viewState().alive.load(std::memory_order_relaxed)) DieEffect();
  // What was asked before the model came runs now, not at some later request.
  if (queuedActions() > 0 && m_Updater && m_Updater->actionUnits) m_Updater->actionUnits->Enqueue(this);
}

void SummonUnit::SceneObjectUpdate() {
  if (obj()) ArmyUnit::SceneObjectUpdate();
}

// Without a model the queue is left as it is, so early requests are kept until SetSceneObject
// enqueues the unit again.
void SummonUnit::doActions() {
  if (obj()) ArmyUnit::doActions();
}

void SummonUnit::DieEffect() {
  if (m_DeathShown) return;
  m_DeathShown = true;
  ArmyUnit::DieEffect();
}
