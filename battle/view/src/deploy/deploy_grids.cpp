/*
 * Builds and searches the cell grids on which armies are deployed. RpgGridGroupCreator gives a
 * player and an enemy RpgDeployGridGroup their sizes and has them instantiate their cells. The
 * searches then return lists of unused cells but do not mark them, which is left to the caller.
 * Cells are stored row by row, and the size of the last build is kept beside the editable size, so
 * that lookups stay within the array when the latter changes. The creator and both groups are
 * found through DeployClassState, which can be absent. DeployGrids is a separate grid with integer
 * cell sizes that must likewise be built before it is queried.
 */
#include "battle_view/deploy/deploy_grids.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <limits>

#include "battle_view/deploy/deploy_state.h"
#include "core/world_owned.h"
#include "engine/console.h"
#include "engine/random.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/type_registry.h"
#include "engine/world.h"
#include "engine/physics.h"
#include "world/fog_with_hole.h"

using engine::Vector3;

DeployClassState* DeployClassState::Get() { return Tolvane::TryCurrentOrWorld<DeployClassState>(); }

namespace {

// floor(v) as a cell index; NaN and values beyond 32 bits land far outside any grid.
int32_t CellIndex(float v) {
  if (std::isnan(v)) return std::numeric_limits<int32_t>::min();
  const float f = std::floor(v);
  // Casting a float outside the int range is undefined, so both ends are clamped first. The
  // literal 2147483647.0f rounds to 2147483648, so the test below stops exactly the values that
  // would not fit.
  if (f <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
  if (f >= 2147483647.0f) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(f);
}

void Error(const std::string& line) { engine::Console::Current().Write(engine::Channel::Error, line); }

// The tag search runs only while the cached reference is empty or its target is gone. A failed
// search stores null and is therefore repeated at the next call.
RpgDeployGridGroup* CachedByTag(engine::Ref<RpgDeployGridGroup>& cache, const char* tag) {
  if (RpgDeployGridGroup* g = cache.get()) return g;
  engine::SceneObject* o = engine::SceneObject::FindByTag(tag);
  cache = o ? o->GetComponent<RpgDeployGridGroup>() : nullptr;
  return cache.get();
}

}  // namespace

// ---- cells and markers ----

void RpgDeployGrid::Describe(engine::TypeBuilder<RpgDeployGrid>& t) {
  t.Field("index", &RpgDeployGrid::index).Field("row", &RpgDeployGrid::row).Field("column", &RpgDeployGrid::column);
}

void RpgDeployGrid::Show() { owner().SetActive(true); }
void RpgDeployGrid::Hide() { owner().SetActive(false); }

void RpgDeploySelectGrid::Describe(engine::TypeBuilder<RpgDeploySelectGrid>& t) {
  t.Field("row", &RpgDeploySelectGrid::row).Field("column", &RpgDeploySelectGrid::column).Field("render", &RpgDeploySelectGrid::render);
}

int32_t RpgDeploySelectGrid::IsValidId() {
  // The id is looked up once, at the first call, and then reused by all markers.
  static const int32_t id = engine::ShaderIds::Of("_IsValid");
  return id;
}

void RpgDeploySelectGrid::InitProp() {
  if (!render) render = owner().GetComponentBelow<engine::Renderer>(true);
  prop.Clear();
  // Starting from the renderer's present block keeps its other properties when SetValid writes the
  // block back.
  if (engine::Renderer* r = render.get()) r->GetPropertyBlock(prop);
  propReady = true;
}

void RpgDeploySelectGrid::SetValid(bool isValid) {
  if (!propReady) InitProp();
  prop.SetFloat(IsValidId(), isValid ? 1.0f : 0.0f);
  if (engine::Renderer* r = render.get()) r->SetPropertyBlock(prop);
}

// ---- one side's grid ----

void RpgDeployGridGroup::Describe(engine::TypeBuilder<RpgDeployGridGroup>& t) {
  t.Field("gridWidth", &RpgDeployGridGroup::gridWidth)
      .Field("gridHeight", &RpgDeployGridGroup::gridHeight)
      .Field("totalRow", &RpgDeployGridGroup::totalRow)
      .Field("totalColumn", &RpgDeployGridGroup::totalColumn)
      .Field("gridPrefab", &RpgDeployGridGroup::gridPrefab)
      .Field("selectedPrefab", &RpgDeployGridGroup::selectedPrefab);
}

RpgDeployGridGroup* RpgDeployGridGroup::PlayerInstance() {
  DeployClassState* s = DeployClassState::Get();
  return s ? CachedByTag(s->playerGrid, "PlayerGrids") : nullptr;
}

RpgDeployGridGroup* RpgDeployGridGroup::EnemyInstance() {
  DeployClassState* s = DeployClassState::Get();
  return s ? CachedByTag(s->enemyGrid, "EnemyGrids") : nullptr;
}

void RpgDeployGridGroup::OnDestroyed() {
  if (DeployClassState* s = Tolvane::FindCurrentOrWorld<DeployClassState>()) s->playerGrid = nullptr;
}

// Columns run along x and rows along z: row 2, column 3 with cells 1.5 wide and 2 high lands at
// (4.5, 0, 4) relative to the group. A prefab without RpgDeployGrid still yields an object, but
// one that carries no row, column or index.
engine::SceneObject* RpgDeployGridGroup::MakeCell(int32_t row, int32_t column, int32_t index) {
  engine::SceneObject* tmpl = gridPrefab.get();
  if (!tmpl) return nullptr;
  engine::SceneObject* cell = engine::Instantiate(*tmpl, &transform()).get();
  if (!cell) return nullptr;
  cell->SetActive(true);
  cell->transform().SetLocalPosition({static_cast<float>(column) * gridWidth, 0, static_cast<float>(row) * gridHeight});
  cell->transform().SetLocalScale({gridWidth, gridHeight, 1});
  if (auto* g = cell->GetComponent<RpgDeployGrid>()) {
    g->row = row;
    g->column = column;
    g->index = index;
  }
  return cell;
}

void RpgDeployGridGroup::Create() {
  // The product is formed in 64 bits because two large ints would overflow; 1024 x 1024 is the
  // largest square let through. The check comes before anything is destroyed, so a refused size
  // leaves the earlier cells in place.
  if (totalRow < 0 || totalColumn < 0 || static_cast<int64_t>(totalRow) * totalColumn > (1 << 20)) {
    Error("[RpgDeployGridGroup] " + owner().name() + ": " + std::to_string(totalRow) + " x " +
          std::to_string(totalColumn) + " cells refused");
    return;
  }
  // Cells of an earlier build would otherwise stay in the scene unreachable.
  for (auto& g : grids)
    if (RpgDeployGrid* cell = g.get()) engine::Destroy(cell->owner());
  // The template is active while it is cloned and hidden afterwards, so that it does not show as
  // an extra cell.
  if (engine::SceneObject* tmpl = gridPrefab.get()) tmpl->SetActive(true);
  grids.assign(static_cast<size_t>(totalRow) * static_cast<size_t>(totalColumn), nullptr);
  gridsRows = totalRow;
  gridsColumns = totalColumn;
  for (int32_t r = 0; r < totalRow; ++r)
    for (int32_t c = 0; c < totalColumn; ++c) {
      engine::SceneObject* cell = MakeCell(r, c, r * totalColumn + c);
      // A cell that could not be made stays null in its slot. Slots are found by position, with
      // row 2, column 3 of a five-column grid at 13, so it must not be skipped.
      grids[static_cast<size_t>(r) * totalColumn + c] = cell ? cell->GetComponent<RpgDeployGrid>() : nullptr;
    }
  if (engine::SceneObject* tmpl = gridPrefab.get()) tmpl->SetActive(false);
}

// Takes the column first, unlike Grid. The offset is added in world axes, so the result matches
// the cells only while the group is neither rotated nor scaled.
Vector3 RpgDeployGridGroup::GetPos(int32_t column, int32_t row) const {
  return transform().position() + Vector3(static_cast<float>(column) * gridWidth, 0, static_cast<float>(row) * gridHeight);
}

RpgDeployGrid* RpgDeployGridGroup::Grid(int32_t row, int32_t column) const {
  // Tested against the built size, not totalRow and totalColumn, which can be changed without a
  // new Create.
  if (row < 0 || column < 0 || row >= gridsRows || column >= gridsColumns) return nullptr;
  return grids[static_cast<size_t>(row) * gridsColumns + column].get();
}

// Appends the cells row by row if the whole rectangle is unused. A used or missing cell empties
// the list, including anything the caller had put there, so that no partial area is returned. A
// footprint of zero rows or columns succeeds and adds nothing.
bool RpgDeployGridGroup::FindEmptyArea(int32_t row, int32_t column, int32_t rowNum, int32_t columnNum, GridList& area) {
  // A negative origin would index before the grid.
  if (row < 0 || column < 0 || rowNum < 0 || columnNum < 0) return false;
  // The 64-bit sum cannot wrap, and once this test has passed, the int sums in the loops cannot
  // either. With ten rows, row 7 plus 4 rows gives 11 and is refused.
  if (static_cast<int64_t>(row) + rowNum > totalRow || static_cast<int64_t>(column) + columnNum > totalColumn) return false;
  for (int32_t r = row; r < row + rowNum; ++r)
    for (int32_t c = column; c < column + columnNum; ++c) {
      RpgDeployGrid* cell = Grid(r, c);
      if (!cell || cell->IsUse()) {
        area.clear();
        return false;
      }
      area.push_back(cell);
    }
  return true;
}

// Null means that the area does not fit; an empty list is a successful search for a footprint
// without cells.
std::unique_ptr<GridList> RpgDeployGridGroup::FindSpecialGrid(int32_t row, int32_t column, int32_t rowNum, int32_t columnNum) {
  auto list = std::make_unique<GridList>();
  if (!FindEmptyArea(row, column, rowNum, columnNum, *list)) return nullptr;
  return list;
}

// Unlike the searches, this also returns used cells and adds to the list without clearing it.
void RpgDeployGridGroup::GetArea(int32_t row, int32_t column, int32_t rowNum, int32_t columnNum, GridList& area) {
  // Cells outside the grid are left out.
  for (int64_t r = row; r < static_cast<int64_t>(row) + rowNum; ++r)
    for (int64_t c = column; c < static_cast<int64_t>(column) + columnNum; ++c) {
      if (r < 0 || c < 0 || r >= gridsRows || c >= gridsColumns) continue;
      if (RpgDeployGrid* cell = Grid(static_cast<int32_t>(r), static_cast<int32_t>(c))) area.push_back(cell);
    }
}

// These cells are not entered in grids, so Grid, Create and Clear do not know of them and the
// caller has to destroy them. Their index counts with the width of this area, not of the group. An
// entry is null if the prefab has no RpgDeployGrid.
GridList RpgDeployGridGroup::CreateNewArea(int32_t row, int32_t column) {
  GridList out;
  if (row <= 0 || column <= 0 || static_cast<int64_t>(row) * column > (1 << 20)) return out;
  if (engine::SceneObject* tmpl = gridPrefab.get()) tmpl->SetActive(true);
  for (int32_t r = 0; r < row; ++r)
    for (int32_t c = 0; c < column; ++c)
      if (engine::SceneObject* cell = MakeCell(r, c, r * column + c)) out.push_back(cell->GetComponent<RpgDeployGrid>());
  if (engine::SceneObject* tmpl = gridPrefab.get()) tmpl->SetActive(false);
  return out;
}

// Goes from the highest start row that fits down to row 0, and through each row from column 0.
// With ten rows and a footprint of two, the first row tried is 8.
std::unique_ptr<GridList> RpgDeployGridGroup::FindEmptyArea(int32_t rowNum, int32_t columnNum) {
  const int64_t lastColumn = static_cast<int64_t>(totalColumn) - columnNum;
  for (int64_t r = static_cast<int64_t>(totalRow) - rowNum; r >= 0; --r)
    for (int64_t c = 0; c <= lastColumn; ++c)
      if (auto list = FindSpecialGrid(static_cast<int32_t>(r), static_cast<int32_t>(c), rowNum, columnNum)) return list;
  return nullptr;
}

// Searches the other way round from the base class, from row 0 upwards. Start rows from which the
// footprint would run over the end are turned down by FindSpecialGrid.
std::unique_ptr<GridList> RpgDeployDefenderGridGroup::FindEmptyArea(int32_t rowNum, int32_t columnNum) {
  const int64_t lastColumn = static_cast<int64_t>(totalColumn) - columnNum;
  // The back row is never a start row, also for a footprint of one row.
  for (int64_t r = 0; r <= static_cast<int64_t>(totalRow) - 2; ++r)
    for (int64_t c = 0; c <= lastColumn; ++c)
      if (auto list = FindSpecialGrid(static_cast<int32_t>(r), static_cast<int32_t>(c), rowNum, columnNum)) return list;
  return nullptr;
}

std::unique_ptr<GridList> RpgDeployGridGroup::FindEmptyAreaFromCenter(int32_t rowNum, int32_t columnNum) {
  m_FindPath.clear();
  const int64_t half = static_cast<int64_t>(std::ceil(static_cast<double>(totalColumn) * 0.5));
  // With 9 columns and a footprint of 2, half is 5, centre is 4 and last is 7, so the start
  // columns are tried in the order 4, 3, 5, 2, 6, 1, 7, 0.
  const int64_t centre = half - static_cast<int64_t>(std::ceil(static_cast<double>(columnNum) * 0.5));
  const int64_t last = static_cast<int64_t>(totalColumn) - columnNum;
  DeployClassState* s = DeployClassState::Get();
  // Without a state object the player counts as the attacker. This picks the row order below: from
  // the highest fitting row down for an attacker, from row 0 up otherwise.
  const bool attacker = !s || s->PlayerIsAttacker;
  auto tryRow = [&](int64_t r) -> std::unique_ptr<GridList> {
    for (int64_t i = 0; i <= half; ++i) {
      if (centre - i >= 0 && centre - i <= last)
        if (auto l = FindSpecialGrid(static_cast<int32_t>(r), static_cast<int32_t>(centre - i), rowNum, columnNum)) return l;
      // i > 0 keeps the centre column, already tried by the line above, from being tried twice.
      if (i > 0 && centre + i >= 0 && centre + i <= last)
        if (auto l = FindSpecialGrid(static_cast<int32_t>(r), static_cast<int32_t>(centre + i), rowNum, columnNum)) return l;
    }
    return nullptr;
  };
  if (attacker) {
    for (int64_t r = static_cast<int64_t>(totalRow) - rowNum; r >= 0; --r)
      if (auto l = tryRow(r)) return l;
  } else {
    for (int64_t r = 0; r <= static_cast<int64_t>(totalRow) - 2; ++r)
      if (auto l = tryRow(r)) return l;
  }
  return nullptr;
}

// Makes the same test as FindEmptyArea but collects nothing, so the nearest search can try many
// origins without filling a list each time.
bool RpgDeployGridGroup::Fits(int32_t row, int32_t column, int32_t rowNum, int32_t columnNum) const {
  for (int32_t r = row; r < row + rowNum; ++r)
    for (int32_t c = column; c < column + columnNum; ++c) {
      const RpgDeployGrid* cell = Grid(r, c);
      if (!cell || cell->IsUse()) return false;
    }
  return true;
}

void RpgDeployGridGroup::FindNearestEmptyArea(const AreaRect& rect, GridList& area) {
  m_FindPath.clear();
  area.clear();
  if (rect.rowNum < 0 || rect.columnNum < 0) return;
  // The smaller of the two sizes counts: FindEmptyArea checks against the totals and Grid against
  // the built cells, and an origin chosen here has to pass both.
  const int64_t lastRow = std::min<int64_t>(totalRow, gridsRows) - rect.rowNum;
  const int64_t lastColumn = std::min<int64_t>(totalColumn, gridsColumns) - rect.columnNum;
  if (lastRow < 0 || lastColumn < 0) return;
  // The first candidate origin in (distance, row, column) order that fits: what a stable sort
  // of the row-major candidates by distance gives, without listing or sorting them. Rows go
  // outward from the origin's row and stop once no row can come nearer; within a row the
  // columns go outward, the lower column first.
  bool found = false;
  int64_t bestD = 0, bestRow = 0, bestColumn = 0;
  auto better = [&](int64_t d, int64_t r, int64_t c) {
    // Equal distances go to the lower row and then to the lower column, which keeps the choice
    // independent of the order of visits.
    return !found || d < bestD || (d == bestD && (r < bestRow || (r == bestRow && c < bestColumn)));
  };
  // Only the starting point is clamped; distances are still measured from the requested origin.
  // For a requested row of -3 the walk begins at row 0, with a squared row distance of 9.
  const int64_t r0 = std::clamp<int64_t>(rect.row, 0, lastRow);
  const int64_t c0 = std::clamp<int64_t>(rect.column, 0, lastColumn);
  auto sq = [](int64_t v) { return v * v; };
  for (int64_t k = 0;; ++k) {
    const int64_t up = r0 - k, down = r0 + k;
    // k > 0 prevents a second visit to the starting row, which up already covers at k = 0.
    const bool upOk = up >= 0, downOk = k > 0 && down <= lastRow;
    if (!upOk && !downOk) break;
    if (found) {
      int64_t nearest = INT64_MAX;
      if (upOk) nearest = std::min(nearest, sq(up - rect.row));
      if (downOk) nearest = std::min(nearest, sq(down - rect.row));
      // Strictly greater, because a row at an equal distance may still win the tie. With bestD 4,
      // a row two away (4) is looked at, while one three away (9) ends the search.
      if (nearest > bestD) break;
    }
    for (int side = 0; side < 2; ++side) {
      const int64_t r = side == 0 ? up : down;
      if (side == 0 ? !upOk : !downOk) continue;
      const int64_t dr2 = sq(r - rect.row);
      if (found && dr2 > bestD) continue;
      for (int64_t j = 0;; ++j) {
        const int64_t left = c0 - j, right = c0 + j;
        const bool leftOk = left >= 0, rightOk = j > 0 && right <= lastColumn;
        if (!leftOk && !rightOk) break;
        bool rowDone = false;
        int64_t nearest = INT64_MAX;
        for (int cs = 0; cs < 2 && !rowDone; ++cs) {
          const int64_t c = cs == 0 ? left : right;
          if (cs == 0 ? !leftOk : !rightOk) continue;
          const int64_t d = dr2 + sq(c - rect.column);
          nearest = std::min(nearest, d);
          // better comes first because it is cheap, while Fits walks the whole footprint.
          if (better(d, r, c) && Fits(static_cast<int32_t>(r), static_cast<int32_t>(c), rect.rowNum, rect.columnNum)) {
            found = true;
            bestD = d;
            bestRow = r;
            bestColumn = c;
            rowDone = true;  // farther columns of this row are no nearer
          }
        }
        // nearest holds the closer of the two columns just tried. Once it exceeds bestD, columns
        // further out cannot win, since their distance only grows.
        if (rowDone || (found && nearest > bestD)) break;
      }
    }
  }
  // The overload with an origin now collects the cells of the winner; if nothing fitted, the list
  // stays empty as cleared above.
  if (found) FindEmptyArea(static_cast<int32_t>(bestRow), static_cast<int32_t>(bestColumn), rect.rowNum, rect.columnNum, area);
}

void RpgDeployGridGroup::SetGridsStatus(bool use) {
  for (auto& g : grids)
    if (RpgDeployGrid* cell = g.get()) cell->SetUse(use);
}

// The slots remain in grids, but their references no longer lead to a cell once the objects are
// gone. Grid then returns null and searches for a real footprint fail until the next Create.
void RpgDeployGridGroup::Clear() {
  for (auto& g : grids)
    if (RpgDeployGrid* cell = g.get()) engine::Destroy(cell->owner());
}

void RpgDeployGridGroup::NearestCell(const Vector3& pos, int32_t& row, int32_t& column) const {
  const Vector3 d = pos - transform().position();
  // Cells are centred on their positions, hence the added half cell: with a width of 2, an offset
  // of 2.9 gives column 1 and 3.1 gives column 2. The result is not limited to the grid; Grid
  // answers null for indices outside it.
  column = CellIndex((d.x + gridWidth * 0.5f) / gridWidth);
  row = CellIndex((d.z + gridHeight * 0.5f) / gridHeight);
}

// ---- vehicle platforms and the creator ----

void VehiclesPlatform::Describe(engine::TypeBuilder<VehiclesPlatform>& t) { t.Field("effect", &VehiclesPlatform::effect); }

void VehiclesPlatform::ShowEffect(bool show) {
  if (engine::SceneObject* e = effect.get()) e->SetActive(show);
}

// An active effect is what marks a platform as free, so ShowEffect also decides what
// GetEmptyPlatform can return. A platform without an effect object is never free.
bool VehiclesPlatform::IsFree() const {
  engine::SceneObject* e = effect.get();
  return e && e->active();
}

void RpgGridGroupCreator::Describe(engine::TypeBuilder<RpgGridGroupCreator>& t) {
  t.Field("gridWidth", &RpgGridGroupCreator::gridWidth)
      .Field("gridHeight", &RpgGridGroupCreator::gridHeight)
      .Field("totalRow", &RpgGridGroupCreator::totalRow)
      .Field("totalColumn", &RpgGridGroupCreator::totalColumn)
      .Field("emptyRow", &RpgGridGroupCreator::emptyRow)
      .Field("playerGroup", &RpgGridGroupCreator::playerGroup)
      .Field("enemyGroup", &RpgGridGroupCreator::enemyGroup)
      .Field("wallObject", &RpgGridGroupCreator::wallObject)
      .Field("DeployFog", &RpgGridGroupCreator::DeployFog)
      .Field("autoCreate", &RpgGridGroupCreator::autoCreate)
      .Field("vehiclesRoot", &RpgGridGroupCreator::vehiclesRoot);
}

RpgGridGroupCreator* RpgGridGroupCreator::Find() {
  DeployClassState* s = DeployClassState::Get();
  return s ? s->creator.get() : nullptr;
}

void RpgGridGroupCreator::OnCreated() {
  // The first creator stays registered for as long as its reference holds; a later one does not
  // replace it.
  if (DeployClassState* s = DeployClassState::Get(); s && !s->creator) s->creator = this;
  // The starting positions have to be read before Create, which moves the groups. Since Create
  // offsets from these stored values, repeated calls do not push the groups further apart.
  if (RpgDeployGridGroup* p = playerGroup.get()) origionPlayerPos = p->transform().localPosition();
  if (RpgDeployGridGroup* e = enemyGroup.get()) origionEnemyPos = e->transform().localPosition();
  if (autoCreate) Create();
  for (auto& v : vehiclesRoot)
    if (VehiclesPlatform* p = v.get()) p->transform().SetParent(nullptr, true);
}

void RpgGridGroupCreator::Create() {
  auto build = [&](RpgDeployGridGroup& g, Vector3 origin, float dz) {
    // The sizes must be set before g.Create, which reads them to build the cells.
    g.gridWidth = gridWidth;
    g.gridHeight = gridHeight;
    g.totalRow = totalRow;
    g.totalColumn = totalColumn;
    g.Create();
    g.transform().SetLocalPosition(origin + Vector3(0, 0, dz));
  };
  // With gridHeight 2, totalRow 10 and emptyRow 3, the player group moves by -(20 + 3) = -23 and
  // the enemy group by +3. From a common origin, the player's last row lies at -5 and the enemy's
  // first at 3, which leaves room for three rows between them.
  if (RpgDeployGridGroup* p = playerGroup.get())
    build(*p, origionPlayerPos,
          -(gridHeight * static_cast<float>(totalRow) + gridHeight * static_cast<float>(emptyRow) * 0.5f));
  if (RpgDeployGridGroup* e = enemyGroup.get()) build(*e, origionEnemyPos, gridHeight * static_cast<float>(emptyRow) * 0.5f);
}

void RpgGridGroupCreator::Clear() {
  if (RpgDeployGridGroup* p = playerGroup.get()) p->Clear();
  if (RpgDeployGridGroup* e = enemyGroup.get()) e->Clear();
}

VehiclesPlatform* RpgGridGroupCreator::GetEmptyPlatform() const {
  for (const auto& v : vehiclesRoot)
    if (VehiclesPlatform* p = v.get(); p && p->IsFree()) return p;
  return nullptr;
}

void RpgGridGroupCreator::ShowVehicles(bool show) {
  for (auto& v : vehiclesRoot)
    if (VehiclesPlatform* p = v.get()) p->owner().SetActive(show);
}

// The result 0 stands for the first platform and also for null or a platform that is not in the
// list.
int32_t RpgGridGroupCreator::GetVehiclesRootIndex(const VehiclesPlatform* root) const {
  if (!root) return 0;
  for (size_t i = 0; i < vehiclesRoot.size(); ++i)
    if (vehiclesRoot[i].get() == root) return static_cast<int32_t>(i);
  return 0;
}

void RpgGridGroupCreator::SetFogHoleSize(float innerRadius, float fadeLength) {
  engine::SceneObject* fogObj = DeployFog.get();
  auto* fog = fogObj ? fogObj->GetComponent<Tolvane::FogWithHole>() : nullptr;
  if (!fog) {
    Error("竞技场迷雾特效控制脚本丢失");
    return;
  }
  engine::Random& rnd = engine::World::Current().random();
  const engine::Rect& r = fog->rect;
  // The centre keeps innerRadius away from each edge so that the hole stays inside the rectangle:
  // for x from 0 to 20 and a radius of 5, it falls between 5 and 15. The rectangle's y range
  // supplies the z coordinate.
  fog->holeXZ = {rnd.Float(r.xMin() + innerRadius, r.xMax() - innerRadius), rnd.Float(r.yMin() + innerRadius, r.yMax() - innerRadius)};
  fog->innerRadius = innerRadius;
  fog->fadeLength = fadeLength;
  fog->Apply();
}

// ---- the stand-alone grid ----

void DeployGrid::Describe(engine::TypeBuilder<DeployGrid>& t) {
  t.Field("row", &DeployGrid::row).Field("column", &DeployGrid::column).Field("use", &DeployGrid::use);
}

void DeployGrids::Describe(engine::TypeBuilder<DeployGrids>& t) {
  t.Field("gridObj", &DeployGrids::gridObj)
      .Field("gridWidth", &DeployGrids::gridWidth)
      .Field("gridHeight", &DeployGrids::gridHeight)
      .Field("row", &DeployGrids::row)
      .Field("column", &DeployGrids::column);
}

void DeployGrids::Init(int32_t rows, int32_t columns) {
  // Refused before any change, so the earlier grid and its size remain usable.
  if (rows < 0 || columns < 0 || static_cast<int64_t>(rows) * columns > (1 << 20)) {
    Error("[DeployGrids] " + owner().name() + ": " + std::to_string(rows) + " x " + std::to_string(columns) + " cells refused");
    return;
  }
  for (auto& g : m_Grids)
    if (DeployGrid* cell = g.get()) engine::Destroy(cell->owner());
  row = rows;
  column = columns;
  m_Grids.assign(static_cast<size_t>(rows) * static_cast<size_t>(columns), nullptr);
  // Kept apart from row and column, which are exposed as fields and can change without a rebuild;
  // GetGrid needs the real width to find a slot.
  builtRows_ = rows;
  builtColumns_ = columns;
  engine::SceneObject* tmpl = gridObj.get();
  // Without a template the size is set but the slots stay null, so GetGrid returns null
  // throughout.
  if (!tmpl) return;
  tmpl->SetActive(true);
  for (int32_t r = 0; r < rows; ++r)
    for (int32_t c = 0; c < columns; ++c) {
      engine::SceneObject* cell = engine::Instantiate(*tmpl, &transform()).get();
      if (!cell) continue;
      cell->transform().SetLocalPosition({static_cast<float>(c * gridWidth), 0, static_cast<float>(r * gridHeight)});
      cell->transform().SetLocalScale({static_cast<float>(gridWidth), static_cast<float>(gridHeight), 1});
      if (auto* g = cell->GetComponent<DeployGrid>()) {
        g->row = r;
        g->column = c;
        m_Grids[static_cast<size_t>(r) * columns + c] = g;
      }
    }
  tmpl->SetActive(false);
}

// Checks against the editable size only. A valid pair can therefore still have no cell, and
// GetGrid adds the test against the built size.
bool DeployGrids::IsValid(int32_t r, int32_t c) const { return r >= 0 && c >= 0 && r < row && c < column; }

DeployGrid* DeployGrids::GetGrid(int32_t r, int32_t c) const {
  if (!IsValid(r, c) || r >= builtRows_ || c >= builtColumns_) return nullptr;
  return m_Grids[static_cast<size_t>(r) * builtColumns_ + c].get();
}

Vector3 DeployGrids::GetPos(int32_t r, int32_t c) const {
  return transform().position() + Vector3(static_cast<float>(c) * gridWidth, 0, static_cast<float>(r) * gridHeight);
}

// Half a cell is taken off because the first cell is centred on the origin. Four columns of width
// 2 have centres at 0, 2, 4 and 6, and the result is 8 * 0.5 - 1 = 3.
Vector3 DeployGrids::GetCenterPos() const {
  const auto w = static_cast<float>(gridWidth), h = static_cast<float>(gridHeight);
  return transform().position() + Vector3(static_cast<float>(column) * w, 0, static_cast<float>(row) * h) * 0.5f -
         Vector3(w * 0.5f, 0, h * 0.5f);
}

void DeployGrids::SetGridStatus(int32_t r, int32_t c, bool use) {
  // A position without a cell is silently ignored.
  if (DeployGrid* g = GetGrid(r, c)) g->use = use;
}

// Searches from the last row to the first, and from column 0 within a row; null means that no
// unused cell is left.
DeployGrid* DeployGrids::FindEmptyGrid() const {
  for (int32_t r = row - 1; r >= 0; --r)
    for (int32_t c = 0; c < column; ++c)
      if (DeployGrid* g = GetGrid(r, c); g && !g->use) return g;
  return nullptr;
}

bool DeployGrids::GetGridPos(int32_t& r, int32_t& c, const Vector3& pos) const {
  const Vector3 d = pos - transform().position();
  // Integer sizes of 0 would divide by zero: no cell.
  if (gridWidth == 0 || gridHeight == 0) {
    r = c = -1;
    return false;
  }
  const auto w = static_cast<float>(gridWidth), h = static_cast<float>(gridHeight);
  c = CellIndex((d.x + w * 0.5f) / w);
  r = CellIndex((d.z + h * 0.5f) / h);
  // r and c are written even when the result is false, so they may hold indices outside the grid.
  return IsValid(r, c);
}

DeployGrid* DeployGrids::GetGridByPos(const Vector3& pos) const {
  int32_t r = 0, c = 0;
  return GetGridPos(r, c, pos) ? GetGrid(r, c) : nullptr;
}
