/*
 * Tests the components that animate a scene object: the clip player with its bundle reference, the
 * delayed default action, the replay on enabling and the callback by name. The player tests run on
 * a mounted package with one clip bundle and check what PlayOn attaches, what ends the clip and
 * what is left on the object afterwards. Step moves time forward, so callbacks and flags set right
 * after PlayOn still hold for the whole run. Ends and plays are counted rather than flagged, so
 * one call too many fails a test just as a missing one does.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "city/animation_player.h"
#include "engine/bundle_format.h"
#include "engine/scene_object.h"
#include "engine_testing/testing.h"
#include "resources/resource_manager.h"
#include "test_support/package.h"

namespace {

using engine::SceneObject;

// One bundle "animations/battle/fresnel_change" holding the clip "fresnel_change" (1 s).
bool MountClipBundle(const std::filesystem::path& dir, std::string* error) {
  // Passes the size along with the pointer, so that zero bytes inside a bundle stay in the string
  // instead of ending it.
  auto text = [](const std::vector<std::byte>& b) { return std::string(reinterpret_cast<const char*>(b.data()), b.size()); };
  const std::string bundle = "animations/battle/fresnel_change";
  const std::string clip = R"({"format":"engine-clip/1","length":1,"loop":false})";
  // The package has two entries: the bundle under its own path, and under "main" a manifest that
  // names the same path.
  std::vector<std::pair<std::string, std::string>> files = {
      {bundle, text(engine::BundleWriter(bundle).Add("fresnel_change", engine::AssetKind::AnimationClip, clip).Finish())},
      {"main", text(engine::testing::ManifestBundle({{bundle, "", {}}}))}};
  return test_support::MountPackage(dir / "main.pkg", files, error);
}

class AnimationPlayerTest : public engine::testing::WorldFixture {
 protected:
  // The base set-up runs before dataDir() is asked for. A failed mount is fatal here, and
  // googletest then skips the test body, so no test plays from an unmounted package.
  void SetUp() override {
    WorldFixture::SetUp();
    std::string error;
    ASSERT_TRUE(MountClipBundle(dataDir(), &error)) << error;
  }
  static constexpr const char* kBundle = "animations/battle/fresnel_change";
};

// No clip name is passed, so the clip comes from the path: lower-cased, its last part
// "fresnel_change" is also the clip's name. The bundle's count is 1 while the player lives and 0
// once it has gone.
TEST_F(AnimationPlayerTest, MixedCasePathLoadsLowerCasedEndsOnceAndGivesTheBundleBack) {
  auto& target = SceneObject::Create("hero");
  AnimationPlayer* p = AnimationPlayer::PlayOn(&target, "Animations/Battle/Fresnel_Change");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->abName(), kBundle);
  EXPECT_EQ(p->clip->name(), "fresnel_change");
  ASSERT_NE(p->animation(), nullptr);
  EXPECT_TRUE(p->animation()->IsPlaying("fresnel_change"));
  EXPECT_EQ(Tolvane::ResourceManager::SyncReferenceCount(kBundle), 1);
  int ends = 0;
  p->onPlayEnd = [&](AnimationPlayer&) { ++ends; };
  Step(40);  // past the clip's second
  EXPECT_EQ(ends, 1);
  // With dontRemove left alone, the end takes away both the player and the ClipAnimation that
  // PlayOn had added.
  EXPECT_EQ(target.GetComponent<AnimationPlayer>(), nullptr);
  EXPECT_EQ(target.GetComponent<engine::ClipAnimation>(), nullptr);
  EXPECT_EQ(Tolvane::ResourceManager::SyncReferenceCount(kBundle), 0);
}

// Covers a null target, an empty path, an empty or unknown clip name, an unknown bundle and a null
// clip. The unknown clip name matters most for the count: its bundle does exist, so a reference
// taken while looking inside must be given back.
TEST_F(AnimationPlayerTest, RefusalsAddNothing) {
  auto& target = SceneObject::Create("hero");
  EXPECT_EQ(AnimationPlayer::PlayOn(nullptr, kBundle), nullptr);
  EXPECT_EQ(AnimationPlayer::PlayOn(&target, ""), nullptr);
  EXPECT_EQ(AnimationPlayer::PlayOn(&target, kBundle, ""), nullptr);
  EXPECT_EQ(AnimationPlayer::PlayOn(&target, kBundle, "no_such_clip"), nullptr);
  EXPECT_EQ(AnimationPlayer::PlayOn(&target, "animations/battle/missing"), nullptr);
  // The typed null pointer picks the overload that takes a clip instead of a path.
  EXPECT_EQ(AnimationPlayer::PlayOn(&target, std::shared_ptr<engine::AnimationClip>()), nullptr);
  EXPECT_EQ(target.GetComponent<AnimationPlayer>(), nullptr);
  EXPECT_EQ(Tolvane::ResourceManager::SyncReferenceCount(kBundle), 0);
}

// PlayOn reuses a ClipAnimation that is already there instead of adding a second one. Remove makes
// no difference between the two, so a caller's own component goes too, together with its "wave"
// clip.
TEST_F(AnimationPlayerTest, RemoveAlsoDestroysAnAnimationComponentTheObjectHadBefore) {
  auto& target = SceneObject::Create("hero");
  auto& own = target.AddComponent<engine::ClipAnimation>();
  own.clips.emplace_back(engine::AnimationClip::Make("wave", 5, true));
  AnimationPlayer* p = AnimationPlayer::PlayOn(&target, engine::AnimationClip::Make("flash", 1));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->animation(), &own);
  EXPECT_TRUE(own.IsPlaying("flash"));
  AnimationPlayer::Remove(&target);
  // The components are looked up after a step, so nothing is claimed about them between Remove and
  // that step.
  Step();
  EXPECT_EQ(target.GetComponent<AnimationPlayer>(), nullptr);
  EXPECT_EQ(target.GetComponent<engine::ClipAnimation>(), nullptr);
}

// A kept player stays on the object after its end, stopped and with its animation disabled, and
// the same pointer can be played again.
TEST_F(AnimationPlayerTest, DontRemoveKeepsThePlayerAndPlayRestartsIt) {
  auto& target = SceneObject::Create("hero");
  AnimationPlayer* p = AnimationPlayer::PlayOn(&target, engine::AnimationClip::Make("flash", 1));
  ASSERT_NE(p, nullptr);
  p->dontRemove = true;
  int ends = 0;
  p->onPlayEnd = [&](AnimationPlayer&) { ++ends; };
  p->GotoEnd();
  Step(2);
  EXPECT_EQ(ends, 1);
  EXPECT_FALSE(p->isRunning());
  ASSERT_EQ(target.GetComponent<AnimationPlayer>(), p);
  EXPECT_FALSE(p->animation()->enabled());
  p->Play();
  EXPECT_TRUE(p->isRunning());
  EXPECT_TRUE(p->animation()->IsPlaying("flash"));
  // Ten steps bring no second end, which shows that Play starts the clip from its beginning and
  // not from where GotoEnd left it. The next 30 make 40 in all, enough for the 1 s clip.
  Step(10);
  EXPECT_EQ(ends, 1);
  Step(30);
  EXPECT_EQ(ends, 2);
}

// An exception from onPlayEnd does not leave Step. It becomes one error line with the exception's
// text, the object's name and the clip's name, and the player is removed although dontRemove is
// set.
TEST_F(AnimationPlayerTest, AFailingEndIsLoggedAndRemovesEvenAKeptPlayer) {
  auto& target = SceneObject::Create("hero");
  AnimationPlayer* p = AnimationPlayer::PlayOn(&target, engine::AnimationClip::Make("flash", 1));
  ASSERT_NE(p, nullptr);
  p->dontRemove = true;
  p->onPlayEnd = [](AnimationPlayer&) { throw std::runtime_error("script failed"); };
  p->GotoEnd();
  Step(2);
  EXPECT_TRUE(console().Has(engine::Channel::Error, "[AnimationPlayer][Update]:script failed,hero,flash"));
  EXPECT_EQ(target.GetComponent<AnimationPlayer>(), nullptr);
}

class AnimatorDefaultTest : public engine::testing::WorldFixture {
 protected:
  // The object is inactive while it is put together, so actionName and delayTime are set before
  // the component is first enabled.
  AnimatorDefault& Make(float delay) {
    auto& go = SceneObject::Create("door");
    go.SetActive(false);
    auto& anim = go.AddComponent<engine::Animator>();
    // The controller starts in the looping "Idle", so finding "Open" later proves that the
    // component played it. State names are capitalised and clip names are not; actionName takes
    // the state's.
    anim.SetController(engine::AnimatorController::FromJson(R"({"format":"engine-controller/1",
      "clips":[{"name":"idle","length":1,"loop":true},{"name":"open","length":1,"loop":false}],
      "layers":[{"name":"Base","default":"Idle","states":[{"name":"Idle","clip":"idle"},{"name":"Open","clip":"open"}]}]})"));
    auto& d = go.AddComponent<AnimatorDefault>();
    d.actionName = "Open";
    d.delayTime = delay;
    go.SetActive(true);
    return d;
  }
};

// Without a delay the action plays at each enabling, so the count goes 1, 1, 2. With 0.5 s it is
// still 0 after one step, becomes 1 within the next 20 and stays 1 after the object is switched
// off and on.
TEST_F(AnimatorDefaultTest, ADelayPlaysOnceAfterItAndNoDelayPlaysOnEveryEnabling) {
  struct Case {
    float delay;
    int afterCreate, afterDelay, afterReenable;
  } cases[] = {{0, 1, 1, 2}, {0.5f, 0, 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.delay);
    auto& d = Make(c.delay);
    Step(1);
    EXPECT_EQ(d.plays(), c.afterCreate);
    Step(20);
    EXPECT_EQ(d.plays(), c.afterDelay);
    d.owner().SetActive(false);
    d.owner().SetActive(true);
    Step(20);
    EXPECT_EQ(d.plays(), c.afterReenable);
    // In the delayed case nothing was played after the re-enabling, so this also shows that the
    // animator kept "Open" through it.
    if (c.afterDelay > 0) {
      EXPECT_TRUE(d.owner().GetComponent<engine::Animator>()->CurrentState(0).IsName("Open"));
    }
  }
}

// The first enabling starts the component without playing anything. Switching the object off and
// on then plays "wave", the only clip, at once and without a step.
TEST_F(AnimatorDefaultTest, AnimationPlayReplaysTheDefaultClipOnlyOnReenabling) {
  auto& go = SceneObject::Create("flag");
  auto& clips = go.AddComponent<engine::ClipAnimation>();
  clips.clips.emplace_back(engine::AnimationClip::Make("wave", 1));
  auto& play = go.AddComponent<AnimationPlay>();
  Step();
  EXPECT_TRUE(play.started());
  EXPECT_FALSE(clips.isPlaying());
  go.SetActive(false);
  go.SetActive(true);
  EXPECT_TRUE(clips.IsPlaying("wave"));
}

TEST_F(AnimatorDefaultTest, EventerCallsTheScriptsCallbackByName) {
  auto& go = SceneObject::Create("fx");
  auto& e = go.AddComponent<AnimationEventer>();
  int calls = 0;
  e.onEvent = [&] { ++calls; };
  // The callback is reached by this string alone, so it has to match the name the component
  // answers to.
  go.CallByName("OnEvent");
  EXPECT_EQ(calls, 1);
}

}  // namespace
