#pragma once
// The baked-animation soldiers besides the ordinary one: a flyer (follows its simulated height
// while moving, taking off or diving, keeps its shadow on the ground, flying idle and attack
// variants, a two-stage flying death), a garrison soldier on a wall (never knocked, dies in
// place) and a summoned soldier, whose model arrives after its unit exists.
#include <memory>
#include <string>
#include <string_view>

#include "battle_sim/battle/siege_units.h"
#include "battle_view/units/army_unit.h"
#include "battle_view/units/unit_view.h"

#include "city/gpu_animator.h"
namespace Pellon {
class TDArmyPro;
class TDTurretArmyPro;
}  // namespace Pellon

class AirForceArmyUnit : public battle_view::ViewHooks<Quarrin::AirForceUnit> {
 public:
  static constexpr float LERP = 0.2f;
  static constexpr float kFallSeconds = 0.4f;
  static constexpr float kDieEndAfter = 1.4f;
  static constexpr float kSinkSeconds = 2;
  static constexpr float kHideAfterDieEnd = 3;

  explicit AirForceArmyUnit(Quarrin::TreeWorkspace* workspace);
  ~AirForceArmyUnit() override;
  void SetProConfig(std::shared_ptr<const Pellon::TDArmyPro> row) { proConfig = std::move(row); }
  void PlayAttack() override;

  // ---- simulation hooks (battle thread) ----
  void PlayAnimation(std::string_view animation) override;
  void PlayAttackAnimation(std::string_view animation) override;
  void Die(Quarrin::Unit* attacker) override;
  void MoveAction() override;
  void StandAction() override;
  void KnockbackAction(Quarrin::Fix knockBackDis, Quarrin::Vector2 from) override;
  void KnockflyAction(Quarrin::Fix flyDis, Quarrin::Vector2 from) override;
  void OnStoneEffect(bool isOn) override;
  void OnSuprtArmorEffect(bool isOn, bool showEffect) override;
  void OnInvisibility(bool isOn) override;
  void BeginTakeOff() override;
  void MissAction() override;

  // ---- IGameUnit (main thread) ----
  void SetSceneObject(engine::SceneObject* model) override;
  HpBar* CreateHpBar(engine::Transform* canvas, bool defIsEnemy) override;
  void SceneObjectUpdate() override;
  void Play() override;
  void Play(std::string_view name) override;
  void HpChange() override;
  void DieEffect() override { DieEffect(m_State.flying.load(std::memory_order_relaxed)); }
  void DieEffect(bool flying);
  void WillPlayAnimation(std::string_view name) override { QueuePlay(name); }
  void ResetHpBar() override;
  void BattleOver() override;

  std::shared_ptr<const Pellon::TDArmyPro> proConfig;
  GpuAnimator* animator() const { return m_Animator.get(); }
  HpBar* hpBar() const { return m_HpBar.get(); }
  engine::Transform* shadow() const { return m_Shadow.get(); }

 protected:
  void ShowModel(bool shown) override {
    if (auto* a = m_Animator.get()) shown ? a->Show() : a->Hide();
  }
  void PauseModel(bool paused) override {
    if (auto* a = m_Animator.get()) paused ? a->Pause() : a->Resume();
  }

 private:
  static void DieEnd(engine::Ref<engine::SceneObject> model, engine::Ref<GpuAnimator> anim);
  bool Flying() const { return m_State.flying.load(std::memory_order_relaxed); }
  engine::Ref<GpuAnimator> m_Animator;
  engine::Ref<engine::Transform> m_Shadow;
  engine::Ref<HpBar> m_HpBar;
};

class StationUnit : public battle_view::ViewHooks<Quarrin::StationUnit> {
 public:
  static constexpr float LERP = 0.2f;
  static constexpr float g = 9.8f;
  static constexpr float kHideSeconds = 2;

  explicit StationUnit(Quarrin::TreeWorkspace* workspace);
  ~StationUnit() override;
  void SetProConfig(std::shared_ptr<const Pellon::TDArmyPro> row);
  void SetTurretProConfig(std::shared_ptr<const Pellon::TDTurretArmyPro> row) { turretProConfig = std::move(row); }
  // Only the model and its transform (no animator, nodes or renderer).
  void SetSceneObject2(engine::SceneObject* model);

  // ---- simulation hooks (battle thread) ----
  void PlayAnimation(std::string_view animation) override { QueuePlay(animation); }
  void PlayAttackAnimation(std::string_view animation) override;
  void Die(Quarrin::Unit* attacker) override;
  void MoveAction() override;
  void StandAction() override;
  void KnockbackAction(Quarrin::Fix knockBackDis, Quarrin::Vector2 from) override;
  void KnockflyAction(Quarrin::Fix flyDis, Quarrin::Vector2 from) override;
  void MissAction() override;

  // ---- IGameUnit (main thread) ----
  void SetSceneObject(engine::SceneObject* model) override;
  HpBar* CreateHpBar(engine::Transform* canvas, bool defIsEnemy) override;
  void SceneObjectUpdate() override;
  void Play() override;
  void Play(std::string_view name) override;
  void HpChange() override;
  void DieEffect() override;
  void WillPlayAnimation(std::string_view name) override { QueuePlay(name); }
  void ResetHpBar() override;
  void BattleOver() override;

  std::shared_ptr<const Pellon::TDArmyPro> proConfig;
  std::shared_ptr<const Pellon::TDTurretArmyPro> turretProConfig;
  GpuAnimator* animator() const { return m_Animator.get(); }
  HpBar* hpBar() const { return m_HpBar.get(); }
  float knockFlyG() const { return m_KnockFlyG; }

 protected:
  void ShowModel(bool shown) override {
    if (auto* a = m_Animator.get()) shown ? a->Show() : a->Hide();
  }
  void PauseModel(bool paused) override {
    if (auto* a = m_Animator.get()) paused ? a->Pause() : a->Resume();
  }

 private:
  engine::Ref<GpuAnimator> m_Animator;
  engine::Ref<HpBar> m_HpBar;
  uint32_t m_MoveSoundId = 0;
  float m_KnockFlyG = 0;
};

// A summoned soldier: nothing runs until its model is bound; then it rises ("resurrection")
// or, dead by then, shows its death at once.
class SummonUnit : public ArmyUnit {
 public:
  using ArmyUnit::ArmyUnit;
  void SetSceneObject(engine::SceneObject* model) override;
  void SceneObjectUpdate() override;
  void doActions() override;
  // The death shows once, however often it was asked for.
  void DieEffect() override;

 private:
  bool m_DeathShown = false;
};
