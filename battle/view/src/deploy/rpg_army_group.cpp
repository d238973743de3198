/*
 * Puts one army, hero or vehicle on the deployment field: reads its table rows, builds models and
 * views, and lets the player drag it while the grid cells' use marks follow. The groups share one
 * DeployClassState, which holds the player registry, the drag arrow and the needLoadAsset switch;
 * with that switch off, loading and placing stop at plain data. A group gets its side first, is
 * then loaded, positioned with SetPos and handed its cells through Init. A drag runs through
 * BeginDrag, repeated CalcDrag previews and EndDrag, which commits through ModifyPos. Vehicle
 * groups snap to platforms instead of cells.
 */
#include "battle_view/rpg_army_group.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include "battle_view/camera/battle_camera.h"
#include "battle_view/deploy/deploy_figures.h"
#include "battle_view/deploy/deploy_state.h"
#include "battle_view/driver/game_unit.h"
#include "battle_view/hud/hp_bar.h"
#include "battle_view/units/game_unit_factory.h"
#include "battle_view/units/hero_unit.h"
#include "formation.h"
#include "battle_sim/battle/unit.h"
#include "city/gpu_animator.h"
#include "core/mvc/facade.h"
#include "core/world_owned.h"
#include "engine/bundles.h"
#include "engine/camera.h"
#include "engine/console.h"
#include "engine/format.h"
#include "engine/input.h"
#include "engine/line_renderer.h"
#include "engine/physics.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/type_registry.h"
#include "engine/world.h"
#include "platform_gestures/gestures.h"
#include "resources/resource_manager.h"
#include "tables/td_army.h"
#include "tables/td_hero.h"
#include "tables/td_rpg_army_position.h"

using engine::Vector2;
using engine::Vector3;

namespace {

constexpr const char* kArrowBundle = "battle/deployarrow";
constexpr const char* kArrowAsset = "deployarrow";

void Log(engine::Channel ch, const std::string& line) { engine::Console::Current().Write(ch, line); }

// Along the ground: the drag start sits at the arrow's height, the group on the ground, so a
// distance through the air would never fall within 1 and the arrow would never hide.
float GroundDistance(Vector3 a, Vector3 b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

Vector3 Lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }

// The registry's live groups (handles of destroyed ones read null and are skipped).
std::vector<RpgArmyGroup*> Live(const DeployClassState& s) {
  // Hands back a copy of plain pointers, so callers loop over a snapshot and not over the registry
  // vector, which OnDestroyed shrinks.
  std::vector<RpgArmyGroup*> out;
  if (s.playerGroup)
    for (const auto& g : *s.playerGroup)
      if (RpgArmyGroup* p = g.get()) out.push_back(p);
  return out;
}

}  // namespace

// ---- class-wide ----

DeployClassState& RpgArmyGroup::Class() { return Tolvane::CurrentOrWorld<DeployClassState>(); }

std::vector<RpgArmyGroup*> RpgArmyGroup::Registered() { return Live(Class()); }

RpgArmyGroup* RpgArmyGroup::Create() {
  DeployClassState& s = Class();
  // One arrow serves all groups. The test is on the handle, so if the arrow object is destroyed
  // the next Create builds it again.
  if (!s.DeployArrow) {
    auto tmpl = Tolvane::ResourceManager::IsInitialized()
                    ? Tolvane::ResourceManager::LoadAsset<engine::TemplateAsset>(kArrowBundle, kArrowAsset,
                                                                                  engine::AssetKind::Template)
                    : nullptr;
    // Runs whether or not the asset was found, so the load above does not leave its bundle open.
    if (Tolvane::ResourceManager::IsInitialized()) Tolvane::ResourceManager::UnloadSyncLoadedBundle(kArrowBundle);
    engine::SceneObject* root = tmpl ? tmpl->root() : nullptr;
    engine::SceneObject* arrow = root ? engine::Instantiate(*root).get() : nullptr;
    if (arrow) {
      // The arrow starts hidden; BeginDrag and UpdateArrow show it when there is a drag to draw.
      arrow->SetActive(false);
      s.DeployArrow = arrow;
      s.arrowLine = arrow->GetComponentBelow<engine::LineRenderer>(true);
      if (engine::LineRenderer* line = s.arrowLine.get()) {
        line->startWidth = 2;
        line->endWidth = 0.5f;
      }
    } else if (!s.arrowMissingLogged) {
      // Dragging still works; only the arrow is not drawn.
      s.arrowMissingLogged = true;
      // A failed load is tried again at the next Create, and the flag keeps those retries from
      // repeating this line.
      Log(engine::Channel::Warning, std::string("[RpgArmyGroup] no drag arrow \"") + kArrowAsset + "\" in " + kArrowBundle);
    }
  }
  // Creating a group does not register it. InitPlayerGroup or InitPlaybackPlayerGroup adds it, so
  // enemy groups stay out of the list.
  if (!s.playerGroup) s.playerGroup = std::make_unique<std::vector<engine::Ref<RpgArmyGroup>>>();
  return &engine::SceneObject::Create("RpgArmyGroup").AddComponent<RpgArmyGroup>();
}

// Withdraw sets its flag before destroying the owner, so a group on its way out is not counted
// even while its handle still reads live. With no class state the answer is 0.
int32_t RpgArmyGroup::GetPlayerGroupNum() {
  DeployClassState* s = DeployClassState::Get();
  if (!s) return 0;
  int32_t n = 0;
  for (RpgArmyGroup* g : Live(*s))
    if (!g->withdraw) ++n;
  return n;
}

RpgArmyGroup* RpgArmyGroup::GetSelectedGroup() {
  DeployClassState* s = DeployClassState::Get();
  if (!s) return nullptr;
  for (RpgArmyGroup* g : Live(*s))
    if (g->isSelect) return g;
  return nullptr;
}

// Clears the selection of the other registered groups but does not select the one passed in;
// callers follow up with SetSelect(true). Passing null deselects all registered groups.
void RpgArmyGroup::OnSelect(RpgArmyGroup* selected) {
  DeployClassState& s = Class();
  if (!s.needLoadAsset) return;
  for (RpgArmyGroup* g : Live(s))
    if (g != selected) g->SetSelect(false);
}

// The ray is tested against the ground layer alone, so groups and platforms do not block it. A
// missing camera and a ray that hits no ground both give the zero vector.
Vector3 RpgArmyGroup::GetWorldPos(Vector2 screen) {
  engine::Camera* cam = engine::Camera::Main();
  if (!cam) return {};
  auto hit = engine::physics().CastRay(cam->ScreenRay(screen), engine::Physics::kInfinity, 1 << kGroundLayer);
  return hit ? hit->point : Vector3();
}

// Previews how the other groups make way for the dragged one. A group whose committed cells meet
// the dragged group's temporary cells moves to the nearest free area; the rest return to their own
// cells. The committed areas are left alone until ModifyPos, so dragging on past a group lets it
// go back.
void RpgArmyGroup::CalcDeployPosOnDrag(RpgArmyGroup* dragGroup) {
  if (!dragGroup) return;
  for (RpgArmyGroup* g : Live(Class())) {
    if (g == dragGroup || g->isVehicles) continue;
    // The marks of the previous preview are released before the list is emptied, because the list
    // is the sole record of which cells were marked.
    g->SetTempAreaUse(false);
    g->m_TempArea.clear();
    bool overlap = false;
    if (g->m_Area)
      for (const auto& own : *g->m_Area) {
        RpgDeployGrid* a = own.get();
        if (!a) continue;
        // Cells are compared by row and column, so one shared cell is enough to displace the whole
        // group: standing on (2,3) and (2,4) while the drag covers (2,4) counts as an overlap.
        for (const auto& t : dragGroup->m_TempArea)
          if (RpgDeployGrid* b = t.get(); b && a->row == b->row && a->column == b->column) overlap = true;
      }
    if (!overlap) {
      // An earlier preview may have hidden this group for lack of room, so it is shown again once
      // its own cells are clear.
      g->owner().SetActive(true);
      g->SetPos(g->rect.row, g->rect.column);
      g->SetAreaUse(true);
      continue;
    }
    // Releasing a group's old preview marks can also unmark cells the dragged group now covers.
    // They are marked again here, before the search for a free area.
    dragGroup->SetTempAreaUse(true);
    g->SetAreaUse(false);
    RpgDeployGridGroup* grid = g->m_Grids.get();
    if (grid) grid->FindNearestEmptyArea(g->rect, g->m_TempArea);
    // The first cell of the area found is taken as the group's new origin, so the preview relies
    // on the area being listed from its origin cell.
    if (!g->m_TempArea.empty()) {
      g->tempRect.row = g->m_TempArea.front()->row;
      g->tempRect.column = g->m_TempArea.front()->column;
      g->hasTempRect = true;
      // This also marks the new cells as temporarily used, before the next group in the loop runs
      // its search.
      g->SetTempPos();
    } else {
      g->hasTempRect = false;
      // With no room left the group is hidden, and ModifyPos reads an inactive owner as a
      // withdrawal if the drag ends in this state.
      g->owner().SetActive(false);
    }
  }
}

// Turns the current preview into the real layout. Hidden groups are collected for withdrawal,
// temporary positions become committed ones, and then the use marks are rebuilt from where the
// groups stand.
void RpgArmyGroup::ModifyPos() {
  DeployClassState& s = Class();
  s.withdrawGroups.clear();
  const std::vector<RpgArmyGroup*> groups = Live(s);
  for (RpgArmyGroup* g : groups) {
    if (g->isVehicles) continue;
    if (!g->owner().active()) {
      s.withdrawGroups.emplace_back(g);
      continue;
    }
    if (g->hasTempRect) {
      // The comparison has to come before rect is overwritten. A group whose temporary origin
      // equals its old one, say (4,2) and (4,2), sends nothing.
      if (g->tempRect.row != g->rect.row || g->tempRect.column != g->rect.column) g->Notify("PresetGroupPosChange", g);
      g->rect.row = g->tempRect.row;
      g->rect.column = g->tempRect.column;
      if (!g->m_Area) g->m_Area = std::make_unique<GridList>();
      // The temporary cells are copied into the committed area before their list is cleared,
      // because SetAreaUse below marks whatever m_Area holds.
      g->m_Area->assign(g->m_TempArea.begin(), g->m_TempArea.end());
      g->SetTempAreaUse(false);
      g->m_TempArea.clear();
    }
    // Also reached without a temporary position, where it puts the group back on its committed
    // cell. SetPos resets tempRect and hasTempRect, so the next drag starts fresh.
    g->SetPos(g->rect.row, g->rect.column);
  }
  // Sent after the loop, when the remaining groups already have their final cells. The handles are
  // checked again because a listener may have destroyed a group.
  for (const auto& w : s.withdrawGroups)
    if (RpgArmyGroup* g = w.get()) g->Notify("WithdrawArmyGroup", g);
  s.withdrawGroups.clear();
  // Every grid a registered group stands on (not only the player grid) is rebuilt.
  std::vector<RpgDeployGridGroup*> grids;
  if (RpgDeployGridGroup* p = RpgDeployGridGroup::PlayerInstance()) grids.push_back(p);
  for (RpgArmyGroup* g : groups)
    if (RpgDeployGridGroup* grid = g->m_Grids.get(); grid && std::find(grids.begin(), grids.end(), grid) == grids.end())
      grids.push_back(grid);
  // All grids are cleared before any group marks its cells. Clearing them one by one between
  // groups could wipe marks just made on a shared grid.
  for (RpgDeployGridGroup* grid : grids) grid->SetGridsStatus(false);
  // Withdrawn and hidden groups are passed over, so their cells stay free after the rebuild.
  for (RpgArmyGroup* g : groups)
    if (!g->withdraw && g->owner().active()) g->SetAreaUse(true);
  Mevric::Patterns::Facade::GetInstance("BattleFacade")->SendNotification("ArenaDragWithDrawAll");
}

// ---- side ----

void RpgArmyGroup::InitPlayerGroup() {
  // Call this once per group, since the registry does not look for duplicates. It has to come
  // before loading, because the loaders take the cell size from m_Grids and fit the collider added
  // here.
  DeployClassState& s = Class();
  if (!s.playerGroup) s.playerGroup = std::make_unique<std::vector<engine::Ref<RpgArmyGroup>>>();
  s.playerGroup->emplace_back(this);
  isPlayer = true;
  if (!s.needLoadAsset) return;
  // The player's side follows the role: an attacker stands on the player grid, a defender on the
  // enemy grid.
  m_Grids = s.PlayerIsAttacker ? RpgDeployGridGroup::PlayerInstance() : RpgDeployGridGroup::EnemyInstance();
  auto* raycaster = gestures::ScreenRaycaster::FindFirst();
  auto& drag = owner().AddComponent<gestures::DragRecognizer>();
  auto& tap = owner().AddComponent<gestures::TapRecognizer>();
  drag.raycaster = raycaster;
  tap.raycaster = raycaster;
  drag.sendMessage = tap.sendMessage = false;
  m_Drag = &drag;
  m_Tap = &tap;
  // Taps are heard from the start, but the drag recognizer gets its listener in SetSelect, so a
  // group must be selected before it can be dragged.
  m_TapListener = tap.Subscribe([this](const gestures::Gesture& g) { OnTap(g); });
  auto& box = owner().AddComponent<engine::BoxCollider>();
  box.trigger = true;
  // The collider also decides parenting later: PlaceSoldiers and PlaceHero pass the group as
  // parent when it exists and null otherwise. Groups with a collider therefore carry their models
  // along in a drag.
  boxCollider = &box;
}

// A playback group is registered like a player group but gets no recognizers or collider. It
// stands on the enemy grid whichever side attacks.
void RpgArmyGroup::InitPlaybackPlayerGroup() {
  DeployClassState& s = Class();
  if (!s.playerGroup) s.playerGroup = std::make_unique<std::vector<engine::Ref<RpgArmyGroup>>>();
  s.playerGroup->emplace_back(this);
  isPlayer = true;
  if (s.needLoadAsset) m_Grids = RpgDeployGridGroup::EnemyInstance();
}

// Enemy groups are not registered, so the drag preview, ModifyPos and GetPlayerGroupNum pass them
// by.
void RpgArmyGroup::InitEnemyGroup() {
  isPlayer = false;
  if (Class().needLoadAsset) m_Grids = RpgDeployGridGroup::EnemyInstance();
}

void RpgArmyGroup::DisableDrag() {
  // Switches off the collider alone; the recognizers, their listeners and a current selection are
  // left as they are.
  if (engine::BoxCollider* b = boxCollider.get()) b->SetEnabled(false);
}

// ---- loading ----

bool RpgArmyGroup::Mirrored() const { return isEnemy || !Class().PlayerIsAttacker; }

const engine::SceneObject* RpgArmyGroup::LoadTemplate(const std::string& abName, const std::string& asset) {
  return deploy_detail::LoadCharacter(abName, asset, owner().name());
}

// Looks up the row in two steps: the instance or player table gives a prototype id, and the
// prototype row gives the footprint. The old pointers are cleared first, so an unknown id leaves
// null rows and not those of an earlier load. In that case the footprint keeps its previous size.
void RpgArmyGroup::LoadRowsArmy(int32_t armyId, bool enemy) {
  armyConfig = nullptr;
  instConfig = nullptr;
  armyProConfig = nullptr;
  int32_t proto = 0;
  if (enemy) {
    instConfig = Pellon::TDArmyInstTable::GetData(armyId);
    if (instConfig) proto = instConfig->prototype();
  } else {
    armyConfig = Pellon::TDArmyTable::GetData(armyId);
    if (armyConfig) proto = armyConfig->prototype();
  }
  if (proto) armyProConfig = Pellon::TDArmyProTable::GetData(proto);
  if (armyProConfig) {
    rect.rowNum = tempRect.rowNum = armyProConfig->rpgCellRow();
    rect.columnNum = tempRect.columnNum = armyProConfig->rpgCellColumn();
  }
}

void RpgArmyGroup::LoadArmy(int32_t armyId, int32_t count, int32_t level, bool enemy) {
  isEnemy = enemy;
  LoadArmyWith(armyId, count, level, enemy, enemy);
}

// For an opponent with enemy true and robot false, rows come from TDArmyTable and the model from
// prefab1, yet the group is still mirrored and fights as Defender.
void RpgArmyGroup::LoadPVPArmy(int32_t armyId, int32_t count, int32_t level, bool enemy, bool robot) {
  isEnemy = enemy;
  isRobot = robot;
  // A robot opponent's rows are instance rows; the side (mirroring, camp) still follows isEnemy.
  LoadArmyWith(armyId, count, level, robot, robot);
}

// isEnemy must be set before this call, since the mirroring and the camp are read from it and not
// from the two flags passed in.
void RpgArmyGroup::LoadArmyWith(int32_t armyId, int32_t count, int32_t level, bool instanceRows, bool secondModel) {
  id = armyId;
  // A negative count becomes 0. Cast to size_t for the reserve calls below, it would turn into a
  // huge number.
  num = std::max(0, count);
  m_Level = level;
  owner().SetName(owner().name() + " army " + std::to_string(armyId));
  isHero = false;
  unitType = UnitType::Army;
  LoadRowsArmy(armyId, instanceRows);
  // Without a prototype row or without assets the group ends here as plain data: id, count, level
  // and rows, but no models.
  if (!armyProConfig || !Class().needLoadAsset) return;
  objs.reserve(static_cast<size_t>(num));
  units.reserve(static_cast<size_t>(num));
  const engine::SceneObject* tmpl = LoadTemplate(std::string(armyProConfig->abName()),
                                                 std::string(secondModel ? armyProConfig->prefab2() : armyProConfig->prefab1()));
  if (!tmpl) return;
  std::vector<std::array<float, 2>> offsets;
  // The formation is looked up by formation group and soldier count. If the table has none,
  // PlaceSoldiers receives an empty offset list.
  if (auto grid = Pellon::TDRpgArmyPositionTable::GetGroupData(armyProConfig->group(), num)) offsets = *grid;
  PlaceSoldiers(*tmpl, offsets, armyProConfig->scale());
  GameUnitFactory* f = deploy_detail::ViewFactory();
  // Without a factory the models stay in place without views, and GetCenter then averages the
  // models themselves.
  if (!f) return;
  const Quarrin::Camp camp = isEnemy ? Quarrin::Camp::Defender : Quarrin::Camp::Attacker;
  // Exactly one of the two row arguments can be set, matching the table that LoadRowsArmy read.
  deploy_detail::MakeSoldierViews(*f, objs, instanceRows ? nullptr : armyConfig.get(),
                                  instanceRows ? instConfig.get() : nullptr, armyProConfig,
                                  Quarrin::Fix::FromFloat(transform().position().y), camp, Quarrin::Fix::FromInt(level),
                                  units);
  std::vector<IGameUnit*> views;
  for (Quarrin::Unit* u : units)
    if (auto* v = dynamic_cast<IGameUnit*>(u)) views.push_back(v);
  if (views.empty()) return;
  if (ArmyHpBar* bar = ArmyHpBar::CreateRpgGroupHpBar(id, views, static_cast<int32_t>(camp), true, false,
                                                      f->GroupBarPlace()))
    hpBar = &bar->owner();
}

// Reads rows and footprint like the other army loaders but creates no models. With assets on, it
// also empties the model and unit lists of an earlier load.
void RpgArmyGroup::LoadStationArmy(int32_t armyId, int32_t count, int32_t level, bool enemy) {
  id = armyId;
  num = std::max(0, count);
  m_Level = level;
  isEnemy = enemy;
  owner().SetName(owner().name() + " army " + std::to_string(armyId));
  isHero = false;
  unitType = UnitType::StationArmy;
  LoadRowsArmy(armyId, enemy);
  if (!Class().needLoadAsset) return;
  objs.clear();
  units.clear();
}

void RpgArmyGroup::LoadArmy2D(int32_t armyId, int32_t count, int32_t level, bool enemy) {
  id = armyId;
  num = count;
  m_Level = level;
  isEnemy = enemy;
  isHero = false;
  unitType = UnitType::Army;
  owner().SetName(owner().name() + " army " + std::to_string(armyId));
  // LoadRowsArmy overwrites the footprint sizes as a side effect, so both rectangles are saved
  // first and put back afterwards.
  const AreaRect keep = rect, keepTemp = tempRect;
  LoadRowsArmy(armyId, enemy);
  rect = keep;  // no footprint in 2D
  tempRect = keepTemp;
}

// Works like LoadRowsArmy but leaves the footprint to the caller, and returns false when no
// prototype row was found.
bool RpgArmyGroup::LoadRowsHero(int32_t heroId, bool enemy) {
  heroConfig = nullptr;
  instHeroConfig = nullptr;
  heroProConfig = nullptr;
  int32_t proto = 0;
  if (enemy) {
    instHeroConfig = Pellon::TDHeroInstTable::GetData(heroId);
    if (instHeroConfig) proto = instHeroConfig->prototype();
  } else {
    heroConfig = Pellon::TDHeroTable::GetData(heroId);
    if (heroConfig) proto = heroConfig->prototype();
  }
  if (proto) heroProConfig = Pellon::TDHeroProTable::GetData(proto);
  return heroProConfig != nullptr;
}

void RpgArmyGroup::LoadHero(int32_t heroId, int32_t level, int32_t power, engine::Value data, bool enemy) {
  isEnemy = enemy;
  LoadHeroWith(heroId, level, power, std::move(data), enemy, enemy, false);
}

// The two choices are separate here: robot picks the table, enemy picks the model. A robot on the
// player's side reads instance rows but shows prefab1.
void RpgArmyGroup::LoadPVPHero(int32_t heroId, int32_t level, int32_t power, engine::Value data, bool enemy, bool robot) {
  isEnemy = enemy;
  isRobot = robot;
  LoadHeroWith(heroId, level, power, std::move(data), robot, enemy, true);
}

void RpgArmyGroup::LoadHeroWith(int32_t heroId, int32_t level, int32_t power, engine::Value data, bool instanceRows,
                                bool secondModel, bool tempRectFirst) {
  id = heroId;
  ce = power;
  num = 1;
  heroVO = std::move(data);
  m_Level = level;
  owner().SetName(owner().name() + " hero " + std::to_string(heroId));
  isHero = true;
  unitType = UnitType::Hero;
  if (!LoadRowsHero(heroId, instanceRows)) return;
  rect.rowNum = heroProConfig->rpgCellRow();
  rect.columnNum = heroProConfig->rpgCellColumn();
  // This matters when assets are off: the check below then returns before the second assignment,
  // and tempRect would keep its old size.
  if (tempRectFirst) {
    tempRect.rowNum = rect.rowNum;
    tempRect.columnNum = rect.columnNum;
  }
  if (!Class().needLoadAsset) return;
  tempRect.rowNum = rect.rowNum;
  tempRect.columnNum = rect.columnNum;
  objs.reserve(1);
  units.reserve(1);
  const engine::SceneObject* tmpl = LoadTemplate(std::string(heroProConfig->abName()),
                                                 std::string(secondModel ? heroProConfig->prefab2() : heroProConfig->prefab1()));
  if (!tmpl) {
    // The footprint and collider still follow the row.
    const float cw = m_Grids ? m_Grids->gridWidth : 2.5f, cd = m_Grids ? m_Grids->gridHeight : 2.0f;
    m_HalfWidth = cw * static_cast<float>(rect.columnNum) / 2;
    m_HalfHeight = cd * static_cast<float>(rect.rowNum) / 2;
    FitCollider();
    return;
  }
  PlaceHero(*tmpl, heroProConfig->scale());
  GameUnitFactory* f = deploy_detail::ViewFactory();
  engine::SceneObject* model = objs.empty() ? nullptr : objs.front().get();
  if (!f || !model) return;
  Quarrin::HeroUnit* hero = instanceRows ? f->CreateHeroInstUnit(model, instHeroConfig, heroProConfig)
                                : f->CreateHeroUnit(model, heroConfig, heroProConfig);
  if (!hero) return;
  // A hero's height, camp, id and level are set by hand before it joins units; for soldiers the
  // same values go to MakeSoldierViews as arguments.
  hero->y = Quarrin::Fix::FromFloat(transform().position().y);
  hero->camp = isEnemy ? Quarrin::Camp::Defender : Quarrin::Camp::Attacker;
  hero->configID = id;
  hero->level = Quarrin::Fix::FromInt(level);
  units.push_back(hero);
  if (engine::SceneObject* bar = f->CreateDeployHeroBar(*hero, *heroProConfig, true)) hpBar = bar;
}

void RpgArmyGroup::LoadHero2D(int32_t heroId, int32_t level, int32_t power, engine::Value data, bool enemy) {
  id = heroId;
  num = 1;
  ce = power;
  heroVO = std::move(data);
  m_Level = level;
  isEnemy = enemy;
  isHero = true;
  unitType = UnitType::Hero;
  LoadRowsHero(heroId, enemy);
}

void RpgArmyGroup::PlaceSoldiers(const engine::SceneObject& tmpl, const std::vector<std::array<float, 2>>& offsets, float scale) {
  // Without a grid a cell counts as 2.5 wide and 2 deep. A footprint of 3 columns and 2 rows is
  // then 7.5 by 4, with halves 3.75 and 2.
  const float cw = m_Grids ? m_Grids->gridWidth : 2.5f, cd = m_Grids ? m_Grids->gridHeight : 2.0f;
  height = cd * static_cast<float>(rect.rowNum);
  width = cw * static_cast<float>(rect.columnNum);
  m_HalfWidth = width / 2;
  m_HalfHeight = height / 2;
  const bool mirrored = Mirrored();
  Vector3 base = transform().position();
  // A mirrored formation starts one cell depth further back along z than the group's own origin.
  if (mirrored) base.z -= cd;
  FitCollider();
  engine::BoxCollider* box = boxCollider.get();
  deploy_detail::Formation f;
  f.base = base;
  f.height = height;
  f.mirrored = mirrored;
  f.parent = box ? &transform() : nullptr;
  f.scale = scale;
  f.group = armyProConfig ? armyProConfig->group() : 0;
  deploy_detail::PlaceFormation(tmpl, offsets, num, f, objs);
}

void RpgArmyGroup::PlaceHero(const engine::SceneObject& tmpl, float scale) {
  const float cw = m_Grids ? m_Grids->gridWidth : 2.5f, cd = m_Grids ? m_Grids->gridHeight : 2.0f;
  m_HalfWidth = cw * static_cast<float>(rect.columnNum) / 2;
  m_HalfHeight = cd * static_cast<float>(rect.rowNum) / 2;
  FitCollider();
  engine::BoxCollider* box = boxCollider.get();
  // The group's position is the centre of its first cell, so half a cell is taken off to reach the
  // middle of the footprint. With 2 by 2 cells of 2.5 by 2, the hero stands at an offset of (1.25,
  // 0, 1).
  engine::SceneObject* model = deploy_detail::PlaceOne(
      tmpl, transform().position() + Vector3(m_HalfWidth - cw / 2, 0, m_HalfHeight - cd / 2), Mirrored(), box ? &transform() : nullptr, scale);
  if (model) objs.emplace_back(model);
}

// ---- placement ----

void RpgArmyGroup::FitCollider() {
  engine::BoxCollider* box = boxCollider.get();
  if (!box) return;
  const float cw = m_Grids ? m_Grids->gridWidth : 2.5f, cd = m_Grids ? m_Grids->gridHeight : 2.0f;
  const float w = cw * static_cast<float>(rect.columnNum), h = cd * static_cast<float>(rect.rowNum);
  box->size = {w, 1, h};
  // The box has to start half a cell before the origin, which lies in the middle of the first
  // cell. For 3 columns and 2 rows of 2.5 by 2 cells the size is (7.5, 1, 4) and the centre (2.5,
  // 0, 1).
  box->center = {w / 2 - cw / 2, 0, h / 2 - cd / 2};
}

// Commits an origin and drops any preview. It does not touch m_Area, so a caller that moves the
// group to other cells must update the area itself.
void RpgArmyGroup::SetPos(int32_t row, int32_t column) {
  rect.row = row;
  rect.column = column;
  tempRect.row = tempRect.column = -1;
  hasTempRect = false;
  if (!Class().needLoadAsset) return;
  // GetPos takes the column first and the row second, the reverse of this method's own order.
  if (RpgDeployGridGroup* g = m_Grids.get()) transform().SetPosition(g->GetPos(column, row));
  SetTempAreaUse(false);
}

// Keeps the same bookkeeping as SetPos but moves no object and leaves the cells' temporary marks
// alone.
void RpgArmyGroup::SetPos2D(int32_t row, int32_t column) {
  rect.row = row;
  rect.column = column;
  tempRect.row = tempRect.column = -1;
  hasTempRect = false;
}

// Row and column are offsets from the group's origin, not grid cells; checkValid adds the origin
// back. The marker is a child of the group, so it follows every move without further work.
void RpgArmyGroup::MakeMarker(int32_t row, int32_t column, float y) {
  RpgDeployGridGroup* grid = m_Grids.get();
  const float cw = grid ? grid->gridWidth : 2.5f, cd = grid ? grid->gridHeight : 2.0f;
  engine::SceneObject* tmpl = grid ? grid->selectedPrefab.get() : nullptr;
  engine::SceneObject* marker = nullptr;
  if (tmpl) {
    marker = engine::Instantiate(*tmpl, &transform()).get();
  } else {
    // Without a template the markers still carry the footprint the validity check reads.
    marker = &engine::SceneObject::Create("SelectGrid");
    marker->transform().SetParent(&transform(), false);
  }
  if (!marker) return;
  marker->SetActive(true);
  auto* m = marker->GetComponent<RpgDeploySelectGrid>();
  if (!m) m = &marker->AddComponent<RpgDeploySelectGrid>();
  m->row = row;
  m->column = column;
  // Offsets become local distances: row 1, column 2 with 2.5 by 2 cells gives x 5 and z 2.
  marker->transform().SetLocalPosition({cw * static_cast<float>(column), y, cd * static_cast<float>(row)});
  marker->transform().SetLocalScale({cw, cd, 1});
  m_Selected.emplace_back(m);
}

// Takes ownership of the area, and null counts as an empty one. Without assets the cells are
// marked as used but the list is not kept, so m_Area stays as it was.
void RpgArmyGroup::Init(std::unique_ptr<GridList> area) {
  if (!area) area = std::make_unique<GridList>();
  if (!Class().needLoadAsset) {
    for (auto& c : *area)
      if (RpgDeployGrid* cell = c.get()) cell->SetUse(true);
    return;
  }
  m_Area = std::move(area);
  for (auto& c : *m_Area) {
    RpgDeployGrid* cell = c.get();
    if (!cell) continue;
    cell->SetUse(true);
    // The origin in rect must be set before Init, because the markers are measured from it. A cell
    // at (5,4) with the origin at (4,3) gives a marker at (1,1).
    MakeMarker(cell->row - rect.row, cell->column - rect.column, 0);
  }
}

// Builds markers from a size alone, for a group that has no cells yet. They start invalid, and so
// does the group, until checkValid or a platform contact decides otherwise. Zero or negative sizes
// create none, and each side stops at 1024.
void RpgArmyGroup::CreateSelectGrids(int32_t rowNum, int32_t colNum) {
  for (int32_t r = 0; r < rowNum && r < 1024; ++r)
    for (int32_t c = 0; c < colNum && c < 1024; ++c) {
      MakeMarker(r, c, 0.13f);
      if (RpgDeploySelectGrid* m = m_Selected.back().get()) m->SetValid(false);
    }
  m_IsValid = false;
}

void RpgArmyGroup::ShowGrids() {
  if (m_Area)
    for (auto& c : *m_Area)
      if (RpgDeployGrid* cell = c.get()) cell->Show();
}

void RpgArmyGroup::HideGrids() {
  if (m_Area)
    for (auto& c : *m_Area)
      if (RpgDeployGrid* cell = c.get()) cell->Hide();
}

void RpgArmyGroup::SetAreaUse(bool use) {
  // Vehicle groups stand on platforms and hold no cells, and before Init there may be no area at
  // all.
  if (!Class().needLoadAsset || isVehicles || !m_Area) return;
  for (auto& c : *m_Area)
    if (RpgDeployGrid* cell = c.get()) cell->SetUse(use);
}

void RpgArmyGroup::SetTempAreaUse(bool use) {
  for (auto& c : m_TempArea)
    if (RpgDeployGrid* cell = c.get()) cell->SetTempUse(use);
}

// The preview counterpart of SetPos: it moves the object to tempRect and marks the temporary
// cells, while rect keeps the committed origin to return to.
void RpgArmyGroup::SetTempPos() {
  if (RpgDeployGridGroup* g = m_Grids.get()) transform().SetPosition(g->GetPos(tempRect.column, tempRect.row));
  SetTempAreaUse(true);
}

void RpgArmyGroup::BeginBattle() {
  // The models go on under the battle's views: the deployment's views and bar let go of them.
  for (Quarrin::Unit* u : units)
    if (auto* v = dynamic_cast<IGameUnit*>(u)) v->SetSceneObject(nullptr);
  if (engine::SceneObject* bar = hpBar.get()) engine::Destroy(*bar);
  hpBar = nullptr;
  // The models are unparented with their world placement kept, because destroying the owner below
  // would take its children with it. Withdraw, in contrast, destroys them.
  for (auto& o : objs)
    if (engine::SceneObject* m = o.get()) m->transform().SetParent(nullptr, true);
  objs.clear();
  units.clear();
  engine::Destroy(owner());
}

// The flag goes up first, so counting and the rebuild in ModifyPos pass this group by even before
// its object is gone. The cells are released while the area lists can still be reached.
void RpgArmyGroup::Withdraw() {
  withdraw = true;
  SetSelect(false);
  SetAreaUse(false);
  SetTempAreaUse(false);
  // The models are destroyed one by one because those placed without a collider are not children
  // of the owner.
  for (auto& o : objs)
    if (engine::SceneObject* m = o.get()) engine::Destroy(*m);
  for (auto& s : m_Selected)
    if (RpgDeploySelectGrid* m = s.get()) engine::Destroy(m->owner());
  objs.clear();
  m_Selected.clear();
  units.clear();
  num = 0;
  engine::Destroy(owner());
  if (engine::SceneObject* bar = hpBar.get()) engine::Destroy(*bar);
  // A vehicle group leaves its platform empty, so the platform's effect is switched back on.
  if (VehiclesPlatform* p = vehiclesRoot.get()) p->ShowEffect(true);
}

// Averages the world positions of the models, so during a drag the result moves along with the
// group.
Vector3 RpgArmyGroup::GetCenter() const {
  Vector3 sum;
  int n = 0;
  for (Quarrin::Unit* u : units)
    if (auto* view = dynamic_cast<IGameUnit*>(u))
      if (engine::SceneObject* m = view->obj()) {
        sum = sum + m->transform().position();
        ++n;
      }
  // Models not yet bound to views (needInitUnit off) stand in for them.
  if (!n)
    for (const auto& o : objs)
      if (engine::SceneObject* m = o.get()) {
        sum = sum + m->transform().position();
        ++n;
      }
  // A group without models centres on its own position.
  return n ? sum / static_cast<float>(n) : transform().position();
}

// Heroes have no such speed here, and neither do groups loaded from instance rows, since
// armyConfig is null for them; both give 0.
float RpgArmyGroup::GetWordSpeed() const {
  if (isHero || !armyConfig) return 0;
  return armyConfig->worldSpeed();
}

// ---- selection and dragging ----

void RpgArmyGroup::ListenDrag(bool on) {
  gestures::DragRecognizer* d = m_Drag.get();
  if (!d) return;
  // The old listener is removed first, so selecting a group twice does not make it handle each
  // drag twice.
  if (m_DragListener) d->Unsubscribe(m_DragListener);
  m_DragListener = 0;
  if (on)
    m_DragListener = d->Subscribe([this](const gestures::Gesture& g) { isVehicles ? VehiclesDrag(g) : OnDrag(g); });
}

// Selecting and deselecting both reset the drag state and the camera flag, so this has to run
// before BeginDrag and not after it. BeginDragOut keeps that order.
void RpgArmyGroup::SetSelect(bool selected) {
  DeployClassState& s = Class();
  if (!s.needLoadAsset) return;
  isSelect = selected;
  for (auto& m : m_Selected)
    if (RpgDeploySelectGrid* marker = m.get()) marker->owner().SetActive(selected);
  if (selected) s.selectObj = &owner();
  ListenDrag(selected);
  m_Draging = false;
  SetCameraDragging(false);
}

// Used to turn away gestures that began on something other than this group.
bool RpgArmyGroup::StartedOnSelf(const gestures::Gesture& g) const {
  engine::SceneObject* o = g.selection.get();
  return o && o->transform().IsChildOf(transform());
}

void RpgArmyGroup::OnTap(const gestures::Gesture& g) {
  if (!Class().needLoadAsset || !StartedOnSelf(g) || OverUi()) return;
  OnSelect(this);
  SetSelect(true);
  Mevric::Patterns::Facade::GetInstance("BattleFacade")->SendNotification("OnArmyGroupSelect", engine::Value(true));
}

// Takes half the footprint off the ground point, so the group is held near its middle and not by
// its first cell. A hit at x 10, z 8 with halves 2.5 and 2 gives x 7.5, z 6; the height comes from
// the caller.
Vector3 RpgArmyGroup::PointerOrigin(Vector2 screen, float y) const {
  const Vector3 hit = GetWorldPos(screen);
  return {hit.x - m_HalfWidth, y, hit.z - m_HalfHeight};
}

void RpgArmyGroup::OnDrag(const gestures::Gesture& g) {
  // While the group is being dragged out, OnStep moves it, and handling the gesture as well would
  // move and drop it twice.
  if (forceGrag) return;
  // Where the gesture began matters for the start alone. Once the drag runs, the pointer may leave
  // the group without ending it.
  if (!m_Draging && !StartedOnSelf(g)) return;
  switch (g.state) {
    case gestures::GestureState::Ended:
    case gestures::GestureState::Failed:
      // Only a drag that began is dropped (one refused over the UI never moved the group).
      if (m_Draging) EndDrag();
      break;
    case gestures::GestureState::InProgress:
      if (m_Draging) {
        const Vector3 p = PointerOrigin(g.position, DragHeight);
        transform().SetPosition(p);
        // With a grid, CalcDrag at once snaps the group to the nearest cell, so the free position
        // set above remains only when there is no grid.
        CalcDrag(p);
      }
      break;
    case gestures::GestureState::Started:
      if (!OverUi() && isSelect) BeginDrag();
      break;
    default:
      break;
  }
}

void RpgArmyGroup::SetCameraDragging(bool on) {
  if (BattleCameraController* c = FindCamera()) c->isArmyDraging = on;
}

BattleCameraController* RpgArmyGroup::FindCamera() {
  // The camera is searched by name until it is found and then kept. If it is destroyed the handle
  // reads null and the search runs again.
  if (!battleCameraController)
    if (engine::SceneObject* o = engine::SceneObject::FindByName("BattleCameraController"))
      battleCameraController = o->GetComponent<BattleCameraController>();
  return battleCameraController.get();
}

void RpgArmyGroup::BeginDrag() {
  m_Draging = true;
  SetCameraDragging(true);
  // The group's own cells are freed so it can be dropped on or across its old place. m_Area still
  // lists them, which lets a refused drag claim them again.
  SetAreaUse(false);
  DeployClassState& s = Class();
  // The arrow's start is taken before the group moves and stays fixed for the whole drag, while
  // its end follows GetCenter.
  s.beginDragPos = GetCenter();
  s.beginDragPos.y = ArrowHeight;
  ShowArrow(true);
  if (BattleCameraController* c = FindCamera()) c->Follow(true, &transform());
  if (beginDragAction) beginDragAction();
}

void RpgArmyGroup::ShowArrow(bool show) {
  if (engine::SceneObject* a = Class().DeployArrow.get()) a->SetActive(show);
}

// Two nested interpolations make a quadratic curve that starts at p0, ends at p2 and bends towards
// p1 without reaching it. With heights 0, 8 and 0 the middle point lies at 4.
void RpgArmyGroup::DrawArrow(Vector3 p0, Vector3 p1, Vector3 p2) {
  DeployClassState& s = Class();
  s.pointList.clear();
  // 51 points, t = 0, 0.02 ... 1 (an integer step keeps the count exact).
  for (int i = 0; i <= 50; ++i) {
    const float t = static_cast<float>(i) * 0.02f;
    s.pointList.push_back(Lerp(Lerp(p0, p1, t), Lerp(p1, p2, t), t));
  }
  if (engine::LineRenderer* line = s.arrowLine.get()) {
    line->SetPositionCount(static_cast<int>(s.pointList.size()));
    for (size_t i = 0; i < s.pointList.size(); ++i) line->SetPosition(static_cast<int>(i), s.pointList[i]);
  }
}

void RpgArmyGroup::UpdateArrow() {
  DeployClassState& s = Class();
  const Vector3 c = GetCenter();
  const float dist = GroundDistance(c, s.beginDragPos);
  if (!(dist > 1)) {
    ShowArrow(false);
    return;
  }
  ShowArrow(true);
  const Vector3 mid = (c + s.beginDragPos) * 0.5f;
  // The bend grows with the distance within limits: a drag of 2 uses height 4, one of 7 uses 7,
  // and one of 25 uses 10.
  const float h = std::clamp(dist, 4.0f, 10.0f);
  DrawArrow(s.beginDragPos, {mid.x, h, mid.z}, {c.x, ArrowHeight, c.z});
}

// Checks whether the footprint at this origin stays inside the grid. Occupied cells do not count,
// because other groups make way. With 10 rows and the origin in row 9, a marker offset of 1 lands
// on row 10 and is invalid.
bool RpgArmyGroup::checkValid(int32_t row, int32_t column) {
  RpgDeployGridGroup* grid = m_Grids.get();
  bool all = true;
  for (auto& ref : m_Selected) {
    RpgDeploySelectGrid* m = ref.get();
    if (!m) continue;
    // The sum is made in 64 bits so that a large origin plus an offset cannot overflow before the
    // range check.
    const int64_t r = static_cast<int64_t>(row) + m->row, c = static_cast<int64_t>(column) + m->column;
    const bool valid = grid && r >= 0 && c >= 0 && r <= grid->totalRow - 1 && c <= grid->totalColumn - 1;
    m->SetValid(valid);
    // The loop carries on after a failure so that each marker gets its own state. A group without
    // markers comes out valid.
    all = all && valid;
  }
  m_IsValid = all;
  return all;
}

void RpgArmyGroup::CalcDrag(Vector3 position) {
  RpgDeployGridGroup* grid = m_Grids.get();
  if (!grid) return;
  int32_t row = 0, column = 0;
  grid->NearestCell(position, row, column);
  // The cell lookup is repeated only when the nearest cell changes. hasTempRect forces it on the
  // first call, when tempRect holds no real cell.
  if (!hasTempRect || row != tempRect.row || column != tempRect.column) {
    tempRect.row = row;
    tempRect.column = column;
    hasTempRect = true;
    checkValid(row, column);
    SetTempAreaUse(false);
    m_TempArea.clear();
    // Off the grid the temporary area stays empty, so nothing overlaps in the preview below and
    // the displaced groups return to their own cells.
    if (m_IsValid) {
      grid->GetArea(row, column, rect.rowNum, rect.columnNum, m_TempArea);
      SetTempAreaUse(true);
    }
  }
  // Runs on each move, even within the same cell. During a guided drag the other groups stay where
  // they are.
  if (!guideDrag) CalcDeployPosOnDrag(this);
  transform().SetPosition(grid->GetPos(column, row));
  if (!forceGrag) UpdateArrow();
}

void RpgArmyGroup::ShowAllMarkers(bool valid) {
  for (auto& m : m_Selected)
    if (RpgDeploySelectGrid* marker = m.get()) marker->SetValid(valid);
}

// Ends a drag in one of three ways: a guide refuses and the group returns to rect, a guide accepts
// and this group alone is moved, or without a guide ModifyPos commits the whole preview.
void RpgArmyGroup::EndDrag() {
  m_Draging = false;
  SetCameraDragging(false);
  BattleCameraController* cam = FindCamera();
  if (guideDrag) {
    if (!guideDrag()) {
      SetTempAreaUse(false);
      m_TempArea.clear();
      SetPos(rect.row, rect.column);
      // The drag freed the group's own cells; they are its again.
      SetAreaUse(true);
      ShowArrow(false);
      if (cam) cam->Follow(false, nullptr);
      ShowAllMarkers(true);
      if (resetGuide) resetGuide();
      return;
    }
    if (hasTempRect) {
      // A copy is needed because SetPos resets tempRect to -1, and the origin is used again
      // afterwards to collect the new cells.
      const AreaRect to = tempRect;
      SetTempAreaUse(false);
      SetPos(to.row, to.column);
      // The cells at the new origin become the group's (the old ones were freed at the drag).
      if (m_IsValid && m_Grids) {
        if (!m_Area) m_Area = std::make_unique<GridList>();
        m_Area->clear();
        m_Grids->GetArea(to.row, to.column, rect.rowNum, rect.columnNum, *m_Area);
      }
    }
    m_TempArea.clear();
    SetAreaUse(true);
  } else {
    // Sent before ModifyPos, so if a listener withdraws the group, the rebuild there finds the
    // flag set and does not mark its cells.
    if (!m_IsValid) Mevric::Patterns::Facade::GetInstance("BattleFacade")->SendNotification("WithdrawArmyGroup");
    ModifyPos();
  }
  tempRect.row = tempRect.column = -1;
  hasTempRect = false;
  ShowArrow(false);
  if (cam) cam->Follow(false, nullptr);
}

// Starts a drag without a gesture on the group itself. From here OnStep follows the pointer until
// it is released, and OnDrag stays quiet while forceGrag is set.
void RpgArmyGroup::BeginDragOut() {
  OnSelect(this);
  SetSelect(true);
  Mevric::Patterns::Facade::GetInstance("BattleFacade")->SendNotification("OnArmyGroupSelect", engine::Value(true));
  BeginDrag();
  // BeginDrag has just shown the arrow. A group that is being brought in has no earlier place to
  // draw it from.
  ShowArrow(false);
  forceGrag = true;
  const engine::Input& in = engine::World::Current().input();
  const Vector2 screen = in.touchCount() > 0 ? in.GetTouch(0).position : in.mousePosition();
  const Vector3 p = PointerOrigin(screen, DragHeight);
  transform().SetPosition(p);
  if (isVehicles) {
    // Vehicles give up the forced drag, so OnStep ignores them and VehiclesDrag moves them. The
    // other flag remembers that they came from outside, which keeps the arrow hidden and the old
    // platform unset.
    forceGrag = false;
    m_DrageOutVehicles = true;
    return;
  }
  if (RpgDeployGridGroup* grid = m_Grids.get()) {
    int32_t row = 0, column = 0;
    grid->NearestCell(p, row, column);
    // Gives the new group a real origin before the first preview. SetPos also clears hasTempRect,
    // so the CalcDrag below does its full check.
    SetPos(row, column);
  }
  CalcDrag(p);
}

void RpgArmyGroup::OnStep() {
  if (!forceGrag) return;
  const engine::Input& in = engine::World::Current().input();
  const bool held = in.touchCount() > 0 || in.GetMouseButton(0);
  if (held) {
    const Vector2 screen = in.touchCount() > 0 ? in.GetTouch(0).position : in.mousePosition();
    const Vector3 p = PointerOrigin(screen, DragHeight);
    transform().SetPosition(p);
    CalcDrag(p);
    return;
  }
  // Cleared first, so the release is handled once and the next step returns at the top.
  forceGrag = false;
  Mevric::Patterns::Facade::GetInstance("BattleFacade")->SendNotification("ShowDeploy");
  EndDrag();
  // EndDrag leaves m_IsValid untouched, so it still tells whether the last cell checked was inside
  // the grid.
  if (m_IsValid && recordChange) recordChange(this);
}

// ---- vehicles ----

void RpgArmyGroup::VehiclesDrag(const gestures::Gesture& g) {
  if (!m_Draging && !StartedOnSelf(g)) return;
  switch (g.state) {
    case gestures::GestureState::Ended:
    case gestures::GestureState::Failed:
      if (m_Draging) EndVehiclesDrag();
      break;
    case gestures::GestureState::InProgress:
      if (m_Draging) {
        // The height was stored when the drag started, so a vehicle slides at its own level and
        // not at DragHeight.
        transform().SetPosition(PointerOrigin(g.position, Class().beginDragPos.y));
        if (!m_DrageOutVehicles) CalcArrowLine();
      }
      break;
    case gestures::GestureState::Started:
      if (!OverUi() && isSelect) {
        // Remembers the platform the group leaves, so PutToVehiclesRoot can swap the two groups or
        // free that platform. A group dragged in from outside leaves none.
        if (!m_DrageOutVehicles) origionVehiclesRoot = vehiclesRoot;
        BeginDrag();
        // Must follow BeginDrag, which stores the group's centre at arrow height in the same
        // field.
        Class().beginDragPos = transform().position();
        vehiclesBeginDragPos = !objs.empty() && objs.front() ? objs.front()->transform().position() : transform().position();
        ShowArrow(false);
      }
      break;
    default:
      break;
  }
}

void RpgArmyGroup::CalcArrowLine() {
  const Vector3 p = !objs.empty() && objs.front() ? objs.front()->transform().position() : transform().position();
  const float dist = GroundDistance(p, vehiclesBeginDragPos);
  if (!(dist > 1)) {
    ShowArrow(false);
    return;
  }
  ShowArrow(true);
  const float h = std::clamp(dist, 4.0f, 10.0f);
  // The control point sits above the end and not above the middle as in UpdateArrow, so the curve
  // comes down steeply on the vehicle.
  DrawArrow(vehiclesBeginDragPos, {p.x, h, p.z}, {p.x, ArrowHeight, p.z});
}

// Only vehicle groups judge their drop by contacts, and only platforms count: touching the
// ground or another group would otherwise make a drop on no platform valid.
void RpgArmyGroup::OnContactBegin(engine::Collider& other) {
  if (!isVehicles || curCollider.get() == &other) return;
  auto* platform = other.owner().GetComponent<VehiclesPlatform>();
  if (!platform) return;
  curCollider = &other;
  // The last platform touched is kept even after contact ends; m_IsValid tells whether the group
  // is still over it.
  vehiclesRoot = platform;
  m_IsValid = true;
  ShowAllMarkers(true);
}

void RpgArmyGroup::OnContactEnd(engine::Collider& other) {
  // Moving straight from platform A to B can report the contact with B before the end of A. The
  // late end of A is then ignored, and the drop on B stays valid.
  if (!isVehicles || curCollider.get() != &other) return;
  curCollider = nullptr;
  m_IsValid = false;
  ShowAllMarkers(false);
}

void RpgArmyGroup::SetVehiclesRoot(VehiclesPlatform* root, RpgGridGroupCreator* creator) {
  vehiclesRoot = root;
  // A vehicle group has no grid row, so rect carries -1 there and the platform's index in the
  // column.
  rect.row = -1;
  rect.column = creator ? creator->GetVehiclesRootIndex(root) : 0;
  if (root) root->ShowEffect(false);
}

int32_t RpgArmyGroup::GetVehiclesRootIndex() const {
  RpgGridGroupCreator* c = RpgGridGroupCreator::Find();
  return c ? c->GetVehiclesRootIndex(vehiclesRoot.get()) : 0;
}

void RpgArmyGroup::PutToVehiclesRoot(VehiclesPlatform* root) {
  if (!root) return;
  RpgGridGroupCreator* creator = RpgGridGroupCreator::Find();
  SetVehiclesRoot(root, creator);
  const float w = creator ? creator->gridWidth : 2.5f, d = creator ? creator->gridHeight : 2.0f;
  // Shifts the origin by minus one and a half cells each way, which centres a footprint of four by
  // four cells on the platform. With 2.5 by 2 cells the offset is (-3.75, 0, -3).
  const Vector3 offset(w * 0.5f - 2 * w, 0, d * 0.5f - 2 * d);
  transform().SetPosition(root->transform().position() + offset);
  if (m_DrageOutVehicles) {
    m_DrageOutVehicles = false;
    Mevric::Patterns::Facade::GetInstance("BattleFacade")->SendNotification("ShowDeploy");
    if (m_IsValid && recordChange) recordChange(this);
  }
  const std::vector<RpgArmyGroup*> groups = Registered();
  auto occupant = [&](VehiclesPlatform* p) -> RpgArmyGroup* {
    for (RpgArmyGroup* g : groups)
      if (g != this && g->isVehicles && g->vehiclesRoot.get() == p) return g;
    return nullptr;
  };
  auto moveTo = [&](RpgArmyGroup& g, VehiclesPlatform& p) {
    g.transform().SetPosition(p.transform().position() + offset);
    g.SetVehiclesRoot(&p, creator);
  };
  VehiclesPlatform* from = origionVehiclesRoot.get();
  // A group without an earlier platform has no place to swap. Whoever stands on the target goes to
  // the first other platform in the creator's list, and stays if there is none.
  if (!from) {
    VehiclesPlatform* other = nullptr;
    if (creator)
      for (auto& v : creator->vehiclesRoot)
        if (v.get() && v.get() != root) {
          other = v.get();
          break;
        }
    for (RpgArmyGroup* g : groups)
      if (g != this && g->isVehicles && g->vehiclesRoot.get() == root && other) moveTo(*g, *other);
    return;
  }
  if (from == vehiclesRoot.get()) return;
  // A group moving from P1 to P2 sends the group on P2 to P1. If P2 was empty, P1 is now free and
  // shows its effect again.
  if (RpgArmyGroup* g = occupant(root))
    moveTo(*g, *from);
  else
    from->ShowEffect(true);
}

void RpgArmyGroup::EndVehiclesDrag() {
  m_Draging = false;
  SetCameraDragging(false);
  if (m_DrageOutVehicles) {
    m_DrageOutVehicles = false;
    Mevric::Patterns::Facade::GetInstance("BattleFacade")->SendNotification("ShowDeploy");
  }
  ShowArrow(false);
  BattleCameraController* cam = FindCamera();
  if (guideDrag) {
    if (!guideDrag()) {
      // A refused guide puts the group back where the drag began. Without such a platform the call
      // does nothing.
      PutToVehiclesRoot(origionVehiclesRoot.get());
      tempRect.row = tempRect.column = -1;
      hasTempRect = false;
      if (cam) cam->Follow(false, nullptr);
      ShowAllMarkers(true);
      if (resetGuide) resetGuide();
      return;
    }
    PutToVehiclesRoot(vehiclesRoot.get());
    tempRect.row = tempRect.column = -1;
    hasTempRect = false;
  } else if (m_IsValid) {
    // Reached while the group still touches a platform, and vehiclesRoot is then the one touched
    // last.
    PutToVehiclesRoot(vehiclesRoot.get());
  } else {
    Mevric::Patterns::Facade::GetInstance("BattleFacade")->SendNotification("WithdrawArmyGroup");
  }
  if (cam) cam->Follow(false, nullptr);
}

// ---- notifications and tear-down ----

void RpgArmyGroup::Notify(const std::string& name) { Mevric::Patterns::Facade::GetInstance("BattleFacade")->SendNotification(name); }

void RpgArmyGroup::Notify(const std::string& name, RpgArmyGroup* body) {
  Mevric::Patterns::Facade::GetInstance("BattleFacade")->SendNotification(name, engine::Value(body));
}

void RpgArmyGroup::OnDestroyed() {
  if (DeployClassState* s = Tolvane::FindCurrentOrWorld<DeployClassState>(); s && s->playerGroup) {
    auto& list = *s->playerGroup;
    // Removes this group and, in the same pass, handles whose objects are already gone.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [this](const engine::Ref<RpgArmyGroup>& g) { return !g || g.get() == this; }),
               list.end());
    if (list.empty()) {
      // The last group to leave drops the whole registry; Create or the next player group's init
      // call makes a new one.
      s->playerGroup.reset();
      s->withdrawGroups.clear();
    }
  }
  // The listeners capture this, so they must be removed before the group goes away.
  if (gestures::DragRecognizer* d = m_Drag.get(); d && m_DragListener) d->Unsubscribe(m_DragListener);
  if (gestures::TapRecognizer* t = m_Tap.get(); t && m_TapListener) t->Unsubscribe(m_TapListener);
  m_DragListener = m_TapListener = 0;
  m_Drag = nullptr;
  m_Tap = nullptr;
  // The callbacks are emptied as well, so whatever they captured is released here and cannot be
  // called during the rest of the tear-down.
  guideDrag = {};
  beginDragAction = nullptr;
  resetGuide = nullptr;
  recordChange = nullptr;
}

void RpgArmyGroup::Describe(engine::TypeBuilder<RpgArmyGroup>& t) {
  t.Field("id", &RpgArmyGroup::id).Field("num", &RpgArmyGroup::num).Field("isVehicles", &RpgArmyGroup::isVehicles);
}
