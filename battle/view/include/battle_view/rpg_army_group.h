#pragma once
// An army group on a deployment grid: one hero or a squad of one army type, standing on a
// footprint of cells before a stage or arena battle. It loads its models from the unit tables,
// places them in formation, marks its cells, and at the start hands its models and units to
// the battle. The player's groups are selected by a tap and dragged to other cells; groups in
// the way are pushed to the nearest free place while the drag goes on and settle at the drop.
// Vehicle groups stand on vehicle platforms instead of cells. The scripts follow through
// "BattleFacade" notifications. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle_view/deploy/deploy_grids.h"
#include "core/delegate.h"
#include "engine/component.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/ref.h"
#include "engine/value.h"

namespace engine {
class BoxCollider;
class Collider;
class SceneObject;
}  // namespace engine
namespace gestures {
class DragRecognizer;
class TapRecognizer;
struct Gesture;
}  // namespace gestures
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
}
class BattleCameraController;
struct DeployClassState;

class RpgArmyGroup : public engine::Component {
  ENGINE_COMPONENT(RpgArmyGroup, "RpgArmyGroup", engine::Component)

 public:
  RpgArmyGroup() = default;

  // Validates a drag position; given by the scripts.
  using CheckDrag = Tolvane::Delegate<bool()>;

  enum class UnitType : int32_t { Hero = 0, Army = 1, Wall = 2, StationArmy = 3, StationOrdance = 4 };
  // Gesture states as the recognisers give them.
  enum class State : int32_t { Ready = 0, Started = 1, InProgress = 2, Failed = 3, Ended = 4 };

  static constexpr float ArrowHeight = 2.0f;
  static constexpr float DragHeight = 0.2f;
  static constexpr int32_t kGroundLayer = 21;

  bool isHero = false;
  UnitType unitType = UnitType::Army;
  bool isPlayer = false;
  int32_t id = 0;
  int32_t num = 0;
  int32_t ce = 0;
  engine::Value heroVO, armyVO;
  AreaRect rect;
  AreaRect tempRect{-1, -1, 0, 0};
  // A previewed origin is shown (row -1 is also a real pointer row below the grid).
  bool hasTempRect = false;
  float width = 0, height = 0;
  float m_HalfWidth = 0, m_HalfHeight = 0;
  std::unique_ptr<GridList> m_Area;
  GridList m_TempArea;
  std::vector<engine::Ref<RpgDeploySelectGrid>> m_Selected;
  std::vector<engine::Ref<engine::SceneObject>> objs;
  std::vector<Quarrin::Unit*> units;
  engine::Ref<RpgDeployGridGroup> m_Grids;
  engine::Ref<engine::BoxCollider> boxCollider;
  engine::Ref<gestures::DragRecognizer> m_Drag;
  engine::Ref<gestures::TapRecognizer> m_Tap;
  std::shared_ptr<const Pellon::TDHero> heroConfig;
  std::shared_ptr<const Pellon::TDHeroInst> instHeroConfig;
  std::shared_ptr<const Pellon::TDHeroPro> heroProConfig;
  std::shared_ptr<const Pellon::TDArmy> armyConfig;
  std::shared_ptr<const Pellon::TDArmyInst> instConfig;
  std::shared_ptr<const Pellon::TDArmyPro> armyProConfig;
  engine::Ref<engine::SceneObject> hpBar;
  bool isRobot = false, isEnemy = false;
  int32_t index = -999, wallIndex = -999;
  bool withdraw = false;

  bool isSelect = false;
  bool m_Draging = false;
  bool m_IsValid = true;
  bool isVehicles = false;
  bool forceGrag = false;
  bool m_DrageOutVehicles = false;
  engine::Vector3 vehiclesBeginDragPos;
  engine::Ref<VehiclesPlatform> origionVehiclesRoot, vehiclesRoot;
  engine::Ref<engine::Collider> curCollider;
  engine::Ref<BattleCameraController> battleCameraController;
  CheckDrag guideDrag;
  std::function<void()> beginDragAction, resetGuide;
  std::function<void(RpgArmyGroup*)> recordChange;
  // Whether the pointer is over the UI (none: never).
  std::function<bool()> isOverUi;

  // ---- class-wide ----
  static DeployClassState& Class();
  static RpgArmyGroup* Create();
  static int32_t GetPlayerGroupNum();
  static RpgArmyGroup* GetSelectedGroup();
  static void OnSelect(RpgArmyGroup* selected);
  static engine::Vector3 GetWorldPos(engine::Vector2 screen);
  static void CalcDeployPosOnDrag(RpgArmyGroup* dragGroup);
  static void ModifyPos();
  static std::vector<RpgArmyGroup*> Registered();

  // ---- side ----
  void InitPlayerGroup();
  void InitPlaybackPlayerGroup();
  void InitEnemyGroup();
  void DisableDrag();

  // ---- loading ----
  void LoadArmy(int32_t id, int32_t num, int32_t level, bool isEnemy);
  void LoadHero(int32_t id, int32_t level, int32_t ce, engine::Value data, bool isEnemy);
  void LoadPVPArmy(int32_t id, int32_t num, int32_t level, bool isEnemy, bool isRobot);
  void LoadPVPHero(int32_t id, int32_t level, int32_t ce, engine::Value data, bool isEnemy, bool isRobot);
  void LoadStationArmy(int32_t id, int32_t num, int32_t level, bool isEnemy);
  void LoadArmy2D(int32_t id, int32_t num, int32_t level, bool isEnemy);
  void LoadHero2D(int32_t id, int32_t level, int32_t ce, engine::Value data, bool isEnemy);
  // Places `num` copies of a model template in the group's formation (the loaders' model step;
  // offsets: one (x, z) per soldier, missing pairs at (0, 0)).
  void PlaceSoldiers(const engine::SceneObject& tmpl, const std::vector<std::array<float, 2>>& offsets, float scale);
  void PlaceHero(const engine::SceneObject& tmpl, float scale);
  // The pointer collider covers the footprint from the origin cell's centre.
  void FitCollider();

  // ---- placement ----
  void SetPos(int32_t row, int32_t column);
  void SetPos2D(int32_t row, int32_t column);
  void Init(std::unique_ptr<GridList> area);
  void CreateSelectGrids(int32_t rowNum, int32_t colNum);
  void ShowGrids();
  void HideGrids();
  void SetAreaUse(bool use);
  void SetTempAreaUse(bool use);
  void SetTempPos();
  void BeginBattle();
  void Withdraw();
  engine::Vector3 GetCenter() const;
  float GetWordSpeed() const;

  // ---- selection and dragging ----
  void SetSelect(bool selected);
  void OnTap(const gestures::Gesture& g);
  void OnDrag(const gestures::Gesture& g);
  void VehiclesDrag(const gestures::Gesture& g);
  void BeginDrag();
  void CalcDrag(engine::Vector3 position);
  void EndDrag();
  void BeginDragOut();
  bool checkValid(int32_t row, int32_t column);
  void SetVehiclesRoot(VehiclesPlatform* root, RpgGridGroupCreator* creator);
  int32_t GetVehiclesRootIndex() const;
  void PutToVehiclesRoot(VehiclesPlatform* root);
  void EndVehiclesDrag();
  void CalcArrowLine();
  void ShowAllMarkers(bool valid);

  static void Describe(engine::TypeBuilder<RpgArmyGroup>& t);

 protected:
  void OnStep() override;
  void OnDestroyed() override;
  void OnContactBegin(engine::Collider& other) override;
  void OnContactEnd(engine::Collider& other) override;

 private:
  bool OverUi() const { return isOverUi && isOverUi(); }
  bool StartedOnSelf(const gestures::Gesture& g) const;
  // The origin under the pointer: (hit x - half width, y, hit z - half depth).
  engine::Vector3 PointerOrigin(engine::Vector2 screen, float y) const;
  void ShowArrow(bool show);
  void DrawArrow(engine::Vector3 p0, engine::Vector3 p1, engine::Vector3 p2);
  void UpdateArrow();
  void SetCameraDragging(bool on);
  BattleCameraController* FindCamera();
  void Notify(const std::string& name);
  void Notify(const std::string& name, RpgArmyGroup* body);
  void MakeMarker(int32_t row, int32_t column, float y);
  void LoadRowsArmy(int32_t id, bool isEnemy);
  void LoadArmyWith(int32_t id, int32_t num, int32_t level, bool instanceRows, bool secondModel);
  void LoadHeroWith(int32_t id, int32_t level, int32_t ce, engine::Value data, bool instanceRows, bool secondModel,
                    bool tempRectFirst);
  bool LoadRowsHero(int32_t id, bool isEnemy);
  const engine::SceneObject* LoadTemplate(const std::string& abName, const std::string& asset);
  bool Mirrored() const;
  void ListenDrag(bool on);
  uint64_t m_DragListener = 0, m_TapListener = 0;
  int32_t m_Level = 0;
};
