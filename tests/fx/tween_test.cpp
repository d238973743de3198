// The effect templates' tween engine, delegates and helper components.
#include <cfloat>
#include <cmath>

#include "engine/animation.h"
#include "engine/resources.h"
#include "fixture.h"
#include "fx/effect_parts.h"
#include "fx/event_delegate.h"
#include "fx/tween_base.h"

namespace fx_test {
namespace {

using Tolvane::EventDelegate;
using Tolvane::TweenBase;
using Tolvane::TweenReset;

// Records the progress it is handed.
class Probe final : public TweenBase {
  // "Test.Probe" is the name the template JSON gives as its component type and the name the
  // delegate errors print, while EventDelegate::ToString shortens it to "Probe".
  ENGINE_COMPONENT(Probe, "Test.Probe", TweenBase)
 public:
  Probe() = default;
  std::vector<float> seen;
  int calls = 0;
  void Hit() { ++calls; }
  int Answer() { return 42; }
  void Take(int32_t v) { calls += v; }
  // The delegate test finds these three by the strings given here. They differ in shape on
  // purpose: Hit can be called as it is, Answer returns a value and Take needs an argument.
  static void Describe(engine::TypeBuilder<Probe>& t) {
    t.Method("Hit", &Probe::Hit).Method("Answer", &Probe::Answer).Method("Take", &Probe::Take);
  }

 protected:
  // A step that never gets as far as the update leaves the list empty, which At reports as -1.
  void TweenUpdate() override { seen.push_back(CalcProcess()); }
};

class TweenTest : public EffectFixture {
 protected:
  void SetUp() override {
    EffectFixture::SetUp();
    // The world belongs to the base fixture, so EffectFixture::SetUp has to run first. Without
    // this registration the template test could not name Probe in its JSON.
    world().types().Add<Probe>();
  }
  Probe& MakeProbe(TweenBase::PlayTypes style, float duration, float delay = 0) {
    auto& go = engine::SceneObject::Create("tween");
    auto& p = go.AddComponent<Probe>();
    p._style = style;
    p.duration = duration;
    p.delay = delay;
    p.Play({}, {});
    return p;
  }
  // Advances the tween's clock by dt through its own step.
  static float At(Probe& p, float dt) {
    // The step adds its own _deltaTime() to the clock, so that amount is taken off beforehand and
    // the net advance is exactly dt. Clearing the list first means a value found afterwards comes
    // from this step alone.
    p.seen.clear();
    p._startedTime += dt - p._deltaTime();
    p.TweenStep();
    // Progress lies between 0 and 1, so -1 cannot be mistaken for a real reading.
    return p.seen.empty() ? -1 : p.seen.back();
  }
};

// Each play draws a fresh offset inside the ranges; stopping takes exactly that offset back,
// and a zero range leaves the placement alone.
TEST_F(TweenTest, RandomOffsetsStayInRangeAndAreTakenBack) {
  auto& go = engine::SceneObject::Create("offsets");
  go.transform().SetLocalPosition({1, 2, 3});
  go.transform().SetLocalEulerAngles({10, 20, 30});
  auto& p = go.AddComponent<Probe>();
  p.duration = 1;
  // The offsets are random, so one play proves little. Every round is measured from the starting
  // placement, so an offset that Stop failed to take back would show at once in the same round.
  for (int i = 0; i < 20; ++i) {
    p.Play({0.5f, 0, 2}, {0, 45, 0});
    const engine::Vector3 at = go.transform().localPosition();
    const engine::Vector3 turned = go.transform().localEulerAngles();
    EXPECT_LE(std::abs(at.x - 1), 0.5f + 1e-5f);
    // The range for y is zero, so it must not move, while x may land between 0.5 and 1.5 and z
    // between 1 and 5.
    EXPECT_FLOAT_EQ(at.y, 2);
    EXPECT_LE(std::abs(at.z - 3), 2 + 1e-5f);
    EXPECT_FLOAT_EQ(turned.x, 10);
    EXPECT_LE(std::abs(turned.y - 20), 45 + 1e-4f);
    p.Stop();
    EXPECT_NEAR(go.transform().localPosition().x, 1, 1e-5);
    EXPECT_NEAR(go.transform().localPosition().z, 3, 1e-5);
    EXPECT_NEAR(go.transform().localEulerAngles().y, 20, 1e-4);
  }
  // Twenty rounds of adding and subtracting may leave rounding behind, so the exact comparisons
  // below use the placement as it is now and not the literal {1, 2, 3}.
  const engine::Vector3 before = go.transform().localPosition();
  p.Play({}, {});
  EXPECT_EQ(go.transform().localPosition(), before);
  p.Stop();
  EXPECT_EQ(go.transform().localPosition(), before);
}

TEST_F(TweenTest, ModesAsTheClockRuns) {
  struct Case {
    TweenBase::PlayTypes style;
    float delay;
    std::vector<float> expect;  // at clock 0.5, 1.0, 1.5, 2.0, 2.5
  };
  using P = TweenBase::PlayTypes;
  // Loop reads 1.0 at clock 1.0, not 0, so a period includes its end. PingPong runs back in the
  // second period: clock 1.5 gives 0.5 and 2.0 gives 0. With a delay of 0.5 the step at clock 0.5
  // already updates, showing 0 where a step still inside the delay would give -1.
  const Case cases[] = {
      {P::Loop, 0, {0.5f, 1.0f, 0.5f, 1.0f, 0.5f}},
      {P::PingPong, 0, {0.5f, 1.0f, 0.5f, 0.0f, 0.5f}},
      {P::Loop, 0.5f, {0.0f, 0.5f, 1.0f, 0.5f, 1.0f}},
  };
  for (const Case& c : cases) {
    Probe& p = MakeProbe(c.style, 1, c.delay);
    // Each call moves the same clock on, so entry i is read at clock 0.5 * (i + 1); the steps
    // cannot be reordered or skipped.
    for (size_t i = 0; i < c.expect.size(); ++i)
      EXPECT_NEAR(At(p, 0.5f), c.expect[i], 1e-5f) << static_cast<int>(c.style) << " delay " << c.delay << " step " << i;
  }
}

// A template's own evaluation curve maps the period fraction; a curve the reader cannot take
// keeps the straight line and names the field.
TEST_F(TweenTest, ATemplatesCurveShapesTheProgress) {
  struct Case {
    const char* curve;
    std::vector<float> expect;  // at clock 0.25, 0.5, 0.75
    bool refused;
  };
  // Two-number keys ease like keys with flat tangents, 3t² - 2t³: at 0.25 that is 0.1875 - 0.03125
  // = 0.15625, and the falling curve gives 1 - 0.15625 = 0.84375. In the first row 0.25 is halfway
  // to the key at 0.5, hence 0.5. The refused rows are a key of three numbers, a wrap mode of 7
  // and a value too large for a float.
  const Case cases[] = {
      {R"({"keys":[[0,0],[0.5,1],[1,0]]})", {0.5f, 1.0f, 0.5f}, false},
      {R"({"keys":[[0,0,0,0],[1,1,0,0]]})", {0.15625f, 0.5f, 0.84375f}, false},
      {R"({"keys":[[0,1],[1,0]],"preWrapMode":1,"postWrapMode":2})", {0.84375f, 0.5f, 0.15625f}, false},
      {R"({"keys":[[0,0,1]]})", {0.25f, 0.5f, 0.75f}, true},
      {R"({"keys":[[0,0],[1,1]],"preWrapMode":7})", {0.25f, 0.5f, 0.75f}, true},
      {R"({"keys":[[0,1e300],[1,1]]})", {0.25f, 0.5f, 0.75f}, true},
  };
  for (const Case& c : cases) {
    // A warning left by an earlier row would otherwise count for this one.
    console().Clear();
    auto tmpl = engine::TemplateAsset::FromJson(
        std::string(R"({"format":"engine-scene/1","kind":"template","objects":[{"id":1,"parent":0,"name":"fx",)") +
            R"("components":[{"type":"Test.Probe","fields":{"_style":2,"duration":1,"_aniCurve":)" + c.curve + "}}]}]}",
        "curve");
    ASSERT_TRUE(tmpl && tmpl->root()) << c.curve;
    auto copy = engine::Instantiate(*tmpl->root());
    Probe& p = *copy->GetComponent<Probe>();
    p.Play({}, {});
    for (size_t i = 0; i < c.expect.size(); ++i)
      EXPECT_NEAR(At(p, 0.25f), c.expect[i], 1e-5f) << c.curve << " step " << i;
    // Compared with the flag in both directions, so an accepted curve must also stay silent.
    EXPECT_EQ(console().Has(engine::Channel::Warning, "field \"_aniCurve\""), c.refused) << c.curve << console().Dump();
  }
}

TEST_F(TweenTest, HoldAndOnceEndOnTheirEndValueAndFireOnce) {
  // The two styles share everything up to the end and differ only in isStop: Hold is merely paused
  // there, Once is stopped as well.
  for (auto style : {TweenBase::PlayTypes::Hold, TweenBase::PlayTypes::Once}) {
    Probe& p = MakeProbe(style, 1);
    int fired = 0;
    EventDelegate::Add(&p.onFinished, EventDelegate::Callback([&] { ++fired; }));
    At(p, 0.6f);
    EXPECT_EQ(fired, 0);
    // The clock now stands at 1.2 with a duration of 1, so the progress has to be held at the end
    // and not run on or wrap to 0.2.
    EXPECT_NEAR(At(p, 0.6f), 1.0f, 1e-6f) << "the step past the end shows the end value";
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(p.isPause);
    EXPECT_EQ(p.isStop, style == TweenBase::PlayTypes::Once);
    EXPECT_EQ(At(p, 0.6f), -1) << "nothing more once ended";
    EXPECT_EQ(fired, 1);
  }
}

TEST_F(TweenTest, DurationZeroEndsOnTheFirstStepAfterTheDelay) {
  // With no duration there is no fraction to compute, only the delay counts: clock 0.25 is still
  // inside it, clock 0.75 is past it and fires onFinished on that very step.
  Probe& p = MakeProbe(TweenBase::PlayTypes::Hold, 0, 0.5f);
  int fired = 0;
  EventDelegate::Add(&p.onFinished, EventDelegate::Callback([&] { ++fired; }));
  At(p, 0.25f);
  EXPECT_EQ(fired, 0);
  At(p, 0.5f);
  EXPECT_EQ(fired, 1);
}

TEST_F(TweenTest, TheDelayCountsAgainAfterEachHundredDurations) {
  Probe& p = MakeProbe(TweenBase::PlayTypes::Loop, 1, 0.5f);
  At(p, 99.75f);
  EXPECT_FALSE(p.seen.empty());
  EXPECT_EQ(At(p, 0.5f), -1) << "clock 100.25 wraps to 0.25, inside the delay";
  // The wrapped clock goes from 0.25 to 0.75, and less the delay of 0.5 that leaves 0.25. The
  // tolerance is wider than elsewhere because a float near 100 carries coarser rounding than one
  // near 1.
  EXPECT_NEAR(At(p, 0.5f), 0.25f, 1e-4f);
}

TEST_F(TweenTest, ATinyDurationAgainstALongClockEndsAtOnce) {
  // 1000 / 1e-30 is 1e33, which a float can hold but no built-in integer type can. Only the range
  // is checked: NaN fails both comparisons, and -1 for a step without an update fails the first.
  Probe& p = MakeProbe(TweenBase::PlayTypes::Loop, 1e-30f);
  float v = At(p, 1000);
  EXPECT_GE(v, 0);
  EXPECT_LE(v, 1);
}

TEST_F(TweenTest, FinishedListsKeepPersistentEntriesAndDropOneShots) {
  Probe& p = MakeProbe(TweenBase::PlayTypes::Hold, 1);
  int once = 0, always = 0;
  // The last argument makes the entry a one-shot, which leaves the list after it has fired.
  EventDelegate::Add(&p.onFinished, EventDelegate::Callback([&] { ++once; }), true);
  EventDelegate::Add(&p.onFinished, EventDelegate::Callback([&] { ++always; }));
  for (int run = 0; run < 2; ++run) {
    // MakeProbe has already started the tween, so the first round stops a running one and the
    // second stops one that has ended on Hold. A step of 1.5 then passes the duration of 1 in one
    // go.
    p.Stop();
    p.Play({}, {});
    At(p, 1.5f);
  }
  EXPECT_EQ(once, 1);
  EXPECT_EQ(always, 2);
  EXPECT_EQ(p.onFinished.size(), 1u);
}

TEST_F(TweenTest, DelegatesResolveByNameAndRefuseWhatTheyCannotCall) {
  auto& go = engine::SceneObject::Create("t");
  auto& p = go.AddComponent<Probe>();
  EventDelegate named(&p, "Hit");
  EXPECT_TRUE(named.Execute());
  EXPECT_EQ(p.calls, 1);
  EXPECT_EQ(named.ToString().value_or(""), "Probe/Hit");

  // A delegate can only call methods that return nothing; Answer exists and is registered, yet
  // Execute gives false and logs why.
  EventDelegate withResult(&p, "Answer");
  EXPECT_FALSE(withResult.Execute());
  EXPECT_TRUE(console().Has(engine::Channel::Error, "Test.Probe.Answer must have a 'void' return type."));
  EventDelegate unknown(&p, "Nope");
  EXPECT_FALSE(unknown.Execute());
  EXPECT_TRUE(console().Has(engine::Channel::Error, "Could not find method 'Nope' on Test.Probe"));

  // A member argument read at call time; a parameter of the wrong kind is refused.
  EventDelegate take(&p, "Take");
  // The parameter slots follow from the method's signature, so naming Take is enough to get one
  // slot for its int.
  ASSERT_EQ(take.parameters()->size(), 1u);
  (*take.parameters())[0]->obj = engine::Ref<engine::EngineObject>(&p);
  (*take.parameters())[0]->field = "nothing";
  // True here does not mean that Take ran: the argument failed to convert, the error says so, and
  // calls still holds the 1 left by Hit.
  EXPECT_TRUE(take.Execute());
  EXPECT_EQ(p.calls, 1);
  EXPECT_TRUE(console().Has(engine::Channel::Error, "Error calling Test.Probe.Take"));
  EXPECT_TRUE(console().Has("Expected: int"));

  // The same target and method twice is one entry.
  Tolvane::EventDelegateList list;
  EventDelegate::Add(&list, named);
  EventDelegate::Add(&list, named);
  EXPECT_EQ(list.size(), 1u);
  // A null list is reported as a warning and the call returns normally.
  EventDelegate::Add(nullptr, named);
  EXPECT_TRUE(console().Has(engine::Channel::Warning, "Attempting to add a callback to a list that's null"));
}

TEST_F(TweenTest, AnEntryRemovingItselfSkipsNothing) {
  Tolvane::EventDelegateList list;
  std::vector<int> ran;
  // Declared before it is assigned because the lambda refers to it. The lambda runs only inside
  // Execute, and by then self holds the very callback that the list was given.
  EventDelegate::Callback self;
  self = EventDelegate::Callback([&] {
    ran.push_back(1);
    EventDelegate::Remove(&list, self);
  });
  EventDelegate::Add(&list, self);
  EventDelegate::Add(&list, EventDelegate::Callback([&] { ran.push_back(2); }));
  EventDelegate::Add(&list, EventDelegate::Callback([&] { ran.push_back(3); }), true);
  EventDelegate::Execute(&list);
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
  // The first entry removed itself and the third was a one-shot, so just the second is left. The
  // order in ran shows that neither removal made the walk pass over a neighbour.
  EXPECT_EQ(list.size(), 1u);
}

// A template root with a controller, one tween child, a trail and a clip animation.
struct Effect {
  engine::SceneObject* root;
  TweenReset* reset;
  Probe* tween;
  engine::TrailRenderer* trail;
  engine::ParticleSystem* particles;
  engine::ClipAnimation* clip;
  engine::SceneObject* hidden;
};

Effect MakeEffect() {
  Effect e{};
  e.root = &engine::SceneObject::Create("fx");
  e.reset = &e.root->AddComponent<TweenReset>();
  auto& child = engine::SceneObject::Create("child");
  child.transform().SetParent(&e.root->transform(), false);
  e.tween = &child.AddComponent<Probe>();
  e.tween->_style = TweenBase::PlayTypes::Loop;
  e.trail = &child.AddComponent<engine::TrailRenderer>();
  e.particles = &child.AddComponent<engine::ParticleSystem>();
  e.clip = &child.AddComponent<engine::ClipAnimation>();
  e.clip->clips.emplace_back(engine::AnimationClip::Make("spin", 1, true));
  e.hidden = &engine::SceneObject::Create("spark");
  e.hidden->transform().SetParent(&e.root->transform(), false);
  // The entry pairs the object with its own delay of 1 second, separate from the controller's
  // duration.
  e.reset->hideList.push_back({e.hidden, 1});
  // FillAll gathers the effects below the root into the controller's lists, so it comes after the
  // children and their components are in place; anything added later would be missed.
  e.reset->FillAll();
  return e;
}

TEST_F(TweenTest, TheControllerHidesAtItsDurationAndRestartsWithItsOffset) {
  Effect e = MakeEffect();
  e.reset->duration = 2;
  e.reset->offsetTime = 0.25f;
  Step(1, 0.5f);  // started; the timer reads 0.5
  // Play leaves the timer running from 0.5. The steps below therefore bring it to 1.0, where the
  // spark hides, then 1.5 and 2.0, where the root goes too.
  e.reset->Play();
  EXPECT_TRUE(e.particles->isPlaying());
  EXPECT_TRUE(e.clip->isPlaying());
  EXPECT_TRUE(e.hidden->active());
  Step(1, 0.5f);
  EXPECT_FALSE(e.hidden->active()) << "the hide entry's delay of 1 s has passed";
  Step(1, 0.5f);
  EXPECT_TRUE(e.root->active());
  Step(1, 0.5f);
  EXPECT_FALSE(e.root->active()) << "HIDE on the step where the timer reaches 2";
  // Activating the root again is the restart: the spark returns, the timer goes to 0 and the tween
  // clock to offsetTime. No step lies between this and the checks, so the values can be compared
  // exactly.
  e.root->SetActive(true);
  EXPECT_TRUE(e.hidden->active());
  EXPECT_FLOAT_EQ(e.tween->_startedTime, 0.25f) << "the tweens restart from the offset clock";
  EXPECT_FALSE(e.tween->isPause);
  EXPECT_EQ(e.reset->timer, 0);
}

TEST_F(TweenTest, PauseAndResumeTwiceRestoreTheTrailLength) {
  Effect e = MakeEffect();
  e.trail->time = 0.7f;
  Step();
  e.reset->Play();
  // One round would not catch a second Pause storing FLT_MAX as the length to restore; the second
  // round would then fail at Resume.
  for (int i = 0; i < 2; ++i) {
    e.reset->Pause();
    EXPECT_EQ(e.trail->time, FLT_MAX);
    EXPECT_TRUE(e.particles->isPaused());
    EXPECT_FALSE(e.clip->enabled());
    e.reset->Resume();
    EXPECT_FLOAT_EQ(e.trail->time, 0.7f) << "round " << i;
    EXPECT_TRUE(e.particles->isPlaying());
    EXPECT_TRUE(e.clip->enabled());
  }
}

TEST_F(TweenTest, AMissingListEntryIsReportedAndTheWalkGoesOn) {
  Effect e = MakeEffect();
  // The empty entry goes in front of the real tween, so a walk that stopped at it would leave that
  // tween paused.
  e.reset->effects.insert(e.reset->effects.begin(), engine::Ref<TweenBase>());
  Step();
  e.reset->Play();
  EXPECT_TRUE(console().Has(engine::Channel::Error,
                            "[Tween Error] errorMsg = script:TweenReset, list:effect, operation:Play"));
  EXPECT_FALSE(e.tween->isPause);
}

TEST_F(TweenTest, ADelayedTrailShowsForItsDuration) {
  auto& go = engine::SceneObject::Create("trail");
  auto& trail = go.AddComponent<engine::TrailRenderer>();
  // The object stays inactive until delay and duration are set, since the timing starts when it
  // becomes active.
  go.SetActive(false);
  auto& ex = go.AddComponent<Tolvane::TrailRendererEx>();
  ex.delayTime = 0.5f;
  ex.duration = 1;
  go.SetActive(true);
  std::vector<bool> shown;
  for (int i = 0; i < 8; ++i) {
    // Sampled after each step, so entry i belongs to (i + 1) * 0.25 seconds: the trail first shows
    // at 0.5 and is last seen at 1.5.
    Step(1, 0.25f);
    shown.push_back(trail.enabled());
  }
  // played 0.25 … 2.0: hidden up to 0.5, shown until 1.5, then hidden.
  EXPECT_EQ(shown, (std::vector<bool>{false, true, true, true, true, true, false, false}));
  ex.duration = -3;
  go.SetActive(false);
  go.SetActive(true);
  EXPECT_EQ(ex.duration, 0) << "a negative duration is taken as 0";
}

TEST_F(TweenTest, AFollowerCopiesItsTargetWithOffsets) {
  auto& target = engine::SceneObject::Create("target");
  target.transform().SetPosition({1, 2, 3});
  target.transform().SetLocalScale({2, 3, 4});
  auto& go = engine::SceneObject::Create("follower");
  auto& f = go.AddComponent<Tolvane::TranformContraint>();
  f.target = &target.transform();
  f.useOffsetScl = true;
  f.offsetScl = {2, 1, 1};
  f.useOffsetPos = true;
  f.offsetPos = {0, 1, 0};
  // The copying happens during the step. The position offset is added, 2 + 1 = 3 for y, while the
  // scale offset multiplies, 2 * 2 = 4 for x.
  Step();
  EXPECT_EQ(go.transform().position(), engine::Vector3(1, 3, 3));
  EXPECT_EQ(go.transform().localScale(), engine::Vector3(4, 3, 4));
}

TEST_F(TweenTest, AnEmitterReusesItsCopies) {
  auto& tmpl = engine::SceneObject::Create("piece");
  auto& piece = tmpl.AddComponent<Probe>();
  auto& go = engine::SceneObject::Create("emitter");
  go.SetActive(false);
  auto& em = go.AddComponent<Tolvane::RandomEmitter>();
  em.targetObj = &piece;
  size_t most = 0;
  // Each activation uses between 1 and 5 copies. Twelve rounds that made new ones every time would
  // end with at least 12, so the limit of 5 below holds only if copies are reused.
  for (int i = 0; i < 12; ++i) {
    go.SetActive(true);
    int active = 0;
    for (auto& c : em._genrated) active += c->owner().active();
    EXPECT_GE(active, 1);
    EXPECT_LE(active, 5);
    EXPECT_GE(em._genrated.size(), most) << "copies are kept";
    most = em._genrated.size();
    go.SetActive(false);
  }
  EXPECT_LE(most, 5u);

  // A count beyond reason is cut to a few hundred copies, with an error naming the emitter.
  em.minNumber = em.maxNumber = 2000000000;
  go.SetActive(true);
  EXPECT_EQ(em._genrated.size(), 256u);
  EXPECT_TRUE(console().Has(engine::Channel::Error, "[RandomEmitter] emitter: 2000000000 copies asked for, 256 made"));
}

TEST_F(TweenTest, AnInstancedMaterialObjectChangesNothingUntilFlush) {
  auto shader = engine::Shaders::Add("fx/add");
  auto mat = std::make_shared<engine::Material>(shader, "glow");
  mat->SetColor("_TintColor", engine::Color(1, 1, 1, 1));
  mat->SetFloat("_Speed", 1);
  const int32_t tint = engine::ShaderIds::Of("_TintColor"), speed = engine::ShaderIds::Of("_Speed");
  // With instancing the values wait in a property block until Flush; without it they go straight
  // into the renderer's own material. Both rounds share mat, so its _Speed must still be 1 after
  // the first for the second to mean anything.
  for (bool instanced : {true, false}) {
    mat->enableInstancing = instanced;
    auto& go = engine::SceneObject::Create("quad");
    go.SetActive(false);
    auto& r = go.AddComponent<engine::Renderer>();
    r.SetSharedMaterial(mat);
    auto& m = go.AddComponent<Tolvane::MaterialObject>();
    // Activation comes after the renderer has its material, because MaterialObject looks up its
    // renderer when it starts. On the bare, active object below that lookup fails as soon as the
    // component is added.
    go.SetActive(true);
    m.SetColor(tint, engine::Color(1, 0, 0, 1));
    m.SetFloat(speed, 3);
    if (instanced) {
      engine::MaterialPropertyBlock seen;
      r.GetPropertyBlock(seen);
      EXPECT_TRUE(seen.isEmpty()) << "nothing before Flush";
      m.Flush();
      r.GetPropertyBlock(seen);
      EXPECT_EQ(seen.GetVector(tint), engine::Vector4(1, 0, 0, 1));
      EXPECT_EQ(seen.GetFloat(speed), 3);
      EXPECT_EQ(mat->GetFloat("_Speed"), 1) << "the shared material is untouched";
    } else {
      EXPECT_EQ(r.material()->GetFloat("_Speed"), 3) << "the renderer's own material, at once";
      EXPECT_EQ(mat->GetFloat("_Speed"), 1);
      EXPECT_EQ(m.GetFloat(engine::ShaderIds::Of("_Missing")), 0);
      EXPECT_TRUE(console().Has(engine::Channel::Warning, "is not exist."));
    }
  }
  auto& bare = engine::SceneObject::Create("bare");
  bare.AddComponent<Tolvane::MaterialObject>();
  EXPECT_TRUE(console().Has(engine::Channel::Error, "[MaterialObject.Inits] Renderer Component needed!"));
}

}  // namespace
}  // namespace fx_test
