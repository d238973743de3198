/*
 * Drives the animation blender by hand, frame by frame, and reads the resulting weights from the
 * mixer it shares with the test. Further tests cover playing a state on a group of animators and
 * the way an entity's skill slots request their clips and refuse to play before these have loaded.
 */
#include "engine/animation.h"
#include "fixture.h"
#include "entities/animation_blender.h"
#include "resources/load_operation.h"

namespace entities_test {
namespace {

// Sets up a blender over a four-input mixer whose clip playables hold no clip, since the tests
// look at weights and times alone.
class BlenderTest : public EntityFixture {
 protected:
  void SetUp() override {
    EntityFixture::SetUp();
    mixer = std::make_shared<engine::AnimationMixerPlayable>(4);
    for (int i = 0; i < 4; ++i) mixer->Connect(std::make_shared<engine::AnimationClipPlayable>(nullptr), i);
    blender.mixerPlayable = mixer;
  }
  std::shared_ptr<engine::AnimationMixerPlayable> mixer;
  AnimationBlenderBehaviour blender;
};

TEST_F(BlenderTest, AHalfSecondFadeInEighthSecondSteps) {
  blender.Play(1);
  EXPECT_EQ(mixer->GetInputWeight(1), 1);
  blender.CrossFade(2, 0.5f);
  // Each step adds 0.125 / 0.5 = 0.25 of weight. Both numbers are exact in binary, so the fourth
  // step lands exactly on the fade's length: the weight is already 1, but the fade ends on the
  // fifth step.
  const float in[] = {0.25f, 0.5f, 0.75f, 1, 1}, out[] = {0.75f, 0.5f, 0.25f, 0, 0};
  for (int i = 0; i < 5; ++i) {
    blender.PrepareFrame(0.125f);
    EXPECT_FLOAT_EQ(mixer->GetInputWeight(2), in[i]) << i;
    EXPECT_FLOAT_EQ(mixer->GetInputWeight(1), out[i]) << i;
    EXPECT_EQ(blender.isCrossFading, i < 4) << i;  // elapsed exactly 0.5 still fades
  }
}

TEST_F(BlenderTest, FadeToThePlayingSlotRestartsItFromNothing) {
  blender.Play(1);
  mixer->SetInputTime(1, 0.7f);
  blender.CrossFade(1, 0.5f);
  EXPECT_EQ(mixer->GetInputTime(1), 0);
  // With -1 there is no slot to fade out, so slot 1 is not both source and target; its time
  // restarts at 0 and its weight climbs from zero.
  EXPECT_EQ(blender.lastSlot, -1);
  blender.PrepareFrame(0.125f);
  EXPECT_FLOAT_EQ(mixer->GetInputWeight(1), 0.25f);
  // Play during a fade drops both slots of the fade.
  blender.CrossFade(3, 1);
  blender.PrepareFrame(0.25f);
  blender.Play(0);
  EXPECT_EQ(mixer->GetInputWeight(1), 0);
  EXPECT_EQ(mixer->GetInputWeight(3), 0);
  EXPECT_EQ(mixer->GetInputWeight(0), 1);
  EXPECT_FALSE(blender.isCrossFading);
  // A zero fade jumps; a negative one counts as zero.
  blender.CrossFade(2, -1);
  // Even a tiny frame completes a fade of length zero.
  blender.PrepareFrame(0.01f);
  EXPECT_EQ(mixer->GetInputWeight(2), 1);
  EXPECT_EQ(mixer->GetInputWeight(0), 0);
}

TEST_F(BlenderTest, GroupAnimatorPlaysEveryAnimator) {
  auto controller = engine::AnimatorController::FromJson(
      R"({"format":"engine-controller/1","layers":[{"states":[{"name":"Closed"},{"name":"Open"}]}]})", "gate");
  auto& go = engine::SceneObject::Create("gate");
  auto& wall = go.AddComponent<AnimatorAirWall>();
  EXPECT_EQ(wall.GetFristAnimator(), nullptr);
  // An empty group must accept Play without failing.
  wall.Play("Open");  // nothing to play on
  std::vector<engine::Animator*> animators;
  for (int i = 0; i < 2; ++i) {
    auto& a = engine::SceneObject::Create("leaf").AddComponent<engine::Animator>();
    a.SetController(controller);
    wall.m_Animator.emplace_back(&a);
    animators.push_back(&a);
  }
  wall.Play("Open");
  // The state is visible right after Play, with no frame step between.
  for (auto* a : animators) EXPECT_TRUE(a->CurrentState(0).IsName("Open"));
  EXPECT_EQ(wall.GetFristAnimator(), animators[0]);
}

TEST_F(BlenderTest, SkillSlotsLoadFromClipBundlesAndPlayThroughTheBlender) {
  auto controller = engine::AnimatorController::FromJson(
      R"({"format":"engine-controller/1","params":[{"name":"run","type":"bool"}],"layers":[{"states":[{"name":"Idle"}]}]})", "c");
  // The model is set before the entity is made ready, so that its root carries an Animator with
  // this controller.
  TestKind::model = Model([&](engine::SceneObject& root) { root.AddComponent<engine::Animator>().controller = controller; });
  auto& e = ReadyEntity(Object(1));
  e.SetSkillAction(1, 2, "slash");  // no graph yet: only the table
  // The pair (1, 2) maps to slot 7. The slot already exists here, but its clip name stays empty
  // until the graph is built and the action set again.
  EXPECT_EQ(e.SkillSlot(7)->clipName, "");
  e.BuildSkillGraph();
  e.SetSkillAction(1, 2, "slash");
  ASSERT_NE(e.SkillSlot(7), nullptr);
  EXPECT_EQ(e.SkillSlot(7)->clipName, "slash");
  ASSERT_TRUE(e.SkillSlot(7)->loadClipOperation);
  EXPECT_EQ(e.SkillSlot(7)->loadClipOperation->BundleName(), "anims/slash.bundle");
  // Held so that the next check can tell by identity that repeating a name starts no second load.
  auto op = e.SkillSlot(7)->loadClipOperation;
  e.SetSkillAction(1, 2, "slash");  // the same name changes nothing
  EXPECT_EQ(e.SkillSlot(7)->loadClipOperation, op);
  // An action outside the table is reported as a warning and otherwise ignored.
  e.SetSkillAction(6, 0, "beyond");  // no such slot
  EXPECT_TRUE(console().Has(engine::Channel::Warning, "no skill slot 6,0"));

  // No bundle manager here: the load never finishes and the slot is never played.
  Step(5);
  EXPECT_TRUE(e.CheckSkillClipLoading());
  EXPECT_FALSE(e.SkillSlot(7)->loaded);
  // Playing a slot that has not loaded leaves the last slot at -1, so the stop that follows has
  // nothing to undo.
  e.PlaySkillAction(1, 2);
  EXPECT_EQ(e.lastSkillActionSlot(), -1);
  e.StopSkillAction();  // nothing started: nothing changes
  EXPECT_EQ(e.lastSkillActionSlot(), -1);
}

}  // namespace
}  // namespace entities_test
