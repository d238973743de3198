#pragma once
// A part of the 3-D world shown in a UI image, and a radar chart mesh. Main thread only.
#include <array>
#include <memory>
#include <vector>

#include "engine/camera.h"
#include "engine/component.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/ref.h"
#include "engine/render.h"
#include "engine/render_texture.h"
#include "engine/ui_graphics.h"

// A camera (a copy of the given one, or that camera itself) renders into a temporary texture
// that a raw image shows. Destroying the view gives the texture back and the given camera its
// field of view and screen.
class WorldView : public engine::Component {
  ENGINE_COMPONENT(WorldView, "WorldView", engine::Component)

 public:
  WorldView() = default;

  // A new object "WorldView" with the view set up; null (and an error) without a camera.
  static WorldView* Create(int width, int height, bool createCamera, engine::Camera* camera, engine::RawImage* image);

  // SetScale by (the given camera's pixel height / the image's height on screen) × scale.
  void SetAutoScale(float scale);
  // Turns the view to the target, or to the centre of its visible renderers' bounds.
  void LookAt(engine::Transform* target, bool isCenter);
  // The rendering camera's field of view (or orthographic size) becomes the original / scale.
  void SetScale(float scale);
  void SetRTFromOriginCamera();
  engine::Camera* nowCamera() const { return nowCamera_.get(); }
  // The image's height in screen pixels (its lower-left and upper-right corners through the
  // UI camera); 0 without an image.
  float ImageScreenHeight();

  engine::Ref<engine::Camera> _originCamera;
  bool _isCreateCamera = false;
  float _originFov = 0;
  std::shared_ptr<engine::RenderTexture> _renderTexture;
  engine::Ref<engine::RawImage> _image;
  engine::Ref<engine::Camera> _uiCamera;
  engine::Ref<engine::Transform> _transform;
  std::array<engine::Vector3, 4> fourCorners{};

 protected:
  void OnCreated() override { _transform = engine::Ref<engine::Transform>(&transform()); }
  void OnDestroyed() override;

 private:
  void Setup(int width, int height, bool createCamera, engine::Camera& camera, engine::RawImage* image);
  engine::Ref<engine::Camera> nowCamera_;
};

// A radar chart: a filled polygon whose corners lie at PropsRatio × (value + PropsBase) from
// the centre, the first straight up and the rest counter-clockwise, with a marker at each
// corner cloned from the child "0".
class PropertyMesh : public engine::Component {
  ENGINE_COMPONENT(PropertyMesh, "PropertyMesh", engine::Component)

 public:
  PropertyMesh() = default;

  float PropsRatio = 0.5f;
  float PropsBase = 32;
  int propsCnt = 0;
  float propPerAngle = 0;
  std::shared_ptr<engine::Mesh> mMesh;
  std::vector<engine::Vector3> mVertices;
  std::vector<int32_t> mTriangles;
  std::vector<engine::Vector2> mUVs;
  bool bHasPoint = false;
  std::vector<engine::Ref<engine::Transform>> pointList;
  engine::Ref<engine::MeshFilter> mBorderLine;
  std::shared_ptr<engine::Mesh> mBorderLineMesh;
  std::vector<engine::Vector3> mBorderVertices;
  std::vector<int32_t> mBorderTriangles;
  std::vector<engine::Vector2> mBorderUVs;
  static constexpr float BorderLineWidth = 0.6f;

  // At least 3 values; the first refresh fixes the count, later ones read that many (a
  // missing value counts 0).
  void RefreshProp(const std::vector<float>& propList);
  void DrawBorderLine();
  static void SwapPoints(engine::Vector2& lp, engine::Vector2& rp);

  static void Describe(engine::TypeBuilder<PropertyMesh>& t);

 private:
  bool missingValueLogged_ = false;
};
