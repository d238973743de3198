/*
 * Steps a world frame by frame and checks the render phase through three sources: the lines that
 * draw probes and camera listeners write into one shared log, the renderers' isVisible flags, and
 * the running counts in RenderState. A frame test builds its cameras and renderers first, adds the
 * camera listeners if it needs them, then calls Step and compares. Log comparisons depend on
 * order, so a hook that moves or repeats within a frame fails them. The later tests read the
 * texture pool, light selection and blit records directly, mostly without running a frame.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/render.h"
#include "engine/render_phase.h"
#include "engine/scene_object.h"
#include "engine/texture.h"
#include "engine/transform.h"
#include "engine_testing/testing.h"

namespace {

using engine::Camera;
using engine::Channel;
using engine::RenderState;
using engine::RenderTexture;
using engine::SceneObject;
using engine::Vector3;

// Logs the draw hooks its object gets.
class DrawProbe final : public engine::Component {
  ENGINE_COMPONENT(DrawProbe, "Test.DrawProbe", Component)

 public:
  // Not owned; while it is null the probe logs nothing but still runs onDraw.
  std::vector<std::string>* log = nullptr;
  std::function<void(Camera&)> onDraw;

 protected:
  // The line is logged before onDraw runs, so a render started from the hook logs its own lines
  // after this one.
  void OnAboutToDraw(Camera& camera) override {
    if (log) log->push_back("draw " + owner().name() + " by " + camera.owner().name());
    if (onDraw) onDraw(camera);
  }
  void OnVisibilityChanged(bool visible) override {
    if (log) log->push_back(std::string(visible ? "visible " : "invisible ") + owner().name());
  }
};

class RenderPhaseTest : public engine::testing::WorldFixture {
 protected:
  // A camera at `pos` looking along +z.
  Camera& MakeCamera(const std::string& name, Vector3 pos, float depth, int32_t mask = -1) {
    // The default mask of -1 has all 32 bits set, so such a camera accepts layers 0 to 31.
    auto& o = SceneObject::Create(name);
    o.transform().SetPosition(pos);
    auto& c = o.AddComponent<Camera>();
    c.depth = depth;
    c.cullingMask = mask;
    return c;
  }
  engine::Renderer& MakeRenderer(const std::string& name, Vector3 pos, int layer = 0) {
    auto& o = SceneObject::Create(name);
    o.SetLayer(layer);
    o.transform().SetPosition(pos);
    // The probe sits on the renderer's own object because the draw and visibility hooks go to the
    // components of the object being drawn. It writes into the same log as the camera listeners,
    // which makes the order between the two kinds of line testable.
    o.AddComponent<DrawProbe>().log = &log;
    return o.AddComponent<engine::Renderer>();
  }
  void Notices() {
    // Listeners add up, so a second call within one test would log each camera line twice.
    auto& rs = RenderState::Current();
    rs.beforeCull.AddListener([this](Camera& c) { log.push_back("cull " + c.owner().name()); });
    rs.beforeRender.AddListener([this](Camera& c) { log.push_back("before " + c.owner().name()); });
    rs.afterRender.AddListener([this](Camera& c) { log.push_back("after " + c.owner().name()); });
  }
  std::vector<std::string> log;
};

TEST_F(RenderPhaseTest, CamerasRenderByDepthAndDrawOnlyWhatTheySee) {
  // "far" is made first but renders last; "near" cannot see layer 8.
  MakeCamera("far", {0, 0, 0}, 5);
  // The mask clears bit 8 and keeps the rest, so this camera loses "masked" on layer 8 and still
  // takes the layer 0 objects.
  MakeCamera("near", {0, 0, 0}, -1, ~(1 << 8));
  MakeRenderer("ahead", {0, 0, 10});
  MakeRenderer("behind", {0, 0, -10});
  MakeRenderer("masked", {0, 1, 10}, 8);
  MakeRenderer("aside", {500, 0, 10});
  auto& off = MakeRenderer("off", {0, 0, 10});
  off.SetEnabled(false);
  Notices();
  Step();
  // Within one camera the order is cull, draw hooks, before, after. Visibility notices come once,
  // after the last camera, although "ahead" was drawn by both.
  EXPECT_EQ(log, (std::vector<std::string>{"cull near", "draw ahead by near", "before near", "after near", "cull far",
                                           "draw ahead by far", "draw masked by far", "before far", "after far",
                                           "visible ahead", "visible masked"}));
  // Three draws are one by "near" (ahead) and two by "far" (ahead, masked). The objects "behind",
  // "aside" and "off" add nothing.
  const auto& n = RenderState::Current().counts();
  EXPECT_EQ(n.phases, 1u);
  EXPECT_EQ(n.cameraRenders, 2u);
  EXPECT_EQ(n.willDraw, 3u);
  EXPECT_EQ(n.beforeRender, 2u);
  EXPECT_EQ(n.afterRender, 2u);
  EXPECT_FALSE(off.isVisible);
}

TEST_F(RenderPhaseTest, VisibilityNoticesFollowTheView) {
  auto& cam = MakeCamera("cam", {0, 0, 0}, 0);
  auto& r = MakeRenderer("box", {0, 0, 10});
  Step();
  EXPECT_TRUE(r.isVisible);
  log.clear();
  Step();
  EXPECT_EQ(log, (std::vector<std::string>{"draw box by cam"}));  // no second visible notice
  log.clear();
  // Just the renderer is switched off; the probe beside it stays active and so still hears the
  // invisible notice.
  r.SetEnabled(false);
  Step();
  EXPECT_EQ(log, (std::vector<std::string>{"invisible box"}));
  r.SetEnabled(true);
  Step();
  r.owner().SetActive(false);  // hidden; its inactive components hear nothing
  log.clear();
  Step();
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(r.isVisible);
  r.owner().SetActive(true);
  // The camera looks along +z from z 20 and the box stands at z 10. The box was already invisible,
  // so this frame brings no new notice.
  cam.owner().transform().SetPosition({0, 0, 20});  // now behind the camera
  log.clear();
  Step();
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(r.isVisible);
  // The count runs across frames: one for the disabled renderer, one for the inactive object. The
  // hidden object counts even though its probe heard nothing.
  EXPECT_EQ(RenderState::Current().counts().becameInvisible, 2u);
}

// Cameras and renderers below other objects: the phase takes a camera only while its whole
// branch is active and it is enabled, in tree order among equal depths, and still sees a renderer
// whose branch went inactive so that it turns invisible.
TEST_F(RenderPhaseTest, CamerasAndRenderersBelowInactiveBranches) {
  MakeCamera("top", {0, 0, 0}, 0);
  auto& rig = SceneObject::Create("rig");
  auto& a = MakeCamera("a", {0, 0, 0}, 0);
  auto& b = MakeCamera("b", {0, 0, 0}, 0);
  // The cameras are made at the root and moved under the rig afterwards, so the order checked
  // below is that of the final tree.
  a.owner().transform().SetParent(&rig.transform());
  b.owner().transform().SetParent(&rig.transform());
  auto& box = MakeRenderer("box", {0, 0, 10});
  box.owner().transform().SetParent(&b.owner().transform());
  Notices();
  // Returns the cull lines since the last call and empties the log, so each check covers just the
  // frames stepped in between.
  auto culls = [&] {
    std::vector<std::string> out;
    for (const auto& line : log)
      if (line.rfind("cull ", 0) == 0) out.push_back(line);
    log.clear();
    return out;
  };
  Step();
  EXPECT_EQ(culls(), (std::vector<std::string>{"cull top", "cull a", "cull b"}));
  EXPECT_TRUE(box.isVisible);

  // The box hangs below camera b, so this takes it out along with both cameras. "top" still
  // renders and looks straight at the box's place, so the box turns invisible because of its
  // branch, not for want of a camera.
  rig.SetActive(false);
  Step();
  EXPECT_EQ(culls(), (std::vector<std::string>{"cull top"}));
  EXPECT_FALSE(box.isVisible);
  EXPECT_EQ(RenderState::Current().counts().becameInvisible, 1u);

  // The two cameras now drop out for different reasons: b's own object is inactive under an active
  // rig, while a's object is active but its component is disabled.
  b.owner().SetActive(false);
  rig.SetActive(true);
  a.SetEnabled(false);
  Step();
  EXPECT_EQ(culls(), (std::vector<std::string>{"cull top"}));

  b.owner().SetActive(true);
  a.SetEnabled(true);
  Step();
  EXPECT_EQ(culls(), (std::vector<std::string>{"cull top", "cull a", "cull b"}));
  EXPECT_TRUE(box.isVisible);
}

TEST_F(RenderPhaseTest, MeshBoundsReachIntoTheView) {
  MakeCamera("cam", {0, 0, 0}, 0);
  auto& o = SceneObject::Create("wide");
  o.transform().SetPosition({30, 0, 10});  // centre outside the view, its mesh reaches in
  auto mesh = std::make_shared<engine::Mesh>("m");
  // Local x runs from -40 to 0; with the object at x 30 that becomes -10 to 30 in the world, which
  // crosses the camera's axis at x 0.
  mesh->vertices = {{-40, 0, 0}, {0, 0, 0}};
  mesh->RecalculateBounds();
  o.AddComponent<engine::MeshFilter>().SetMesh(mesh);
  auto& r = o.AddComponent<engine::MeshRenderer>();
  Step();
  EXPECT_TRUE(r.isVisible);
  EXPECT_EQ(r.bounds().min(), Vector3(-10, 0, 10));
}

TEST_F(RenderPhaseTest, RenderNowNestsInsideADrawAndStopsAtALoop) {
  auto& main = MakeCamera("main", {0, 0, 0}, 0);
  auto& extra = MakeCamera("extra", {0, 0, 0}, 0);
  extra.SetEnabled(false);  // renders only on request
  auto& r = MakeRenderer("mirror", {0, 0, 10});
  auto* probe = r.owner().GetComponent<DrawProbe>();
  bool inside = false;
  // The extra camera draws the mirror too and so enters this hook again; the camera test and the
  // flag both return there, which keeps the nesting at one level.
  probe->onDraw = [&](Camera& c) {
    if (&c != &main || inside) return;
    inside = true;
    extra.RenderNow();
    inside = false;
  };
  Notices();
  Step();
  // The whole render of "extra" fits between main's draw hook and main's before notice. The mirror
  // still gets a single visible notice at the end of the frame.
  EXPECT_EQ(log, (std::vector<std::string>{"cull main", "draw mirror by main", "cull extra", "draw mirror by extra",
                                           "before extra", "after extra", "before main", "after main", "visible mirror"}));
  EXPECT_EQ(extra.renderNowCount(), 1);

  // A draw hook that always renders again is cut off with an error, and the frame goes on.
  probe->onDraw = [&](Camera&) { extra.RenderNow(); };
  // The new hook has no guard, so each nested render starts another, and the engine's depth limit
  // is what ends the recursion.
  Step();
  EXPECT_TRUE(console().Has(Channel::Error, "renders nested too deep"));
  EXPECT_TRUE(r.isVisible);
}

TEST_F(RenderPhaseTest, TemporaryTexturesGoBackToThePool) {
  auto& rs = RenderState::Current();
  auto a = RenderTexture::GetTemporary(600, 450, 24);
  auto b = RenderTexture::GetTemporary(600, 450, 24);
  auto c = RenderTexture::GetTemporary(64, 64);
  // Both requests have the same size and depth, but a texture on loan is not lent twice, so a
  // second one is made.
  EXPECT_NE(a, b);
  EXPECT_TRUE(a->temporary());
  EXPECT_EQ(a->depth(), 24);
  EXPECT_EQ(rs.textureCounts().temporaryOnLoan, 3);
  RenderTexture::ReleaseTemporary(a);
  auto again = RenderTexture::GetTemporary(600, 450, 24);
  EXPECT_EQ(again, a);  // the free one of that size is lent again
  EXPECT_EQ(rs.textureCounts().temporaryMade, 3u);
  // Four loans were served by three textures, since the last request reused a released one.
  EXPECT_EQ(rs.textureCounts().temporaryLent, 4u);
  for (auto& t : {again, b, c}) RenderTexture::ReleaseTemporary(t);
  EXPECT_EQ(rs.textureCounts().temporaryOnLoan, 0);
  EXPECT_EQ(rs.textureCounts().temporaryFree, 3);

  RenderTexture::ReleaseTemporary(b);  // twice
  auto own = RenderTexture::Create("MirrorRenderTexture_1", 512, 512, 16);
  RenderTexture::ReleaseTemporary(own);  // not the pool's
  EXPECT_EQ(console().Count(Channel::Warning), 2);
  EXPECT_EQ(rs.textureCounts().temporaryFree, 3);
  // Textures made with Create are counted apart from the pool's, so this counts "own" alone.
  EXPECT_EQ(rs.textureCounts().created, 1);
  engine::DestroyNow(*own);
  EXPECT_EQ(rs.textureCounts().created, 0);

  Step(16);  // unused free textures are freed after a while
  EXPECT_EQ(rs.textureCounts().temporaryFree, 0);
}

TEST_F(RenderPhaseTest, TextureSizesOutsideTheLimitsAreClamped) {
  // Zero width rises to 1, the height drops to 8192, and a depth of 7 becomes 0.
  auto t = RenderTexture::GetTemporary(0, 100000, 7);
  EXPECT_EQ(t->width(), 1);
  EXPECT_EQ(t->height(), 8192);
  EXPECT_EQ(t->depth(), 0);
  EXPECT_EQ(console().Count(Channel::Warning), 2);
  RenderTexture::ReleaseTemporary(t);
}

TEST_F(RenderPhaseTest, CameraIntoATextureTakesItsSize) {
  auto& cam = MakeCamera("cam", {0, 0, 0}, 0);
  auto t = RenderTexture::GetTemporary(600, 450, 24);
  cam.targetTexture = t;
  EXPECT_EQ(cam.pixelRect().height, 450);
  auto& copy = MakeCamera("copy", {0, 0, 0}, 0);
  // The copy points at the same target texture; no second texture is made for it.
  copy.CopySettingsFrom(cam);
  EXPECT_EQ(copy.targetTexture.get(), t.get());
}

TEST_F(RenderPhaseTest, LightsLightTheCamerasTheyShareALayerWith) {
  auto& cam = MakeCamera("avatar", {0, 0, 0}, 0, 1 << 9);
  auto& all = SceneObject::Create("sun").AddComponent<engine::Light>();
  auto& own = SceneObject::Create("set").AddComponent<engine::Light>();
  own.cullingMask = 1 << 9;
  auto& other = SceneObject::Create("ground").AddComponent<engine::Light>();
  other.cullingMask = 1 << 8;
  // Light and camera masks must share a bit: 1 << 9 meets the set light's mask but not the ground
  // light's 1 << 8. The result keeps the order in which the lights were made.
  EXPECT_EQ(RenderState::Current().LightsFor(cam), (std::vector<engine::Light*>{&all, &own}));
  own.SetEnabled(false);
  EXPECT_EQ(RenderState::Current().LightsFor(cam), (std::vector<engine::Light*>{&all}));
}

TEST_F(RenderPhaseTest, PassesTexturesAndBlitsAreData) {
  auto blur = engine::Shaders::Add("Hidden/Blur");
  blur->SetPasses({"Horizontal", "Vertical"});
  auto mat = std::make_shared<engine::Material>(blur, "blur");
  // A pass is found by its position in the list given to SetPasses. An unknown name, or a material
  // without a shader, gives -1.
  EXPECT_EQ(mat->FindPass("Vertical"), 1);
  EXPECT_EQ(mat->FindPass("PlanarShadow"), -1);
  EXPECT_EQ(engine::Material(nullptr).FindPass("Vertical"), -1);

  auto rt = RenderTexture::GetTemporary(8, 8);
  auto tmp = RenderTexture::GetTemporary(8, 8);
  mat->SetTexture("_ReflectionTex", rt);
  EXPECT_EQ(mat->GetTexture("_ReflectionTex"), rt);
  mat->SetTexture("_ReflectionTex", nullptr);
  EXPECT_EQ(mat->GetTexture("_ReflectionTex"), nullptr);

  engine::Graphics::Blit(rt.get(), tmp.get(), mat.get(), 0);
  engine::Graphics::Blit(tmp.get(), rt.get());
  const auto& blits = RenderState::Current().blits();
  ASSERT_EQ(blits.size(), 2u);
  // Records keep the textures' and the material's names, not pointers to them. A blit without a
  // material is recorded with pass -1.
  EXPECT_EQ(blits[0], (engine::BlitRecord{rt->name(), tmp->name(), "blur", 0, 0}));
  EXPECT_EQ(blits[1].material, "");
  EXPECT_EQ(blits[1].pass, -1);
  // With the two blits above this makes 1102. The list of records stops at kLogged, while
  // blitCount goes on counting.
  for (int i = 0; i < 1100; ++i) engine::Graphics::Blit(rt.get(), tmp.get());
  EXPECT_EQ(RenderState::Current().blits().size(), RenderState::kLogged);
  EXPECT_EQ(RenderState::Current().blitCount(), 1102u);
}

}  // namespace
