#pragma once
// What every unit view but the ordinary soldier's shares, over the simulation kind it is: the
// action and damage queues, the driver, the model with its nodes and materials, the published
// state, the die callbacks and the shared damage-number rule. Hooks run on the battle thread
// and only queue; the rest is main thread.
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle_sim/battle/actor.h"
#include "battle_sim/battle/unit.h"
#include "battle_view/driver/battle_updater.h"
#include "battle_view/driver/game_unit.h"
#include "battle_view/driver/handover.h"
#include "battle_view/hud/damage_text.h"
#include "battle_view/hud/hp_bar.h"
#include "battle_view/units/army_unit.h"
#include "battle_view/units/battle_animation_name.h"
#include "engine/component.h"
#include "engine/ref.h"
#include "engine/render.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/world.h"

namespace battle_view {

// A model's timed death work on scaled game time: a local-height tween and delayed calls. It
// lives on the model, so nothing of it outlives the model (or runs for a gone driver).
class ViewTimers final : public engine::Component {
  ENGINE_COMPONENT(ViewTimers, "UnitViewTimers", engine::Component)

 public:
  ViewTimers() = default;
  // The model's timers, on (a model may carry them switched off until needed).
  static ViewTimers& On(engine::SceneObject& o) {
    auto* t = o.GetComponent<ViewTimers>();
    if (!t) return o.AddComponent<ViewTimers>();
    t->SetEnabled(true);
    return *t;
  }
  // Local height from where it is to `toY` over `seconds` (0: at once, at the next step).
  void Sink(float seconds, float toY) {
    sinkFrom_ = transform().localPosition().y;
    sinkTo_ = toY;
    sinkTime_ = seconds;
    sinkElapsed_ = 0;
    sinking_ = true;
  }
  void After(float seconds, std::function<void()> fn) { calls_.push_back({seconds, std::move(fn)}); }
  void Reserve(size_t calls) { calls_.reserve(calls); }
  bool sinking() const { return sinking_; }

 protected:
  void OnStep() override {
    const float dt = engine::World::Current().time().frameTime();
    if (sinking_) {
      sinkElapsed_ = std::min(sinkElapsed_ + dt, sinkTime_);
      auto p = transform().localPosition();
      p.y = sinkFrom_ + (sinkTo_ - sinkFrom_) * (sinkTime_ > 0 ? sinkElapsed_ / sinkTime_ : 1);
      transform().SetLocalPosition(p);
      if (sinkElapsed_ >= sinkTime_) sinking_ = false;
    }
    for (size_t i = 0; i < calls_.size();) {
      calls_[i].left -= dt;
      if (calls_[i].left <= 1e-6f) {
        auto fn = std::move(calls_[i].fn);
        calls_.erase(calls_.begin() + static_cast<std::ptrdiff_t>(i));
        fn();
      } else {
        ++i;
      }
    }
  }

 private:
  struct Call {
    float left;
    std::function<void()> fn;
  };
  std::vector<Call> calls_;
  bool sinking_ = false;
  float sinkFrom_ = 0, sinkTo_ = 0, sinkTime_ = 0, sinkElapsed_ = 0;
};

// A bar coloured by which side is the enemy: with defIsEnemy the defenders (camp 1) are red,
// else every side but the defenders is.
inline bool EnemyBar(Quarrin::Camp camp, bool defIsEnemy) {
  return defIsEnemy ? camp == Quarrin::Camp::Defender : camp != Quarrin::Camp::Defender;
}

// A number scaled for an animation: the state's length over the attack interval, 1 when either
// is missing or the quotient is not a positive finite number.
inline float AttackTimeScale(float length, float perAttack) {
  const float s = perAttack > 0 ? length / perAttack : 1.0f;
  return s > 0 && std::isfinite(s) ? s : 1.0f;
}

template <class Sim>
class UnitView : public Sim, public IGameUnit {
 public:
  explicit UnitView(Quarrin::TreeWorkspace* workspace) : Sim(workspace) {}

  // ---- IGameUnit, shared ----
  void AddActions(std::function<void()> action) override {
    m_Actions.Enqueue(std::move(action));
    if (m_Updater && m_Updater->actionUnits) m_Updater->actionUnits->Enqueue(this);
  }
  void doActions() override {
    std::function<void()> a;
    while (m_Actions.TryDequeue(a)) a();
  }
  void SetUpdater(BattleUpdater* updater) override { m_Updater = updater; }
  engine::SceneObject* obj() override { return sceneObject.get(); }
  engine::Transform* weaponNode() override { return m_WeaponNode.get(); }
  engine::Transform* middleNode() override {
    auto* o = sceneObject.get();
    return o ? o->transform().FindChild("CenterNode") : nullptr;
  }
  void SetDieCallBack(std::function<void()> cb) override { dieCB.push_back(std::move(cb)); }
  float Height() const override { return m_Height; }
  void SetHeight(float h) override { m_Height = h; }
  int buffInfoCount() const override { return m_BuffInfoCount; }
  void SetBuffInfoCount(int n) override { m_BuffInfoCount = n; }
  std::vector<int>* floatBuffs() override { return &m_FloatBuffs; }
  std::shared_ptr<engine::Material> oldMaterial() const override { return m_OldMaterial; }
  void SetOldMaterial(std::shared_ptr<engine::Material> m) override { m_OldMaterial = std::move(m); }
  engine::Renderer* render() const override { return m_Render.get(); }
  void SetBrightness(float factor) override {
    if (m_OldMaterial) m_OldMaterial->SetFloat("_Brightness", factor);
  }
  Quarrin::Unit* GetUnit() override { return this; }
  Quarrin::Camp GetCamp() const { return this->camp; }
  void PublishState() override { m_State.Publish(*this); }
  void Rotate() override {
    auto* o = sceneObject.get();
    if (!o || (m_RotateDir.x == 0 && m_RotateDir.z == 0)) return;
    o->transform().FaceTowards(o->transform().position() + m_RotateDir, {0, 1, 0});
  }

  // ---- what tests, bindings and the view log read ----
  const std::string& curAnimation() const { return m_CurAnimation; }
  const std::string& attackAnimation() const { return m_AttackAnimation; }
  bool isDie() const { return m_IsDie.load(std::memory_order_acquire); }
  bool dieFlag() const { return m_DieFlag; }
  const UnitViewState& viewState() const { return m_State; }
  size_t queuedActions() const { return m_Actions.SizeApprox(); }
  BattleUpdater* updater() const { return m_Updater; }

  DamageTexts* damageTexts = nullptr;
  IUnitLooks* looks = nullptr;
  engine::Ref<engine::SceneObject> hpBarTemplate;

 protected:
  bool ShowNumbers() const { return damageTexts && damageTexts->isShowEffect.load(std::memory_order_relaxed); }
  static bool HeroSquad(const Quarrin::Unit* u) { return u && u->leader && u->leader->isHero; }
  void QueueDamage(DamageText::HurtInfo info) {
    info.attackerIsHero = HeroSquad(info.attacker);
    m_Damages.Enqueue(std::move(info));
  }
  // Battle thread: the shared number rules of a hit and of a heal or drain.
  void QueueHitNumber(int32_t damage, bool isCritical, Quarrin::Unit* attacker) {
    if ((HeroSquad(attacker) || isCritical) && ShowNumbers() && damage >= 1)
      QueueDamage({damage, isCritical ? DamageText::TextType::Critial : DamageText::TextType::Normal, {}, attacker});
  }
  void QueueHpNumber(int32_t value, Quarrin::Unit* performer) {
    if (!HeroSquad(performer) || !ShowNumbers()) return;
    if (value > 0) QueueDamage({value, DamageText::TextType::Heal, {}, nullptr});
    else if (value < 0) QueueDamage({value, DamageText::TextType::Normal, {}, performer});
  }
  void ShowQueuedNumbers() {
    DamageText::HurtInfo info;
    while (m_Damages.TryDequeue(info))
      if (damageTexts) damageTexts->ShowDamage(*this, info);
  }
  // Battle thread: a turn toward a new non-zero direction.
  void QueueTurn(Quarrin::Vector2 d) {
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
  // Main thread: plays `m_AttackAnimation` at `m_PerAttack`; views without attacks ignore it.
  virtual void PlayAttack() {}
  // Battle thread: an attack animation at the attack speed of the moment, ignored once the
  // death is handed over.
  void QueueAttack(std::string_view animation) {
    if (m_IsDie.load(std::memory_order_acquire)) return;
    const float perAttack = this->attackSpeed.ToFloat();
    if (const int32_t known = BattleAnimationName::IndexOf(animation); known >= 0) {
      AddActions([this, known, perAttack] {
        m_AttackAnimation = BattleAnimationName::At(known);
        m_PerAttack = perAttack;
        PlayAttack();
      });
      return;
    }
    AddActions([this, name = std::string(animation), perAttack] {
      m_AttackAnimation = name;
      m_PerAttack = perAttack;
      PlayAttack();
    });
  }
  // Battle thread: a look switched on or off on the main thread.
  void QueueLook(const char* look, bool isOn) {
    AddActions([this, look, isOn] {
      if (looks) looks->Look(*this, look, isOn);
    });
  }
  // Battle thread: the miss mark over the unit.
  void QueueMiss() {
    AddActions([this] {
      if (damageTexts) damageTexts->ShowImage(*this, "com_weimingzhong", true);
    });
  }
  // Battle thread: an animation request, ignored once the death is handed over.
  void QueuePlay(std::string_view name) {
    if (m_IsDie.load(std::memory_order_acquire)) return;
    // A known name travels as its number: the closure then fits std::function's own storage.
    if (const int32_t known = BattleAnimationName::IndexOf(name); known >= 0) {
      AddActions([this, known] {
        m_CurAnimation = BattleAnimationName::At(known);
        Play();
      });
      return;
    }
    AddActions([this, n = std::string(name)] {
      m_CurAnimation = n;
      Play();
    });
  }
  void RunDieCallbacks() {
    // Callbacks may add callbacks; those run at a later death only.
    auto callbacks = dieCB;
    for (auto& cb : callbacks)
      if (cb) cb();
  }
  engine::Ref<engine::SceneObject> sceneObject;
  engine::Ref<engine::Transform> m_WeaponNode;
  engine::Ref<engine::Renderer> m_Render;
  std::shared_ptr<engine::Material> m_OldMaterial;
  BattleUpdater* m_Updater = nullptr;
  std::string m_CurAnimation;
  std::string m_AttackAnimation;
  float m_PerAttack = 0;  // attack interval in seconds, as last handed over
  Quarrin::Vector2 m_LastDir;  // battle thread only
  engine::Vector3 m_RotateDir{0, 0, 1};
  HandoverQueue<std::function<void()>> m_Actions{64};
  HandoverQueue<DamageText::HurtInfo> m_Damages{16};
  engine::Vector3 logicPos;
  std::atomic<bool> m_IsDie{false};
  std::vector<std::function<void()>> dieCB;
  int m_BuffInfoCount = 0;
  std::vector<int> m_FloatBuffs;
  float m_Height = 0;
  bool m_DieFlag = false;
  UnitViewState m_State;
  // Expires with the view: timed work on the model checks it before touching the view.
  std::shared_ptr<const int> m_Life = std::make_shared<const int>(0);
};

// The hooks the flyer, garrison, turret and hero views share: hit points and numbers of a hit
// or a heal, hiding, pausing and turning, each queued for the main thread, where the view's
// own model steps run.
template <class Sim>
class ViewHooks : public UnitView<Sim> {
 public:
  using UnitView<Sim>::UnitView;

  void AddHp(int32_t value, Quarrin::Unit* performer) override {
    Sim::AddHp(value, performer);
    this->m_State.hp.store(this->hp, std::memory_order_relaxed);
    this->QueueHpNumber(value, performer);
    this->AddActions([this] { this->HpChange(); });
  }
  void HitAction(int32_t& damage, bool isNormalAttack, bool isCritical, Quarrin::Unit* attacker,
                 bool isBallistic) override {
    Sim::HitAction(damage, isNormalAttack, isCritical, attacker, isBallistic);
    this->m_State.hp.store(this->hp, std::memory_order_relaxed);
    this->AddActions([this] { ShowHit(); });
    this->QueueHitNumber(damage, isCritical, attacker);
  }
  void HideAction() override {
    this->AddActions([this] { ShowModel(false); });
  }
  void ShowAction() override {
    this->AddActions([this] { ShowModel(true); });
  }
  void PauseAction() override {
    this->AddActions([this] { PauseModel(true); });
  }
  void ResumeAction() override {
    this->AddActions([this] { PauseModel(false); });
  }
  void SetDir(Quarrin::Vector2 d) override {
    Sim::SetDir(d);
    this->QueueTurn(d);
  }

 protected:
  // Main thread.
  virtual void ShowHit() { this->HpChange(); }
  virtual void ShowModel(bool shown) = 0;
  virtual void PauseModel(bool paused) = 0;
};

}  // namespace battle_view
