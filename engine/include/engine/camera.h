#pragma once
// Cameras as data. Their renders (notices, visibility, draw hooks, counts) are the render
// phase's (render_phase.h).
#include <cstdint>
#include <vector>

#include "engine/component.h"
#include "engine/math/color.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/ray.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/render_texture.h"

namespace engine {

enum class ClearMode : uint8_t { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

class Camera : public Component {
  ENGINE_COMPONENT(Camera, "engine.Camera", Component)

 public:
  // First enabled camera on an object active in the hierarchy tagged "MainCamera"; uncached.
  static Camera* Main();
  // Enabled cameras on active objects, in creation order.
  static std::vector<Camera*> AllEnabled();

  float fieldOfView = 60;        // vertical, degrees
  bool orthographic = false;
  float orthographicSize = 5;    // half height
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  Rect viewport{0, 0, 1, 1};     // normalised
  float depth = 0;               // draw order
  int32_t cullingMask = -1;
  ClearMode clearMode = ClearMode::Skybox;
  Color backgroundColor{0.19f, 0.3f, 0.47f, 0};
  int32_t depthTextureMode = 0;  // depth-texture flags the camera renders (none headless)
  // Renders into this texture instead of the screen while set.
  AssetRef<RenderTexture> targetTexture;

  // Viewport × the target texture's size, or the screen's (the world's application screen).
  Rect pixelRect() const;
  float aspect() const;
  Matrix4x4 projectionMatrix() const;   // the overridden one when set
  void SetProjectionMatrix(const Matrix4x4& m);
  void ResetProjectionMatrix();
  // From the transform, or the one set (a mirrored view) until reset.
  Matrix4x4 worldToCameraMatrix() const;
  void SetWorldToCameraMatrix(const Matrix4x4& m);
  void ResetWorldToCameraMatrix();
  // Every setting above, the target texture and the overridden matrices included.
  void CopySettingsFrom(const Camera& other);
  // Renders this camera now, disabled or not, outside the frame's render phase: the same
  // notices, visibility and will-draw calls as a render of the phase (render_phase.h).
  void RenderNow();
  int renderNowCount() const { return renderNowCount_; }
  // A ray through a screen point (pixels, origin bottom left): perspective rays start at the
  // camera, orthographic ones on the camera plane; both point away from the camera.
  Ray ScreenRay(Vector2 screen) const;
  // A world point through the camera: x, y normalised (0 to 1 across the viewport) or in screen
  // pixels (origin bottom left); z its depth along the camera's forward, negative behind it.
  Vector3 WorldToViewport(const Vector3& world) const;
  Vector3 WorldToScreen(const Vector3& world) const;
  // The inverse of WorldToViewport: the world point seen at viewport (x, y) at depth z along
  // the camera's forward.
  Vector3 ViewportToWorld(const Vector3& viewport) const;

  static void Describe(TypeBuilder<Camera>& t);

  Camera() = default;

 protected:
  void OnCreated() override;

 private:
  // The matrices and their inverses for the inputs they were made from: placing many widgets a
  // frame through one camera builds and inverts them once, with the same results bit for bit.
  struct MatrixKey {
    float values[12];  // position, rotation, field of view, orthographic size, clip planes, aspect
    uint32_t customVersion;
    uint32_t flags;  // orthographic, overridden projection, overridden world-to-camera
  };
  struct Matrices {
    Matrix4x4 projection, worldToCamera, projectionInverse, cameraToWorld;
  };
  const Matrices& CurrentMatrices() const;

  bool hasCustomProjection_ = false;
  bool hasCustomWorldToCamera_ = false;
  int renderNowCount_ = 0;
  Matrix4x4 customProjection_;
  Matrix4x4 customWorldToCamera_;
  uint32_t customVersion_ = 0;  // counts changes of the overridden matrices
  mutable bool matricesValid_ = false;
  mutable MatrixKey matrixKey_{};
  mutable Matrices matrices_;
};

}  // namespace engine
