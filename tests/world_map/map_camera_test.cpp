// The ground-target camera under drags, glides, zooms and moves, the map scene's gestures and
// the automatic kingdom entry, on the stepped clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/game_event_manager.h"
#include "core/mvc/facade.h"
#include "core/mvc/mediator.h"
#include "engine/camera.h"
#include "engine/event_system.h"
#include "engine/physics.h"
#include "engine/rect_transform.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/ui_canvas.h"
#include "engine/ui_graphics.h"
#include "engine_testing/testing.h"
#include "core/world_owned.h"
#include "world/map_camera.h"

namespace {

using engine::Vector3;
using gestures::GestureState;
using Tolvane::CameraMovements4;
using Tolvane::TerrainMapClick;

void ExpectNear(Vector3 a, Vector3 b, float tol = 1e-2f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// A camera tilted 45 degrees looks down on the ground and is driven by a movement component on a
// separate object. Each test starts with the view on (400, 0, 400) and counts finished moves in
// moveEnds.
class MapCameraTest : public engine::testing::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    auto& camObj = engine::SceneObject::Create("MapCamera");
    camObj.SetTag("MainCamera");
    cam = &camObj.AddComponent<engine::Camera>();
    cam->transform().SetEulerAngles({45, 0, 0});
    auto& rig = engine::SceneObject::Create("MapRig");
    mover = &rig.AddComponent<CameraMovements4>();
    mover->dragEndTween = true;
    mover->OnMoveEnd = [this] { ++moveEnds; };
    Place({400, 0, 400});
    // The camera is put in place at the end of a frame, so positions read before a step would
    // still be the old ones.
    Step();
  }
  // The camera over a ground point at the current distance.
  void Place(Vector3 target) { mover->CalcCameraPos(target, true); }
  Vector3 Target() const { return mover->GetCenterWorldPos(); }
  // The middle of the 1334 x 750 screen, the pixel whose ray meets the ground at the target.
  Vector3 Centre() const { return {667, 375, 0}; }
  // Thirty steps make a second, rounded to whole steps: 0.9 gives 27 and 0.2 gives 6. A check at
  // 0.9 and another 0.2 later therefore fall on either side of a one-second tween.
  void Seconds(float s) { Step(static_cast<int>(s * 30 + 0.5f)); }

  engine::Camera* cam = nullptr;
  CameraMovements4* mover = nullptr;
  int moveEnds = 0;
};

// The squared length of the last drag step decides about the glide: 3, 4 gives 9 + 16 = 25 and
// stays put, while 4, 4 gives 32 and glides.
TEST_F(MapCameraTest, TheGroundUnderTheFingerStaysUnderItAndAQuickReleaseGlides) {
  struct Case {
    const char* name;
    Vector3 step;
    bool glides;
  };
  for (const Case c : {Case{"3,4 is 25 squared pixels: no glide", {3, 4, 0}, false},
                       Case{"4,4 glides for a second", {4, 4, 0}, true}}) {
    SCOPED_TRACE(c.name);
    Place({400, 0, 400});
    Step();
    moveEnds = 0;
    // Taken before the drag begins: this is the ground point that must still lie under the finger
    // after the camera has moved.
    const Vector3 grabbed = mover->GetHitWorldPos(Centre(), 0);
    mover->BeginDrag(Centre());
    mover->DoDrag(Centre() + c.step);
    ExpectNear(mover->GetHitWorldPos(Centre() + c.step, 0), grabbed);
    // Towards the ground three steps back past the centre.
    const Vector3 glideEnd = mover->GetTargetWPosByScreen(Centre() - c.step * 3);
    mover->EndDrag();
    EXPECT_EQ(mover->moveTLDescr != 0, c.glides);
    // Without a glide the release itself reports the end. With one, the report waits until the
    // tween is done.
    EXPECT_EQ(moveEnds, c.glides ? 0 : 1);
    const Vector3 dragged = Target();
    Seconds(0.9f);
    EXPECT_EQ(moveEnds, c.glides ? 0 : 1);
    Seconds(0.2f);
    EXPECT_EQ(moveEnds, 1);
    ExpectNear(Target(), c.glides ? glideEnd : dragged);
    if (c.glides) {
      // Makes sure the glide covers a real distance, since the comparison above would also pass if
      // the end lay where the drag stopped.
      EXPECT_GT((glideEnd - dragged).magnitude(), 0.5f);
    }
  }
}

// Targets are clamped on each axis by itself: x 900 becomes 800 and z -50 becomes 0.
TEST_F(MapCameraTest, MovesStayInsideTheLimitsAndReportTheirEnds) {
  mover->MoveToCenter({900, 0, -50}, 0);
  Step();
  ExpectNear(Target(), {800, 0, 0});
  EXPECT_EQ(moveEnds, 0);  // at once: no callback

  // A new move cancels the running one: one end for each.
  mover->MoveToCenter({400, 0, 400}, 0.5f);
  Seconds(0.2f);
  mover->MoveToCenter({300, 0, 300}, 0.5f);
  // The first move was 6 frames into its 15 when it was replaced. Its end is reported at that
  // moment, before the second move has arrived.
  EXPECT_EQ(moveEnds, 1);
  Seconds(0.6f);
  EXPECT_EQ(moveEnds, 2);
  ExpectNear(Target(), {300, 0, 300});

  // A move to where it stands, or a stop with nothing running, raises nothing.
  mover->MoveToCenter({300, 0, 300}, 0.5f);
  // The move above started no tween because the target is already there, so there is nothing to
  // stop and the count stays at 2.
  mover->StopMove();
  EXPECT_EQ(moveEnds, 2);
}

// With a time of 0 the distance changes within the call, but the camera itself reaches it in the
// next step. With a time, the tween handle is non-zero until the zoom has ended.
TEST_F(MapCameraTest, ZoomsStayInTheRangeAndTheCameraFollowsAtTheFrameEnd) {
  mover->ZoomTo(25, 0);
  EXPECT_EQ(mover->m_CurDistance, 25);
  Step();
  EXPECT_NEAR((cam->transform().position() - Target()).magnitude(), 25, 1e-2f);
  mover->ZoomTo(40, 0.5f);
  EXPECT_NE(mover->m_ZoomLTDescr, 0);
  Seconds(0.6f);
  // The request for 40 is cut to the upper limit of 30.
  EXPECT_EQ(mover->m_CurDistance, 30);
  EXPECT_EQ(mover->m_ZoomLTDescr, 0);
  mover->ZoomTo(30, 0.5f);
  // The distance is 30 already, so no tween is started.
  EXPECT_EQ(mover->m_ZoomLTDescr, 0);
  // A pinch's zoom: the distance falls by the factor times the input.
  mover->Zoom(4);
  // 30 - 4 = 26, so the factor is 1 for this input.
  EXPECT_EQ(mover->m_CurDistance, 26);
  Step();
  // Zooming slides the camera along its line of sight, so the point looked at stays the same.
  ExpectNear(Target(), {400, 0, 400});
}

// Writes down the name of each notification it receives. It holds a bare pointer to the caller's
// list, so the list has to outlive the facade the recorder is registered with.
class Recorder final : public Mevric::Patterns::Mediator {
 public:
  explicit Recorder(std::vector<std::string>* out) : out_(out) { m_Notifications = {"EnterKingdom"}; }
  void HandleNotification(const Mevric::INotificationPtr& n) override { out_->push_back(n->Name()); }

 private:
  std::vector<std::string>* out_;
};

// Adds the tap, drag and pinch handler over the camera rig. Handlers are mostly called directly
// with hand-made gestures, which keeps the recognisers' own thresholds out of these tests.
class MapClickTest : public MapCameraTest {
 protected:
  void SetUp() override {
    MapCameraTest::SetUp();
    click = &engine::SceneObject::Create("MapInput").AddComponent<TerrainMapClick>();
    click->drager = engine::Ref<CameraMovements4>(mover);
    click->camera = engine::Ref<engine::Camera>(cam);
    // A tap on empty ground arrives with a null collider and is noted as "none". The two lists
    // grow together, so clicks[i] and points[i] belong to the same tap.
    click->OnClick = [this](Vector3 w, engine::Collider* c) {
      clicks.push_back(c ? c->owner().name() : "none");
      points.push_back(w);
    };
  }
  void Tap(float x, float y) {
    gestures::Gesture g;
    g.state = GestureState::Ended;
    g.position = {x, y};
    click->OnTap(g);
  }
  // A UI panel over the bottom-left corner, 200 pixels a side.
  void MakeUi() {
    engine::SceneObject::Create("EventSystem").AddComponent<engine::EventSystem>();
    auto& canvas = engine::SceneObject::CreateWithRect("Canvas");
    canvas.rectTransform()->SetSizeDelta({1334, 750});
    canvas.rectTransform()->SetAnchoredPosition({667, 375});
    canvas.AddComponent<engine::Canvas>();
    canvas.AddComponent<engine::GraphicRayCaster>();
    auto& panel = engine::SceneObject::CreateWithRect("Panel");
    panel.transform().SetParent(&canvas.transform(), false);
    auto& r = *panel.rectTransform();
    // Anchors and pivot all at (0, 0) pin the panel's corner to the canvas's corner, so it covers
    // pixels 0 to 200 on both axes and (50, 50) lies on it.
    r.SetAnchorMin({0, 0});
    r.SetAnchorMax({0, 0});
    r.SetPivot({0, 0});
    r.SetSizeDelta({200, 200});
    r.SetAnchoredPosition({0, 0});
    panel.AddComponent<engine::Image>();
  }
  TerrainMapClick* click = nullptr;
  std::vector<std::string> clicks;
  std::vector<Vector3> points;
};

// The first four taps lie exactly on the left, bottom, right and top edges and the fifth on the
// panel. One pixel inside, at (1, 749), a tap counts again.
TEST_F(MapClickTest, TapsOnTheEdgeOrOverUiAreIgnoredAndOthersReportTheGround) {
  auto& hall = engine::SceneObject::Create("hall");
  hall.transform().SetPosition({400, 0, 400});
  hall.AddComponent<engine::BoxCollider>().size = {10, 10, 10};
  MakeUi();
  Step();
  for (auto [x, y] : {std::pair{0.0f, 375.0f}, {667.0f, 0.0f}, {1334.0f, 375.0f}, {667.0f, 750.0f}, {50.0f, 50.0f}})
    Tap(x, y);
  EXPECT_TRUE(clicks.empty());
  Tap(667, 375);
  Tap(1, 749);
  ASSERT_EQ(clicks, (std::vector<std::string>{"hall", "none"}));
  // The box reaches up to y = 5, yet the point reported is the one on the ground at y = 0, not the
  // spot where the ray enters the box.
  ExpectNear(points[0], {400, 0, 400});
  EXPECT_NEAR(points[1].y, 0, 1e-3f);  // empty ground still reports its point
}

TEST_F(MapClickTest, APressOnTheMapStopsAGlideButOneOnUiDoesNot) {
  MakeUi();
  Step();
  // Sends a touch through the world's input, with a step after each phase so that press and
  // release are seen in separate frames.
  auto press = [&](float x, float y) {
    engine::Touch t;
    t.position = {x, y};
    t.phase = engine::TouchPhase::Began;
    world().input().FeedTouch(t);
    Step();
    t.phase = engine::TouchPhase::Ended;
    world().input().FeedTouch(t);
    Step();
  };
  // The move takes 30 frames and only a few pass before the checks, so the end counted below comes
  // from the press and not from the move arriving.
  mover->MoveToCenter({300, 0, 300}, 1);
  Step();
  press(50, 50);  // on the panel
  EXPECT_NE(mover->moveTLDescr, 0);
  EXPECT_EQ(moveEnds, 0);
  press(667, 375);
  EXPECT_EQ(mover->moveTLDescr, 0);
  EXPECT_EQ(moveEnds, 1);
}

// The pinch's start just sets a flag. The drag is ended by its own next step, which finds the flag
// set.
TEST_F(MapClickTest, APinchFailsTheDragAndItsNextStepStopsTheCamera) {
  gestures::Gesture g;
  g.position = {667, 375};
  g.state = GestureState::Started;
  click->OnDrag(g);
  g.position = {600, 375};
  g.state = GestureState::InProgress;
  click->OnDrag(g);
  EXPECT_TRUE(mover->isDraging);
  g.state = GestureState::Started;
  click->OnPinch(g);
  EXPECT_TRUE(click->isPinch);
  g.position = {550, 375};
  g.state = GestureState::InProgress;
  click->OnDrag(g);
  EXPECT_FALSE(mover->isDraging);
  // The drag had jumped from x = 667 to 600, far more than a glide needs, but a drag broken off by
  // a pinch ends without one.
  EXPECT_EQ(mover->moveTLDescr, 0);
  g.pinchDelta = 100;  // spread: 3 closer
  click->OnPinch(g);
  // A spread of 100 pixels brings the camera 3 closer, 0.03 for each pixel: 30 - 3 = 27.
  EXPECT_EQ(mover->m_CurDistance, 27);
}

TEST_F(MapClickTest, EnterKingdomGoesOutOnceASecondAfterTheFirstStageScene) {
  std::vector<std::string> heard;
  auto facade = std::make_shared<Mevric::Patterns::Facade>();
  facade->Init("KingdomListener");
  facade->RegisterMediator("Rec", std::make_shared<Recorder>(&heard));
  bool stage = false;
  // The lambda reads the local variable when it is asked, so setting stage further down changes
  // the answer without installing a new callback.
  Tolvane::TryCurrentOrWorld<Tolvane::StageScenePort>()->isStageRpg = [&] { return stage; };
  auto& off = engine::SceneObject::Create("AutoOff").AddComponent<Tolvane::AutoGotoKingdom>();
  auto& on = engine::SceneObject::Create("AutoOn").AddComponent<Tolvane::AutoGotoKingdom>();
  on.autoJump = true;
  Step();
  EXPECT_FALSE(off.waiting());
  EXPECT_TRUE(on.waiting());
  GameEventManager::RaiseEvent(GameEventTypes::EnterScene, {engine::Value(4)});  // the main city
  Seconds(2);
  // The scene event came while isStageRpg was false, so the component goes on waiting and two
  // seconds bring nothing.
  EXPECT_TRUE(heard.empty());
  stage = true;
  GameEventManager::RaiseEvent(GameEventTypes::EnterScene, {engine::Value(1)});
  // Waiting ends with the event itself, and the notification follows a second later. That is why
  // another scene event can't send it again.
  EXPECT_FALSE(on.waiting());
  Seconds(0.9f);
  EXPECT_TRUE(heard.empty());
  Seconds(0.2f);
  EXPECT_EQ(heard, (std::vector<std::string>{"EnterKingdom"}));
  GameEventManager::RaiseEvent(GameEventTypes::EnterScene, {engine::Value(1)});
  Seconds(2);
  EXPECT_EQ(heard.size(), 1u);
  // Cores are kept by name outside the test, and this one's recorder points at the local list, so
  // it is removed before the list goes.
  Mevric::Patterns::Facade::RemoveCore("KingdomListener");
}

}  // namespace
