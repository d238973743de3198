#pragma once
// The view of a hero: the simulation's hero and its skeletal model in one object. Besides the
// soldier's work it carries the scripts' per-hero callbacks, plays kill, win and death voices,
// snaps the model after a jump or teleport, has its own stone, super-armour and invisibility
// looks, and a hero or boss bar.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "battle_sim/battle/unit.h"
#include "battle_view/units/unit_view.h"
#include "engine/animation.h"
#include "engine/routine.h"

namespace Pellon {
class TDHero;
class TDHeroInst;
class TDHeroPro;
}  // namespace Pellon
class BossHpBar;
class HeroHpBar;

class HeroUnit : public battle_view::ViewHooks<Quarrin::HeroUnit> {
 public:
  static constexpr float LERP = 0.2f;
  static constexpr float kSinkSeconds = 2;
  static constexpr const char* kGrayShader = "Monster/MonsterShaderGray";
  static constexpr const char* kHeroShader = "Custom/playerShader";

  explicit HeroUnit(Quarrin::TreeWorkspace* workspace);
  // The factory's form: built on a model the deployment already made.
  HeroUnit(engine::SceneObject* model, Quarrin::TreeWorkspace* workspace);
  ~HeroUnit() override;

  // The construction's binding: animator on the root, first skinned renderer and its own
  // material, "WeaponNode" anywhere below, "enter" played.
  void Bind(engine::SceneObject* model);

  void SetHeroConfig(std::shared_ptr<const Pellon::TDHero> row) { heroConfig = std::move(row); }
  void SetHeroInstConfig(std::shared_ptr<const Pellon::TDHeroInst> row) { heroInstConfig = std::move(row); }
  void SetProConfig(std::shared_ptr<const Pellon::TDHeroPro> row);
  BossHpBar* CreateBossHpBar();
  HpBar* hpBar() const { return m_HpBar.get(); }
  void PlayAttack() override;
  void PlayWin();

  // ---- simulation hooks (battle thread) ----
  void PlayAnimation(std::string_view animation) override;
  void PlayAttackAnimation(std::string_view animation) override;
  void Die(Quarrin::Unit* attacker) override;
  void MoveAction() override;
  void StandAction() override;
  void KillEnemyAction() override;
  void RageChange(int32_t num) override;
  void AddRage(Quarrin::Fix value) override;
  void OnStoneEffect(bool isOn) override;
  void OnSuprtArmorEffect(bool isOn, bool showEffect) override;
  void OnInvisibility(bool isOn) override;
  void MissAction() override;
  void TelportTo(Quarrin::Vector2 pos) override;
  void EndJump() override;
  void BeginCastRageSkill() override;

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
  bool IsHeroView() const override { return true; }
  void PlayWinVoice() override { PlayWin(); }

  // ---- looks (main thread) ----
  void TurnOnStoneEffect() { TurnOnLook("herostone", "animations/battle/fresnel_change"); }
  void TurnOffStoneEffect() { TurnOffLook(); }
  void TurnOnSuprtArmorEffect() { TurnOnLook("herosuperarmor", "animations/battle/petrochemical"); }
  void TurnOffSuprtArmorEffect() { TurnOffLook(); }
  void TurnOnInvisibility() { SetAlpha(0.5f); }
  void TurnOffInvisibility() { SetAlpha(1); }

  // ---- the scripts' fields ----
  int32_t id = 0;
  int32_t star = 0;
  std::shared_ptr<const Pellon::TDHero> heroConfig;
  std::shared_ptr<const Pellon::TDHeroInst> heroInstConfig;
  std::shared_ptr<const Pellon::TDHeroPro> proConfig;
  std::function<void()> hpChangeCall, rageChangeCall, dieCall, rageSkillCastCall;
  std::function<void(const std::string&)> guideAction;
  // The boss bar's template (the factory's); none: a bare widget.
  engine::Ref<engine::SceneObject> bossBarTemplate;
  engine::Ref<engine::SceneObject> heroBarTemplate;
  // Where the boss bar goes (the follow canvas).
  engine::Ref<engine::Transform> barCanvas;

  engine::Animator* animator() const { return m_Animator.get(); }
  bool attackRoutinePending() const { return m_AttackRoutine.running(); }
  int dieEffectRuns() const { return m_DieEffectRuns; }

 protected:
  void ShowModel(bool shown) override {
    if (auto* o = sceneObject.get()) o->SetActive(shown);
  }
  void PauseModel(bool paused) override {
    if (auto* a = m_Animator.get()) a->speed = paused ? 0.0f : 1.0f;
  }
  void ShowHit() override {
    HpChange();
    if (hpChangeCall) hpChangeCall();
  }

 private:
  void TurnOnLook(const std::string& material, const std::string& clip);
  void TurnOffLook();
  void SetAlpha(float a);
  void PlayVoice(std::string_view list, uint32_t eventId);
  void PlayMoveSound(bool on);
  void StopAttackRoutine();
  engine::Routine SetAttackTimeScale(float perAttack);
  engine::SceneObject* LookObject() const;

  engine::Ref<engine::Animator> m_Animator;
  engine::Ref<HpBar> m_HpBar;
  HeroHpBar* m_HeroBar = nullptr;  // m_HpBar as a hero bar, for its rage refresh
  engine::RoutineHandle m_AttackRoutine;
  int m_DieEffectRuns = 0;
};
