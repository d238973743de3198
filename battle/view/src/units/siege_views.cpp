/*
 * Shows the siege side of a battle: turrets, with their bullets and bars, and the wall, with its
 * damage stages and plunder effects. Hooks on the battle thread run the simulation first in most
 * cases, store results in the atomics of m_State and queue the visible part; the main thread
 * carries it out on the scene objects. Flags changed with atomic exchange keep repeated deaths and
 * bursts of wall hits from being reported again and again. The wall has no floating bar: its hp is
 * shown by the animation of its band, and damage is passed on through hurtAction.
 */
#include "battle_view/units/siege_views.h"

#include <algorithm>

#include "battle_sim/battle/unit_attribute.h"
#include "battle_view/hud/turret_boss_bars.h"
#include "battle_view/units/battle_animation_name.h"
#include "engine/format.h"
#include "fx/effect_manager.h"
#include "resources/resource_manager.h"
#include "tables/td_battle_scene.h"
#include "tables/td_const_table.h"

// ---------------- TurretUnit ----------------

TurretUnit::TurretUnit(Quarrin::TreeWorkspace* workspace) : ViewHooks(workspace) {}
TurretUnit::~TurretUnit() = default;

void TurretUnit::SetSceneObject(engine::SceneObject* model) {
  sceneObject = model;
  if (!model) return;
  m_Animator = model->GetComponentBelow<engine::Animator>(true);
  if (auto* a = m_Animator.get()) a->Play(BattleAnimationName::IDLE);
  m_WeaponNode = model->transform().FindChild("WeaponNode");
  m_DeadEffect = model->transform().FindChild("DeadEffect");
  m_Render = model->GetComponentBelow<engine::MeshRenderer>(true);
  // Kept so that death can take off a look before turning the model gray.
  if (auto* r = m_Render.get()) m_OldMaterial = r->material();
  logicPos = {m_State.x.load(std::memory_order_relaxed), m_State.height.load(std::memory_order_relaxed),
              m_State.z.load(std::memory_order_relaxed)};
}

// Keys 1 to 3 come from the child names Bullet1 to Bullet3 and are later compared with the
// bullet's quality. A child that is missing simply gets no entry.
void TurretUnit::SetSceneObject2(engine::SceneObject* model) {
  sceneObject = model;
  if (!model) return;
  for (int k = 1; k <= 3; ++k)
    if (auto* t = model->transform().FindChild(engine::Format("Bullet{0}", k))) bulletObjs[k] = &t->owner();
}

HpBar* TurretUnit::CreateHpBar(engine::Transform* canvas, bool defIsEnemy) {
  engine::SceneObject* made = nullptr;
  if (auto* tmpl = hpBarTemplate.get()) made = engine::Instantiate(*tmpl, canvas, false).get();
  // Without a usable template a bare object is made, so the turret has a bar component either way.
  if (!made) {
    made = &engine::SceneObject::CreateWithRect("HpBar");
    if (canvas) made->transform().SetParent(canvas, false);
  }
  made->SetActive(true);
  auto& bar = made->AddComponent<HpBar>();
  bar.Init(m_State.hp.load(std::memory_order_relaxed), sceneObject ? &sceneObject->transform() : nullptr);
  m_Height = 3;
  // Starts hidden; HpChange brings it up at the first report.
  bar.SetShow(false);
  if (battle_view::EnemyBar(camp, defIsEnemy)) bar.ShowMonsterHp();
  else bar.ShowPlayerHp();
  m_HpBar = &bar;
  return &bar;
}

void TurretUnit::SetUpdater(BattleUpdater* updater) {
  m_Updater = updater;
  // Before the battle thread runs: the current bullet read directly.
  if (curBullet) ShowCurBullet(curBullet->id);
}

void TurretUnit::ShowCurBullet(int32_t bulletId) {
  // An unknown id leaves the shown bullet as it is. Otherwise one object at most stays active:
  // quality 2 shows Bullet2 and hides the rest, and a quality with no object hides them all.
  if (!Pellon::TDBulletArmyTable::HasData(bulletId)) return;
  const int32_t quality = Pellon::TDBulletArmyTable::GetData(bulletId)->quality();
  for (auto& [k, ref] : bulletObjs)
    if (auto* o = ref.get()) o->SetActive(k == quality);
}

void TurretUnit::ShowBulletNum(int32_t bulletId, int32_t count) {
  if (auto* bar = turretHpBar.get()) bar->ChangeBullet(bulletId, count);
}

// hooks (battle thread)

void TurretUnit::PlayAttackAnimation(std::string_view animation) {
  QueueAttack(animation);
}

void TurretUnit::Die(Quarrin::Unit* attacker) {
  Quarrin::TurretUnit::Die(attacker);
  PublishState();
  // The exit's own death shows as the exit; any later death shows once.
  if (m_Exiting || m_DeathQueued.exchange(true, std::memory_order_acq_rel)) return;
  AddActions([this] { DieEffect(); });
  // ExitBattleAction uses the same flag, so a turret that leaves and also dies is queued for
  // removal once.
  if (!m_IsDie.exchange(true, std::memory_order_acq_rel) && m_Updater) m_Updater->removeUnits.Enqueue(this);
}

void TurretUnit::ExitBattleAction() {
  if (isClear) return;  // died or left already
  // The flag spans just the base call: if that call kills the turret, Die returns early and the
  // exit is shown instead of a death.
  m_Exiting = true;
  Quarrin::TurretUnit::ExitBattleAction();
  m_Exiting = false;
  PublishState();
  AddActions([this] { BeginExitBattle(); });
  if (!m_IsDie.exchange(true, std::memory_order_acq_rel) && m_Updater) m_Updater->removeUnits.Enqueue(this);
}

void TurretUnit::MoveAction() {
  Quarrin::TurretUnit::MoveAction();
  if (attribute && attribute->canMove) QueuePlay(BattleAnimationName::RUN);
}

void TurretUnit::StandAction() {
  Quarrin::TurretUnit::StandAction();
  QueuePlay(BattleAnimationName::IDLE);
}

void TurretUnit::KnockbackAction(Quarrin::Fix knockBackDis, Quarrin::Vector2 from) {
  Quarrin::TurretUnit::KnockbackAction(knockBackDis, from);
  // Tested after the base call, which decides whether the knock-back takes hold; a turret that
  // resisted keeps its animation.
  if (attribute && attribute->canKnockback && attribute->isKnockback) QueuePlay(BattleAnimationName::KNOCK_BACK);
}

void TurretUnit::KnockflyAction(Quarrin::Fix flyDis, Quarrin::Vector2 from) {
  Quarrin::TurretUnit::KnockflyAction(flyDis, from);
  if (attribute && attribute->canKnockfly && attribute->isKnockfly) QueuePlay(BattleAnimationName::FLOWN_LOOP);
}

void TurretUnit::FlownupAction() {
  Quarrin::TurretUnit::FlownupAction();
  // A dead turret must not be pulled out of its death animation by a landing.
  if (isAlive) QueuePlay(BattleAnimationName::FLOWN_END_ALIVE);
}

void TurretUnit::OnStoneEffect(bool isOn) {
  QueueLook("stone", isOn);
}

void TurretUnit::OnSuprtArmorEffect(bool isOn, bool showEffect) {
  if (!showEffect) return;
  QueueLook("superArmor", isOn);
}

void TurretUnit::OnInvisibility(bool isOn) {
  Quarrin::TurretUnit::OnInvisibility(isOn);
  QueueLook("invisibility", isOn);
}

void TurretUnit::ChangeBullet() {
  Quarrin::TurretUnit::ChangeBullet();
  // Before an updater is set nothing is queued, since SetUpdater shows the current bullet itself.
  // The id is copied because curBullet belongs to the battle thread and may change before the
  // action runs.
  if (curBullet && m_Updater) {
    const int32_t id = curBullet->id;
    AddActions([this, id] { ShowCurBullet(id); });
  }
}

void TurretUnit::BulletNumChangeAction() {
  if (!curBullet) return;
  // Both values are taken at the same moment, so the bar never pairs one bullet's id with
  // another's count.
  const int32_t id = curBullet->id, count = curBullet->num;
  AddActions([this, id, count] { ShowBulletNum(id, count); });
}

// main thread

void TurretUnit::SceneObjectUpdate() {
  auto* o = sceneObject.get();
  if (!o) return;
  const auto& s = m_State;
  // Unlike a hero, a turret also follows the simulation while knocked back or knocked into the
  // air. At rest the model is not touched.
  if (!s.moving.load(std::memory_order_relaxed) && !s.knockback.load(std::memory_order_relaxed) &&
      !s.knockfly.load(std::memory_order_relaxed))
    return;
  logicPos = {s.x.load(std::memory_order_relaxed), s.height.load(std::memory_order_relaxed),
              s.z.load(std::memory_order_relaxed)};
  const engine::Vector3 p = o->transform().position();
  o->transform().SetPosition(p + (logicPos - p) * LERP);
}

void TurretUnit::Play() {
  if (auto* a = m_Animator.get()) a->Play(m_CurAnimation);
}

void TurretUnit::Play(std::string_view name) {
  if (auto* a = m_Animator.get()) a->Play(name);
}

void TurretUnit::PlayAttack() {
  auto* a = m_Animator.get();
  if (!a) return;
  a->Play(m_AttackAnimation, 0, 0);
  // An earlier attack may still be waiting for its frame to end; it is stopped so that just the
  // newest perAttack sets the speed.
  if (m_AttackRoutine.running() && m_Updater) m_Updater->StopRoutine(m_AttackRoutine);
  m_AttackRoutine = {};
  if (m_Updater) m_AttackRoutine = m_Updater->StartRoutine(SetAttackTimeScale(m_PerAttack));
}

engine::Routine TurretUnit::SetAttackTimeScale(float perAttack) {
  co_await engine::EndOfFrame{};
  m_AttackRoutine = {};
  auto* a = m_Animator.get();
  if (!a) co_return;
  auto clips = a->CurrentClips(0);
  if (!clips.empty() && clips.front() && perAttack > 0)
    a->SetFloat("attackSpeed", battle_view::AttackTimeScale(clips.front()->length, perAttack));
}

void TurretUnit::HpChange() {
  // Read once, so both bars show the same number even if the battle thread changes it in between.
  const int32_t now = m_State.hp.load(std::memory_order_relaxed);
  if (auto* bar = m_HpBar.get()) bar->SetHp(now);
  if (auto* bar = turretHpBar.get()) bar->SetHp(now);
  ShowQueuedNumbers();
  if (auto* bar = m_HpBar.get()) bar->ShowHpBar();
}

void TurretUnit::ResetHpBar() {
  if (auto* bar = m_HpBar.get()) bar->SetMaxHp(m_State.hp.load(std::memory_order_relaxed));
}

// Leaving is quieter than dying: no death animation, no gray shader and no die callbacks. The bar
// goes at once and the model after kHideAfterExit.
void TurretUnit::BeginExitBattle() {
  if (auto* o = sceneObject.get()) {
    engine::Ref<engine::SceneObject> model = o;
    battle_view::ViewTimers::On(*o).After(kHideAfterExit, [model] {
      if (auto* m = model.get()) m->SetActive(false);
    });
  }
  if (auto* bar = m_HpBar.get()) {
    // Any pending hide is cancelled before the bar is hidden for good.
    bar->StopHide();
    bar->SetShow(false);
  }
}

void TurretUnit::DieEffect() {
  ++m_DieEffectRuns;
  if (auto* a = m_Animator.get()) a->Play(BattleAnimationName::DIE);
  m_CurAnimation = BattleAnimationName::DIE;
  if (auto* bar = turretHpBar.get()) bar->SetShow(false);
  // The parts outside this block, among them the animation and the die callbacks, run on each
  // call; the model, shadow, bar and dead effect are changed once.
  if (!m_DieFlag) {
    m_DieFlag = true;
    if (auto* r = m_Render.get(); r && m_OldMaterial) r->SetSharedMaterial(m_OldMaterial);
    auto* o = sceneObject.get();
    if (o) {
      // Swaps the shader of each mesh material found, without comparing the old one as the hero's
      // death does.
      if (auto gray = engine::Shaders::Find("Monster/MonsterShaderGray"))
        for (auto* r : o->GetComponentsBelow<engine::MeshRenderer>(true))
          if (auto m = r->material()) m->SetShader(gray);
      engine::Ref<engine::SceneObject> model = o;
      battle_view::ViewTimers::On(*o).After(kHideAfterDeath, [model] {
        if (auto* m = model.get()) m->SetActive(false);
      });
      // The shadow goes at once, while the body stays until kHideAfterDeath has passed.
      if (auto* shadow = o->transform().FindChild("Shadow")) shadow->owner().SetActive(false);
    }
    if (auto* bar = m_HpBar.get()) {
      bar->StopHide();
      bar->SetShow(false);
    }
    if (auto* fx = m_DeadEffect.get()) fx->owner().SetActive(true);
  }
  RunDieCallbacks();
}

// ---------------- WallUnit ----------------

WallUnit::WallUnit(Quarrin::TreeWorkspace* workspace) : UnitView(workspace) {}
WallUnit::~WallUnit() = default;

void WallUnit::SetSceneObject(engine::SceneObject* model) {
  sceneObject = model;
  if (model) m_Animator = model->GetComponentBelow<engine::Animator>(true);
}

HpBar* WallUnit::CreateHpBar(engine::Transform*, bool) {
  m_Height = 3;
  // Callers have to expect null here; m_Height is still set for whoever places things above the
  // wall.
  return nullptr;
}

// Ratios are percentages of maxHp, and the division drops fractions: 33 percent of 50 hp gives 16.
std::vector<int32_t> WallUnit::Thresholds(const std::vector<int32_t>& ratios, int32_t maxHp) {
  std::vector<int32_t> out;
  out.reserve(ratios.size());
  for (int32_t r : ratios) {
    // In 64 bits: a large wall times its ratio passes 32.
    const int64_t t = int64_t{r} * maxHp / 100;
    // Limits the value before narrowing, so an extreme ratio ends at the edge of the 32-bit range
    // and does not wrap.
    out.push_back(static_cast<int32_t>(std::clamp<int64_t>(t, INT32_MIN, INT32_MAX)));
  }
  return out;
}

// Expects thresholds in falling order. With 1000, 750, 500, 250, 0, an hp of 1000 is band 0, 600
// is band 1 and 0 is band 4. A value equal to a threshold belongs to the lower band, so 750 is
// band 1. More hp than the first threshold counts as band 0.
int WallUnit::BandOf(const std::vector<int32_t>& th, int32_t hp) {
  if (th.empty()) return 0;
  const int last = static_cast<int>(th.size()) - 1;
  if (hp <= 0) return last;
  // From the top band each time: the band found last says nothing about a heal.
  for (int i = 0; i < last; ++i)
    if (hp <= th[static_cast<size_t>(i)] && hp > th[static_cast<size_t>(i) + 1]) return i;
  // At or under the last threshold but standing: nearly destroyed, not intact.
  if (hp <= th[static_cast<size_t>(last)] && last > 0) return last - 1;
  return 0;
}

void WallUnit::SetHp(int32_t hpValue, int32_t max) {
  maxHp = max;
  hp = hpValue;
  if (attribute) attribute->baseHp = hpValue;
  // Must precede InitHpLevel, because the band is chosen from m_State and not from hp.
  m_State.hp.store(hpValue, std::memory_order_relaxed);
  InitHpLevel();
  // m_IsPlayBroken means the broken effect is still to come; clearing it here and in GoldEffect
  // makes it play once.
  if (hpValue == 0 && m_IsPlayBroken) {
    m_IsPlayBroken = false;
    PlayBroken();
  }
}

// Takes a new maximum but keeps the hp the simulation already holds.
void WallUnit::ShowSetUp(int32_t max) {
  maxHp = max;
  m_State.hp.store(hp, std::memory_order_relaxed);
  InitHpLevel();
  if (hp == 0 && m_IsPlayBroken) {
    m_IsPlayBroken = false;
    PlayBroken();
  }
}

void WallUnit::InitHpLevel() {
  // The thresholds are worked out on the first call and then kept, so maxHp has to be set before
  // it. Five table entries give five thresholds, one for each name in ShowBand.
  if (m_HpLevel.empty()) {
    std::vector<int32_t> ratios;
    for (int slot = 116; slot <= 120; ++slot)
      ratios.push_back(Pellon::TDConstTable::QueryInt(static_cast<Pellon::ConstType>(slot), 0));
    m_HpLevel = Thresholds(ratios, maxHp);
  }
  if (m_PlunderEffects.empty()) LoadPlunderEffect();
  ShowBand();
}

void WallUnit::ShowBand() {
  static constexpr const char* kBands[5] = {"idle", "50", "50", "50", "broken"};
  const int band = BandOf(m_HpLevel, m_State.hp.load(std::memory_order_relaxed));
  // The three middle bands share one animation; only the first and the last have their own.
  m_ShownBand = kBands[std::clamp(band, 0, 4)];
  Play(m_ShownBand);
}

void WallUnit::LoadPlunderEffect() {
  auto* o = sceneObject.get();
  const engine::Vector3 at = o ? o->transform().position() : engine::Vector3();
  for (const char* name : kPlunderNames) {
    engine::ParticleSystem* ps = nullptr;
    const std::string bundle = std::string("effect/") + name;
    if (Tolvane::ResourceManager::IsInitialized()) {
      auto tmpl = Tolvane::ResourceManager::LoadAsset<engine::TemplateAsset>(bundle, name, engine::AssetKind::Template);
      if (tmpl) Tolvane::ResourceManager::UnloadSyncLoadedBundle(bundle);
      if (tmpl && tmpl->root())
        if (auto* copy = engine::Instantiate(*tmpl->root()).get()) {
          copy->transform().SetPosition({at.x, 8, at.z - 2});
          ps = copy->GetComponentBelow<engine::ParticleSystem>(true);
        }
    }
    // An entry is added even when nothing could be loaded, so that positions match kPlunderNames
    // and the list is no longer empty, which keeps InitHpLevel from loading again.
    m_PlunderEffects.emplace_back(ps);
  }
  // Copies stay silent until PlayEffect starts one.
  for (auto& p : m_PlunderEffects)
    if (auto* ps = p.get()) ps->Stop();
}

engine::ParticleSystem* WallUnit::plunderEffect(int i) const {
  return i >= 0 && i < static_cast<int>(m_PlunderEffects.size()) ? m_PlunderEffects[static_cast<size_t>(i)].get() : nullptr;
}

void WallUnit::PlayEffect(int index, float num) {
  engine::ParticleSystem* ps = plunderEffect(index);
  if (!ps) return;
  ps->rate = num;
  ps->Play();
  // One stop per effect, 0.5 s after the latest spray; on the model, so it goes with it.
  if (auto* o = sceneObject.get()) {
    engine::Ref<engine::ParticleSystem> ref = ps;
    auto& timers = battle_view::ViewTimers::On(*o);
    // Each spray takes a new serial. With sprays at 0 s and 0.3 s, the timer at 0.5 s holds serial
    // 1, sees 2 and leaves the effect running; the one at 0.8 s matches and stops it.
    const int serial = ++m_StopSerial[index];
    // The model may outlast this view: the serial is read only while the view lives (a
    // spray of a gone view just stops).
    timers.After(kPlunderStopSeconds, [this, life = std::weak_ptr<const int>(m_Life), ref, index, serial] {
      if (life.lock() && m_StopSerial[index] != serial) return;
      if (auto* p = ref.get()) p->Stop();
    });
  }
}

void WallUnit::Play(std::string_view name) {
  if (auto* a = m_Animator.get()) a->Play(name);
}

// hooks (battle thread)

void WallUnit::Hurt(int32_t& damage, Quarrin::Unit* attacker, Quarrin::Skill* skill) {
  // Saved first because damage is passed by reference and the base call may change it; the totals
  // count what came in.
  const int32_t incoming = damage;
  m_Damage.fetch_add(incoming, std::memory_order_relaxed);
  if (totals) totals->totalDamage.fetch_add(incoming, std::memory_order_relaxed);
  Quarrin::WallUnit::Hurt(damage, attacker, skill);
  m_State.hp.store(hp, std::memory_order_relaxed);
  // Hits are gathered: 30 and then 20 before the main thread gets round to it make one queued
  // report of 50.
  if (m_Damage.load(std::memory_order_relaxed) > 0 && !m_Change.exchange(true, std::memory_order_acq_rel))
    AddActions([this] { HpChange(); });
  AddActions([this, attacker] { GoldEffect(attacker); });
}

void WallUnit::HitAction(int32_t& damage, bool isNormalAttack, bool isCritical, Quarrin::Unit* attacker,
                         bool isBallistic) {
  // The simulation's own hit handling stays: the headless battle runs it.
  Quarrin::WallUnit::HitAction(damage, isNormalAttack, isCritical, attacker, isBallistic);
  // Queued whatever m_Change says. If an earlier report already took the damage, this one finds 0
  // and just shows waiting numbers.
  AddActions([this] { HpChange(); });
  QueueHitNumber(damage, isCritical, attacker);
}

void WallUnit::Die(Quarrin::Unit* attacker) {
  // Tested before the base call, so a wall with a second life, or one the simulation already
  // counts as dead, shows no death.
  if (secondLife || Quarrin::WallUnit::m_IsDie) return;
  Quarrin::WallUnit::Die(attacker);
  PublishState();
  AddActions([this] { DieEffect(); });
}

// main thread

void WallUnit::HpChange() {
  // The flag first: a hurt between the two steps queues its own report.
  m_Change.store(false, std::memory_order_release);
  // Reads and clears in one step, so damage added meanwhile is either in this report or left for
  // the next, never lost.
  const int32_t taken = m_Damage.exchange(0, std::memory_order_acq_rel);
  if (taken > 0 && hurtAction) hurtAction(taken);
  ShowQueuedNumbers();
}

void WallUnit::GoldEffect(Quarrin::Unit* attacker) {
  // Unscaled time keeps the limit on flashes the same at any battle speed.
  const double now = engine::World::Current().time().unscaledTime();
  if (now - m_LastEffectTime > kFlashSeconds) {
    m_LastEffectTime = now;
    if (!effectPos.empty()) {
      auto& random = engine::World::Current().random();
      const auto i = static_cast<size_t>(random.Int(0, static_cast<int32_t>(effectPos.size())));
      // The index is capped at the last position, in case Int returns its upper bound.
      EffectManager::Play(HIT_EFFECT, effectPos[std::min(i, effectPos.size() - 1)]);
      ++m_Flashes;
      if (plunderingAction) plunderingAction(*this, attacker);
    }
  }
  // Outside the time limit, so each queued hit refreshes the band even when no flash is due.
  ShowBand();
  if (m_State.hp.load(std::memory_order_relaxed) == 0 && m_IsPlayBroken) {
    m_IsPlayBroken = false;
    PlayBroken();
  }
}

void WallUnit::PlayBroken() {
  if (auto* o = sceneObject.get())
    if (auto* t = o->transform().FindChild("BroenEffect")) t->owner().SetActive(true);
}

// Plays the animation alone; the broken effect is tied to hp reaching 0, not to this call.
void WallUnit::DieEffect() { Play("destory"); }
