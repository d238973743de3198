/*
 * Plays small in-memory sequences through sequence::Director and compares what its clips and
 * subscribers were told, in order, with exact lists. Track() builds a track whose clips carry a
 * RecordingAsset; the behaviour each asset creates appends its hooks to the fixture's single log,
 * so the log shows the order across clips and tracks, not only within one clip. Some tests place
 * the time by hand with SetTime() and Evaluate(), while the stepping test lets world frames move
 * it.
 */
#include <gtest/gtest.h>

#include <string>
#include <algorithm>
#include <vector>

#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine_testing/testing.h"
#include "platform_sequence/sequence.h"

namespace {

using engine::SceneObject;

// Writes every hook it gets as "tag start|frame@t|end".
class Recording final : public sequence::ClipBehaviour {
 public:
  Recording(std::string tag, std::vector<std::string>* log) : tag_(std::move(tag)), log_(log) {}
  void OnClipStart(const sequence::ClipContext& c) override { Add("start", c); }
  void OnClipEnd(const sequence::ClipContext& c) override { Add("end", c); }
  void OnClipFrame(const sequence::ClipContext& c) override { Add("frame", c); }

 private:
  void Add(const char* what, const sequence::ClipContext& c) {
    std::string s = tag_ + " " + what;
    // Times are logged in tenths, rounded by adding 0.5 and cutting off: a localTime of 0.1 gives
    // 1.5 and so "frame@1". This keeps small floating-point errors out of the compared text.
    if (std::string(what) == "frame") s += "@" + std::to_string(static_cast<int>(c.localTime * 10 + 0.5));
    // Tests that bind nothing therefore expect plain "c start", without a suffix.
    if (c.bound) s += " on " + c.bound->name();
    log_->push_back(s);
  }
  std::string tag_;
  std::vector<std::string>* log_;
};

class RecordingAsset final : public sequence::ClipAsset {
 public:
  RecordingAsset(std::string tag, std::vector<std::string>* log) : tag_(std::move(tag)), log_(log) {}
  std::unique_ptr<sequence::ClipBehaviour> CreateBehaviour(sequence::Director&) const override {
    // The behaviour gets its own copy of the tag but shares the log pointer, so the log must
    // outlive every behaviour.
    return std::make_unique<Recording>(tag_, log_);
  }

 private:
  std::string tag_;
  std::vector<std::string>* log_;
};

class DirectorTest : public engine::testing::WorldFixture {
 protected:
  std::vector<std::string> log;
  std::shared_ptr<sequence::TrackAsset> Track(std::vector<std::tuple<std::string, double, double>> clips) {
    auto t = std::make_shared<sequence::TrackAsset>();
    t->name = "t";
    // The tag is both the clip's name and the log prefix, which lets a subscriber pick out a clip
    // by c.name and the test find the same clip in the log.
    for (auto& [tag, start, end] : clips) t->clips.push_back({start, end, tag, std::make_shared<RecordingAsset>(tag, &log)});
    return t;
  }
  sequence::Director& MakeDirector(std::shared_ptr<sequence::SequenceAsset> a) {
    auto& d = SceneObject::Create("cutscene").AddComponent<sequence::Director>();
    d.playOnAwake = false;
    d.asset = std::move(a);
    return d;
  }
};

TEST_F(DirectorTest, ClipsAreActiveFromStartUpToButNotAtTheirEndAndAHandOverEndsBeforeItStarts) {
  auto a = std::make_shared<sequence::SequenceAsset>();
  a->tracks.push_back(Track({{"a", 0, 0.1}, {"b", 0.1, 0.2}}));
  auto& d = MakeDirector(a);
  auto& bound = SceneObject::Create("hero");
  // The binding is keyed by the track's address, so it must name the very track object held by the
  // asset.
  d.SetGenericBinding(a->tracks[0].get(), &bound);
  d.Play();
  d.Evaluate();
  // 0.1 is the end of "a" and the start of "b". Spans include their start but not their end, so
  // only "b" is active here, at local time 0, hence "frame@0".
  d.SetTime(0.1);
  d.Evaluate();
  EXPECT_EQ(log, (std::vector<std::string>{"a start on hero", "a frame@0 on hero", "a end on hero", "b start on hero",
                                           "b frame@0 on hero"}));
  log.clear();
  // The end hook comes from Pause() itself; no Evaluate() follows it.
  d.Pause();
  EXPECT_EQ(log, (std::vector<std::string>{"b end on hero"}));
}

TEST_F(DirectorTest, StepsTimeCallsFramesAndStopsAtTheEndWithOneNoticeEach) {
  auto a = std::make_shared<sequence::SequenceAsset>();
  a->tracks.push_back(Track({{"c", 0, 0.2}}));
  auto& d = MakeDirector(a);
  int played = 0, stopped = 0;
  d.SubscribePlayed([&](sequence::Director&) { ++played; });
  uint64_t id = d.SubscribeStopped([&](sequence::Director&) { ++stopped; });
  d.Play();
  EXPECT_EQ(played, 1);
  EXPECT_DOUBLE_EQ(d.duration(), 0.2);
  // Ten frames of 0.05 make 0.5, well past the duration of 0.2, so the later frames show that
  // neither the end hook nor the stop notice is repeated.
  Step(10, 0.05f);
  EXPECT_EQ(stopped, 1);
  EXPECT_EQ(d.state(), sequence::Director::State::Idle);
  EXPECT_EQ(log.front(), "c start");
  EXPECT_EQ(log.back(), "c end");
  EXPECT_EQ(std::count(log.begin(), log.end(), "c end"), 1);
  // The Stop() below would raise the count to 2 if the subscription were still in place.
  d.Unsubscribe(id);
  d.Play();
  d.Stop();
  EXPECT_EQ(stopped, 1);
}

TEST_F(DirectorTest, AHookThatStopsTheDirectorIsServedAfterTheWalk) {
  auto a = std::make_shared<sequence::SequenceAsset>();
  a->tracks.push_back(Track({{"x", 0, 1}, {"y", 0, 1}}));
  auto& d = MakeDirector(a);
  int stops = 0;
  d.SubscribeClips([&](sequence::Director& dd, const sequence::TrackAsset&, const sequence::Clip& c, sequence::ClipHook h) {
    // Stops the director from inside its own walk over the clips. The expected log has "y" still
    // getting its start and frame, and both ends coming after that.
    if (c.name == "x" && h == sequence::ClipHook::Start) dd.Stop();
  });
  d.SubscribeStopped([&](sequence::Director&) { ++stops; });
  d.Play();
  d.Evaluate();
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(d.state(), sequence::Director::State::Idle);
  EXPECT_EQ(log, (std::vector<std::string>{"x start", "x frame@0", "y start", "y frame@0", "x end", "y end"}));
}

TEST_F(DirectorTest, BindsTracksByNameAndResolvesReferences) {
  auto a = std::make_shared<sequence::SequenceAsset>();
  a->name = "plot";
  auto t = Track({});
  t->bindingName = "hero";
  auto missing = Track({});
  missing->bindingName = "nobody";
  a->tracks = {t, missing};
  auto& d = MakeDirector(a);
  auto& hero = SceneObject::Create("hero");
  auto& head = SceneObject::Create("head");
  // "head" hangs under the director while "hero" stays outside it, and both must be found.
  head.transform().SetParent(&d.transform(), false);
  d.BindByName(&d.transform());
  EXPECT_EQ(d.GetGenericBinding(t.get()), &hero);
  EXPECT_EQ(d.GetGenericBinding(missing.get()), nullptr);
  EXPECT_TRUE(console().Has(engine::Channel::Warning, "\"nobody\", which the scene lacks"));
  EXPECT_EQ(d.ResolveReference("head"), &head.transform());
  // An explicit value wins over the object found by name.
  d.SetReferenceValue("head", &hero.transform());
  EXPECT_EQ(d.ResolveReference("head"), &hero.transform());
  EXPECT_EQ(d.ResolveReference(""), nullptr);
}

}  // namespace
