#pragma once
// Global height fog: computes the fog colours, height-fog and in-scattering parameters from
// its fields and publishes them as the "QV_*" shader globals, keeps the camera-height term and
// the 512-texel density lookup (Alpha8) current every frame, and counts itself as a fog user
// while enabled (the first user turns "QV_ENABLE_FOG" on). Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/component.h"
#include "engine/math/color.h"
#include "engine/math/curve.h"
#include "engine/math/vector4.h"
#include "engine/ref.h"

namespace engine {
class Camera;
class Texture2D;
class Transform;
}  // namespace engine

namespace Tolvane {

class QVFog : public engine::Component {
  ENGINE_COMPONENT(QVFog, "Tolvane.QVFog", engine::Component)

 public:
  static constexpr int CurveLutRange = 512;
  QVFog();

  engine::Color FogColor0{0, 0, 1, 1};
  engine::Color FogColor1{1, 0.9215686f, 0.0156863f, 1};
  float FogDensity = 6;
  float FogStartDist = 0;
  float FogHeight = -1;
  float FogHeightFalloff = 0.5f;
  float FogMaxOpacity = 1;
  float FogDensityLength = 500;
  float FogLerpStart = 50;
  bool hasDensityCurve = true;
  engine::Curve FogDensityCurve;
  bool EnableInscattering = false;
  engine::Ref<engine::Transform> InscatteringLight;
  float InscatteringStartDist = 0;
  engine::Color InscatteringColor{0, 1, 0, 1};
  float InscatteringPower = 1;

  int32_t FogColor0ID = -1, FogColor1ID = -1, FogParams0ID = -1, FogParams1ID = -1;
  int32_t InscatteringEnableID = -1, InscatteringParamID = -1, InscatteringColorID = -1;
  engine::Vector4 QV_FogParams0, QV_FogParams1, QV_InscatteringParam, QV_InscatteringColor;
  float QV_InscatteringEnable = 0;
  engine::Ref<engine::Camera> Cam;
  std::shared_ptr<engine::Texture2D> DensityLut;
  std::unique_ptr<engine::Curve> PrevDensityCurve;
  std::vector<uint8_t> DensityLutColors;  // the alpha of each texel

  void Apply();
  void UpdateFogDataPreFrame();
  void DestoryResource();
  static void Describe(engine::TypeBuilder<QVFog>& t);

 protected:
  void OnStarted() override;
  void OnStep() override { UpdateFogDataPreFrame(); }
  void OnEnabled() override;
  void OnDisabled() override;
  void OnDestroyed() override { DestoryResource(); }

 private:
  engine::Camera* FindCamera();
  engine::Vector4 Params0(float cameraHeight) const;
  bool CurveChanged() const;
};

}  // namespace Tolvane
