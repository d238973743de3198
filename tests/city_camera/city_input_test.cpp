// The city's gesture front end: how pinch, drag and tap events reach the camera, the name
// plates and the scripts' click hook.
#include <optional>

#include "city_fixture.h"
#include "engine/input.h"

namespace city_test {
namespace {

using gestures::GestureState;
using S = GestureState;

// Adds the gesture component to the rig and logs its clicks, writing none for a click without an
// object. The component is made after the base fixture's step, so it has not been stepped yet: a
// test can still give it recognisers, or call its handlers directly.
class CityInputTest : public CityFixture {
 protected:
  void SetUp() override {
    CityFixture::SetUp();
    click = &engine::SceneObject::Create("CityInput").AddComponent<MainCityMapClick>();
    click->movement = engine::Ref<MainCityCameraMovement2>(move);
    click->camera = engine::Ref<engine::Camera>(cam);
    click->OnClick = [this](engine::SceneObject* o) { clicks.push_back(o ? o->name() : "none"); };
  }
  MainCityMapClick* click = nullptr;
  std::vector<std::string> clicks;
};

// One hand-made gesture event, at the screen centre unless a position is given; delta becomes the
// gesture's pinchDelta.
struct Event {
  char kind;  // 'p' pinch, 'd' drag, 't' tap
  GestureState state;
  float x = 667, y = 375, delta = 0;
};

TEST_F(CityInputTest, GesturesRouteToTheCameraAndTheNamePlates) {
  Building("a12", 200, 100);  // under the screen centre
  struct Case {
    const char* name;
    bool chosen;  // a building is chosen
    std::vector<Event> events;
    std::vector<std::string> notices;
    std::optional<Vector3> camera;  // where the camera ends (none: not moved)
    std::vector<std::string> clicks;
  };
  // Drags move the camera 3 units per pixel against the finger. In the first row 10 pixels left
  // take x from 200 to 230, and the glide adds three more steps of 30, giving 320; in the second
  // the pinch cuts the glide off at 230. In the edge row 34 and 50 pixels give 102 and 150, and
  // since the last accepted position repeats the one before, the release adds nothing. The zoom
  // row runs along the 45-degree view, so 18 down comes with 18 forward.
  const Case cases[] = {
      {"a drag pans, a quick release glides three steps on and hides the plates",
       false,
       {{'d', S::Started}, {'d', S::InProgress, 657, 375}, {'d', S::Ended, 657, 375}},
       {"ShowCityBuildName", "HideCityBuildName"},
       Vector3(320, 100, 0),
       {}},
      {"a pinch during a drag ends the drag without a glide",
       false,
       {{'d', S::Started}, {'d', S::InProgress, 657, 375}, {'p', S::Started}, {'d', S::InProgress, 600, 375},
        {'d', S::Ended, 600, 375}, {'p', S::Ended}},
       {"ShowCityBuildName", "HideCityBuildName", "HideCityBuildName", "HideCityBuildName"},
       Vector3(230, 100, 0),
       {}},
      {"a drag during a pinch never reaches the camera",
       false,
       {{'p', S::Started}, {'d', S::Started}, {'d', S::InProgress, 600, 375}, {'d', S::Ended, 600, 375}},
       {"HideCityBuildName"},
       std::nullopt,
       {}},
      {"a pinch zooms at once: spreading lowers the camera",
       false,
       {{'p', S::Started}, {'p', S::InProgress, 667, 375, 10}, {'p', S::Ended}},
       {"HideCityBuildName", "HideCityBuildName", "HideCityBuildName"},
       Vector3(200, 82, 18),  // 100 + 10 × −0.03 × 60
       {}},
      {"drag positions at the screen edge count, one pixel beyond does not",
       false,
       {{'d', S::Started, 1300, 700}, {'d', S::InProgress, 1334, 750}, {'d', S::InProgress, 1335, 700},
        {'d', S::InProgress, 1334, 751}, {'d', S::InProgress, 1334, 750}, {'d', S::Ended, 1334, 750}},
       {"ShowCityBuildName", "HideCityBuildName"},
       Vector3(200 - 102, 100, 0 - 150),
       {}},
      {"a tap clicks the building under it, or none on empty ground",
       false,
       {{'t', S::Ended}, {'t', S::Ended, 100, 100}, {'t', S::Started}},
       {},
       std::nullopt,
       {"a12", "none"}},
      {"pinches and drags are dropped while a building is chosen; taps are not",
       true,
       {{'p', S::Started}, {'p', S::InProgress, 667, 375, 10}, {'d', S::Started}, {'d', S::InProgress, 600, 375},
        {'t', S::Ended}},
       {},
       std::nullopt,
       {"a12"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One rig serves all the rows, so what a row can change is put back first. Without this the
    // 320 of the first row would be the starting point of the second, and the pinch that the third
    // row leaves open would still be on in the fourth.
    cam->transform().SetPositionAndRotation({200, 100, 0}, original->transform().rotation());
    move->curDistance = 100;
    move->hasSelectBuild = c.chosen;
    click->isPinch = click->isDrag = false;
    notices.clear();
    clicks.clear();
    for (const Event& e : c.events) {
      gestures::Gesture g;
      g.state = e.state;
      g.position = {e.x, e.y};
      g.pinchDelta = e.delta;
      if (e.kind == 'p') click->OnPinch(g);
      else if (e.kind == 'd') click->OnDrag(g);
      else click->OnTap(g);
    }
    // Sixty steps let a glide run out before the camera is compared.
    Seconds(2);
    EXPECT_EQ(NoticeNames(), c.notices);
    ExpectNear(CamPos(), c.camera.value_or(Vector3(200, 100, 0)));
    EXPECT_EQ(clicks, c.clicks);
    EXPECT_FALSE(move->isDraging);
  }
}

TEST_F(CityInputTest, APinchStartingDuringARecognisedDragFailsTheDragAndTheTap) {
  auto& pad = engine::SceneObject::Create("Pad");
  auto& drag = pad.AddComponent<gestures::DragRecognizer>();
  auto& tap = pad.AddComponent<gestures::TapRecognizer>();
  auto& pinch = pad.AddComponent<gestures::PinchRecognizer>();
  click->drag = engine::Ref<gestures::DragRecognizer>(&drag);
  click->tap = engine::Ref<gestures::TapRecognizer>(&tap);
  click->pinch = engine::Ref<gestures::PinchRecognizer>(&pinch);
  Step();  // the subscriptions are made before the first frame
  std::vector<GestureState> dragStates;
  drag.Subscribe([&](const gestures::Gesture& g) { dragStates.push_back(g.state); });

  auto touch = [&](int finger, float x, engine::TouchPhase phase) {
    engine::Touch t;
    t.fingerId = finger;
    t.position = {x, 375};
    t.phase = phase;
    world().input().FeedTouch(t);
  };
  // The finger moves over two steps, 10 pixels at a time, so the drag is recognised and running
  // before the second finger lands.
  touch(0, 667, engine::TouchPhase::Began);
  Step();
  touch(0, 657, engine::TouchPhase::Moved);
  Step();
  touch(0, 647, engine::TouchPhase::Moved);
  Step();
  EXPECT_TRUE(click->isDrag);
  EXPECT_TRUE(move->isDraging);
  // Kept from before the second finger lands; the exact comparison at the end fails on the
  // smallest glide or leftover pan.
  const Vector3 dragged = CamPos();
  EXPECT_GT(dragged.x, 200);
  // Finger 0 stays at 647 while finger 1 goes from 900 to 950, which widens the gap from 253 to
  // 303 pixels and makes it a pinch.
  touch(1, 900, engine::TouchPhase::Began);
  Step();
  touch(1, 950, engine::TouchPhase::Moved);
  Step();
  EXPECT_TRUE(click->isPinch);
  EXPECT_EQ(drag.state(), GestureState::Failed);
  ASSERT_FALSE(dragStates.empty());
  EXPECT_EQ(dragStates.back(), GestureState::Failed);
  EXPECT_FALSE(click->isDrag);
  EXPECT_FALSE(move->isDraging);
  EXPECT_EQ(move->moveTLDescr, 0);  // no glide
  EXPECT_EQ(CamPos().x, dragged.x);
}

}  // namespace
}  // namespace city_test
