#include "offline_deploy.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "battle_view/deploy/auto_line_up.h"
#include "battle_view/deploy/deploy_grids.h"
#include "battle_view/deploy/deploy_setup.h"
#include "battle_view/deploy/deploy_state.h"
#include "battle_view/deploy/seige_army_group.h"
#include "battle_view/rpg_army_group.h"
#include "battle_view/driver/game_unit.h"
#include "battle_view/units/game_unit_factory.h"
#include "battle_sim/battle/unit.h"
#include "client_game/game_context.h"
#include "client_game/root.h"
#include "core/mvc/facade.h"
#include "core/mvc/mediator.h"
#include "engine/camera.h"
#include "engine/clock.h"
#include "engine/console.h"
#include "engine/format.h"
#include "engine/scene_object.h"
#include "engine/texture.h"
#include "engine/transform.h"
#include "engine/world.h"
#include "platform_gestures/gestures.h"
#include "resources/resource_manager.h"
#include "sample_world.h"
#include "tables/table_set.h"
#include "tables/td_army.h"
#include "tables/td_auto_deploy.h"
#include "tables/td_battle_scene.h"
#include "tables/td_wall.h"
#include "tables/td_hero.h"
#include "tables/td_rpg_army_position.h"

namespace {

using engine::SceneObject;
using engine::Vector3;

// The stage's armies: army rows for the player's side, army-instance rows for the enemy's, and
// hero rows. Where the armies stand comes from the auto-deployment rows of the stage's battle
// kind and the side's hero count.
struct LineUp {
  int32_t army;
  int32_t soldiers;
  bool vehicles = false;  // stands on a vehicle platform beside the grid
  bool hero = false;      // a hero row: one hero, on the first free place from the centre
};
constexpr int32_t kDeployRound = 1;
const std::vector<LineUp> kPlayerArmies{{3101, 5}, {3102, 5}, {3103, 5, true}, {103000001, 1, false, true}};
const std::vector<LineUp> kEnemyArmies{{3201, 5}, {3202, 5}};
// A siege stage (FightType 4): the player's armies and hero attack the enemy's army behind the
// city wall of the stage's WallID row, which carries a turret group and a garrison.
constexpr int32_t kSiegeFightType = 4;
const std::vector<LineUp> kSiegeAttackers{{3101, 5}, {3102, 5}, {103000001, 1, false, true}};
const std::vector<LineUp> kSiegeDefenders{{3201, 5}};
constexpr int32_t kSiegeWallArmy = 9100;     // WallArmyInst
constexpr int32_t kSiegeTurretArmy = 9201;   // TurretArmy
constexpr int32_t kSiegeStationArmy = 3202;  // ArmyInst: the wall's garrison
constexpr int32_t kTurretSlot = 1, kStationSlot = 0;  // the Wall row's station slots they stand on
constexpr const char* kBattleScene = "assets/scenes/game/battle.scene";
constexpr int kSceneLoadFrames = 60;
constexpr int kSettleFrames = 5;  // after the last input entry, for the drop to land

void Log(const std::string& text) { engine::Console::Current().Write(engine::Channel::Plain, text); }
void LogError(const std::string& text) { engine::Console::Current().Write(engine::Channel::Error, text); }
void LogWarning(const std::string& text) { engine::Console::Current().Write(engine::Channel::Warning, text); }

// The deployment's notifications, as the scripts' "BattleFacade" hears them.
class DeployNotices final : public Mevric::Patterns::Mediator {
 public:
  DeployNotices() {
    m_Notifications = {"OnArmyGroupSelect", "WithdrawArmyGroup", "PresetGroupPosChange", "ArenaDragWithDrawAll"};
  }
  void HandleNotification(const Mevric::INotificationPtr& n) override {
    std::string line = "[BattleFacade] " + n->Name();
    const engine::Value& b = n->Body();
    if (const auto* ref = b.TryGet<engine::Ref<engine::EngineObject>>()) {
      if (auto* g = dynamic_cast<RpgArmyGroup*>(ref->get())) line += " army " + std::to_string(g->id);
    } else if (const bool* flag = b.TryGet<bool>()) {
      line += *flag ? " true" : " false";
    }
    Log(line);
  }
};

// One config table from the built-in package; false (logged) when its asset is missing.
template <class Table>
bool LoadTable(const std::string& name) {
  const std::string bundle = "config/" + name;
  auto text = std::dynamic_pointer_cast<engine::TextAsset>(
      Tolvane::ResourceManager::LoadAsset(bundle, name, engine::AssetKind::Text));
  Tolvane::ResourceManager::UnloadSyncLoadedBundle(bundle);
  if (!text) {
    LogError("[Deploy] missing asset \"" + name + "\" in " + bundle);
    return false;
  }
  try {
    Table::ParseText(text->text());
  } catch (const std::exception& e) {
    LogError("[Deploy] " + bundle + ": " + e.what());
    return false;
  }
  return true;
}

// The cells a group of the prototype's footprint takes; false (logged) when its rows are missing.
bool Footprint(int32_t army, int32_t soldiers, bool enemy, int32_t& rows, int32_t& columns, int32_t& armyType) {
  int32_t proto = 0;
  if (enemy) {
    auto inst = Pellon::TDArmyInstTable::GetData(army);
    if (!inst) {
      LogError("[Deploy] no row " + std::to_string(army) + " in ArmyInst");
      return false;
    }
    proto = inst->prototype();
  } else {
    auto row = Pellon::TDArmyTable::GetData(army);
    if (!row) {
      LogError("[Deploy] no row " + std::to_string(army) + " in Army");
      return false;
    }
    proto = row->prototype();
  }
  auto pro = Pellon::TDArmyProTable::GetData(proto);
  if (!pro) {
    LogError("[Deploy] army " + std::to_string(army) + ": no row " + std::to_string(proto) + " in ArmyPro");
    return false;
  }
  // A whole formation must be there; pairs missing from one stand at the origin (logged once).
  if (!Pellon::TDRpgArmyPositionTable::GetGroupData(pro->group(), soldiers)) {
    LogError(engine::Format("[Deploy] army {0}: no formation of group {1} for {2} soldiers in RpgArmyPosition", army,
                            pro->group(), soldiers));
    return false;
  }
  rows = pro->rpgCellRow();
  columns = pro->rpgCellColumn();
  armyType = pro->armyType();
  if (rows < 1 || columns < 1) {
    LogError("[Deploy] ArmyPro row " + std::to_string(proto) + ": a footprint of " + std::to_string(rows) + " x " +
             std::to_string(columns) + " cells");
    return false;
  }
  return true;
}

std::string ScreenText(const engine::Camera& cam, Vector3 world) {
  const Vector3 s = cam.WorldToScreen(world);
  return "(" + std::to_string(static_cast<int64_t>(s.x)) + ", " + std::to_string(static_cast<int64_t>(s.y)) + ")";
}

// The prototype's army type of an army (0 when a row is missing: PlaceGroup names it).
int32_t ArmyTypeOf(int32_t army, bool enemy) {
  int32_t proto = 0;
  if (enemy) {
    if (auto inst = Pellon::TDArmyInstTable::GetData(army)) proto = inst->prototype();
  } else if (auto row = Pellon::TDArmyTable::GetData(army)) {
    proto = row->prototype();
  }
  auto pro = Pellon::TDArmyProTable::GetData(proto);
  return pro ? pro->armyType() : 0;
}

// The auto-deployment row of each army of a side (null for vehicles and where none is left).
// A row whose FightType does not read is logged and the side stands on the first free places.
std::vector<const Pellon::TDAutoDeploy*> SideRows(int32_t fightType, int32_t deployType,
                                                 const std::vector<LineUp>& armies, bool enemy) {
  std::vector<int32_t> types;
  int32_t heroes = 0;
  for (const LineUp& l : armies) {
    types.push_back(l.vehicles || l.hero ? -1 : ArmyTypeOf(l.army, enemy));
    heroes += l.hero ? 1 : 0;
  }
  try {
    const auto group = Pellon::TDAutoDeployTable::GetGroup(fightType, deployType, heroes);
    return battle_view::MatchAutoDeployRows(*group, types, kDeployRound);
  } catch (const std::exception& e) {
    LogError(std::string("[Deploy] AutoDeploy: ") + e.what());
    return std::vector<const Pellon::TDAutoDeploy*>(armies.size(), nullptr);
  }
}

// The cells the auto-deployment row names, or the first free place of the side (logged) when
// there is no row or its place is taken or off the grid.
std::unique_ptr<GridList> GroupArea(const LineUp& l, const Pellon::TDAutoDeploy* autoRow, bool enemy, int32_t rows,
                                    int32_t columns, RpgDeployGridGroup& grid) {
  if (autoRow) {
    if (auto origin = battle_view::AutoDeployOrigin(*autoRow, rows, columns, grid.totalRow, !enemy)) {
      if (auto area = grid.FindSpecialGrid(origin->row, origin->column, rows, columns)) return area;
      LogWarning(engine::Format("[Deploy] army {0}: AutoDeploy row {1} puts it at row {2}, column {3}, which is taken "
                                "or off the grid; it stands on the first free place",
                                l.army, autoRow->id(), origin->row, origin->column));
    } else {
      LogWarning(engine::Format("[Deploy] army {0}: AutoDeploy row {1} (Position {2}, RowType {3}) names no cell; it "
                                "stands on the first free place",
                                l.army, autoRow->id(), autoRow->position(), autoRow->rowType()));
    }
  } else {
    LogWarning(engine::Format("[Deploy] army {0}: no AutoDeploy row left for its army type; it stands on the first free "
                              "place",
                              l.army));
  }
  return grid.FindEmptyArea(rows, columns);
}

// A group of the side on the grid, before its units are loaded.
RpgArmyGroup& NewGroup(bool enemy, RpgDeployGridGroup& grid) {
  RpgArmyGroup& g = *RpgArmyGroup::Create();
  if (enemy) g.InitEnemyGroup();
  else g.InitPlayerGroup();
  g.m_Grids = &grid;
  return g;
}

// Loads one group and puts it where its auto-deployment row says; null (logged, nothing left
// behind) when a row is missing or the side is full.
RpgArmyGroup* PlaceHero(const LineUp& l, bool enemy, RpgDeployGridGroup& grid) {
  std::shared_ptr<const Pellon::TDHeroPro> pro;
  if (enemy) {
    auto inst = Pellon::TDHeroInstTable::GetData(l.army);
    if (!inst) {
      LogError("[Deploy] no row " + std::to_string(l.army) + " in HeroInst");
      return nullptr;
    }
    pro = Pellon::TDHeroProTable::GetData(inst->prototype());
  } else {
    auto row = Pellon::TDHeroTable::GetData(l.army);
    if (!row) {
      LogError("[Deploy] no row " + std::to_string(l.army) + " in Hero");
      return nullptr;
    }
    pro = Pellon::TDHeroProTable::GetData(row->prototype());
  }
  if (!pro) {
    LogError("[Deploy] hero " + std::to_string(l.army) + ": no prototype row in HeroPro");
    return nullptr;
  }
  const int32_t rows = pro->rpgCellRow(), columns = pro->rpgCellColumn();
  if (rows < 1 || columns < 1) {
    LogError(engine::Format("[Deploy] HeroPro row {0}: a footprint of {1} x {2} cells", pro->id(), rows, columns));
    return nullptr;
  }
  std::unique_ptr<GridList> area = grid.FindEmptyAreaFromCenter(rows, columns);
  if (!area || area->empty() || !(*area)[0]) {
    LogError(engine::Format("[Deploy] no room for hero {0} ({1} x {2} cells)", l.army, rows, columns));
    return nullptr;
  }
  RpgArmyGroup& g = NewGroup(enemy, grid);
  g.rect.rowNum = g.tempRect.rowNum = rows;
  g.rect.columnNum = g.tempRect.columnNum = columns;
  g.SetPos((*area)[0]->row, (*area)[0]->column);
  g.LoadHero(l.army, 1, 0, engine::Value(), enemy);
  if (g.objs.empty()) {
    LogError("[Deploy] hero " + std::to_string(l.army) + " has no model");
    engine::DestroyNow(g.owner());
    return nullptr;
  }
  g.Init(std::move(area));
  return &g;
}

RpgArmyGroup* PlaceGroup(const LineUp& l, const Pellon::TDAutoDeploy* autoRow, bool enemy, RpgDeployGridGroup& grid,
                         RpgGridGroupCreator& creator) {
  if (l.hero) return PlaceHero(l, enemy, grid);
  int32_t rows = 0, columns = 0, armyType = 0;
  if (!Footprint(l.army, l.soldiers, enemy, rows, columns, armyType)) return nullptr;
  RpgArmyGroup& g = NewGroup(enemy, grid);
  if (l.vehicles) {
    VehiclesPlatform* platform = creator.GetEmptyPlatform();
    if (!platform) {
      LogError("[Deploy] no free vehicle platform for army " + std::to_string(l.army));
      engine::DestroyNow(g.owner());
      return nullptr;
    }
    g.isVehicles = true;
    g.rect.rowNum = g.tempRect.rowNum = rows;
    g.rect.columnNum = g.tempRect.columnNum = columns;
    g.PutToVehiclesRoot(platform);
    g.LoadArmy(l.army, l.soldiers, 1, enemy);
    if (g.objs.empty()) {
      LogError("[Deploy] army " + std::to_string(l.army) + " has no models");
      engine::DestroyNow(g.owner());
      return nullptr;
    }
    return &g;
  }
  std::unique_ptr<GridList> area = GroupArea(l, autoRow, enemy, rows, columns, grid);
  if (!area || area->empty() || !(*area)[0]) {
    LogError(engine::Format("[Deploy] no room for army {0} ({1} x {2} cells)", l.army, rows, columns));
    engine::DestroyNow(g.owner());
    return nullptr;
  }
  // The origin first: the enemy's models stand free of the group and are placed once.
  g.rect.rowNum = g.tempRect.rowNum = rows;
  g.rect.columnNum = g.tempRect.columnNum = columns;
  g.SetPos((*area)[0]->row, (*area)[0]->column);
  g.LoadArmy(l.army, l.soldiers, 1, enemy);
  if (g.objs.empty()) {
    LogError("[Deploy] army " + std::to_string(l.army) + " has no models");
    engine::DestroyNow(g.owner());
    return nullptr;
  }
  g.Init(std::move(area));
  return &g;
}

// One siege group on its side's grid at the cells its auto-deployment row names (the hero on the
// first free 2 x 2 cells from the centre); null (logged, nothing left behind) when a row is
// missing or the side is full. Its cells are taken for the groups after it.
SeigeArmyGroup* PlaceSiegeGroup(const LineUp& l, const Pellon::TDAutoDeploy* autoRow, bool isDefer,
                                RpgDeployGridGroup& grid) {
  const int32_t playerType = isDefer ? 2 : 1;  // the defenders' rows are instance rows
  int32_t rows = 2, columns = 2, armyType = 0;
  std::unique_ptr<GridList> area;
  if (l.hero) {
    area = grid.FindEmptyAreaFromCenter(rows, columns);
  } else {
    if (!Footprint(l.army, l.soldiers, isDefer, rows, columns, armyType)) return nullptr;
    area = GroupArea(l, autoRow, isDefer, rows, columns, grid);
  }
  if (!area || area->empty() || !(*area)[0]) {
    LogError(engine::Format("[Deploy] no room for {0} {1} ({2} x {3} cells)", l.hero ? "hero" : "army", l.army, rows,
                            columns));
    return nullptr;
  }
  SeigeArmyGroup& g = *SeigeArmyGroup::Create();
  if (isDefer) g.InitDeferGroup();
  else g.InitAttackerGroup();
  g.m_Grids = &grid;
  g.SetPos((*area)[0]->row, (*area)[0]->column);
  if (l.hero) g.LoadHero(l.army, isDefer, true, playerType);
  else g.LoadArmy(l.army, l.soldiers, isDefer, true, playerType);
  if (g.objs.empty()) {
    LogError(engine::Format("[Deploy] {0} {1} has no {2}", l.hero ? "hero" : "army", l.army, l.hero ? "model" : "models"));
    engine::DestroyNow(g.owner());
    return nullptr;
  }
  for (auto& cell : *area)
    if (RpgDeployGrid* c = cell.get()) c->SetUse(true);
  return &g;
}

// The stage's wall from its WallID row: the wall at WallBlock's first point, its hit points, the
// turrets on one station slot and the garrison on another. False (logged) when a row is missing
// or a cell does not read.
bool LoadSiegeWall(const Pellon::TDBattleScene& scene, battle_view::SiegeWall& wall) {
  auto row = Pellon::TDWallTable::GetData(scene.wallID());
  if (!row) {
    LogError(engine::Format("[Deploy] stage {0}: no row {1} in Wall; no deployment opens", scene.id(), scene.wallID()));
    return false;
  }
  wall.wall = Pellon::TDWallArmyInstTable::GetData(kSiegeWallArmy);
  wall.turret = Pellon::TDTurretArmyTable::GetData(kSiegeTurretArmy);
  wall.turretPro = wall.turret ? Pellon::TDTurretArmyProTable::GetData(wall.turret->prototype()) : nullptr;
  wall.bullet = wall.turretPro ? Pellon::TDBulletArmyTable::GetData(wall.turretPro->bulletID()) : nullptr;
  wall.station = Pellon::TDArmyInstTable::GetData(kSiegeStationArmy);
  wall.stationPro = wall.station ? Pellon::TDArmyProTable::GetData(wall.station->prototype()) : nullptr;
  const std::pair<bool, std::string> missing[] = {
      {!wall.wall, "no row " + std::to_string(kSiegeWallArmy) + " in WallArmyInst"},
      {!wall.turret, "no row " + std::to_string(kSiegeTurretArmy) + " in TurretArmy"},
      {wall.turret && !wall.turretPro, "no row " + std::to_string(wall.turret ? wall.turret->prototype() : 0) + " in TurretArmyPro"},
      {wall.turretPro && !wall.bullet, "no row " + std::to_string(wall.turretPro ? wall.turretPro->bulletID() : 0) + " in BulletArmy"},
      {!wall.station, "no row " + std::to_string(kSiegeStationArmy) + " in ArmyInst"},
      {wall.station && !wall.stationPro, "no row " + std::to_string(wall.station ? wall.station->prototype() : 0) + " in ArmyPro"}};
  for (const auto& [bad, why] : missing)
    if (bad) {
      LogError("[Deploy] stage " + std::to_string(scene.id()) + ": the wall: " + why + "; no deployment opens");
      return false;
    }
  try {
    const auto block = row->GetWallBlock();
    if (block.empty()) throw std::runtime_error("WallBlock: expected at least one point");
    wall.pos = {static_cast<float>(block[0][0]), static_cast<float>(block[0][1])};
    for (const auto& p : row->GetWallHitPos(0)) wall.hitPos.push_back({static_cast<float>(p[0]), static_cast<float>(p[1])});
    for (const auto& p : row->GetStationPos(kTurretSlot))
      wall.turrets.push_back({p.x.ToFloatNearest(), p.y.ToFloatNearest()});
    for (const auto& p : row->GetStationPos(kStationSlot))
      wall.stations.push_back({p.x.ToFloatNearest(), p.y.ToFloatNearest()});
  } catch (const std::exception& e) {
    LogError(engine::Format("[Deploy] Wall row {0}: {1}; no deployment opens", row->id(), e.what()));
    return false;
  }
  return true;
}

std::string PointText(const battle_view::SiegeWall::Point& p) {
  return "(" + battle_view::FloatText(p[0]) + ", " + battle_view::FloatText(p[1]) + ")";
}

// How many of the groups' models their views stand on, and how many bars they carry.
template <class Group>
void LogViews(const std::vector<engine::Ref<Group>>& groups) {
  int64_t models = 0, views = 0, bars = 0;
  for (const auto& ref : groups) {
    const Group* g = ref.get();
    if (!g) continue;
    for (const auto& o : g->objs) models += o.get() ? 1 : 0;
    for (Quarrin::Unit* u : g->units)
      if (auto* v = dynamic_cast<IGameUnit*>(u); v && v->obj()) ++views;
    bars += g->hpBar.get() ? 1 : 0;
  }
  Log(engine::Format("[Deploy] {0} unit views on {1} models, {2} bars", views, models, bars));
}

std::string Relative(const std::filesystem::path& folder, const std::filesystem::path& from) {
  std::error_code ec;
  const std::filesystem::path abs = std::filesystem::absolute(folder, ec);
  std::filesystem::path rel = std::filesystem::relative(abs, std::filesystem::absolute(from, ec), ec);
  return (ec || rel.empty() ? abs : rel).generic_string();
}

}  // namespace

bool ParseDeployStage(const std::string& sample, int32_t& stage) {
  constexpr std::string_view kPrefix = "deploy=";
  if (sample.rfind(kPrefix, 0) != 0) return false;
  const char* first = sample.data() + kPrefix.size();
  const char* last = sample.data() + sample.size();
  int32_t v = 0;
  auto [end, ec] = std::from_chars(first, last, v);
  if (ec != std::errc() || end != last || first == last || v < 1) return false;
  stage = v;
  return true;
}

int RunDeployStage(const DeployStageArgs& args) {
  // Standard output carries the battle's outcome only.
  game_client::SampleContext sample(true);
  engine::World& world = sample.world();
  RegisterGameTypes(world.types());
  Tolvane::RegisterResourcesTypes(world.types());
  if (!game_client::MountSamplePackage(args.package.c_str())) return 1;
  auto facade = std::make_shared<Mevric::Patterns::Facade>();
  facade->Init("BattleFacade");
  facade->RegisterMediator("DeployNotices", std::make_shared<DeployNotices>());
  struct Cleanup {
    ~Cleanup() {
      if (Mevric::Patterns::Facade::HasCore("BattleFacade")) Mevric::Patterns::Facade::RemoveCore("BattleFacade");
      Tolvane::ResourceManager::Deinitialize();
    }
  } cleanup;

  Pellon::ScopedTableSet tables;
  if (!LoadTable<Pellon::TDBattleSceneTable>("battlescene") || !LoadTable<Pellon::TDArmyTable>("army") ||
      !LoadTable<Pellon::TDArmyInstTable>("armyinst") || !LoadTable<Pellon::TDArmyProTable>("armypro") ||
      !LoadTable<Pellon::TDRpgArmyPositionTable>("rpgarmyposition") || !LoadTable<Pellon::TDAutoDeployTable>("autodeploy") ||
      !LoadTable<Pellon::TDHeroTable>("hero") || !LoadTable<Pellon::TDHeroProTable>("heropro") ||
      !LoadTable<Pellon::TDHeroInstTable>("heroinst") || !LoadTable<Pellon::TDWallTable>("wall") ||
      !LoadTable<Pellon::TDWallArmyInstTable>("wallarmyinst") || !LoadTable<Pellon::TDTurretArmyTable>("turretarmy") ||
      !LoadTable<Pellon::TDTurretArmyProTable>("turretarmypro") || !LoadTable<Pellon::TDBulletArmyTable>("bulletarmy"))
    return 1;
  auto scene = Pellon::TDBattleSceneTable::GetData(args.stage);
  if (!scene) {
    LogError("[Deploy] stage " + std::to_string(args.stage) + ": no row " + std::to_string(args.stage) +
             " in BattleScene; no deployment opens");
    return 1;
  }
  const int32_t columns = scene->xLatticeNum(), rows = scene->yLatticeNum();
  const float cellWidth = scene->gridWidth(), cellDepth = scene->gridHeight();
  if (columns < 1 || rows < 1 || columns > 200 || rows > 200 || !(cellWidth > 0) || !(cellDepth > 0) ||
      cellWidth > 100 || cellDepth > 100) {
    LogError(engine::Format("[Deploy] BattleScene row {0}: grids of {1} x {2} cells of {3} x {4} cannot be laid",
                            args.stage, columns, rows, battle_view::FloatText(cellWidth),
                            battle_view::FloatText(cellDepth)));
    return 1;
  }

  // The battle scene of the package holds the deployment's parts: the ground on the group layer,
  // the fog with its hole, the cell and marker templates, the two grids, the grid creator and
  // the vehicle platforms. The grids take the stage's sizes.
  auto load = Tolvane::ResourceManager::LoadLevelAsync(kBattleScene, false);
  for (int i = 0; i < kSceneLoadFrames && load && !load->done(); ++i) world.Step(1.0f / 30);
  RpgGridGroupCreator* found = RpgGridGroupCreator::Find();
  RpgDeployGridGroup* player = RpgDeployGridGroup::PlayerInstance();
  RpgDeployGridGroup* enemyGrids = RpgDeployGridGroup::EnemyInstance();
  if (!load || !load->done() || !found || !player || !enemyGrids || !found->playerGroup || !found->enemyGroup) {
    LogError(std::string("[Deploy] the scene ") + kBattleScene +
             " did not load with its grid creator and the grids tagged PlayerGrids and EnemyGrids; no deployment opens");
    return 1;
  }
  RpgGridGroupCreator& creator = *found;
  RpgDeployGridGroup& playerGrid = *player;
  RpgDeployGridGroup& enemyGrid = *enemyGrids;
  creator.gridWidth = cellWidth;
  creator.gridHeight = cellDepth;
  creator.totalRow = rows;
  creator.totalColumn = columns;
  creator.Create();

  // A camera looking down on both grids.
  const float fieldWidth = cellWidth * static_cast<float>(columns);
  auto& camObj = SceneObject::Create("MainCamera");
  camObj.SetTag("MainCamera");
  auto& cam = camObj.AddComponent<engine::Camera>();
  camObj.transform().SetPosition({fieldWidth / 2, 80, 0});
  camObj.transform().SetEulerAngles({90, 0, 0});
  SceneObject::Create("Raycaster").AddComponent<gestures::ScreenRaycaster>();
  // The groups make their unit views and bars through the unit factory.
  auto& factory = SceneObject::Create("GameUnitFactory").AddComponent<GameUnitFactory>();
  factory.UseTrees((args.samples / "trees").string());
  factory.deployCamera = &cam;
  DeployClassState* deployState = DeployClassState::Get();
  if (deployState) deployState->unitFactory = &factory;
  float platformRight = 0;
  for (const auto& v : creator.vehiclesRoot)
    if (VehiclesPlatform* p = v.get()) platformRight = std::max(platformRight, p->transform().position().x + cellWidth * 2);
  const Vector3 playerAt = playerGrid.transform().position(), enemyAt = enemyGrid.transform().position();
  const float fieldDepth = enemyAt.z + cellDepth * static_cast<float>(rows) - playerAt.z;
  creator.SetFogHoleSize(fieldWidth / 2, cellDepth * 2);
  Log(engine::Format("[Deploy] stage {0}: two grids of {1} x {2} cells of {3} x {4}, the player's at z {5}, the "
                     "enemy's at z {6}",
                     args.stage, columns, rows, battle_view::FloatText(cellWidth), battle_view::FloatText(cellDepth),
                     battle_view::FloatText(playerAt.z), battle_view::FloatText(enemyAt.z)));

  // The player's touches select and drag the groups: the file's frames count from here.
  const auto playInput = [&] {
    std::vector<inputfile::Entry> input = args.input;
    const uint64_t now = world.frameCount();
    for (auto& e : input) e.frame += now;
    const uint64_t lastInput = game_client::InstallInput(world, std::move(input));
    const uint64_t frames = (lastInput > now ? lastInput - now : 0) + kSettleFrames;
    for (uint64_t f = 0; f < frames; ++f) world.Step(1.0f / 30);
  };
  battle_view::DeployBattle battle;
  battle.battleType = scene->fightType();
  battle.seconds = scene->battleTime() > 0 ? scene->battleTime() : 60;
  battle.seed = args.seed;
  const std::filesystem::path outDir = std::filesystem::absolute(args.setupOut).parent_path();
  battle.trees = Relative(args.samples / "trees", outDir);
  battle.tables = Relative(args.samples / "tables", outDir);
  battle.left = playerAt.x;
  battle.bottom = playerAt.z - cellDepth;  // the first row's models stand up to a cell below its origin
  battle.width = std::max(fieldWidth, platformRight - playerAt.x);  // the platforms stand right of the grids
  battle.depth = fieldDepth + cellDepth;
  const auto writeSetup = [&](const nlohmann::ordered_json& setup) {
    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    std::ofstream out(args.setupOut);
    out << setup.dump(1) << "\n";
    out.close();
    if (!out) {
      LogError("[Deploy] cannot write " + args.setupOut.string());
      return false;
    }
    const size_t heroes = setup.contains("heroes") ? setup["heroes"].size() : 0;
    std::string walls;
    if (setup.contains("siege")) {
      const auto& siege = setup["siege"];
      size_t turrets = 0;
      for (const auto& w : siege["walls"])
        for (const auto& t : w["turretGroups"]) turrets += t["units"].size();
      walls = engine::Format(", {0} wall with {1} turrets and a garrison of {2}",
                             static_cast<int64_t>(siege["walls"].size()), static_cast<int64_t>(turrets),
                             static_cast<int64_t>(siege["stations"].empty() ? 0 : siege["stations"][0]["units"].size()));
    }
    Log("[Deploy] the battle begins: " + std::to_string(setup["squads"].size()) + " squads" +
        (heroes ? " and " + std::to_string(heroes) + (heroes == 1 ? " hero" : " heroes") : std::string()) + walls +
        ", set-up " + args.setupOut.string());
    return true;
  };

  if (scene->fightType() == kSiegeFightType) {
    // A siege: the groups stand where the scripts would put them and are never dragged.
    battle_view::SiegeWall wall;
    if (!LoadSiegeWall(*scene, wall)) return 1;
    std::vector<engine::Ref<SeigeArmyGroup>> groups;
    const auto destroyAll = [&] {
      for (auto& g : groups)
        if (SeigeArmyGroup* live = g.get()) engine::DestroyNow(live->owner());
    };
    const auto attackerRows = SideRows(scene->fightType(), battle_view::kPlayerDeployType, kSiegeAttackers, false);
    const auto defenderRows = SideRows(scene->fightType(), battle_view::kEnemyDeployType, kSiegeDefenders, true);
    bool complete = true;
    for (size_t i = 0; complete && i < kSiegeAttackers.size(); ++i) {
      SeigeArmyGroup* g = PlaceSiegeGroup(kSiegeAttackers[i], attackerRows[i], false, playerGrid);
      complete = g != nullptr;
      if (g) groups.emplace_back(g);
    }
    for (size_t i = 0; complete && i < kSiegeDefenders.size(); ++i) {
      SeigeArmyGroup* g = PlaceSiegeGroup(kSiegeDefenders[i], defenderRows[i], true, enemyGrid);
      complete = g != nullptr;
      if (g) groups.emplace_back(g);
    }
    if (!complete) {
      destroyAll();
      LogError("[Deploy] stage " + std::to_string(args.stage) + ": no deployment opens");
      return 1;
    }
    for (auto& ref : groups) {
      SeigeArmyGroup& g = *ref;
      const char* side = g.isAttakcer ? "attacker" : "defender";
      if (g.groupUnitType == SeigeArmyGroup::UnitType::Hero)
        Log(engine::Format("[Deploy] {0} hero {1} on 2 x 2 cells at row {2}, column {3}", side, g.id, g.rect.row,
                           g.rect.column));
      else
        Log(engine::Format("[Deploy] {0} army {1}: {2} soldiers on {3} x {4} cells at row {5}, column {6}", side, g.id,
                           static_cast<int64_t>(g.objs.size()), g.rect.rowNum, g.rect.columnNum, g.rect.row,
                           g.rect.column));
    }
    LogViews(groups);
    std::string hits;
    for (const auto& p : wall.hitPos) hits += (hits.empty() ? "" : ", ") + PointText(p);
    Log(engine::Format("[Deploy] wall {0} (Blood {1}) at {2}, hit at {3}", wall.wall->id(), wall.wall->blood(),
                       PointText(wall.pos), hits));
    std::string turrets, stations;
    for (const auto& p : wall.turrets) turrets += (turrets.empty() ? "" : ", ") + PointText(p);
    for (const auto& p : wall.stations) stations += (stations.empty() ? "" : ", ") + PointText(p);
    Log(engine::Format("[Deploy] turret group {0}: turrets at {1}; garrison army {2} at {3}", wall.turret->id(), turrets,
                       wall.station->id(), stations));
    playInput();
    std::vector<SeigeArmyGroup*> fighting;
    for (auto& ref : groups)
      if (SeigeArmyGroup* g = ref.get()) fighting.push_back(g);
    nlohmann::ordered_json setup;
    try {
      setup = battle_view::DeploySiegeSetupJson(fighting, wall, battle);
    } catch (const battle_view::DeploySetupError& e) {
      LogError(std::string("[Deploy] the battle cannot be written: ") + e.what());
      destroyAll();
      return 1;
    }
    const bool written = writeSetup(setup);
    // The groups hand their models over to the battle.
    for (SeigeArmyGroup* g : fighting) g->BeginBattle();
    return written ? 0 : 1;
  }

  // The groups, all or none.
  std::vector<engine::Ref<RpgArmyGroup>> groups;
  bool complete = true;
  const auto playerRows = SideRows(scene->fightType(), battle_view::kPlayerDeployType, kPlayerArmies, false);
  const auto enemyRows = SideRows(scene->fightType(), battle_view::kEnemyDeployType, kEnemyArmies, true);
  for (size_t i = 0; i < kPlayerArmies.size(); ++i) {
    RpgArmyGroup* g = complete ? PlaceGroup(kPlayerArmies[i], playerRows[i], false, playerGrid, creator) : nullptr;
    if (!g) complete = false;
    if (g) groups.emplace_back(g);
  }
  for (size_t i = 0; i < kEnemyArmies.size(); ++i) {
    RpgArmyGroup* g = complete ? PlaceGroup(kEnemyArmies[i], enemyRows[i], true, enemyGrid, creator) : nullptr;
    if (!g) complete = false;
    if (g) groups.emplace_back(g);
  }
  if (!complete) {
    for (auto& g : groups)
      if (RpgArmyGroup* live = g.get()) engine::DestroyNow(live->owner());
    LogError("[Deploy] stage " + std::to_string(args.stage) + ": no deployment opens");
    return 1;
  }
  for (auto& ref : groups) {
    RpgArmyGroup& g = *ref;
    if (g.isVehicles) {
      Log(engine::Format("[Deploy] player army {0}: {1} vehicles on platform {2}, screen {3}", g.id,
                         static_cast<int64_t>(g.objs.size()), g.GetVehiclesRootIndex(), ScreenText(cam, g.GetCenter())));
      continue;
    }
    if (g.isHero) {
      Log(engine::Format("[Deploy] {0} hero {1} on {2} x {3} cells at row {4}, column {5}, screen {6}",
                         g.isPlayer ? "player" : "enemy", g.id, g.rect.rowNum, g.rect.columnNum, g.rect.row,
                         g.rect.column, ScreenText(cam, g.GetCenter())));
      continue;
    }
    Log(engine::Format("[Deploy] {0} army {1}: {2} soldiers on {3} x {4} cells at row {5}, column {6}, screen {7}",
                       g.isPlayer ? "player" : "enemy", g.id, static_cast<int64_t>(g.objs.size()), g.rect.rowNum,
                       g.rect.columnNum, g.rect.row, g.rect.column, ScreenText(cam, g.GetCenter())));
  }
  LogViews(groups);

  playInput();

  std::vector<RpgArmyGroup*> fighting;
  for (auto& ref : groups) {
    RpgArmyGroup* g = ref.get();
    if (!g) continue;
    fighting.push_back(g);
    const bool out = g->withdraw || !g->owner().active();
    if (!out && g->isVehicles) {
      Log(engine::Format("[Deploy] player army {0} stands on platform {1}", g->id, g->GetVehiclesRootIndex()));
      continue;
    }
    const std::string who = std::string(g->isPlayer ? "player" : "enemy") + (g->isHero ? " hero " : " army ");
    Log(out ? engine::Format("[Deploy] {0}{1} is withdrawn", who, g->id)
            : engine::Format("[Deploy] {0}{1} stands at row {2}, column {3}", who, g->id, g->rect.row, g->rect.column));
  }
  nlohmann::ordered_json setup;
  try {
    setup = battle_view::DeploySetupJson(fighting, battle);
  } catch (const battle_view::DeploySetupError& e) {
    LogError(std::string("[Deploy] the battle cannot be written: ") + e.what());
    return 1;
  }
  if (!writeSetup(setup)) return 1;
  for (auto& g : groups)
    if (RpgArmyGroup* live = g.get()) engine::DestroyNow(live->owner());
  return 0;
}
