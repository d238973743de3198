// Page open and close animations, and transitions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene_object.h"
#include "engine/ui_graphics.h"
#include "engine/world.h"
#include "engine_testing/testing.h"
#include "platform_tween/tween.h"
#include "ui/page_player.h"
#include "ui/pages.h"
#include "ui/ui_root.h"

namespace {

using namespace Pellon::UI;

// Records the hooks in order. The hooks write through log without a null check, so it must be set
// before Load.
class HookPage : public UIPage {
 public:
  std::vector<std::string>* log = nullptr;
  void OnFadeInEnd() override { log->push_back("OnFadeInEnd"); }
  void OnFadeOutEnd() override { log->push_back("OnFadeOutEnd"); }
  void OnClose() override { log->push_back("OnClose"); }
};

class PagePlayerTest : public engine::testing::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    tween::RegisterTweenTypes(world().types());
    RegisterUiRootTypes(world().types());
    // The root has to exist before a page loads. The template pop carries a UIPagePlayer on its
    // root, which is what makes these pages animate; a page without one ends its fades at once.
    engine::SceneObject::Create("UIRoot").AddComponent<UIRoot>();
    world().resources().Add("assets/ui/panelui/pop", engine::TemplateAsset::Build("pop", [](engine::SceneObject& root) {
                              root.AddComponent<UIPagePlayer>();
                            }));
  }
};

TEST_F(PagePlayerTest, APageClosedWhileItPopsOpenEndsTheOpeningFirst) {
  std::vector<std::string> log;
  auto page = std::make_shared<HookPage>();
  page->log = &log;
  page->Load("pop", false);
  ASSERT_TRUE(page->PagePlayer);
  // The template adds just a UIPagePlayer, so the group was added on the way to showing the page.
  // Alpha 0 right after Load means the opening has begun but no frame has moved it yet.
  auto* group = page->sceneObject->GetComponent<engine::CanvasGroup>();
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->alpha, 0);
  EXPECT_TRUE(page->m_TouchArea) << "blocked while opening";
  // 0.1 s in, the opening is still running: partly faded in, with no hook called.
  Step(2, 0.05f);
  EXPECT_TRUE(log.empty());
  EXPECT_GT(group->alpha, 0);
  // Close does not drop the running opening. It jumps to its end, calls OnFadeInEnd and lifts the
  // blocker, then starts the closing animation. OnClose therefore waits for later steps.
  page->Close();
  EXPECT_EQ(log, std::vector<std::string>{"OnFadeInEnd"}) << "the opening ends at once";
  EXPECT_FALSE(page->m_TouchArea);
  EXPECT_EQ(page->sceneObject->transform().localScale().x, 1) << "the close pop starts from full size";
  Step(3, 0.05f);
  EXPECT_EQ(log.size(), 1u) << "0.15 s into the 0.2 s close";
  // Brings the close to 0.25 s, past its 0.2 s. OnFadeOutEnd comes before OnClose, and the page
  // then leaves the list of its type.
  Step(2, 0.05f);
  EXPECT_EQ(log, (std::vector<std::string>{"OnFadeInEnd", "OnFadeOutEnd", "OnClose"}));
  EXPECT_TRUE(UIPage::PagesOf(UIType::Normal).empty());
}

TEST_F(PagePlayerTest, EndActionsRunOnceAndTypeHoldsWhileRunning) {
  auto& o = engine::SceneObject::Create("Panel");
  auto& player = o.AddComponent<UIPagePlayer>();
  int idle = 0;
  // With nothing playing the action runs inside the call. This is why the code below attaches
  // actions after starting a play and not before.
  player.OnPlayEnd([&] { ++idle; });
  EXPECT_EQ(idle, 1) << "an idle player runs it at once";
  std::vector<std::string> ends;
  player.PlayIn().OnPlayEnd([&] { ends.push_back("in"); });
  // A change of type while a play runs is ignored, so the player still reports Enlarge, the type
  // it has by default.
  player.SetType(UIPagePlayer::AnimationType::Custom);
  EXPECT_EQ(player.Type(), UIPagePlayer::AnimationType::Enlarge);
  // Starting a new play ends the running one and fires its action first. The action "out" is
  // attached after that, so it belongs to the new play and not to the one cut short.
  player.PlayOut().OnPlayEnd([&] { ends.push_back("out"); });
  EXPECT_EQ(ends, std::vector<std::string>{"in"}) << "cut short by the next play";
  // 0.5 s is enough for the closing play to finish; it leaves the panel at scale 0.
  Step(10, 0.05f);
  EXPECT_EQ(ends, (std::vector<std::string>{"in", "out"}));
  EXPECT_EQ(o.transform().localScale().x, 0);
  // Custom without clips plays nothing: the continuation runs at once.
  player.SetType(UIPagePlayer::AnimationType::Custom);
  player.PlayIn().OnPlayEnd([&] { ends.push_back("custom"); });
  EXPECT_EQ(ends.back(), "custom");
}

TEST_F(PagePlayerTest, TransitionStepsRunOnce) {
  auto& t = engine::SceneObject::Create("T").AddComponent<Transition>();
  int middles = 0, completes = 0;
  t.onMidlle = [&] { ++middles; };
  t.onComplate = [&] { ++completes; };
  t.Play();
  EXPECT_TRUE(t.isPlaying);
  // The steps are called twice by hand to show that one Play lets each callback through once.
  t.OnMiddle();
  t.OnMiddle();
  t.OnComplate();
  t.OnComplate();
  EXPECT_EQ(middles, 1);
  EXPECT_EQ(completes, 1);
  EXPECT_FALSE(t.isPlaying);
  // Resume reports whether there was a pause to lift. Nothing was paused, so it returns false; a
  // Pause makes the next Resume true, even on a finished transition, and the one after that false
  // again.
  EXPECT_FALSE(t.Resume());
  t.Pause();
  EXPECT_TRUE(t.Resume());
  EXPECT_FALSE(t.Resume());
}

// The default clip as a transition: held on its last frame, paused and resumed by its speed,
// complete once when it has played through.
TEST_F(PagePlayerTest, AnimationTransitionCompletesOnceWhenItsClipHasPlayedThrough) {
  auto& go = engine::SceneObject::Create("T");
  // Inactive while it is put together, so the components wake with both clips already in the list.
  go.SetActive(false);
  auto& clips = go.AddComponent<engine::ClipAnimation>();
  clips.clips.emplace_back(engine::AnimationClip::Make("open", 1));
  clips.clips.emplace_back(engine::AnimationClip::Make("other", 1));
  auto& t = go.AddComponent<AnimationTransition>();
  go.SetActive(true);
  int completes = 0;
  t.onComplate = [&] { ++completes; };
  t.Play();
  // No name was given to the transition, so it takes the first clip of the two.
  EXPECT_EQ(t.animationName(), "open");
  // 15 steps bring the clip to about half, so the 30 steps under pause would have finished it had
  // it kept running.
  Step(15);
  t.Pause();
  Step(30);  // paused: half way still
  EXPECT_EQ(completes, 0);
  EXPECT_NEAR(clips.normalizedTime(), 0.5f, 0.05f);
  EXPECT_TRUE(t.Resume());
  // 15 and 17 make 32 played steps, slightly more than the 30 the clip needs, which leaves room
  // for rounding.
  Step(17);
  EXPECT_EQ(completes, 1);
  EXPECT_TRUE(clips.IsPlaying("open"));  // held on its last frame
  // The clip still counts as playing on its held frame, so a completion tied to that state alone
  // would fire again here.
  Step(30);
  EXPECT_EQ(completes, 1);
  EXPECT_FALSE(t.isPlaying);
}

}  // namespace
