// Click sounds over pointer events, and the hero music of a character model.
#include "engine/event_system.h"
#include "engine/rect_transform.h"
#include "engine/ui_canvas.h"
#include "engine/ui_graphics.h"
#include "fx/click_sound.h"
#include "platform_tween/tween.h"
#include "sound_fixture.h"
#include "tables/table_set.h"
#include "tables/td_const_table.h"

namespace sound_test {
namespace {

using engine::PointerEventData;
using engine::SceneObject;

// Records the pointer events that reach the control under the click sound.
class Below final : public engine::Component, public engine::IPointerClickHandler, public engine::IPointerDownHandler,
                    public engine::IPointerUpHandler {
  ENGINE_COMPONENT(Below, "sound_test.Below", engine::Component)

 public:
  // Kept in order of arrival; the table test clears it before each row.
  std::vector<std::string> got;
  void OnPointerClick(PointerEventData&) override { got.push_back("click"); }
  void OnPointerDown(PointerEventData&) override { got.push_back("down"); }
  void OnPointerUp(PointerEventData&) override { got.push_back("up"); }
};

// Lays two controls of equal size on the same spot, the click sound's on top and Below underneath,
// so that a test can see both what the click sound does and what it lets through.
class Clicks : public SoundFixture {
 protected:
  void SetUp() override {
    SoundFixture::SetUp();
    Start();
    SceneObject::Create("EventSystem").AddComponent<engine::EventSystem>();
    SceneObject& canvas = Ui("canvas", nullptr, {667, 375}, {1334, 750});
    canvas.AddComponent<engine::Canvas>();
    canvas.AddComponent<engine::GraphicRayCaster>();
    // The control underneath first, so the click sound's control is drawn on top of it.
    below = &Ui("below", &canvas, {100, 100}, {200, 100}).AddComponent<Below>();
    below->owner().AddComponent<engine::Image>();
    SceneObject& control = Ui("button", &canvas, {100, 100}, {200, 100});
    control.AddComponent<engine::Image>();
    button = &control.AddComponent<engine::Button>();
    click = &control.AddComponent<ClickSound>();
    // The number posted when the control names no sound of its own; the table expects it as "post
    // 900".
    ClickSound::SetSoundEvent(900);
    Step();
    // Click sounds are posted on this global source. Its id is known only at run time, so the
    // tests append it to the expected text.
    voice = Id(AudioManager::GetGlobalAudioSource(GlobalAudioSourceType::UI_VOICE)->ID());
    fake->Clear();
  }
  SceneObject& Ui(const std::string& name, SceneObject* parent, engine::Vector2 at, engine::Vector2 size) {
    SceneObject& o = SceneObject::CreateWithRect(name);
    if (parent) o.transform().SetParent(&parent->transform(), false);
    engine::RectTransform& r = *o.rectTransform();
    // With anchors and pivot at the corner, a child's position is its lower left corner: {100,
    // 100} with size {200, 100} covers x from 100 to 300 and y from 100 to 200.
    if (parent) {
      r.SetAnchorMin({0, 0});
      r.SetAnchorMax({0, 0});
      r.SetPivot({0, 0});
    }
    r.SetSizeDelta(size);
    r.SetAnchoredPosition(at);
    return o;
  }
  PointerEventData Event(engine::InputButton b = engine::InputButton::Left) {
    PointerEventData e;
    // Lies inside both controls, so the one underneath can be found at the same point.
    e.position = {150, 150};
    e.button = b;
    return e;
  }
  float ScaleX() { return click->owner().transform().localScale().x; }

  Below* below = nullptr;
  engine::Button* button = nullptr;
  ClickSound* click = nullptr;
  std::string voice;
};

TEST_F(Clicks, PointerEventsAsOneTable) {
  struct Case {
    const char* name;
    std::vector<const char*> events;  // d(own), u(p), c(lick), x (exit)
    bool right = false;
    bool interactable = true;
    bool pass = false;
    float scaleAfter;  // after 0.2 s
    float scaleMid;    // right after the events (< 0: not checked)
    std::vector<std::string> posts;
    std::vector<std::string> passed;
  };
  const std::string post = "post 900 on ";
  // The last two rows differ from plain pass-through in one respect each. The right button yields
  // no sound and passes nothing on, even with passing enabled. A control that is not interactable
  // still sounds and passes the click, but not the down and up before it.
  const std::vector<Case> cases = {
      {"down squeezes", {"d"}, false, true, false, 0.95f, -1, {}, {}},
      {"down, up, click: release, no pulse", {"d", "u", "c"}, false, true, false, 1.0f, -1, {post}, {}},
      {"a click alone pulses", {"c"}, false, true, false, 1.0f, 0.99f, {post}, {}},
      {"pass-through", {"d", "u", "c"}, false, true, true, 1.0f, -1, {post}, {"down", "up", "click"}},
      {"right button changes nothing", {"d", "u", "c"}, true, true, true, 1.0f, -1, {}, {}},
      {"not interactable: sound and click pass on", {"d", "u", "c"}, false, false, true, 1.0f, -1, {post}, {"click"}},
  };
  // All rows share one control, so the settings and both records are reset first and the scale is
  // brought back at the end.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    button->interactable = c.interactable;
    click->m_isPassEvent = c.pass;
    below->got.clear();
    fake->Clear();
    for (const char* e : c.events) {
      // A fresh event for each hook, so nothing a hook writes into it reaches the next one.
      PointerEventData data = Event(c.right ? engine::InputButton::Right : engine::InputButton::Left);
      // The hooks are called directly rather than through the event system, which allows sequences
      // such as a click with no press before it.
      if (*e == 'd') click->OnPointerDown(data);
      if (*e == 'u') click->OnPointerUp(data);
      if (*e == 'c') click->OnPointerClick(data);
      if (*e == 'x') click->OnPointerExit(data);
    }
    // Any value from 0 up asks for this check: one frame into the pulse the scale must be below 1.
    // The check has to come before the longer step, by which time the pulse is over.
    if (c.scaleMid >= 0) {
      Step(1);
      EXPECT_LT(ScaleX(), 1.0f);
    }
    Step(6);
    // A press without a release holds at 0.95; the other rows are back at 1 by now.
    EXPECT_NEAR(ScaleX(), c.scaleAfter, 1e-4f);
    std::vector<std::string> posts;
    for (const auto& p : c.posts) posts.push_back(p + voice);
    EXPECT_EQ(fake->calls("post"), posts);
    EXPECT_EQ(below->got, c.passed);
    // Back to rest for the next case.
    PointerEventData exit = Event();
    // Needed after the "down squeezes" row, which never releases and would leave the next row
    // starting at 0.95.
    click->OnPointerExit(exit);
    Step(6);
  }
}

// Four calls, one post: the default number 0 is silent, a name without a look-up function is
// silent, "ui_ok" maps to 31, and "unknown" maps to 0 and is silent again. The look-up must be set
// after the second call for that step to mean anything.
TEST_F(Clicks, NamedSoundsNeedTheLookUpAndZeroIsSilent) {
  ClickSound::SetSoundEvent(0);
  click->PlaySound();
  click->soundEvent = "ui_ok";
  click->PlaySound();  // no look-up function
  ClickSound::SetGetSoundEvent([](const std::string& n) { return n == "ui_ok" ? 31u : 0u; });
  click->PlaySound();
  click->soundEvent = "unknown";
  click->PlaySound();
  EXPECT_EQ(fake->calls("post"), std::vector<std::string>{"post 31 on " + voice});
}

class Music : public SoundFixture {
 protected:
  Pellon::ScopedTableSet tables_;
};

TEST_F(Music, HeroMusicByNumberFromOne) {
  Start();
  auto& model = SceneObject::Create("hero");
  auto& music = model.AddComponent<EntityPlayMusic>();
  Step();
  const std::string voice = Id(AudioManager::GetGlobalAudioSource(GlobalAudioSourceType::UI_VOICE)->ID());
  fake->Clear();
  music.PlayMusic(1);
  EXPECT_TRUE(fake->calls("post").empty()) << "no hero music list: nothing";
  // Three heading rows come before the data; the value is a comma-separated list of event numbers.
  Pellon::TDConstTable::ParseText("Id\tKey\tValue\nint\tstring\tstring\nId\tKey\tValue\n1\tRpgHeroMusicType\t501,502\n");
  // Counting starts at 1, so 1 gives 501 and 2 gives 502, while 0, 3, -1 and both ends of the
  // int32 range post nothing. The lowest value is written as a subtraction because 2147483648 does
  // not fit an int, and the braced list needs elements of one type.
  for (int32_t n : {0, 3, -1, 1, 2, 2147483647, -2147483647 - 1}) music.PlayMusic(n);
  EXPECT_EQ(fake->calls("post"), (std::vector<std::string>{"post 501 on " + voice, "post 502 on " + voice}));
}

}  // namespace
}  // namespace sound_test
