/*
 * Publishes fog settings as global shader values, with a fog density that depends on the camera
 * height. Apply sends the colours, distances and inscattering values, while UpdateFogDataPreFrame
 * refreshes just the height-dependent vector and the density table made from the curve. Apply must
 * come first, as in OnStarted, because it finds the camera without which the update does nothing.
 * DestoryResource lets go of the table, and enabling or disabling the component is passed on to
 * FogManager.
 */
#include "fx/qv_fog.h"

#include <cfloat>
#include <cmath>

#include "engine/camera.h"
#include "engine/render.h"
#include "engine/shader_globals.h"
#include "engine/texture.h"
#include "engine/transform.h"
#include "fx/scene_effects.h"

namespace Tolvane {

namespace {
// A slot of -1 means the id has not been looked up; the result is written back, so each name is
// resolved once per slot.
int32_t Id(int32_t& slot, const char* name) {
  if (slot == -1) slot = engine::ShaderIds::Of(name);
  return slot;
}
engine::Vector4 V(engine::Color c) { return {c.r, c.g, c.b, c.a}; }
}  // namespace

QVFog::QVFog() : FogDensityCurve(engine::Curve::Linear(0, 1, 1, 1)) {}

void QVFog::Describe(engine::TypeBuilder<QVFog>& t) {
  t.Field("FogDensity", &QVFog::FogDensity)
      .Field("FogStartDist", &QVFog::FogStartDist)
      .Field("FogHeight", &QVFog::FogHeight)
      .Field("FogHeightFalloff", &QVFog::FogHeightFalloff)
      .Field("FogMaxOpacity", &QVFog::FogMaxOpacity)
      .Field("FogDensityLength", &QVFog::FogDensityLength)
      .Field("FogLerpStart", &QVFog::FogLerpStart)
      .Field("EnableInscattering", &QVFog::EnableInscattering)
      .Method("Apply", &QVFog::Apply);
}

// Prefers the assigned camera, then one on the same object, then the main camera. The choice is
// kept in Cam; if none was found, the next call searches again.
engine::Camera* QVFog::FindCamera() {
  if (engine::Camera* c = Cam.get()) return c;
  engine::Camera* c = owner().GetComponent<engine::Camera>();
  if (!c) c = engine::Camera::Main();
  Cam = c;
  return c;
}

// Puts the density at camera height in x. With falloff 0.5, camera height 10 and fog height 4, h
// is -3, so a density of 0.08 becomes 0.08 / 8 = 0.01. The last component is the remainder of the
// opacity: a maximum of 0.9 gives 0.1.
engine::Vector4 QVFog::Params0(float cameraHeight) const {
  float h = -FogHeightFalloff * (cameraHeight - FogHeight);
  // NaN reads as no height term; the clamp keeps 2^h a finite float.
  if (std::isnan(h)) h = 0;
  h = h < -125 ? -125 : (h > 126 ? 126 : h);
  float x = FogDensity * std::exp2f(h);
  // 2^126 times a density above 4 overflows: saturate so the shaders never read infinity.
  if (std::isinf(x)) x = x > 0 ? FLT_MAX : -FLT_MAX;
  return {x, FogStartDist, FogHeightFalloff, 1 - FogMaxOpacity};
}

void QVFog::Apply() {
  engine::Camera* cam = FindCamera();
  if (!cam) return;
  Id(FogColor0ID, "QV_FogColor0");
  Id(FogColor1ID, "QV_FogColor1");
  Id(FogParams0ID, "QV_FogParams0");
  Id(FogParams1ID, "QV_FogParams1");
  Id(InscatteringEnableID, "QV_InscatteringEnable");
  Id(InscatteringParamID, "QV_InscatteringParam");
  Id(InscatteringColorID, "QV_InscatteringColor");
  QV_FogParams0 = Params0(cam->transform().position().y);
  QV_FogParams1 = {FogDensityLength, FogLerpStart, 0, 0};
  QV_InscatteringEnable = EnableInscattering ? 1.0f : 0.0f;
  engine::Vector3 dir;
  if (engine::Transform* light = InscatteringLight.get()) dir = light->forward();
  QV_InscatteringParam = {dir.x, dir.y, dir.z, InscatteringStartDist};
  // The fourth component carries the power, so the alpha of the inscattering colour does not reach
  // the shaders.
  QV_InscatteringColor = {InscatteringColor.r, InscatteringColor.g, InscatteringColor.b, InscatteringPower};
  engine::ShaderGlobals& g = engine::ShaderGlobals::Current();
  g.SetVector(FogColor0ID, V(FogColor0));
  g.SetVector(FogColor1ID, V(FogColor1));
  g.SetVector(FogParams0ID, QV_FogParams0);
  g.SetVector(FogParams1ID, QV_FogParams1);
  g.SetFloat(InscatteringEnableID, QV_InscatteringEnable);
  g.SetVector(InscatteringParamID, QV_InscatteringParam);
  g.SetVector(InscatteringColorID, QV_InscatteringColor);
}

// Without a stored copy the curve counts as changed, which forces the first build of the table.
bool QVFog::CurveChanged() const {
  if (!PrevDensityCurve) return true;
  const auto& a = FogDensityCurve.keys();
  const auto& b = PrevDensityCurve->keys();
  if (a.size() != b.size()) return true;
  // Key by key: a key moved anywhere on the curve counts, not only near the first samples.
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].time != b[i].time || a[i].value != b[i].value || a[i].inTangent != b[i].inTangent ||
        a[i].outTangent != b[i].outTangent)
      return true;
  return false;
}

void QVFog::UpdateFogDataPreFrame() {
  engine::Camera* cam = Cam.get();
  if (!cam) return;
  Id(FogParams0ID, "QV_FogParams0");
  QV_FogParams0 = Params0(cam->transform().position().y);
  engine::ShaderGlobals& g = engine::ShaderGlobals::Current();
  g.SetVector(FogParams0ID, QV_FogParams0);
  if (!DensityLut) {
    DensityLut = engine::Texture2D::Create("DensityLut", CurveLutRange, 1);
    DensityLut->format = engine::TextureFormat::Alpha8;
    DensityLut->mipChain = false;
    DensityLut->linear = true;
    DensityLut->hideAndDontSave = true;
    DensityLut->anisoLevel = 1;
    // Clamping keeps bilinear filtering from blending the first and last entries at the ends of
    // the table.
    DensityLut->wrapMode = engine::TextureWrapMode::Clamp;
    DensityLut->filterMode = engine::FilterMode::Bilinear;
  }
  if (DensityLutColors.size() != CurveLutRange) DensityLutColors.assign(CurveLutRange, 0);
  // Filling and uploading the table is skipped while the curve equals the last one built.
  if (!hasDensityCurve || !CurveChanged()) return;
  for (int i = 0; i < CurveLutRange; ++i) {
    // Dividing by the range minus one makes the last entry sample the curve at exactly 1.
    const float t = static_cast<float>(i) / static_cast<float>(CurveLutRange - 1);
    float v = FogDensityCurve.Evaluate(t);
    // Limited before the cast, since converting a float outside the range of uint8_t is undefined.
    // A value of 0.5 gives 127.5 and is stored as 127.
    v = std::isnan(v) ? 0 : (v < 0 ? 0 : (v > 1 ? 1 : v));
    const uint8_t a = static_cast<uint8_t>(std::floor(v * 255));
    DensityLutColors[static_cast<size_t>(i)] = a;
    DensityLut->SetPixel(static_cast<uint32_t>(i), 0, 0, 0, 0, a);
  }
  DensityLut->Apply();
  PrevDensityCurve = std::make_unique<engine::Curve>(FogDensityCurve.keys());
  g.SetTexture(engine::ShaderIds::Of("QV_FogDensityLUT"), DensityLut);
}

void QVFog::DestoryResource() {
  if (!DensityLut) return;
  // The published global would keep it alive: drop it there too when it is ours.
  engine::ShaderGlobals& g = engine::ShaderGlobals::Current();
  const int32_t id = engine::ShaderIds::Of("QV_FogDensityLUT");
  if (g.GetTexture(id) == DensityLut) g.SetTexture(id, nullptr);
  DensityLut.reset();
  // Dropped with the texture, so a table created later is filled even though the curve itself has
  // not changed.
  PrevDensityCurve.reset();
}

void QVFog::OnStarted() {
  Apply();
  UpdateFogDataPreFrame();
}

void QVFog::OnEnabled() { FogManager::TryEnableFog(); }
void QVFog::OnDisabled() { FogManager::TryDisableFog(); }

}  // namespace Tolvane
