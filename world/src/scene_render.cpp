/*
 * Renders planar mirrors, feeds a ground height to planar shadow materials, and swaps baked
 * lightmaps in and out. A mirror works when its renderer is about to be drawn: OnAboutToDraw picks
 * the source camera, and Reflect makes the camera and texture, renders the mirrored view, blurs it
 * if asked, and sets it on the materials. PlanarShader writes each frame to the renderers that
 * FindRenderders gathered. CustomLightmap changes the shared render state, so it records the
 * earlier lightmaps and renderer values for RevertLightmap to put back.
 */
#include "world/scene_render.h"

#include <string>

#include "core/world_owned.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/plane.h"
#include "engine/math/quaternion.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/world.h"

namespace {

// One mirror renders at a time in a world, so mirrors do not render each other.
struct MirrorState {
  bool rendering = false;
};

engine::Console& Console() { return engine::World::Current().console(); }

}  // namespace

// ---- MirrorReflection ----

bool MirrorReflection::RenderingMirror() {
  // No state yet counts as no mirror rendering.
  auto* s = Tolvane::FindCurrentOrWorld<MirrorState>();
  return s && s->rendering;
}

void MirrorReflection::Describe(engine::TypeBuilder<MirrorReflection>& t) {
  t.Field("mainCamera", &MirrorReflection::mainCamera)
      .Field("reflectionStrength", &MirrorReflection::reflectionStrength)
      .Field("reflectionTintColor", &MirrorReflection::reflectionTintColor)
      .Field("renderTextureSize", &MirrorReflection::renderTextureSize)
      .Field("reflectLayers", &MirrorReflection::reflectLayers)
      .Field("bumpStrength", &MirrorReflection::bumpStrength)
      .Field("iterationNum", &MirrorReflection::iterationNum)
      .Field("interpolation", &MirrorReflection::interpolation);
}

void MirrorReflection::OnAboutToDraw(engine::Camera& camera) {
  if (!enabled()) return;
  auto* renderer = owner().GetComponent<engine::Renderer>();
  if (!renderer || !renderer->enabled()) return;
  // Without a main camera set, the mirror follows whichever camera is drawing it.
  engine::Camera* source = mainCamera.get() ? mainCamera.get() : &camera;
  if (!source || !source->alive()) return;
  MirrorState& state = *Tolvane::TryCurrentOrWorld<MirrorState>();
  // RenderNow in Reflect can bring a mirror back into this method. The flag ends that call here,
  // which would otherwise recurse.
  if (state.rendering) return;
  state.rendering = true;
  // The destructor lowers the flag however Reflect ends, including its early return; a flag left
  // up would stop the mirrors of this world from rendering again.
  struct Clear {
    MirrorState& s;
    ~Clear() { s.rendering = false; }
  } clear{state};
  Reflect(*source);
}

void MirrorReflection::MakeObjects() {
  const std::string id = std::to_string(instanceId());
  if (!reflectCameraObj) {
    auto& o = engine::SceneObject::Create("MirrorCamera_" + id);
    auto& cam = o.AddComponent<engine::Camera>();
    o.AddComponent<engine::Skybox>();
    cam.SetEnabled(false);  // renders only on request
    o.transform().SetPositionAndRotation(transform().position(), transform().rotation());
    o.transform().SetParent(&transform(), true);
    reflectCameraObj = engine::Ref<engine::Camera>(&cam);
  }
  // The texture is made again only when it is missing or the wanted size has changed, so calling
  // this for each draw is cheap.
  if (!reflectionTexture || renderTextureSize != oldReflectionTextureSize) {
    if (reflectionTexture && reflectionTexture->alive()) engine::DestroyNow(*reflectionTexture);
    reflectionTexture = engine::RenderTexture::Create("MirrorRenderTexture_" + id, renderTextureSize, renderTextureSize, 16);
    reflectionTexture->filterMode = engine::FilterMode::Bilinear;
    reflectionTexture->antiAliasing = 1;
    reflectionTexture->useMipMap = false;
    reflectionTexture->autoGenerateMips = false;
    reflectionTexture->isPowerOfTwo = true;
    reflectionTexture->wrapMode = engine::TextureWrapMode::Clamp;
    reflectionTexture->hideAndDontSave = true;
    oldReflectionTextureSize = renderTextureSize;
  }
}

void MirrorReflection::Reflect(engine::Camera& source) {
  MakeObjects();
  // MakeObjects has just made sure that this reference is set.
  engine::Camera& refl = *reflectCameraObj;

  refl.clearMode = source.clearMode;
  refl.backgroundColor = source.backgroundColor;
  if (auto* sky = refl.owner().GetComponent<engine::Skybox>()) {
    auto* srcSky = source.owner().GetComponent<engine::Skybox>();
    // The sky is copied only if the source clears to a skybox and has its own material for it;
    // otherwise the mirror camera's skybox is turned off.
    if (source.clearMode == engine::ClearMode::Skybox && srcSky && srcSky->material) {
      sky->SetEnabled(true);
      sky->material = srcSky->material;
    } else {
      sky->SetEnabled(false);
    }
  }
  refl.orthographic = source.orthographic;
  refl.orthographicSize = source.orthographicSize;

  const engine::Vector3 pos = transform().position();
  const engine::Vector3 normal = transform().forward();
  // The plane is moved along the normal by clipPlaneOffset. A mirror at height 2 facing straight
  // up with an offset of 0.1 gives d = -2.1, so a camera at height 5 is mirrored to 2 * 2.1 - 5 =
  // -0.8.
  const float d = -engine::Vector3::Dot(normal, pos) - clipPlaneOffset;
  engine::Plane plane;
  plane.normal = normal;
  plane.distance = d;
  const engine::Matrix4x4 reflection = engine::Matrix4x4::Reflection(plane);
  const engine::Vector3 sourcePos = source.transform().position();
  const engine::Vector3 eye = reflection.MultiplyPoint3x4(sourcePos);
  // World points are mirrored first and then seen through the source camera's view.
  refl.SetWorldToCameraMatrix(source.worldToCameraMatrix() * reflection);

  // The clip plane in the reflection camera's space, so nothing behind the mirror is drawn.
  const engine::Matrix4x4 w2c = refl.worldToCameraMatrix();
  const engine::Vector3 cpos = w2c.MultiplyPoint3x4(pos + normal * clipPlaneOffset);
  const engine::Vector3 cnormal = w2c.MultiplyVector(normal).normalized();
  // The last term makes the plane pass through cpos: for cpos (0, 0, -3) and cnormal (0, 0, -1) it
  // is -3, and -1 * -3 - 3 = 0.
  const engine::Vector4 clip(cnormal.x, cnormal.y, cnormal.z, -engine::Vector3::Dot(cpos, cnormal));
  refl.SetProjectionMatrix(engine::Matrix4x4::ObliqueNearPlane(source.projectionMatrix(), clip));

  // Bit 4, value 16, is removed whatever reflectLayers holds: a mask of 31 becomes 15.
  refl.cullingMask = reflectLayers & ~(1 << 4);
  refl.targetTexture = reflectionTexture;

  engine::RenderState& rs = engine::RenderState::Current();
  // Mirroring reverses the winding of triangles, so without this the front faces would be culled.
  // It is global state and has to be reset after the render.
  rs.invertCulling = true;
  refl.transform().SetPosition(eye);
  const engine::Vector3 euler = source.transform().eulerAngles();
  refl.transform().SetEulerAngles({0, euler.y, euler.z});
  refl.RenderNow();
  // Code run during the render may have destroyed the camera, hence the check.
  if (refl.alive()) refl.transform().SetPosition(sourcePos);
  rs.invertCulling = false;

  if (iterationNum > 0 && blurShader && reflectionTexture && reflectionTexture->alive()) {
    if (!blurMaterial_ || blurMaterial_->shader() != blurShader)
      blurMaterial_ = std::make_shared<engine::Material>(blurShader, "MirrorBlur");
    auto tmp = engine::RenderTexture::GetTemporary(reflectionTexture->width(), reflectionTexture->height(), 0,
                                                   reflectionTexture->format());
    for (int i = 0; i < iterationNum; ++i) {
      // The radius grows by the same step each round: interpolation 1.5 gives 1.5, 3 and 4.5 over
      // three rounds. Pass 0 writes to the temporary texture and pass 1 writes back, so the result
      // ends in reflectionTexture.
      blurMaterial_->SetFloat("_Radius", interpolation + interpolation * static_cast<float>(i));
      engine::Graphics::Blit(reflectionTexture.get(), tmp.get(), blurMaterial_.get(), 0);
      engine::Graphics::Blit(tmp.get(), reflectionTexture.get(), blurMaterial_.get(), 1);
    }
    engine::RenderTexture::ReleaseTemporary(tmp);
  }

  auto* renderer = owner().GetComponent<engine::Renderer>();
  if (!renderer) return;
  for (const auto& m : renderer->materials()) {
    if (!m) continue;
    if (bumpTex) {
      m->EnableKeyword("BUMP_REFLECTION");
      m->SetTexture("_BumpTex", bumpTex);
      m->SetFloat("_BumpStrength", bumpStrength);
    } else {
      m->DisableKeyword("BUMP_REFLECTION");
    }
    m->SetTexture("_ReflectionTex", reflectionTexture);
    m->SetFloat("_ReflectionStrength", reflectionStrength);
    m->SetColor("_ReflectionTintColor", reflectionTintColor);
  }
}

void MirrorReflection::OnDisabled() {
  // MakeObjects creates the camera before the texture, so a missing texture normally means there
  // is nothing to free.
  if (!reflectionTexture) return;
  if (reflectionTexture->alive()) engine::DestroyNow(*reflectionTexture);
  reflectionTexture.reset();
  if (engine::Camera* cam = reflectCameraObj.get()) engine::DestroyNow(cam->owner());
  reflectCameraObj = {};
  // With the references cleared, the next draw after enabling builds the camera and texture
  // afresh.
  oldReflectionTextureSize = 0;
}

// ---- PlanarShader ----

void PlanarShader::OnCreated() {
  m_ShaderIdGroundY = engine::ShaderIds::Of("_GroundY");
  m_Transform = engine::Ref<engine::Transform>(&transform());
}

// Has to run again when renderers or their materials change, because OnStep only walks the list
// gathered here. One material with the pass is enough for a renderer to be taken.
void PlanarShader::FindRenderders() {
  renderers.clear();
  for (engine::Renderer* r : owner().GetComponentsBelow<engine::Renderer>(false)) {
    bool shadow = false;
    for (const auto& m : r->sharedMaterials()) shadow = shadow || (m && m->FindPass("PlanarShadow") >= 0);
    if (shadow) renderers.emplace_back(r);
  }
  m_block.Clear();
}

void PlanarShader::OnStep() {
  const float groundY = transform().position().y;
  for (const auto& ref : renderers) {
    engine::Renderer* r = ref.get();
    if (!r) {
      // A renderer destroyed since the list was built is reported and the component turns itself
      // off, though the remaining renderers still get their value in this step.
      Console().Write(engine::Channel::Error, "未正确设置平面阴影，请检查" + owner().name());
      SetEnabled(false);
      continue;
    }
    // The block is read first so that other properties already set on the renderer survive the
    // write.
    r->GetPropertyBlock(m_block);
    m_block.SetFloat(m_ShaderIdGroundY, groundY);
    r->SetPropertyBlock(m_block);
  }
}

// ---- CustomLightmap ----

void CustomLightmap::ApplyLightmap() {
  if (lightmaps.empty() || rendererInfos.empty()) return;
  engine::RenderState& rs = engine::RenderState::Current();
  rs.lightmapsMode = engine::LightmapsMode::NonDirectional;
  // A second apply starts again from the list found by the first, so it does not append twice.
  if (!m_OriginLightmaps) m_OriginLightmaps = rs.lightmaps;
  std::vector<engine::LightmapData> list = *m_OriginLightmaps;
  // The new lightmaps go after the original ones, so local indices shift by n: with 3 original
  // maps, lightmapIndex 1 becomes 4.
  const int n = static_cast<int>(list.size());
  for (const auto& l : lightmaps) list.push_back(l.ToData());
  rs.lightmaps = std::move(list);
  for (size_t i = 0; i < rendererInfos.size(); ++i) {
    const RendererInfo& info = rendererInfos[i];
    engine::Renderer* r = info.renderer.get();
    if (!r) continue;
    if (info.lightmapIndex < 0 || static_cast<size_t>(info.lightmapIndex) >= lightmaps.size()) {
      Console().Write(engine::Channel::Error, "CustomLightmap " + owner().name() + ": rendererInfos[" +
                                                  std::to_string(i) + "].lightmapIndex " +
                                                  std::to_string(info.lightmapIndex) + " is not one of its " +
                                                  std::to_string(lightmaps.size()) + " lightmaps; the renderer is left");
      continue;
    }
    bool known = false;
    for (const auto& p : previous_) known = known || p.renderer.get() == r;
    // Only the first values seen are stored. On a second apply the renderer already holds values
    // set here, and recording those would spoil the revert.
    if (!known) previous_.push_back({info.renderer, r->lightmapIndex, r->lightmapScaleOffset});
    r->lightmapIndex = n + info.lightmapIndex;
    r->lightmapScaleOffset = info.lightmapScaleOffset;
  }
}

void CustomLightmap::RevertLightmap() {
  if (!m_OriginLightmaps) return;
  // The world may already be gone, in which case only the renderers are put back.
  if (engine::World* w = engine::World::TryCurrent()) engine::RenderState::Of(*w).lightmaps = std::move(*m_OriginLightmaps);
  m_OriginLightmaps.reset();
  // Renderers would otherwise point past the shorter list.
  for (const auto& p : previous_)
    if (engine::Renderer* r = p.renderer.get()) {
      r->lightmapIndex = p.index;
      r->lightmapScaleOffset = p.scaleOffset;
    }
  previous_.clear();
}

// ---- LightmapRecorder ----

const LightmapRecorder::LightmapInfo* LightmapRecorder::GetParam(const std::string& name) const {
  // The search runs from the back, so the last entry wins when a name occurs twice. The pointer
  // leads into infos and holds only until that list changes.
  for (auto it = infos.rbegin(); it != infos.rend(); ++it)
    if (it->name == name) return &*it;
  return nullptr;
}
