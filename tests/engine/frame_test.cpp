// The frame's phase order, lifecycle hooks, execution order and failure isolation.
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine_testing/testing.h"

namespace engine {
namespace {

using testing::PhaseRecorder;

// Looks the recorder up through the current world on each call, so hooks and routines can log
// without holding a pointer to it.
void Rec(std::string_view text) { PhaseRecorder::Of(World::Current()).Record(text); }

class Logged : public Component {
  ENGINE_COMPONENT(Logged, "Test.Logged", Component)

 public:
  std::string tag = "?";
  std::function<void(Logged&)> onStep;

 protected:
  void OnCreated() override { Rec(tag + ".OnCreated"); }
  void OnEnabled() override { Rec(tag + ".OnEnabled"); }
  void OnDisabled() override { Rec(tag + ".OnDisabled"); }
  void OnStarted() override { Rec(tag + ".OnStarted"); }
  void OnStep() override {
    // Logged before the callback, so a step that throws still leaves its entry.
    Rec(tag + ".OnStep");
    if (onStep) onStep(*this);
  }
  void OnLateStep() override { Rec(tag + ".OnLateStep"); }
  void OnDestroyed() override { Rec(tag + ".OnDestroyed"); }
};

// Runs before the default order.
class EarlyLogged : public Logged {
  ENGINE_COMPONENT(EarlyLogged, "Test.EarlyLogged", Logged)

 public:
  // Lower values run first: B is created after A, yet its OnStep and OnLateStep come before A's
  // from frame 2 on.
  static constexpr int kExecutionOrder = -10;

 protected:
  void OnFixedStep() override { Rec(tag + ".OnFixedStep"); }
};

// Takes the tag by value because the coroutine outlives the call expression: a reference to the
// temporary string would dangle after the first co_await.
Routine Ticker(std::string tag) {
  Rec(tag + ".routine");
  co_await NextFrame{};
  Rec(tag + ".routine");
  co_await EndOfFrame{};
  Rec(tag + ".routine");
}

class Proxy : public Component {
  ENGINE_COMPONENT(Proxy, "Tolvane.Proxy", Component)

 public:
  // Native messages find the handler by this registered string, which differs from the C++ name
  // OnMsg.
  static void Describe(TypeBuilder<Proxy>& t) { t.Method("OnMsgFromSDKProxy", &Proxy::OnMsg); }
  void OnMsg(const std::string& text) {
    texts.push_back(text);
    onMain = World::IsMainThread();
  }
  std::vector<std::string> texts;
  bool onMain = false;
};

class Caller : public Component {
  ENGINE_COMPONENT(Caller, "Test.Caller", Component)

 public:
  static void Describe(TypeBuilder<Caller>& t) { t.Method("Ping", &Caller::Ping); }
  void Ping() { frames.push_back(World::Current().frameCount()); }
  std::vector<uint64_t> frames;
};

class FrameTest : public testing::WorldFixture {};

TEST_F(FrameTest, PhaseLogOverThreeFramesForTwoComponents) {
  auto& a = SceneObject::Create("a").AddComponent<Logged>();
  a.tag = "A";  // the hooks of AddComponent ran with the default tag
  a.onStep = [](Logged& self) {
    if (World::Current().frameCount() == 1) {
      auto& b = SceneObject::Create("b").AddComponent<EarlyLogged>();
      b.tag = "B";
      self.StartRoutine(Ticker("A"));
    }
    if (World::Current().frameCount() == 3) Destroy(self.owner());
  };
  Step(3);
  // Each entry is frame:phase, then the text. In frame 1 StartRoutine runs Ticker up to its first
  // co_await at once, hence A.routine within Step, while B, created during that phase, waits for
  // frame 2's Start. In frame 3 A is marked for destruction in Step but still gets its OnLateStep;
  // its disable and destroy hooks come last. Once started, B gets two fixed steps per frame with
  // Step's default arguments.
  const std::vector<std::string> want = {
      "0:Idle ?.OnCreated",     "0:Idle ?.OnEnabled",     "1:Start A.OnStarted",       "1:Step A.OnStep",
      "1:Step ?.OnCreated",     "1:Step ?.OnEnabled",     "1:Step A.routine",          "1:LateStep A.OnLateStep",
      "2:Start B.OnStarted",    "2:Fixed B.OnFixedStep",  "2:Fixed B.OnFixedStep",     "2:Step B.OnStep",
      "2:Step A.OnStep",        "2:Resume A.routine",     "2:LateStep B.OnLateStep",   "2:LateStep A.OnLateStep",
      "2:EndOfFrame A.routine", "3:Fixed B.OnFixedStep",  "3:Fixed B.OnFixedStep",     "3:Step B.OnStep",
      "3:Step A.OnStep",        "3:LateStep B.OnLateStep", "3:LateStep A.OnLateStep",  "3:Destroy A.OnDisabled",
      "3:Destroy A.OnDestroyed",
  };
  EXPECT_EQ(recorder().log(), want);
}

TEST_F(FrameTest, ThrowingHookIsLoggedAndTheFrameGoesOn) {
  auto& bad = SceneObject::Create("bad").AddComponent<Logged>();
  bad.tag = "Bad";
  bad.onStep = [](Logged&) { throw std::runtime_error("boom"); };
  auto& good = SceneObject::Create("good").AddComponent<Logged>();
  good.tag = "Good";
  Step(2);
  EXPECT_TRUE(console().Has(Channel::Exception, "boom (in Test.Logged.OnStep)")) << console().Dump();
  EXPECT_FALSE(console().Has(Channel::Exception, "runtime_error")) << "the message alone: " << console().Dump();
  // One entry for each of the two frames: a throw neither disables the component nor stops its
  // next step.
  EXPECT_EQ(console().Count(Channel::Exception), 2);
  int goodSteps = 0, lateSteps = 0;
  for (const auto& line : recorder().log()) {
    goodSteps += line.ends_with("Good.OnStep");
    lateSteps += line.ends_with("Bad.OnLateStep");
  }
  EXPECT_EQ(goodSteps, 2);
  EXPECT_EQ(lateSteps, 2);  // the thrower itself keeps its other hooks
}

TEST_F(FrameTest, DeactivationRunsDisablesInPreOrderAndReactivationEnables) {
  auto& root = SceneObject::Create("root");
  auto& child = SceneObject::Create("child");
  child.transform().SetParent(&root.transform());
  root.AddComponent<Logged>().tag = "R";
  child.AddComponent<Logged>().tag = "C";
  Step();
  // Drops the creation and start entries. The frame count stays at 1 after the step, which is why
  // the expected lines read 1:Idle.
  recorder().Clear();
  root.SetActive(false);
  // Only the effective state follows the parent; the child's own flag is kept, which lets
  // reactivating the root bring the child back.
  EXPECT_FALSE(child.activeInTree());
  EXPECT_TRUE(child.active());
  root.SetActive(true);
  EXPECT_EQ(recorder().log(),
            (std::vector<std::string>{"1:Idle R.OnDisabled", "1:Idle C.OnDisabled", "1:Idle R.OnEnabled",
                                      "1:Idle C.OnEnabled"}));
}

TEST_F(FrameTest, ComponentsOnAnInactiveObjectAreCreatedAtFirstActivation) {
  auto& o = SceneObject::Create("o");
  o.SetActive(false);
  auto& c = o.AddComponent<Logged>();
  // Unlike on an active object, the tag is set before any hook has run, so OnCreated already logs
  // L instead of ?.
  c.tag = "L";
  Step();
  EXPECT_TRUE(recorder().log().empty());
  o.SetActive(true);
  Step();
  EXPECT_EQ(recorder().log(), (std::vector<std::string>{"1:Idle L.OnCreated", "1:Idle L.OnEnabled",
                                                        "2:Start L.OnStarted", "2:Step L.OnStep",
                                                        "2:LateStep L.OnLateStep"}));
}

TEST_F(FrameTest, PostedWorkAndNativeMessagesRunOnTheMainThread) {
  auto& proxy = SceneObject::Create("SDKProxyManager").AddComponent<Proxy>();
  std::thread::id ranOn;
  bool postedOnMain = false;
  std::thread worker([&] {
    World& w = World::Current();
    // The lambda writes to locals by reference, which holds because Step runs it before this test
    // body returns.
    w.Post([&] {
      ranOn = std::this_thread::get_id();
      postedOnMain = World::IsMainThread();
    });
    w.PostNativeMessage("SDKProxyManager", "OnMsgFromSDKProxy", "{\"a\":1}");
    w.PostNativeMessage("SDKProxyManager", "OnMsgFromSDKProxy", "second");
    w.PostNativeMessage("Nobody", "OnMsgFromSDKProxy", "lost");
  });
  worker.join();
  EXPECT_TRUE(proxy.texts.empty());  // nothing runs before the next frame
  Step();
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  EXPECT_TRUE(postedOnMain);
  EXPECT_TRUE(proxy.onMain);
  EXPECT_EQ(proxy.texts, (std::vector<std::string>{"{\"a\":1}", "second"}));
  EXPECT_TRUE(console().Has(Channel::Warning, "Native message Nobody.OnMsgFromSDKProxy has no receiver"));
}

TEST_F(FrameTest, TimedCallsRunAtTheResumePointInScaledTime) {
  auto& c = SceneObject::Create("c").AddComponent<Caller>();
  c.CallLater("Ping", 0);       // next frame, never at once
  c.CallLater("Ping", 0.1f);    // 0.1 s of scaled time
  c.CallLater("Missing", 1);    // warned, dropped
  EXPECT_TRUE(c.frames.empty());
  // With frames of 0.05 s, the zero delay fires in frame 1 and the 0.1 s one in frame 2, once 2 x
  // 0.05 has passed.
  Step(3, 0.05f);
  EXPECT_EQ(c.frames, (std::vector<uint64_t>{1, 2}));
  c.frames.clear();
  // Scheduled after frame 3. Frames 4 to 8 add no scaled time at scale 0, so the first 0.1 s ends
  // in frame 10 (frames 9 and 10 give 0.05 each) and the next in frame 12.
  c.CallEvery("Ping", 0.1f, 0.1f);
  world().time().SetScale(0);
  Step(5, 0.05f);
  EXPECT_TRUE(c.frames.empty());
  world().time().SetScale(1);
  Step(4, 0.05f);
  EXPECT_EQ(c.frames, (std::vector<uint64_t>{10, 12}));
  c.owner().SetActive(false);  // deactivation cancels timed calls
  // The repeating Ping would still be due had the object stayed active.
  EXPECT_FALSE(c.IsCallPending());
  EXPECT_TRUE(console().Has(Channel::Warning, "has no method \"Missing\""));
}

}  // namespace
}  // namespace engine
