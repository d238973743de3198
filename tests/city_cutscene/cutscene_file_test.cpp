/*
 * Feeds cutscene text through the sequence reader with the city's track kinds and checks both
 * outcomes. A good text gives an asset whose tracks can be cast to their concrete types, with clip
 * ends worked out where the file leaves them open. A bad one gives a null asset and an error that
 * leads to the faulty field by its path.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "city/cutscene_tracks.h"
#include "engine_testing/testing.h"

namespace {

// The name passed here opens the error messages, which is why the expected texts below start with
// plot_3.
sequence::SequenceRead Read(const std::string& text) { return sequence::ReadSequence("plot_3", text, CutsceneTrackKinds()); }

TEST(CutsceneFile, TheSampleCutsceneReadsWithItsKindsAndDefaultLengths) {
  std::ifstream in(std::string(GC_SAMPLE_CONTENT) + "/cutscene/plot_1/plot_1.txt");
  std::stringstream text;
  text << in.rdbuf();
  auto r = sequence::ReadSequence("plot_1", text.str(), CutsceneTrackKinds());
  // The asset is dereferenced from here on, so a failed read has to stop the test and show its
  // error.
  ASSERT_TRUE(r.asset) << r.error;
  EXPECT_DOUBLE_EQ(r.asset->duration(), 6);
  // Counted because the checks in the loop would pass unnoticed if no track were a ReplaceTrack.
  int replace = 0;
  for (const auto& t : r.asset->tracks)
    if (auto* rt = dynamic_cast<ReplaceTrack*>(t.get())) {
      ++replace;
      EXPECT_EQ(rt->roleType, "leader");
      EXPECT_EQ(rt->bindingName, "hero");
    }
  EXPECT_EQ(replace, 1);

  auto d = Read(R"({"format": 1, "tracks": [
      {"kind": "Dialog", "clips": [{"start": 0, "clip": {"name": "line", "length": 2.5}}, {"start": 3}]},
      {"kind": "VelmoEvent", "clips": [{"start": 1, "eventName": "x", "duration": 0.75, "type": 1}]}]})");
  ASSERT_TRUE(d.asset) << d.error;
  EXPECT_DOUBLE_EQ(d.asset->tracks[0]->clips[0].end, 2.5);  // the sound clip's length
  EXPECT_DOUBLE_EQ(d.asset->tracks[0]->clips[1].end, 8);    // 5 s without one
  EXPECT_DOUBLE_EQ(d.asset->tracks[1]->clips[0].end, 1.75);
  auto* ev = dynamic_cast<VelmoEventClipAsset*>(d.asset->tracks[1]->clips[0].asset.get());
  ASSERT_NE(ev, nullptr);
  // The file gives type as the number 1, which reads as EFFECT.
  EXPECT_EQ(ev->type, VelmoEventClipAsset::VelmoAudioType::EFFECT);
}

// Each text holds one fault, and the path counts from zero: in the colour [1, 2, 0] it is
// fogColor[1] that is refused, as 1 is still inside the range and 2 is not.
TEST(CutsceneFile, BrokenCutsceneFieldsAreNamed) {
  struct Case {
    std::string text, error;
  } cases[] = {
      {R"({"format": 1, "tracks": [{"kind": "CameraSetting", "clips": [{"start": 0, "settingType": "eMist"}]}]})",
       "plot_3: tracks[0].clips[0].settingType: expected one of eBlur, eFade, eFog, eForcePlay, eShake, eSpeech, eScreen (or 0 to 6)"},
      {R"({"format": 1, "tracks": [{"kind": "CameraSetting", "clips": [{"start": 0, "fogColor": [1, 2, 0]}]}]})",
       "plot_3: tracks[0].clips[0].fogColor[1]: expected a number from 0 to 1"},
      {R"({"format": 1, "tracks": [{"kind": "Replace", "clips": [{"start": 0}]}]})",
       "plot_3: tracks[0].clips[0]: expected no clips on a Replace track"},
      {R"({"format": 1, "tracks": [{"kind": "GpuAnimator", "clips": [{"start": 0}]}]})",
       "plot_3: tracks[0].clips[0].animation: expected a text"},
      {R"({"format": 1, "tracks": [{"kind": "Dialog", "clips": [{"start": 0, "clip": {"name": "a", "length": -1}}]}]})",
       "plot_3: tracks[0].clips[0].clip.length: expected a number from 0 to 36000"},
      {R"({"format": 1, "tracks": [{"kind": "Dialog", "clips": [{"start": 0, "dialogID": 3000000000}]}]})",
       "plot_3: tracks[0].clips[0].dialogID: expected a whole number from -2147483648 to 2147483647"},
      {R"({"format": 1, "tracks": [{"kind": "Mount", "clips": [{"start": 0, "position": [0, 0]}]}]})",
       "plot_3: tracks[0].clips[0].position: expected [x, y, z]"},
      {R"({"format": 1, "tracks": [{"kind": "HeadIK", "clips": [{"start": 0, "neckRotSpeed": 2}]}]})",
       "plot_3: tracks[0].clips[0].neckRotSpeed: expected a number from 0 to 1"},
  };
  for (const auto& c : cases) {
    auto r = Read(c.text);
    EXPECT_EQ(r.asset, nullptr) << c.text;
    EXPECT_EQ(r.error, c.error) << c.text;
  }
}

}  // namespace
