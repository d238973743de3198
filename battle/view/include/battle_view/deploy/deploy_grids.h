#pragma once
// Deployment grids: before a battle each side's groups stand on a grid of cells laid on the
// ground (rows along z, columns along x), occupying rectangles of cells. A cell is free,
// occupied (a placed group) or reserved (a drag preview); both block the rectangle test.
// RpgGridGroupCreator builds the two facing grids of a battle scene; DeployGrids is a simpler
// stand-alone grid. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math/vector3.h"
#include "engine/ref.h"
#include "engine/render.h"

namespace engine {
class SceneObject;
}
namespace Tolvane {
class FogWithHole;
}

class RpgArmyGroup;

// A rectangle of cells: its lowest row and column (the origin) and its size.
struct AreaRect {
  int32_t row = 0;
  int32_t column = 0;
  int32_t rowNum = 0;
  int32_t columnNum = 0;
};

class RpgDeployGrid : public engine::Component {
  ENGINE_COMPONENT(RpgDeployGrid, "RpgDeployGrid", engine::Component)

 public:
  RpgDeployGrid() = default;
  int32_t index = 0;
  int32_t row = 0;
  int32_t column = 0;
  bool m_IsUse = false;
  bool m_IsTempUse = false;
  float distance = 0;

  void SetUse(bool use) { m_IsUse = use; }
  void SetTempUse(bool use) { m_IsTempUse = use; }
  bool IsUse() const { return m_IsUse || m_IsTempUse; }
  void Show();
  void Hide();

  static void Describe(engine::TypeBuilder<RpgDeployGrid>& t);
};

using GridList = std::vector<engine::Ref<RpgDeployGrid>>;

class RpgDeploySelectGrid : public engine::Component {
  ENGINE_COMPONENT(RpgDeploySelectGrid, "RpgDeploySelectGrid", engine::Component)

 public:
  RpgDeploySelectGrid() = default;
  int32_t row = 0;
  int32_t column = 0;
  engine::Ref<engine::Renderer> render;
  engine::MaterialPropertyBlock prop;
  bool propReady = false;

  void InitProp();
  void SetValid(bool isValid);
  static int32_t IsValidId();

  static void Describe(engine::TypeBuilder<RpgDeploySelectGrid>& t);
};

class RpgDeployGridGroup : public engine::Component {
  ENGINE_COMPONENT(RpgDeployGridGroup, "RpgDeployGridGroup", engine::Component)

 public:
  RpgDeployGridGroup() = default;

  // Row-major: grids[row * totalColumn + column], sized by Create.
  std::vector<engine::Ref<RpgDeployGrid>> grids;
  int32_t gridsRows = 0, gridsColumns = 0;  // the counts grids was built with
  float gridWidth = 2.5f;
  float gridHeight = 2;
  int32_t totalRow = 12;
  int32_t totalColumn = 20;
  engine::Ref<engine::SceneObject> gridPrefab;
  engine::Ref<engine::SceneObject> selectedPrefab;
  GridList m_FindPath;  // the nearest-area search's scratch list

  // The grids of the scene objects tagged "PlayerGrids" and "EnemyGrids" (cached until destroyed).
  static RpgDeployGridGroup* PlayerInstance();
  static RpgDeployGridGroup* EnemyInstance();

  void Create();
  // Column first.
  engine::Vector3 GetPos(int32_t column, int32_t row) const;
  RpgDeployGrid* Grid(int32_t row, int32_t column) const;

  virtual std::unique_ptr<GridList> FindEmptyArea(int32_t rowNum, int32_t columnNum);
  virtual bool FindEmptyArea(int32_t row, int32_t column, int32_t rowNum, int32_t columnNum, GridList& area);
  virtual std::unique_ptr<GridList> FindSpecialGrid(int32_t row, int32_t column, int32_t rowNum, int32_t columnNum);
  virtual void GetArea(int32_t row, int32_t column, int32_t rowNum, int32_t columnNum, GridList& area);
  virtual GridList CreateNewArea(int32_t row, int32_t column);
  virtual std::unique_ptr<GridList> FindEmptyAreaFromCenter(int32_t rowNum, int32_t columnNum);
  void FindNearestEmptyArea(const AreaRect& rect, GridList& area);
  // The rectangle lies inside the built grid and is free (no list).
  bool Fits(int32_t row, int32_t column, int32_t rowNum, int32_t columnNum) const;
  void SetGridsStatus(bool use);
  void Clear();

  // The cell under a world position by nearest centre along each axis (may lie outside).
  void NearestCell(const engine::Vector3& pos, int32_t& row, int32_t& column) const;

  static void Describe(engine::TypeBuilder<RpgDeployGridGroup>& t);

 protected:
  void OnDestroyed() override;
  engine::SceneObject* MakeCell(int32_t row, int32_t column, int32_t index);
};

// The defending side's grid: row 0 is its front row.
class RpgDeployDefenderGridGroup final : public RpgDeployGridGroup {
  ENGINE_COMPONENT(RpgDeployDefenderGridGroup, "RpgDeployDefenderGridGroup", RpgDeployGridGroup)

 public:
  RpgDeployDefenderGridGroup() = default;
  using RpgDeployGridGroup::FindEmptyArea;
  std::unique_ptr<GridList> FindEmptyArea(int32_t rowNum, int32_t columnNum) override;
};

// A place a vehicle group stands on; free while its highlight is shown.
class VehiclesPlatform : public engine::Component {
  ENGINE_COMPONENT(VehiclesPlatform, "VehiclesPlatform", engine::Component)

 public:
  VehiclesPlatform() = default;
  engine::Ref<engine::SceneObject> effect;
  void ShowEffect(bool show);
  bool IsFree() const;

  static void Describe(engine::TypeBuilder<VehiclesPlatform>& t);
};

class RpgGridGroupCreator : public engine::Component {
  ENGINE_COMPONENT(RpgGridGroupCreator, "RpgGridGroupCreator", engine::Component)

 public:
  RpgGridGroupCreator() = default;
  float gridWidth = 2.5f;
  float gridHeight = 2;
  int32_t totalRow = 12;
  int32_t totalColumn = 20;
  int32_t emptyRow = 3;
  engine::Ref<RpgDeployGridGroup> playerGroup;
  engine::Ref<RpgDeployGridGroup> enemyGroup;
  engine::Ref<engine::SceneObject> wallObject;
  engine::Ref<engine::SceneObject> DeployFog;
  bool autoCreate = false;
  engine::Vector3 origionPlayerPos;
  engine::Vector3 origionEnemyPos;
  std::vector<engine::Ref<VehiclesPlatform>> vehiclesRoot;

  // The first creator of the scene (null when none).
  static RpgGridGroupCreator* Find();

  void Create();
  void Clear();
  VehiclesPlatform* GetEmptyPlatform() const;
  void ShowVehicles(bool show);
  int32_t GetVehiclesRootIndex(const VehiclesPlatform* root) const;
  void SetFogHoleSize(float innerRadius, float fadeLength);

  static void Describe(engine::TypeBuilder<RpgGridGroupCreator>& t);

 protected:
  void OnCreated() override;
};

class DeployGrid : public engine::Component {
  ENGINE_COMPONENT(DeployGrid, "DeployGrid", engine::Component)

 public:
  DeployGrid() = default;
  int32_t row = 0;
  int32_t column = 0;
  bool use = false;

  static void Describe(engine::TypeBuilder<DeployGrid>& t);
};

class DeployGrids : public engine::Component {
  ENGINE_COMPONENT(DeployGrids, "DeployGrids", engine::Component)

 public:
  DeployGrids() = default;
  std::vector<engine::Ref<DeployGrid>> m_Grids;  // row-major, row × column
  engine::Ref<engine::SceneObject> gridObj;
  int32_t gridWidth = 10;
  int32_t gridHeight = 5;
  int32_t row = 5;
  int32_t column = 6;

  void Init(int32_t row, int32_t column);
  DeployGrid* GetGrid(int32_t row, int32_t column) const;
  bool IsValid(int32_t row, int32_t column) const;
  // Row first.
  engine::Vector3 GetPos(int32_t row, int32_t column) const;
  engine::Vector3 GetCenterPos() const;
  void SetGridStatus(int32_t row, int32_t column, bool use);
  DeployGrid* FindEmptyGrid() const;
  DeployGrid* GetGridByPos(const engine::Vector3& pos) const;
  bool GetGridPos(int32_t& row, int32_t& column, const engine::Vector3& pos) const;

  static void Describe(engine::TypeBuilder<DeployGrids>& t);

 protected:
  void OnStarted() override { Init(row, column); }

 private:
  int32_t builtRows_ = 0, builtColumns_ = 0;
};

// The registration of the deployment component types.
namespace engine {
class TypeRegistry;
}
void RegisterDeployTypes(engine::TypeRegistry& registry);
