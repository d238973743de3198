/*
 * Steps a test world in frames of chosen length and reads back which animation state, time and
 * events result. Controllers and clips are built from JSON text or with Make, handed to a
 * component or graph, and then advanced only by Step. Parameters set between two steps take effect
 * in the next one, so the order of setters and steps decides the expected frame numbers. Loading
 * failures are checked by a null result together with a console message.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "engine_testing/testing.h"

namespace {

using namespace engine;

class AnimationTest : public engine::testing::WorldFixture {};

// Idle loops over 1 s with a footstep at 0.5; Attack (0.5 s, once) hits at 0.25 and goes back
// to Idle at its end; the trigger "attack" starts it from any state.
constexpr const char* kController = R"({"format":"engine-controller/1",
  "params":[{"name":"attack","type":"trigger"},{"name":"run","type":"bool"},{"name":"speed","type":"float","default":1.5}],
  "clips":[{"name":"idle","length":1,"loop":true,"events":[{"time":0.5,"fn":"Foot","arg":7}]},
           {"name":"attack","length":0.5,"events":[{"time":0.25,"fn":"Hit"}]},
           {"name":"hurt","length":0.4}],
  "layers":[{"name":"Base","default":"Idle",
             "states":[{"name":"Idle","clip":"idle"},{"name":"Attack","clip":"attack"},{"name":"Run","clip":"idle","speed":2}],
             "transitions":[{"from":"*","to":"Attack","conditions":[{"param":"attack","mode":"if"}]},
                            {"from":"Attack","to":"Idle","exitTime":1},
                            {"from":"Idle","to":"Run","conditions":[{"param":"run","mode":"if"}]},
                            {"from":"Run","to":"Idle","conditions":[{"param":"run","mode":"ifnot"}]}]},
            {"name":"Hit","default":"Empty","states":[{"name":"Empty"},{"name":"Hurt","clip":"hurt"}]}]})";

// Receives the clip events and stamps each with the current frame number, so a test can check both
// which event fired and when. The clip's argument 7 in frame 2 becomes "Foot7@2".
class EventLog final : public Component {
  ENGINE_COMPONENT(EventLog, "Test.EventLog", Component)
 public:
  std::vector<std::string> log;
  void Foot(int32_t n) { log.push_back("Foot" + std::to_string(n) + "@" + std::to_string(World::Current().frameCount())); }
  void Hit() { log.push_back("Hit@" + std::to_string(World::Current().frameCount())); }
  // Clip events find their target by text: the names registered here must match the "fn" values in
  // kController.
  static void Describe(TypeBuilder<EventLog>& t) { t.Method("Foot", &EventLog::Foot).Method("Hit", &EventLog::Hit); }
};

TEST_F(AnimationTest, HashIsFnv1a) {
  EXPECT_EQ(Animator::Hash("run"), 718098122);
  // The hash is returned as a signed number: 2166136261 is above the int32 maximum, so the cast
  // turns it into -2128831035.
  EXPECT_EQ(Animator::Hash(""), static_cast<int32_t>(2166136261u));
}

TEST_F(AnimationTest, StatesParametersAndEventTimeline) {
  auto controller = AnimatorController::FromJson(kController, "hero");
  ASSERT_TRUE(controller);
  auto& go = SceneObject::Create("model");
  auto& log = go.AddComponent<EventLog>();
  auto& animator = go.AddComponent<Animator>();
  // The animator has no state to report until SetController puts each layer into its default
  // state.
  EXPECT_FALSE(animator.isInitialized());
  animator.SetController(controller);
  EXPECT_TRUE(animator.isInitialized());
  EXPECT_TRUE(animator.CurrentState(0).IsName("Idle"));
  EXPECT_FLOAT_EQ(animator.CurrentState(0).length, 1);
  EXPECT_FLOAT_EQ(animator.GetFloat("speed"), 1.5f);
  EXPECT_TRUE(animator.CurrentState(1).IsName("Empty"));

  // A quarter second is exact in binary and divides the event times 0.25 and 0.5 evenly, so steps
  // land right on the events and the frame numbers are fixed.
  const float dt = 0.25f;
  Step(1, dt);  // frame 1: Idle 0 -> 0.25
  Step(1, dt);  // frame 2: 0.5, the footstep
  EXPECT_EQ(log.log, std::vector<std::string>{"Foot7@2"});
  EXPECT_FLOAT_EQ(animator.CurrentState(0).normalizedTime, 0.5f);

  // The next step both takes the transition and advances Attack by 0.25 s, so the hit comes in
  // that same frame.
  animator.SetTrigger("attack");
  Step(1, dt);  // frame 3: Attack 0 -> 0.25, the hit
  EXPECT_TRUE(animator.CurrentState(0).IsName("Attack"));
  EXPECT_FLOAT_EQ(animator.CurrentState(0).length, 0.5f);
  // The transition resets its trigger. Left set, the "*" transition could start Attack again.
  EXPECT_FALSE(animator.GetBool("attack"));  // the trigger was used
  // Attack reaches its full length here, but the exit is only taken in the following step.
  Step(1, dt);  // frame 4: 0.5, the end
  Step(1, dt);  // frame 5: exit time reached: back to Idle
  EXPECT_TRUE(animator.CurrentState(0).IsName("Idle"));
  // Idle stood at 0.25 after frame 5, so it passes 0.5 in frame 6 and is at 0.75 after frame 7:
  // one more footstep.
  Step(2, dt);  // frames 6, 7: footstep at 0.5 again (the transition step plays Idle from 0)
  EXPECT_EQ(log.log, (std::vector<std::string>{"Foot7@2", "Hit@3", "Foot7@6"}));

  // Parameters by name and hash alike; Run plays the idle clip at double speed.
  animator.SetBool(Animator::Hash("run"), true);
  EXPECT_TRUE(animator.GetBool("run"));
  Step(1, dt);
  EXPECT_TRUE(animator.CurrentState(0).IsName("Run"));
  // The reported length allows for speed: 1 s of clip at speed 2 lasts 0.5 s.
  EXPECT_FLOAT_EQ(animator.CurrentState(0).length, 0.5f);

  // Play keeps a playing state unless a time is given; other layers by index.
  Step(1, dt);
  // The step before this moves the state off its start, so that keeping the time and restarting
  // from 0 give different results.
  float before = animator.CurrentState(0).normalizedTime;
  animator.Play("Run");
  EXPECT_FLOAT_EQ(animator.CurrentState(0).normalizedTime, before);
  animator.Play("Run", 0, 0);
  EXPECT_FLOAT_EQ(animator.CurrentState(0).normalizedTime, 0);
  animator.Play("Hurt", 1, 0);
  EXPECT_TRUE(animator.CurrentState(1).IsName("Hurt"));
  animator.Play("Nowhere");
  EXPECT_TRUE(console().Has(Channel::Warning, "no state"));
}

TEST_F(AnimationTest, CrossFadeSwitchesAfterItsShareOfTheCurrentState) {
  auto& animator = SceneObject::Create("model").AddComponent<Animator>();
  animator.SetController(AnimatorController::FromJson(kController, "hero"));
  // The fade length is a share of the current state: 0.5 of 1 s is 0.5 s, or two steps of 0.25.
  animator.CrossFade("Attack", 0.5f);  // half of Idle's 1 s
  EXPECT_TRUE(animator.IsInTransition(0));
  // During the fade both the outgoing and the incoming clip are reported, while CurrentState still
  // names the outgoing one.
  EXPECT_EQ(animator.CurrentClips(0).size(), 2u);
  Step(1, 0.25f);
  EXPECT_TRUE(animator.CurrentState(0).IsName("Idle"));
  Step(1, 0.25f);
  EXPECT_TRUE(animator.CurrentState(0).IsName("Attack"));
  EXPECT_FALSE(animator.IsInTransition(0));
  // Attack ran through the whole 0.5 s fade, which equals its length, so it is already at its end
  // when it becomes current.
  EXPECT_FLOAT_EQ(animator.CurrentState(0).normalizedTime, 1);  // it played during the fade
}

TEST_F(AnimationTest, MalformedControllersAreRefusedWithAReason) {
  // The defects in turn: no JSON at all, no layers, an unknown clip, a transition to an unknown
  // state, an unknown parameter type and a format that is not a string.
  const char* bad[] = {
      "not json",
      R"({"format":"engine-controller/1","layers":[]})",
      R"({"format":"engine-controller/1","layers":[{"states":[{"name":"A","clip":"missing"}]}]})",
      R"({"format":"engine-controller/1","layers":[{"states":[{"name":"A"}],"transitions":[{"to":"B"}]}]})",
      R"({"format":"engine-controller/1","params":[{"name":"x","type":"vector"}],"layers":[{"states":[{"name":"A"}]}]})",
      R"({"format":["engine-controller/1"],"layers":[{"states":[{"name":"A"}]}]})",  // a format of another kind
  };
  for (const char* text : bad) {
    EXPECT_EQ(AnimatorController::FromJson(text, "bad"), nullptr) << text;
  }
  EXPECT_TRUE(console().Has(Channel::Error, "[Animation] controller bad"));
  // A clip must have a length above zero.
  EXPECT_EQ(AnimationClip::FromJson(R"({"format":"engine-clip/1","length":0})", "c"), nullptr);
  // Members of the wrong kind are refusals too, not exceptions.
  EXPECT_EQ(AnimationClip::FromJson(R"({"format":7,"length":1})", "c"), nullptr);
  EXPECT_EQ(AnimationClip::FromJson(R"({"format":"engine-clip/1","length":"long"})", "c"), nullptr);
  EXPECT_TRUE(console().Has(Channel::Error, "[Animation] clip c"));
}

TEST_F(AnimationTest, ClipAnimationStopsAOnceClipAfterItsLength) {
  auto& anim = SceneObject::Create("door").AddComponent<ClipAnimation>();
  anim.clips = {AnimationClip::Make("open", 0.5f), AnimationClip::Make("idle", 1, true)};
  EXPECT_FALSE(anim.Play("nothing"));
  ASSERT_TRUE(anim.Play("open"));
  // The first step leaves 0.25 s of the 0.5 s clip; the second uses it up and playback ends by
  // itself.
  Step(1, 0.25f);
  EXPECT_TRUE(anim.IsPlaying("open"));
  Step(1, 0.25f);
  EXPECT_FALSE(anim.isPlaying());
  anim.Play("idle");
  // Ten steps make 2.5 s, well past the 1 s length, so only looping keeps the clip playing.
  Step(10, 0.25f);
  EXPECT_TRUE(anim.IsPlaying("idle"));
}

// Keeps the time step of each PrepareFrame call; the number of entries is the number of frames the
// graph has evaluated.
struct CountingBehaviour final : PlayableBehaviour {
  std::vector<float> frames;
  void PrepareFrame(float dt) override { frames.push_back(dt); }
};

TEST_F(AnimationTest, PlayingGraphsRunBehavioursThenAdvanceTheirClips) {
  auto graph = PlayableGraph::Create("skills");
  // Three inputs are numbered 0 to 2. The clip sits on input 1, and reading the weight of input 7
  // gives 0.
  auto mixer = graph->CreateMixer(3);
  auto clip = std::make_shared<AnimationClipPlayable>(AnimationClip::Make("slash", 1));
  mixer->Connect(clip, 1);
  auto behaviour = std::make_shared<CountingBehaviour>();
  graph->AddBehaviour(behaviour);
  mixer->SetInputWeight(1, 0.5f);
  mixer->SetInputWeight(7, 1);  // out of range: ignored
  EXPECT_EQ(mixer->GetInputWeight(7), 0);
  Step(1, 0.1f);
  EXPECT_TRUE(behaviour->frames.empty());  // not playing yet
  graph->Play();
  Step(2, 0.1f);
  EXPECT_EQ(behaviour->frames.size(), 2u);
  // Two steps of 0.1 s after Play give 0.2; the step taken before Play must not count.
  EXPECT_NEAR(mixer->GetInputTime(1), 0.2f, 1e-6);
  graph->Destroy();
  EXPECT_FALSE(graph->IsValid());
  // A destroyed graph no longer runs its behaviours, so the count stays at two.
  Step(1, 0.1f);
  EXPECT_EQ(behaviour->frames.size(), 2u);
}

}  // namespace
