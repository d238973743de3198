// Ambient groups and probe groups: batches of at most six rays a frame over all groups, the
// visible fraction, and the levels pushed to the registered sources.
#include "engine/physics.h"
#include "fx/ambient_sound.h"
#include "sound_fixture.h"

namespace sound_test {
namespace {

using engine::SceneObject;
using engine::Vector3;

// Steps a world frame by frame and checks which probes have been seen, which levels follow from
// that, and which calls reach the fake engine. The fixture starts the sound layer and places a
// listener, from which the rays are cast. Groups are built on an inactive object and then switched
// on, so they start with their settings in place. The ray budget is shared between groups, so the
// number of steps a case takes decides which results have landed. The ambient cases compare the
// fake's recorded calls as text, order included.
class Probes : public SoundFixture {
 protected:
  void SetUp() override {
    SoundFixture::SetUp();
    Start();
    auto& listener = SceneObject::Create("listener");
    AudioManager::SetListenerTransform(&listener.transform());
    Step();  // the listener pose is copied
  }
  AmbientSoundProbeGroup& Group(const std::string& name, int probes, AmbientSoundProbeType type =
                                                                       AmbientSoundProbeType::Obstruction) {
    auto& go = SceneObject::Create(name);
    // Kept inactive until the type and positions are set, so the component is not enabled with an
    // empty probe list.
    go.SetActive(false);
    auto& g = go.AddComponent<AmbientSoundProbeGroup>();
    g.probeType = type;
    // Probes stand at x = 1, 2, 3 and so on, all at z = 10, so their rays fan out to the right of
    // the listener.
    for (int i = 0; i < probes; ++i) g.probePositions.push_back({static_cast<float>(i + 1), 0, 10});
    go.SetActive(true);
    return g;
  }
  // A wall half-way to the probes, across the rays to the probes with x in [from, to].
  void Wall(float from, float to) {
    auto& wall = SceneObject::Create("wall");
    // A ray from the origin to (x, 0, 10) crosses z = 5 at x / 2. Wall(3, 4) is centred on 1.75
    // and 0.9 wide, so it covers 1.3 to 2.2: the rays at 1.5 and 2.0 are stopped, those at 1.0 and
    // 2.5 pass.
    wall.transform().SetPosition({(from + to) / 4, 0, 5});
    wall.AddComponent<engine::BoxCollider>().size = {(to - from) / 2 + 0.4f, 4, 1};
  }
  static int Seen(const AmbientSoundProbeGroup& g) {
    int n = 0;
    for (bool v : g.visibilities()) n += v;
    return n;
  }
};

TEST_F(Probes, FourteenProbesAreCastSixSixAndTwoLandingInOrder) {
  auto& g = Group("g", 14);
  std::vector<int> seen;
  for (int f = 0; f < 4; ++f) {
    Step();
    seen.push_back(Seen(g));
    EXPECT_FALSE(g.jobData().hasScheduledJob()) << "every batch is completed in its frame";
  }
  // 6, then 6 + 6, then 12 + 2. The fourth frame shows that earlier results are kept when the
  // round is over.
  EXPECT_EQ(seen, (std::vector<int>{6, 12, 14, 14}));
  EXPECT_FLOAT_EQ(g.visiblePercent(), 1.0f);
}

// A batch is not filled up from the next group: the second frame casts only the last 2 probes of
// a, though 6 would fit, and b has to wait for the third.
TEST_F(Probes, TwoGroupsTakeTurnsAndAGroupWithoutProbesNeverCasts) {
  auto& a = Group("a", 8);
  auto& b = Group("b", 3);
  auto& none = Group("none", 0);
  std::vector<std::pair<int, int>> seen;
  for (int f = 0; f < 4; ++f) {
    Step();
    seen.emplace_back(Seen(a), Seen(b));
  }
  // a casts 6 then 2; b its 3 next; then a again.
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{6, 0}, {8, 0}, {8, 3}, {8, 3}}));
  EXPECT_FLOAT_EQ(none.visiblePercent(), 0.0f);
  EXPECT_EQ(none.fullVisibleCountThreshold, 1);
}

TEST_F(Probes, ANearlyVisibleGroupAboveThePointEightThresholdSetsTheOthersObstruction) {
  struct Case {
    int visibleOfTen;
    float others;
  };
  for (const Case& c : std::vector<Case>{{9, 0.9f}, {8, 1.0f}}) {
    SCOPED_TRACE(c.visibleOfTen);
    auto& open = Group("open", c.visibleOfTen);
    // The visible count is divided by this threshold, not by the number of probes: 9 seen probes
    // give 9 / 10 = 0.9.
    open.fullVisibleCountThreshold = 10;
    auto& hidden = Group("hidden", 1);
    // Moves the single probe to the far left. Its ray crosses z = 5 at x = -10, where the wall
    // spans -11.5 to -8.5, while the open group's rays all go right and miss it.
    hidden.probePositions = {{-20, 0, 10}};
    auto& wall = SceneObject::Create("wall");
    wall.transform().SetPosition({-10, 0, 5});
    wall.AddComponent<engine::BoxCollider>().size = {3, 3, 1};
    // Nine open probes take two batches and the hidden one a third, so four frames cover both
    // groups.
    Step(4);
    EXPECT_NEAR(open.visiblePercent(), c.visibleOfTen / 10.0f, 1e-6f);
    EXPECT_FLOAT_EQ(hidden.visiblePercent(), 0.0f);
    // On its own the hidden group would be at 1 - 0 = 1. With the open group at 0.9 it takes that
    // value instead; at 0.8 it keeps its 1.
    EXPECT_NEAR(hidden.obstructionLevel(), c.others, 1e-6f) << "0.9 exceeds 0.8; exactly 0.8 does not";
    EXPECT_NEAR(open.obstructionLevel(), 1 - c.visibleOfTen / 10.0f, 1e-6f);
    // Both groups must go before the next case, or they would take turns at the rays and affect
    // its levels.
    engine::DestroyNow(open.owner());
    engine::DestroyNow(hidden.owner());
    engine::DestroyNow(wall);
    Step();
  }
}

TEST_F(Probes, AWallHidesItsProbesAProbeAtTheListenerIsSeenAndLevelsMoveAtMostOnePerSecond) {
  Wall(3, 4);  // hides probes 3 and 4
  auto& g = Group("g", 5, AmbientSoundProbeType::Occlusion);
  // This ray has no length and so no direction, yet the probe has to count as seen.
  g.probePositions.push_back({0, 0, 0});  // at the listener
  g.fullVisibleCountThreshold = 6;
  AudioSourceHandle s = AudioManager::CreateAudioSourceAt({0, 0, 0}, engine::Quaternion::identity);
  g.AddAudioSources({s});
  Step();
  EXPECT_EQ(g.visibilities(), (std::vector<bool>{true, true, false, false, true, true}));
  // 4 of 6 are seen, so the level is 1 - 4/6 = 2/6. All six fit in one batch, so one step is
  // enough.
  EXPECT_NEAR(g.occlusionLevel(), 2.0f / 6, 1e-6f);
  EXPECT_FLOAT_EQ(g.obstructionLevel(), 0.0f) << "no obstruction group";
  const float step = world().time().smoothFrameTime();
  // The smoothed level starts at 0 and moves by at most the frame time, so it equals 2/6 only if
  // the frame is at least that long.
  EXPECT_NEAR(g.lerpedOcclusionLevel(), std::min(step, 2.0f / 6), 1e-6f);
  fake->Clear();
  Step();
  ASSERT_EQ(fake->calls("obstruction").size(), 1u) << "pushed every frame";
  g.RemoveAudioSources({s});
  // Removal has to reset the source's obstruction and occlusion towards the listener to 0, or the
  // last pushed levels would stay on it.
  EXPECT_EQ(fake->calls("obstruction").back(), "obstruction " + Id(s->ID()) + " " + Id(kFirstId) + " 0 0");
  EXPECT_THROW(AmbientSoundProbeGroup::CheckAudioSources(nullptr), std::invalid_argument);
  // A list holding one empty handle is refused as a whole, just like a null list.
  std::vector<AudioSourceHandle> withHole{s, AudioSourceHandle()};
  EXPECT_THROW(AmbientSoundProbeGroup::CheckAudioSources(&withHole), std::invalid_argument);
}

TEST_F(Probes, WithoutAListenerNothingIsCast) {
  AudioManager::SetListenerTransform(nullptr);
  auto& g = Group("g", 3);
  Step(2);
  // No wall stands in the way, so a single cast batch would have shown all 3 as seen.
  EXPECT_EQ(Seen(g), 0);
}

TEST_F(Probes, AnAmbientGroupPlaysAtItsPlacesAndDisablingStopsReleasesAndUnloadsAtTheFramesEnd) {
  auto& go = SceneObject::Create("ambient");
  go.SetActive(false);
  auto& group = go.AddComponent<AmbientSoundGroup>();
  group.soundBankName = "amb.bnk";
  AmbientSoundTransform single;
  single.position = {1, 2, 3};
  AmbientSoundTransform area;
  area.positionMode = AmbientSoundPositionMode::Area;
  area.positionArray = {{0, 0, 0}, {5, 0, 0}};
  area.rotationArray = {engine::Quaternion::identity, engine::Quaternion::identity};
  group.soundTransforms = {single, area};
  group.eventIDs = {41, 42};
  auto& probes = Group("probes", 2);
  // Ties the group's sources to the probes; this is why disabling it below also resets their
  // obstruction.
  group.probeGroup = &probes;
  fake->Clear();
  go.SetActive(true);
  ASSERT_EQ(group.instances().size(), 2u);
  // The ids exist only once activation has created the instances, so the expected calls are put
  // together afterwards.
  const std::string a = Id(group.instances()[0]->ID()), b = Id(group.instances()[1]->ID());
  EXPECT_EQ(fake->calls(), (std::vector<std::string>{
                               "load_bank amb.bnk id 2", "prepare_event 41 42", "register " + a,
                               "position " + a + " (1,2,3)", "post 41 on " + a, "register " + b,
                               "positions " + b + " type 2 (0,0,0) (5,0,0)", "post 42 on " + b}));
  Step();
  fake->Clear();
  go.SetActive(false);
  // Stops come before the events are unprepared. The bank is not unloaded yet and the sources are
  // still registered; both wait for the step below.
  EXPECT_EQ(fake->calls(), (std::vector<std::string>{"stop 41 on " + a + " 1000 4", "stop 42 on " + b + " 1000 4",
                                                     "unprepare_event 41 42",
                                                     "obstruction " + a + " " + Id(kFirstId) + " 0 0",
                                                     "obstruction " + b + " " + Id(kFirstId) + " 0 0"}));
  Step();
  EXPECT_EQ(fake->calls("unload_bank"), std::vector<std::string>{"unload_bank id 2"});
  EXPECT_EQ(fake->calls("unregister").size(), 2u);
}

TEST_F(Probes, AnAmbientSourcePlaysItsEventOnceStartedAndUnpreparesWhenItStops) {
  auto& go = SceneObject::Create("river");
  auto& source = go.AddComponent<AmbientSoundSource>();
  // Called before the component has started: the id is remembered and posted during the first
  // step.
  source.PlaySound(55);
  EXPECT_TRUE(fake->calls("post 55").empty()) << "not started yet";
  fake->Clear();
  Step();
  ASSERT_TRUE(source.source());
  const std::string id = Id(source.source()->ID());
  source.PlaySound(55);  // the same id while playing: nothing
  go.SetActive(false);
  // The log has a single "post 55" although PlaySound(55) was called twice, and the stop precedes
  // the unprepare.
  EXPECT_EQ(fake->calls(), (std::vector<std::string>{"register " + id, "position " + id + " (0,0,0)",
                                                     "prepare_event 55", "post 55 on " + id,
                                                     "position " + Id(kFirstId) + " (0,0,0)",  // the listener
                                                     "position " + id + " (0,0,0)",
                                                     "stop 55 on " + id + " 0 4", "unprepare_event 55"}));
  EXPECT_EQ(source.eventId(), 0u);
}

}  // namespace
}  // namespace sound_test
