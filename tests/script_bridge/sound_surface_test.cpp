// The sound layer's script surface from Lua, over the fake engine.
#include "fixture.h"
#include "fx/audio.h"

namespace bridge_test {
namespace {

using Tolvane::Audio::AudioManager;
using Tolvane::Audio::FakeSoundEngine;

// Plays sounds from Lua against a FakeSoundEngine that records requests as lines of text, so a
// test can compare the exact sequence the sound layer produced. SetUp installs the fake first and
// loads the script class S afterwards. S keeps state between calls: Play leaves its released
// source in S.s and Refusals then uses it, so the two must run in that order on the same domain.
// The click sound test instead changes the name function and inspects both the requests and the
// console.
class SoundSurfaceTest : public BridgeFixture {
 protected:
  void SetUp() override {
    BridgeFixture::SetUp();
    Tolvane::Audio::SoundLayer::Get().downloadedPackages = [] { return std::vector<std::string>{}; };
    AudioManager::Initialize(fake);
    // Drops what initialising may have recorded, so that the lists compared below hold only the
    // requests of the test.
    fake->Clear();
    MakeDomain(std::string(kNotes) + R"lua(
class("S")
function S.Play(target)
  local A, O = Tolvane.Audio.AudioManager, Tolvane.Audio.AudioSourceObject
  A.LoadBank("main.bank")
  A.LoadEventMedia({11, 12})
  A.PostGlobalEvent(0)
  A.SetGlobalRTPC(5, 0.5)
  local voice = A.GetGlobalAudioSource(2)
  O.PostEvent(voice, 77)
  S.s = A.CreateAudioSourceFollow(target)
  O.PostEvent(S.s, 78)
  O.StopEvent(S.s, 78, 0.5, 4)
  O.Release(S.s)
  O.Release(S.s)
  A.UnloadBank("main.bank")
  return O.ID(voice)
end
function S.Refusals()
  local A, O = Tolvane.Audio.AudioManager, Tolvane.Audio.AudioSourceObject
  local out = {}
  local cases = {
    function() O.PostEvent(S.s, 1) end,
    function() A.PostGlobalEvent(-1) end,
    function() A.LoadEventMedia({"x"}) end,
    function() O.PostEvent(nil, 1) end,
  }
  for i, f in ipairs(cases) do
    local ok, e = pcall(f)
    out[#out + 1] = tostring(ok) .. ":" .. tostring(e):match("[^:]*$")
  end
  return table.concat(out, "|")
end
function S.Names(click)
  local C = Tolvane.Audio.ClickSound
  C.set_GetSoundEvent(function(name)
    if name == "ok" then return 4001 end
    if name == "bad" then return -3 end
    error("no such sound " .. name)
  end)
  C.PlaySound(click)
end
function S.NoNames(click)
  Tolvane.Audio.ClickSound.set_GetSoundEvent(nil)
  Tolvane.Audio.ClickSound.PlaySound(click)
end
function S.Global(type) return Tolvane.Audio.AudioManager.GetGlobalAudioSource(type) == nil end
)lua");
  }
  std::shared_ptr<FakeSoundEngine> fake = std::make_shared<FakeSoundEngine>();
};

TEST_F(SoundSurfaceTest, BanksMediaEventsAndSourcesFromLua) {
  auto& target = engine::SceneObject::Create("npc");
  target.transform().SetPosition({1, 2, 3});
  script::CallResult r =
      domain->domain().InvokeStatic("S", "Play", engine::ValueList{engine::Value(&target.transform())});
  ASSERT_TRUE(r.ok()) << r.error;
  // Ids cross to Lua as text: O.ID returns a string, so the comparison is with the decimal digits.
  const std::string voice = std::to_string(AudioManager::GetGlobalAudioSource(2)->ID());
  EXPECT_EQ(r.value, engine::Value(voice));
  Step();
  // The source made by CreateAudioSourceFollow is expected two ids after the voice of type 2: were
  // the voice 5, this would be 7.
  const std::string own = std::to_string(std::stoull(voice) + 2);
  // Shows three conversions: the stop time of 0.5 goes out as 500, posts and parameters without a
  // source use INVALID_SCENEOBJECT_ID, and the bank is unloaded by the id 2 it got on loading.
  // Releasing the source twice gives a single unregister.
  EXPECT_EQ(fake->calls(), (std::vector<std::string>{
                               "load_bank main.bank id 2",
                               "prepare_event 11 12",
                               "post 0 on " + std::to_string(Tolvane::Audio::INVALID_SCENEOBJECT_ID),
                               "set_rtpc 5 0.5 on " + std::to_string(Tolvane::Audio::INVALID_SCENEOBJECT_ID),
                               "post 77 on " + voice,
                               "register " + own,
                               "position " + own + " (1,2,3)",
                               "post 78 on " + own,
                               "stop 78 on " + own + " 500 4",
                               "unregister " + own,
                               "unload_bank id 2",
                           }));
  script::CallResult refusals = Eval("S.Refusals()");
  ASSERT_TRUE(refusals.ok()) << refusals.error;
  const std::string* found = refusals.value.TryGet<std::string>();
  ASSERT_NE(found, nullptr);
  const std::string text = *found;
  // The script keeps only what follows the last colon of a message, hence the "false:" made from
  // pcall's result directly before the reason.
  EXPECT_NE(text.find("false: the audio source was released"), std::string::npos) << text;
  EXPECT_NE(text.find("an event id is 0 to 4294967295, got -1"), std::string::npos) << text;
  EXPECT_NE(text.find("event ids expected"), std::string::npos) << text;
  EXPECT_NE(text.find("the audio source is null"), std::string::npos) << text;
  // An unknown type is no script error: Lua gets nil and the console a line.
  EXPECT_EQ(Eval("S.Global(7)").value, engine::Value(true));
  EXPECT_TRUE(console().Has("Value 7 is not a valid global audio source type."));
}

TEST_F(SoundSurfaceTest, ClickSoundNamesBecomeIdsThroughTheScriptsFunction) {
  auto& click = engine::SceneObject::CreateWithRect("button").AddComponent<Tolvane::Audio::ClickSound>();
  const engine::ValueList arg{engine::Value(static_cast<engine::EngineObject*>(&click))};
  const std::string voice = std::to_string(AudioManager::GetGlobalAudioSource(2)->ID());
  struct Case {
    const char* name;  // the click sound's own event
    const char* fn;
    std::vector<std::string> calls;
    const char* logged;  // part of an error line, or nullptr
  } const cases[] = {
      {"ok", "Names", {"post 4001 on " + voice}, nullptr},
      {"bad", "Names", {}, "answer for \"bad\" is no event id (-3)"},
      {"gone", "Names", {}, "GetSoundEvent failed for \"gone\""},
      {"ok", "NoNames", {}, nullptr},
  };
  // The cases share one component. Clearing the fake and the console on each pass keeps an earlier
  // post or error line from satisfying a later case.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fn) + " " + c.name);
    click.soundEvent = c.name;
    fake->Clear();
    console().Clear();
    script::CallResult r = domain->domain().InvokeStatic("S", c.fn, arg);
    // A failing or wrong answer from the name function must not reach the caller of PlaySound; it
    // ends as an error line, with nothing posted.
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(fake->calls(), c.calls);
    if (c.logged) {
      EXPECT_TRUE(console().Has(engine::Channel::Error, c.logged)) << console().Dump();
    }
  }
  ExpectScriptErrors(std::vector<WrongCall>{{"Tolvane.Audio.ClickSound.set_GetSoundEvent(5)", "function expected, got"}});
}

}  // namespace
}  // namespace bridge_test
