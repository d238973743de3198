#pragma once
// Battle HP bars: UI widgets under the battle follow canvas that follow a unit (or a squad's
// simulated centre) on screen and ease their fill toward the share of hit points left. Main
// thread; what a squad bar needs of the running battle comes from its squad snapshot, which the
// battle thread writes between ticks.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle_sim/battle/ports.h"
#include "engine/camera.h"
#include "engine/component.h"
#include "engine/ref.h"
#include "engine/transform.h"
#include "engine/ui_graphics.h"

namespace Quarrin {
class Actor;
class Unit;
}  // namespace Quarrin
class IGameUnit;

namespace battle_view {
struct UnitViewState;

// A squad's values as of the last tick, written whole by the battle thread (relaxed: each is
// read on its own, and one frame may mix two ticks).
struct SquadSnapshot {
  std::atomic<bool> alive{true};
  std::atomic<int64_t> totalHp{0};
  std::atomic<float> centreX{0};
  std::atomic<float> centreZ{0};
  std::atomic<float> meanHeight{0};  // of the living units' simulated heights
  std::atomic<bool> isAir{false};
  // Battle thread (or before the thread starts).
  void Publish(const Quarrin::Actor& actor);
};

}  // namespace battle_view

class HpBar : public engine::Component, public Quarrin::IHpBar {
  ENGINE_COMPONENT(HpBar, "HpBar", engine::Component)

 public:
  static constexpr float kEase = 0.1f;
  static constexpr float kSnap = 0.005f;
  static constexpr float kShowSeconds = 1;

  HpBar() = default;

  virtual void Init(int32_t maxHp, engine::Transform* target);
  virtual void SetMaxHp(int32_t maxHp);
  virtual void SetHp(int32_t value);
  virtual void UpdatePos();
  void SetActor(Quarrin::Actor* actor) override { (void)actor; }

  virtual void ShowPlayerHp();
  virtual void ShowMonsterHp();
  void SetShow(bool show);
  // Shows the bar and (re)arms its hide 1 s of game time after this call.
  void ShowHpBar();
  void SetOffset(float offset) { m_Offset = offset; }
  // Stops the pending automatic hide.
  void StopHide() { m_HideAt = -1; }

  // Cameras: the battle camera (world) and the UI camera; set by Init from the factory and the
  // UI root, or by tests and the scripts.
  engine::Ref<engine::Camera> m_MainCamera;
  engine::Ref<engine::Camera> m_UICamera;

  int32_t maxHp() const { return m_MaxHp; }
  int32_t hp() const { return m_Hp; }
  float shownFill() const { return m_HpFill; }
  float targetFill() const { return m_CurHpFill; }
  bool isShow() const { return m_IsShow; }
  bool hideArmed() const { return m_HideAt >= 0; }
  engine::Image* fillImage() const { return m_HpImg.get(); }
  float offset() const { return m_Offset; }

 protected:
  // End of every frame: the automatic hide when due, then the placement.
  void OnLateStep() override;
  void TakeCameras();
  void FindFills(const char* blueName, const char* redName);
  // Steps 2 and 3 of the placement: the anchor seen by the battle camera, at the same viewport
  // point of the UI camera.
  void PlaceAt(const engine::Vector3& anchor);
  void EaseFill();

  int32_t m_MaxHp = 0;
  int32_t m_Hp = 0;
  engine::Ref<engine::Image> m_HpImg;
  engine::Ref<engine::Image> blue;
  engine::Ref<engine::Image> red;
  engine::Ref<engine::Transform> target;
  float m_Offset = 3;
  bool m_hpChange = false;
  float m_CurHpFill = 0;
  float m_HpFill = 1;
  bool m_IsShow = false;
  double m_HideAt = -1;  // game time of the automatic hide; negative: none
};

// The bar of a whole squad: before the battle over its models, during it over the squad's
// published centre and total.
// Where a maker puts a new bar: a copy of `prefab` (null: a bare widget) under `parent`.
struct BarPlace {
  engine::SceneObject* prefab = nullptr;
  engine::Transform* parent = nullptr;
};

class ArmyHpBar final : public HpBar {
  ENGINE_COMPONENT(ArmyHpBar, "ArmyHpBar", HpBar)

 public:
  static constexpr float kBarY = 5;
  ArmyHpBar() = default;

  // The bar of a summoned squad, bound at once; `units` are its views.
  static ArmyHpBar* CreateSummonHpBar(Quarrin::Actor& actor, const std::vector<IGameUnit*>& units,
                                      std::shared_ptr<battle_view::SquadSnapshot> snapshot, bool defIsEnemy,
                                      bool isPvP, const BarPlace& at = {});
  // Before the battle, over a deployment group's views (shown). Stage groups colour by camp
  // and show the level of army `id` (an instance row for defenders, a player row for
  // attackers); siege groups colour by which side is the enemy, with the army row's level and
  // its prototype's quality, and get no bar without units; arena groups start hidden when
  // they are the enemy.
  static ArmyHpBar* CreateRpgGroupHpBar(int32_t id, const std::vector<IGameUnit*>& units, int32_t camp,
                                        bool defIsEnemy, bool isPvP, const BarPlace& at = {});
  static ArmyHpBar* CreateSiegeGroupHpBar(int32_t armyId, const std::vector<IGameUnit*>& units, int32_t camp,
                                          bool defIsEnemy, const BarPlace& at = {});
  static ArmyHpBar* CreatePvpGroupHpBar(int32_t id, const std::vector<IGameUnit*>& units, int32_t camp, bool isRobot,
                                        bool isEnemy, const BarPlace& at = {});
  // Binds the squad for the battle; `snapshot` is what the battle thread publishes for it.
  void Bind(std::shared_ptr<battle_view::SquadSnapshot> snapshot);
  void SetActor(Quarrin::Actor* actor) override;
  // Before the battle: the views the bar stands over; the maximum is their hit points' sum.
  void SetUnits(std::vector<IGameUnit*> units);
  // Stage colour rule: red for defenders; with `id`, the level of that army.
  void InitRpgColor(bool isPvP, int32_t camp, int32_t id = 0);
  void InitSiegeColor(bool defIsEnemy, int32_t camp);
  void InitPvpColor(bool isRobot, bool isEnemy, int32_t camp, int32_t id);
  // Level displays from the tables; a missing row leaves the template's label and frame.
  // Kind 1: an army row (its prototype's quality), kind 2: an army-instance row.
  void ShowPlayerLevel(int32_t id, int32_t playertype);
  void ShowMonsterLevel(int32_t id);
  void ShowPvpEnemyLevel(int32_t id);
  void UpdatePos() override;

  bool isBattleing() const { return m_IsBattleing; }
  bool stopped() const { return m_Stopped; }
  engine::Text* levelLabel() const { return m_LevelLabel.get(); }
  const std::string& levelSprite() const { return m_LevelSprite; }
  float hpbarY = kBarY;

 private:
  static ArmyHpBar& Create(const BarPlace& at);
  void InitComponent(bool isNeedHide);
  void ShowLevel(int32_t level, int32_t quality);

  engine::Ref<engine::Text> m_LevelLabel;
  std::string m_LevelSprite;  // the frame's sprite name, also when no atlas holds it
  std::vector<IGameUnit*> m_Units;
  std::shared_ptr<battle_view::SquadSnapshot> m_Snapshot;
  int64_t m_LastHp = 0;
  bool m_IsBattleing = false;
  bool m_Stopped = false;
};

// The bar of one hero: job icon, level and rage gauge over the fill.
class HeroHpBar final : public HpBar {
  ENGINE_COMPONENT(HeroHpBar, "HeroHpBar", HpBar)

 public:
  HeroHpBar() = default;

  // A copy of the hero template under the follow canvas, following `target`; `hero` is the
  // hero's published state, which the rage gauge reads.
  static HeroHpBar* Create(int32_t maxHp, engine::Transform* target, const battle_view::UnitViewState* hero,
                           const BarPlace& at = {});
  void Init(int32_t maxHp, engine::Transform* target) override;
  void ShowPlayerHp() override;
  void ShowMonsterHp() override;
  // Own heroes: the hero's simulated level; enemy and stage heroes: the row's level. The bar
  // rides `height` above the hero; the gauge starts at basePower / 100.
  void SetHeroConfig(int32_t type, int32_t basePower, float level, float height);
  void SetHeroInstConfig(int32_t type, int32_t basePower, int32_t level, float height);
  // The gauge at the hero's rage as last published (main thread, from the rage-change action).
  void RageChange();

  const battle_view::UnitViewState* heroUnit = nullptr;
  engine::Image* icon() const { return m_Icon.get(); }
  engine::Image* rage() const { return m_Rage.get(); }
  engine::Text* level() const { return m_Level.get(); }
  const std::string& iconSprite() const { return m_IconSprite; }

 private:
  void SetRage(float fill);

  engine::Ref<engine::Image> m_Icon;
  engine::Ref<engine::Image> playerHp;
  engine::Ref<engine::Image> monsterHp;
  engine::Ref<engine::Text> m_Level;
  engine::Ref<engine::Image> m_Rage;
  std::string m_IconSprite;
};
