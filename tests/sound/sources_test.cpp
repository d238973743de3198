// Pooled, following and fixed sources; event calls on sources and globals.
#include "sound_fixture.h"

namespace sound_test {
namespace {

// Follows audio sources from creation through release to recycling, and checks the calls and
// messages they cause on the way. Handles are given out by the manager; a released source stays
// active until the next step, which takes it out of the engine and either pools or drops it. The
// fake engine records each call as text, so the cases clear its log just before the action they
// measure. Failures are forced by setting the fake's results, and refusals are read from the
// console.
class Sources : public SoundFixture {
 protected:
  void SetUp() override {
    SoundFixture::SetUp();
    Start();
  }
  AudioSourceHandle At() { return AudioManager::CreateAudioSourceAt({0, 0, 0}, engine::Quaternion::identity); }
};

TEST_F(Sources, ThirtyOneReleasesInOneFrameLeaveThirtyPooledAndANegativePoolSizeKeepsNone) {
  struct Case {
    int32_t poolSize;
    int32_t stored;
    size_t pooled;
  };
  for (const Case& c : std::vector<Case>{{30, 30, 30}, {-5, 0, 0}, {3, 3, 3}}) {
    SCOPED_TRACE(c.poolSize);
    AudioManager::SetAudioPoolSize(c.poolSize);
    EXPECT_EQ(AudioManager::AudioPoolSize(), c.stored);
    std::vector<AudioSourceHandle> handed;
    // One more than the largest pool size tried, so every case has at least one source that can't
    // be kept.
    for (int i = 0; i < 31; ++i) handed.push_back(At());
    EXPECT_EQ(AudioManager::ActiveCount(), 31u);
    for (auto& h : handed) h.Release();
    // Cleared after the releases, so the 31 "unregister" calls counted below must come from the
    // step: Release() alone doesn't take a source out of the engine.
    fake->Clear();
    Step();
    EXPECT_EQ(AudioManager::ActiveCount(), 0u);
    EXPECT_EQ(AudioManager::PooledCount(), c.pooled);
    EXPECT_EQ(fake->calls("unregister").size(), 31u) << "every recycled source leaves the engine";
    // Recycling empties the caller's handles too, so an old handle can't reach a source that is
    // given out again.
    for (auto& h : handed) EXPECT_FALSE(h);
    // Empty the pool for the next case.
    AudioManager::SetAudioPoolSize(0);
    // Each At() takes one source out of the pool, and with size 0 its release doesn't put it back,
    // so the first case needs 30 rounds.
    for (size_t i = 0; i < c.pooled; ++i) At().Release();
    Step();
  }
}

TEST_F(Sources, AFollowerMovesWithItsTransformAndIsRecycledWhenTheTransformDies) {
  auto& target = engine::SceneObject::Create("Target");
  target.transform().SetPosition({1, 0, 0});
  AudioSourceHandle s = AudioManager::CreateAudioSourceFollow(&target.transform());
  const std::string id = Id(s->ID());
  target.transform().SetPosition({2, 0, 0});
  fake->Clear();
  // The new position reaches the engine during the step, as one call.
  Step();
  EXPECT_EQ(fake->calls("position"), std::vector<std::string>{"position " + id + " (2,0,0)"});
  engine::DestroyNow(target);
  fake->Clear();
  Step();
  // The dead target costs no last position update; the source is only unregistered and then
  // pooled.
  EXPECT_EQ(fake->calls(), std::vector<std::string>{"unregister " + id});
  EXPECT_FALSE(s);
  EXPECT_EQ(AudioManager::PooledCount(), 1u);
}

TEST_F(Sources, PlacementRefusalsAndAFollowOfNothing) {
  AudioSourceObject* global = AudioManager::GetGlobalAudioSource(GlobalAudioSourceType::UI_SFX);
  global->SetPosition({1, 1, 1}, engine::Quaternion::identity);
  global->FollowTransform(nullptr);
  global->Release();
  EXPECT_TRUE(console().Has(engine::Channel::Error, "SetPosition() on a global audio source is not allowed."));
  EXPECT_TRUE(console().Has(engine::Channel::Error, "FollowTransform() on a global audio source is not allowed."));
  EXPECT_TRUE(console().Has(engine::Channel::Error, "Release a global audio source is not allowed."));
  // The refused Release() must leave the shared global source alive.
  EXPECT_FALSE(global->Expired());

  AudioSourceHandle none = AudioManager::CreateAudioSourceFollow(nullptr);
  EXPECT_TRUE(console().Has(engine::Channel::Warning, "AudioSourceObject::FollowTransform(null)"));
  // Following null still gives a live source, one without a target, not an empty handle.
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->target().hasTransform);

  fake->Clear();
  AudioSourceHandle area = AudioManager::CreateAreaAudioSourceAt({{1, 0, 0}, {0, 0, 2}}, {engine::Quaternion::identity,
                                                                                            engine::Quaternion::identity});
  EXPECT_EQ(fake->calls("positions"),
            std::vector<std::string>{"positions " + Id(area->ID()) + " type 2 (1,0,0) (0,0,2)"});
  // A source with several positions refuses both kinds of move, even the one that takes lists.
  area->SetPosition({0, 0, 0}, engine::Quaternion::identity);
  area->SetPositionsMultiSourcesLike({{0, 0, 0}}, {engine::Quaternion::identity});
  EXPECT_TRUE(console().Has("SetPosition() on a multiple positions audio source is not allowed."));
  EXPECT_TRUE(console().Has("Update positionis of a multiple positions audio source is not allowed."));
  // One position against no rotation is refused; the next line shows that matching counts don't
  // help when both lists are empty.
  EXPECT_THROW(AudioManager::CreateMultiPositionsAudioSourceAt({{0, 0, 0}}, {}), std::invalid_argument);
  EXPECT_THROW(AudioManager::CreateMultiPositionsAudioSourceAt({}, {}), std::invalid_argument);

  EXPECT_EQ(AudioManager::GetGlobalAudioSource(4), nullptr);
  EXPECT_TRUE(console().Has(engine::Channel::Error, "Value 4 is not a valid global audio source type."));
}

TEST_F(Sources, EventCallsZeroIdsTransitionsInMillisecondsAndFailureLines) {
  AudioSourceObject* voice = AudioManager::GetGlobalAudioSource(GlobalAudioSourceType::UI_VOICE);
  const std::string v = Id(voice->ID());
  fake->Clear();
  voice->PostEvent(0);
  voice->StopEvent(0, 1.0f);
  // Id 0 is dropped on a source, for posts and stops alike, but a global post passes it on: the
  // expected log starts with "post 0".
  AudioManager::PostGlobalEvent(0);
  // Seconds become whole milliseconds by cutting off the fraction: 0.0019 s is 1.9 ms and gives 1,
  // and 0.0009 s below gives 0.
  voice->StopEvent(7, 0.0019f, static_cast<int32_t>(CurveInterpolation::Linear));
  voice->StopEvent(7, 0.0009f);
  voice->PauseEvent(7, 2.5f);
  // Far outside the int32 range, where a plain cast is undefined in C++; the value must stop at
  // the lowest int32, -2147483648.
  voice->ResumeEvent(7, -1e30f);
  EXPECT_EQ(fake->calls(), (std::vector<std::string>{
                               "post 0 on " + Id(INVALID_SCENEOBJECT_ID),
                               "stop 7 on " + v + " 1 4",
                               "stop 7 on " + v + " 0 0",
                               "pause 7 on " + v + " 2500 0",
                               "resume 7 on " + v + " -2147483648 0",
                           }));
  // A post reports failure by returning 0 in place of a playing id; the other two calls return
  // result codes, which appear in their messages.
  fake->SetResult("post", 0);
  fake->SetResult("set_rtpc", Fail);
  fake->SetResult("set_state", IDNotFound);
  voice->PostEvent(12);
  voice->SetRTPC(3, 0.5f);
  AudioManager::SetGlobalState(1, 2);
  AudioManager::PostGlobalEvent(5);
  EXPECT_TRUE(console().Has(engine::Channel::Error, "PostEvent(12) failed."));
  EXPECT_TRUE(console().Has("SetParameter() error 2"));
  EXPECT_TRUE(console().Has(engine::Channel::Warning, "SetGlobalState failed.(15)"));
  EXPECT_TRUE(console().Has("PostEvent() failed"));
  // After shut-down the engine's failures are silent.
  AudioManager::Deinitialize();
  const int errors = console().Count(engine::Channel::Error);
  AudioSourceObject own;
  own.Init();
  // The forced 0 from "post" is still set, so only the shut-down state keeps this failure out of
  // the console.
  own.PostEvent(13);
  EXPECT_EQ(console().Count(engine::Channel::Error), errors);
}

TEST_F(Sources, CreatingBeforeStartUpGivesNoneWithAWarning) {
  AudioManager::Deinitialize();
  Step();
  EXPECT_FALSE(At());
  EXPECT_TRUE(console().Has(engine::Channel::Warning, "CreateAudioSourceAt() before the sound layer was initialised: no source"));
  // Type 0 is in range, so null here comes from the layer not running, unlike the refusal of type
  // 4.
  EXPECT_EQ(AudioManager::GetGlobalAudioSource(0), nullptr);
}

}  // namespace
}  // namespace sound_test

namespace sound_test {
namespace {

TEST_F(Sources, EngineObjectIdsClearBitThirtyOneAndZeroExtend) {
  EXPECT_EQ(AudioManager::SceneObjectHash(nullptr), INVALID_SCENEOBJECT_ID);
  auto& made = engine::SceneObject::Create("made at run time");
  const int32_t id = made.instanceId();
  // Objects made at run time are expected to have ids below 1; a negative id has the top bit set,
  // which is what the mask has to clear.
  ASSERT_LT(id, 1);
  // An id of -2 is 0xFFFFFFFE unsigned; without bit 31 it is 0x7FFFFFFE. Widening the signed value
  // directly would fill the upper 32 bits with ones.
  EXPECT_EQ(AudioManager::SceneObjectHash(&made), uint64_t{static_cast<uint32_t>(id) & 0x7FFFFFFFu});
  EXPECT_LT(AudioManager::SceneObjectHash(&made), uint64_t{1} << 31) << "zero-extended, never sign-extended";
}

}  // namespace
}  // namespace sound_test
