/*
 * Plays short cutscenes through the plot player and checks what it reports and when. The fixture
 * logs each callback with the director's time, so a test can compare order and moment in one list.
 * The arming rules of the near end notice, the bound replace tracks and the optional dialogue
 * calls are tested on this setup. The later tests cover the virtual camera switch and a player
 * without a director.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "city/plot_reel.h"
#include "engine/scene_object.h"
#include "engine_testing/testing.h"

namespace {

using engine::SceneObject;

// A cutscene object with a plot player over a director of one 10 s track and a replace track.
class PlotReelTest : public engine::testing::WorldFixture {
 protected:
  // The director goes on a child and before the player, which has to find it while being added: no
  // step is taken before the first test looks at it. The single clip from 0 to 10 sets the
  // duration.
  void SetUp() override {
    WorldFixture::SetUp();
    auto a = std::make_shared<sequence::SequenceAsset>();
    auto t = std::make_shared<ActivationEnhanceTrack>();
    t->clips.push_back({0, 10, "all", std::make_shared<ActivationEnhanceAsset>()});
    replace = std::make_shared<ReplaceTrack>();
    replace->roleType = "hero";
    a->tracks = {t, replace};
    auto& root = SceneObject::Create("plot");
    auto& child = SceneObject::Create("director");
    child.transform().SetParent(&root.transform(), false);
    director = &child.AddComponent<sequence::Director>();
    director->asset = a;
    reel = &root.AddComponent<Tolvane::PlotReel>();
    reel->onStart = [this](Tolvane::PlotReel*) { log.push_back("start@" + Now()); };
    reel->willComplate = [this](Tolvane::PlotReel*) { log.push_back("near end@" + Now()); };
    reel->onComplate = [this](Tolvane::PlotReel*) { log.push_back("end@" + Now()); };
  }
  // Time in whole hundredths of a second, rounded, so 8.5 s reads 850 and the log needs no float
  // comparison.
  std::string Now() { return std::to_string(static_cast<int>(director->time() * 100 + 0.5)); }
  // Plays to the end at 4 frames a second.
  void PlayThrough() {
    reel->Play();
    // 45 steps of 0.25 s make 11.25 s, which runs past the end at 10.
    Step(45, 0.25f);
  }
  sequence::Director* director = nullptr;
  Tolvane::PlotReel* reel = nullptr;
  std::shared_ptr<ReplaceTrack> replace;
  std::vector<std::string> log;
};

TEST_F(PlotReelTest, FindsItsDirectorAndTurnsItsPlayOnCreateOff) {
  EXPECT_EQ(reel->reel.get(), director);
  EXPECT_FALSE(director->playOnAwake);
  EXPECT_DOUBLE_EQ(reel->duration(), 10);
}

// The notice is due at the duration less timeOfEnd: 10 - 2 gives 800. With 0 it falls on the end
// itself and comes before the end callback, and a negative value turns it off.
TEST_F(PlotReelTest, NearEndNoticeByTimeOfEnd) {
  struct Case {
    double timeOfEnd;
    std::vector<std::string> log;
  } cases[] = {
      {2, {"start@0", "near end@800", "end@1000"}},
      {0, {"start@0", "near end@1000", "end@1000"}},
      {-1, {"start@0", "end@1000"}},
  };
  for (const auto& c : cases) {
    log.clear();
    reel->SetTimeOfEnd(c.timeOfEnd);
    PlayThrough();
    EXPECT_EQ(log, c.log) << "timeOfEnd " << c.timeOfEnd;
  }
}

TEST_F(PlotReelTest, SettingTimeOfEndAgainAfterItFiredArmsItAgain) {
  reel->SetTimeOfEnd(2);
  reel->Play();
  Step(33, 0.25f);  // 8.25 s
  ASSERT_EQ(log.size(), 2u);
  // The notice time of 8 s has passed at 8.25 s, so the newly armed notice fires on the next step,
  // at 8.5 s.
  reel->SetTimeOfEnd(2);
  Step(1, 0.25f);
  EXPECT_EQ(log.back(), "near end@850");
  reel->SetTimeOfEnd(std::nan(""));
  EXPECT_FALSE(reel->nearEndArmed());
}

TEST_F(PlotReelTest, ReplaceTracksAreTheBoundOnes) {
  EXPECT_TRUE(reel->GetReplaceTracks().empty());
  auto& hero = SceneObject::Create("hero");
  director->SetGenericBinding(replace.get(), &hero);
  EXPECT_EQ(reel->GetReplaceTracks(), std::vector<ReplaceTrack*>{replace.get()});
}

TEST_F(PlotReelTest, DialogueCallsReachTheScriptsWhenSet) {
  // Calling an empty std::function throws, so the player has to check before it calls.
  reel->ShowDialog(3, true);  // unset: skipped
  int shown = 0, hidden = 0;
  // The sign carries the typer flag: 3 for true, -3 for false.
  reel->showDialog = [&](int32_t id, bool typer) { shown = typer ? id : -id; };
  reel->hideDialog = [&] { ++hidden; };
  reel->ShowDialog(3, true);
  reel->HideDialog();
  EXPECT_EQ(shown, 3);
  EXPECT_EQ(hidden, 1);
}

class PlotSimpleControlTest : public engine::testing::WorldFixture {};

TEST_F(PlotSimpleControlTest, OnlyTheChosenVirtualCameraIsOn) {
  auto& rig = SceneObject::Create("rig");
  rig.transform().SetPosition({3, 4, 5});
  auto& control = rig.AddComponent<Tolvane::PlotSimpleControl>();
  std::vector<SceneObject*> cams;
  for (const char* n : {"vc0", "vc1", "vc2"}) {
    auto& go = SceneObject::Create(n);
    cams.push_back(&go);
    control.virtualCameras.push_back(&go.AddComponent<sequence::VirtualCamera>());
  }
  auto& camera = SceneObject::Create("plotCamera");
  control.plotCamera = &camera.AddComponent<engine::Camera>();
  control.InitCamera();
  EXPECT_EQ(rig.transform().position(), engine::Vector3(0, 0, 0));
  EXPECT_FALSE(camera.active());
  for (auto* c : cams) EXPECT_FALSE(c->active());
  control.SetCameraActive(1);
  EXPECT_EQ((std::vector<bool>{cams[0]->active(), cams[1]->active(), cams[2]->active()}), (std::vector<bool>{false, true, false}));
  // An index outside the list switches the current camera off and turns none on; as a target
  // index, -1 is ignored.
  control.SetCameraActive(7);
  EXPECT_FALSE(cams[1]->active());
  control.SetCameraTarget(2, &rig.transform());
  control.SetCameraTarget(-1, &rig.transform());
  EXPECT_EQ(control.virtualCameras[2]->lookAt.get(), &rig.transform());
  control.EnableCamera(true);
  EXPECT_TRUE(camera.active());
}

TEST_F(PlotSimpleControlTest, APlayerWithoutADirectorHasNoDurationAndPlayOnlyWarns) {
  auto& go = SceneObject::Create("lonely");
  auto& reel = go.AddComponent<Tolvane::PlotReel>();
  reel.SetTimeOfEnd(5);
  EXPECT_DOUBLE_EQ(reel.duration(), 0);
  reel.Play();
  Step(2);
  EXPECT_TRUE(console().Has(engine::Channel::Warning, "no director to play"));
  EXPECT_TRUE(reel.GetReplaceTracks().empty());
}

}  // namespace
