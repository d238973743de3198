#pragma once
// The view of an ordinary soldier: the simulation's unit and its model in one object. The
// simulation's hooks run on the battle thread, call the simulation's own part first and then
// only queue actions; the main thread runs the actions, moves the model toward the state the
// battle thread published between ticks, and plays the death.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle_sim/battle/unit.h"
#include "battle_view/driver/game_unit.h"
#include "battle_view/driver/handover.h"
#include "battle_view/hud/damage_text.h"
#include "engine/math/vector3.h"
#include "engine/ref.h"

class GpuAnimator;
class HpBar;

namespace battle_view {

// The unit's simulated state as of the last tick, in scene coordinates; written whole by the
// battle thread between ticks, read by the main thread (relaxed: one frame may mix two ticks).
struct UnitViewState {
  std::atomic<float> x{0}, z{0}, height{0};
  std::atomic<int32_t> hp{0};
  std::atomic<bool> moving{false}, alive{true}, knockfly{false}, knockback{false}, takeoff{false}, dive{false}, jumping{false}, flying{false};
  std::atomic<float> knockX{0}, knockZ{0};
  std::atomic<float> rage{0};
  void Publish(const Quarrin::Unit& unit);
};

// What a view asks of the effect factory (looks, images); a recorder stands in until it exists.
class IUnitLooks {
 public:
  virtual ~IUnitLooks() = default;
  virtual void Look(IGameUnit& view, std::string_view look, bool on) = 0;
};

}  // namespace battle_view

class ArmyUnit : public Quarrin::Unit, public IGameUnit {
 public:
  static constexpr float LERP = 0.2f;
  static constexpr float g = 9.8f;
  static constexpr float kSinkSeconds = 2;
  static constexpr float kKnockDeathDelay = 0.5f;

  explicit ArmyUnit(Quarrin::TreeWorkspace* workspace);
  ~ArmyUnit() override;

  // The prototype's move sound (0: none) and whether it is a garrison unit.
  void SetMoveSound(uint32_t id) { m_MoveSoundId = id; }
  uint32_t moveSoundId() const { return m_MoveSoundId; }

  // ---- simulation hooks (battle thread) ----
  void AddHp(int32_t value, Quarrin::Unit* performer) override;
  void PlayAnimation(std::string_view animation) override;
  void PlayAttackAnimation(std::string_view animation) override;
  void HitAction(int32_t& damage, bool isNormalAttack, bool isCritical, Quarrin::Unit* attacker, bool isBallistic) override;
  void SkillHitAction(int32_t& damage, bool isCritical, Quarrin::Unit* attacker) override;
  void HideAction() override;
  void Die(Quarrin::Unit* attacker) override;
  void MoveAction() override;
  void StandAction() override;
  void PauseAction() override;
  void ResumeAction() override;
  void KnockbackAction(Quarrin::Fix knockBackDis, Quarrin::Vector2 from) override;
  void KnockflyAction(Quarrin::Fix flyDis, Quarrin::Vector2 from) override;
  void ExitKnockback() override;
  void FlownupAction() override;
  void ExitKnockfly() override;
  void SetDir(Quarrin::Vector2 dir) override;
  void ShowAction() override;
  void OnStoneEffect(bool isOn) override;
  void OnSuprtArmorEffect(bool isOn, bool showEffect) override;
  void OnInvisibility(bool isOn) override;
  void MissAction() override;

  // ---- IGameUnit ----
  void SetSceneObject(engine::SceneObject* obj) override;
  HpBar* CreateHpBar(engine::Transform* canvas, bool defIsEnemy) override;
  void AddActions(std::function<void()> action) override;
  void doActions() override;
  void SceneObjectUpdate() override;
  void SetUpdater(BattleUpdater* updater) override { m_Updater = updater; }
  void Play() override;
  void Play(std::string_view animaName) override;
  void HpChange() override;
  void Rotate() override;
  void DieEffect() override;
  void WillPlayAnimation(std::string_view name) override;
  engine::SceneObject* obj() override { return sceneObject.get(); }
  engine::Transform* weaponNode() override { return m_WeaponNode.get(); }
  engine::Transform* middleNode() override;
  void SetDieCallBack(std::function<void()> cb) override { dieCB.push_back(std::move(cb)); }
  void ResetHpBar() override;
  float Height() const override { return m_Height; }
  void SetHeight(float h) override { m_Height = h; }
  int buffInfoCount() const override { return m_BuffInfoCount; }
  void SetBuffInfoCount(int n) override { m_BuffInfoCount = n; }
  std::vector<int>* floatBuffs() override { return &m_FloatBuffs; }
  std::shared_ptr<engine::Material> oldMaterial() const override { return m_OldMaterial; }
  void SetOldMaterial(std::shared_ptr<engine::Material> m) override { m_OldMaterial = std::move(m); }
  engine::Renderer* render() const override;
  void SetBrightness(float factor) override;
  void BattleOver() override;
  Quarrin::Unit* GetUnit() override { return this; }
  Quarrin::Camp GetCamp() const { return camp; }
  void PublishState() override;

  // ---- what tests and the view log read ----
  const std::string& curAnimation() const { return m_CurAnimation; }
  bool isDie() const { return m_IsDie.load(std::memory_order_acquire); }
  bool dieFlag() const { return m_DieFlag; }
  bool landed() const { return m_Landed; }
  float knockHeight() const { return m_KnockHeight.load(std::memory_order_relaxed); }
  float knockFlyG() const { return m_KnockFlyG.load(std::memory_order_relaxed); }
  HpBar* hpBar() const;
  GpuAnimator* animator() const;
  const battle_view::UnitViewState& viewState() const { return m_State; }
  size_t queuedActions() const { return m_Actions.SizeApprox(); }

  // The unit bar template ("assets/ui/panelui/battle/hpbar.prefab", from the factory); none: a
  // bare bar.
  engine::Ref<engine::SceneObject> hpBarTemplate;
  // Where the view's numbers and looks go (not owned; null: none shown).
  DamageTexts* damageTexts = nullptr;
  battle_view::IUnitLooks* looks = nullptr;

 protected:
  // Death clean-up, once: grey, sink, hide after 2 s, bar off, shadow off, dead effect on.
  void DieLogic();
  void KnockflyDeath();
  void QueueDamage(DamageText::HurtInfo info);
  bool ShowNumbers() const;

  engine::Ref<engine::SceneObject> sceneObject;
  engine::Ref<engine::Transform> m_WeaponNode;
  engine::Ref<engine::Transform> m_DeadEffect;
  engine::Ref<GpuAnimator> m_Animator;
  engine::Ref<HpBar> m_HpBar;
  std::shared_ptr<engine::Material> m_OldMaterial;
  BattleUpdater* m_Updater = nullptr;
  std::string m_CurAnimation;
  std::string m_AttackAnimation;
  // Animation names outside the known ones, each kept in a slot the first time the battle
  // thread names it (written once, before the action naming it is handed over; then only
  // read), so that their closures carry a number as well.
  static constexpr int32_t kOtherNameSlots = 4;
  std::array<std::string, kOtherNameSlots> m_OtherNames;
  int32_t m_OtherNameCount = 0;  // battle thread only
  // The slot of a name, taken on first sight; -1 once the slots are full.
  int32_t OtherNameSlot(std::string_view name);
  Quarrin::Vector2 m_LastDir;  // battle thread only
  engine::Vector3 m_RotateDir{0, 0, 1};
  battle_view::HandoverQueue<std::function<void()>> m_Actions{64};
  battle_view::HandoverQueue<DamageText::HurtInfo> m_Damages{16};
  engine::Vector3 logicPos;
  std::atomic<bool> m_IsDie{false};
  std::atomic<float> m_KnockFlyG{0};
  std::atomic<float> m_KnockHeight{0};
  std::atomic<float> m_VerticalSpeed{0};
  std::atomic<float> m_Time{0};
  std::atomic<bool> m_FlightActive{false};  // a knock-fly started and its model has not come down
  std::vector<std::function<void()>> dieCB;
  int m_BuffInfoCount = 0;
  std::vector<int> m_FloatBuffs;
  float m_Height = 0;
  uint32_t m_MoveSoundId = 0;
  bool m_DieFlag = false;
  bool m_Landed = false;  // a dead knock-flown unit that came down: the view's own state
  // Expires with the view: timed work on the model checks it before touching the view.
  std::shared_ptr<const int> m_Life = std::make_shared<const int>(0);
  battle_view::UnitViewState m_State;
};
