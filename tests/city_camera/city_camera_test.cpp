// The main-city camera's poses after zooms, drags, glides, spring-backs, the far view and
// building focus, on the stepped clock.
#include <cmath>

#include "city_fixture.h"
#include "engine/console.h"
#include "tables/td_buildings.h"

namespace city_test {
namespace {

using engine::Channel;

class CityCameraTest : public CityFixture {};

TEST_F(CityCameraTest, InitTakesTheMobileSetAndLogsCrossedHeights) {
  // The start pose for these tests: height 100 with a pitch of 45 degrees, so the centre of the
  // view meets the ground as far ahead as the camera is high, at z = 0 + 100.
  ExpectNear(CamPos(), {200, 100, 0});
  EXPECT_EQ(move->cameraState, MaincityCameraState::Normal);
  EXPECT_TRUE(move->canUseMouse);
  EXPECT_EQ(move->p.minDistance, 40);
  EXPECT_EQ(move->p.lineX, 300);
  EXPECT_EQ(move->curDistance, 100);
  EXPECT_FALSE(console().Has(Channel::Error, "is not below maxDistance"));

  // Init copies the mobile set into p again. Equal limits count as crossed too, as the minimum has
  // to be strictly below the maximum.
  move->mobile_.minDistance = move->mobile_.maxDistance = 0;
  move->Init();
  EXPECT_TRUE(console().Has(Channel::Error, "MainCityCameraMovement2: minDistance 0.000000 is not below maxDistance 0.000000"));
}

TEST_F(CityCameraTest, ZoomsKeepTheGroundUnderTheCentreWithinTheHeights) {
  std::vector<float> zooms;
  move->OnZoom = [&](float t) { zooms.push_back(t); };
  const Vector3 looked = GroundUnderCentre();
  ExpectNear(looked, {200, 0, 100});

  move->ZoomTo(100.05f, 0);  // within 0.1: nothing
  EXPECT_TRUE(zooms.empty());
  ExpectNear(CamPos(), {200, 100, 0});

  struct Case {
    float asked, height;
  };
  // Requests are held between 40 and 150. At 45 degrees the camera keeps z = 100 - height, so 60
  // gives 40, 150 gives -50 and 40 gives 60, and the ground point stays at z = 100.
  for (const Case c : {Case{60, 60}, Case{1000, 150}, Case{-5, 40}}) {
    SCOPED_TRACE(c.asked);
    move->hasCancelBuild = true;
    move->ZoomTo(c.asked, 0);
    EXPECT_EQ(move->curDistance, c.height);
    ExpectNear(CamPos(), {200, c.height, 100 - c.height});
    ExpectNear(GroundUnderCentre(), looked);
    EXPECT_FALSE(move->hasCancelBuild);  // an immediate zoom clears it
  }
  // One call for each zoom carried out; the refused one at 100.05 adds none.
  EXPECT_EQ(zooms, (std::vector<float>{0, 0, 0}));

  // A timed zoom tweens and ends the release.
  move->SetCameraState(MaincityCameraState::CancelChoose);
  move->hasCancelBuild = true;
  move->ZoomTo(80, 0.5f);
  EXPECT_NE(move->m_ZoomLTDescr, 0);
  // The state and the flag are checked after the 0.5 s tween has run out, because a timed zoom
  // settles them when it finishes. A descriptor of 0 means that no tween is running.
  Seconds(0.6f);
  ExpectNear(CamPos(), {200, 80, 20});
  EXPECT_EQ(move->m_ZoomLTDescr, 0);
  EXPECT_EQ(move->cameraState, MaincityCameraState::Normal);
  EXPECT_FALSE(move->hasCancelBuild);
}

TEST_F(CityCameraTest, TheFarViewIsEnteredPastTheLineAndLeftAtTheNormalPitch) {
  const Vector3 c = Centre();
  move->BeginDrag(c);
  // At this height one pixel moves the camera 3 units the opposite way: -40 pixels give +120, and
  // 200 + 120 = 320.
  move->DoDrag(c + Vector3(-40, 0, 0));  // 120 along x: past the line at 300
  EXPECT_EQ(move->cameraState, MaincityCameraState::Far);
  ExpectNear(CamPos(), {320, 100, 0});
  EXPECT_EQ(move->farMaxCameraY, 60);
  EXPECT_EQ(move->startFarHeight, 100);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].name, "RefreshUIScale");
  EXPECT_EQ(notices[0].body, "0.000000");

  // Above the far reference height zooming out is refused; at or below it, capped there.
  move->ZoomTo(130, 0);
  // From 100, already above the reference height of 60, going up to 130 is refused outright. After
  // coming down to 50, a request for 120 is cut to 60.
  EXPECT_EQ(move->curDistance, 100);
  move->ZoomTo(50, 0);
  EXPECT_EQ(move->curDistance, 50);
  move->ZoomTo(120, 0);
  EXPECT_EQ(move->curDistance, 60);
  EXPECT_NEAR(CamPos().y, 60, 1e-3f);

  // A finger moving up flattens the view; one moving down steepens it back and leaves.
  move->BeginDrag(c);
  move->DoDrag(c + Vector3(0, 200, 0));
  EXPECT_EQ(move->cameraState, MaincityCameraState::Far);
  EXPECT_LT(Pitch(), 45);
  EXPECT_GT(Pitch(), 44.99f);  // dy·m³: 200 × 0.03³ of a degree
  // Measured from the last position this is 400 pixels down, twice the way up, so the pitch would
  // pass 45. It stops there and the far view ends, which sends the second notice.
  move->DoDrag(c + Vector3(0, -200, 0));
  EXPECT_EQ(move->cameraState, MaincityCameraState::Normal);
  EXPECT_NEAR(Pitch(), 45, 1e-3f);
  EXPECT_EQ(NoticeNames(), (std::vector<std::string>{"RefreshUIScale", "RefreshUIScale"}));
}

TEST_F(CityCameraTest, AReleaseGlidesOnlyAfterALastStepAbove25SquaredPixels) {
  struct Case {
    const char* name;
    Vector3 step;
    bool repeat;  // the last position given twice
    bool glides;
    Vector3 end;
  };
  // 3² + 4² = 25 is not above the limit, 4² + 4² = 32 is. The drag itself takes x from 200 to 188,
  // and the glide adds three more steps of 12: 188 - 36 = 152, and z goes from -12 to -48.
  const Case cases[] = {
      {"3,4 is 25: no glide", {3, 4, 0}, false, false, {191, 100, -12}},
      {"4,4 glides 1.5 s, three steps ahead", {4, 4, 0}, false, true, {152, 100, -48}},
      {"the same position twice leaves a zero step", {4, 4, 0}, true, false, {188, 100, -12}},
  };
  int moved = 0;
  move->OnMove = [&] { ++moved; };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    cam->transform().SetPosition({200, 100, 0});
    moved = 0;
    move->BeginDrag(Centre());
    move->DoDrag(Centre() + k.step);
    if (k.repeat) move->DoDrag(Centre() + k.step);
    move->EndDrag();
    EXPECT_EQ(move->moveTLDescr != 0, k.glides);
    // OnMove reports the end of the whole movement: on release when there is no glide, otherwise
    // when the glide arrives, and once in both cases.
    EXPECT_EQ(moved, k.glides ? 0 : 1);
    Seconds(1.6f);
    ExpectNear(CamPos(), k.end);
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(move->moveTLDescr, 0);
  }
}

TEST_F(CityCameraTest, ADragPastTheSpringBackBoundsSpringsBackOnRelease) {
  move->p.moveBackTime = 0.5f;
  int moved = 0;
  move->OnMove = [&] { ++moved; };
  move->BeginDrag(Centre());
  move->DoDrag(Centre() + Vector3(100, 0, 0));  // 300 to the left: held at the hard bound
  ExpectNear(CamPos(), {-100, 100, 0});
  // Repeating the position leaves a last step of zero, so the release starts the spring-back and
  // not a glide.
  move->DoDrag(Centre() + Vector3(100, 0, 0));
  move->EndDrag();
  Seconds(0.25f);
  // The way from -100 to -80 takes 0.5 s, so after 0.25 s the camera is near -90. OnMove waits
  // until it has arrived.
  EXPECT_NEAR(CamPos().x, -90, 1);  // linear, about half way
  EXPECT_EQ(moved, 0);
  Seconds(0.35f);
  ExpectNear(CamPos(), {-80, 100, 0});  // 20 inside the view's edge
  EXPECT_EQ(moved, 1);

  // With no spring-back time it is at once.
  move->p.moveBackTime = 0;
  move->BeginDrag(Centre());
  move->DoDrag(Centre() + Vector3(100, 0, 0));
  move->DoDrag(Centre() + Vector3(100, 0, 0));
  move->EndDrag();
  // Checked with no time passing, and OnMove has been called by then too.
  ExpectNear(CamPos(), {-80, 100, 0});
  EXPECT_EQ(moved, 2);
}

class CityFocusTest : public CityFixture {
 protected:
  void SetUp() override {
    CityFixture::SetUp();
    // Three header lines, then one building for each form of CameraChoosePos: empty, two parts,
    // three numbers, and three parts of which one is not a number.
    const std::string rows =
        "Id\tPosition\tCameraChoosePos\nint\tint\tstring\nId\tPosition\tCameraChoosePos\n"
        "1012\t12\t\n1005\t5\t10,20\n1007\t7\t1,2,3\n1009\t9\t1,x,3\n";
    Pellon::TDBuildingTable::ParseText(rows);
  }
};

TEST_F(CityFocusTest, ColliderNamesChooseByPosition) {
  struct Case {
    const char* name;
    bool ok;
    int32_t id;
  };
  for (const Case c : {Case{"a12", true, 1012}, Case{"b5", true, 1005}, Case{"a99", true, 0}, Case{"a1x", false, 1005},
                       Case{"", false, 1005}, Case{"a", false, 1005}}) {
    SCOPED_TRACE(c.name);
    // Choosing b5 first makes it visible what a bad name does: a malformed one returns false and
    // keeps 1005, while a99 is well formed, returns true and clears the choice because no building
    // stands there.
    move->SetSelectBuildByPos("b5");
    EXPECT_EQ(move->SetSelectBuildByPos(c.name), c.ok);
    EXPECT_EQ(move->selectBuildID, c.id);
    EXPECT_EQ(move->tdBuild != nullptr, c.id != 0);
  }
  EXPECT_TRUE(console().Has(Channel::Error, "collider name \"a1x\" is not a letter and a building position"));
  EXPECT_TRUE(console().Has(Channel::Error, "Could not find TDBuilding of position 99"));
}

TEST_F(CityFocusTest, AFocusMoveLandsOnTheBuildingOrItsThreePartPosition) {
  struct Case {
    const char* collider;
    Vector3 end;
  };
  // (200, 0, 300) seen with the normal view from height 100; a two-part position is ignored.
  int moved = 0;
  move->OnMove = [&] { ++moved; };
  // To see z = 300 from height 100 at 45 degrees the camera must stand at z = 200. The first two
  // buildings end there; the third goes to its own listed position.
  for (const Case c : {Case{"a12", {200, 100, 200}}, Case{"a5", {200, 100, 200}}, Case{"a7", {1, 2, 3}}}) {
    SCOPED_TRACE(c.collider);
    cam->transform().SetPositionAndRotation({200, 100, 0}, original->transform().rotation());
    moved = 0;
    move->SetCameraState(MaincityCameraState::Choose);
    // The choice must precede the move, which reads the chosen building's CameraChoosePos.
    ASSERT_TRUE(move->SetSelectBuildByPos(c.collider));
    move->MoveToCenter2({200, 0, 300});
    // Accelerated from 0.4 by 0.4: (√(0.16 + 0.8) − 0.4) / 0.4 ≈ 1.45 s whatever the distance.
    Seconds(1.4f);
    // Taking the whole way as 1, 0.4t + 0.2t² = 1 gives the 1.45 s, so the camera is still moving
    // at 1.4 s and has landed by 1.5 s.
    EXPECT_EQ(moved, 0);
    Seconds(0.1f);
    ExpectNear(CamPos(), c.end);
    EXPECT_EQ(moved, 1);
  }

  // Parts that are not numbers: refused before anything moves.
  cam->transform().SetPosition({200, 100, 0});
  ASSERT_TRUE(move->SetSelectBuildByPos("a9"));
  move->MoveToCenter2({200, 0, 300});
  EXPECT_EQ(move->moveTLDescr, 0);
  Seconds(1.5f);
  ExpectNear(CamPos(), {200, 100, 0});
  EXPECT_TRUE(console().Has(Channel::Error, "CameraChoosePos \"1,x,3\" of building 1009 is not three numbers"));

  // No start speed moves at once.
  move->p.chooseOriginalSpeed = 0;
  ASSERT_TRUE(move->SetSelectBuildByPos("a12"));
  move->MoveToCenter2({200, 0, 300});
  ExpectNear(CamPos(), {200, 100, 200});
}

TEST_F(CityFocusTest, ReleasingAChoiceZoomsBackToTheStartHeight) {
  move->ZoomTo(60, 0);
  ASSERT_TRUE(move->SetSelectBuildByPos("a12"));
  move->hasSelectBuild = move->hasCancelBuild = true;
  move->SetCameraState(MaincityCameraState::CancelChoose);
  // The choice is dropped and curDistance takes the target of 100 right away, while the camera
  // climbs from 60 in a tween. The state and hasCancelBuild are settled when that tween ends.
  move->ZoomByLt(-1);
  EXPECT_FALSE(move->hasSelectBuild);
  EXPECT_EQ(move->tdBuild, nullptr);
  EXPECT_EQ(move->selectBuildID, 0);
  EXPECT_EQ(move->curDistance, 100);
  EXPECT_NE(move->m_ZoomLTDescr, 0);
  Seconds(1.5f);
  EXPECT_NEAR(CamPos().y, 100, 1e-3f);
  EXPECT_EQ(move->cameraState, MaincityCameraState::Normal);
  EXPECT_FALSE(move->hasCancelBuild);
}

}  // namespace
}  // namespace city_test
