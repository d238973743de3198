/*
 * Drives the deployment's decorative figures step by step: patrolling soldiers, entry and idle
 * animations, animation event relays and the layout helpers. Each test builds its objects by hand
 * in a stepped world and reads back positions, animation names or children. Most effects show only
 * after a step, so the order is to set fields, step, then check.
 */
#include <memory>
#include <vector>

#include "battle_view/deploy/deploy_figures.h"
#include "city/gpu_animator.h"
#include "engine/bundles.h"
#include "engine/render.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/texture.h"
#include "engine/world.h"
#include "engine_testing/testing.h"

namespace deploy_test {
namespace {

using engine::SceneObject;
using engine::Vector3;

class FiguresTest : public engine::testing::WorldFixture {
 protected:
  // A soldier model whose baked animator has these states, with an entry-idle component.
  GpuAnimator& Soldier(const char* states) {
    auto& go = SceneObject::Create("soldier");
    // The root stays inactive while the parts are put together, so the idle component becomes
    // active only once the animator has its states, animation and renderer.
    go.SetActive(false);
    auto& body = SceneObject::Create("body");
    body.transform().SetParent(&go.transform());
    auto& r = body.AddComponent<engine::MeshRenderer>();
    r.SetSharedMaterial(std::make_shared<engine::Material>(engine::Shaders::Add("Pellon/GpuAnimation"), "soldier"));
    auto& a = body.AddComponent<GpuAnimator>();
    auto text = engine::TextAsset::FromText(states);
    text->SetName("soldier");
    a.SetConfig(text);
    a.AddAnimation("a", engine::Texture2D::Create("tex0", 4, 4));
    a.render = &r;
    go.AddComponent<ArmyDeployIdle>();
    go.SetActive(true);
    a.Init();
    return a;
  }
};

// Each step moves 0.5. The patrol overshoots an end point by one step, and the way back is
// measured from the point itself: after 2.5 comes 2 - 0.5 = 1.5, and after -0.5 comes 0.5.
TEST_F(FiguresTest, APatrolWalksTheLegThenTurnsBackAlongTheLoop) {
  auto& o = SceneObject::Create("patrol");
  auto& p = o.AddComponent<SoliderPatrol>();
  p.SetData(std::make_shared<std::vector<Vector3>>(std::vector<Vector3>{{0, 0, 0}, {2, 0, 0}}));
  std::vector<float> xs;
  for (int i = 0; i < 12; ++i) {
    Step();
    xs.push_back(o.transform().localPosition().x);
  }
  EXPECT_EQ(xs, (std::vector<float>{0.5f, 1, 1.5f, 2, 2.5f, 1.5f, 1, 0.5f, 0, -0.5f, 0.5f, 1}));
  p.StopRun();
  Step();
  EXPECT_EQ(o.transform().localPosition().x, 1);
  // Fewer than two points are ignored.
  p.SetData(std::make_shared<std::vector<Vector3>>(std::vector<Vector3>{{5, 0, 0}}));
  // Neither a single point nor null may restart a stopped patrol.
  p.SetData(nullptr);
  EXPECT_FALSE(p.StartRun);
}

TEST_F(FiguresTest, ASoldierIdlesAfterItsEntryOnlyWhenItHasOne) {
  GpuAnimator& with = Soldier(R"({"states":[{"name":"enter","time":0.5,"frameCount":15,"dataIndex":0},
                                            {"name":"idle","time":1,"frameCount":30,"loop":true,"dataIndex":0}]})");
  // This soldier has an idle state but no entry, and the idle component must then leave the
  // animator alone.
  GpuAnimator& without = Soldier(R"({"states":[{"name":"idle","time":1,"frameCount":30,"loop":true,"dataIndex":0}]})");
  Step();
  EXPECT_EQ(with.currentAnimation(), "enter");
  EXPECT_NE(without.currentAnimation(), "idle");
  Step(16);
  EXPECT_EQ(with.currentAnimation(), "idle");
  EXPECT_NE(without.currentAnimation(), "idle");
}

// Four calls give three entries: the skill handler has no callback set and must do nothing instead
// of failing.
TEST_F(FiguresTest, AnimationEventsReachTheScriptCallbacksByName) {
  auto& o = SceneObject::Create("cutscene");
  auto& s = o.AddComponent<SoliderAnimationEvent>();
  auto& c = o.AddComponent<CityBattleEvent>();
  std::vector<std::string> got;
  s.onTalk = [&] { got.push_back("talk"); };
  c.DefenseNoArmyBack = [&] { got.push_back("back"); };
  c.OnChaos = [&] { got.push_back("chaos"); };
  o.CallByName("OnTalkHandle");  // both have it; the city relay's is unset
  o.CallByName("OnSkillHandle");
  o.CallByName("DefenseNoArmyBackHandle");
  o.CallByName("OnChaosHandle");
  EXPECT_EQ(got, (std::vector<std::string>{"talk", "back", "chaos"}));
}

// Children are named "row,column" in row-major order. After the change to 2 x 4, child 7 is "1,3"
// and stands at (3 * 2, 0, 1 * 2).
TEST_F(FiguresTest, ALayoutGroupRebuildsAllItsCellsWhenACountChanges) {
  auto& o = SceneObject::Create("layout");
  auto& grids = SceneObject::Create("grids");
  grids.transform().SetParent(&o.transform());
  auto& cell = SceneObject::Create("cell");
  cell.SetActive(false);
  auto& g = o.AddComponent<EditorDeployGroup>();
  g.gridPrefab = &cell;
  g.rowNum = 2;
  g.columnNum = 3;
  Step();
  EXPECT_EQ(grids.transform().childCount(), 6);
  g.columnNum = 4;
  Step();
  // Stops the test here on a wrong count, because child 7 is read below.
  ASSERT_EQ(grids.transform().childCount(), 8);
  std::vector<std::string> names;
  for (engine::Transform* t : grids.transform().children()) names.push_back(t->owner().name());
  EXPECT_EQ(names, (std::vector<std::string>{"0,0", "0,1", "0,2", "0,3", "1,0", "1,1", "1,2", "1,3"}));
  EXPECT_EQ(grids.transform().child(7)->localPosition(), Vector3(6, 0, 2));
  // A count of zero clears the cells instead of keeping the old ones.
  g.rowNum = 0;
  Step();
  EXPECT_EQ(grids.transform().childCount(), 0);

  auto& unit = SceneObject::Create("unit").AddComponent<EditorDeployUnit>();
  unit.width = 3;
  Step();
  EXPECT_EQ(unit.transform().localScale(), Vector3(3, 0.5f, 1));
}

}  // namespace
}  // namespace deploy_test
