#pragma once
// One army group of a siege battle before it begins: attackers on the player grid, defenders
// on the enemy grid. Never selected or dragged: the scripts put it on a cell, it loads its
// soldiers or its hero and carries what the scripts attach (plunder factors, wall indices,
// turret groups), and at the start hands its models to the battle. Main thread only.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "battle_sim/math/fix.h"
#include "battle_view/deploy/deploy_grids.h"
#include "engine/component.h"
#include "engine/ref.h"

namespace Pellon {
class TDArmy;
class TDArmyInst;
class TDArmyPro;
class TDHero;
class TDHeroInst;
class TDHeroPro;
}  // namespace Pellon
namespace Quarrin {
class Unit;
enum class Camp : int32_t;
}  // namespace Quarrin
class ArmyHpBar;
class IGameUnit;
class TurretHpBar;

class SeigeArmyGroup : public engine::Component {
  ENGINE_COMPONENT(SeigeArmyGroup, "SeigeArmyGroup", engine::Component)

 public:
  SeigeArmyGroup() = default;

  enum class UnitType : int32_t { Hero = 0, Army = 1, Wall = 2, StationArmy = 3, Turret = 4 };

  std::vector<engine::Ref<engine::SceneObject>> objs;
  std::vector<Quarrin::Unit*> units;
  UnitType groupUnitType = UnitType::Army;
  bool isAttakcer = false;
  int32_t id = 0;
  int32_t playerType = 0;
  AreaRect rect;
  float width = 0, height = 0, m_HalfWidth = 0, m_HalfHeight = 0;
  engine::Ref<RpgDeployGridGroup> m_Grids;
  int32_t num = 0;
  std::shared_ptr<const Pellon::TDHero> heroConfig;
  std::shared_ptr<const Pellon::TDHeroInst> heroinstConfig;
  std::shared_ptr<const Pellon::TDHeroPro> heroProConfig;
  std::shared_ptr<const Pellon::TDArmy> armyConfig;
  std::shared_ptr<const Pellon::TDArmyInst> armyinstConfig;
  std::shared_ptr<const Pellon::TDArmyPro> armyProConfig;
  int32_t index = 0, wallIndex = 0, wallSubIndex = 0;
  engine::Ref<engine::SceneObject> hpBar;
  std::vector<engine::Ref<SeigeArmyGroup>> turretGroups;
  Quarrin::Fix silverPlunder = Quarrin::Fix::One, woodPlunder = Quarrin::Fix::One, foodPlunder = Quarrin::Fix::One,
               ironPlunder = Quarrin::Fix::One, crystalPlunder = Quarrin::Fix::One, dragoncrystalPlunder = Quarrin::Fix::One;

  // A group on the enemy's side (a defender while the defenders are the enemy, or an attacker
  // while they are not) wears the prototype's second model.
  static bool UsesSecondModel(bool isDefer, bool defIsEnemy) { return isDefer == defIsEnemy; }

  static SeigeArmyGroup* Create();
  void InitAttackerGroup();
  void InitDeferGroup();
  void SetPos(int32_t row, int32_t column);
  void LoadArmy(int32_t id, int32_t num, bool isDefer, bool defIsEnemy, int32_t playertype);
  void LoadHero(int32_t id, bool isDefer, bool defIsEnemy, int32_t playertype);
  // The loaders' model steps, from a template (offsets: one (x, z) per soldier).
  void PlaceSoldiers(const engine::SceneObject& tmpl, const std::vector<std::array<float, 2>>& offsets, bool isDefer,
                     float scale);
  void PlaceHero(const engine::SceneObject& tmpl, bool isDefer, float scale);
  void BeginBattle();
  // The group's bar over its units' views (units that are no view are left out); none, and
  // hpBar unchanged, when no unit is a view. A soldier group's squad bar by the siege colour
  // rule, the arena form, and a turret group's bar reading `id` as a turret army row.
  ArmyHpBar* CreateArmyHpBar(Quarrin::Camp camp, bool defIsEnemy);
  ArmyHpBar* CreatePVPArmyHpBar(Quarrin::Camp camp, bool isRobot, bool isEnemy);
  TurretHpBar* CreateTurretHpBar(Quarrin::Camp camp, int32_t wallLevel, bool defIsEnemy);

  static void Describe(engine::TypeBuilder<SeigeArmyGroup>& t);

 private:
  std::vector<IGameUnit*> Views() const;
};
