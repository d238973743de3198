#pragma once
// The battle a finished deployment fights, written as a battle set-up (the same files battle-cli
// runs): one unit type per army row, one squad per group in the order given, its soldiers where
// their models stand. The battle's ground maps the grids' plane: x to x, z to y, both from the
// area's corner.
#include <cstdint>
#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

class RpgArmyGroup;
class SeigeArmyGroup;
namespace engine {
class SceneObject;
}
namespace Pellon {
class TDArmyInst;
class TDArmyPro;
class TDBattleScene;
class TDBulletArmy;
class TDTurretArmy;
class TDTurretArmyPro;
class TDWallArmyInst;
}  // namespace Pellon

namespace battle_view {

struct DeployBattle {
  int32_t battleType = 3;  // Monster
  int32_t seconds = 60;
  std::optional<int32_t> seed;
  // The set-up's trees and skill-table folders, as written (relative to where the file goes).
  std::string trees = "trees";
  std::string tables = "tables";
  // The area's corner on the grids' plane (x, z) and its size.
  float left = 0, bottom = 0, width = 0, depth = 0;
};

// A group that cannot be written: the message names the group and the row or table missing.
class DeploySetupError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Each written unit's type name and the model it stands on, in the set-up's order: what the
// groups hand over to the battle's views.
using HandedModels = std::vector<std::pair<std::string, engine::SceneObject*>>;

// Groups that are withdrawn, hidden or without soldiers are left out. Throws DeploySetupError.
nlohmann::ordered_json DeploySetupJson(const std::vector<RpgArmyGroup*>& groups, const DeployBattle& battle,
                                       HandedModels* handed = nullptr);

// The defenders' city wall of a siege, from the wall tables: where it stands and where it is hit,
// its turrets and its garrison. Points are on the battle's ground, from the area's corner.
struct SiegeWall {
  using Point = std::array<float, 2>;
  int32_t index = 0;  // the wall's squad index; its turrets and garrison take the next ones
  std::shared_ptr<const Pellon::TDWallArmyInst> wall;
  Point pos{};
  std::vector<Point> hitPos;
  std::shared_ptr<const Pellon::TDTurretArmy> turret;
  std::shared_ptr<const Pellon::TDTurretArmyPro> turretPro;
  std::shared_ptr<const Pellon::TDBulletArmy> bullet;
  std::vector<Point> turrets;
  std::shared_ptr<const Pellon::TDArmyInst> station;
  std::shared_ptr<const Pellon::TDArmyPro> stationPro;
  std::vector<Point> stations;
};

// The rows a stage's wall is read from: the scene's WallID row gives where the wall stands and
// is hit and the station slots the turrets and the garrison stand on.
struct SiegeWallRows {
  int32_t wallArmy = 0;     // WallArmyInst
  int32_t turretArmy = 0;   // TurretArmy
  int32_t stationArmy = 0;  // ArmyInst: the wall's garrison
  int32_t turretSlot = 1, stationSlot = 0;
};

// Empty when the wall reads; else why not (the missing row and its table, or the cell).
std::string LoadSiegeWall(const Pellon::TDBattleScene& scene, const SiegeWallRows& rows, SiegeWall& wall);

// A siege: the attackers' and defenders' groups in the order given, then the wall with its
// turret group and garrison. Throws DeploySetupError.
nlohmann::ordered_json DeploySiegeSetupJson(const std::vector<SeigeArmyGroup*>& groups, const SiegeWall& wall,
                                            const DeployBattle& battle, HandedModels* handed = nullptr);

// A float as the shortest text that reads back as the same float.
std::string FloatText(float v);

}  // namespace battle_view
