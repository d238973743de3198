/*
 * Shows one hero of the battle simulation in the scene. The hook methods run on the battle thread:
 * they usually let the simulation's own method act first, publish numbers into the atomics of
 * m_State, and queue visual work with QueuePlay, QueueAttack or AddActions. The main-thread
 * methods then read m_State and touch the model, animator, bars and sounds. Queued lambdas hold a
 * bare this, so the unit has to outlive its queued actions. A model has to be bound before most
 * visual steps have an effect; without one they return quietly.
 */
#include "battle_view/units/hero_unit.h"

#include <vector>

#include "battle_sim/battle/unit_attribute.h"
#include "battle_view/battle_sound_manager.h"
#include "battle_view/hud/turret_boss_bars.h"
#include "battle_view/units/battle_animation_name.h"
#include "city/animation_player.h"
#include "core/helper_scene.h"
#include "engine/console.h"
#include "engine/resources.h"
#include "fx/effect_manager.h"
#include "resources/resource_manager.h"
#include "tables/td_hero.h"

namespace {

// The comma-separated names of a voice cell, empty names dropped.
std::vector<std::string_view> Voices(std::string_view list) {
  std::vector<std::string_view> out;
  while (!list.empty()) {
    const size_t comma = list.find(',');
    // The names are views into the caller's text, so that text must outlive the result. For "a,,b"
    // the loop takes "a", skips the empty piece, then takes "b" and stops because no comma is
    // left.
    std::string_view name = list.substr(0, comma);
    if (!name.empty()) out.push_back(name);
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return out;
}

}  // namespace

HeroUnit::HeroUnit(Quarrin::TreeWorkspace* workspace) : ViewHooks(workspace) {}

HeroUnit::HeroUnit(engine::SceneObject* model, Quarrin::TreeWorkspace* workspace) : ViewHooks(workspace) { Bind(model); }

HeroUnit::~HeroUnit() = default;

// Remembers the renderer's starting material in m_OldMaterial; ending a look and dying both go
// back to it. A null model clears sceneObject and leaves the other references as they were.
void HeroUnit::Bind(engine::SceneObject* model) {
  sceneObject = model;
  if (!model) return;
  m_Animator = model->GetComponent<engine::Animator>();
  m_Render = model->GetComponentBelow<engine::SkinnedMeshRenderer>(true);
  if (auto* r = m_Render.get()) m_OldMaterial = r->material();
  m_WeaponNode = Helper::FindChildRecursively(&model->transform(), "WeaponNode");
  if (auto* a = m_Animator.get()) a->Play(BattleAnimationName::ENTER);
  logicPos = {m_State.x.load(std::memory_order_relaxed), m_State.height.load(std::memory_order_relaxed),
              m_State.z.load(std::memory_order_relaxed)};
}

// A later swap replaces the object, its animator and its weapon node, but plays no enter
// animation.
void HeroUnit::SetSceneObject(engine::SceneObject* model) {
  if (!sceneObject) return Bind(model);  // the factory's late binding is the construction's
  sceneObject = model;
  if (!model) return;
  m_Animator = model->GetComponent<engine::Animator>();
  m_WeaponNode = model->transform().FindChild("WeaponNode");
}

void HeroUnit::SetProConfig(std::shared_ptr<const Pellon::TDHeroPro> row) { proConfig = std::move(row); }

// ---- hooks (battle thread) ----

void HeroUnit::PlayAnimation(std::string_view animation) { QueuePlay(animation); }

void HeroUnit::PlayAttackAnimation(std::string_view animation) {
  QueueAttack(animation);
}

void HeroUnit::Die(Quarrin::Unit* attacker) {
  Quarrin::HeroUnit::Die(attacker);
  PublishState();
  // The base call may leave the hero alive or start a death skill; then nothing is shown yet, and
  // a later call can still finish the death. Once m_IsDie is set, further calls stop here, so the
  // unit is queued for removal and the effect is queued a single time.
  if (IsAlive() || dieSkillStatus == Quarrin::TreeStatus::Running || m_IsDie.load(std::memory_order_acquire)) return;
  AddActions([this] {
    if (dieCall) dieCall();
    DieEffect();
  });
  if (m_Updater) m_Updater->removeUnits.Enqueue(this);
  m_IsDie.store(true, std::memory_order_release);
}

void HeroUnit::MoveAction() {
  Quarrin::HeroUnit::MoveAction();
  // Tested after the simulation has handled the move: a hero that can't move gets neither the run
  // animation nor the sound.
  if (!attribute || !attribute->canMove) return;
  QueuePlay(BattleAnimationName::RUN);
  if (proConfig && proConfig->moveSoundId != 0) AddActions([this] { PlayMoveSound(true); });
}

void HeroUnit::StandAction() {
  Quarrin::HeroUnit::StandAction();
  QueuePlay(BattleAnimationName::IDLE);
  if (proConfig && proConfig->moveSoundId != 0) AddActions([this] { PlayMoveSound(false); });
}

void HeroUnit::KillEnemyAction() {
  AddActions([this] {
    if (proConfig && m_Updater && m_Updater->soundManager)
      PlayVoice(proConfig->killVoiceId(), m_Updater->soundManager->heroKillVoiceID);
  });
}

void HeroUnit::RageChange(int32_t num) {
  Quarrin::HeroUnit::RageChange(num);
  // Stored before the action is queued, because the hero bar was given a pointer to m_State and
  // has to find the new rage there when it is told of the change.
  m_State.rage.store(rage.ToFloat(), std::memory_order_relaxed);
  AddActions([this] {
    if (m_HeroBar) m_HeroBar->RageChange();
    if (rageChangeCall) rageChangeCall();
  });
}

void HeroUnit::AddRage(Quarrin::Fix value) {
  Quarrin::HeroUnit::AddRage(value);
  m_State.rage.store(rage.ToFloat(), std::memory_order_relaxed);
  AddActions([this] {
    if (m_HeroBar) m_HeroBar->RageChange();
    if (rageChangeCall) rageChangeCall();
  });
}

void HeroUnit::BeginCastRageSkill() {
  AddActions([this] {
    if (rageSkillCastCall) rageSkillCastCall();
  });
}

void HeroUnit::OnStoneEffect(bool isOn) {
  AddActions([this, isOn] { isOn ? TurnOnStoneEffect() : TurnOffStoneEffect(); });
}

void HeroUnit::OnSuprtArmorEffect(bool isOn, bool showEffect) {
  // With showEffect false the look is neither turned on nor off.
  if (!showEffect) return;
  AddActions([this, isOn] { isOn ? TurnOnSuprtArmorEffect() : TurnOffSuprtArmorEffect(); });
}

void HeroUnit::OnInvisibility(bool isOn) {
  Quarrin::HeroUnit::OnInvisibility(isOn);
  AddActions([this, isOn] { isOn ? TurnOnInvisibility() : TurnOffInvisibility(); });
}

void HeroUnit::MissAction() {
  QueueMiss();
}

void HeroUnit::EndJump() {
  Quarrin::HeroUnit::EndJump();
  PublishState();
  // The simulation's plane is x and y with a separate height, so pos.y becomes the scene's z and y
  // the scene's height. The point is copied into the action because the battle thread may have
  // moved the hero on by the time it runs.
  const engine::Vector3 to(pos.x.ToFloat(), y.ToFloat(), pos.y.ToFloat());
  AddActions([this, to] {
    logicPos = to;
    // Sets the end point outright, where SceneObjectUpdate would only close part of the gap.
    if (auto* o = sceneObject.get()) o->transform().SetLocalPosition(to);
  });
}

void HeroUnit::TelportTo(Quarrin::Vector2 p) {
  Quarrin::HeroUnit::TelportTo(p);
  PublishState();
  const engine::Vector3 to(pos.x.ToFloat(), y.ToFloat(), pos.y.ToFloat());
  AddActions([this, to] {
    logicPos = to;
    if (auto* o = sceneObject.get()) o->transform().SetPosition(to);
  });
}

// ---- IGameUnit (main thread) ----

HpBar* HeroUnit::CreateHpBar(engine::Transform* canvas, bool defIsEnemy) {
  HeroHpBar* bar = HeroHpBar::Create(m_State.hp.load(std::memory_order_relaxed),
                                     sceneObject ? &sceneObject->transform() : nullptr, &m_State,
                                     {heroBarTemplate.get(), canvas});
  if (!bar) return nullptr;
  const float scale = proConfig ? proConfig->scale() : 1.0f;
  // heroConfig wins when both rows are set, and takes the level from the unit; the other row
  // brings its own level. Height grows with the scale: a height of 2 at scale 1.5 gives 3. With
  // neither row m_Height keeps its earlier value.
  if (heroConfig) {
    m_Height = heroConfig->height() * scale;
    bar->SetHeroConfig(heroConfig->type(), heroConfig->basePower(), level.ToFloat(), m_Height);
  } else if (heroInstConfig) {
    m_Height = heroInstConfig->height() * scale;
    bar->SetHeroInstConfig(heroInstConfig->type(), heroInstConfig->basePower(), heroInstConfig->level(), m_Height);
  }
  if (battle_view::EnemyBar(camp, defIsEnemy)) bar->ShowMonsterHp();
  else bar->ShowPlayerHp();
  m_HpBar = bar;
  m_HeroBar = bar;
  return bar;
}

BossHpBar* HeroUnit::CreateBossHpBar() {
  const float scale = proConfig ? proConfig->scale() : 1.0f;
  m_Height = heroInstConfig ? heroInstConfig->height() * scale : 0;
  BossHpBar* bar = BossHpBar::Create({bossBarTemplate.get(), barCanvas.get()});
  bar->Init(m_State.hp.load(std::memory_order_relaxed), sceneObject ? &sceneObject->transform() : nullptr);
  bar->SetBoss(this);
  m_HpBar = bar;
  // A boss has no hero bar, so the queued rage changes find null here and skip the bar, while
  // rageChangeCall still runs.
  m_HeroBar = nullptr;
  return bar;
}

void HeroUnit::SceneObjectUpdate() {
  auto* o = sceneObject.get();
  if (!o) return;
  const auto& s = m_State;
  const engine::Vector3 sim(s.x.load(std::memory_order_relaxed), s.height.load(std::memory_order_relaxed),
                            s.z.load(std::memory_order_relaxed));
  // Each call covers the fraction LERP of the remaining gap. Were LERP 0.2, a model at x 0 with
  // its hero at 10 would go to 2, then to 3.6. Moving and jumping work on the world position,
  // takeoff and dive on the local one.
  if (s.moving.load(std::memory_order_relaxed) || s.jumping.load(std::memory_order_relaxed)) {
    logicPos = sim;
    const engine::Vector3 p = o->transform().position();
    o->transform().SetPosition(p + (logicPos - p) * LERP);
  } else if (s.takeoff.load(std::memory_order_relaxed) || s.dive.load(std::memory_order_relaxed)) {
    logicPos = sim;
    const engine::Vector3 p = o->transform().localPosition();
    o->transform().SetLocalPosition(p + (logicPos - p) * LERP);
  }
  // Otherwise (a knock-back too) the model stays until the hero moves or jumps again.
}

void HeroUnit::StopAttackRoutine() {
  if (m_AttackRoutine.running() && m_Updater) m_Updater->StopRoutine(m_AttackRoutine);
  // The handle is emptied even if nothing was running, so a stale one is not stopped later.
  m_AttackRoutine = {};
}

void HeroUnit::Play() {
  // Comes first, or a waiting routine would set attackSpeed from the clip of the animation started
  // here instead of the attack's.
  StopAttackRoutine();
  if (auto* a = m_Animator.get()) a->Play(m_CurAnimation);
  if (guideAction) guideAction(m_CurAnimation);
}

void HeroUnit::Play(std::string_view name) {
  if (auto* a = m_Animator.get()) a->Play(name);
}

void HeroUnit::PlayAttack() {
  auto* a = m_Animator.get();
  if (!a) return;
  a->Play(m_AttackAnimation, 0, 0);
  StopAttackRoutine();
  if (m_Updater) m_AttackRoutine = m_Updater->StartRoutine(SetAttackTimeScale(m_PerAttack));
}

engine::Routine HeroUnit::SetAttackTimeScale(float perAttack) {
  // Waits for the end of the frame so that the animator reports the attack just started as its
  // current clip.
  co_await engine::EndOfFrame{};
  // The routine is past its wait, so nobody needs to stop it any more. The animator is fetched
  // again below because it may have gone during the wait.
  m_AttackRoutine = {};
  auto* a = m_Animator.get();
  if (!a) co_return;
  auto clips = a->CurrentClips(0);
  // A perAttack of zero or less, or no clip, leaves attackSpeed as it was.
  if (!clips.empty() && clips.front() && perAttack > 0)
    a->SetFloat("attackSpeed", battle_view::AttackTimeScale(clips.front()->length, perAttack));
}

void HeroUnit::HpChange() {
  // Reads the hp current now, not the one at the time of the hit, so late reports still end on the
  // newest value.
  if (auto* bar = m_HpBar.get()) bar->SetHp(m_State.hp.load(std::memory_order_relaxed));
  ShowQueuedNumbers();
}

void HeroUnit::ResetHpBar() {
  // The current hp becomes the bar's maximum.
  if (auto* bar = m_HpBar.get()) bar->SetMaxHp(m_State.hp.load(std::memory_order_relaxed));
}

void HeroUnit::BattleOver() {
  if (auto* o = sceneObject.get()) o->SetActive(false);
}

void HeroUnit::PlayMoveSound(bool on) {
  if (!proConfig || proConfig->moveSoundId == 0 || !m_Updater || !m_Updater->soundManager) return;
  if (on) m_Updater->soundManager->PlaySound(proConfig->moveSoundId);
  else m_Updater->soundManager->StopSound(proConfig->moveSoundId);
}

void HeroUnit::PlayVoice(std::string_view list, uint32_t eventId) {
  const auto voices = Voices(list);
  if (voices.empty() || !m_Updater || !m_Updater->soundManager) return;
  auto& random = engine::World::Current().random();
  const auto pick = static_cast<size_t>(random.Int(0, static_cast<int32_t>(voices.size())));
  // The check keeps the index in range whichever way Int treats its upper bound: with three
  // voices, a 3 would fall back to the first.
  m_Updater->soundManager->PlayHeroSound(eventId, voices[pick < voices.size() ? pick : 0]);
}

void HeroUnit::PlayWin() {
  if (proConfig && m_Updater && m_Updater->soundManager)
    PlayVoice(proConfig->winVoiceId(), m_Updater->soundManager->heroWinVoiceID);
}

void HeroUnit::DieEffect() {
  // The death is shown once, however often this is called.
  if (m_DieFlag) return;
  m_DieFlag = true;
  ++m_DieEffectRuns;
  if (auto* a = m_Animator.get()) a->Play(BattleAnimationName::DIE);
  m_CurAnimation = BattleAnimationName::DIE;
  // Drops an active look before the shaders are changed, so that the hero's own material is the
  // one turned gray.
  if (auto* r = m_Render.get(); r && m_OldMaterial) r->SetSharedMaterial(m_OldMaterial);
  auto* o = sceneObject.get();
  if (o) {
    // Both shaders must be registered, or the model keeps its colors. Materials with a shader
    // other than the hero's are left alone.
    auto gray = engine::Shaders::Find(kGrayShader);
    auto hero = engine::Shaders::Find(kHeroShader);
    if (gray && hero)
      for (auto* r : o->GetComponentsBelow<engine::SkinnedMeshRenderer>(true))
        if (auto m = r->material(); m && m->shader() == hero) m->SetShader(gray);
  }
  if (auto* bar = m_HpBar.get()) bar->SetShow(false);
  PlayMoveSound(false);
  RunDieCallbacks();
  if (o) {
    // A model hidden earlier has to be visible again to be seen sinking.
    o->SetActive(true);
    auto& timers = battle_view::ViewTimers::On(*o);
    timers.Sink(kSinkSeconds, -1);
    // The timer holds a reference rather than a raw pointer, since the model may be gone when
    // kSinkSeconds have passed.
    engine::Ref<engine::SceneObject> model = o;
    timers.After(kSinkSeconds, [model] {
      if (auto* m = model.get()) m->SetActive(false);
    });
  }
  if (proConfig && !proConfig->dieVoice().empty() && m_Updater && m_Updater->soundManager)
    m_Updater->soundManager->PlayHeroSound(m_Updater->soundManager->heroDieVoiceID, proConfig->dieVoice());
  if (proConfig && proConfig->dieEffect() > 0 && o) EffectManager::Play(proConfig->dieEffect(), o->transform());
}

// ---- looks ----

engine::SceneObject* HeroUnit::LookObject() const {
  auto* r = m_Render.get();
  return r ? &r->owner() : nullptr;
}

void HeroUnit::TurnOnLook(const std::string& material, const std::string& clip) {
  auto* r = m_Render.get();
  if (!r) return;
  const std::string bundle = "effect/material/" + material;
  auto look = Tolvane::ResourceManager::LoadAsset<engine::Material>(bundle, material, engine::AssetKind::Material);
  if (look) {
    // The bundle is released only once the material is in hand. If loading fails, the old material
    // stays but the clip below still plays.
    Tolvane::ResourceManager::UnloadSyncLoadedBundle(bundle);
    r->SetSharedMaterial(look);
    // The renderer's own copy takes the hero's texture; the shared look stays as loaded.
    if (auto own = r->material(); own && m_OldMaterial) own->CopyPropertyFrom(*m_OldMaterial, engine::ShaderIds::Of("_MainTex"));
  }
  AnimationPlayer::PlayOn(LookObject(), clip);
}

void HeroUnit::TurnOffLook() {
  // Looks share one renderer material, so this goes straight back to the starting one, whichever
  // look was on.
  if (auto* r = m_Render.get(); r && m_OldMaterial) r->SetSharedMaterial(m_OldMaterial);
  AnimationPlayer::Remove(LookObject());
}

void HeroUnit::SetAlpha(float alpha) {
  auto* r = m_Render.get();
  if (!r) return;
  // Changes the renderer's own material, so others sharing the original don't fade. Red, green and
  // blue are kept, with white standing in when no color is set.
  if (auto m = r->material()) {
    auto c = m->GetColor("_Color", engine::Color(1, 1, 1, 1));
    c.a = alpha;
    m->SetColor("_Color", c);
  }
}
