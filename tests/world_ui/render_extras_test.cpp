// The rendered views and scene render extras: the world view into a texture, the radar chart,
// the planar mirror, the planar shadow height, the fog hole, the lightmap records and the
// overlay quads.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/input.h"
#include "engine/math/quaternion.h"
#include "engine/rect_transform.h"
#include "engine/render.h"
#include "engine/render_phase.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/ui_canvas.h"
#include "engine/ui_graphics.h"
#include "engine_testing/testing.h"
#include "world/fog_with_hole.h"
#include "world/overlay_meshes.h"
#include "world/scene_render.h"
#include "world/world_view.h"

namespace {

using engine::Camera;
using engine::Channel;
using engine::RenderState;
using engine::SceneObject;
using engine::Vector3;

class RenderExtrasTest : public engine::testing::WorldFixture {
 protected:
  // The view direction is lookAt minus pos, so the two points have to differ.
  Camera& MakeCamera(const std::string& name, Vector3 pos, Vector3 lookAt) {
    auto& o = SceneObject::Create(name);
    o.transform().SetPosition(pos);
    o.transform().SetRotation(engine::Quaternion::LookRotation(lookAt - pos));
    return o.AddComponent<Camera>();
  }
  // A raw image on an overlay canvas, `height` pixels tall.
  engine::RawImage& MakeImage(float height) {
    // Each call makes its own canvas, so the images of one test don't share a parent.
    auto& canvasObj = SceneObject::CreateWithRect("Canvas");
    canvasObj.AddComponent<engine::Canvas>();
    auto& o = SceneObject::CreateWithRect("Image");
    o.transform().SetParent(&canvasObj.transform(), false);
    o.rectTransform()->SetSizeDelta({200, height});
    return o.AddComponent<engine::RawImage>();
  }
};

// ---- world view ----

TEST_F(RenderExtrasTest, WorldViewScalesByTheImageAndGivesEverythingBack) {
  // The height matters later: a view that renders with its own camera scales by 750 over the
  // image's height, while one that renders into the given camera's texture scales by 450.
  world().app().screenWidth = 1334;
  world().app().screenHeight = 750;
  auto& given = MakeCamera("Main", {0, 10, -10}, {0, 0, 0});
  given.fieldOfView = 40;
  auto& image = MakeImage(375);

  // The given camera itself renders: it takes the texture, whose height is then its own.
  WorldView* view = WorldView::Create(600, 450, false, &given, &image);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->nowCamera(), &given);
  // View, camera and image all hold the same texture, so all of them have to let go of it on
  // destroy before the loan count can return to 0.
  EXPECT_EQ(given.targetTexture.get(), view->_renderTexture.get());
  EXPECT_EQ(image.renderTexture.get(), view->_renderTexture.get());
  EXPECT_EQ(view->transform().position(), given.transform().position());
  EXPECT_FLOAT_EQ(view->ImageScreenHeight(), 375);
  view->SetAutoScale(1);  // 450 / 375
  // Auto scale divides the field of view: 450 / 375 is 1.2, and 40 / 1.2 is about 33.3.
  EXPECT_FLOAT_EQ(given.fieldOfView, 40 / (450.0f / 375));
  // The scale is a divisor, so zero is turned down with a warning and the previous zoom is kept.
  view->SetScale(0);  // refused, the zoom stays
  EXPECT_TRUE(console().Has(Channel::Warning, "WorldView.SetScale: scale"));
  EXPECT_FLOAT_EQ(given.fieldOfView, 40 / (450.0f / 375));
  engine::DestroyNow(view->owner());
  // The view changed a camera it doesn't own, so destroying it has to restore the field of view as
  // well as clear the textures.
  EXPECT_FLOAT_EQ(given.fieldOfView, 40);
  EXPECT_FALSE(given.targetTexture);
  EXPECT_FALSE(image.renderTexture);
  EXPECT_EQ(RenderState::Current().textureCounts().temporaryOnLoan, 0);

  // An own camera copies the given one and goes with the view; an image half the camera's
  // pixel height halves the field of view.
  given.orthographic = true;
  // With an orthographic camera the zoom acts on the size instead of the field of view: 750 / 375
  // is 2, so 8 becomes 4 on the copy while the given camera keeps 8.
  given.orthographicSize = 8;
  auto& half = MakeImage(375);
  view = WorldView::Create(600, 450, true, &given, &half);
  Camera* own = view->nowCamera();
  ASSERT_NE(own, &given);
  EXPECT_TRUE(own->orthographic);
  EXPECT_FALSE(given.targetTexture);
  view->SetAutoScale(1);  // 750 / 375
  EXPECT_FLOAT_EQ(own->orthographicSize, 4);
  EXPECT_FLOAT_EQ(given.orthographicSize, 8);
  engine::DestroyNow(view->owner());
  EXPECT_EQ(RenderState::Current().textureCounts().temporaryOnLoan, 0);

  // Without a camera there is nothing to copy or render with, so Create reports an error and
  // returns null; callers have to check.
  EXPECT_EQ(WorldView::Create(8, 8, true, nullptr, nullptr), nullptr);
  EXPECT_TRUE(console().Has(Channel::Error, "WorldView.Create: no camera"));
}

TEST_F(RenderExtrasTest, WorldViewLooksAtTheCentreOfWhatTheTargetDraws) {
  auto& given = MakeCamera("Main", {0, 0, -10}, {0, 0, 0});
  WorldView* view = WorldView::Create(64, 64, true, &given, nullptr);
  auto& target = SceneObject::Create("hero");
  target.transform().SetPosition({10, 0, 0});
  auto& child = SceneObject::Create("body");
  child.transform().SetParent(&target.transform(), false);
  child.transform().SetLocalPosition({0, 10, 0});
  // The child carries the one renderer and the target has none, so the centre of what is drawn is
  // (10, 10, 0) while the target's own position is (10, 0, 0).
  child.AddComponent<engine::Renderer>();
  view->LookAt(&target.transform(), false);
  // Both expected directions are those of a view standing at the origin: (10, 0, 0) lies straight
  // along x, and (10, 10, 0) gives y = 10 / √200, about 0.707.
  EXPECT_NEAR(view->transform().forward().x, 1, 1e-5);
  view->LookAt(&target.transform(), true);  // (10, 10, 0): 45° up
  EXPECT_NEAR(view->transform().forward().y, std::sqrt(0.5f), 1e-5);
  // A null target leaves the rotation as it was.
  view->LookAt(nullptr, true);
  EXPECT_NEAR(view->transform().forward().y, std::sqrt(0.5f), 1e-5);
}

// ---- radar chart ----

TEST_F(RenderExtrasTest, RadarChartCornersMarkersAndFan) {
  auto& o = SceneObject::Create("radar");
  o.AddComponent<engine::MeshFilter>();
  // Marker "0" exists before the chart does. The child count of 6 at the end shows that it was
  // reused and that the other five were created.
  auto& marker = SceneObject::Create("0");
  marker.transform().SetParent(&o.transform(), false);
  auto& chart = o.AddComponent<PropertyMesh>();
  // The values map to corner distances as half the value plus 16: 50 gives 41, 70 gives 51 and 150
  // gives 91.
  chart.RefreshProp({50, 70, 90, 110, 130, 150});

  auto mesh = o.GetComponent<engine::MeshFilter>()->mesh();
  ASSERT_TRUE(mesh);
  // Vertex 0 is the centre and the six corners follow, so corner i is vertex i + 1.
  ASSERT_EQ(mesh->vertices.size(), 7u);
  EXPECT_EQ(mesh->vertices[0], Vector3(0, 0, 0));
  for (int i = 0; i < 6; ++i) {
    const Vector3 v = mesh->vertices[static_cast<size_t>(i) + 1];
    EXPECT_NEAR(v.magnitude(), 41 + 10 * i, 1e-4) << i;
    // Corners start straight up at 90 degrees and go on in steps of 60. std::remainder folds the
    // angle into the range atan2 returns: corner 2 is at 210, which reads as -150.
    EXPECT_NEAR(std::atan2(v.y, v.x) * 180 / M_PI, std::remainder(90 + 60 * i, 360), 1e-3) << i;
    engine::Transform* m = o.transform().FindChild(std::to_string(i));
    ASSERT_NE(m, nullptr) << i;
    // Markers share the corner's x and y but sit at z = -5, apart from the flat mesh.
    EXPECT_EQ(m->localPosition(), Vector3(v.x, v.y, -5));
  }
  // Each triangle is corner, centre, next corner, and the last one wraps from 6 back to 1 to close
  // the shape.
  EXPECT_EQ(mesh->subMeshes()[0], (std::vector<int32_t>{1, 0, 2, 2, 0, 3, 3, 0, 4, 4, 0, 5, 5, 0, 6, 6, 0, 1}));
  // Corner 0 points straight up at (0, 41), so its uv y is the whole distance times the factor.
  EXPECT_NEAR(mesh->uv0[1].y, 41 * 0.007575f, 1e-6);
  ASSERT_EQ(mesh->normals.size(), 7u);
  // The absolute value accepts a normal along either direction of z.
  EXPECT_NEAR(std::fabs(mesh->normals[0].z), 1, 1e-6);

  // Later refreshes keep the count: extra values are not read, missing ones count 0.
  chart.RefreshProp({0, 0, 0, 0, 0, 0, 500, 500});
  EXPECT_EQ(mesh->vertices.size(), 7u);
  chart.RefreshProp({50, 70, 90, 110});
  // Four values were given, so corner 5 counts as 0 and stands at the minimum distance, 0 / 2 +
  // 16.
  EXPECT_NEAR(mesh->vertices[6].magnitude(), 16, 1e-4);
  EXPECT_EQ(console().Count(Channel::Warning), 1);
  chart.RefreshProp({1, 2});
  EXPECT_TRUE(console().Has(Channel::Error, "PropertyMesh 网格属性图->最少3个属性"));
  // Fewer than three values are refused as a whole: the mesh keeps the shape of the refresh
  // before.
  EXPECT_NEAR(mesh->vertices[6].magnitude(), 16, 1e-4);
  EXPECT_EQ(o.transform().childCount(), 6);
}

// ---- mirror ----

class MirrorTest : public RenderExtrasTest {
 protected:
  // A surface facing +y at `pos`.
  MirrorReflection& MakeMirror(const std::string& name, Vector3 pos) {
    auto& o = SceneObject::Create(name);
    o.transform().SetPosition(pos);
    o.transform().SetRotation(engine::Quaternion::Euler(-90, 0, 0));
    auto& r = o.AddComponent<engine::Renderer>();
    // Each mirror gets a material of its own, since the component writes its texture and keywords
    // into the shared material and two mirrors would otherwise overwrite one another.
    r.SetSharedMaterial(std::make_shared<engine::Material>(engine::Shaders::Add("Water"), "water"));
    return o.AddComponent<MirrorReflection>();
  }
};

TEST_F(MirrorTest, RendersOncePerCameraFromTheMirroredEye) {
  auto& mirror = MakeMirror("water", {0, 0, 0});
  auto& a = MakeCamera("a", {1, 2, 3}, {0, 0, 0});
  MakeCamera("b", {0, 5, -5}, {0, 0, 0});
  std::vector<Vector3> eyes;
  RenderState::Current().beforeRender.AddListener([&](Camera& c) {
    // beforeRender fires for ordinary cameras too, so the name's start picks out the mirror's
    // renders. The position has to be read here, during the render, because the camera is put back
    // afterwards.
    if (c.owner().name().rfind("MirrorCamera_", 0) == 0) eyes.push_back(c.transform().position());
  });
  Step();
  ASSERT_TRUE(mirror.reflectCameraObj);
  // One reflection camera serves both source cameras in turn, so its count is 2 after a single
  // frame.
  EXPECT_EQ(mirror.reflectCameraObj->renderNowCount(), 2);
  ASSERT_EQ(eyes.size(), 2u);
  EXPECT_NEAR(eyes[0].x, 1, 1e-5);
  // The eye at y = 2 lands at -1.86 and not at -2, which puts the reflecting plane 0.07 above the
  // surface: 2 × 0.07 - 2.
  EXPECT_NEAR(eyes[0].y, -1.86f, 1e-5);
  EXPECT_NEAR(eyes[0].z, 3, 1e-5);
  // Put back at the last source's position.
  EXPECT_LT((mirror.reflectCameraObj->transform().position() - Vector3(0, 5, -5)).magnitude(), 1e-4f);
  // Bit 4 is cleared, so objects on that layer are left out of the reflection.
  EXPECT_EQ(mirror.reflectCameraObj->cullingMask, ~(1 << 4));
  // A mirrored view reverses the winding of triangles, so culling is inverted for the reflection.
  // Left switched on, it would turn the faces in the renders that follow.
  EXPECT_FALSE(RenderState::Current().invertCulling);

  auto mat = mirror.owner().GetComponent<engine::Renderer>()->sharedMaterial();
  EXPECT_EQ(mat->GetTexture("_ReflectionTex"), mirror.reflectionTexture);
  EXPECT_EQ(mat->GetFloat("_ReflectionStrength"), 1);
  EXPECT_EQ(mirror.reflectionTexture->width(), 512);
  EXPECT_EQ(mirror.reflectionTexture->depth(), 16);
  EXPECT_TRUE(mirror.reflectionTexture->isPowerOfTwo);

  // mainCamera set: every render reflects that camera.
  mirror.mainCamera = engine::Ref<Camera>(&a);
  // The listener is still registered and appends to the same vector, so the first frame's eyes are
  // cleared before counting again.
  eyes.clear();
  Step();
  ASSERT_EQ(eyes.size(), 2u);
  // The second render is for camera b, whose own eye at y = 5 would give -4.86. Getting -1.86
  // shows that a was reflected instead.
  EXPECT_NEAR(eyes[1].y, -1.86f, 1e-5);
}

TEST_F(MirrorTest, AMirrorInsideAnotherMirrorsRenderStaysStill) {
  // Two mirrors and one camera make a nested render possible: the first mirror's camera could see
  // the second and set off its reflection, and so on back.
  auto& first = MakeMirror("first", {0, 0, 0});
  auto& second = MakeMirror("second", {1, 0, 0});
  MakeCamera("cam", {0, 5, -5}, {0, 0, 0});
  Step();
  ASSERT_TRUE(first.reflectCameraObj && second.reflectCameraObj);
  // Each renders once for the main camera; neither renders inside the other's render.
  EXPECT_EQ(first.reflectCameraObj->renderNowCount(), 1);
  EXPECT_EQ(second.reflectCameraObj->renderNowCount(), 1);
  // The flag that blocks nesting has to be down again after the frame, or no mirror would render
  // in the next one.
  EXPECT_FALSE(MirrorReflection::RenderingMirror());
}

TEST_F(MirrorTest, BumpBlurSizeAndDisable) {
  auto& mirror = MakeMirror("water", {0, 0, 0});
  MakeCamera("cam", {0, 5, -5}, {0, 0, 0});
  mirror.bumpTex = engine::Texture2D::Create("ripples", 4, 4);
  mirror.blurShader = engine::Shaders::Add("Hidden/MirrorBlur");
  // An iteration is two blits, pass 0 and then pass 1, so two iterations give the four that are
  // counted below.
  mirror.iterationNum = 2;
  Step();
  auto mat = mirror.owner().GetComponent<engine::Renderer>()->sharedMaterial();
  EXPECT_TRUE(mat->IsKeywordEnabled("BUMP_REFLECTION"));
  EXPECT_EQ(mat->GetFloat("_BumpStrength"), 0.5f);
  const auto& blits = RenderState::Current().blits();
  ASSERT_EQ(blits.size(), 4u);
  std::vector<int> passes;
  for (const auto& b : blits) passes.push_back(b.pass);
  EXPECT_EQ(passes, (std::vector<int>{0, 1, 0, 1}));
  // The second pass of an iteration ends in the reflection texture itself, so the material needs
  // no new texture after blurring. The temporary one used between the passes is handed back.
  EXPECT_EQ(blits[1].destination, mirror.reflectionTexture->name());
  EXPECT_EQ(RenderState::Current().textureCounts().temporaryOnLoan, 0);

  // Taking the bump texture away must also switch the keyword off, since the material outlives the
  // change.
  mirror.bumpTex.reset();
  mirror.renderTextureSize = 256;
  // This handle keeps the object reachable, so alive() can show that the mirror really destroyed
  // the texture when the size changed and didn't merely drop its pointer.
  auto old = mirror.reflectionTexture;
  Step();
  EXPECT_FALSE(mat->IsKeywordEnabled("BUMP_REFLECTION"));
  EXPECT_FALSE(old->alive());
  EXPECT_EQ(mirror.reflectionTexture->width(), 256);
  // One texture in existence after the resize means that the old one was released before or as the
  // new one came.
  EXPECT_EQ(RenderState::Current().textureCounts().created, 1);

  // Disabling gives up both the texture and the reflection camera; the mirror holds neither while
  // it is off.
  mirror.SetEnabled(false);
  EXPECT_FALSE(mirror.reflectionTexture);
  EXPECT_FALSE(mirror.reflectCameraObj);
  EXPECT_EQ(RenderState::Current().textureCounts().created, 0);
}

// ---- planar shadow, fog hole, lightmaps ----

TEST_F(RenderExtrasTest, PlanarShadowFeedsOnlyRenderersWithThePass) {
  auto shadowed = engine::Shaders::Add("Pellon/PlanarShadow");
  // The pass name decides which renderers are fed: body's shader lists "PlanarShadow" and cape's
  // doesn't.
  shadowed->SetPasses({"ForwardBase", "PlanarShadow"});
  auto plain = engine::Shaders::Add("Mobile/Diffuse");
  auto& root = SceneObject::Create("hero");
  root.transform().SetPosition({0, 3, 0});
  // The return type is spelled out because a lambda would otherwise deduce a plain Renderer and
  // return a copy in place of the reference.
  auto add = [&](const char* name, std::shared_ptr<engine::Shader> shader) -> engine::Renderer& {
    auto& o = SceneObject::Create(name);
    o.transform().SetParent(&root.transform(), false);
    auto& r = o.AddComponent<engine::Renderer>();
    r.SetSharedMaterial(std::make_shared<engine::Material>(shader));
    return r;
  };
  auto& body = add("body", shadowed);
  auto& cape = add("cape", plain);
  // Added after body and cape are in place, so that both are there when the component gathers its
  // renderers.
  auto& ps = root.AddComponent<PlanarShader>();
  Step();
  ASSERT_EQ(ps.renderers.size(), 1u);
  engine::MaterialPropertyBlock b;
  body.GetPropertyBlock(b);
  // The ground height is the root's y, 3, and it is written again when the root moves, as the 5
  // below shows.
  EXPECT_EQ(b.GetFloat(engine::ShaderIds::Of("_GroundY")), 3);
  // Counting writes is stricter than reading a value: cape must not get a property block at all.
  EXPECT_EQ(cape.propertyBlockWrites(), 0u);
  root.transform().SetPosition({0, 5, 0});
  Step();
  body.GetPropertyBlock(b);
  EXPECT_EQ(b.GetFloat(engine::ShaderIds::Of("_GroundY")), 5);

  // Without any shadow pass it writes nothing and stays on; a lost renderer stops it.
  auto& other = SceneObject::Create("tree");
  auto& leaves = other.AddComponent<engine::Renderer>();
  leaves.SetSharedMaterial(std::make_shared<engine::Material>(plain));
  auto& idle = other.AddComponent<PlanarShader>();
  Step(2);
  EXPECT_TRUE(idle.enabled());
  EXPECT_EQ(leaves.propertyBlockWrites(), 0u);
  // Destroyed at once, so the next frame meets a renderer that is gone. The component logs the
  // error with the object's name and switches itself off.
  engine::DestroyNow(body.owner());
  Step();
  EXPECT_TRUE(console().Has(Channel::Error, "未正确设置平面阴影，请检查hero"));
  EXPECT_FALSE(ps.enabled());
}

TEST_F(RenderExtrasTest, FogHoleClampsNegativeSizes) {
  auto& o = SceneObject::Create("fog");
  auto& r = o.AddComponent<engine::Renderer>();
  auto& fog = o.AddComponent<Tolvane::FogWithHole>();
  fog.renderders = {engine::Ref<engine::Renderer>(&r)};
  fog.holeXZ = {4, 7};
  fog.innerRadius = -2;
  fog.fadeLength = 3;
  fog.Apply();
  engine::MaterialPropertyBlock b;
  r.GetPropertyBlock(b);
  // The radius is raised from -2 to 0 before use, so the last value matches (0 + 3)², which is 9;
  // with -2 kept, the same sum would give 1.
  EXPECT_EQ(b.GetVector(Tolvane::FogWithHole::HoleParamsId()), engine::Vector4(4, 7, 0, 9));
  // The corrected radius is written back to the field, not just used for the shader.
  EXPECT_EQ(fog.innerRadius, 0);
}

TEST_F(RenderExtrasTest, CustomLightmapAppendsOnceAndRevertsOnDestroy) {
  auto& rs = RenderState::Current();
  // Three lightmaps are already in the scene, so local numbers are shifted by 3 when the component
  // appends its own.
  rs.lightmaps.resize(3);
  auto& o = SceneObject::Create("island");
  auto& r = o.AddComponent<engine::Renderer>();
  auto& stray = o.AddComponent<engine::Renderer>();
  auto& lm = o.AddComponent<CustomLightmap>();
  auto tex = engine::Texture2D::Create("island_lm", 4, 4);
  // The empty first record still takes a place: local index 1 becomes 3 + 1 = 4, and the list
  // grows to 5.
  lm.lightmaps = {{}, {tex, nullptr, nullptr}};
  lm.rendererInfos = {{engine::Ref<engine::Renderer>(&r), 1, {0.5f, 0.5f, 0, 0.5f}},
                      {engine::Ref<engine::Renderer>(&stray), 7, {}}};
  Step();
  ASSERT_EQ(rs.lightmaps.size(), 5u);
  EXPECT_EQ(rs.lightmaps[4].lightmapColor, tex);
  EXPECT_EQ(rs.lightmapsMode, engine::LightmapsMode::NonDirectional);
  EXPECT_EQ(r.lightmapIndex, 4);
  EXPECT_EQ(r.lightmapScaleOffset, engine::Vector4(0.5f, 0.5f, 0, 0.5f));
  // Local index 7 lies beyond the two records, so this renderer is reported and left at -1 while
  // the other one is still applied.
  EXPECT_EQ(stray.lightmapIndex, -1);
  EXPECT_TRUE(console().Has(Channel::Error, "rendererInfos[1].lightmapIndex 7"));
  lm.ApplyLightmap();  // a second apply does not append again
  EXPECT_EQ(rs.lightmaps.size(), 5u);
  EXPECT_EQ(r.lightmapIndex, 4);
  // Destroying takes off the two appended records and returns the renderer to no lightmap, with
  // scale 1 and offset 0.
  engine::DestroyNow(lm);
  EXPECT_EQ(rs.lightmaps.size(), 3u);
  EXPECT_EQ(r.lightmapIndex, -1);
  EXPECT_EQ(r.lightmapScaleOffset, engine::Vector4(1, 1, 0, 0));
}

TEST_F(RenderExtrasTest, LightmapRecorderAnswersTheLaterRecordOfAName) {
  auto& rec = SceneObject::Create("rec").AddComponent<LightmapRecorder>();
  // Asking before there are records gives null, the same as for a name that isn't found.
  EXPECT_EQ(rec.GetParam("day"), nullptr);
  rec.infos = {{"day", 1, {1, 1, 0, 0}}, {"night", 2, {}}, {"day", 3, {0.5f, 0.5f, 0, 0}}};
  ASSERT_NE(rec.GetParam("day"), nullptr);
  // "day" is recorded twice, with 1 and then 3; the later one wins.
  EXPECT_EQ(rec.GetParam("day")->index, 3);
  EXPECT_EQ(rec.GetParam("dusk"), nullptr);
}

// ---- overlay quads and test meshes ----

TEST_F(RenderExtrasTest, PolylineAndRectangleTests) {
  using V = engine::Vector2;
  // The point counts as on the line when a segment touches a square around it. A single vertex
  // makes no segment, so the first case is false.
  struct Case {
    V point;
    std::vector<V> line;
    // Half the square's side: for (5, 0.4) and 0.5 the square spans y from -0.1 to 0.9 and so
    // takes in a line at y = 0, while (5, 2) starts at 1.5 and misses it.
    float accuracy;
    bool want;
  } const cases[] = {
      {{5, 0.4f}, {{0, 0}}, 0.5f, false},
      {{5, 0.4f}, {{0, 0}, {10, 0}}, 0.5f, true},
      {{5, 2}, {{0, 0}, {10, 0}}, 0.5f, false},
      {{3.2f, 0}, {{3, -1}, {3, 1}}, 0.5f, true},   // crosses the square's bottom edge
      {{0, 0}, {{-5, 5}, {5, -5}}, 0.1f, true},     // diagonal through the centre
      {{0, 0}, {{20, 20}, {30, 20}, {30, 0.05f}}, 0.1f, false},
      {{0, 0}, {{20, 20}, {0.05f, 20}, {0.05f, -20}}, 0.1f, true},  // the last leg crosses
  };
  for (const Case& c : cases)
    EXPECT_EQ(TerrainMapVisionLayer::PointInLine(c.point, c.line, c.accuracy), c.want)
        << c.point.x << "," << c.point.y << " with " << c.line.size() << " points";
  // A horizontal segment on an edge line meets it; above or below it does not.
  EXPECT_TRUE(TerrainMapVisionLayer::LineIntersectRect({{-5, 1}, {0.5f, 1}}, engine::Rect(0, 0, 1, 1)));
  EXPECT_FALSE(TerrainMapVisionLayer::LineIntersectRect({{-5, 1.5f}, {5, 1.5f}}, engine::Rect(0, 0, 1, 1)));
}

TEST_F(RenderExtrasTest, VisionQuadLineAndColouredSquare) {
  auto& o = SceneObject::Create("vision");
  auto& vision = o.AddComponent<TerrainMapVisionLayer>();
  vision.SetGridPos(1, 2, 3, 4);
  // A grid unit is 6 wide, so 1, 2, 3, 4 become 6, 12, 18, 24.
  EXPECT_EQ((std::vector<int32_t>{vision.r_farX, vision.r_farY, vision.r_nearX, vision.r_nearY}),
            (std::vector<int32_t>{6, 12, 18, 24}));
  auto mesh = o.GetComponent<engine::MeshFilter>()->mesh();
  // The corners start at far x and near y and go round the rectangle, which the two triangles 0,
  // 1, 2 and 2, 3, 0 then split along one diagonal.
  EXPECT_EQ(mesh->vertices, (std::vector<Vector3>{{6, 24, 0}, {18, 24, 0}, {18, 12, 0}, {6, 12, 0}}));
  EXPECT_EQ(mesh->subMeshes()[0], (std::vector<int32_t>{0, 1, 2, 2, 3, 0}));
  EXPECT_EQ(mesh->colors[0], engine::Color(0, 1, 0, 1));
  vision.SetGridPos(INT32_MAX, 0, 0, 0);  // saturates instead of overflowing
  EXPECT_EQ(vision.r_farX, INT32_MAX);
  vision.drawLine(0, 0, 1, 1);
  // The test adds no LineRenderer of its own, so it has to be there by the time drawLine returns.
  auto* line = o.GetComponent<engine::LineRenderer>();
  ASSERT_NE(line, nullptr);
  // Here 0 lands at 6 and 1 at 12, one unit further than SetGridPos puts the same numbers. The
  // line lies in the x-z plane at height 2, whereas the quad lies in x-y.
  EXPECT_EQ(line->positions(), (std::vector<Vector3>{{6, 2, 6}, {12, 2, 12}}));

  auto& sq = SceneObject::Create("square");
  sq.AddComponent<engine::MeshFilter>();
  auto& r = sq.AddComponent<engine::MeshRenderer>();
  auto& tri = sq.AddComponent<TerrainMapMeshTriangles>();
  // Asked before a material is set, the queue is -1; afterwards it is that of the material's
  // shader.
  EXPECT_EQ(tri.GetRenderQueue(), -1);
  r.SetSharedMaterial(std::make_shared<engine::Material>(engine::Shaders::Add("Overlay", 3100)));
  EXPECT_EQ(tri.GetRenderQueue(), 3100);
  tri.ChangeColor(1, 0, 0, 0.5f);
  auto quad = sq.GetComponent<engine::MeshFilter>()->mesh();
  EXPECT_EQ(quad->vertices, (std::vector<Vector3>{{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}}));
  // The colour is stored per vertex, so all four have to carry it, alpha included.
  EXPECT_EQ(quad->colors, std::vector<engine::Color>(4, engine::Color(1, 0, 0, 0.5f)));
  EXPECT_TRUE(quad->dynamic());
}

TEST_F(RenderExtrasTest, TestMeshKeys) {
  auto& radar = SceneObject::Create("radar");
  radar.AddComponent<engine::MeshFilter>();
  auto& chart = radar.AddComponent<PropertyMesh>();
  auto& o = SceneObject::Create("harness");
  // This object starts without a mesh filter or renderer, which shows that the T key adds both.
  auto& harness = o.AddComponent<TestMesh>();
  harness.m_Mesh = engine::Ref<PropertyMesh>(&chart);
  // A frame runs before the key goes down, so the press isn't met on the component's first frame.
  Step();
  world().input().FeedKey(engine::KeyCode::M, true);
  Step();
  EXPECT_EQ(chart.propsCnt, 6);
  // M is released before T goes down, so the next frame sees T alone.
  world().input().FeedKey(engine::KeyCode::M, false);
  world().input().FeedKey(engine::KeyCode::T, true);
  Step();
  auto tri = o.GetComponent<engine::MeshFilter>()->mesh();
  ASSERT_TRUE(tri);
  EXPECT_EQ(tri->vertices, (std::vector<Vector3>{{0, 0, 0}, {0, 1, 0}, {1, 1, 0}}));
  EXPECT_NE(o.GetComponent<engine::MeshRenderer>(), nullptr);
}

}  // namespace
