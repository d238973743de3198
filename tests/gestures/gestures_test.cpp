/*
 * Drives the tap, drag and pinch recognizers with scripted touches, one world step at a time, and
 * compares what comes out with expected lists. A listener on the recognizer copies its events into
 * a Run, and Steps adds the state read after each frame, so a case can tell a state that merely
 * held from one that was announced. The later tests cover the movement figures, vetoes and forced
 * failure, and selection through a ray caster.
 */
#include "platform_gestures/gestures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/physics.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine_testing/testing.h"

namespace {

using engine::Vector2;
using gestures::GestureState;
using S = GestureState;

class GestureTest : public engine::testing::WorldFixture {
 protected:
  // Each frame's state after the input phase, and each event the listeners heard.
  struct Run {
    std::vector<S> frames;
    std::vector<gestures::Gesture> events;
  };

  template <class R>
  R& Recognizer(Run& run) {
    auto& r = engine::SceneObject::Create("gestures").AddComponent<R>();
    // The listener keeps a reference to run, so run has to stay alive for as long as the
    // recognizer can raise events.
    r.Subscribe([&run](const gestures::Gesture& g) { run.events.push_back(g); });
    return r;
  }

  // Steps before it reads, so frames[i] is the state left by the frame in which the script's
  // After(i) touches act.
  void Steps(gestures::GestureRecognizer& r, Run& run, int frames) {
    for (int i = 0; i < frames; ++i) {
      Step();
      run.frames.push_back(r.state());
    }
  }

  static std::vector<S> States(const Run& run) {
    std::vector<S> s;
    for (auto& e : run.events) s.push_back(e.state);
    return s;
  }
};

TEST_F(GestureTest, StateSequencesOfTapDragAndPinch) {
  struct Case {
    const char* what;
    int kind;  // 0 tap, 1 drag, 2 pinch
    // After(n) counts from the start of the script, not from the After before it.
    std::function<void(engine::testing::InputScript&)> script;
    std::vector<S> frames, events;
  };
  const Vector2 p{100, 100};
  const Case cases[] = {
      {"tap", 0, [&](auto& in) { in.After(0).TouchDown(0, p).After(1).TouchUp(0); },
       {S::Started, S::Ended, S::Ready}, {S::Ended}},
      {"tap that moves too far", 0, [&](auto& in) { in.After(0).TouchDown(0, p).After(1).TouchMove(0, p + Vector2(20, 0)); },
       {S::Started, S::Failed, S::Ready}, {}},
      {"drag", 1,
       [&](auto& in) {
         // The 3 pixel move leaves the drag Ready and the 20 pixel one starts it. The hold in
         // frame 4 keeps the state InProgress without raising an event, so InProgress stands twice
         // in frames and once in events.
         in.After(0).TouchDown(0, p).After(1).TouchMove(0, p + Vector2(3, 0)).After(2).TouchMove(0, p + Vector2(20, 0));
         in.After(3).TouchMove(0, p + Vector2(30, 0)).After(4).TouchHold(0).After(5).TouchUp(0);
       },
       {S::Ready, S::Ready, S::Started, S::InProgress, S::InProgress, S::Ended, S::Ready},
       {S::Started, S::InProgress, S::Ended}},
      {"touch lifted before it dragged", 1,
       [&](auto& in) { in.After(0).TouchDown(0, p).After(1).TouchMove(0, p + Vector2(3, 0)).After(2).TouchUp(0); },
       {S::Ready, S::Ready, S::Ready}, {}},
      {"pinch", 2,
       [&](auto& in) {
         // The gap is 100 at first; 110 starts the pinch and 130 continues it. Lifting one of the
         // two fingers is enough to end it.
         in.After(0).TouchDown(0, {100, 100}).TouchDown(1, {200, 100});
         in.After(1).TouchMove(1, {210, 100}).After(2).TouchMove(1, {230, 100}).After(3).TouchUp(1);
       },
       {S::Ready, S::Started, S::InProgress, S::Ended, S::Ready}, {S::Started, S::InProgress, S::Ended}},
  };
  for (const Case& c : cases) {
    Run run;
    gestures::GestureRecognizer* r = nullptr;
    if (c.kind == 0) r = &Recognizer<gestures::TapRecognizer>(run);
    else if (c.kind == 1) r = &Recognizer<gestures::DragRecognizer>(run);
    else r = &Recognizer<gestures::PinchRecognizer>(run);
    engine::testing::InputScript in(world());
    c.script(in);
    // The length of the expected list decides how many frames run. The lists end in Ready to show
    // that the recognizer has reset itself.
    Steps(*r, run, static_cast<int>(c.frames.size()));
    EXPECT_EQ(run.frames, c.frames) << c.what;
    EXPECT_EQ(States(run), c.events) << c.what;
    // Goes before run leaves scope, because the listener writes into run. A recognizer left alive
    // would also react to the next case's touches.
    engine::DestroyNow(r->owner());
  }

  // A finger held past maxDuration makes no tap, even when it lifts later.
  Run held;
  auto& tap = Recognizer<gestures::TapRecognizer>(held);
  engine::testing::InputScript in(world());
  // The finger lands in the first step, so after three steps of 0.25 s it has been down for 0.5 s,
  // and after the fourth for 0.75 s. It lifts in the ninth step, which the last six steps cover.
  in.After(0).TouchDown(0, p).After(8).TouchUp(0);
  Step(3, 0.25f);
  EXPECT_EQ(tap.state(), S::Started);  // half a second exactly is still a tap
  Step(1, 0.25f);
  EXPECT_EQ(tap.state(), S::Failed);
  Step(6, 0.25f);
  EXPECT_TRUE(held.events.empty());
}

TEST_F(GestureTest, DragAndPinchReportTheirMovement) {
  Run drag, pinch;
  Recognizer<gestures::DragRecognizer>(drag);
  Recognizer<gestures::PinchRecognizer>(pinch);
  engine::testing::InputScript in(world());
  in.After(0).TouchDown(0, {100, 100}).TouchDown(1, {200, 100});
  // Both fingers move apart by 10, taking the gap from 100 to 120. The next move takes it from 120
  // to 230 - 90 = 140, so both pinch events carry 20.
  in.After(1).TouchMove(0, {90, 100}).TouchMove(1, {210, 100});
  in.After(2).TouchMove(1, {230, 100});
  Step(3);
  // Frame 2 moves only finger 1, and the drag follows finger 0, so the drag has nothing more to
  // report after its start.
  ASSERT_EQ(drag.events.size(), 1u);
  EXPECT_EQ(drag.events[0].delta, Vector2(-10, 0));
  ASSERT_EQ(pinch.events.size(), 2u);
  EXPECT_FLOAT_EQ(pinch.events[0].pinchDelta, 20);  // the whole spread at its start
  EXPECT_FLOAT_EQ(pinch.events[1].pinchDelta, 20);  // then per event
  EXPECT_FLOAT_EQ(pinch.events[1].gap, 140);
}

TEST_F(GestureTest, AVetoFailsTheGestureAndForceFailEndsOneUntilTheFingersLift) {
  Run run;
  auto& drag = Recognizer<gestures::DragRecognizer>(run);
  bool allow = false;
  // Returning false refuses the gesture, true lets it start. allow is captured by reference, so
  // flipping it later changes the answer without a new veto.
  drag.veto = [&](const gestures::Gesture&) { return allow; };
  engine::testing::InputScript in(world());
  in.After(0).TouchDown(0, {0, 0}).After(1).TouchMove(0, {20, 0}).After(2).TouchMove(0, {40, 0}).After(3).TouchUp(0);
  Steps(drag, run, 5);
  // The move to 40 in frame 2 finds the finger still down after the refusal, and no second attempt
  // is made with it.
  EXPECT_EQ(run.frames, (std::vector<S>{S::Ready, S::Failed, S::Ready, S::Ready, S::Ready}));
  // A veto is announced as a Failed event, unlike the tap that moved too far, which failed
  // silently.
  EXPECT_EQ(States(run), std::vector<S>{S::Failed});

  allow = true;
  // Empties the same Run object in place, so the listener's reference stays good.
  run = {};
  engine::testing::InputScript in2(world());
  in2.After(0).TouchDown(0, {0, 0}).After(1).TouchMove(0, {20, 0});
  in2.After(2).TouchMove(0, {40, 0}).After(3).TouchMove(0, {60, 0}).After(4).TouchUp(0);
  // Stops right after the frame that starts the drag, so ForceFail meets a running gesture.
  Steps(drag, run, 2);
  ASSERT_EQ(drag.state(), S::Started);
  drag.ForceFail();
  // The state changes within the call, without waiting for a step.
  EXPECT_EQ(drag.state(), S::Failed);
  drag.ForceFail();  // over already: nothing more
  Steps(drag, run, 3);
  EXPECT_EQ(States(run), (std::vector<S>{S::Started, S::Failed}));  // the held finger starts nothing
}

TEST_F(GestureTest, TheRayCasterSelectsWhatIsUnderTheGestureAndMessagesGoByName) {
  auto& cam = engine::SceneObject::Create("camera");
  cam.SetTag("MainCamera");
  cam.AddComponent<engine::Camera>();
  cam.transform().SetPosition({0, 0, -10});
  auto& box = engine::SceneObject::Create("box");
  box.AddComponent<engine::BoxCollider>();
  box.SetLayer(3);

  EXPECT_EQ(gestures::ScreenRaycaster::FindFirst(), nullptr);
  // AddComponentByName finds the type by its registered name, so the registration has to come
  // first.
  gestures::RegisterGestureTypes(world().types());
  auto& casterObj = engine::SceneObject::Create("caster");
  auto& caster = *dynamic_cast<gestures::ScreenRaycaster*>(casterObj.AddComponentByName("gestures.ScreenRaycaster"));
  EXPECT_EQ(gestures::ScreenRaycaster::FindFirst(), &caster);

  Run run;
  auto& tap = Recognizer<gestures::TapRecognizer>(run);
  tap.raycaster = &caster;
  const Vector2 centre{1334 / 2.0f, 750 / 2.0f};
  engine::testing::InputScript in(world());
  // Two taps in one script: the first on the box in frames 0 and 1, the second near the corner in
  // frames 2 and 3.
  in.After(0).TouchDown(0, centre).After(1).TouchUp(0);
  in.After(2).TouchDown(0, {5, 5}).After(3).TouchUp(0);
  Step(4);
  ASSERT_EQ(run.events.size(), 2u);
  EXPECT_EQ(run.events[0].selection.get(), &box);
  EXPECT_EQ(run.events[1].selection.get(), nullptr);  // nothing at the corner

  // The mask holds one bit per layer. The box is on layer 3, so 1 << 4 misses it and 1 << 3 hits
  // it.
  caster.layerMask = 1 << 4;  // the box's layer is not in the mask
  EXPECT_FALSE(caster.Raycast(centre).has_value());
  caster.layerMask = 1 << 3;
  EXPECT_TRUE(caster.Raycast(centre).has_value());

  // Method delivery names a method no component has: a warning, and the listener still hears it.
  tap.sendMessage = true;
  engine::testing::InputScript in2(world());
  in2.After(0).TouchDown(0, centre).After(1).TouchUp(0);
  Step(2);
  // run was not cleared, so this is the two taps from before plus the new one.
  EXPECT_EQ(run.events.size(), 3u);
  EXPECT_TRUE(console().Has(engine::Channel::Warning, "OnTap"));
}

}  // namespace
