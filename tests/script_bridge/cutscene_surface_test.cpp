// The cutscene player's script surface from Lua: callbacks, near-end time, dialogue, role
// replacement, the camera switcher and the sound-event lookup.
#include "city/cutscene_tracks.h"
#include "city/plot_reel.h"
#include "engine/transform.h"
#include "fixture.h"

namespace bridge_test {
namespace {

// Drives the cutscene classes from Lua and checks the outcome from C++. SetUp loads one script
// class, P, whose Run hooks callbacks onto a reel, replaces its roles and starts playback, while
// Cameras and Lookup serve the second test. The callbacks append to P.log, a table that Run
// creates, so Log works only after Run. The tests build tracks and cameras in C++, call into P,
// then compare the joined log, the scene objects and the console.
class CutsceneSurfaceTest : public BridgeFixture {
 protected:
  void SetUp() override {
    BridgeFixture::SetUp();
    MakeDomain(std::string(kNotes) + R"lua(
class("P")
function P.Run(go, model)
  local R = Tolvane.PlotReel
  local reel = R.On(go)
  P.log = {}
  local function add(s) P.log[#P.log + 1] = s end
  R.set_onStart(reel, function(r) add("start") end)
  R.set_willComplate(reel, function(r) add("near end of " .. tostring(R.duration(r))) end)
  R.set_onComplate(reel, function(r) add("end") end)
  R.set_showDialog(reel, function(id, typer) add("dialog " .. id .. " " .. tostring(typer)) end)
  R.set_hideDialog(reel, function() add("hide") end)
  R.set_timeOfEnd(reel, 0.5)
  for _, t in ipairs(R.GetReplaceTracks(reel)) do
    add("role " .. ReplaceTrack.roleType(t))
    R.SetRoleReplace(reel, model, t, 1)
  end
  R.Play(reel)
  return R.get_timeOfEnd(reel)
end
function P.Log() return table.concat(P.log, "|") end
function P.Cameras(go)
  local C = Tolvane.PlotSimpleControl
  local c = C.On(go)
  C.SetCameraActive(c, 1)
end
function P.Lookup()
  VelmoEventPlayable.set_GetSoundEvent(function(name)
    if name == "boom" then return 42 end
    if name == "bad" then return -1 end
    error("no event " .. name)
  end)
end
)lua");
  }
};

TEST_F(CutsceneSurfaceTest, ThePlayersCallbacksRunFromLuaAndARoleIsReplaced) {
  auto dialog = std::make_shared<DialogTrack>();
  auto clip = std::make_shared<DialogClipAsset>();
  clip->dialogID = 7;
  clip->isTyper = true;
  dialog->clips.push_back({0, 1, "line", clip});
  auto replace = std::make_shared<ReplaceTrack>();
  replace->roleType = "hero";
  auto show = std::make_shared<ActivationEnhanceTrack>();
  // This clip ends at 2, later than the dialogue's end at 1, so it gives the duration of 2.0 that
  // the log reports. With a near-end time of 0.5 the near-end callback is due at 1.5, after the
  // hide and before the end.
  show->clips.push_back({0, 2, "show", std::make_shared<ActivationEnhanceAsset>()});
  auto a = std::make_shared<sequence::SequenceAsset>();
  a->tracks = {dialog, replace, show};

  auto& plot = engine::SceneObject::Create("plot");
  auto& director = plot.AddComponent<sequence::Director>();
  director.asset = a;
  plot.AddComponent<Tolvane::PlotReel>();
  auto& old = engine::SceneObject::Create("oldHero");
  auto& model = engine::SceneObject::Create("newHero");
  // Both tracks are bound to the old hero, yet the script hands only the replace track to
  // SetRoleReplace. The activation track has to move to the new model along with it, which the
  // binding check after playback confirms.
  director.SetGenericBinding(replace.get(), &old);
  director.SetGenericBinding(show.get(), &old);

  script::CallResult r = domain->domain().InvokeStatic("P", "Run", engine::ValueList{engine::Value(&plot), engine::Value(&model)});
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.value.ToString(), "0.5");
  Step(70);
  // The role entry precedes "start" because Run replaces the roles before it calls Play.
  EXPECT_EQ(Str(domain->domain().InvokeStatic("P", "Log", {})), "role hero|start|dialog 7 true|hide|near end of 2.0|end");
  EXPECT_EQ(director.GetGenericBinding(show.get()), &model);
  EXPECT_FALSE(old.active());

  const WrongCall wrong[] = {
      {"Tolvane.PlotReel.Play(nil)", "Tolvane.PlotReel"},
      {"Tolvane.PlotReel.set_onStart(nil, print)", "Tolvane.PlotReel"},
      {"Tolvane.PlotReel.SetRoleReplace(nil, nil, nil, 1)", "Tolvane.PlotReel"},
  };
  ExpectScriptErrors(wrong);
}

TEST_F(CutsceneSurfaceTest, CameraSwitcherAndSoundEventLookup) {
  auto& rig = engine::SceneObject::Create("rig");
  auto& control = rig.AddComponent<Tolvane::PlotSimpleControl>();
  for (const char* n : {"a", "b", "c"})
    control.virtualCameras.push_back(&engine::SceneObject::Create(n).AddComponent<sequence::VirtualCamera>());
  ASSERT_TRUE(domain->domain().InvokeStatic("P", "Cameras", engine::ValueList{engine::Value(&rig)}).ok());
  // The index given by the script counts from 0, unlike a Lua list: 1 keeps the second camera and
  // switches off its neighbours.
  EXPECT_FALSE(control.virtualCameras[0]->owner().active());
  EXPECT_TRUE(control.virtualCameras[1]->owner().active());
  EXPECT_FALSE(control.virtualCameras[2]->owner().active());

  ASSERT_TRUE(domain->domain().InvokeStatic("P", "Lookup", {}).ok());
  const auto& lookup = CutsceneShared::Get().GetSoundEvent;
  ASSERT_TRUE(lookup);
  EXPECT_EQ(lookup("boom"), 42u);
  // A negative answer and a Lua error both turn into 0 here, so the caller never sees the script
  // fail; the console errors below are what tells the two cases apart.
  EXPECT_EQ(lookup("bad"), 0u);
  EXPECT_EQ(lookup("gone"), 0u);
  EXPECT_TRUE(console().Has(engine::Channel::Error, "GetSoundEvent's answer for \"bad\" is no event id"));
  EXPECT_TRUE(console().Has(engine::Channel::Error, "GetSoundEvent failed for \"gone\""));
}

}  // namespace
}  // namespace bridge_test
