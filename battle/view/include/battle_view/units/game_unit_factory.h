#pragma once
// GameUnitFactory: makes the battle's unit views (through the headless factories' unit maker),
// gives them their models, bars and texts before the battle, and loads the models of summoned
// views on the main thread, at most what was queued when the frame began.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle_headless/unit_factory.h"
#include "battle_view/driver/handover.h"
#include "battle_view/hud/damage_text.h"
#include "battle_view/hud/hp_bar.h"
#include "engine/component.h"
#include "engine/ref.h"

class ArmyUnit;
class BattleUpdater;

// The views of one summon made in one tick, handed to the main thread for their models.
struct SummonLoadData {
  std::vector<ArmyUnit*> units;
  std::vector<const battle_headless::UnitTypeDef*> types;  // each unit's type (the set-up's)
  std::shared_ptr<battle_view::SquadSnapshot> snapshot;  // the squad bar's, when more than one
};

class GameUnitFactory : public engine::Component {
  ENGINE_COMPONENT(GameUnitFactory, "GameUnitFactory", engine::Component)

 public:
  static constexpr const char* UNIT_HPBAR_PATH = "assets/ui/panelui/battle/hpbar.prefab";
  static constexpr const char* ARMY_HPBAR_PATH = "assets/ui/panelui/battle/armyhpbar.prefab";
  static constexpr const char* BATTLE_FOLLOW_PATH = "assets/ui/panelui/battle/battlefollow.prefab";

  GameUnitFactory() = default;
  ~GameUnitFactory() override;

  // A model for a unit type (null: the view stays without one). Main thread.
  using ModelSource = std::function<engine::SceneObject*(const battle_headless::UnitTypeDef& type)>;
  ModelSource modelSource;
  // Templates and the cameras the bars and texts project with (tests and the client set them).
  engine::Ref<engine::SceneObject> unitHpPrefab;
  engine::Ref<engine::Camera> deployCamera;
  engine::Ref<engine::Camera> uiCamera;
  // The follow canvas bars and texts live under; made on first read.
  engine::SceneObject& uiFollowObj();
  DamageTexts& damageTexts() { return m_Texts; }
  // Whether the player defends (own bars on the defenders).
  bool defIsEnemy = true;

  // The unit maker for the battle's set-up (main thread) and summons (battle thread). Ground
  // troops become ArmyUnit views; flyers stay bare units until flyer views exist.
  battle_headless::UnitMaker Maker();
  // After the battle is made and its driver created: models, bars and the driver's alive list
  // for the set-up's views; summons from then on reach the driver.
  void Attach(BattleUpdater& updater);

  const std::vector<ArmyUnit*>& views() const { return m_Views; }
  size_t pendingLoads() const { return m_LoadDatas.SizeApprox(); }
  int loadsDone() const { return m_LoadsDone; }
  const std::vector<engine::Ref<ArmyHpBar>>& squadBars() const { return m_SquadBars; }

  // Battle thread, between ticks: hands this tick's summoned views over as one load, and
  // publishes the summoned squads' snapshots.
  void BetweenTicks();
  // Main thread: one frame of loads (the frame step's body).
  void DoLoads();

 protected:
  void OnStep() override { DoLoads(); }
  void OnDestroyed() override;

 private:
  void Dress(ArmyUnit& view, const battle_headless::UnitTypeDef* type);
  void Load(SummonLoadData& data);

  engine::Ref<engine::SceneObject> m_Follow;
  DamageTexts m_Texts;
  BattleUpdater* m_Updater = nullptr;
  std::vector<ArmyUnit*> m_Views;  // the set-up's, main thread
  std::vector<const battle_headless::UnitTypeDef*> m_ViewTypes;
  // Battle thread.
  SummonLoadData m_Summoned;
  struct SummonSquad {
    ArmyUnit* first = nullptr;  // its squad is the first unit's leader once it has one
    std::shared_ptr<battle_view::SquadSnapshot> snapshot;
  };
  std::vector<SummonSquad> m_SummonSquads;
  battle_view::HandoverQueue<std::shared_ptr<SummonLoadData>> m_LoadDatas{64};
  std::vector<engine::Ref<ArmyHpBar>> m_SquadBars;
  int m_LoadsDone = 0;
};
