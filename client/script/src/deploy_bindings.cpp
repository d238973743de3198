// The deployment grids, the fog hole, the army groups with their selection and dragging, and
// the deployment figures and markers as the scripts reach them.
#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "battle_headless/replay.h"
#include "battle_headless/setup.h"
#include "battle_view/deploy/auto_line_up.h"
#include "battle_view/deploy/deploy_figures.h"
#include "battle_view/deploy/deploy_setup.h"
#include "battle_view/deploy/deploy_grids.h"
#include "battle_view/deploy/deploy_state.h"
#include "battle_view/deploy/seige_army_group.h"
#include "battle_view/hud/hp_bar.h"
#include "battle_view/hud/turret_boss_bars.h"
#include "battle_sim/battle/unit.h"
#include "battle_view/rpg_army_group.h"
#include "battle_view/driver/game_unit.h"
#include "battle_view/setup_battle.h"
#include "battle_view/units/game_unit_factory.h"
#include "client_script/bindings.h"
#include "client_script/type_names.h"
#include "core/current.h"
#include "engine/camera.h"
#include "engine/console.h"
#include "engine/format.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "platform_gestures/gestures.h"
#include "tables/td_auto_deploy.h"
#include "tables/td_army.h"
#include "tables/td_battle_scene.h"
#include "tables/td_wall.h"
#include "world/fog_with_hole.h"

// Lets scripts drive the deployment of armies: they build grids, load and place groups, hook into
// dragging, and have the result written out as a battle set-up. RegisterDeployBindings passes one
// table through the six binders. Lists are checked strictly on the way in (CellsFrom, ObjectsFrom)
// and leniently on the way out (Cells, ObjectsOf). The sample's functions share the current
// BattleSampleRun: LookDown makes the camera and the unit factory, PlayInput starts the recorded
// touches, and the two dump functions collect the groups, write the set-up and then give the
// models to the battle's factory.
TOLVANE_SCRIPT_ENGINE_OBJECT(RpgDeployGrid)
TOLVANE_SCRIPT_ENGINE_OBJECT(RpgDeployGridGroup)
TOLVANE_SCRIPT_ENGINE_OBJECT(RpgDeploySelectGrid)
TOLVANE_SCRIPT_ENGINE_OBJECT(RpgGridGroupCreator)
TOLVANE_SCRIPT_ENGINE_OBJECT(VehiclesPlatform)
TOLVANE_SCRIPT_ENGINE_OBJECT(DeployGrids)
TOLVANE_SCRIPT_ENGINE_OBJECT(DeployGrid)
TOLVANE_SCRIPT_ENGINE_OBJECT(Tolvane::FogWithHole)
TOLVANE_SCRIPT_ENGINE_OBJECT(SoliderPatrol)
TOLVANE_SCRIPT_ENGINE_OBJECT(SoliderAnimationEvent)
TOLVANE_SCRIPT_ENGINE_OBJECT(CityBattleEvent)
TOLVANE_SCRIPT_ENGINE_OBJECT(CityBattleArmyCache)
TOLVANE_SCRIPT_ENGINE_OBJECT(EditorDeployGroup)
TOLVANE_SCRIPT_ENGINE_OBJECT(EditorWall)
TOLVANE_SCRIPT_ENGINE_OBJECT(HeroDeployIdle)
TOLVANE_SCRIPT_ENGINE_OBJECT(ArmyDeployIdle)
TOLVANE_SCRIPT_ENGINE_OBJECT(SeigeArmyGroup)
TOLVANE_SCRIPT_ENGINE_OBJECT(GameUnitFactory)  // the same as the unit views' bindings declare
TOLVANE_SCRIPT_ENGINE_OBJECT(HpBar)
TOLVANE_SCRIPT_ENGINE_OBJECT(TurretHpBar)

namespace Tolvane::Script {

TOLVANE_SCRIPT_TYPE_NAME(AreaRect, "AreaRect")
TOLVANE_SCRIPT_TYPE_NAME(RpgDeployGrid, "RpgDeployGrid")
TOLVANE_SCRIPT_TYPE_NAME(RpgDeployGridGroup, "RpgDeployGridGroup")
TOLVANE_SCRIPT_TYPE_NAME(RpgDeploySelectGrid, "RpgDeploySelectGrid")
TOLVANE_SCRIPT_TYPE_NAME(RpgGridGroupCreator, "RpgGridGroupCreator")
TOLVANE_SCRIPT_TYPE_NAME(VehiclesPlatform, "VehiclesPlatform")
TOLVANE_SCRIPT_TYPE_NAME(DeployGrids, "DeployGrids")
TOLVANE_SCRIPT_TYPE_NAME(DeployGrid, "DeployGrid")
TOLVANE_SCRIPT_TYPE_NAME(Tolvane::FogWithHole, "FogWithHole")
TOLVANE_SCRIPT_TYPE_NAME(SoliderPatrol, "SoliderPatrol")
TOLVANE_SCRIPT_TYPE_NAME(SoliderAnimationEvent, "SoliderAnimationEvent")
TOLVANE_SCRIPT_TYPE_NAME(CityBattleEvent, "CityBattleEvent")
TOLVANE_SCRIPT_TYPE_NAME(CityBattleArmyCache, "CityBattleArmyCache")
TOLVANE_SCRIPT_TYPE_NAME(EditorDeployGroup, "EditorDeployGroup")
TOLVANE_SCRIPT_TYPE_NAME(EditorWall, "EditorWall")
TOLVANE_SCRIPT_TYPE_NAME(SeigeArmyGroup, "SeigeArmyGroup")
TOLVANE_SCRIPT_TYPE_NAME(HpBar, "HpBar")
TOLVANE_SCRIPT_TYPE_NAME(TurretHpBar, "TurretHpBar")

namespace {

using engine::Value;
using engine::ValueList;
using engine::Vector3;
using RectPtr = std::shared_ptr<AreaRect>;

// A cell list as a script list (none as nil).
Value Cells(const GridList* list) {
  // Nil and an empty list mean different things to the script: nil says the search returned no
  // list, an empty list says there was one without cells.
  if (!list) return {};
  ValueList out;
  // Reserves for the full size, but references that no longer give an object are skipped. The
  // result can be shorter than the source, so a position in it need not match the position in the
  // cell list.
  out.reserve(list->size());
  for (const auto& c : *list)
    if (RpgDeployGrid* cell = c.get()) out.emplace_back(cell);
  return Value(std::move(out));
}

// The way in is stricter than Cells: one entry that is no cell refuses the whole list. The caller
// owns the new list, which RpgArmyGroup's Init hands on to the group.
std::unique_ptr<GridList> CellsFrom(const ValueList& list) {
  auto out = std::make_unique<GridList>();
  for (size_t i = 0; i < list.size(); ++i) {
    // A script value holds an object as a reference to the base type, so the real type is found
    // with dynamic_cast. A value of another kind, an empty reference and an object of another
    // class all end as a null cell.
    const auto* ref = list[i].TryGet<engine::Ref<engine::EngineObject>>();
    auto* cell = ref ? dynamic_cast<RpgDeployGrid*>(ref->get()) : nullptr;
    // The loop counts from 0 and the message from 1: a bad first entry is reported as entry 1.
    if (!cell) throw script::BindingError("bad argument #2 (entry " + std::to_string(i + 1) + " is not a RpgDeployGrid)");
    out->emplace_back(cell);
  }
  return out;
}

// Makes a new script list from native references and leaves out those that give no object. Since
// it is a copy, adding or removing entries in the script does not change the native vector; the
// script has to pass the list back through the matching setter.
template <class T>
Value ObjectsOf(const std::vector<engine::Ref<T>>& list) {
  ValueList out;
  for (const auto& r : list)
    if (T* p = r.get()) out.emplace_back(p);
  return Value(std::move(out));
}

// Builds the complete vector before returning it. A setter that assigns the result keeps its old
// list when an entry is refused, because the throw comes before the assignment. An empty script
// list is valid and gives an empty vector.
template <class T>
std::vector<engine::Ref<T>> ObjectsFrom(const ValueList& list, const char* what) {
  std::vector<engine::Ref<T>> out;
  for (size_t i = 0; i < list.size(); ++i) {
    const auto* ref = list[i].TryGet<engine::Ref<engine::EngineObject>>();
    auto* p = ref ? dynamic_cast<T*>(ref->get()) : nullptr;
    if (!p) throw script::BindingError("bad argument #2 (entry " + std::to_string(i + 1) + " is not a " + what + ")");
    out.emplace_back(p);
  }
  return out;
}

// How many of the units are views standing on a model.
int64_t ViewCount(const std::vector<Quarrin::Unit*>& units) {
  // dynamic_cast gives null both for a null unit and for a unit that is no IGameUnit, so neither
  // is counted. A view whose obj() is null is left out too.
  int64_t views = 0;
  for (Quarrin::Unit* u : units)
    if (auto* v = dynamic_cast<IGameUnit*>(u); v && v->obj()) ++views;
  return views;
}

// These shortcuts turn the script's pointer into a reference through NeedObject, together with the
// words that name the object. The bindings below go through them, so the check and its wording
// stay the same from call to call.
RpgDeployGridGroup& G(RpgDeployGridGroup* g) { return NeedObject(g, "the grid"); }
RpgArmyGroup& A(RpgArmyGroup* g) { return NeedObject(g, "the group"); }
RpgGridGroupCreator& C(RpgGridGroupCreator* c) { return NeedObject(c, "the creator"); }
AreaRect& R(const RectPtr& r) { return NeedObject(r, "the rectangle"); }

// An unset action becomes an empty function, so code that tests the field before calling it sees
// that nothing is set. This is how a script clears a hook it set earlier.
std::function<void()> Fn(Action<> a) { return a ? std::function<void()>(a) : nullptr; }

void BindGrids(BindingTable& t) {
  // Rectangles are plain data held by shared pointer, unlike the grids and groups, which are
  // engine objects passed by pointer. Two script variables with the same handle see each other's
  // changes.
  t.Class("AreaRect")
      .Function("New", [] { return std::make_shared<AreaRect>(); })
      .Function("row", [](RectPtr r) { return R(r).row; })
      .Function("set_row", [](RectPtr r, int32_t v) { R(r).row = v; })
      .Function("column", [](RectPtr r) { return R(r).column; })
      .Function("set_column", [](RectPtr r, int32_t v) { R(r).column = v; })
      .Function("rowNum", [](RectPtr r) { return R(r).rowNum; })
      .Function("set_rowNum", [](RectPtr r, int32_t v) { R(r).rowNum = v; })
      .Function("columnNum", [](RectPtr r) { return R(r).columnNum; })
      .Function("set_columnNum", [](RectPtr r, int32_t v) { R(r).columnNum = v; });
  t.Class("RpgDeployGrid")
      .Function("row", [](RpgDeployGrid* g) { return NeedObject(g, "the cell").row; })
      .Function("set_row", [](RpgDeployGrid* g, int32_t v) { NeedObject(g, "the cell").row = v; })
      .Function("column", [](RpgDeployGrid* g) { return NeedObject(g, "the cell").column; })
      .Function("set_column", [](RpgDeployGrid* g, int32_t v) { NeedObject(g, "the cell").column = v; })
      .Function("index", [](RpgDeployGrid* g) { return NeedObject(g, "the cell").index; })
      .Function("IsUse", [](RpgDeployGrid* g) { return NeedObject(g, "the cell").IsUse(); })
      .Function("SetUse", [](RpgDeployGrid* g, bool v) { NeedObject(g, "the cell").SetUse(v); })
      .Function("SetTempUse", [](RpgDeployGrid* g, bool v) { NeedObject(g, "the cell").SetTempUse(v); })
      .Function("Show", [](RpgDeployGrid* g) { NeedObject(g, "the cell").Show(); })
      .Function("Hide", [](RpgDeployGrid* g) { NeedObject(g, "the cell").Hide(); });
  // Mind the argument order: GetPos takes the column before the row here, while the area searches
  // below and GetPos of DeployGrids take the row first. Swapped arguments are both integers, so
  // the binding can't notice the mistake. The size setters store the number and do not call Create
  // themselves.
  t.Class("RpgDeployGridGroup")
      .Function("PlayerInstance", [] { return RpgDeployGridGroup::PlayerInstance(); })
      .Function("EnemyInstance", [] { return RpgDeployGridGroup::EnemyInstance(); })
      .Function("totalRow", [](RpgDeployGridGroup* g) { return G(g).totalRow; })
      .Function("set_totalRow", [](RpgDeployGridGroup* g, int32_t v) { G(g).totalRow = v; })
      .Function("totalColumn", [](RpgDeployGridGroup* g) { return G(g).totalColumn; })
      .Function("set_totalColumn", [](RpgDeployGridGroup* g, int32_t v) { G(g).totalColumn = v; })
      .Function("gridWidth", [](RpgDeployGridGroup* g) { return G(g).gridWidth; })
      .Function("set_gridWidth", [](RpgDeployGridGroup* g, float v) { G(g).gridWidth = v; })
      .Function("gridHeight", [](RpgDeployGridGroup* g) { return G(g).gridHeight; })
      .Function("set_gridHeight", [](RpgDeployGridGroup* g, float v) { G(g).gridHeight = v; })
      .Function("selectedPrefab", [](RpgDeployGridGroup* g) { return G(g).selectedPrefab.get(); })
      .Function("set_selectedPrefab", [](RpgDeployGridGroup* g, engine::SceneObject* o) { G(g).selectedPrefab = o; })
      .Function("Create", [](RpgDeployGridGroup* g) { G(g).Create(); })
      .Function("Clear", [](RpgDeployGridGroup* g) { G(g).Clear(); })
      .Function("GetPos", [](RpgDeployGridGroup* g, int32_t column, int32_t row) { return G(g).GetPos(column, row); })
      .Overloads(
          "FindEmptyArea",
          [](RpgDeployGridGroup* g, int32_t rowNum, int32_t columnNum) { return Cells(G(g).FindEmptyArea(rowNum, columnNum).get()); },
          // {fits, cells}: the list the test fills comes back beside its answer.
          [](RpgDeployGridGroup* g, int32_t row, int32_t column, int32_t rowNum, int32_t columnNum) {
            // This form differs from the shorter one in its answer: the list is a local that
            // exists whether or not the area fits, so the cells never come back as nil. The script
            // has to read the first entry to learn if the area fits.
            GridList area;
            const bool ok = G(g).FindEmptyArea(row, column, rowNum, columnNum, area);
            return ValueList{Value(ok), Cells(&area)};
          })
      .Function("FindSpecialGrid",
                [](RpgDeployGridGroup* g, int32_t row, int32_t column, int32_t rowNum, int32_t columnNum) {
                  // The search returns an owning pointer that lives until the end of this
                  // statement. Cells copies the references out within it, so nothing points into
                  // the list after it is freed. With no list found, the script gets nil.
                  return Cells(G(g).FindSpecialGrid(row, column, rowNum, columnNum).get());
                })
      .Function("GetArea",
                [](RpgDeployGridGroup* g, int32_t row, int32_t column, int32_t rowNum, int32_t columnNum) {
                  // The area is filled in place and the call's outcome is not passed on. The
                  // script learns from the length of the list how many cells it got.
                  GridList area;
                  G(g).GetArea(row, column, rowNum, columnNum, area);
                  return Cells(&area);
                })
      .Function("FindEmptyAreaFromCenter",
                [](RpgDeployGridGroup* g, int32_t rowNum, int32_t columnNum) {
                  return Cells(G(g).FindEmptyAreaFromCenter(rowNum, columnNum).get());
                })
      .Function("FindNearestEmptyArea",
                [](RpgDeployGridGroup* g, RectPtr r) {
                  // When the search adds no cell, the script gets an empty list here, whereas
                  // FindEmptyArea with two sizes and FindEmptyAreaFromCenter can give nil. A
                  // script that moves from one search to another has to change its test.
                  GridList area;
                  G(g).FindNearestEmptyArea(R(r), area);
                  return Cells(&area);
                })
      .Function("SetGridsStatus", [](RpgDeployGridGroup* g, bool use) { G(g).SetGridsStatus(use); })
      .Function("position", [](RpgDeployGridGroup* g) { return G(g).transform().position(); });
  t.Class("VehiclesPlatform")
      .Function("ShowEffect", [](VehiclesPlatform* p, bool show) { NeedObject(p, "the platform").ShowEffect(show); });
  // The creator has row, column and cell sizes of its own, separate from the fields of the same
  // names on a grid group. Setting them here changes the creator alone, and the setters do not
  // call Create or Clear.
  t.Class("RpgGridGroupCreator")
      .Function("Find", [] { return RpgGridGroupCreator::Find(); })
      .Function("Create", [](RpgGridGroupCreator* c) { C(c).Create(); })
      .Function("Clear", [](RpgGridGroupCreator* c) { C(c).Clear(); })
      .Function("GetEmptyPlatform", [](RpgGridGroupCreator* c) { return C(c).GetEmptyPlatform(); })
      .Function("ShowVehicles", [](RpgGridGroupCreator* c, bool show) { C(c).ShowVehicles(show); })
      .Function("GetVehiclesRootIndex",
                [](RpgGridGroupCreator* c, VehiclesPlatform* p) { return C(c).GetVehiclesRootIndex(p); })
      .Function("SetFogHoleSize", [](RpgGridGroupCreator* c, float r, float f) { C(c).SetFogHoleSize(r, f); })
      .Function("totalRow", [](RpgGridGroupCreator* c) { return C(c).totalRow; })
      .Function("set_totalRow", [](RpgGridGroupCreator* c, int32_t v) { C(c).totalRow = v; })
      .Function("totalColumn", [](RpgGridGroupCreator* c) { return C(c).totalColumn; })
      .Function("set_totalColumn", [](RpgGridGroupCreator* c, int32_t v) { C(c).totalColumn = v; })
      .Function("gridWidth", [](RpgGridGroupCreator* c) { return C(c).gridWidth; })
      .Function("set_gridWidth", [](RpgGridGroupCreator* c, float v) { C(c).gridWidth = v; })
      .Function("gridHeight", [](RpgGridGroupCreator* c) { return C(c).gridHeight; })
      .Function("set_gridHeight", [](RpgGridGroupCreator* c, float v) { C(c).gridHeight = v; })
      .Function("emptyRow", [](RpgGridGroupCreator* c) { return C(c).emptyRow; })
      .Function("set_emptyRow", [](RpgGridGroupCreator* c, int32_t v) { C(c).emptyRow = v; })
      .Function("wallObject", [](RpgGridGroupCreator* c) { return C(c).wallObject.get(); })
      .Function("set_wallObject", [](RpgGridGroupCreator* c, engine::SceneObject* o) { C(c).wallObject = o; })
      .Function("DeployFog", [](RpgGridGroupCreator* c) { return C(c).DeployFog.get(); })
      .Function("set_DeployFog", [](RpgGridGroupCreator* c, engine::SceneObject* o) { C(c).DeployFog = o; })
      .Function("enemyGroup", [](RpgGridGroupCreator* c) { return C(c).enemyGroup.get(); })
      .Function("set_enemyGroup", [](RpgGridGroupCreator* c, RpgDeployGridGroup* g) { C(c).enemyGroup = g; })
      .Function("vehiclesRoot", [](RpgGridGroupCreator* c) { return ObjectsOf(C(c).vehiclesRoot); })
      .Function("set_vehiclesRoot", [](RpgGridGroupCreator* c, ValueList l) {
        // Replaces the whole list and does not add to it. To add a platform, the script reads
        // vehiclesRoot, appends to its copy and sets the copy back.
        C(c).vehiclesRoot = ObjectsFrom<VehiclesPlatform>(l, "VehiclesPlatform");
      });
  t.Class("DeployGrids")
      .Function("GetPos", [](DeployGrids* d, int32_t row, int32_t column) { return NeedObject(d, "the grid").GetPos(row, column); })
      // {inside, row, column}
      .Function("GetGridPos", [](DeployGrids* d, Vector3 pos) {
        // Row and column start at 0, so they are defined even if the call leaves them alone. 0, 0
        // can also be a real cell, which is why the script must look at the first entry before it
        // uses the other two.
        int32_t row = 0, column = 0;
        const bool inside = NeedObject(d, "the grid").GetGridPos(row, column, pos);
        return ValueList{Value(inside), Value(row), Value(column)};
      });
  t.Class("FogWithHole")
      .Function("Apply", [](Tolvane::FogWithHole* f) { NeedObject(f, "the fog").Apply(); })
      .Function("innerRadius", [](Tolvane::FogWithHole* f) { return NeedObject(f, "the fog").innerRadius; })
      .Function("fadeLength", [](Tolvane::FogWithHole* f) { return NeedObject(f, "the fog").fadeLength; });
}

void BindGroups(BindingTable& t) {
  // The functions that take no group work on state kept for the class, such as PlayerIsAttacker,
  // needLoadAsset and the unit factory. A script that changes one of them changes it for the other
  // groups too. Destroy acts on the object that owns the group, so other components on that object
  // go with it.
  t.Class("RpgArmyGroup")
      .Function("Create", [] { return RpgArmyGroup::Create(); })
      .Function("GetPlayerGroupNum", [] { return RpgArmyGroup::GetPlayerGroupNum(); })
      .Function("GetSelectedGroup", [] { return RpgArmyGroup::GetSelectedGroup(); })
      .Function("OnSelect", [](RpgArmyGroup* g) { RpgArmyGroup::OnSelect(g); })
      .Function("PlayerIsAttacker", [] { return RpgArmyGroup::Class().PlayerIsAttacker; })
      .Function("set_PlayerIsAttacker", [](bool v) { RpgArmyGroup::Class().PlayerIsAttacker = v; })
      .Function("needLoadAsset", [] { return RpgArmyGroup::Class().needLoadAsset; })
      .Function("set_needLoadAsset", [](bool v) { RpgArmyGroup::Class().needLoadAsset = v; })
      .Function("needInitUnit", [] { return RpgArmyGroup::Class().needInitUnit; })
      .Function("set_needInitUnit", [](bool v) { RpgArmyGroup::Class().needInitUnit = v; })
      // The factory the stage and siege loaders make their views and bars through (nil: none).
      .Function("unitFactory", [] { return RpgArmyGroup::Class().unitFactory.get(); })
      .Function("set_unitFactory", [](GameUnitFactory* f) { RpgArmyGroup::Class().unitFactory = f; })
      .Function("DeployArrow", [] { return RpgArmyGroup::Class().DeployArrow.get(); })
      .Function("set_DeployArrow", [](engine::SceneObject* o) { RpgArmyGroup::Class().DeployArrow = o; })
      .Function("playerGroup", [] {
        // The list is made anew at each call. Changing it in the script leaves the registry as it
        // is, and a list kept for later does not follow groups that register afterwards.
        ValueList out;
        for (RpgArmyGroup* g : RpgArmyGroup::Registered()) out.emplace_back(g);
        return out;
      })
      .Function("InitPlayerGroup", [](RpgArmyGroup* g) { A(g).InitPlayerGroup(); })
      .Function("InitPlaybackPlayerGroup", [](RpgArmyGroup* g) { A(g).InitPlaybackPlayerGroup(); })
      .Function("InitEnemyGroup", [](RpgArmyGroup* g) { A(g).InitEnemyGroup(); })
      .Function("DisableDrag", [](RpgArmyGroup* g) { A(g).DisableDrag(); })
      .Function("LoadArmy", [](RpgArmyGroup* g, int32_t id, int32_t num, int32_t level, bool e) { A(g).LoadArmy(id, num, level, e); })
      .Function("LoadHero", [](RpgArmyGroup* g, int32_t id, int32_t level, int32_t ce, Value data, bool e) {
        // The hero data is an opaque script value: the binding moves it on to the group without
        // looking inside.
        A(g).LoadHero(id, level, ce, std::move(data), e);
      })
      .Function("LoadPVPArmy", [](RpgArmyGroup* g, int32_t id, int32_t num, int32_t level, bool e, bool robot) {
        A(g).LoadPVPArmy(id, num, level, e, robot);
      })
      .Function("LoadPVPHero", [](RpgArmyGroup* g, int32_t id, int32_t level, int32_t ce, Value data, bool e, bool robot) {
        A(g).LoadPVPHero(id, level, ce, std::move(data), e, robot);
      })
      .Function("LoadStationArmy",
                [](RpgArmyGroup* g, int32_t id, int32_t num, int32_t level, bool e) { A(g).LoadStationArmy(id, num, level, e); })
      .Function("LoadArmy2D", [](RpgArmyGroup* g, int32_t id, int32_t num, int32_t level, bool e) { A(g).LoadArmy2D(id, num, level, e); })
      .Function("LoadHero2D", [](RpgArmyGroup* g, int32_t id, int32_t level, int32_t ce, Value data, bool e) {
        A(g).LoadHero2D(id, level, ce, std::move(data), e);
      })
      .Function("SetPos", [](RpgArmyGroup* g, int32_t row, int32_t column) { A(g).SetPos(row, column); })
      .Function("SetPos2D", [](RpgArmyGroup* g, int32_t row, int32_t column) { A(g).SetPos2D(row, column); })
      .Function("Init", [](RpgArmyGroup* g, ValueList area) { A(g).Init(CellsFrom(area)); })
      .Function("CreateSelectGrids", [](RpgArmyGroup* g, int32_t r, int32_t c) { A(g).CreateSelectGrids(r, c); })
      .Function("ShowGrids", [](RpgArmyGroup* g) { A(g).ShowGrids(); })
      .Function("HideGrids", [](RpgArmyGroup* g) { A(g).HideGrids(); })
      .Function("BeginBattle", [](RpgArmyGroup* g) { A(g).BeginBattle(); })
      .Function("Withdraw", [](RpgArmyGroup* g) { A(g).Withdraw(); })
      .Function("GetCenter", [](RpgArmyGroup* g) { return A(g).GetCenter(); })
      .Function("GetWordSpeed", [](RpgArmyGroup* g) { return A(g).GetWordSpeed(); })
      .Function("SetSelect", [](RpgArmyGroup* g, bool v) { A(g).SetSelect(v); })
      .Function("BeginDragOut", [](RpgArmyGroup* g) { A(g).BeginDragOut(); })
      .Function("SetVehiclesRoot",
                [](RpgArmyGroup* g, VehiclesPlatform* p, RpgGridGroupCreator* c) { A(g).SetVehiclesRoot(p, c); })
      .Function("GetVehiclesRootIndex", [](RpgArmyGroup* g) { return A(g).GetVehiclesRootIndex(); })
      .Function("PutToVehiclesRoot", [](RpgArmyGroup* g, VehiclesPlatform* p) { A(g).PutToVehiclesRoot(p); })
      .Function("rect", [](RpgArmyGroup* g) { return std::make_shared<AreaRect>(A(g).rect); })
      .Function("set_rect", [](RpgArmyGroup* g, RectPtr r) { A(g).rect = R(r); })
      .Function("tempRect", [](RpgArmyGroup* g) { return std::make_shared<AreaRect>(A(g).tempRect); })
      .Function("set_tempRect", [](RpgArmyGroup* g, RectPtr r) {
        // Both directions copy: the getter gives the script a rectangle of its own, so changing
        // that one does nothing to the group until it is set back. The same holds for rect.
        A(g).tempRect = R(r);
        // The flag follows from the rectangle and must be set together with it. Row -1 with column
        // -1 stands for no temporary place and gives false; row 0 with column 0 is a real place
        // and gives true, as does a rectangle with just one of the two at -1.
        A(g).hasTempRect = R(r).row != -1 || R(r).column != -1;
      })
      .Function("id", [](RpgArmyGroup* g) { return A(g).id; })
      .Function("set_id", [](RpgArmyGroup* g, int32_t v) { A(g).id = v; })
      .Function("num", [](RpgArmyGroup* g) { return A(g).num; })
      .Function("set_num", [](RpgArmyGroup* g, int32_t v) { A(g).num = v; })
      .Function("ce", [](RpgArmyGroup* g) { return A(g).ce; })
      .Function("set_ce", [](RpgArmyGroup* g, int32_t v) { A(g).ce = v; })
      .Function("index", [](RpgArmyGroup* g) { return A(g).index; })
      .Function("set_index", [](RpgArmyGroup* g, int32_t v) { A(g).index = v; })
      .Function("wallIndex", [](RpgArmyGroup* g) { return A(g).wallIndex; })
      .Function("set_wallIndex", [](RpgArmyGroup* g, int32_t v) { A(g).wallIndex = v; })
      .Function("unitType", [](RpgArmyGroup* g) { return static_cast<int32_t>(A(g).unitType); })
      .Function("set_unitType", [](RpgArmyGroup* g, int32_t v) {
        // The number is checked before the cast, since a cast alone would store a value that no
        // unit type has. 0 and 4 are the accepted ends; -1 and 5 raise an error and leave the
        // group's type as it was.
        if (v < 0 || v > 4) throw script::BindingError("bad argument #2 (unit type 0 to 4)");
        A(g).unitType = static_cast<RpgArmyGroup::UnitType>(v);
      })
      .Function("isHero", [](RpgArmyGroup* g) { return A(g).isHero; })
      .Function("set_isHero", [](RpgArmyGroup* g, bool v) { A(g).isHero = v; })
      .Function("isPlayer", [](RpgArmyGroup* g) { return A(g).isPlayer; })
      .Function("set_isPlayer", [](RpgArmyGroup* g, bool v) { A(g).isPlayer = v; })
      .Function("isEnemy", [](RpgArmyGroup* g) { return A(g).isEnemy; })
      .Function("set_isEnemy", [](RpgArmyGroup* g, bool v) { A(g).isEnemy = v; })
      .Function("isRobot", [](RpgArmyGroup* g) { return A(g).isRobot; })
      .Function("set_isRobot", [](RpgArmyGroup* g, bool v) { A(g).isRobot = v; })
      .Function("isSelect", [](RpgArmyGroup* g) { return A(g).isSelect; })
      .Function("set_isSelect", [](RpgArmyGroup* g, bool v) { A(g).isSelect = v; })
      .Function("isVehicles", [](RpgArmyGroup* g) { return A(g).isVehicles; })
      .Function("set_isVehicles", [](RpgArmyGroup* g, bool v) { A(g).isVehicles = v; })
      .Function("withdraw", [](RpgArmyGroup* g) { return A(g).withdraw; })
      .Function("set_withdraw", [](RpgArmyGroup* g, bool v) { A(g).withdraw = v; })
      .Function("heroVO", [](RpgArmyGroup* g) { return A(g).heroVO; })
      .Function("set_heroVO", [](RpgArmyGroup* g, Value v) { A(g).heroVO = std::move(v); })
      .Function("armyVO", [](RpgArmyGroup* g) { return A(g).armyVO; })
      .Function("set_armyVO", [](RpgArmyGroup* g, Value v) { A(g).armyVO = std::move(v); })
      .Function("objs", [](RpgArmyGroup* g) { return ObjectsOf(A(g).objs); })
      .Function("viewCount", [](RpgArmyGroup* g) { return ViewCount(A(g).units); })
      .Function("active", [](RpgArmyGroup* g) { return A(g).owner().active(); })
      .Function("set_m_Grids", [](RpgArmyGroup* g, RpgDeployGridGroup* grid) { A(g).m_Grids = grid; })
      .Function("Destroy", [](RpgArmyGroup* g) { engine::DestroyNow(A(g).owner()); })
      .Function("hpBar", [](RpgArmyGroup* g) { return A(g).hpBar.get(); })
      .Function("set_hpBar", [](RpgArmyGroup* g, engine::SceneObject* o) { A(g).hpBar = o; })
      .Function("set_guideDrag", [](RpgArmyGroup* g, RpgArmyGroup::CheckDrag d) { A(g).guideDrag = std::move(d); })
      .Function("set_beginDragAction", [](RpgArmyGroup* g, Action<> a) { A(g).beginDragAction = Fn(a); })
      .Function("set_resetGuide", [](RpgArmyGroup* g, Action<> a) { A(g).resetGuide = Fn(a); })
      .Function("set_recordChange", [](RpgArmyGroup* g, Action<RpgArmyGroup*> a) {
        // Fn covers actions without arguments. This one passes the changed group, so the same
        // conversion, with nil becoming an empty function, is written out here.
        A(g).recordChange = a ? std::function<void(RpgArmyGroup*)>(a) : nullptr;
      });
}

void BindSiege(BindingTable& t) {
  // Captures nothing, so each binding below can hold its own copy after this function has
  // returned.
  auto S = [](SeigeArmyGroup* g) -> SeigeArmyGroup& { return NeedObject(g, "the group"); };
  t.Class("SeigeArmyGroup")
      .Function("Create", [] { return SeigeArmyGroup::Create(); })
      .Function("InitAttackerGroup", [S](SeigeArmyGroup* g) { S(g).InitAttackerGroup(); })
      .Function("InitDeferGroup", [S](SeigeArmyGroup* g) { S(g).InitDeferGroup(); })
      .Function("SetPos", [S](SeigeArmyGroup* g, int32_t row, int32_t column) { S(g).SetPos(row, column); })
      .Function("LoadArmy", [S](SeigeArmyGroup* g, int32_t id, int32_t num, bool isDefer, bool defIsEnemy, int32_t type) {
        S(g).LoadArmy(id, num, isDefer, defIsEnemy, type);
      })
      .Function("LoadHero", [S](SeigeArmyGroup* g, int32_t id, bool isDefer, bool defIsEnemy, int32_t type) {
        S(g).LoadHero(id, isDefer, defIsEnemy, type);
      })
      .Function("BeginBattle", [S](SeigeArmyGroup* g) { S(g).BeginBattle(); })
      // The group's units, in order (the views the bars stand over).
      .Function("AddUnit",
                [S](SeigeArmyGroup* g, Value u) {
                  // The payload is a shared pointer to a plain unit pointer, so there are two
                  // things to test: the value may hold another type, and the pointer inside it may
                  // be null.
                  auto p = u.PayloadShared<Quarrin::Unit*>();
                  if (!p || !*p) throw script::BindingError("bad argument #2 (Quarrin.Unit expected)");
                  // The group stores the plain pointer, which does not keep the unit alive, so the
                  // unit has to outlive its use by the group. Nothing filters duplicates: adding a
                  // unit twice lists it twice, and viewCount then counts it twice if it is a view
                  // with a model.
                  S(g).units.push_back(*p);
                })
      .Function("unitCount", [S](SeigeArmyGroup* g) { return static_cast<int64_t>(S(g).units.size()); })
      // Camps by number (0 attacker, 1 defender); nil when no unit of the group is a view.
      .Function("CreateArmyHpBar",
                [S](SeigeArmyGroup* g, int32_t camp, bool defIsEnemy) -> HpBar* {
                  // The comparison maps the number to 0 or 1 before the cast, so a camp outside
                  // the enum can't arise. 0 is the attacker; 1, 2 and -1 all become the defender,
                  // without an error. The other two bar functions do the same.
                  return S(g).CreateArmyHpBar(static_cast<Quarrin::Camp>(camp != 0), defIsEnemy);
                })
      .Function("CreatePVPArmyHpBar",
                [S](SeigeArmyGroup* g, int32_t camp, bool isRobot, bool isEnemy) -> HpBar* {
                  return S(g).CreatePVPArmyHpBar(static_cast<Quarrin::Camp>(camp != 0), isRobot, isEnemy);
                })
      .Function("CreateTurretHpBar",
                [S](SeigeArmyGroup* g, int32_t camp, int32_t wallLevel, bool defIsEnemy) {
                  return S(g).CreateTurretHpBar(static_cast<Quarrin::Camp>(camp != 0), wallLevel, defIsEnemy);
                })
      .Function("id", [S](SeigeArmyGroup* g) { return S(g).id; })
      .Function("num", [S](SeigeArmyGroup* g) { return S(g).num; })
      .Function("isAttakcer", [S](SeigeArmyGroup* g) { return S(g).isAttakcer; })
      .Function("rect", [S](SeigeArmyGroup* g) { return std::make_shared<AreaRect>(S(g).rect); })
      .Function("objs", [S](SeigeArmyGroup* g) { return ObjectsOf(S(g).objs); })
      .Function("viewCount", [S](SeigeArmyGroup* g) { return ViewCount(S(g).units); })
      .Function("hpBar", [S](SeigeArmyGroup* g) { return S(g).hpBar.get(); })
      .Function("isHero", [S](SeigeArmyGroup* g) { return S(g).groupUnitType == SeigeArmyGroup::UnitType::Hero; })
      .Function("set_m_Grids", [S](SeigeArmyGroup* g, RpgDeployGridGroup* grid) { S(g).m_Grids = grid; })
      .Function("Destroy", [S](SeigeArmyGroup* g) { engine::DestroyNow(S(g).owner()); })
      .Function("index", [S](SeigeArmyGroup* g) { return S(g).index; })
      .Function("set_index", [S](SeigeArmyGroup* g, int32_t v) { S(g).index = v; })
      .Function("wallIndex", [S](SeigeArmyGroup* g) { return S(g).wallIndex; })
      .Function("set_wallIndex", [S](SeigeArmyGroup* g, int32_t v) { S(g).wallIndex = v; })
      .Function("wallSubIndex", [S](SeigeArmyGroup* g) { return S(g).wallSubIndex; })
      .Function("set_wallSubIndex", [S](SeigeArmyGroup* g, int32_t v) { S(g).wallSubIndex = v; })
      .Function("turretGroups", [S](SeigeArmyGroup* g) { return ObjectsOf(S(g).turretGroups); })
      .Function("set_turretGroups", [S](SeigeArmyGroup* g, ValueList l) {
        // The groups are replaced as a whole, and a list with a wrong entry throws before the old
        // ones are lost.
        S(g).turretGroups = ObjectsFrom<SeigeArmyGroup>(l, "SeigeArmyGroup");
      })
      // Plunder factors as raw fixed-point values (4096 = 1).
      .Function("plunderRaw", [S](SeigeArmyGroup* g) {
        const SeigeArmyGroup& s = S(g);
        // The script reads the factors by position, so the order is part of the contract: silver,
        // wood, food, iron, crystal, dragoncrystal. Raw values keep them exact; 6144 stands for
        // 1.5 and 2048 for 0.5.
        return ValueList{Value(s.silverPlunder.RawValue()), Value(s.woodPlunder.RawValue()), Value(s.foodPlunder.RawValue()),
                         Value(s.ironPlunder.RawValue()), Value(s.crystalPlunder.RawValue()), Value(s.dragoncrystalPlunder.RawValue())};
      });
}

void BindFigures(BindingTable& t) {
  t.Class("SoliderPatrol")
      .Function("SetData",
                [](SoliderPatrol* p, ValueList points) {
                  // The points are gathered into a new shared list and checked one by one before
                  // the patrol is touched. A wrong entry throws while the patrol still has its old
                  // path. An empty list is accepted here and passed on.
                  auto list = std::make_shared<std::vector<Vector3>>();
                  for (size_t i = 0; i < points.size(); ++i) {
                    const auto* v = points[i].TryGet<Vector3>();
                    if (!v) throw script::BindingError("bad argument #2 (entry " + std::to_string(i + 1) + " is not a Vector3)");
                    list->push_back(*v);
                  }
                  NeedObject(p, "the patrol").SetData(std::move(list));
                })
      .Function("StopRun", [](SoliderPatrol* p) { NeedObject(p, "the patrol").StopRun(); })
      .Function("speed", [](SoliderPatrol* p) { return NeedObject(p, "the patrol").speed; })
      .Function("set_speed", [](SoliderPatrol* p, float v) { NeedObject(p, "the patrol").speed = v; });
  // Each setter replaces the function stored for one event, so an event has one listener at a
  // time. Passing nil leaves the field empty.
  t.Class("SoliderAnimationEvent")
      .Function("set_onTalk", [](SoliderAnimationEvent* e, Action<> a) { NeedObject(e, "the relay").onTalk = Fn(a); })
      .Function("set_onSkill", [](SoliderAnimationEvent* e, Action<> a) { NeedObject(e, "the relay").onSkill = Fn(a); })
      .Function("set_onCross", [](SoliderAnimationEvent* e, Action<> a) { NeedObject(e, "the relay").onCross = Fn(a); })
      .Function("set_onEnterWallComplete",
                [](SoliderAnimationEvent* e, Action<> a) { NeedObject(e, "the relay").onEnterWallComplete = Fn(a); })
      .Function("set_onFormationChange",
                [](SoliderAnimationEvent* e, Action<> a) { NeedObject(e, "the relay").onFormationChange = Fn(a); });
  auto city = t.Class("CityBattleEvent");
// The field name serves twice: as text after "set_" for the script's function and as the member to
// assign. GC_CITY_RELAY(OnTalk) gives set_OnTalk, which writes e->OnTalk. A name that is no member
// of CityBattleEvent fails to compile, so the script name and the field can't drift apart.
#define GC_CITY_RELAY(field) \
  city.Function("set_" #field, [](CityBattleEvent* e, Action<> a) { NeedObject(e, "the relay").field = Fn(a); })
  GC_CITY_RELAY(DefenseNoArmyTalk);
  GC_CITY_RELAY(DefenseNoArmySkill);
  GC_CITY_RELAY(DefenseNoArmyCross);
  GC_CITY_RELAY(DefenseNoArmyBack);
  GC_CITY_RELAY(DefenseNoArmyComplete);
  GC_CITY_RELAY(OnTalk);
  GC_CITY_RELAY(OnLevelTalk);
  GC_CITY_RELAY(OnFormationChange);
  GC_CITY_RELAY(OnSkill);
  GC_CITY_RELAY(OnCross);
  GC_CITY_RELAY(OnChaos);
  GC_CITY_RELAY(OnLeave);
  GC_CITY_RELAY(OnComplete);
#undef GC_CITY_RELAY
  t.Class("CityBattleArmyCache")
      .Function("Hero", [](CityBattleArmyCache* c) { return NeedObject(c, "the cache").Hero.get(); })
      .Function("set_Hero", [](CityBattleArmyCache* c, engine::SceneObject* o) { NeedObject(c, "the cache").Hero = o; })
      .Function("TopList", [](CityBattleArmyCache* c) { return ObjectsOf(NeedObject(c, "the cache").TopList); })
      .Function("MidList", [](CityBattleArmyCache* c) { return ObjectsOf(NeedObject(c, "the cache").MidList); })
      .Function("BottomList", [](CityBattleArmyCache* c) { return ObjectsOf(NeedObject(c, "the cache").BottomList); })
      .Function("set_TopList", [](CityBattleArmyCache* c, ValueList l) {
        // The three lists hold transforms, not scene objects: a script that passes the object
        // itself gets a binding error, and the old list stays.
        NeedObject(c, "the cache").TopList = ObjectsFrom<engine::Transform>(l, "Transform");
      })
      .Function("set_MidList", [](CityBattleArmyCache* c, ValueList l) {
        NeedObject(c, "the cache").MidList = ObjectsFrom<engine::Transform>(l, "Transform");
      })
      .Function("set_BottomList", [](CityBattleArmyCache* c, ValueList l) {
        NeedObject(c, "the cache").BottomList = ObjectsFrom<engine::Transform>(l, "Transform");
      });
  t.Class("EditorWall")
      .Function("allPos", [](EditorWall* w) { return ObjectsOf(NeedObject(w, "the wall").allPos); })
      .Function("set_allPos",
                [](EditorWall* w, ValueList l) { NeedObject(w, "the wall").allPos = ObjectsFrom<engine::Transform>(l, "Transform"); });
  t.Class("EditorDeployGroup").Function("Refresh", [](EditorDeployGroup* g) { NeedObject(g, "the layout").Refresh(); });
}

void BindAutoLineUp(BindingTable& t) {
  t.Class("AutoLineUp")
      // The AutoDeploy row id of each army type in order (0: none left); a side row whose cells
      // do not read raises the reason.
      .Function("MatchAutoDeployRows",
                [](int32_t fightType, int32_t deployType, int32_t heroes, ValueList list, int32_t round) {
                  // Script integers can arrive in two widths. The types are gathered as 32-bit
                  // numbers in the order given, because the answer is matched to them by position.
                  std::vector<int32_t> types;
                  for (size_t i = 0; i < list.size(); ++i) {
                    if (const auto* small = list[i].TryGet<int32_t>()) {
                      types.push_back(*small);
                      continue;
                    }
                    // A 64-bit integer is taken when its value fits 32 bits, so 7 is accepted in
                    // either width. A number held as a double is refused even when it is whole,
                    // and so is text. The range test must come before the cast below, which would
                    // otherwise cut a large value to a different type number.
                    const auto* n = list[i].TryGet<int64_t>();
                    if (!n || *n < INT32_MIN || *n > INT32_MAX)
                      throw script::BindingError("bad argument #4 (entry " + std::to_string(i + 1) + " is not an army type)");
                    types.push_back(static_cast<int32_t>(*n));
                  }
                  std::vector<const Pellon::TDAutoDeploy*> rows;
                  // Native exceptions are turned into a BindingError here, the error type the
                  // other bindings raise, and the original text is kept as the message.
                  try {
                    rows = battle_view::MatchAutoDeployRows(*Pellon::TDAutoDeployTable::GetGroup(fightType, deployType, heroes),
                                                            types, round);
                  } catch (const std::exception& e) {
                    throw script::BindingError(e.what());
                  }
                  ValueList out;
                  // Null rows are written as 0 and not skipped as in Cells, because each answer
                  // belongs to the army type at the same position. If the second of three types
                  // finds no row, the list might read 12, 0, 14; without the 0, the third type
                  // would take the second's place.
                  for (const auto* r : rows) out.emplace_back(r ? r->id() : 0);
                  return out;
                })
      // {row, column} of the origin the row names, or nil.
      .Function("AutoDeployOrigin",
                [](int32_t id, int32_t rowNum, int32_t columnNum, int32_t totalRow, bool frontIsLast) -> Value {
                  auto row = Pellon::TDAutoDeployTable::GetData(id);
                  // An unknown row is a mistake by the caller and raises an error. A known row
                  // that yields no origin is a normal answer and gives nil, so the script can tell
                  // the two apart.
                  if (!row) throw script::BindingError("bad argument #1 (no row " + std::to_string(id) + " in AutoDeploy)");
                  const auto origin = battle_view::AutoDeployOrigin(*row, rowNum, columnNum, totalRow, frontIsLast);
                  if (!origin) return {};
                  return Value(ValueList{Value(origin->row), Value(origin->column)});
                });
}

// The deployment sample's host: what the program gives the scripts' deployment (the stage, its
// input file and where its set-up goes) and takes back from it.
battle_view::BattleSampleRun& NeedDeployRun() {
  // There may be no current run at all, or one that deploys nothing, which shows as a stage below
  // 1. Both raise the same error, so the callers can use the reference at once.
  auto* run = Tolvane::Current<battle_view::BattleSampleRun>::Get();
  if (!run || run->deployStage < 1) throw script::BindingError("this run deploys no stage");
  return *run;
}

void Log(const std::string& text) { engine::Console::Current().Write(engine::Channel::Plain, text); }

// Gives the way from one folder to another, with forward slashes on each platform. A trees folder
// /data/samples/trees seen from /data/out becomes ../samples/trees. If no relative path exists, as
// between two drives on Windows, or the lookup fails, the absolute path is used.
std::string Relative(const std::filesystem::path& folder, const std::filesystem::path& from) {
  std::error_code ec;
  const std::filesystem::path abs = std::filesystem::absolute(folder, ec);
  std::filesystem::path rel = std::filesystem::relative(abs, std::filesystem::absolute(from, ec), ec);
  return (ec || rel.empty() ? abs : rel).generic_string();
}

// The battle's block: the stage's kind and time, the run's seed, and the area the grids and the
// vehicle platforms (right of the grids) cover.
battle_view::DeployBattle DeployBattleOf(const battle_view::BattleSampleRun& run) {
  auto scene = Pellon::TDBattleSceneTable::GetData(run.deployStage);
  // The grids must have been created by now: their positions in the scene are read below. A
  // missing table row, creator or grid group raises one common error.
  RpgGridGroupCreator* creator = RpgGridGroupCreator::Find();
  if (!scene || !creator || !creator->playerGroup || !creator->enemyGroup)
    throw script::BindingError("the stage's deployment is not open");
  const float cellWidth = scene->gridWidth(), cellDepth = scene->gridHeight();
  const float fieldWidth = cellWidth * static_cast<float>(scene->xLatticeNum());
  // The search for the right edge starts at 0, so platforms lying wholly left of x = 0 do not
  // count. A platform is taken to reach two cells to the right of its position: with cells 2 wide,
  // one at x = 22 ends at 26.
  float platformRight = 0;
  for (const auto& v : creator->vehiclesRoot)
    if (VehiclesPlatform* p = v.get()) platformRight = std::max(platformRight, p->transform().position().x + cellWidth * 2);
  const Vector3 playerAt = creator->playerGroup->transform().position();
  const Vector3 enemyAt = creator->enemyGroup->transform().position();
  battle_view::DeployBattle battle;
  battle.battleType = scene->fightType();
  // A stage without a positive time gets 60, so the set-up never carries a zero or negative
  // length.
  battle.seconds = scene->battleTime() > 0 ? scene->battleTime() : 60;
  battle.seed = run.seed;
  // The tree and table folders are written relative to the folder that holds the set-up, not to
  // the working directory. They stay right as long as the set-up and the samples keep their places
  // relative to each other.
  const std::filesystem::path outDir = std::filesystem::absolute(run.deploySetup).parent_path();
  battle.trees = Relative(run.samples / "trees", outDir);
  battle.tables = Relative(run.samples / "tables", outDir);
  battle.left = playerAt.x;
  battle.bottom = playerAt.z - cellDepth;  // the first row's models stand up to a cell below its origin
  // The wider of the grid and the stretch up to the platforms. With ten cells of width 2, the
  // player's grid at x = 0 and a platform edge at 26, this is max(20, 26) = 26; without platforms
  // it is 20.
  battle.width = std::max(fieldWidth, platformRight - playerAt.x);
  // The last cell depth makes up for the one that bottom moved down; without it the far edge would
  // fall a cell short. With the player's grid at z = 0, the enemy's at 30 and ten rows of depth 2,
  // bottom is -2 and depth is 30 + 20 - 0 + 2 = 52, so the area ends at z = 50, the end of the
  // enemy's grid.
  battle.depth = enemyAt.z + cellDepth * static_cast<float>(scene->yLatticeNum()) - playerAt.z + cellDepth;
  return battle;
}

// Writes the set-up where the run keeps it and names what fights; false (logged) when it cannot.
bool WriteDeploySetup(const battle_view::BattleSampleRun& run, const nlohmann::ordered_json& setup) {
  // The error code is not looked at: if the folder can't be made, opening the file below fails and
  // the stream test reports it. The overload with an error code keeps the call from throwing.
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::absolute(run.deploySetup).parent_path(), ec);
  std::ofstream out(run.deploySetup);
  out << setup.dump(1) << "\n";
  // Closing comes before the test because it flushes the buffer. A full disk may show up no sooner
  // than here, and a test made earlier could take a cut-off file for a good one.
  out.close();
  if (!out) {
    engine::Console::Current().Write(engine::Channel::Error, "[Deploy] cannot write " + run.deploySetup.string());
    return false;
  }
  // Heroes and the siege block are optional and are looked for first. The squads are read further
  // down without such a test, so both builders have to write that entry, even when it is empty.
  const size_t heroes = setup.contains("heroes") ? setup["heroes"].size() : 0;
  std::string walls;
  if (setup.contains("siege")) {
    const auto& siege = setup["siege"];
    // Adds up the units over the turret groups of the walls, not the groups themselves: two groups
    // with 3 and 2 units count as 5 turrets.
    size_t turrets = 0;
    for (const auto& w : siege["walls"])
      for (const auto& t : w["turretGroups"]) turrets += t["units"].size();
    // The garrison figure comes from the first station entry, or is 0 when there is none. These
    // numbers go into the log line alone and change nothing in the set-up.
    walls = engine::Format(", {0} wall with {1} turrets and a garrison of {2}", static_cast<int64_t>(siege["walls"].size()),
                           static_cast<int64_t>(turrets),
                           static_cast<int64_t>(siege["stations"].empty() ? 0 : siege["stations"][0]["units"].size()));
  }
  Log("[Deploy] the battle begins: " + std::to_string(setup["squads"].size()) + " squads" +
      (heroes ? " and " + std::to_string(heroes) + (heroes == 1 ? " hero" : " heroes") : std::string()) + walls +
      ", set-up " + run.deploySetup.string());
  return true;
}

// Packs the five numbers in the field order of SiegeWallRows. Wall and DumpSiegeSetup both use it,
// so the order, which the compiler can't check among integers, is written down once.
battle_view::SiegeWallRows WallRows(int32_t wallArmy, int32_t turretArmy, int32_t stationArmy, int32_t turretSlot,
                                    int32_t stationSlot) {
  return {wallArmy, turretArmy, stationArmy, turretSlot, stationSlot};
}

std::string PointText(const battle_view::SiegeWall::Point& p) {
  return "(" + battle_view::FloatText(p[0]) + ", " + battle_view::FloatText(p[1]) + ")";
}

// Casts by hand are recorded only in manual battles: a deployment of another kind refuses them,
// as --battle refuses such a set-up.
void RefuseCastsUnlessManual(battle_view::BattleSampleRun& run) {
  // Without casts there is nothing to refuse, and the file is not read back.
  if (run.casts.empty()) return;
  try {
    // The battle type is taken from the written file, so this must run after the set-up is on
    // disk. The refusal is stored in the run and not thrown, so the script still gets its path. A
    // set-up that can't be read back is stored as a refusal too, with the reader's own message.
    if (!battle_headless::IsManualBattleType(battle_headless::ReadSetup(run.deploySetup).battle.type))
      run.refused = "game-client: --cast needs a battle of a manual type (Rpg, RpgSiege, RpgBoss); " +
                    run.deploySetup.string() + " is not";
  } catch (const battle_headless::SetupFileError& e) {
    run.refused = e.what();
  }
}

void HandOver(const battle_view::HandedModels& handed, GameUnitFactory* battleViews) {
  // Without a factory the models are simply not passed on, and the set-up still counts as written.
  // Types that have no model are skipped.
  if (!battleViews) return;
  for (const auto& [type, model] : handed)
    if (model) battleViews->HandOverModel(type, *model);
}

// Writes the set-up `make` builds (it fills in the models its units stand on), hands those
// models to the battle's factory and gives the set-up's path; nil when it cannot be written
// (logged).
template <class Make>
Value WriteAndHandOver(battle_view::BattleSampleRun& run, GameUnitFactory* battleViews, Make&& make) {
  // `make` fills this map while it builds the set-up, so the map is complete just when the write
  // has gone through.
  battle_view::HandedModels handed;
  try {
    if (!WriteDeploySetup(run, make(&handed))) return {};
  } catch (const battle_view::DeploySetupError& e) {
    engine::Console::Current().Write(engine::Channel::Error,
                                     std::string("[Deploy] the battle cannot be written: ") + e.what());
    return {};
  }
  // The models change hands after a successful write. If building or writing fails, the function
  // has returned already and the factory is unchanged.
  HandOver(handed, battleViews);
  RefuseCastsUnlessManual(run);
  return Value(run.deploySetup.generic_string());
}

void BindDeploySample(BindingTable& t) {
  t.Class("Quarrin.DeploySample")
      // The stage the run deploys; 0 when it deploys none.
      .Function("stage", [] {
        // Asks for the current run directly and not through NeedDeployRun, so a script can find
        // out whether there is a deployment without raising an error.
        auto* run = Tolvane::Current<battle_view::BattleSampleRun>::Get();
        return run ? run->deployStage : 0;
      })
      // A float as the set-up and the log write it.
      .Function("FloatText", [](float v) { return battle_view::FloatText(v); })
      // The headless run's view of the field: a camera looking down on both grids (the input
      // file's touches are on its screen), the screen ray caster, and the unit factory the
      // groups make their views through, over the sample trees.
      .Function("LookDown",
                [](float fieldWidth) {
                  // Comes first, so a run without a stage throws before an object has been
                  // created.
                  battle_view::BattleSampleRun& run = NeedDeployRun();
                  auto& camObj = engine::SceneObject::Create("MainCamera");
                  camObj.SetTag("MainCamera");
                  auto& cam = camObj.AddComponent<engine::Camera>();
                  // The camera hangs 80 above the field at half its width, and the turn of 90
                  // degrees about the x axis points it straight down. For a field 20 wide it
                  // stands at (10, 80, 0). The recorded touches are screen positions under this
                  // view, so moving the camera would make them land on other cells.
                  camObj.transform().SetPosition({fieldWidth / 2, 80, 0});
                  camObj.transform().SetEulerAngles({90, 0, 0});
                  engine::SceneObject::Create("Raycaster").AddComponent<gestures::ScreenRaycaster>();
                  auto& factory = engine::SceneObject::Create("DeployUnitFactory").AddComponent<GameUnitFactory>();
                  // The factory gets its trees and its camera before the script sees it.
                  // ScreenText depends on this camera and raises an error for a factory that has
                  // none.
                  factory.UseTrees((run.samples / "trees").string());
                  factory.deployCamera = &cam;
                  return &factory;
                })
      // Where a point of the field is on the deployment camera's screen, as "(x, y)".
      .Function("ScreenText",
                [](GameUnitFactory* f, Vector3 world) {
                  engine::Camera* cam = NeedObject(f, "the factory").deployCamera.get();
                  if (!cam) throw script::BindingError("bad argument #1 (the factory has no deployment camera)");
                  const Vector3 p = cam->WorldToScreen(world);
                  // The casts cut toward zero and do not round: 412.9 is written as 412 and -0.5
                  // as 0. The depth in p.z is not used.
                  return "(" + std::to_string(static_cast<int64_t>(p.x)) + ", " + std::to_string(static_cast<int64_t>(p.y)) +
                         ")";
                })
      // The input file's touches from this frame on; `done` runs once the frame after the last
      // (and a few for the drop to land) has been stepped.
      .Function("PlayInput",
                [](Action<> done) {
                  battle_view::BattleSampleRun& run = NeedDeployRun();
                  // Playing the input is optional: a run without a player function gets 0 as its
                  // end. The callback is stored in both cases, and a nil `done` clears one set
                  // before.
                  run.deployInputEnd = run.playDeployInput ? run.playDeployInput() : 0;
                  run.afterDeployInput = Fn(done);
                })
      // The stage's wall, turrets and garrison: {true, wall line, turret line}, or {false, why}.
      .Function("Wall",
                [](int32_t wallArmy, int32_t turretArmy, int32_t stationArmy, int32_t turretSlot, int32_t stationSlot) {
                  auto scene = Pellon::TDBattleSceneTable::GetData(NeedDeployRun().deployStage);
                  // This function reports a missing row or a wall that does not load as an answer,
                  // {false, why}. DumpSiegeSetup meets the same two conditions and raises an
                  // error, so a script can use Wall to ask first.
                  if (!scene) return ValueList{Value(false), Value(std::string("no BattleScene row"))};
                  battle_view::SiegeWall wall;
                  // An empty reason means success. The fields of `wall` are read after this test
                  // alone, since its pointers to the rows are used below without further checks.
                  const std::string why =
                      battle_view::LoadSiegeWall(*scene, WallRows(wallArmy, turretArmy, stationArmy, turretSlot, stationSlot), wall);
                  if (!why.empty()) return ValueList{Value(false), Value(why)};
                  std::string hits, turrets, stations;
                  for (const auto& p : wall.hitPos) hits += (hits.empty() ? "" : ", ") + PointText(p);
                  for (const auto& p : wall.turrets) turrets += (turrets.empty() ? "" : ", ") + PointText(p);
                  for (const auto& p : wall.stations) stations += (stations.empty() ? "" : ", ") + PointText(p);
                  return ValueList{Value(true),
                                   Value(engine::Format("wall {0} (Blood {1}) at {2}, hit at {3}", wall.wall->id(),
                                                        wall.wall->blood(), PointText(wall.pos), hits)),
                                   Value(engine::Format("turret group {0}: turrets at {1}; garrison army {2} at {3}",
                                                        wall.turret->id(), turrets, wall.station->id(), stations))};
                })
      // Writes the battle the groups make as the run's set-up and hands the models its units
      // stand on to the battle's factory (nil: none); the set-up's path, or nil (logged).
      .Function("DumpSetup",
                [](ValueList groups, GameUnitFactory* battleViews) -> Value {
                  battle_view::BattleSampleRun& run = NeedDeployRun();
                  // The groups are kept in the order of the script's list, which is the order in
                  // which the builder receives them. A nil list entry or an object of another
                  // class has already been refused by ObjectsFrom.
                  std::vector<RpgArmyGroup*> fighting;
                  for (const auto& ref : ObjectsFrom<RpgArmyGroup>(groups, "RpgArmyGroup"))
                    if (RpgArmyGroup* g = ref.get()) fighting.push_back(g);
                  // The lambda refers to locals of this function. That holds because
                  // WriteAndHandOver calls it before returning and does not store it.
                  return WriteAndHandOver(run, battleViews, [&](battle_view::HandedModels* handed) {
                    return battle_view::DeploySetupJson(fighting, DeployBattleOf(run), handed);
                  });
                })
      .Function("DumpSiegeSetup",
                [](ValueList groups, GameUnitFactory* battleViews, int32_t wallArmy, int32_t turretArmy, int32_t stationArmy, int32_t turretSlot,
                   int32_t stationSlot) -> Value {
                  battle_view::BattleSampleRun& run = NeedDeployRun();
                  auto scene = Pellon::TDBattleSceneTable::GetData(run.deployStage);
                  if (!scene) throw script::BindingError("the stage's deployment is not open");
                  battle_view::SiegeWall wall;
                  // The wall is loaded before the groups are gathered and before a file is opened,
                  // so a stage whose wall can't be loaded leaves an earlier set-up file as it was.
                  const std::string why =
                      battle_view::LoadSiegeWall(*scene, WallRows(wallArmy, turretArmy, stationArmy, turretSlot, stationSlot), wall);
                  if (!why.empty()) throw script::BindingError(why);
                  std::vector<SeigeArmyGroup*> fighting;
                  for (const auto& ref : ObjectsFrom<SeigeArmyGroup>(groups, "SeigeArmyGroup"))
                    if (SeigeArmyGroup* g = ref.get()) fighting.push_back(g);
                  return WriteAndHandOver(run, battleViews, [&](battle_view::HandedModels* handed) {
                    return battle_view::DeploySiegeSetupJson(fighting, wall, DeployBattleOf(run), handed);
                  });
                })
      // No deployment opened: the program stops with the reason.
      .Function("Fail", [](std::string why) {
        battle_view::BattleSampleRun& run = NeedDeployRun();
        // The reason is stored in the run and the call returns to the script as usual. An empty
        // reason is replaced by a standard text, so deployFailed always ends up non-empty.
        run.deployFailed = why.empty() ? std::string("the deployment did not open") : std::move(why);
      });
}

}  // namespace

// The single entry point from outside; the binders above are local to this unit. They share one
// table, so the classes they add all belong to the domain passed in.
void RegisterDeployBindings(const std::shared_ptr<AppDomain>& domain) {
  BindingTable t(domain);
  BindGrids(t);
  BindGroups(t);
  BindSiege(t);
  BindFigures(t);
  BindAutoLineUp(t);
  BindDeploySample(t);
}

}  // namespace Tolvane::Script
