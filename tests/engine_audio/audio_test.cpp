// Clips read their length from real files, sources play from a start on the audio clock until
// the clip runs out, mixers find their groups, and every change is in the play log.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "engine_testing/testing.h"
#include "sound_files.h"

namespace {

using namespace engine;
using audio_test::Encode;

// Tests audio clips, mixers and sources against a world whose resources live in a directory of the
// test's own. Clips are either encoded to real sound files and decoded again, or made with a given
// length when only timing matters. Sources are started, then the world is stepped, which moves the
// audio clock and ends the clips that have run out. What happened is read back from the sources
// and from the play log of the current Audio.
class AudioTest : public engine::testing::WorldFixture {
 protected:
  void Configure(World::Options& o) override {
    o.resourcesPath = dataDir() / "resources";
    // Made here because the tests write files below it, and an ofstream does not create missing
    // directories.
    std::filesystem::create_directories(o.resourcesPath / "audio" / "music");
  }
  std::filesystem::path resources() const { return dataDir() / "resources"; }

  // Gives a source that is not started yet. Its clip has only a name and a length, so no file is
  // decoded, and the clip is named after the object: "later" plays "later.clip".
  AudioSource& Source(const std::string& name, double clipSeconds, bool loop = false) {
    auto& go = SceneObject::Create(name);
    auto& s = go.AddComponent<AudioSource>();
    s.clip = AudioClip::Create(name + ".clip", clipSeconds);
    s.loop = loop;
    return s;
  }
  // Flattens each entry to its event and object, as in "play once", in the order logged. Tests
  // that need the start, clip, group or volume read the entries themselves.
  std::vector<std::string> Log() const {
    std::vector<std::string> out;
    for (const Audio::Entry& e : Audio::Current().log()) out.push_back(e.what + " " + e.object);
    return out;
  }
};

TEST_F(AudioTest, ClipLengthsComeFromTheFiles) {
  struct Case {
    const char* name;
    int format;
    int rate;
    int channels;
    double seconds;
  };
  const Case cases[] = {
      {"wav mono", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, 0.5},
      {"wav stereo", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 0.25},
      {"ogg vorbis", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 22050, 1, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The file name has no extension and FromBytes gets only the bytes, so the format has to be
    // found from the content.
    auto bytes = Encode(dataDir() / "clip", c.format, c.rate, c.channels, c.seconds);
    ASSERT_FALSE(bytes.empty());
    std::string error;
    auto clip = AudioClip::FromBytes("clip", bytes, &error);
    ASSERT_TRUE(clip) << error;
    // Length counts frames, not samples. The stereo case has 0.25 * 44100 = 11025 frames but 22050
    // samples; dividing the samples by the rate would give 0.5.
    EXPECT_NEAR(clip->length(), c.seconds, 1e-3);
    EXPECT_EQ(clip->sampleRate(), c.rate);
    EXPECT_EQ(clip->channels(), c.channels);
  }
}

TEST_F(AudioTest, FilesThatDoNotDecodeAreRefusedByName) {
  auto wav = Encode(dataDir() / "clip", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, 0.5);
  // Besides bytes of no known format, these cover the empty input and data that starts like a
  // sound file. The first 20 bytes of the wav end right after the header of its format chunk,
  // before the rate and channels can be read.
  const std::vector<std::byte> cases[] = {
      {},
      {std::byte{'h'}, std::byte{'i'}},
      std::vector<std::byte>(wav.begin(), wav.begin() + 20),  // a header cut short
      {std::byte{0xFF}, std::byte{0xFB}, std::byte{0x90}, std::byte{0x00}, std::byte{0}, std::byte{0}},  // MPEG
      {std::byte{'I'}, std::byte{'D'}, std::byte{'3'}, std::byte{3}, std::byte{0}, std::byte{0}},
      {std::byte{'R'}, std::byte{'I'}, std::byte{'F'}, std::byte{'F'}, std::byte{0}, std::byte{0}},  // no WAVE
  };
  for (const auto& bytes : cases) {
    std::string error;
    EXPECT_FALSE(AudioClip::FromBytes("audio/sound/broken", bytes, &error));
    // The message must carry the name passed in, since the bytes alone do not tell which asset
    // failed.
    EXPECT_NE(error.find("audio/sound/broken"), std::string::npos) << error;
  }
  // Through the resources: the loader logs the refusal and gives nothing.
  std::ofstream(resources() / "audio" / "music" / "bad.ogg") << "not a sound";
  // The path is relative to the resources and has no extension; the loader finds the .ogg itself.
  EXPECT_FALSE(world().resources().Load<AudioClip>("audio/music/bad", AssetKind::AudioClip));
  EXPECT_TRUE(console().Has(Channel::Error, "audio/music/bad")) << console().Dump();
}

TEST_F(AudioTest, ClipsAndMixersLoadFromTheResources) {
  // Encode also leaves the sound on disk at the given path, and that file is what the load below
  // reads.
  auto ogg = Encode(resources() / "audio" / "music" / "theme.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 22050, 1, 0.5);
  ASSERT_FALSE(ogg.empty());
  std::ofstream(resources() / "audio" / "audiomixer.mixer.json")
      << R"({"groups":["Master","Master/Music","Master/Sound","Master/Sound/Voice"]})";
  auto clip = world().resources().Load<AudioClip>("audio/music/theme");
  ASSERT_TRUE(clip);
  EXPECT_NEAR(clip->length(), 0.5, 1e-3);
  auto mixer = world().resources().Load<AudioMixer>("audio/audiomixer", AssetKind::AudioMixer);
  ASSERT_TRUE(mixer);
  EXPECT_EQ(mixer->groups().size(), 4u);
}

TEST_F(AudioTest, MixerGroupsMatchWholeParts) {
  std::string error;
  // "Master/Soundtrack" is listed so that a match on whole parts differs from a match on text:
  // "Sound" must not find it.
  auto mixer = AudioMixer::FromJson(
      "mix", R"({"groups":["Master","Master/Music","Master/Sound","Master/Sound/Voice","Master/Soundtrack"]})", &error);
  ASSERT_TRUE(mixer) << error;
  struct Case {
    const char* path;
    std::vector<std::string> found;
  };
  // A path matches where its parts appear as a whole run anywhere in a group's path, so groups
  // below a match are found too. "Soun" is only a piece of a part and finds nothing, while the
  // empty path finds every group. Results keep the listed order.
  const Case cases[] = {
      {"Sound", {"Master/Sound", "Master/Sound/Voice"}},
      {"Master/Sound", {"Master/Sound", "Master/Sound/Voice"}},
      {"Voice", {"Master/Sound/Voice"}},
      {"Master", {"Master", "Master/Music", "Master/Sound", "Master/Sound/Voice", "Master/Soundtrack"}},
      {"", {"Master", "Master/Music", "Master/Sound", "Master/Sound/Voice", "Master/Soundtrack"}},
      {"Soun", {}},
      {"Sound/Voice", {"Master/Sound/Voice"}},
      {"Ambient", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> got;
    for (const AudioMixerGroup* g : mixer->GroupsMatching(c.path)) got.push_back(g->path);
    EXPECT_EQ(got, c.found) << c.path;
  }
  // The name is the last part of the path, here of "Master/Sound/Voice".
  EXPECT_EQ(mixer->groups()[3].name, "Voice");
}

TEST_F(AudioTest, MalformedMixersNameTheField) {
  struct Case {
    const char* text;
    const char* says;
  };
  // The index in a message is the zero-based place of the offending entry: in ["Master", 3] the
  // number is groups[1]. A doubled or trailing slash leaves an empty part, which makes the text no
  // group path. A root that is not an object gets the same message as a list of the wrong type.
  const Case cases[] = {
      {"[]", "groups: expected a list"},
      {R"({"groups":"Master"})", "groups: expected a list"},
      {R"({"groups":["Master", 3]})", "groups[1]: expected a group path"},
      {R"({"groups":["Master","Master"]})", "groups[1]: \"Master\" is listed twice"},
      {R"({"groups":["Master/Music"]})", "groups[0]: \"Master/Music\" has no listed parent"},
      {R"({"groups":["Master","Master//Music"]})", "groups[1]: \"Master//Music\" is not a group path"},
      {R"({"groups":["Master/"]})", "groups[0]: \"Master/\" is not a group path"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(AudioMixer::FromJson("audio/audiomixer", c.text, &error)) << c.text;
    // The name is completed to the file name, so the message points at the file to mend. Only this
    // part of the message is compared.
    EXPECT_NE(error.find(std::string("audio/audiomixer.mixer.json: ") + c.says), std::string::npos) << error;
  }
}

TEST_F(AudioTest, ASourcePlaysUntilItsClipRunsOutOnTheAudioClock) {
  AudioSource& once = Source("once", 0.5);
  AudioSource& looped = Source("looped", 0.5, true);
  once.Play();
  looped.Play();
  world().time().SetScale(0);  // a paused game keeps the audio clock
  Step(14, 1.0f / 30);         // 0.467 s
  EXPECT_TRUE(once.isPlaying());
  EXPECT_NEAR(once.time(), 14.0 / 30, 1e-6);
  Step(1, 1.0f / 30);  // 0.5 s: the clip has run out
  EXPECT_FALSE(once.isPlaying());
  EXPECT_EQ(once.time(), 0);
  Step(6, 1.0f / 30);  // 0.7 s
  EXPECT_TRUE(looped.isPlaying());
  // 14 + 1 + 6 steps make 21 / 30 = 0.7 s, and 0.7 - 0.5 leaves 0.2 s into the second round.
  EXPECT_NEAR(looped.time(), 0.2, 1e-5);
  looped.Stop();
  looped.Stop();  // a second stop logs nothing
  // Running out is logged as "end" and a call to Stop as "stop". A loop starting over adds no
  // entry.
  EXPECT_EQ(Log(), (std::vector<std::string>{"play once", "play looped", "end once", "stop looped"}));
}

TEST_F(AudioTest, AScheduledStartWaitsAndAPastOneStartsNow) {
  // Moves the clock off zero, so that a start pulled up to now can be told from one left at 0.
  Step(3, 0.1f);
  AudioSource& later = Source("later", 0.25);
  AudioSource& past = Source("past", 0.25);
  const double now = Audio::Current().time();
  later.PlayAt(now + 1);
  past.PlayAt(now - 1);
  // A source waiting for its start already counts as playing, with its time held at 0.
  EXPECT_TRUE(later.isPlaying());
  EXPECT_EQ(later.time(), 0);
  EXPECT_DOUBLE_EQ(past.startTime(), now);
  Step(9, 0.1f);  // now + 0.9: not started yet
  EXPECT_TRUE(later.isPlaying());
  EXPECT_EQ(later.time(), 0);
  Step(2, 0.1f);  // now + 1.1: 0.1 s in
  EXPECT_NEAR(later.time(), 0.1, 1e-5);
  Step(2, 0.1f);  // now + 1.3: past its end at now + 1.25
  EXPECT_FALSE(later.isPlaying());
  // The log follows the clock, not the order of the calls: "past" ends at now + 0.25, within the
  // nine steps, and "later" only at now + 1.25. A start in the future is logged as "schedule", one
  // moved to now as "play".
  std::vector<Audio::Entry> log = Audio::Current().log();
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0].what, "schedule");
  EXPECT_DOUBLE_EQ(log[0].start, now + 1);
  EXPECT_EQ(log[1].what, "play");
  EXPECT_EQ(log[1].object, "past");
  EXPECT_EQ(log[2].what, "end");
  EXPECT_EQ(log[2].object, "past");
  EXPECT_EQ(log[3].what, "end");
  EXPECT_EQ(log[3].object, "later");
  EXPECT_EQ(log[3].clip, "later.clip");
}

TEST_F(AudioTest, VolumesStayInRangeAndDisablingStops) {
  AudioSource& s = Source("s", 2);
  // Values are kept within 0 to 1. NaN needs its own care, because comparisons with it are false
  // and a plain clamp would let it through; it becomes 0.
  const std::pair<float, float> volumes[] = {
      {0.5f, 0.5f}, {1.5f, 1}, {-1, 0}, {std::numeric_limits<float>::quiet_NaN(), 0}, {INFINITY, 1}};
  for (auto [in, kept] : volumes) {
    s.SetVolume(in);
    EXPECT_EQ(s.volume(), kept) << in;
  }
  s.group = "Master/Sound";
  s.SetVolume(0.25f);
  s.Play();
  // Disabling stops the source at once, without a step, and is logged like a call to Stop. The
  // entry carries the group and volume the source had.
  s.SetEnabled(false);
  EXPECT_FALSE(s.isPlaying());
  const auto& log = Audio::Current().log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1].what, "stop");
  EXPECT_EQ(log[1].group, "Master/Sound");
  EXPECT_EQ(log[1].volume, 0.25f);
}

TEST_F(AudioTest, ATemplateVolumeOutOfRangeIsKeptInRange) {
  auto& go = SceneObject::Create("from template");
  // Inactive while the component is added and its field written, so that activation comes after
  // the raw value is in place, as with an object built from a template.
  go.SetActive(false);
  auto& s = go.AddComponent<AudioSource>();
  // A field written as a template would write it, past the setter.
  const FieldInfo* f = world().types().Find("engine.AudioSource")->FindField("volume");
  ASSERT_TRUE(f->set(static_cast<EngineObject*>(&s), Value(3.0f)));
  go.SetActive(true);
  // The 3 written past SetVolume must read as 1 once the object is active.
  EXPECT_EQ(s.volume(), 1);
}

}  // namespace
