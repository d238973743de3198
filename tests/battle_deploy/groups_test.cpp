/*
 * Checks army groups on the deployment grids, from the placing of their models to dragging them
 * with scripted touches. The first tests place soldiers, heroes and markers directly and compare
 * world positions. The drag tests send touches through a camera and the gesture recognisers, then
 * check three things together: the groups' rectangles, the cells in use and the notifications
 * sent. The last ones cover siege groups, which stand on two grids and hand their models over when
 * the battle starts. The side, the arrow and the player group are class-wide state of
 * RpgArmyGroup, so tests set what they need before they place groups.
 */
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "battle_view/deploy/deploy_figures.h"
#include "battle_view/deploy/seige_army_group.h"
#include "battle_view/units/army_unit.h"
#include "deploy_fixture.h"
#include "engine/camera.h"
#include "engine/line_renderer.h"
#include "engine/physics.h"
#include "engine/world.h"
#include "platform_gestures/gestures.h"
#include "tables/table_set.h"

namespace deploy_test {
namespace {

using engine::SceneObject;
using engine::Vector2;
using engine::Vector3;

// The soldier template has a child so that the tests can see whether settings reach the whole
// model. The table set is left without rows, which the loader test relies on.
class GroupsTest : public DeployFixture {
 protected:
  void SetUp() override {
    DeployFixture::SetUp();
    model = &SceneObject::Create("soldier");
    SceneObject::Create("weapon").transform().SetParent(&model->transform());
    model->SetActive(false);
  }
  static Vector3 Pos(const engine::Ref<SceneObject>& o) { return o->transform().position(); }
  static float Yaw(const engine::Ref<SceneObject>& o) { return o->transform().eulerAngles().y; }
  Pellon::ScopedTableSet tables_;
  SceneObject* model = nullptr;
};

// Offsets count from the group's origin cell. A mirrored formation keeps x but counts z from the
// far edge and turns the models by 180 degrees.
TEST_F(GroupsTest, SoldiersStandInFormationPlainAndMirrored) {
  const std::vector<std::array<float, 2>> offsets{{0.5f, 0.5f}, {1.5f, 0.5f}, {1, 1.5f}};
  struct Case {
    const char* what;
    bool attacker;  // PlayerIsAttacker
    bool player;    // a player group (collider, parented models) or an enemy one
  } cases[] = {{"player attacking", true, true}, {"player defending", false, true}, {"enemy", true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RpgArmyGroup::Class().PlayerIsAttacker = c.attacker;
    RpgArmyGroup& g = *RpgArmyGroup::Create();
    if (c.player) {
      g.InitPlayerGroup();
    } else {
      g.InitEnemyGroup();
      g.isEnemy = true;
    }
    g.m_Grids = grid;  // this test's only grid serves both sides
    g.rect = {1, 2, 2, 2};
    g.num = 3;
    // SetPos takes the row first, so row 1, column 2 is x = 2 * 2.5 and z = 1 * 2.
    g.SetPos(1, 2);  // (5, 0, 2)
    g.PlaceSoldiers(*model, offsets, 1.5f);
    ASSERT_EQ(g.objs.size(), 3u);
    // Only a player group that attacks stands plain; a defending player and the enemy are both
    // mirrored.
    const bool mirrored = !c.attacker || !c.player;
    for (size_t i = 0; i < 3; ++i) {
      // Mirrored z is the origin less one cell depth (2), plus the footprint's depth (4), less the
      // offset. The first soldier stands at 2 - 2 + 4 - 0.5 = 3.5, against 2.5 when plain.
      const Vector3 want = mirrored ? Vector3(5 + offsets[i][0], 0, 2 - 2 + 4 - offsets[i][1])
                                    : Vector3(5 + offsets[i][0], 0, 2 + offsets[i][1]);
      EXPECT_EQ(Pos(g.objs[i]), want) << i;
      EXPECT_NEAR(Yaw(g.objs[i]), mirrored ? 180 : 0, 1e-3);
      // Enemy models have no parent, so moving the group's own transform would not carry them
      // along.
      EXPECT_EQ(g.objs[i]->transform().parent(), c.player ? &g.transform() : nullptr);
      EXPECT_EQ(g.objs[i]->layer(), 21);
      // The layer must reach the model's children too, not just its root.
      EXPECT_EQ(g.objs[i]->transform().child(0)->owner().layer(), 21);
      EXPECT_NE(g.objs[i]->GetComponent<ArmyDeployIdle>(), nullptr);
      EXPECT_EQ(g.objs[i]->transform().localScale(), Vector3(1.5f, 1.5f, 1.5f));
    }
    EXPECT_EQ(g.width, 5);
    EXPECT_EQ(g.height, 4);
    if (c.player) {
      EXPECT_EQ(g.boxCollider->size, Vector3(5, 1, 4));
      // The group's position is the centre of its origin cell, so the collider is shifted by half
      // the footprint less half a cell: 2.5 - 1.25 and 2 - 1.
      EXPECT_EQ(g.boxCollider->center, Vector3(1.25f, 0, 1));
    }
    // The group is centred on its models.
    EXPECT_NEAR(g.GetCenter().x, 6, 1e-4);
    // Destroyed at once so that the next case starts without this group.
    engine::DestroyNow(g.owner());
  }
}

TEST_F(GroupsTest, MissingFormationPairsStandAtTheOriginLoggedOnce) {
  RpgArmyGroup& g = *RpgArmyGroup::Create();
  g.InitPlayerGroup();
  // Three soldiers but a single offset pair, so the second and third have no place of their own.
  g.rect = {0, 0, 1, 1};
  g.num = 3;
  g.PlaceSoldiers(*model, {{1, 1}}, 1);
  g.PlaceSoldiers(*model, {{1, 1}}, 1);
  // A second placing adds to the models already there, 3 + 3; it does not replace them.
  ASSERT_EQ(g.objs.size(), 6u);
  EXPECT_EQ(Pos(g.objs[1]), Vector3(0, 0, 0));
  EXPECT_EQ(Pos(g.objs[2]), Vector3(0, 0, 0));
  int lines = 0;
  for (const auto& t : console().Texts(engine::Channel::Warning)) lines += t.find("formation group") != std::string::npos;
  // Four soldiers lacked a pair over the two calls, yet the warning appears once.
  EXPECT_EQ(lines, 1);
  // A group without models or units centres on its own position.
  RpgArmyGroup& empty = *RpgArmyGroup::Create();
  empty.transform().SetPosition({3, 0, 4});
  EXPECT_EQ(empty.GetCenter(), Vector3(3, 0, 4));
}

TEST_F(GroupsTest, AHeroStandsOnTheCentreOfItsFootprint) {
  RpgArmyGroup& g = *RpgArmyGroup::Create();
  g.InitPlayerGroup();
  g.rect = {0, 0, 2, 3};
  g.SetPos(0, 0);
  g.PlaceHero(*model, 1);
  // Three columns of 2.5 are 7.5 wide, half of which is 3.75. The hero then stands half a cell
  // less from the origin cell's centre, at (3.75 - 1.25, 0, 2 - 1).
  EXPECT_EQ(g.m_HalfWidth, 3.75f);
  EXPECT_EQ(g.m_HalfHeight, 2);
  ASSERT_EQ(g.objs.size(), 1u);
  EXPECT_EQ(Pos(g.objs[0]), Vector3(2.5f, 0, 1));
  // Unlike soldiers, a hero gets no idle component.
  EXPECT_EQ(g.objs[0]->GetComponent<ArmyDeployIdle>(), nullptr);
}

// No table has been parsed, so each loader finds no row. It must still set the name and flags,
// create no model, and leave the speed at 0.
TEST_F(GroupsTest, LoadersNameTheGroupAndStopWithoutRows) {
  RpgArmyGroup& a = *RpgArmyGroup::Create();
  a.LoadArmy(1203, 5, 1, false);
  EXPECT_EQ(a.owner().name(), "RpgArmyGroup army 1203");
  EXPECT_TRUE(a.objs.empty());
  EXPECT_EQ(a.unitType, RpgArmyGroup::UnitType::Army);
  EXPECT_EQ(a.GetWordSpeed(), 0);
  RpgArmyGroup& h = *RpgArmyGroup::Create();
  h.LoadHero(7, 1, 900, engine::Value(3), true);
  EXPECT_EQ(h.owner().name(), "RpgArmyGroup hero 7");
  EXPECT_TRUE(h.isHero);
  EXPECT_EQ(h.num, 1);
  EXPECT_EQ(h.ce, 900);
  EXPECT_EQ(h.GetWordSpeed(), 0);
  RpgArmyGroup& p = *RpgArmyGroup::Create();
  // The last two arguments are the enemy and robot flags; the hero call below swaps them to tell
  // the two apart.
  p.LoadPVPArmy(9, 4, 1, true, false);
  EXPECT_EQ(p.owner().name(), "RpgArmyGroup army 9");
  EXPECT_TRUE(p.isEnemy);
  EXPECT_FALSE(p.isRobot);
  RpgArmyGroup& q = *RpgArmyGroup::Create();
  q.LoadPVPHero(8, 1, 10, engine::Value(), false, true);
  EXPECT_EQ(q.owner().name(), "RpgArmyGroup hero 8");
  EXPECT_TRUE(q.isRobot);
}

TEST_F(GroupsTest, MarkersStandOnTheGroundOrJustAboveForAPreview) {
  RpgArmyGroup& g = PlaceGroup(1, 2, 2, 3, 4);
  ASSERT_EQ(g.m_Selected.size(), 4u);
  // Markers are in row-major order and count from the group's own origin, so the last of a 2 x 2
  // group is (1, 1) wherever the group stands.
  EXPECT_EQ(g.m_Selected[3]->row, 1);
  EXPECT_EQ(g.m_Selected[3]->column, 1);
  EXPECT_EQ(g.m_Selected[3]->transform().localPosition(), Vector3(2.5f, 0, 2));
  // Origin (3, 4) plus (1, 1): the far corner of the footprint is taken as well.
  EXPECT_TRUE(grid->Grid(4, 5)->m_IsUse);

  RpgArmyGroup& p = *RpgArmyGroup::Create();
  p.InitPlayerGroup();
  // A preview has markers but holds no cells, and it starts as invalid.
  p.CreateSelectGrids(2, 3);
  ASSERT_EQ(p.m_Selected.size(), 6u);
  EXPECT_EQ(p.m_Selected[5]->row, 1);
  EXPECT_EQ(p.m_Selected[5]->column, 2);
  EXPECT_EQ(p.m_Selected[5]->transform().localPosition(), Vector3(5, 0.13f, 2));
  EXPECT_FALSE(p.m_IsValid);
  engine::MaterialPropertyBlock b;
  p.m_Selected[0]->render->GetPropertyBlock(b);
  // The default of -1 tells a property that was never written from one written as 0.
  EXPECT_EQ(b.GetFloat(RpgDeploySelectGrid::IsValidId(), -1), 0);
  // Only the group's own cells were taken.
  int used = 0;
  for (auto& c : grid->grids) used += c->IsUse();
  EXPECT_EQ(used, 4);
}

TEST_F(GroupsTest, ThePlayerGroupCountLeavesOutWithdrawnAndDestroyedGroups) {
  RpgArmyGroup& a = PlaceGroup(1, 1, 1, 0, 0);
  RpgArmyGroup& b = PlaceGroup(2, 1, 1, 0, 1);
  PlaceGroup(3, 1, 1, 0, 2);
  EXPECT_EQ(RpgArmyGroup::GetPlayerGroupNum(), 3);
  b.Withdraw();
  // The count drops in the same frame as the withdrawal and must not drop again a step later.
  EXPECT_EQ(RpgArmyGroup::GetPlayerGroupNum(), 2);
  EXPECT_FALSE(grid->Grid(0, 1)->IsUse());
  Step();
  EXPECT_EQ(RpgArmyGroup::GetPlayerGroupNum(), 2);
  for (RpgArmyGroup* g : RpgArmyGroup::Registered()) engine::DestroyNow(g->owner());
  EXPECT_EQ(RpgArmyGroup::GetPlayerGroupNum(), 0);
  // The class-wide pointer must not be left pointing at a destroyed group.
  EXPECT_EQ(RpgArmyGroup::Class().playerGroup, nullptr);
  (void)a;
}

// Three groups on the player grid, a camera looking straight down and the ground on layer 21;
// drags go through the gesture recognisers from scripted touches.
class DragTest : public DeployFixture {
 protected:
  void SetUp() override {
    DeployFixture::SetUp();
    auto& camObj = SceneObject::Create("Camera");
    camObj.SetTag("MainCamera");
    cam = &camObj.AddComponent<engine::Camera>();
    // Height 80 above (20, 10), looking straight down, so screen positions map onto the ground
    // plane without slant.
    camObj.transform().SetPosition({20, 80, 10});
    camObj.transform().SetEulerAngles({90, 0, 0});
    SceneObject::Create("Raycaster").AddComponent<gestures::ScreenRaycaster>();
    auto& ground = SceneObject::Create("Ground");
    ground.SetLayer(21);
    auto& box = ground.AddComponent<engine::BoxCollider>();
    // One thick and centred at -0.5, so its top is at height 0, where the cells lie.
    box.center = {20, -0.5f, 10};
    box.size = {200, 1, 200};
    auto& arrow = SceneObject::Create("deployarrow");
    arrow.SetActive(false);
    // The arrow and its line are shared by all groups, so they are set before any drag starts.
    RpgArmyGroup::Class().DeployArrow = &arrow;
    RpgArmyGroup::Class().arrowLine = &arrow.AddComponent<engine::LineRenderer>();
  }
  Vector2 Screen(Vector3 world) const {
    const Vector3 s = cam->WorldToScreen(world);
    return {s.x, s.y};
  }
  // The pointer that puts a group of `rows` x `columns` on origin cell (row, column): inside
  // its footprint, a little past the centre.
  Vector2 Over(int32_t row, int32_t column, int32_t rows, int32_t columns) const {
    // Measured from the origin cell's centre: for 2 x 2 this is (1.25, 0, 1). The extra 0.3 keeps
    // the pointer off the exact middle, where rounding could pick either cell.
    const Vector3 centre(1.25f * static_cast<float>(columns) - 1.25f, 0, 1.0f * static_cast<float>(rows) - 1);
    return Screen(grid->GetPos(column, row) + centre + Vector3(0.3f, 0, 0.3f));
  }
  // Taps the group at its origin, then drags it over the given origins and lifts.
  void TapAndDrag(RpgArmyGroup& g, std::vector<std::array<int32_t, 2>> path, bool tap = true) {
    // Each touch event gets a frame of its own, so the recognisers see press, move and lift one
    // after another. Pass false for tap when the group is still selected from an earlier drag.
    engine::testing::InputScript in(world());
    const Vector2 start = Over(g.rect.row, g.rect.column, g.rect.rowNum, g.rect.columnNum);
    uint64_t f = 1;
    if (tap) {
      in.After(f++).TouchDown(0, start);
      in.After(f++).TouchUp(0);
      // Leaves idle frames between the tap's lift and the press that starts the drag.
      f += 2;
    }
    in.After(f++).TouchDown(0, start);
    // A short move on the screen comes first, ahead of the path's origins.
    in.After(f++).TouchMove(0, start + Vector2(8, 0));
    for (const auto& p : path) in.After(f++).TouchMove(0, Over(p[0], p[1], g.rect.rowNum, g.rect.columnNum));
    in.After(f++).TouchUp(0);
    // Steps past the last event, so the drop has been handled before anything is checked.
    Step(static_cast<int>(f) + 2);
    ASSERT_TRUE(in.finished());
  }
  // One character for each cell, row 0 first, with a slash after each row; a mismatch then shows
  // the whole layout.
  std::string Used() const {
    std::string s;
    for (int32_t r = 0; r < grid->totalRow; ++r) {
      for (int32_t c = 0; c < grid->totalColumn; ++c) s += grid->Grid(r, c)->IsUse() ? '#' : '.';
      s += '/';
    }
    return s;
  }
  // Selection notices are left out, so the tests pin just what moves and drops send.
  std::vector<std::string> Moves() const {
    std::vector<std::string> out;
    for (const auto& n : notices)
      if (n != "OnArmyGroupSelect:true") out.push_back(n);
    return out;
  }
  void Resize(int32_t rows, int32_t columns) {
    // The old cells are cleared before the counts change. Call this before placing groups, because
    // it rebuilds the cells that they would hold.
    grid->Clear();
    grid->totalRow = rows;
    grid->totalColumn = columns;
    grid->Create();
  }
  engine::Camera* cam = nullptr;
};

// On 4 x 8 cells, A lands on B's origin (0, 4). For B, origins (0, 2), (0, 6) and (2, 4) are
// equally near, and the first in row-major order wins, so B ends at column 2.
TEST_F(DragTest, AGroupDraggedOntoAnotherPushesItAsideAndBackAgain) {
  Resize(4, 8);
  RpgArmyGroup& a = PlaceGroup(1, 2, 2, 0, 0);
  RpgArmyGroup& b = PlaceGroup(2, 2, 2, 0, 4);
  RpgArmyGroup& c = PlaceGroup(3, 2, 2, 2, 0);
  // Over B: B goes to the nearest free origin (A's old cells are free by then).
  TapAndDrag(a, {{0, 3}, {0, 4}});
  ASSERT_FALSE(notices.empty());
  EXPECT_EQ(notices.front(), "OnArmyGroupSelect:true");
  EXPECT_EQ(Moves(), (std::vector<std::string>{"PresetGroupPosChange:1", "PresetGroupPosChange:2", "ArenaDragWithDrawAll"}));
  EXPECT_EQ(a.rect.row, 0);
  EXPECT_EQ(a.rect.column, 4);
  EXPECT_EQ(b.rect.column, 2);
  EXPECT_EQ(b.transform().position(), grid->GetPos(2, 0));
  EXPECT_EQ(Used(), "..####../..####../##....../##....../");
  // The preview rectangle is gone after the drop; the real one has taken over.
  EXPECT_FALSE(a.hasTempRect);
  // Over C and away again before the drop: C comes back to its own origin.
  notices.clear();
  TapAndDrag(a, {{2, 0}, {0, 6}}, false);
  EXPECT_EQ(c.rect.row, 2);
  EXPECT_EQ(c.rect.column, 0);
  EXPECT_EQ(c.transform().position(), grid->GetPos(0, 2));
  // C was pushed and came back, so no change is announced for it.
  EXPECT_EQ(Moves(), (std::vector<std::string>{"PresetGroupPosChange:1", "ArenaDragWithDrawAll"}));
  EXPECT_EQ(Used(), "..##..##/..##..##/##....../##....../");
}

// A, two cells tall and one wide, drops on column 1 of a 2 x 3 grid. Columns 0 and 2 stay free but
// don't touch, so B's 2 x 2 footprint fits nowhere.
TEST_F(DragTest, APushedGroupWithoutRoomHidesAndIsWithdrawnAtTheDrop) {
  Resize(2, 3);
  RpgArmyGroup& a = PlaceGroup(1, 2, 1, 0, 0);
  RpgArmyGroup& b = PlaceGroup(2, 2, 2, 0, 1);
  TapAndDrag(a, {{0, 1}});
  // B is hidden but not destroyed, so it can still be looked at here.
  EXPECT_FALSE(b.owner().active());
  EXPECT_EQ(Moves(), (std::vector<std::string>{"PresetGroupPosChange:1", "WithdrawArmyGroup:2", "ArenaDragWithDrawAll"}));
  // Only the shown group holds cells.
  EXPECT_EQ(Used(), ".#./.#./");
}

TEST_F(DragTest, DroppingOnTheSameOriginMovesNothing) {
  RpgArmyGroup& a = PlaceGroup(1, 2, 2, 4, 4);
  PlaceGroup(2, 2, 2, 4, 8);
  const std::string before = Used();
  TapAndDrag(a, {{4, 5}, {4, 4}});
  // The end of the drag is still announced, though no position change is.
  EXPECT_EQ(Moves(), (std::vector<std::string>{"ArenaDragWithDrawAll"}));
  EXPECT_EQ(Used(), before);
}

TEST_F(DragTest, ARefusedTutorialDropSendsNothingAndResetsTheGuide) {
  RpgArmyGroup& a = PlaceGroup(1, 2, 2, 4, 4);
  int resets = 0;
  // The guide's check refuses the drop, whatever cell it is on.
  a.guideDrag = [] { return false; };
  a.resetGuide = [&] { ++resets; };
  const std::string before = Used();
  TapAndDrag(a, {{4, 7}, {6, 9}});
  EXPECT_EQ(resets, 1);
  // A refused drop doesn't even send the end-of-drag notice.
  EXPECT_EQ(Moves(), std::vector<std::string>{});
  EXPECT_EQ(a.transform().position(), grid->GetPos(4, 4));
  EXPECT_EQ(Used(), before);  // its own cells are its again
  EXPECT_FALSE(RpgArmyGroup::Class().DeployArrow->active());
  engine::MaterialPropertyBlock b;
  a.m_Selected[0]->render->GetPropertyBlock(b);
  // The markers show as valid again, because the group is back on its own cells.
  EXPECT_EQ(b.GetFloat(RpgDeploySelectGrid::IsValidId(), -1), 1);
}

TEST_F(DragTest, TheArrowHas51PointsAndHidesNearTheStart) {
  RpgArmyGroup& a = PlaceGroup(1, 2, 2, 4, 4);
  SceneObject& arrow = *RpgArmyGroup::Class().DeployArrow;
  // Scripted by hand, because the arrow has to be looked at in the middle of a drag.
  engine::testing::InputScript in(world());
  const Vector2 start = Over(4, 4, 2, 2);
  in.After(1).TouchDown(0, start);
  in.After(2).TouchUp(0);
  in.After(5).TouchDown(0, start);
  in.After(6).TouchMove(0, start + Vector2(8, 0));
  in.After(7).TouchMove(0, start + Vector2(10, 2));
  Step(9);
  ASSERT_TRUE(a.m_Draging);
  EXPECT_FALSE(arrow.active()) << "within 1 of the start";
  // Five columns from the start, 12.5 units, is well past the distance at which the arrow shows.
  in.After(0).TouchMove(0, Over(4, 9, 2, 2));
  Step(2);
  EXPECT_TRUE(arrow.active());
  const auto& points = RpgArmyGroup::Class().arrowLine->positions();
  // 51 points make 50 segments. Both ends are at height 2, and the last one is over the group's
  // centre.
  ASSERT_EQ(points.size(), 51u);
  EXPECT_NEAR(points.front().y, 2, 1e-4);
  EXPECT_NEAR(points.back().y, 2, 1e-4);
  EXPECT_NEAR(points.back().x, a.GetCenter().x, 1e-4);
  in.After(0).TouchUp(0);
  Step(2);
  EXPECT_FALSE(arrow.active());
}

TEST_F(DragTest, APointerBelowTheGridIsARealPreviewNotNone) {
  // Row -1 is where a pointer below the grid lands; it must show as a refused preview.
  RpgArmyGroup& a = PlaceGroup(1, 2, 2, 0, 4);
  TapAndDrag(a, {{-1, 4}});
  // This WithdrawArmyGroup has no id after it: the recorder adds one only when the body holds a
  // group.
  EXPECT_EQ(Moves(), (std::vector<std::string>{"WithdrawArmyGroup", "PresetGroupPosChange:1", "ArenaDragWithDrawAll"}));
}

TEST_F(DragTest, VehiclesSwapPushAndFreeTheirPlatforms) {
  auto& holder = SceneObject::Create("Creator");
  auto& creator = holder.AddComponent<RpgGridGroupCreator>();
  std::vector<VehiclesPlatform*> p;
  for (int i = 0; i < 3; ++i) {
    auto& o = SceneObject::Create("Platform" + std::to_string(i));
    o.transform().SetPosition({30.0f + 10.0f * static_cast<float>(i), 0, 30});
    auto& v = o.AddComponent<VehiclesPlatform>();
    v.effect = &SceneObject::Create("Highlight" + std::to_string(i));
    creator.vehiclesRoot.emplace_back(&v);
    p.push_back(&v);
  }
  auto vehicle = [&](int32_t id, VehiclesPlatform* at) -> RpgArmyGroup& {
    RpgArmyGroup& g = *RpgArmyGroup::Create();
    g.InitPlayerGroup();
    g.id = id;
    g.isVehicles = true;
    // Without a platform, the group stands for one that comes straight from the army list.
    if (at) g.PutToVehiclesRoot(at);
    return g;
  };
  RpgArmyGroup& v1 = vehicle(1, p[0]);
  RpgArmyGroup& v2 = vehicle(2, p[1]);
  // The group's origin lies 3.75 and 3 before the platform, one and a half cells each way.
  EXPECT_EQ(v1.transform().position(), Vector3(30 - 3.75f, 0, 30 - 3));
  // A vehicle's column holds the index of its platform, not a grid column.
  EXPECT_EQ(v1.rect.column, 0);
  EXPECT_EQ(v2.rect.column, 1);
  EXPECT_FALSE(p[0]->IsFree());
  // From platform 0 onto occupied platform 1: the two swap.
  v1.origionVehiclesRoot = p[0];
  v1.PutToVehiclesRoot(p[1]);
  EXPECT_EQ(v1.vehiclesRoot.get(), p[1]);
  EXPECT_EQ(v2.vehiclesRoot.get(), p[0]);
  EXPECT_EQ(v2.transform().position(), Vector3(30 - 3.75f, 0, 30 - 3));
  // From platform 1 onto free platform 2: platform 1 is free again.
  v1.origionVehiclesRoot = p[1];
  v1.PutToVehiclesRoot(p[2]);
  // The platform left behind has to be released, or nothing else could be put on it.
  EXPECT_TRUE(p[1]->IsFree());
  EXPECT_FALSE(p[2]->IsFree());
  // Out of the army list onto occupied platform 2: its occupant goes to the first other one.
  RpgArmyGroup& v3 = vehicle(3, nullptr);
  v3.PutToVehiclesRoot(p[2]);
  EXPECT_EQ(v3.vehiclesRoot.get(), p[2]);
  EXPECT_EQ(v1.vehiclesRoot.get(), p[0]);
  // Withdrawing frees the platform.
  v3.Withdraw();
  EXPECT_TRUE(p[2]->IsFree());
}

}  // namespace
}  // namespace deploy_test

namespace deploy_test {
namespace {

using engine::Vector3;

// Uses a plain soldier template without children; the table set has no rows here either.
class SiegeTest : public DeployFixture {
 protected:
  void SetUp() override {
    DeployFixture::SetUp();
    model = &engine::SceneObject::Create("soldier");
    model->SetActive(false);
  }
  Pellon::ScopedTableSet tables_;
  engine::SceneObject* model = nullptr;
};

// The second model is worn when both flags are equal: a defender that is the enemy, or an attacker
// facing a defender that is not.
TEST(SiegeModels, TheEnemysSideWearsTheSecondModel) {
  struct Case {
    bool isDefer, defIsEnemy, second;
  } cases[] = {{false, true, false}, {true, true, true}, {false, false, true}, {true, false, false}};
  for (const auto& c : cases)
    EXPECT_EQ(SeigeArmyGroup::UsesSecondModel(c.isDefer, c.defIsEnemy), c.second) << c.isDefer << c.defIsEnemy;
}

TEST_F(SiegeTest, DefendersStandMirroredWithoutAParentAndHeroesOnTwoByTwo) {
  auto& enemyObj = engine::SceneObject::Create("EnemyGrids");
  enemyObj.SetTag("EnemyGrids");
  // Moved away from the player's grid, so a position shows which of the two grids a group stands
  // on.
  enemyObj.transform().SetPosition({0, 0, 30});
  auto& enemy = enemyObj.AddComponent<RpgDeployDefenderGridGroup>();
  enemy.gridPrefab = grid->gridPrefab;
  enemy.Create();

  SeigeArmyGroup& d = *SeigeArmyGroup::Create();
  EXPECT_EQ(d.owner().name(), "ArmyGroup");
  EXPECT_EQ(d.silverPlunder, Quarrin::Fix::One);
  EXPECT_EQ(d.dragoncrystalPlunder, Quarrin::Fix::One);
  // The group isn't handed a grid; the z of 32 below, 30 + 1 * 2, shows that it uses the enemy's.
  d.InitDeferGroup();
  EXPECT_FALSE(d.isAttakcer);
  d.rect = {0, 0, 2, 2};
  d.num = 2;
  d.SetPos(1, 1);  // (2.5, 0, 32)
  d.PlaceSoldiers(*model, {{0.5f, 0.5f}, {1, 1.5f}}, true, 1);
  ASSERT_EQ(d.objs.size(), 2u);
  // x is 2.5 + 1. Mirrored z is 32 - 2 + 4 - 1.5 = 32.5, by the same rule as for the other groups.
  EXPECT_EQ(d.objs[1]->transform().position(), Vector3(3.5f, 0, 32 - 2 + 4 - 1.5f));
  EXPECT_EQ(d.objs[1]->transform().parent(), nullptr);
  EXPECT_NEAR(d.objs[1]->transform().eulerAngles().y, 180, 1e-3);

  SeigeArmyGroup& h = *SeigeArmyGroup::Create();
  h.InitAttackerGroup();
  // The rectangle is 3 x 3 on purpose: the hero must still stand at the centre of 2 x 2 cells,
  // (1.25, 0, 1), and not at (2.5, 0, 2).
  h.rect = {0, 0, 3, 3};
  h.SetPos(0, 0);
  h.PlaceHero(*model, false, 1);
  ASSERT_EQ(h.objs.size(), 1u);
  EXPECT_EQ(h.objs[0]->transform().position(), Vector3(1.25f, 0, 1));
  EXPECT_EQ(h.objs[0]->transform().parent(), &h.transform());

  h.LoadArmy(5, 3, false, true, 1);  // no rows: only the name and id
  EXPECT_EQ(h.owner().name(), "ArmyGroup army 5");
  // At the start the models stay where they stand, on their own, for the battle's views: the
  // deployment's view lets go of its model and its bar goes.
  engine::Ref<engine::SceneObject> hero = h.objs[0];
  ArmyUnit view(nullptr);
  view.SetSceneObject(hero.get());
  h.units = {&view};
  engine::Ref<engine::SceneObject> bar = &engine::SceneObject::Create("bar");
  h.hpBar = bar;
  h.BeginBattle();
  // The bar is looked at only after a step, which gives its destruction time to take place.
  Step();
  ASSERT_TRUE(hero);
  EXPECT_EQ(hero->transform().parent(), nullptr);
  // Taking the model off its parent must not move it in the world.
  EXPECT_EQ(hero->transform().position(), Vector3(1.25f, 0, 1));
  // The view has let go of the model without destroying it.
  EXPECT_EQ(view.obj(), nullptr);
  EXPECT_FALSE(bar);
}

}  // namespace
}  // namespace deploy_test
