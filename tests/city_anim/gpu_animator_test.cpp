/*
 * Tests the animator that shows baked frames by writing frame numbers and state values into a
 * renderer's property block, along with its multirow variant, its manager and its group. Init
 * registers an animator with the scene's manager, which advances it on Step; other tests call
 * FrameUpdate or UpdateTime themselves and need no manager. Play picks a state from the JSON
 * table, and the tests compare curFrame() with what the renderer was given. The set-up runs when
 * the object is activated, so config, textures and renderer must be in place by then.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "city/gpu_animator.h"
#include "engine/render.h"
#include "engine/scene_object.h"
#include "engine/scenes.h"
#include "engine/texture.h"
#include "engine/transform.h"
#include "engine_testing/testing.h"

namespace {

using engine::Channel;
using engine::SceneObject;

// One state for each kind of ending: "idle" loops, "attack" passes on to "idle", "die" holds its
// last frame. "run" has 100 frames, more than any test here steps through, so its frame number
// simply counts steps. "lost" points at texture 7, while Make adds only two.
constexpr const char* kStates = R"({"states":[
  {"name":"idle","time":1.0,"frameCount":5,"loop":true,"M":8,"N":2,"rowOffset":3,"dataIndex":0},
  {"name":"run","time":0.6,"frameCount":100,"loop":false,"dataIndex":0},
  {"name":"attack","time":0.5,"frameCount":3,"transition":"idle","dataIndex":1},
  {"name":"die","time":1.2,"frameCount":20,"dataIndex":0},
  {"name":"lost","frameCount":4,"dataIndex":7}]})";

class GpuAnimatorTest : public engine::testing::WorldFixture {
 protected:
  // Builds a ready animator of type A. Null states leave the config out altogether, which is how
  // the tests reach the unbound-config error. The asset gets the object's name, and refusal lines
  // start with it.
  template <class A = GpuAnimator>
  A& Make(const char* states = kStates, const char* name = "soldier_1001", SceneObject* parent = nullptr) {
    auto& go = SceneObject::Create(name);
    go.SetActive(false);  // configured before its creation step, as a model asset is
    if (parent) go.transform().SetParent(&parent->transform());
    auto& r = go.AddComponent<engine::MeshRenderer>();
    r.SetSharedMaterial(std::make_shared<engine::Material>(engine::Shaders::Add("Pellon/GpuAnimation"), "soldier"));
    auto& a = go.AddComponent<A>();
    if (states) {
      auto text = engine::TextAsset::FromText(states);
      text->SetName(name);
      a.SetConfig(text);
    }
    // The order of these calls matters, as dataIndex counts through the list: 0 is "tex0" and 1 is
    // "tex1".
    a.AddAnimation("a", engine::Texture2D::Create("tex0", 4, 4));
    a.AddAnimation("b", engine::Texture2D::Create("tex1", 4, 4));
    a.render = &r;
    // Activation reads the config, so any error line has been logged by the time Make returns.
    go.SetActive(true);
    return a;
  }
  // Reads the frame back from the renderer, so it tests what the shader receives and not the
  // animator's own counter. The fallback -1 is no valid frame and so marks one that was never
  // written.
  static float ShownFrame(const GpuAnimator& a) {
    engine::MaterialPropertyBlock b;
    a.render->GetPropertyBlock(b);
    return b.GetFloat(GpuAnimator::FrameId(), -1);
  }
};

// States advance at 30 frames a second whatever their "time" says: "run" gives 0.6 s for 100
// frames and still moves one frame per 1/30 s. At 1/60 s each step adds half a frame and only
// whole ones show, so three steps give 0, 1, 1.
TEST_F(GpuAnimatorTest, OneFramePerEngineFrameAt30AndEveryOtherAt60) {
  struct Case {
    float dt;
    std::vector<int> frames;  // current frame after each engine frame
  } cases[] = {
      {1.0f / 30, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
      {1.0f / 60, {0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10}},
  };
  for (const auto& c : cases) {
    auto& a = Make();
    a.Init();
    a.Play("run", 1);
    std::vector<int> got;
    for (size_t i = 0; i < c.frames.size(); ++i) {
      Step(1, c.dt);
      got.push_back(a.curFrame());
    }
    EXPECT_EQ(got, c.frames) << "dt " << c.dt;
    EXPECT_EQ(ShownFrame(a), static_cast<float>(got.back()));
    // Takes the animator out of the manager before the next case makes its own.
    engine::DestroyNow(a.owner());
  }
}

TEST_F(GpuAnimatorTest, StepsShowLoopsTransitionsAndHolds) {
  auto& a = Make();
  // A looping state of 5 frames: 0 when played, then 1 2 3 4 and on from 1 (the loop resets to 0
  // after showing 4, so the next step shows 1).
  a.Play("idle", 1);
  // Play writes frame 0 at once, so the list starts before the first update.
  std::vector<float> shown{ShownFrame(a)};
  for (int i = 0; i < 9; ++i) {
    a.FrameUpdate();
    shown.push_back(ShownFrame(a));
  }
  EXPECT_EQ(shown, (std::vector<float>{0, 1, 2, 3, 4, 1, 2, 3, 4, 1}));

  engine::MaterialPropertyBlock b;
  a.render->GetPropertyBlock(b);
  // The shader gets the difference of the table's M and N: 8 - 2 = 6.
  EXPECT_EQ(b.GetFloat(GpuAnimator::MsubN()), 6);
  EXPECT_EQ(b.GetFloat(GpuAnimator::N()), 2);
  EXPECT_EQ(b.GetInt(GpuAnimator::RowOffset()), 3);

  // Playing the looping state again changes only the speed; a non-looping one restarts.
  a.Play("idle", 2);
  // The nine updates above ended on frame 1, and replaying the looping state leaves it there.
  EXPECT_EQ(a.curFrame(), 1);
  EXPECT_EQ(a.timeScale(), 2);
  a.Play("run", 1);
  for (int i = 0; i < 3; ++i) a.FrameUpdate();
  a.Play("run", 1);
  EXPECT_EQ(a.curFrame(), 0);

  // A transition at the last frame plays its state at scale 1, whatever the scale was.
  a.Play("attack", 3.5f);
  engine::MaterialPropertyBlock before;
  a.render->GetPropertyBlock(before);
  EXPECT_EQ(before.GetTexture(GpuAnimator::DataId())->name(), "tex1");
  // Stops at the first update that leaves "attack", since one more would already move "idle" on
  // from frame 0. The bound of 4 ends the loop even if the transition never comes.
  for (int i = 0; i < 4 && a.currentAnimation() == "attack"; ++i) a.FrameUpdate(0.1f);
  EXPECT_EQ(a.currentAnimation(), "idle");
  EXPECT_EQ(a.curFrame(), 0);
  EXPECT_EQ(a.timeScale(), 1);

  // A state without loop or transition holds its last frame.
  a.Play("die", 1);
  // Frame 19 is reached after 19 updates; the other 21 must not move it.
  for (int i = 0; i < 40; ++i) a.FrameUpdate();
  EXPECT_EQ(a.curFrame(), 19);
  EXPECT_EQ(ShownFrame(a), 19);
}

// "attack" has 3 frames, so two untimed updates go 0, 1, 2, and reaching the last index enters
// "idle" within the second call. Only the multirow variant sets the scale back to 1 there.
TEST_F(GpuAnimatorTest, MultirowPassesTheFrameAsAnIntegerAndResetsTheScaleOnUntimedSteps) {
  auto& m = Make<GpuAnimatorMultirow>();
  auto& plain = Make<GpuAnimator>(kStates, "plain");
  // The cast gives both list elements one type, without which the list would not compile. It also
  // means that the multirow behaviour is reached through a base pointer, so it has to be virtual.
  for (GpuAnimator* a : {static_cast<GpuAnimator*>(&m), &plain}) {
    a->Play("attack", 2);
    a->FrameUpdate();
    a->FrameUpdate();
  }
  EXPECT_EQ(m.currentAnimation(), "idle");
  EXPECT_EQ(m.timeScale(), 1);
  EXPECT_EQ(plain.currentAnimation(), "idle");
  EXPECT_EQ(plain.timeScale(), 2);  // the plain untimed step keeps the scale
  m.FrameUpdate();
  engine::MaterialPropertyBlock b;
  m.render->GetPropertyBlock(b);
  EXPECT_EQ(b.GetInt(GpuAnimator::FrameId(), -1), 1);
}

TEST_F(GpuAnimatorTest, PauseAndResume) {
  auto& a = Make();
  a.Play("run", 1);
  for (int i = 0; i < 4; ++i) a.FrameUpdate();
  a.Pause();
  // These timed updates would move the frame if the pause were ignored; the untimed one after
  // Resume then goes on from 4 to 5.
  for (int i = 0; i < 3; ++i) a.FrameUpdate(0.1f);
  EXPECT_EQ(ShownFrame(a), 4);
  a.Resume();
  a.FrameUpdate();
  EXPECT_EQ(a.curFrame(), 5);
  // Without a pause, Resume restarts the state.
  a.Resume();
  EXPECT_EQ(a.curFrame(), 0);
}

// The expected values follow time × 31.25, rounded and then wrapped by 19, the last index: 0.5 ×
// 31.25 = 15.625 gives 16, 0.608 × 31.25 = 19 gives 0, and -0.032 gives -1, which becomes 18. This
// is not the 30 frames a second that stepping uses.
TEST_F(GpuAnimatorTest, UpdateTimeRoundsHalfToEvenAndWrapsByTheLastIndex) {
  auto& a = Make();
  a.Play("die", 1);  // 20 frames, last index 19
  struct Case {
    float time;
    int shown;
  } cases[] = {
      {0.5f, 16},       // 15.625 -> 16
      {0.016f, 0},      // 0.5 -> 0 (even)
      {0.048f, 2},      // 1.5 -> 2 (even)
      {0.08f, 2},       // 2.5 -> 2 (even)
      {0.608f, 0},      // 19 wraps to 0: the last index is never shown this way
      {-0.032f, 18},    // before 0 counts back from the end
  };
  for (const auto& c : cases) {
    a.UpdateTime(c.time);
    EXPECT_EQ(a.curFrame(), c.shown) << c.time;
    EXPECT_EQ(ShownFrame(a), static_cast<float>(c.shown)) << c.time;
  }
  a.UpdateTime(1e30f);  // huge times stay defined and inside the state
  EXPECT_GE(a.curFrame(), 0);
  EXPECT_LT(a.curFrame(), 19);
  // The huge time fixes only a range, so the frame is noted here to show that NaN leaves it
  // unchanged.
  const int before = a.curFrame();
  a.UpdateTime(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(a.curFrame(), before);
}

// The manager belongs to the scene, while a persistent animator outlives it with a null manager
// and keeps its state and frame until Init is called again.
TEST_F(GpuAnimatorTest, ManagerRegistersOnceAndGoesWithItsScene) {
  auto& a = Make();
  a.Init();
  a.Init();
  auto* m = GpuAnimatorManager::Find();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->count(), 1);
  EXPECT_EQ(m->owner().name(), "GpuAnimatorManager");

  auto& kept = Make(kStates, "kept");
  engine::MarkPersistent(kept.owner());
  kept.Init();
  kept.Play("run", 1);
  EXPECT_EQ(m->count(), 2);

  world().scenes().Register(5, "next", engine::SceneDesc::FromBuilder([] {}));
  world().scenes().Load("next");
  // The old scene is gone after these steps, and with it "a" and "m"; neither may be used below.
  // Find returns null instead of making a new manager.
  Step(2);
  EXPECT_EQ(GpuAnimatorManager::Find(), nullptr);
  EXPECT_EQ(kept.manager(), nullptr);
  Step(3);  // nothing advances it, nothing breaks
  const int frame = kept.curFrame();
  Step(1);
  EXPECT_EQ(kept.curFrame(), frame);

  // A later Init joins the new scene's manager; destroying the animator then unregisters it.
  kept.Init();
  auto* next = GpuAnimatorManager::Find();
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->count(), 1);
  Step(1);
  // The animator goes on from the frame it had stopped at, so joining a new manager does not
  // restart the state.
  EXPECT_EQ(kept.curFrame(), frame + 1);
  auto* renderer = kept.render.get();
  engine::DestroyNow(kept.owner());
  EXPECT_EQ(next->count(), 0);
  (void)renderer;
}

// Time that passes while the manager is disabled is not made up later: three steps give 0, and
// three more after enabling give 3, not 6.
TEST_F(GpuAnimatorTest, DisabledManagerStopsEveryAnimator) {
  auto& a = Make();
  a.Init();
  a.Play("run", 1);
  GpuAnimatorManager::Instance().SetEnabled(false);
  Step(3);
  EXPECT_EQ(a.curFrame(), 0);
  GpuAnimatorManager::Instance().SetEnabled(true);
  Step(3);
  EXPECT_EQ(a.curFrame(), 3);
}

TEST_F(GpuAnimatorTest, DestroyingAnAnimatorUnregistersItAndDropsTheMaterial) {
  auto& a = Make();
  auto& b = Make(kStates, "b");
  a.Init();
  b.Init();
  // Fetched beforehand, because the animator can't be asked once it is destroyed. Only the
  // component goes; its object and renderer stay, so the material count can still be read.
  auto* renderer = a.render.get();
  engine::DestroyNow(a);
  EXPECT_EQ(GpuAnimatorManager::Instance().count(), 1);
  EXPECT_EQ(renderer->materialCount(), 0);
  // Steps the manager with "b" alone, which would go wrong if it still held the destroyed
  // animator.
  Step(2);
}

TEST_F(GpuAnimatorTest, FailuresAreLoggedAndLeaveAnAnimatorThatAnswersHarmlessly) {
  // One bad entry refuses the whole table: in the "5" case the first two states are valid, yet
  // "idle" is not found either. The number cases lie past their types: 1e300 is above the float
  // maximum of about 3.4e38, and 3000000000 is above 2147483647.
  struct Case {
    const char* states;
    const char* error;  // "" for no set-up error
  } cases[] = {
      {nullptr, "未绑定动画配置文件"},
      {R"({"states":[{"name":"idle","frameCount":5},{"name":"run","frameCount":5},{"name":"x","frameCount":"5"}]})",
       "soldier_1001: states[2].frameCount: expected integer"},
      {R"({"states":[{"name":"idle","frameCount":-1}]})", "soldier_1001: states[0].frameCount: expected integer 0 or more"},
      {R"({"states":[{"name":"idle","frameCount":5},{"name":"idle","frameCount":3}]})",
       "soldier_1001: states[1].name: repeated state name \"idle\" (first at states[0])"},
      {R"({"states":[{"name":"idle","frameCou)", "soldier_1001: expected a JSON document"},
      {R"({"states":{"name":"idle"}})", "soldier_1001: states: expected an array"},
      {R"({"states":[{"name":7}]})", "soldier_1001: states[0].name: expected string"},
      {R"({"states":[{"name":"a","time":1e300}]})", "soldier_1001: states[0].time: expected number within float range"},
      {R"({"states":[{"name":"a","loop":1}]})", "soldier_1001: states[0].loop: expected true or false"},
      {R"({"states":[{"name":"a","rowOffset":3000000000}]})", "soldier_1001: states[0].rowOffset: expected integer up to"},
      {R"([1,2])", "soldier_1001: expected an object"},
  };
  for (const auto& c : cases) {
    const int before = console().Count(Channel::Error);
    auto& a = Make<GpuAnimator>(c.states);
    EXPECT_TRUE(console().Has(Channel::Error, c.error)) << c.error;
    // Counted before Play below, which logs an error of its own for the state it can't find.
    EXPECT_EQ(console().Count(Channel::Error), before + 1) << c.error;
    EXPECT_FALSE(a.usable());
    EXPECT_EQ(a.GetState("idle"), nullptr);
    a.Init();
    a.Play("idle", 1);
    a.FrameUpdate();
    a.FrameUpdate(1);
    a.UpdateTime(0.5f);
    a.Pause();
    a.Resume();
    EXPECT_EQ(a.currentState(), nullptr);
    EXPECT_TRUE(console().Has(Channel::Error, "soldier_1001找不到动画idle"));
    engine::DestroyNow(a.owner());
  }
  // Unknown keys are ignored and missing ones stay zero.
  auto read = ReadGpuAnimatorStates(R"({"states":[{"name":"a","extra":[1]}],"other":1})", "x");
  ASSERT_TRUE(read.states);
  ASSERT_EQ(read.states->states.size(), 1u);
  EXPECT_EQ(read.states->states[0].frameCount, 0);
  EXPECT_FALSE(read.states->states[0].loop);
}

// The two errors name different objects: an unknown state is logged under the animator's own
// object, a missing texture under its parent. An unknown state also leaves the current one
// playing, while "lost" becomes current although nothing new reaches the shader.
TEST_F(GpuAnimatorTest, MissingStateOrTextureIsLoggedWithTheirNames) {
  auto& parent = SceneObject::Create("Soldier_Root");
  auto& a = Make(kStates, "model", &parent);
  a.Play("idle", 1);
  a.Play("nope", 1);
  EXPECT_TRUE(console().Has(Channel::Error, "model找不到动画nope"));
  EXPECT_EQ(a.currentAnimation(), "idle");
  a.Play("lost", 1);  // its texture index 7 is not in the list
  EXPECT_TRUE(console().Has(Channel::Error, "Soldier_Root找不到动画数据lost"));
  EXPECT_EQ(a.currentAnimation(), "lost");
  EXPECT_EQ(ShownFrame(a), 0);  // the shader keeps the previous state's values
}

TEST_F(GpuAnimatorTest, IgnoreConfigLogSilencesTheMissingConfig) {
  // The switch is static and has to be set before Make, since the config is looked for during
  // activation.
  GpuAnimator::SetIgnoreConfigLog(true);
  Make<GpuAnimator>(nullptr);
  EXPECT_FALSE(console().Has(Channel::Error, "未绑定动画配置文件"));
}

TEST_F(GpuAnimatorTest, GroupPlaysOnItsActiveAnimatorsAndGrayUsesTheGrayShader) {
  auto& root = SceneObject::Create("group");
  auto& group = root.AddComponent<GpuAnimatorGroup>();
  group.Play("run", 2);  // before Init: nothing
  auto& a = Make(kStates, "a", &root);
  auto& b = Make(kStates, "b", &root);
  auto& off = Make(kStates, "off", &root);
  off.owner().SetActive(false);
  // Collects the animators on active objects below the group and registers them with the manager.
  // The second call adds nothing, so both counts stay at 2, and "off" never receives the group's
  // Play.
  group.Init();
  group.Init();
  EXPECT_EQ(group.list().size(), 2u);
  EXPECT_EQ(GpuAnimatorManager::Instance().count(), 2);
  group.Play("run", 2);
  EXPECT_EQ(a.currentAnimation(), "run");
  EXPECT_EQ(b.timeScale(), 2);
  EXPECT_EQ(off.currentState(), nullptr);

  // Added before SetGray, so the shader the material ends up with can be compared with this one.
  auto gray = engine::Shaders::Add(std::string(GpuAnimator::kGrayShader));
  auto shared = a.render->sharedMaterial();
  a.SetGray();
  // SetGray works on the renderer's own material, so other renderers that use the shared one are
  // not turned gray.
  EXPECT_EQ(a.render->material()->shader(), gray);
  EXPECT_NE(shared->shader(), gray);  // the shared material stays as it was
  a.Hide();
  EXPECT_FALSE(a.owner().active());
  a.Show();
  EXPECT_TRUE(a.owner().active());
}

}  // namespace
