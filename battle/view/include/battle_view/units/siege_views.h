#pragma once
// The views of a siege's defences: a turret (skeletal model, bullet models, its group bar's
// bullet icons, the exit from the battle) and a wall segment (damage bands by animator state,
// plunder sprays, hit flashes at most every 2 s, damage reports to the scripts).
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle_sim/battle/siege_units.h"
#include "battle_view/units/unit_view.h"
#include "engine/animation.h"
#include "engine/particles.h"
#include "engine/routine.h"

namespace Pellon {
class TDTurretArmyPro;
}
class TurretHpBar;

class TurretUnit : public battle_view::ViewHooks<Quarrin::TurretUnit> {
 public:
  static constexpr float LERP = 0.2f;
  static constexpr float kHideAfterDeath = 3;
  static constexpr float kHideAfterExit = 2;

  explicit TurretUnit(Quarrin::TreeWorkspace* workspace);
  ~TurretUnit() override;

  void SetSceneObject2(engine::SceneObject* model);
  void SetTurretProConfig(std::shared_ptr<const Pellon::TDTurretArmyPro> row) { turretProConfig = std::move(row); }
  void PlayAttack() override;

  // ---- simulation hooks (battle thread) ----
  void PlayAnimation(std::string_view animation) override { QueuePlay(animation); }
  void PlayAttackAnimation(std::string_view animation) override;
  void Die(Quarrin::Unit* attacker) override;
  void MoveAction() override;
  void StandAction() override;
  void KnockbackAction(Quarrin::Fix knockBackDis, Quarrin::Vector2 from) override;
  void KnockflyAction(Quarrin::Fix flyDis, Quarrin::Vector2 from) override;
  void FlownupAction() override;
  void OnStoneEffect(bool isOn) override;
  void OnSuprtArmorEffect(bool isOn, bool showEffect) override;
  void OnInvisibility(bool isOn) override;
  void ChangeBullet() override;
  void ExitBattleAction() override;
  void ChargeAction() override {}
  void BulletNumChangeAction() override;

  // ---- IGameUnit (main thread) ----
  void SetSceneObject(engine::SceneObject* model) override;
  HpBar* CreateHpBar(engine::Transform* canvas, bool defIsEnemy) override;
  void SetUpdater(BattleUpdater* updater) override;
  void SceneObjectUpdate() override;
  void Play() override;
  void Play(std::string_view name) override;
  void HpChange() override;
  void DieEffect() override;
  void WillPlayAnimation(std::string_view name) override { QueuePlay(name); }
  void ResetHpBar() override;
  void BattleOver() override {}

  void ShowCurBullet(int32_t bulletId);
  void ShowBulletNum(int32_t bulletId, int32_t count);

  std::shared_ptr<const Pellon::TDTurretArmyPro> turretProConfig;
  engine::Ref<TurretHpBar> turretHpBar;
  std::map<int32_t, engine::Ref<engine::SceneObject>> bulletObjs;
  engine::Animator* animator() const { return m_Animator.get(); }
  HpBar* hpBar() const { return m_HpBar.get(); }
  int dieEffectRuns() const { return m_DieEffectRuns; }

 protected:
  void ShowModel(bool shown) override {
    if (auto* o = sceneObject.get()) o->SetActive(shown);
  }
  void PauseModel(bool paused) override {
    if (auto* a = m_Animator.get()) a->speed = paused ? 0.0f : 1.0f;
  }

 private:
  void BeginExitBattle();
  engine::Routine SetAttackTimeScale(float perAttack);
  engine::Ref<engine::Animator> m_Animator;
  engine::Ref<engine::Transform> m_DeadEffect;
  engine::Ref<HpBar> m_HpBar;
  engine::RoutineHandle m_AttackRoutine;
  bool m_Exiting = false;                    // battle thread: inside the simulation's exit
  std::atomic<bool> m_DeathQueued{false};    // battle thread: the death's presentation is queued
  int m_DieEffectRuns = 0;
};

// A battle's wall damage, summed over its walls (the scripts read and reset it).
struct WallDamageTotal {
  std::atomic<int64_t> totalDamage{0};
};

class WallUnit : public battle_view::UnitView<Quarrin::WallUnit> {
 public:
  static constexpr int32_t HIT_EFFECT = 601000041;
  static constexpr double kFlashSeconds = 2;
  static constexpr float kPlunderStopSeconds = 0.5f;
  static constexpr const char* kPlunderNames[6] = {"rampartrob_food",    "rampartrob_wood",    "rampartrob_iron",
                                                   "rampartrob_sliver",  "rampartrob_crystal", "rampartrob_longjing"};

  explicit WallUnit(Quarrin::TreeWorkspace* workspace);
  ~WallUnit() override;

  void SetHp(int32_t hp, int32_t maxHp);
  // The bands and sprays over the set-up's hit points, leaving the simulation's values alone.
  void ShowSetUp(int32_t maxHp);
  void InitHpLevel();
  void PlayEffect(int index, float num);
  // Thresholds of the five bands for a maximum (ratio × maximum / 100, toward zero, in 64 bits).
  static std::vector<int32_t> Thresholds(const std::vector<int32_t>& ratios, int32_t maxHp);
  // The band of `hp` over the thresholds (highest first): 0 above the first, the last for 0 or
  // less, the one below the last threshold for what is at or under it.
  static int BandOf(const std::vector<int32_t>& thresholds, int32_t hp);

  // ---- simulation hooks (battle thread) ----
  void Hurt(int32_t& damage, Quarrin::Unit* attacker, Quarrin::Skill* skill) override;
  void HitAction(int32_t& damage, bool isNormalAttack, bool isCritical, Quarrin::Unit* attacker, bool isBallistic) override;
  void Die(Quarrin::Unit* attacker) override;

  // ---- IGameUnit (main thread) ----
  void SetSceneObject(engine::SceneObject* model) override;
  HpBar* CreateHpBar(engine::Transform* canvas, bool defIsEnemy) override;
  engine::Transform* weaponNode() override { return nullptr; }
  void SceneObjectUpdate() override {}
  void Play() override {}
  void Play(std::string_view name) override;
  void HpChange() override;
  void Rotate() override {}
  void DieEffect() override;
  void BattleOver() override {}
  bool IsWallView() const override { return true; }

  std::vector<engine::Vector3> effectPos;
  std::function<void(int32_t)> hurtAction;
  std::function<void(WallUnit&, Quarrin::Unit*)> plunderingAction;
  std::shared_ptr<WallDamageTotal> totals;  // shared by a battle's walls (may be null)
  int32_t maxHp = 0;

  const std::vector<int32_t>& hpLevel() const { return m_HpLevel; }
  int32_t pendingDamage() const { return m_Damage.load(std::memory_order_relaxed); }
  int flashes() const { return m_Flashes; }
  const std::string& shownBand() const { return m_ShownBand; }
  engine::ParticleSystem* plunderEffect(int i) const;

 private:
  void GoldEffect(Quarrin::Unit* attacker);
  void PlayBroken();
  void LoadPlunderEffect();
  void ShowBand();
  engine::Ref<engine::Animator> m_Animator;
  std::vector<engine::Ref<engine::ParticleSystem>> m_PlunderEffects;
  std::vector<int32_t> m_HpLevel;
  std::atomic<int32_t> m_Damage{0};
  std::atomic<bool> m_Change{false};  // a report is queued (one flag per wall)
  double m_LastEffectTime = -1e9;
  bool m_IsPlayBroken = true;
  int m_Flashes = 0;
  std::string m_ShownBand;
  std::map<int, int> m_StopSerial;  // per plunder effect: the latest spray's stop counts
};
