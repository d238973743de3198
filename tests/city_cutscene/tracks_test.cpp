/*
 * Runs cutscene tracks against real scene objects and checks what they change and what they put
 * back. One wraps an asset in a track with a single clip, and Play binds it, starts a director and
 * evaluates time 0; from there tests move the clock with SetTime and Evaluate, or end the clip
 * with Stop. The sound tests swap in a fake engine that records calls as text. The role
 * replacement tests build their directors themselves, because several tracks and their bindings
 * must be in place before the role is swapped.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "city/cutscene_tracks.h"
#include "city/gpu_animator.h"
#include "city/head_ik.h"
#include "city/plot_reel.h"
#include "engine/animation.h"
#include "engine/render.h"
#include "engine/render_phase.h"
#include "engine/resources.h"
#include "engine/scene_object.h"
#include "engine/texture.h"
#include "engine_testing/testing.h"
#include "fx/audio.h"
#include "sound/sound_engine.h"

namespace {

using engine::SceneObject;
using engine::Vector3;
using namespace Tolvane::Audio;

class TracksTest : public engine::testing::WorldFixture {
 protected:
  // A director over one track of the given clips (each [start, end)).
  template <class Track>
  sequence::Director& Play(std::shared_ptr<Track> track, engine::EngineObject* bound = nullptr) {
    auto a = std::make_shared<sequence::SequenceAsset>();
    a->tracks = {track};
    auto& d = SceneObject::Create("cutscene").AddComponent<sequence::Director>();
    // Play on awake is off so that the explicit Play is the one start. The binding has to be set
    // before it, and Evaluate then applies the state at time 0 without a step.
    d.playOnAwake = false;
    d.asset = a;
    if (bound) d.SetGenericBinding(track.get(), bound);
    d.Play();
    d.Evaluate();
    return d;
  }
  template <class Track, class Asset>
  std::shared_ptr<Track> One(std::shared_ptr<Asset> asset, double start, double end) {
    auto t = std::make_shared<Track>();
    t->name = "track";
    t->clips.push_back({start, end, "clip", asset});
    return t;
  }
};

TEST_F(TracksTest, ActivationSwitchesOnAndPlacesOncePerStartAndOffAtTheEnd) {
  for (bool extra : {false, true}) {
    auto& role = SceneObject::Create("role");
    role.SetActive(false);
    role.transform().SetPosition({9, 9, 9});
    auto asset = std::make_shared<ActivationEnhanceAsset>();
    asset->useAdditionInfo = extra;
    asset->position = {1, 2, 3};
    asset->scale = {2, 2, 2};
    auto& d = Play(One<ActivationEnhanceTrack>(asset, 0, 1), &role);
    EXPECT_TRUE(role.active()) << extra;
    EXPECT_EQ(role.transform().position(), extra ? Vector3(1, 2, 3) : Vector3(9, 9, 9)) << extra;
    role.transform().SetPosition({5, 5, 5});
    d.SetTime(0.5);
    d.Evaluate();  // placed once: the move stays
    EXPECT_EQ(role.transform().position(), Vector3(5, 5, 5));
    // Stopping at 0.5 s, half way through the clip, has to switch the role off as well.
    d.Stop();
    EXPECT_FALSE(role.active()) << extra;
  }
}

TEST_F(TracksTest, GpuAnimatorClipsPlayTheNameAfterTheFirstUnderscore) {
  struct Case {
    const char* asset;
    const char* state;
  } cases[] = {{"hero_attack", "attack"}, {"attack", "attack"}, {"_attack", "_attack"}, {"a_b_c", "b_c"}, {"", ""}};
  // The name is cut at the first underscore, so a_b_c gives b_c. An underscore at the very start
  // does not count, and a name without one is used whole.
  for (const auto& c : cases) EXPECT_EQ(GpuAnimatorClipAsset::AnimationNameOf(c.asset), c.state) << c.asset;

  auto& model = SceneObject::Create("hero");
  auto& body = SceneObject::Create("body");
  body.transform().SetParent(&model.transform(), false);
  // The body stays off while the animator gets its states, texture and renderer, and goes on once
  // they are in place, so nothing runs on a half-filled component.
  body.SetActive(false);
  auto& r = body.AddComponent<engine::MeshRenderer>();
  r.SetSharedMaterial(std::make_shared<engine::Material>(engine::Shaders::Add("Pellon/GpuAnimation"), "hero"));
  auto& animator = body.AddComponent<GpuAnimator>();
  auto states = engine::TextAsset::FromText(
      R"({"states":[{"name":"idle","time":1,"frameCount":30,"loop":true,"dataIndex":0},
                    {"name":"attack","time":1,"frameCount":30,"dataIndex":0}]})");
  states->SetName("hero");
  animator.SetConfig(states);
  animator.AddAnimation("a", engine::Texture2D::Create("tex0", 4, 4));
  animator.render = &r;
  body.SetActive(true);
  animator.Init();
  auto asset = std::make_shared<GpuAnimatorClipAsset>();
  asset->animation = "hero_attack";
  // The model is bound, not the body, so the track has to find the animator among the children.
  auto& d = Play(One<GpuAnimatorTrack>(asset, 0, 1), &model);
  EXPECT_EQ(animator.currentAnimation(), "attack");
  d.SetTime(0.5);
  d.Evaluate();
  EXPECT_EQ(animator.curFrame(), 16);  // 0.5 s of 32 ms frames, rounded
}

TEST_F(TracksTest, CameraFogForTheClipSpanAndOtherSettingsDoNothing) {
  auto fog = std::make_shared<CameraSettingClipAsset>();
  fog->settingType = eCameraSetting::eFog;
  fog->fogStart = 10;
  fog->fogEnd = 80;
  fog->fogColor = {0.2f, 0.3f, 0.4f, 1};
  // A reference to the live settings, so the checks below see each change; before, further down,
  // is a copy.
  const engine::FogSettings& scene = engine::RenderState::Current().fog;
  auto& d = Play(One<CameraSettingTrack>(fog, 1, 2));
  EXPECT_FALSE(scene.enabled);
  // The span includes its start and leaves out its end: fog is on at exactly 1 and off again at
  // exactly 2.
  d.SetTime(1);
  d.Evaluate();
  EXPECT_TRUE(scene.enabled);
  EXPECT_EQ(scene.mode, engine::FogMode::Linear);
  EXPECT_FLOAT_EQ(scene.startDistance, 10);
  EXPECT_FLOAT_EQ(scene.endDistance, 80);
  EXPECT_FLOAT_EQ(scene.color.g, 0.3f);
  d.SetTime(2);
  d.Evaluate();
  EXPECT_FALSE(scene.enabled);

  auto shake = std::make_shared<CameraSettingClipAsset>();
  shake->settingType = eCameraSetting::eShake;
  shake->fogStart = 33;
  const engine::FogSettings before = scene;
  auto& d2 = Play(One<CameraSettingTrack>(shake, 0, 1));
  d2.Stop();
  EXPECT_EQ(scene, before);
}

TEST_F(TracksTest, HeadLookAtTakesTheClipsTargetWhilePlayingAndLetsGoAtTheEnd) {
  auto& role = SceneObject::Create("role");
  auto& ik = role.AddComponent<HeadIK>();
  auto& neck = SceneObject::Create("neck");
  neck.transform().SetParent(&role.transform(), false);
  auto& target = SceneObject::Create("lookat");
  auto asset = std::make_shared<HeadIKClipAsset>();
  asset->target = "lookat";
  asset->neckTransform = "neck";
  asset->neckRotSpeed = 0.3f;
  target.transform().SetPosition({5, 1.15f, 5});
  auto& d = Play(One<HeadIKTrack>(asset, 0, 1), &role);
  EXPECT_EQ(ik.Target.get(), &target.transform());
  EXPECT_EQ(ik.NeckTransform.get(), &neck.transform());
  EXPECT_FLOAT_EQ(ik.NeckRotSpeed, 0.3f);
  // No step runs here, so the hook that turns the bones is called by hand.
  ik.AfterAnimation();
  EXPECT_NE(neck.transform().localRotation(), engine::Quaternion::identity);
  // The neck's rotation has to be put back before the clip's neck is let go, since afterwards the
  // component no longer knows which bone it turned. The speed returns to the 0.1 it had before the
  // clip.
  d.Stop();
  EXPECT_EQ(neck.transform().localRotation(), engine::Quaternion::identity);  // the animated pose again
  EXPECT_EQ(ik.Target.get(), nullptr);
  EXPECT_EQ(ik.NeckTransform.get(), nullptr);
  EXPECT_FLOAT_EQ(ik.NeckRotSpeed, 0.1f);
}

TEST_F(TracksTest, MountCopiesLiveFromTheFirstFrameToTheEnd) {
  auto& role = SceneObject::Create("role");
  auto& hand = SceneObject::Create("hand");
  hand.transform().SetParent(&role.transform(), false);
  auto& sword = SceneObject::Create("sword");
  auto asset = std::make_shared<MountClipAsset>();
  asset->item = "sword";
  asset->mountBone = "hand";
  asset->position = {0, 0.5f, 0};
  auto track = One<MountTrack>(asset, 0, 1);
  auto& d = Play(track, &role);
  // The copy belongs to the clip's behaviour, so it is reached through the director by track and
  // clip index.
  auto* b = dynamic_cast<MountPlayable*>(d.BehaviourOf(track.get(), 0));
  ASSERT_NE(b, nullptr);
  ASSERT_NE(b->copy(), nullptr);
  EXPECT_EQ(b->copy()->transform().parent(), &hand.transform());
  EXPECT_EQ(b->copy()->transform().localPosition(), Vector3(0, 0.5f, 0));
  // A Ref turns false once its object is destroyed, where the raw pointer would be left dangling
  // after Stop.
  engine::Ref<SceneObject> copy = b->copy();
  d.Stop();
  EXPECT_FALSE(copy);
  EXPECT_TRUE(sword.alive());
}

class SoundTracksTest : public TracksTest {
 protected:
  std::shared_ptr<FakeSoundEngine> fake = std::make_shared<FakeSoundEngine>();
  void SetUp() override {
    TracksTest::SetUp();
    AudioManager::Initialize(fake);
    // The lookup is static and outlives a test, so it is set again for each one; the unknown-event
    // test leaves it null.
    VelmoEventPlayable::SetGetSoundEvent([](const std::string& name) -> uint32_t { return name == "none" ? 0 : 77; });
  }
  std::shared_ptr<VelmoEventTrack> Event(VelmoEventClipAsset::VelmoAudioType type, const char* name = "boom") {
    auto asset = std::make_shared<VelmoEventClipAsset>();
    asset->type = type;
    asset->eventName = name;
    return One<VelmoEventTrack>(asset, 0, 1);
  }
  static size_t Count(const std::vector<std::string>& calls, const std::string& prefix) {
    // rfind from position 0 is a starts-with test. That keeps register and unregister calls apart,
    // although the one word ends in the other.
    return static_cast<size_t>(std::count_if(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
  }
};

TEST_F(SoundTracksTest, BgmPostsOnTheSceneMusicSourceAndKeepsIt) {
  AudioSourceObject* music = AudioManager::GetGlobalAudioSource(GlobalAudioSourceType::SCENE_MUSIC);
  ASSERT_NE(music, nullptr);
  const std::string id = std::to_string(music->ID());
  fake->Clear();
  auto& d = Play(Event(VelmoEventClipAsset::VelmoAudioType::BGM));
  // The clip borrows the long-lived music source, so stopping it ends the event and must leave the
  // source alive.
  d.Stop();
  EXPECT_EQ(fake->calls(), (std::vector<std::string>{"post 77 on " + id, "stop 77 on " + id + " 0 4"}));
  EXPECT_EQ(AudioManager::GetGlobalAudioSource(GlobalAudioSourceType::SCENE_MUSIC), music);
  EXPECT_FALSE(music->Expired());
}

TEST_F(SoundTracksTest, EffectTakesAPooledSourceAndGivesItBackSoNoRegistrationLeaksPerClip) {
  Step(1);
  fake->Clear();
  // Each pass gives its source back before the next one asks, so a single pooled source serves the
  // three clips and the pool ends with 1.
  for (int i = 0; i < 3; ++i) {
    auto& d = Play(Event(VelmoEventClipAsset::VelmoAudioType::EFFECT));
    d.Stop();
    Step(1);  // the manager recycles released sources on its step
    engine::DestroyNow(d.owner());
  }
  const auto calls = fake->calls();
  EXPECT_EQ(Count(calls, "post 77 on "), 3u);
  EXPECT_EQ(Count(calls, "stop 77 on "), 3u);
  EXPECT_EQ(Count(calls, "prepare_event"), 3u) << fake->calls().size();
  // Each hand-out registers the pooled source and each recycling unregisters it: nothing stays
  // registered once the clips are over.
  EXPECT_EQ(Count(calls, "register "), 3u);
  EXPECT_EQ(Count(calls, "unregister "), 3u);
  EXPECT_EQ(AudioManager::ActiveCount(), 0u);
  EXPECT_EQ(AudioManager::PooledCount(), 1u);
}

TEST_F(SoundTracksTest, AnUnknownEventOrNoLookupPlaysNothing) {
  fake->Clear();
  Play(Event(VelmoEventClipAsset::VelmoAudioType::EFFECT, "none")).Stop();
  VelmoEventPlayable::SetGetSoundEvent(nullptr);
  Play(Event(VelmoEventClipAsset::VelmoAudioType::BGM)).Stop();
  EXPECT_EQ(Count(fake->calls(), "post"), 0u);
}

class ReplaceTest : public TracksTest {
 protected:
  // Makes a controller of one layer and one state. The state is called st_ plus the clip's name,
  // which keeps the two apart: replacement matches clips by name, while the animator is asked for
  // its state by hash.
  std::shared_ptr<engine::AnimatorController> Controller(const std::string& clipName, float length) {
    auto c = std::make_shared<engine::AnimatorController>();
    engine::AnimatorController::Layer layer;
    layer.name = "base";
    engine::AnimatorController::State s;
    s.name = "st_" + clipName;
    s.hash = engine::Animator::Hash(s.name);
    s.clip = engine::AnimationClip::Make(clipName, length);
    layer.states.push_back(s);
    c->layers.push_back(layer);
    return c;
  }
};

TEST_F(ReplaceTest, AComponentBoundRoleRebindsToTheNewModelsComponentAndPlayRestoresTheSharedClips) {
  auto& stage = SceneObject::Create("stage");
  auto& old = SceneObject::Create("oldRole");
  old.transform().SetParent(&stage.transform(), false);
  old.transform().SetLocalPosition({1, 0, 2});
  auto& oldAnimator = old.AddComponent<engine::Animator>();
  oldAnimator.SetController(Controller("wave", 1));
  auto& model = SceneObject::Create("newModel");
  model.SetActive(false);
  auto& newAnimator = model.AddComponent<engine::Animator>();
  // Both roles have a clip called wave, 1 s on the old and 2 s on the new, so the name matches
  // while the clip objects differ.
  auto controller = Controller("wave", 2);
  newAnimator.SetController(controller);

  auto anim = std::make_shared<sequence::AnimationTrack>();
  anim->name = "anim";
  auto holder = std::make_shared<sequence::AnimationPlayableAsset>();
  auto shared = engine::AnimationClip::Make("wave", 1);
  holder->clip = shared;
  anim->clips.push_back({0, 1, "wave", holder});
  auto activation = std::make_shared<ActivationEnhanceTrack>();
  activation->name = "show";
  auto replace = std::make_shared<ReplaceTrack>();
  auto a = std::make_shared<sequence::SequenceAsset>();
  a->tracks = {replace, anim, activation};

  auto& root = SceneObject::Create("plot");
  auto& director = root.AddComponent<sequence::Director>();
  director.asset = a;
  director.SetGenericBinding(replace.get(), &old);
  director.SetGenericBinding(anim.get(), &oldAnimator);
  director.SetGenericBinding(activation.get(), &old);
  auto& reel = root.AddComponent<Tolvane::PlotReel>();
  // The replacement writes into the shared asset: the new role's wave goes into the holder until
  // Play. The model also takes over the old role's parent and local position, with 2 as its scale,
  // and the old role goes off.
  reel.SetRoleReplace(&model, replace.get(), 2);

  EXPECT_FALSE(old.active());
  EXPECT_TRUE(model.active());
  EXPECT_EQ(model.transform().parent(), &stage.transform());
  EXPECT_EQ(model.transform().localPosition(), Vector3(1, 0, 2));
  EXPECT_EQ(model.transform().localScale(), Vector3(2, 2, 2));
  EXPECT_EQ(director.GetGenericBinding(anim.get()), &newAnimator);
  EXPECT_EQ(director.GetGenericBinding(activation.get()), &model);
  EXPECT_TRUE(console().Has("未实现的轨道替换 show"));
  EXPECT_EQ(holder->clip, controller->layers[0].states[0].clip);

  // Play has to build the graph while the new clip is still in the holder and then put the shared
  // one back. The other way round the new role would play the old clip, and without the restore
  // the asset would keep this role's clip for later users.
  reel.Play();
  EXPECT_EQ(holder->clip, shared);  // the shared asset has its clip back
  EXPECT_TRUE(reel.animationClipMap().empty());
  EXPECT_EQ(newAnimator.CurrentState(0).hash, engine::Animator::Hash("st_wave"));  // the graph kept the new clip
}

TEST_F(ReplaceTest, AModelWithoutTheBoundComponentLeavesTheTrackUnboundAndSaysSo) {
  auto& old = SceneObject::Create("oldRole");
  auto& oldAnimator = old.AddComponent<engine::Animator>();
  auto& model = SceneObject::Create("bare");
  auto anim = std::make_shared<sequence::AnimationTrack>();
  anim->name = "anim";
  auto replace = std::make_shared<ReplaceTrack>();
  auto a = std::make_shared<sequence::SequenceAsset>();
  a->tracks = {replace, anim};
  auto& director = SceneObject::Create("plot").AddComponent<sequence::Director>();
  director.asset = a;
  director.SetGenericBinding(replace.get(), &old);
  director.SetGenericBinding(anim.get(), &oldAnimator);
  AnimationClipMap map;
  ReplaceUtil::ReplaceAll(director, &model, replace.get(), &map, 1);
  // The binding is cleared rather than left on the old role's animator, so the track does not go
  // on driving a role that has been replaced.
  EXPECT_EQ(director.GetGenericBinding(anim.get()), nullptr);
  EXPECT_EQ(console().Texts(engine::Channel::Warning).size(), 1u);
  EXPECT_TRUE(console().Has(engine::Channel::Warning, "bare has no engine.Animator for track anim"));
  // A null map must be accepted too.
  ReplaceUtil::RestoreAsset(nullptr);
}

}  // namespace
