#pragma once
// Scene components that feed the renderers: the planar mirror, the planar shadow's ground
// height and the lightmap records. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/component.h"
#include "engine/math/color.h"
#include "engine/math/vector4.h"
#include "engine/ref.h"
#include "engine/render.h"
#include "engine/render_phase.h"
#include "engine/render_texture.h"
#include "engine/texture.h"

// Renders the scene mirrored in its surface's plane into a square texture, once each time a
// camera is about to draw the surface, and hands it to the surface's materials.
class MirrorReflection : public engine::Component {
  ENGINE_COMPONENT(MirrorReflection, "MirrorReflection", engine::Component)

 public:
  MirrorReflection() = default;

  // How far the clip plane is pushed along the normal.
  static constexpr float clipPlaneOffset = 0.07f;

  engine::Ref<engine::Camera> reflectCameraObj;
  std::shared_ptr<engine::RenderTexture> reflectionTexture;
  int32_t oldReflectionTextureSize = 0;
  engine::Ref<engine::Camera> mainCamera;
  float reflectionStrength = 1;
  engine::Color reflectionTintColor = engine::Color::white;
  int32_t renderTextureSize = 512;
  int32_t reflectLayers = -1;
  std::shared_ptr<engine::Texture2D> bumpTex;
  float bumpStrength = 0.5f;
  std::shared_ptr<engine::Shader> blurShader;
  int32_t iterationNum = 0;
  float interpolation = 0.5f;

  // Whether a mirror of this world is rendering its reflection now.
  static bool RenderingMirror();

  static void Describe(engine::TypeBuilder<MirrorReflection>& t);

 protected:
  void OnAboutToDraw(engine::Camera& camera) override;
  void OnDisabled() override;

 private:
  void MakeObjects();
  void Reflect(engine::Camera& source);
  std::shared_ptr<engine::Material> blurMaterial_;
};

// Feeds its object's height ("_GroundY") to the child renderers with a "PlanarShadow" pass.
class PlanarShader : public engine::Component {
  ENGINE_COMPONENT(PlanarShader, "PlanarShader", engine::Component)

 public:
  PlanarShader() = default;

  std::vector<engine::Ref<engine::Renderer>> renderers;
  engine::MaterialPropertyBlock m_block;
  int32_t m_ShaderIdGroundY = 0;
  engine::Ref<engine::Transform> m_Transform;

  // The renderers of its object and its active descendants that have the shadow pass.
  void FindRenderders();

 protected:
  void OnCreated() override;
  void OnStarted() override { FindRenderders(); }
  void OnStep() override;
};

// Appends its own lightmaps to the scene's list before its first frame and points its
// renderers at them; puts the scene's list and the renderers back when destroyed.
class CustomLightmap : public engine::Component {
  ENGINE_COMPONENT(CustomLightmap, "CustomLightmap", engine::Component)

 public:
  struct LightmapInfo {
    std::shared_ptr<engine::Texture2D> lightmapColor;
    std::shared_ptr<engine::Texture2D> lightmapDir;
    std::shared_ptr<engine::Texture2D> shadowMask;
    engine::LightmapData ToData() const { return {lightmapColor, lightmapDir, shadowMask}; }
    static LightmapInfo FromData(const engine::LightmapData& d) { return {d.lightmapColor, d.lightmapDir, d.shadowMask}; }
  };
  struct RendererInfo {
    engine::Ref<engine::Renderer> renderer;
    int32_t lightmapIndex = 0;  // into `lightmaps`
    engine::Vector4 lightmapScaleOffset{1, 1, 0, 0};
  };

  CustomLightmap() = default;

  std::vector<LightmapInfo> lightmaps;
  std::vector<RendererInfo> rendererInfos;
  // The scene's list before the first apply; none until then and after a revert.
  std::optional<std::vector<engine::LightmapData>> m_OriginLightmaps;

  void ApplyLightmap();
  void RevertLightmap();

 protected:
  void OnStarted() override { ApplyLightmap(); }
  void OnDestroyed() override { RevertLightmap(); }

 private:
  struct Previous {
    engine::Ref<engine::Renderer> renderer;
    int32_t index;
    engine::Vector4 scaleOffset;
  };
  std::vector<Previous> previous_;
};

// Named lightmap placements the scripts read.
class LightmapRecorder : public engine::Component {
  ENGINE_COMPONENT(LightmapRecorder, "LightmapRecorder", engine::Component)

 public:
  struct LightmapInfo {
    std::string name;
    int32_t index = 0;
    engine::Vector4 scaleOffset{1, 1, 0, 0};
  };

  LightmapRecorder() = default;

  std::vector<LightmapInfo> infos;
  std::vector<engine::Ref<engine::Renderer>> renders;

  // The last record of that name; null when there is none.
  const LightmapInfo* GetParam(const std::string& name) const;
};
