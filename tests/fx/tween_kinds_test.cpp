// Property tweens of effect templates, Bezier paths and weapon trails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render.h"
#include "engine/scene_object.h"
#include "engine/texture.h"
#include "engine/transform.h"
#include "engine/ui_graphics.h"
#include "engine_testing/testing.h"
#include "fx/bezier.h"
#include "fx/effect_parts.h"
#include "fx/fx_types.h"
#include "fx/scene_effects.h"
#include "fx/tween_kinds.h"
#include "fx/weapon_trail.h"

namespace fx_test {
namespace {

using engine::Vector3;
using Tolvane::TweenBase;

// Shared set-up for the tween, path and trail tests. A tween is usually added, configured and
// started with a Step(1, 0) that takes no time. After that a test either steps whole frames or
// moves that one tween with Advance.
class KindsTest : public engine::testing::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    RegisterFxTypes(world().types());
  }
  // Moves a started tween's clock by dt through its own step.
  static void Advance(TweenBase& t, float dt) {
    // The tween's own delta is taken off in advance because TweenStep adds it again. With dt 0.5
    // and a delta of 0.1 the field gains 0.4 here and 0.1 in the step, 0.5 in total.
    t._startedTime += dt - t._deltaTime();
    t.TweenStep();
  }
  // Call it before adding a tween that works on the material. The tiling (1, 1) with offset (0, 0)
  // is the origin that the sprite and material tests expect to get back after Stop.
  engine::MeshRenderer& WithMaterial(engine::SceneObject& go) {
    auto& r = go.AddComponent<engine::MeshRenderer>();
    auto mat = std::make_shared<engine::Material>(engine::Shaders::Add("fx/test"), "m");
    mat->SetVector("_MainTex_ST", {1, 1, 0, 0});
    mat->SetFloat("_Alpha", 0.25f);
    r.SetSharedMaterial(mat);
    return r;
  }
};

// Compares by component with a tolerance of 1e-4. Failures are reported at these lines, not at the
// caller's, so the text has to tell which check it was.
void ExpectNear(Vector3 a, Vector3 b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-4) << what;
  EXPECT_NEAR(a.y, b.y, 1e-4) << what;
  EXPECT_NEAR(a.z, b.z, 1e-4) << what;
}

TEST_F(KindsTest, TransformTweenMovesTurnsAndGoesBackOnStop) {
  auto& go = engine::SceneObject::Create("t");
  go.transform().SetLocalPosition({1, 0, 0});
  go.transform().SetLocalEulerAngles({0, 350, 0});
  auto& t = go.AddComponent<Tolvane::TweenTransform>();
  t._usePos = t._useRot = true;
  // The end values are offsets from the start, not targets: x stays 1 although this vector has x =
  // 0, and the yaw ends at 350 + 20.
  t._posEnd = {0, 2, 0};
  t._rotEnd = {0, 20, 0};
  // Starts the tween without moving it. Advance works on a started tween, hence the fatal check
  // that follows.
  Step(1, 0);
  ASSERT_FALSE(t.isStop);
  struct At {
    float dt;
    float y;
    float turned;  // degrees past the start
  };
  // Two halves of a one-second tween: y passes 1 on its way to 2 while the yaw has gained 10 and
  // then 20 degrees.
  for (At a : {At{0.5f, 1, 10}, At{0.5f, 2, 20}}) {
    Advance(t, a.dt);
    EXPECT_NEAR(go.transform().localPosition().y, a.y, 1e-4);
    EXPECT_NEAR(go.transform().localPosition().x, 1, 1e-4);
    // 350 + 10 and 350 + 20 are 0 and 10 on the wrapped scale: a short turn, never back 340.
    const float yaw = std::fmod(go.transform().localEulerAngles().y - 350 + 720, 360.0f);
    // The 720 keeps the remainder positive. A yaw of 0 gives 0 - 350 + 720 = 370, which is 10 past
    // the start.
    EXPECT_NEAR(yaw, a.turned, 1e-2);
  }
  t.Stop();
  ExpectNear(go.transform().localPosition(), {1, 0, 0}, "stop restores the start");
  // Adding 360 before the remainder makes -10 and 350 read the same.
  EXPECT_NEAR(std::fmod(go.transform().localEulerAngles().y + 360, 360.0f), 350, 1e-2);
}

TEST_F(KindsTest, SpriteSheetFramesByMode) {
  struct Case {
    const char* name;
    TweenBase::PlayTypes style;
    // The expected list holds the frame index after each step. Ping-pong shows both end frames
    // twice (2, 2 and 0, 0), while hold stops advancing once its second is over.
    int cols, rows, frames;
    std::vector<int> expect;
  };
  using P = TweenBase::PlayTypes;
  const Case cases[] = {
      {"pingpong 3", P::PingPong, 3, 1, 3, {1, 2, 2, 1, 0, 0, 1}},
      {"loop wraps to 0", P::Loop, 4, 1, 4, {1, 2, 3, 0, 1}},
      {"hold 1 s at 5 fps keeps the last", P::Hold, 8, 1, 8, {1, 2, 3, 4, 5, 5, 5}},
      {"zero sizes count as 1", P::Loop, 0, 0, 0, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    auto& go = engine::SceneObject::Create(c.name);
    // The sprite tween rewrites this material's tiling, so the renderer has to be there first.
    WithMaterial(go);
    auto& s = go.AddComponent<Tolvane::TweenSprite>();
    s._style = c.style;
    s.cols = c.cols, s.rows = c.rows, s.totalFrames = c.frames;
    // The row with zero sizes runs with a zero rate too, so neither may lead to a division by zero
    // or move the index off 0.
    s.fps = c.cols == 0 ? 0 : 5;
    s.duration = 1;
    std::vector<int> seen;
    Step(1, 0);
    for (size_t i = 0; i < c.expect.size(); ++i) {
      // At 5 frames a second a sprite lasts 0.2 s. Steps of 0.21 s therefore pass one sprite
      // boundary each, without landing on the boundary itself, where rounding could decide.
      Step(1, 0.21f);
      seen.push_back(s._curIdx);
    }
    EXPECT_EQ(seen, c.expect) << c.name;
    engine::DestroyNow(go);
  }
}

TEST_F(KindsTest, SpriteFrameFiveOfAFourByTwoSheetAndRestore) {
  auto& go = engine::SceneObject::Create("sheet");
  auto& r = WithMaterial(go);
  auto& s = go.AddComponent<Tolvane::TweenSprite>();
  s.cols = 4, s.rows = 2, s.totalFrames = 8;
  Step(1, 0);
  // Index 4 is set by hand so that NextFrame moves on to index 5, which is column 1, row 1 in a
  // sheet of 4 columns.
  s._curIdx = 4;
  s.NextFrame();
  const engine::Vector4 st = r.material()->GetVector("_MainTex_ST");
  // One cell is 1/4 wide and 1/2 high. Column 1 gives the offset 0.25, and row 1 gives 0 because
  // rows count from the top while texture v starts at the bottom.
  EXPECT_FLOAT_EQ(st.x, 0.25f);
  EXPECT_FLOAT_EQ(st.y, 0.5f);
  EXPECT_FLOAT_EQ(st.z, 0.25f);
  EXPECT_FLOAT_EQ(st.w, 0.0f);
  // Stop has to put back the tiling found at the start, or the sheet would stay zoomed on one
  // cell.
  s.Stop();
  EXPECT_EQ(r.material()->GetVector("_MainTex_ST"), engine::Vector4(1, 1, 0, 0));
}

TEST_F(KindsTest, MaterialTweenWritesTheNamedProperty) {
  auto& go = engine::SceneObject::Create("mat");
  auto& r = WithMaterial(go);
  auto& m = go.AddComponent<Tolvane::TweenMaterial>();
  // The plain texture name is given here, and for TexParam the tween writes the matching "_ST"
  // vector, as the checks below read it.
  m.propertyName = "_MainTex";
  m.mPropertyType = Tolvane::TweenMaterial::PropertyTypes::TexParam;
  m.fromVector = {1, 1, 0, 0};
  // The two vectors differ in z alone, the x offset, so half way it must read 0.5.
  m.toVector = {1, 1, 1, 0};
  Step(1, 0);
  Advance(m, 0.5f);
  // The test never adds this component: it comes with the tween, and values are read through it.
  auto* mo = go.GetComponent<Tolvane::MaterialObject>();
  ASSERT_NE(mo, nullptr);
  EXPECT_NEAR(mo->GetVector(engine::ShaderIds::Of("_MainTex_ST")).z, 0.5f, 1e-5);
  m.Stop();
  EXPECT_NEAR(mo->GetVector(engine::ShaderIds::Of("_MainTex_ST")).z, 0.0f, 1e-5) << "origin written back";
  (void)r;
}

TEST_F(KindsTest, AtlasStopsOnTheLastSpriteOrLoops) {
  std::vector<engine::AssetRef<engine::Sprite>> sprites;
  for (int i = 0; i < 3; ++i) {
    auto sp = std::make_shared<engine::Sprite>();
    sp->SetName("s" + std::to_string(i));
    sprites.emplace_back(sp);
  }
  for (bool loop : {false, true}) {
    auto& go = engine::SceneObject::Create("atlas");
    auto& img = go.AddComponent<engine::Image>();
    auto& a = go.AddComponent<Tolvane::TweenAtlas>();
    // The fields are filled in before the first step, so playback starts with the full list.
    a.SpriteFrames = sprites;
    a.Loop = loop;
    a.AutoPlay = true;
    a.FPS = 5;
    std::vector<int> seen;
    Step(1, 0);
    // Again 0.21 s against 0.2 s per sprite. Five steps also bring both variants to index 2: the
    // loop by 1, 2, 0, 1, 2, the other by staying on its last sprite. One image check therefore
    // fits both.
    for (int i = 0; i < 5; ++i) {
      Step(1, 0.21f);
      seen.push_back(a._currentFrameIndex);
    }
    EXPECT_EQ(seen, loop ? std::vector<int>({1, 2, 0, 1, 2}) : std::vector<int>({1, 2, 2, 2, 2})) << loop;
    // Without looping, reaching the end also ends playback.
    EXPECT_EQ(a._isPlaying, loop);
    EXPECT_EQ(img.sprite.get(), sprites[2].get());
    engine::DestroyNow(go);
  }
}

TEST_F(KindsTest, DelayEnablesItsTarget) {
  struct Case {
    float delay;
    bool onAtEnable;
    int framesToOn;  // frames of 0.25 s
  };
  for (Case c : {Case{0, true, 0}, Case{1, false, 4}}) {
    auto& go = engine::SceneObject::Create("delay");
    auto& target = go.AddComponent<Tolvane::ParticleMove>();
    // The object is switched off while the delay is configured, so that its enable runs at
    // SetActive(true) with target and time already set.
    go.SetActive(false);
    auto& d = go.AddComponent<Tolvane::TweenDelay>();
    d.targetObject = &target;
    d.delayTime = c.delay;
    go.SetActive(true);
    // The test never changes the target's enabled flag itself. With no delay the target is on
    // straight after activation, with 1 s it is held off.
    EXPECT_EQ(target.enabled(), c.onAtEnable) << c.delay;
    for (int f = 1; f <= c.framesToOn; ++f) {
      Step(1, 0.25f);
      // Checked on each frame, so that coming on early fails as well as coming on late: 4 * 0.25 s
      // reaches the delay exactly at frame 4.
      EXPECT_EQ(target.enabled(), f == c.framesToOn) << c.delay << " frame " << f;
    }
    engine::DestroyNow(go);
  }
}

// ---- Bezier ----

TEST_F(KindsTest, BezierCurvesAndClamping) {
  Tolvane::Bezier b({0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0});
  // At 0.5 the weights are 1, 3, 3, 1 over 8, so x = (3 + 1) / 8 = 0.5 and y = (3 + 3) / 8 = 0.75.
  ExpectNear(b.GetPointAtTime(0.5f), {0.5f, 0.75f, 0}, "mid point");
  // The point is written directly, without a setter, so anything the curve keeps from its points
  // must notice the change by itself.
  b.p3 = {2, 0, 0};
  EXPECT_NEAR(b.GetPointAtTime(1).x, 2, 1e-5) << "a moved point is seen at once";
  const Vector3 p0{0, 0, 0}, p1{0, 1, 0}, p2{1, 1, 0}, p3{1, 0, 0};
  ExpectNear(Tolvane::BezierUtility::GetPoint(p0, p1, p2, p3, 1.5f), Tolvane::BezierUtility::GetPoint(p0, p1, p2, p3, 1),
             "cubic point clamps");
  Tolvane::Bezier same(p0, p1, p2, p3);
  // Unlike the utility, the class does not clamp: at 1.5 x is 3 * (-0.5) * 2.25 + 3.375 = 0, well
  // away from the end value 1.
  EXPECT_GT(std::abs(same.GetPointAtTime(1.5f).x - 1), 0.1f) << "the polynomial extrapolates";
}

TEST_F(KindsTest, BezierChainSegmentsJointsAndRemoval) {
  auto& go = engine::SceneObject::Create("chain");
  auto& c = go.AddComponent<Tolvane::TweenBezierMulti>();
  using M = Tolvane::BezierControlPointMode;
  // Each check changes the chain, so it is rebuilt in between. Seven points make two cubic curves
  // that share point 3, and there is one mode per joint: points 0, 3 and 6.
  auto fresh = [&](std::vector<M> modes) {
    c.points = {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}, {4, -1, 0}, {5, -1, 0}, {6, 0, 0}};
    c.modes = std::move(modes);
  };
  fresh({M::Free, M::Free, M::Free});
  ExpectNear(c.GetPoint(0.5f), {3, 0, 0}, "t 0.5 is curve 1 at 0");
  // Scaling 1 by two curves would select a curve that does not exist, so the end must be mapped to
  // the last curve.
  ExpectNear(c.GetPoint(1), {6, 0, 0}, "t 1 is curve 1 at 1");
  // Point 3 moves up by 1, and its neighbours 2 and 4 must move by the same amount to keep the
  // shape around the joint.
  c.SetControlPoint(3, {3, 1, 0});
  ExpectNear(c.points[2], {2, 2, 0}, "free joint carries its neighbours");
  ExpectNear(c.points[4], {4, 0, 0}, "free joint carries its neighbours");

  fresh({M::Free, M::Mirrored, M::Free});
  c.SetControlPoint(2, {2, 3, 0});
  // Point 4 becomes 2 * (3, 0) - (2, 3) = (4, -3).
  ExpectNear(c.points[4], {4, -3, 0}, "mirrored about point 3");

  fresh({M::Free, M::Free, M::Free});
  // The argument is a point index, not a curve number. An index past the joint drops the tail 4 to
  // 6, while the joint itself takes its neighbours 2 and 4 with it.
  c.RemoveCurve(4);
  ASSERT_EQ(c.points.size(), 4u);
  ExpectNear(c.points[3], {3, 0, 0}, "RemoveCurve(4) keeps 0..3");
  fresh({M::Free, M::Free, M::Free});
  c.RemoveCurve(3);
  ASSERT_EQ(c.points.size(), 4u);
  ExpectNear(c.points[1], {1, 1, 0}, "RemoveCurve(3) keeps 0, 1, 5, 6");
  ExpectNear(c.points[2], {5, -1, 0}, "RemoveCurve(3) keeps 0, 1, 5, 6");
}

TEST_F(KindsTest, AShortChainDoesNotMoveAndSaysSoOnce) {
  auto& go = engine::SceneObject::Create("short");
  auto& target = engine::SceneObject::Create("target");
  target.transform().SetPosition({7, 7, 7});
  auto& c = go.AddComponent<Tolvane::TweenBezierMulti>();
  // Three points are one short of a cubic curve. The looping style keeps the tween running for all
  // five frames, which gives the message a chance to repeat.
  c.points = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  c.targetObj = &target.transform();
  c._style = TweenBase::PlayTypes::Loop;
  Step(5, 0.1f);
  ExpectNear(target.transform().position(), {7, 7, 7}, "stays");
  int said = 0;
  for (const auto& e : console().entries())
    if (e.text.find("make no curve") != std::string::npos) ++said;
  EXPECT_EQ(said, 1);
}

// ---- weapon trails ----

TEST_F(KindsTest, TrailSubStepsCarryTheOvershootAndRecordOnlyWhenMoving) {
  auto& go = engine::SceneObject::Create("blade");
  go.AddComponent<engine::MeshFilter>();
  auto& c = go.AddComponent<Tolvane::TweenWeaponTrailController>();
  c._style = TweenBase::PlayTypes::Loop;
  // Much longer than the few frames below, so the loop does not restart in the middle of the
  // counts.
  c.duration = 10;
  Step(1, 0);
  Step(1, 0.016f);
  // The part of the 0.016 s that fills no whole sub-step is kept for the next frame, so no time is
  // lost.
  EXPECT_NEAR(c._tempTime, 0.002f, 1e-5);
  EXPECT_EQ(c.weaponTrail().sectionCount(), 1u) << "one section while the object stands";
  Step(1, 0.016f);
  EXPECT_EQ(c.weaponTrail().sectionCount(), 1u);
  for (int i = 0; i < 2; ++i) {
    go.transform().SetPosition(go.transform().position() + Vector3(0, 0, 1));
    Step(1, 0.016f);
  }
  // The standing frames left one section, and the two moves add one each, however many sub-steps a
  // frame takes.
  EXPECT_EQ(c.weaponTrail().sectionCount(), 3u) << "at most one a frame";
  auto mesh = go.GetComponent<engine::MeshFilter>()->mesh();
  ASSERT_TRUE(mesh);
  EXPECT_EQ(mesh->vertices.size(), 6u);
  // A section has two vertices, so three make 6 and form two quads. Each quad is two triangles,
  // and the second repeats the first with 2 added to its indices.
  EXPECT_EQ(mesh->subMeshes().at(0), (std::vector<int32_t>{0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5}));
  c.Stop();
  EXPECT_EQ(c.weaponTrail().sectionCount(), 0u);
  // The handle was taken before Stop, so this shows that the mesh itself is emptied.
  EXPECT_TRUE(mesh->vertices.empty());
}

TEST_F(KindsTest, TrailDropsOldSectionsAndColoursByGradient) {
  auto& go = engine::SceneObject::Create("blade");
  Tolvane::TweenWeaponTrail trail;
  trail.mesh = std::make_shared<engine::Mesh>("m");
  trail.time = 0.5f;
  // Current and desired length are equal, so the updates below do not change the length while ages
  // are tested.
  trail.desiredTime = 0.5f;
  trail.enableGradient = true;
  trail.gradientColor = engine::Gradient({{engine::Color::red, 0}, {engine::Color::blue, 1}}, {{1, 0}, {1, 1}});
  for (int i = 0; i < 3; ++i) {
    go.transform().SetPosition({0, 0, static_cast<float>(i)});
    // Sections are recorded at 1.0, 1.1 and 1.2, with a move between them so that none is skipped
    // as standing still.
    trail.Iterate(1.0f + 0.1f * static_cast<float>(i), go.transform());
  }
  trail.UpdateTrail(1.5f, 0.016f, engine::Matrix4x4::identity);
  EXPECT_EQ(trail.sectionCount(), 3u) << "1.0 + 0.5 is not below 1.5";
  const engine::Color mid = trail.gradientColor.Evaluate(0.5f);
  for (const auto& c : trail.mesh->colors) EXPECT_EQ(c, mid);
  // Now 1.0 + 0.5 is below 1.51 and that section goes, while 1.1 + 0.5 = 1.6 still holds.
  trail.UpdateTrail(1.51f, 0.016f, engine::Matrix4x4::identity);
  EXPECT_EQ(trail.sectionCount(), 2u) << "dropped past its length";
}

// The strip written straight from the sections, as each frame would rebuild it: the kept
// edges, the shortcut of affine matrices and the kept indices must give the same bits.
struct PlainStrip {
  std::vector<Vector3> vertices;
  std::vector<engine::Color> colors;
  std::vector<engine::Vector2> uv;
  std::vector<int32_t> triangles;
  static PlainStrip Of(const Tolvane::TweenWeaponTrail& t, float now, const engine::Matrix4x4& m, float length) {
    PlainStrip p;
    const size_t n = t.sectionCount();
    for (size_t s = 0; s < n; ++s) {
      const auto& sec = t.section(s);
      // Section 0 is pinned to 0 whatever its time. The others grade by age: 0.2 s old in a trail
      // of 0.5 s gives 0.4.
      const float a = s == 0 ? 0.0f : std::clamp((now - sec.time) / length, 0.0f, 1.0f);
      const Vector3 half = sec.upDir * (t.height * 0.5f);
      // The lower edge goes in before the upper one, and the indices below count on it: section j
      // owns vertices 2j and 2j + 1.
      p.vertices.push_back(m.MultiplyPoint(sec.point - half));
      p.vertices.push_back(m.MultiplyPoint(sec.point + half));
      p.uv.insert(p.uv.end(), {{a, 0}, {a, 1}});
      const engine::Color c = engine::Color::Lerp(t.startColor, t.endColor, a);
      p.colors.insert(p.colors.end(), {c, c});
    }
    // Written as j + 1 < n because n is unsigned: n - 1 would wrap to a huge number for an empty
    // trail.
    for (size_t j = 0; j + 1 < n; ++j) {
      const auto v = static_cast<int32_t>(2 * j);
      p.triangles.insert(p.triangles.end(), {v, v + 1, v + 2, v + 2, v + 1, v + 3});
    }
    return p;
  }
};

bool SameBits(const Vector3& a, const Vector3& b) {
  // Stricter than comparing values: 0 and -0 are equal as floats but differ here, so a shortcut
  // that changes a sign of zero is caught.
  return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST_F(KindsTest, TrailStripMatchesAFreshRebuildBitForBit) {
  auto& go = engine::SceneObject::Create("blade");
  Tolvane::TweenWeaponTrail trail;
  trail.mesh = std::make_shared<engine::Mesh>("m");
  trail.startColor = engine::Color::red;
  trail.endColor = engine::Color(0, 0, 1, 0);
  // A projective matrix every fifth frame takes the general transform; the height changes
  // at frame 40; the trail shortens to 0.2 s from frame 60, so the count falls and grows.
  engine::Matrix4x4 projective = engine::Matrix4x4::Perspective(60, 1.5f, 0.1f, 100);
  for (int f = 1; f <= 120; ++f) {
    const float a = 0.17f * static_cast<float>(f);
    // Position and rotation both change with each frame, so new sections keep coming and their up
    // directions differ.
    go.transform().SetPositionAndRotation({3 * std::cos(a), 0.5f * std::sin(3 * a), 3 * std::sin(a)},
                                          engine::Quaternion::Euler(10.0f * static_cast<float>(f), a * 40, 5));
    const float now = static_cast<float>(f) / 60;
    trail.Iterate(now, go.transform());
    // Sections recorded earlier must take the new height too, since the plain rebuild uses the
    // current height for all of them. Edges kept from before the change would fail here.
    if (f == 40) trail.height = 0.3f;
    if (f == 60) trail.desiredTime = 0.2f, trail.timeTransitionSpeed = 4;
    const engine::Matrix4x4 m = f % 5 == 0 ? projective * go.transform().worldToLocal() : go.transform().worldToLocal();
    // Read before the update, which moves the length towards desiredTime. The strip is graded by
    // the length from before that move.
    const float length = trail.time;
    trail.UpdateTrail(now, 1.0f / 60, m);
    // A single section spans no quad, so there is no strip to compare.
    if (trail.sectionCount() < 2) continue;
    const PlainStrip want = PlainStrip::Of(trail, now, m, length);
    // Fatal, because the loop below indexes both lists by the expected size.
    ASSERT_EQ(trail.mesh->vertices.size(), want.vertices.size()) << "frame " << f;
    for (size_t i = 0; i < want.vertices.size(); ++i)
      ASSERT_TRUE(SameBits(trail.mesh->vertices[i], want.vertices[i])) << "frame " << f << " vertex " << i;
    ASSERT_EQ(trail.mesh->colors, want.colors) << "frame " << f;
    ASSERT_EQ(trail.mesh->uv0, want.uv) << "frame " << f;
    ASSERT_EQ(trail.mesh->subMeshes().at(0), want.triangles) << "frame " << f;
  }
  // At 0.2 s and 60 frames a second about 12 sections are young enough to stay, so 20 leaves some
  // slack.
  EXPECT_LT(trail.sectionCount(), 20u) << "the shorter trail dropped sections";
}

}  // namespace
}  // namespace fx_test
