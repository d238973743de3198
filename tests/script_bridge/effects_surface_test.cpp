// The effect player's script surface from Lua: the Play forms, effect objects, the effect
// controller and event delegates.
#include "engine/particles.h"
#include "fixture.h"
#include "fx/effect_manager.h"
#include "fx/tween_base.h"
#include "tables/gen/buff.h"

namespace bridge_test {
namespace {

// Plays effects from Lua against an in-memory bundle and a two-row effect table, then checks the
// results from both Lua and C++. The aura template's root carries a TweenReset that lists the ring
// child's tween and particle system, so pausing the root can be observed on the child. Class F
// keeps its effect handles in F.e and F.b between calls, which makes order matter: F.PlayAt has to
// run before State, Controller or Stop can use F.e. Loading takes further steps after Play, and
// the script reports its end through T.Note.
constexpr const char* kAura = R"({"format":"engine-scene/1","kind":"template","objects":[
  {"id":1,"parent":0,"name":"aura","components":[{"type":"Tolvane.TweenReset","fields":{"duration":-1,
     "effects":[{"obj":2,"comp":"Tolvane.TweenBase"}],"particleSystems":[{"obj":2,"comp":"engine.ParticleSystem"}]}}]},
  {"id":2,"parent":1,"name":"ring","components":[{"type":"Tolvane.TweenBase","fields":{"_style":2}},
                                                {"type":"engine.ParticleSystem"}]}]})";

class EffectsSurfaceTest : public BridgeFixture {
 protected:
  void SetUp() override {
    BridgeFixture::SetUp();
    StartBuiltinPackage(dataDir() / "main.pkg", {{"effect/aura", "aura", engine::AssetKind::Template, kAura}});
    // Three heading rows (names, types, names again) come before the data. Effects 1 and 2 share
    // the aura asset but differ in Lifetime (0 and 0.5) and Priority (0 and 2); any other id, such
    // as 99, has no row.
    Pellon::TDEffectTable::ParseText(
        "Id\tAssetName\tBindPosId\tLifetime\tPriority\nint\tstring\tint\tfloat\tint\n"
        "Id\tAssetName\tBindPosId\tLifetime\tPriority\n1\taura\t0\t0\t0\n2\taura\t0\t0.5\t2\n");
    EffectManager::CreateInstance();
    MakeDomain(std::string(kNotes) + R"lua(
class("F")
function F.PlayAt()
  F.e = EffectManager.Play(1, Vector3.New(1, 2, 3), function(o)
    T.Note("loaded " .. EffectObject.EffectID(o) .. " " .. tostring(EffectObject.IsLoaded(o)))
  end)
  EffectObject.SetScale(F.e, 2)
  return EffectObject.IsLoaded(F.e)
end
function F.Bound(target)
  F.b = EffectManager.Play(2, target)
  return F.b ~= nil
end
function F.Refused() return EffectManager.Play(99, Vector3.New(0, 0, 0)) == nil end
function F.State() return EffectObject.State(F.e) .. " " .. EffectObject.ScaleValue(F.e) end
function F.Controller() return EffectObject.Model(F.e) end
function F.Stop()
  EffectObject.StopImmediate(F.e)
  return tostring(EffectObject.Expired(F.e))
end
)lua");
  }
};

TEST_F(EffectsSurfaceTest, PlayFormsEffectObjectsAndTheController) {
  script::CallResult played = Eval("F.PlayAt()");
  ASSERT_TRUE(played.ok()) << played.error;
  // F.PlayAt asks IsLoaded right after Play, so false here shows that the call returns its handle
  // before the model has arrived.
  EXPECT_EQ(played.value, engine::Value(false));
  auto& target = engine::SceneObject::Create("unit");
  // A transform cannot be spelled in an Eval expression, so this form of Play is called with the
  // target as an argument.
  script::CallResult bound = domain->domain().InvokeStatic("F", "Bound", engine::ValueList{engine::Value(&target.transform())});
  ASSERT_TRUE(bound.ok()) << bound.error;
  EXPECT_EQ(bound.value, engine::Value(true));
  EXPECT_EQ(Eval("F.Refused()").value, engine::Value(true));
  // Noted empties the list at each poll, so the condition holds on the one poll that finds exactly
  // this note. F.Bound passes no callback and therefore adds nothing to it.
  ASSERT_TRUE(StepUntil([&] { return Noted(*domain) == "loaded 1 true"; }, 30)) << console().Dump();
  Step();
  // The scale was set while the effect was still loading; 2.0 shows that it survived the load.
  EXPECT_EQ(Eval("F.State()").value, engine::Value(std::string("1 2.0")));

  // The model's controller, paused and resumed from Lua, with a delegate on its tween.
  auto model = EffectManager::Find(1)->Model;
  ASSERT_TRUE(model);
  auto* reset = model->GetComponent<Tolvane::TweenReset>();
  ASSERT_NE(reset, nullptr);
  auto* tween = model->GetComponentBelow<Tolvane::TweenBase>();
  ASSERT_NE(tween, nullptr);
  script::CallResult m = Eval("F.Controller()");
  ASSERT_TRUE(m.ok()) << m.error;
  EXPECT_EQ(m.value, engine::Value(model));
  ASSERT_TRUE(domain->domain().Load(R"lua(
class("G")
function G.Pause(r) Tolvane.TweenReset.Pause(r) end
function G.Resume(r) Tolvane.TweenReset.Resume(r) end
function G.Hook(tw, target)
  local d = Tolvane.EventDelegate.New(target, "Stop")
  Tolvane.EventDelegate.set_oneShot(d, true)
  Tolvane.TweenBase.AddFinished(tw, d)
  Tolvane.TweenBase.AddFinished(tw, d)
  return Tolvane.TweenBase.finishedCount(tw) .. " " .. Tolvane.EventDelegate.ToString(d) .. " " ..
    tostring(Tolvane.EventDelegate.isValid(d))
end
)lua").ok());
  script::CallResult paused = domain->domain().InvokeStatic("G", "Pause", engine::ValueList{engine::Value(reset)});
  ASSERT_TRUE(paused.ok()) << paused.error;
  EXPECT_TRUE(tween->isPause);
  // The particle system is paused as well because the template lists it in the root's
  // particleSystems.
  EXPECT_TRUE(model->GetComponentBelow<engine::ParticleSystem>()->isPaused());
  domain->domain().InvokeStatic("G", "Resume", engine::ValueList{engine::Value(reset)});
  EXPECT_FALSE(tween->isPause);
  // The same delegate is added twice, yet the count is 1, so a duplicate is not stored again.
  EXPECT_EQ(domain->domain().InvokeStatic("G", "Hook", engine::ValueList{engine::Value(tween), engine::Value(reset)}).value,
            engine::Value(std::string("1 TweenReset/Stop true")));

  EXPECT_EQ(Eval("F.Stop()").value, engine::Value(std::string("true")));
  Step();
  EXPECT_EQ(EffectManager::Instance()->pool.size(), 1u);
}

TEST_F(EffectsSurfaceTest, WrongArgumentsNameTheOperation) {
  script::CallResult r = Run("EffectObject.StopImmediate(1)");
  EXPECT_EQ(r.status, script::CallStatus::ScriptError);
  EXPECT_NE(r.error.find("an effect object expected"), std::string::npos) << r.error;
  // A string is neither the position nor the transform that the Play calls above use as second
  // argument.
  r = Run("EffectManager.Play(1, 'here')");
  EXPECT_EQ(r.status, script::CallStatus::ScriptError);
  EXPECT_NE(r.error.find("EffectManager.Play"), std::string::npos) << r.error;
}

}  // namespace
}  // namespace bridge_test
