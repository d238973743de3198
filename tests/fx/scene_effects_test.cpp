// Scene effect components, the material swapper, the fog keyword count and the height fog.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "engine/camera.h"
#include "engine/particles.h"
#include "engine/render.h"
#include "engine/scene_object.h"
#include "engine/shader_globals.h"
#include "engine/texture.h"
#include "engine/transform.h"
#include "engine/rect_transform.h"
#include "engine/ui_canvas.h"
#include "engine/ui_graphics.h"
#include "engine_testing/testing.h"
#include "fx/fx_types.h"
#include "fx/qv_fog.h"
#include "fx/scene_effects.h"

namespace fx_test {
namespace {

using engine::Vector3;

// Common ground for the tests below: a fresh engine world that knows the fx component types, a
// short way to the shader globals, and a camera tagged as the main one. Most tests build objects,
// advance frames with Step(frames, seconds) and then read back transforms, shader globals or the
// console.
class SceneFxTest : public engine::testing::WorldFixture {
 protected:
  void SetUp() override {
    // The base set-up comes first, because the types are registered in the world it provides.
    WorldFixture::SetUp();
    RegisterFxTypes(world().types());
  }
  engine::ShaderGlobals& G() { return engine::ShaderGlobals::Current(); }
  // The height is a parameter because the fog maths depends on the camera's y. The tag matters as
  // well: it marks this camera as the main one.
  engine::Camera& MakeCamera(float height) {
    auto& go = engine::SceneObject::Create("cam");
    go.SetTag("MainCamera");
    go.transform().SetPosition({0, height, 0});
    return go.AddComponent<engine::Camera>();
  }
};

TEST_F(SceneFxTest, OneMaterialCopyServesEveryUserUntilTheLastRelease) {
  engine::Shaders::Add("Custom/Instanced");
  auto source = std::make_shared<engine::Material>(engine::Shaders::Add("Custom/Plain"), "src");
  source->SetFloat("_Cutoff", 0.5f);
  auto& a = engine::SceneObject::Create("a").AddComponent<engine::MeshRenderer>();
  auto& b = engine::SceneObject::Create("b").AddComponent<engine::MeshRenderer>();
  a.SetSharedMaterial(source);
  b.SetSharedMaterial(source);
  auto* m = Tolvane::MaterialManager::Instance();
  // Both renderers start from the same source material, so the second call must find the copy made
  // by the first and raise its count instead of making another.
  m->ReplaceMaterial(&a, "Custom/Instanced");
  m->ReplaceMaterial(&b, "Custom/Instanced");
  auto copy = a.sharedMaterial();
  ASSERT_NE(copy, source);
  EXPECT_EQ(b.sharedMaterial(), copy);
  EXPECT_TRUE(copy->enableInstancing);
  // The value was set on the source under another shader, so reading 0.5 here shows that
  // properties are carried over to the copy.
  EXPECT_FLOAT_EQ(copy->GetFloat("_Cutoff"), 0.5f);
  EXPECT_EQ(m->refCountMap.at(copy.get()), 2);
  m->ReleaseMateral(copy);
  EXPECT_EQ(m->refCountMap.at(copy.get()), 1);
  m->ReleaseMateral(copy);
  // The count runs 2, 1 and then disappears: the last release erases the entries of all three maps
  // rather than leaving a zero behind.
  EXPECT_TRUE(m->refCountMap.empty());
  EXPECT_TRUE(m->oldMatMap.empty());
  EXPECT_TRUE(m->newMatMap.empty());
  m->ReleaseMateral(copy);  // a third release finds no count and does nothing

  auto& c = engine::SceneObject::Create("c").AddComponent<engine::MeshRenderer>();
  c.SetSharedMaterial(source);
  // With an unregistered shader name the renderer keeps its material and the failure is reported
  // on the console.
  m->ReplaceMaterial(&c, "No/Such");
  EXPECT_EQ(c.sharedMaterial(), source);
  EXPECT_TRUE(console().Has("找不到sharder:No/Such"));
}

TEST_F(SceneFxTest, FogKeywordFollowsItsUsers) {
  MakeCamera(9);
  // No frame is stepped in this test: adding or disabling a fog has to reach the manager's count
  // at once.
  auto& f1 = engine::SceneObject::Create("fog1").AddComponent<Tolvane::QVFog>();
  auto& f2 = engine::SceneObject::Create("fog2").AddComponent<Tolvane::QVFog>();
  EXPECT_TRUE(G().IsEnabled("QV_ENABLE_FOG"));
  f1.SetEnabled(false);
  EXPECT_TRUE(G().IsEnabled("QV_ENABLE_FOG")) << "one user left";
  f2.SetEnabled(false);
  EXPECT_FALSE(G().IsEnabled("QV_ENABLE_FOG"));
  // The manager's set-up turns it on, the first user counts, the two disables turn it off once.
  EXPECT_EQ(G().keywordLog(),
            (std::vector<std::string>{"+QV_ENABLE_FOG", "+QV_ENABLE_FOG", "-QV_ENABLE_FOG"}));
  // An unmatched disable must not leave the count below zero (a later user would be ignored).
  Tolvane::FogManager::TryDisableFog();
  f1.SetEnabled(true);
  EXPECT_TRUE(G().IsEnabled("QV_ENABLE_FOG"));
  // A count of exactly 1 proves the floor at zero. Had the extra disable brought it to -1, this
  // enable would have reached 0.
  EXPECT_EQ(Tolvane::FogManager::Instance()->m_FogCount, 1);
}

TEST_F(SceneFxTest, HeightFogParametersAndClamps) {
  // The expected x is density times 2^h. For the first row that is 6 * 2^-5 = 6 / 32 = 0.1875.
  struct Case {
    float cameraY;
    float density;
    float x;
  };
  // h = -0.5 (y + 1): 9 gives -5; far below clamps at 126, far above at -125; the default
  // density of 6 times 2^126 would overflow and saturates instead.
  const Case cases[] = {{9, 6, 0.1875f},
                        {-1000, 1, std::exp2f(126)},
                        {1000, 1, std::exp2f(-125)},
                        {-1000, 6, FLT_MAX}};
  // Each case makes its own camera and destroys it at the end, so two main cameras never exist
  // together and a height cannot leak into the next case.
  for (const Case& c : cases) {
    auto& cam = MakeCamera(c.cameraY);
    auto& fog = cam.owner().AddComponent<Tolvane::QVFog>();
    // Set before the first step, so the frame below already publishes this density.
    fog.FogDensity = c.density;
    Step(1, 0);
    const engine::Vector4 p = G().GetVector(engine::ShaderIds::Of("QV_FogParams0"));
    EXPECT_FLOAT_EQ(p.x, c.x) << c.cameraY;
    // From here on the expected values are the same in all cases: camera height and density affect
    // x alone among the values checked.
    EXPECT_FLOAT_EQ(p.z, 0.5f);
    EXPECT_FLOAT_EQ(p.w, 0.0f);
    // Needed beside the comparison above: EXPECT_FLOAT_EQ works in units of last place and
    // infinity is the direct neighbour of FLT_MAX, so an overflowed x would pass there.
    EXPECT_TRUE(std::isfinite(p.x));
    EXPECT_EQ(G().GetVector(engine::ShaderIds::Of("QV_FogParams1")), engine::Vector4(500, 50, 0, 0));
    EXPECT_EQ(G().GetVector(engine::ShaderIds::Of("QV_FogColor0")), engine::Vector4(0, 0, 1, 1));
    (void)fog;
    engine::DestroyNow(cam.owner());
  }
}

TEST_F(SceneFxTest, DensityLookupFollowsTheCurve) {
  auto& cam = MakeCamera(0);
  auto& fog = cam.owner().AddComponent<Tolvane::QVFog>();
  Step(1, 0);
  // Fatal on failure, because the following lines dereference the texture.
  ASSERT_TRUE(fog.DensityLut);
  EXPECT_EQ(fog.DensityLut->width(), 512u);
  EXPECT_EQ(fog.DensityLut->format, engine::TextureFormat::Alpha8);
  EXPECT_EQ(G().GetTexture(engine::ShaderIds::Of("QV_FogDensityLUT")), fog.DensityLut);
  // The default curve is 1 over its whole range, which fills the table with 255.
  for (uint8_t a : fog.DensityLutColors) ASSERT_EQ(a, 255);
  // The upload count is the witness for the cache: it may not grow while the curve stays the same.
  const int uploads = fog.DensityLut->applyCount();
  Step(1, 0.1f);
  EXPECT_EQ(fog.DensityLut->applyCount(), uploads) << "an unchanged curve is not sampled again";

  fog.FogDensityCurve = engine::Curve::Linear(0, 0, 1, 1);
  Step(1, 0.1f);
  EXPECT_EQ(fog.DensityLutColors.front(), 0);
  EXPECT_EQ(fog.DensityLutColors.back(), 255);
  // pixels() holds four bytes per texel with alpha last, so the alpha of texel i sits at i * 4 +
  // 3.
  EXPECT_EQ(fog.DensityLut->pixels()[511 * 4 + 3], 255);
  // Texel 256 samples the curve at 256 / 511, about 0.501. Times 255 that is 127.75, and the byte
  // keeps 127: values are cut, not rounded.
  EXPECT_EQ(fog.DensityLut->pixels()[256 * 4 + 3], 127);

  // A change past the first key positions is still seen (keys are compared one by one).
  fog.FogDensityCurve = engine::Curve({{0, 0, 0, 0}, {1, 0.5f, 0, 0}});
  Step(1, 0.1f);
  // The end value 0.5 gives 127.5, again cut to 127.
  EXPECT_EQ(fog.DensityLutColors.back(), 127);

  // A weak pointer, since a strong one would itself keep the texture alive. Expiry also shows that
  // the global texture slot does not own it.
  std::weak_ptr<engine::Texture2D> lut = fog.DensityLut;
  engine::DestroyNow(cam.owner());
  EXPECT_TRUE(lut.expired()) << "the lookup is freed with its component";
}

TEST_F(SceneFxTest, NoCameraPublishesNothing) {
  auto& fog = engine::SceneObject::Create("fog").AddComponent<Tolvane::QVFog>();
  // Read after the fog has been added, so whatever enabling it writes is not counted against the
  // frames.
  const uint64_t before = G().writes();
  Step(3, 0.1f);
  EXPECT_EQ(G().writes(), before);
  EXPECT_FALSE(fog.DensityLut);
}

TEST_F(SceneFxTest, RotateByRealTimeIgnoresTheTimeScale) {
  auto& go = engine::SceneObject::Create("spin");
  auto& r = go.AddComponent<Tolvane::RotateByRealTime>();
  world().time().SetScale(0);
  // A starting frame without elapsed time. It must add no turn, as the three frames below account
  // for the full 6 degrees.
  Step(1, 0);
  for (int i = 0; i < 3; ++i) Step(1, 0.05f);
  EXPECT_NEAR(go.transform().localEulerAngles().z, 6, 1e-3) << "one 2-degree step a frame on real time";
  (void)r;
}

TEST_F(SceneFxTest, ParabolaWithEqualPointsRefusesToFly) {
  auto& go = engine::SceneObject::Create("arrow");
  auto& p = go.AddComponent<Tolvane::Parabola>();
  // Start and end coincide, so there is no path to follow: the component switches itself off and
  // logs instead of moving.
  p.Run({1, 0, 1}, {1, 0, 1});
  EXPECT_FALSE(p.enabled());
  EXPECT_TRUE(console().Has("Parabola 不能飞行"));
}

TEST_F(SceneFxTest, ParabolaLandsPastTheEndHeightOnTheWayDown) {
  auto& go = engine::SceneObject::Create("arrow");
  auto& p = go.AddComponent<Tolvane::Parabola>();
  // Starting below the target: the rise must not count as landing.
  p.Run({0, -1, 0}, {8, 0, 0});
  // One frame into the climb the arrow must still exist, although its flight will cross the target
  // height on the way up.
  Step(1, 0.05f);
  EXPECT_TRUE(world().objectCount() > 0 && engine::SceneObject::FindByName("arrow"));
  // Landing destroys the object, so a failed lookup by name is the sign of arrival. The limit of
  // 200 frames stops a flight that never lands from hanging the test.
  EXPECT_TRUE(StepUntil([] { return engine::SceneObject::FindByName("arrow") == nullptr; }, 200, 0.05f));
}

TEST_F(SceneFxTest, BillBoardStaysStillWhileHidden) {
  MakeCamera(10);
  auto& go = engine::SceneObject::Create("board");
  // Placed off the camera's axis, so that facing the camera needs a real turn. Otherwise the
  // identity check could not tell hidden from shown.
  go.transform().SetPosition({5, 0, 5});
  auto& b = go.AddComponent<Tolvane::BillBoard>();
  b.isHide = true;
  Step(2, 0.1f);
  EXPECT_EQ(go.transform().rotation(), engine::Quaternion::identity);
  b.isHide = false;
  Step(1, 0.1f);
  EXPECT_NE(go.transform().rotation(), engine::Quaternion::identity);
}

TEST_F(SceneFxTest, EffectCompleteNamesTheGrandparentOrNull) {
  std::vector<std::string> seen;
  // Installed before the components exist, so no report can be missed. The name arrives as a
  // pointer because null stands for "no grandparent".
  Tolvane::EffectComplete::SetOnEffectLoadComplete(
      [&](const std::string* name) { seen.push_back(name ? *name : std::string("<null>")); });
  auto& gp = engine::SceneObject::Create("root");
  auto& parent = engine::SceneObject::Create("mid");
  parent.transform().SetParent(&gp.transform());
  auto& leaf = engine::SceneObject::Create("leaf");
  leaf.transform().SetParent(&parent.transform());
  leaf.AddComponent<Tolvane::EffectComplete>();
  engine::SceneObject::Create("alone").AddComponent<Tolvane::EffectComplete>();
  Step(1, 0);
  // Sorting keeps the test independent of the order in which the two components report.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"<null>", "root"}));
}

TEST_F(SceneFxTest, ParticleColourTextsParsedOnceAndBadTextChangesNothing) {
  auto& go = engine::SceneObject::Create("fx");
  auto& ps = go.AddComponent<engine::ParticleSystem>();
  auto& r = go.AddComponent<Tolvane::ReplaceParticleColor>();
  r.hasArray = true;
  r.m_Array.emplace_back(&ps);
  r.SetColor("#FF0000");
  EXPECT_EQ(ps.startColor, engine::Color(1, 0, 0, 1));
  // The same bad text is given twice but must warn once: the result of a text is remembered,
  // failures included.
  for (int i = 0; i < 2; ++i) r.SetColor("red");
  EXPECT_EQ(ps.startColor, engine::Color(1, 0, 0, 1)) << "a bad text keeps the colour";
  EXPECT_EQ(console().Count(engine::Channel::Warning), 1);
  r.SetColor("");
  EXPECT_EQ(ps.startColor, engine::Color(0, 0, 0, 1)) << "an empty text is black";
}

// A rect mask hands its rect to the particle clip below it, which sets "_ClipRect" (world
// corners through the root canvas) on every renderer it gathered; outside any mask the value
// is zero.
TEST_F(SceneFxTest, EffectClipTakesTheMaskRect) {
  // Anchors and pivot all lie at the lower left corner, so a position is simply the offset from
  // the parent's lower left corner and the expected clip can be worked out by adding.
  auto rect = [](const char* name, engine::SceneObject* parent, engine::Vector2 at, engine::Vector2 size) -> engine::SceneObject& {
    auto& o = engine::SceneObject::CreateWithRect(name);
    if (parent) o.transform().SetParent(&parent->transform(), false);
    engine::RectTransform& r = *o.rectTransform();
    r.SetAnchorMin({0, 0});
    r.SetAnchorMax({0, 0});
    r.SetPivot({0, 0});
    r.SetSizeDelta(size);
    r.SetAnchoredPosition(at);
    return o;
  };
  auto& root = rect("Root", nullptr, {0, 0}, {1334, 750});
  root.AddComponent<engine::Canvas>();
  auto& panel = rect("Panel", &root, {100, 50}, {200, 300});
  auto& mask = panel.AddComponent<engine::RectMask2D>();
  auto& holder = rect("Clip", &panel, {0, 0}, {10, 10});
  auto& fx = engine::SceneObject::Create("fx");
  fx.transform().SetParent(&holder.transform(), false);
  auto& r = fx.AddComponent<engine::MeshRenderer>();
  // Added after the renderer is in place below it, so that the renderer is there to be gathered.
  holder.AddComponent<Tolvane::EffectClip>();
  mask.PerformClipping();
  engine::MaterialPropertyBlock b;
  r.GetPropertyBlock(b);
  const engine::Vector4 clip = b.GetVector(engine::ShaderIds::Of("_ClipRect"));
  // The panel starts at (100, 50) and measures 200 by 300, so its far corner is (300, 350) in the
  // root's space. Both corners then go through the root's transform, as the clip is in world
  // units.
  const engine::Vector3 lo = root.transform().PointToWorld({100, 50, 0});
  const engine::Vector3 hi = root.transform().PointToWorld({300, 350, 0});
  EXPECT_NEAR(clip.x, lo.x, 1e-3);
  EXPECT_NEAR(clip.y, lo.y, 1e-3);
  EXPECT_NEAR(clip.z, hi.x, 1e-3);
  EXPECT_NEAR(clip.w, hi.y, 1e-3);
  // Guards against a collapsed rect, where both corners would agree with each other and the checks
  // above would prove little.
  EXPECT_GT(clip.z, clip.x);

  auto* ec = holder.GetComponent<Tolvane::EffectClip>();
  // The false flag marks the rect as not valid, which must clear the value set before rather than
  // leave the old mask in force.
  ec->Cull({}, false);
  r.GetPropertyBlock(b);
  EXPECT_EQ(b.GetVector(engine::ShaderIds::Of("_ClipRect")), engine::Vector4());
}

}  // namespace
}  // namespace fx_test
