/*
 * Loads a map's lands and obstacles into the kingdommap library and answers which area a point
 * lies in. Init must run first: the library tests the geometry, while the map data kept here turns
 * its land indices into area ids.
 */
#include "world/area_mesh_test.h"

#include "core/world_owned.h"
#include "platform_kingdommap/kingdommap.h"

namespace Tolvane {

namespace {
struct AreaMeshState {
  std::shared_ptr<MapMeshSo> data;
};
AreaMeshState* State() { return TryCurrentOrWorld<AreaMeshState>(); }
}  // namespace

void AreaMeshTest::Init(std::shared_ptr<MapMeshSo> data) {
  if (AreaMeshState* s = State()) s->data = data;
  // Clearing precedes the null check, so null data still drops the earlier map.
  CSclear();
  if (!data) return;
  for (const MapMeshSo::KMPLand& land : data->Lands) {
    CSaddland(land.vertices.data(), static_cast<int32_t>(land.vertices.size()));
    for (const MapMeshSo::KMPObstacle& o : land.obstacles)
      CSaddland_obstacle(land.id, o.vertices.data(), static_cast<int32_t>(o.vertices.size()));
  }
}

const MapMeshSo* AreaMeshTest::Data() {
  AreaMeshState* s = State();
  return s ? s->data.get() : nullptr;
}

bool AreaMeshTest::IsBlock(float x, float y) { return CStest(x, y) == 1; }

int32_t AreaMeshTest::CheckInArea(float x, float y) {
  const MapMeshSo* d = Data();
  if (!d) return -1;
  const int32_t i = CSInAnyMesh(x, y);
  // The index is used on Lands, which relies on lands being added in list order.
  if (i < 0 || static_cast<size_t>(i) >= d->Lands.size()) return -1;
  return d->Lands[static_cast<size_t>(i)].areaId;
}

bool AreaMeshTest::CheckInArea(int32_t areaId, float x, float y) {
  const MapMeshSo* d = Data();
  if (!d) return false;
  // Several lands may share an area id, so the search goes on past a land that misses.
  for (size_t i = 0; i < d->Lands.size(); ++i)
    if (d->Lands[i].areaId == areaId && CSInMesh(static_cast<int32_t>(i), x, y) == 1) return true;
  return false;
}

bool AreaMeshTest::IsSameArea(float x1, float y1, float x2, float y2) {
  const int32_t a = CheckInArea(x1, y1);
  // A first point outside every land matches nothing, not even itself.
  if (a < 0) return false;
  return CheckInArea(a, x2, y2);
}

}  // namespace Tolvane
