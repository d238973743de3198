// The kingdom minimap panel: zoom bands, pans kept inside the picture, glides, zooms, taps on
// blocks and the stored view, on an overlay canvas of the 1334 × 750 screen.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/mvc/facade.h"
#include "core/mvc/mediator.h"
#include "engine/input.h"
#include "engine/physics.h"
#include "engine/prefs.h"
#include "engine/rect_transform.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/ui_canvas.h"
#include "engine_testing/testing.h"
#include "world/kingdom_minimap.h"
#include "world/world_map.h"

namespace {

using engine::Vector2;
using engine::Vector3;
using gestures::GestureState;

// Counts zoom notifications in an int owned by the fixture, which therefore has to outlive the
// facade.
class ZoomRecorder final : public Mevric::Patterns::Mediator {
 public:
  explicit ZoomRecorder(int* count) : count_(count) { m_Notifications = {"KingdomMiniMapZoom"}; }
  void HandleNotification(const Mevric::INotificationPtr&) override { ++*count_; }

 private:
  int* count_;
};

// Builds the whole panel in code, so Build can be called again after a restart to get the same
// panel in a new world.
class MinimapTest : public engine::testing::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    Build();
  }
  void TearDown() override {
    // A test may already have removed the core itself, so its presence is checked first.
    if (Mevric::Patterns::Facade::HasCore("KingdomMapFacade")) Mevric::Patterns::Facade::RemoveCore("KingdomMapFacade");
    WorldFixture::TearDown();
  }
  engine::RectTransform& Rect(const char* name, engine::SceneObject* parent, Vector2 at, Vector2 size) {
    auto& o = engine::SceneObject::CreateWithRect(name);
    // Passing false keeps the local values instead of the world position, so the offsets below are
    // relative to the parent.
    if (parent) o.transform().SetParent(&parent->transform(), false);
    auto& r = *o.rectTransform();
    r.SetSizeDelta(size);
    r.SetAnchoredPosition(at);
    return r;
  }
  // The panel: a screen-sized minimap holding a 2000 × 1200 picture whose corners the markers
  // give, a movement and its click front end.
  void Build() {
    auto& canvas = Rect("Canvas", nullptr, {667, 375}, {1334, 750});
    canvas.owner().AddComponent<engine::Canvas>();
    auto& mini = Rect("minimap", &canvas.owner(), {0, 0}, {1334, 750});
    auto& picture = Rect("picture", &mini.owner(), {0, 0}, {2000, 1200});
    auto& centre = Rect("centre", &picture.owner(), {0, 0}, {0, 0});
    // The two markers are children of the picture's centre, so they move and scale with it. They
    // lie 1000 and 600 units to either side, which makes the 2000 x 1200 extent.
    auto& bl = Rect("bottomLeft", &centre.owner(), {-1000, -600}, {0, 0});
    auto& tr = Rect("topRight", &centre.owner(), {1000, 600}, {0, 0});
    move = &canvas.owner().AddComponent<KingdomMiniMapMovement>();
    move->minimap = engine::Ref<engine::RectTransform>(&mini);
    move->mapTextureRoot = engine::Ref<engine::RectTransform>(&picture);
    move->mapCenter = engine::Ref<engine::RectTransform>(&centre);
    move->bottomLeft = engine::Ref<engine::RectTransform>(&bl);
    move->topRight = engine::Ref<engine::RectTransform>(&tr);
    move->dragEndTween = true;
    move->onClick = [this](const engine::PointerEventData& e) { clicks.push_back(e.pointerPress->name()); };
    click = &canvas.owner().AddComponent<KingdomMiniMapClick>();
    click->movement = engine::Ref<KingdomMiniMapMovement>(move);
    facade = std::make_shared<Mevric::Patterns::Facade>();
    facade->Init("KingdomMapFacade");
    facade->RegisterMediator("Zooms", std::make_shared<ZoomRecorder>(&zooms));
    // Gives the new components their first frame before a test uses them.
    Step();
  }
  Vector2 Pan() const { return move->mapTextureRoot->anchoredPosition(); }
  // Writes the scale directly, past ZoomTo, so no limit is applied and no notification goes out.
  void SetZoom(float z) { move->minimap->SetLocalScale({z, z, z}); }
  Vector3 Centre() const { return {667, 375, 0}; }
  // A box 100 units wide standing at a screen position: a block at x = 667 is hit from 617 to 717.
  engine::SceneObject& Block(const char* name, float x) {
    auto& o = engine::SceneObject::Create(name);
    o.SetLayer(5);
    o.transform().SetPosition({x, 375, 0});
    o.AddComponent<engine::BoxCollider>().size = {100, 100, 100};
    return o;
  }

  KingdomMiniMapMovement* move = nullptr;
  KingdomMiniMapClick* click = nullptr;
  std::shared_ptr<Mevric::Patterns::Facade> facade;
  int zooms = 0;
  std::vector<std::string> clicks;
};

// Exactly one band applies at each zoom tried. The middle one includes both of its ends, 3 and
// 3.5.
TEST_F(MinimapTest, ZoomBands) {
  struct Case {
    float zoom;
    bool league, buffer, build;
  };
  for (const Case c : {Case{2.99f, true, false, false}, Case{3, false, true, false}, Case{3.5f, false, true, false},
                       Case{3.51f, false, false, true}}) {
    SCOPED_TRACE(c.zoom);
    SetZoom(c.zoom);
    EXPECT_EQ(move->isShowLeague(), c.league);
    EXPECT_EQ(move->isBufferChange(), c.buffer);
    EXPECT_EQ(move->isShowBuild(), c.build);
  }
}

// The picture's half width of 1000 less the screen's half width of 667 leaves 333 of travel, so a
// drag of 500 stops there. A last step of 5 doesn't glide and a step of 6 does.
TEST_F(MinimapTest, DragsStayInsideThePictureAndOnlyAFlickGlides) {
  // The left screen edge stops at the picture's left edge: 1000 − 667 to the right at zoom 1.
  move->BeginDrag(Centre());
  move->DoDrag(Centre() + Vector3(500, 0, 0));
  EXPECT_NEAR(Pan().x, 333, 1e-3f);
  move->EndDrag(Centre());

  struct Case {
    float last;
    bool glides;
  };
  for (const Case c : {Case{5, false}, Case{6, true}}) {
    SCOPED_TRACE(c.last);
    // The case before left the picture moved, so the pan is set back to make the expected
    // positions absolute.
    move->mapTextureRoot->SetAnchoredPosition({0, 0});
    move->BeginDrag(Centre());
    move->DoDrag(Centre() + Vector3(c.last, 0, 0));
    move->EndDrag();
    EXPECT_EQ(move->gliding(), c.glides);
    Step(15);
    if (c.glides) {
      // The glide adds three times the last step, 3 * 6 = 18, to the 6 already dragged. After 15
      // frames about 0.21 of that is left, so the pan is near 20.3, above the bound of 18.6.
      EXPECT_GT(Pan().x, 6 + 18 * 0.7f);  // a tenth of what is left each frame
    }
    Step(20);
    EXPECT_FALSE(move->gliding());
    // After 35 frames at that rate about 0.45 of the 18 remains, hence the wide tolerance for the
    // glide. Without one the pan is simply the drag.
    EXPECT_NEAR(Pan().x, c.glides ? 6 + 18 : c.last, c.glides ? 0.8f : 1e-3f);
  }
}

// Zooming from 4 to 2 brings the pan of (100, 50) back to the centre, while zooming in leaves it
// alone.
TEST_F(MinimapTest, ZoomingOutPullsThePanHomeThenLimitsAndTellsTheScripts) {
  SetZoom(4);
  move->mapTextureRoot->SetAnchoredPosition({100, 50});
  move->ZoomTo(2, -1);
  EXPECT_EQ(move->ZoomValue(), 2);
  EXPECT_EQ(Pan(), Vector2(0, 0));
  EXPECT_EQ(zooms, 1);
  move->mapTextureRoot->SetAnchoredPosition({30, 0});
  move->ZoomTo(3, -1);  // zooming in keeps the pan
  EXPECT_EQ(Pan(), Vector2(30, 0));
  move->ZoomTo(9, -1);
  // 9 is cut to the upper limit of 5. The next request for 5 then changes nothing, so the count
  // ends at three: for 2, 3 and 5.
  EXPECT_EQ(move->ZoomValue(), 5);
  move->ZoomTo(5, -1);  // the same zoom: nothing, no notice
  EXPECT_EQ(zooms, 3);
}

TEST_F(MinimapTest, APinchFailsARecognisedDragWhichEndsWithoutAGlide) {
  auto& pad = engine::SceneObject::Create("Pad");
  auto& drag = pad.AddComponent<gestures::DragRecognizer>();
  auto& pinch = pad.AddComponent<gestures::PinchRecognizer>();
  // Feeds one finger's phase and steps, so the recognisers see each change in a frame of its own.
  auto touch = [&](int finger, float x, engine::TouchPhase phase) {
    engine::Touch t;
    t.fingerId = finger;
    t.position = {x, 375};
    t.phase = phase;
    world().input().FeedTouch(t);
    Step();
  };
  // The click's handlers are subscribed before its first frame: make a fresh one.
  engine::Destroy(*click);
  click = &pad.AddComponent<KingdomMiniMapClick>();
  // All three references are set before the step below, because the handlers are attached to the
  // recognisers in the component's first frame.
  click->movement = engine::Ref<KingdomMiniMapMovement>(move);
  click->drag = engine::Ref<gestures::DragRecognizer>(&drag);
  click->pinch = engine::Ref<gestures::PinchRecognizer>(&pinch);
  Step();
  touch(0, 667, engine::TouchPhase::Began);
  touch(0, 657, engine::TouchPhase::Moved);
  touch(0, 637, engine::TouchPhase::Moved);
  EXPECT_TRUE(move->isDraging);
  touch(1, 900, engine::TouchPhase::Began);
  // The second finger moves 50 pixels away from the first, and that makes the pinch recognised
  // while the drag is still running.
  touch(1, 950, engine::TouchPhase::Moved);
  EXPECT_TRUE(click->isPinch);
  EXPECT_EQ(drag.state(), GestureState::Failed);
  EXPECT_FALSE(click->isDrag);
  EXPECT_FALSE(move->isDraging);
  // The last drag step was 20 pixels, well over what a glide needs, so it is the failed state that
  // holds the glide back.
  EXPECT_FALSE(move->gliding());
}

// The first three taps each hit the middle of a box, and x = 100 hits none. A name with
// "block_sub" or a MapFlag component is enough to drop the tap.
TEST_F(MinimapTest, TapsOnSubObjectsFlagsOrNothingAreIgnored) {
  Block("block_7", 667);
  Block("block_sub_2", 300);
  Block("flagged", 1000).AddComponent<Tolvane::MapFlag>();
  for (float x : {667.0f, 300.0f, 1000.0f, 100.0f}) click->Click({x, 375});
  EXPECT_EQ(clicks, (std::vector<std::string>{"block_7"}));
}

TEST_F(MinimapTest, TheStoredViewSurvivesASecondRunAndABlankOneShowsTheWholeMap) {
  // Nothing stored yet, or a value of another kind: the scale reads as 0 and is brought up.
  world().prefs().Put(KingdomMiniMapMovement::kingdomMinimapVectorX, "left");
  move->InitMapPos();
  EXPECT_EQ(move->ZoomValue(), 1);
  EXPECT_EQ(Pan(), Vector2(0, 0));
  move->InitPlayerData();
  SetZoom(3);
  move->InitMapPos();
  // The zoom of 3 set by hand is gone: InitMapPos takes the view from the stored values, not from
  // what is on screen.
  EXPECT_EQ(move->ZoomValue(), 1);

  move->mapTextureRoot->SetAnchoredPosition({40, -20});
  SetZoom(2.5f);
  move->SavePlayerData("player-9");
  // The values have to be written out before the restart, as the new world reads them back from
  // storage.
  world().prefs().Flush();
  // Build registers a core under the same name, so the old one is removed first. Build also
  // replaces the move and click pointers, which belonged to the old world.
  Mevric::Patterns::Facade::RemoveCore("KingdomMapFacade");
  Restart();
  Build();
  EXPECT_EQ(world().prefs().String(KingdomMiniMapMovement::kingdomMinimapPlayerKey, ""), "player-9");
  // Until this call the rebuilt panel is at its starting view. It brings back both the zoom and
  // the pan.
  move->InitMapPos();
  EXPECT_EQ(move->ZoomValue(), 2.5f);
  EXPECT_EQ(Pan(), Vector2(40, -20));
}

}  // namespace
