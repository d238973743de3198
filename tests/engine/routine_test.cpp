// Routines: where each wait resumes, and when routines die.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine_testing/testing.h"

namespace engine {
namespace {

using testing::PhaseRecorder;

// Runs small coroutines on a host component and compares the log they leave with an expected one.
// Rec writes to the current world's PhaseRecorder, whose entries carry the frame number and phase,
// as in "1:Resume b", so an expected line fixes both the frame and the point within it where a
// routine went on. WaitsAndLifetimes drives a table of routine bodies with optional actions
// between frames, and the tests after it cover self-stopping, an inactive host and script
// iterators.
void Rec(std::string_view text) { PhaseRecorder::Of(World::Current()).Record(text); }

// Adds nothing to Component and serves only to start routines on. Its type name reappears in the
// message logged for a routine that throws.
class Host : public Component {
  ENGINE_COMPONENT(Host, "Test.Host", Component)
};

// Logs when the coroutine frame goes away (the routine died or ended).
struct FrameGuard {
  ~FrameGuard() { Rec("gone"); }
};

Routine FirstStepIsSynchronous() {
  Rec("a");
  co_await NextFrame{};
  Rec("b");
}

Routine ScaledWait() {
  Rec("a");
  // Time stands still in frames 1 to 4 of its case. Frames 5, 6 and 7 then add 3 × 1/30 = 0.1 s,
  // so "b" comes in frame 7.
  co_await Seconds{0.1f};
  Rec("b");
}

Routine RealWait() {
  Rec("a");
  co_await NextFrame{};
  Rec("next frame");
  // This wait begins in frame 1, after the NextFrame, so its 0.1 s are over in frame 4 even at
  // time scale 0.
  co_await RealSeconds{0.1f};
  Rec("b");
}

Routine EndOfFrameWaits() {
  co_await NextFrame{};
  Rec("b");
  co_await EndOfFrame{};
  Rec("c");
  // Already at the end of frame 1, so this second wait lasts until the end of frame 2 instead of
  // returning at once.
  co_await EndOfFrame{};
  Rec("d");
}

Routine Forever() {
  FrameGuard g;
  // Never ends by itself, so "gone" in the log means that something killed the routine.
  for (;;) {
    co_await NextFrame{};
    Rec("tick");
  }
}

Routine Child() {
  Rec("child 1");
  co_await NextFrame{};
  Rec("child 2");
}

Routine Parent() {
  Rec("parent 1");
  // The child starts at once, in the same step as the parent. It ends in frame 1, and the parent
  // goes on in frame 2.
  co_await Child();
  Rec("parent 2");
}

Routine DoneThingsDoNotSuspend() {
  auto op = std::make_shared<AsyncOp>();
  Rec("a");
  co_await Until{[] { return true; }};
  // An empty handle counts as finished, so "b" is still logged inside StartRoutine.
  co_await RoutineHandle{};
  Rec("b");
  co_await Seconds{0};  // zero or less: the next frame
  Rec("c");
}

Routine Throws() {
  co_await NextFrame{};
  throw std::runtime_error("routine failed");
}

struct Case {
  const char* name;
  // A function rather than a Routine, so the coroutine is created only when its case runs.
  Routine (*body)();
  // Runs before the given frame (0: none).
  std::function<void(World&, Host&, uint64_t frame)> before;
  int frames;
  std::vector<std::string> want;
};

class RoutineTest : public testing::WorldFixture {};

TEST_F(RoutineTest, WaitsAndLifetimes) {
  const Case cases[] = {
      {"first step inside StartRoutine", FirstStepIsSynchronous, {}, 2, {"0:Idle a", "1:Resume b"}},
      {"time scale 0 stops scaled waits",
       ScaledWait,
       [](World& w, Host&, uint64_t f) {
         if (f == 1) w.time().SetScale(0);
         if (f == 5) w.time().SetScale(1);
       },
       8,
       {"0:Idle a", "7:Resume b"}},
      {"real-time and next-frame waits go on at time scale 0",
       RealWait,
       [](World& w, Host&, uint64_t f) {
         if (f == 1) w.time().SetScale(0);
       },
       6,
       {"0:Idle a", "1:Resume next frame", "4:Resume b"}},
      {"end of frame", EndOfFrameWaits, {}, 3, {"1:Resume b", "1:EndOfFrame c", "2:EndOfFrame d"}},
      {"dies with its object's deactivation",
       Forever,
       [](World&, Host& h, uint64_t f) {
         if (f == 3) h.owner().SetActive(false);
         // Reactivating the object does not bring the routine back: no tick follows "gone".
         if (f == 4) h.owner().SetActive(true);
       },
       5,
       {"1:Resume tick", "2:Resume tick", "2:Idle gone"}},
      {"survives a component disable",
       Forever,
       [](World&, Host& h, uint64_t f) {
         if (f == 2) h.SetEnabled(false);
       },
       3,
       {"1:Resume tick", "2:Resume tick", "3:Resume tick"}},
      {"dies with its object",
       Forever,
       [](World&, Host& h, uint64_t f) {
         // Destroy takes effect late in the frame, so the routine still ticks in frame 2 and dies
         // in that frame's Destroy phase.
         if (f == 2) Destroy(h.owner());
       },
       4,
       {"1:Resume tick", "2:Resume tick", "2:Destroy gone"}},
      {"stopped by handle",
       Forever,
       [](World&, Host& h, uint64_t f) {
         if (f == 2) h.StopAllRoutines();
       },
       3,
       {"1:Resume tick", "1:Idle gone"}},
      {"a parent resumes after its nested routine ends",
       Parent,
       {},
       3,
       {"0:Idle parent 1", "0:Idle child 1", "1:Resume child 2", "2:Resume parent 2"}},
      {"awaiting something done does not suspend", DoneThingsDoNotSuspend, {}, 2, {"0:Idle a", "0:Idle b", "1:Resume c"}},
      {"a throw ends that routine", Throws, {}, 3, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each case in a new world, so frame numbers and the log begin again from 0.
    Restart();
    auto& host = SceneObject::Create("host").AddComponent<Host>();
    host.StartRoutine(c.body());
    Ref<Host> ref(host);
    for (int f = 1; f <= c.frames; ++f) {
      // The host may have been destroyed by an earlier frame's action; ref then turns false and
      // the dangling reference is not passed on.
      if (c.before && ref) c.before(world(), host, static_cast<uint64_t>(f));
      world().Step(1.0f / 30);
    }
    EXPECT_EQ(recorder().log(), c.want);
  }
  EXPECT_TRUE(console().Has(Channel::Exception, "routine failed (in Test.Host routine)"));
  EXPECT_EQ(world().routineCount(), 0u);
}

// Stops its own handle between two waits: it ends at that wait and runs nothing after it.
Routine StopsItself(Host* host, const RoutineHandle* self) {
  FrameGuard g;
  // Has to suspend before *self is read: the first step runs inside StartRoutine, when the
  // caller's handle is not yet assigned.
  co_await NextFrame{};
  Rec("stopping");
  // Stopping a routine from within does not cut it off here; it runs on to its next co_await and
  // is destroyed there, in the same frame.
  host->StopRoutine(*self);
  co_await NextFrame{};
  Rec("after the stop");
}

TEST_F(RoutineTest, ARoutineThatStopsItselfEnds) {
  auto& host = SceneObject::Create("host").AddComponent<Host>();
  RoutineHandle handle;
  handle = host.StartRoutine(StopsItself(&host, &handle));
  EXPECT_TRUE(handle.running());
  for (int f = 0; f < 4; ++f) world().Step(1.0f / 30);
  EXPECT_EQ(recorder().log(), (std::vector<std::string>{"1:Resume stopping", "1:Resume gone"}));
  EXPECT_FALSE(handle.running());
  EXPECT_EQ(world().routineCount(), 0u);
}

TEST_F(RoutineTest, StartOnAnInactiveObjectIsRefused) {
  auto& host = SceneObject::Create("host").AddComponent<Host>();
  host.owner().SetActive(false);
  RoutineHandle h = host.StartRoutine(FirstStepIsSynchronous());
  // The refusal comes before the first step, so even the synchronous "a" is missing from the log.
  EXPECT_FALSE(h.running());
  EXPECT_TRUE(recorder().log().empty());
  EXPECT_TRUE(console().Has(Channel::Error, "Cannot start a routine on inactive object \"host\""));
}

// A script iterator: waits a boxed second, then a frame, then ends.
class Script final : public IRoutineSource {
 public:
  bool MoveNext() override {
    Rec("move " + std::to_string(step_));
    // True for the first two calls and false for the third, with the log showing the count before
    // it is raised.
    return ++step_ <= 2;
  }
  Value Current() override {
    if (step_ == 1) return Value::Payload(std::make_shared<Seconds>(Seconds{0.1f}));
    // A plain number is no wait, so the iterator simply goes on in the next frame.
    return Value(int32_t{7});
  }
  void Dispose() override { Rec("dispose"); }

 private:
  int step_ = 0;
};

TEST_F(RoutineTest, ScriptIteratorsPickTheirWaitFromCurrent) {
  auto& host = SceneObject::Create("host").AddComponent<Host>();
  host.StartRoutine(std::make_shared<Script>());
  // With 0.05 s frames the boxed 0.1 s ends in frame 2.
  Step(5, 0.05f);
  EXPECT_EQ(recorder().log(), (std::vector<std::string>{"0:Idle move 0", "2:Resume move 1", "3:Resume move 2",
                                                        "3:Resume dispose"}));
}

}  // namespace
}  // namespace engine
