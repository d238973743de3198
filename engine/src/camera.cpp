/*
 * Turns a camera's settings and transform into projection and view matrices, and uses them to map
 * points and rays between world, viewport and screen space. The conversions share one cached set
 * of matrices, which is made again when a byte of its key differs. Pixel sizes come from the
 * target texture if there is one, otherwise from the current world's application. A custom matrix
 * replaces the computed one until it is reset, and a version counter in the key lets a new custom
 * matrix take effect.
 */
#include "engine/camera.h"

#include <cstring>

#include "engine/math/vector4.h"
#include "engine/render_phase.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/world.h"

namespace engine {

// The target texture and the custom matrices are not registered here, although CopySettingsFrom
// does copy them.
void Camera::Describe(TypeBuilder<Camera>& t) {
  t.Field("fieldOfView", &Camera::fieldOfView)
      .Field("orthographic", &Camera::orthographic)
      .Field("orthographicSize", &Camera::orthographicSize)
      .Field("nearClipPlane", &Camera::nearClipPlane)
      .Field("farClipPlane", &Camera::farClipPlane)
      .Field("viewport", &Camera::viewport)
      .Field("depth", &Camera::depth)
      .Field("cullingMask", &Camera::cullingMask)
      .Field("clearMode", &Camera::clearMode)
      .Field("backgroundColor", &Camera::backgroundColor);
}

// Takes the first live, enabled camera in tag lookup order; depth plays no part. Callers must
// handle null when there is none.
Camera* Camera::Main() {
  for (SceneObject* o : SceneObject::FindAllByTag("MainCamera"))
    for (Camera* c : o->GetComponents<Camera>())
      if (c->alive() && c->enabled()) return c;
  return nullptr;
}

// Order is loaded scenes first, then the persistent scene, not camera depth; a caller that needs
// draw order has to sort.
std::vector<Camera*> Camera::AllEnabled() {
  std::vector<Camera*> out;
  World& w = World::Current();
  for (Scene* s : w.scenes().loaded())
    for (SceneObject* r : s->roots())
      for (Camera* c : r->GetComponentsBelow<Camera>(false))
        if (c->enabled()) out.push_back(c);
  for (SceneObject* r : w.scenes().persistent().roots())
    for (Camera* c : r->GetComponentsBelow<Camera>(false))
      if (c->enabled()) out.push_back(c);
  return out;
}

Rect Camera::pixelRect() const {
  float w = 0, h = 0;
  if (const RenderTexture* t = targetTexture.get()) {
    w = static_cast<float>(t->width());
    h = static_cast<float>(t->height());
  } else {
    Application& app = World::Current().app();
    w = static_cast<float>(app.screenWidth);
    h = static_cast<float>(app.screenHeight);
  }
  // The viewport is a fraction of the target: {0.5, 0, 0.5, 1} on 1920 x 1080 gives {960, 0, 960,
  // 1080}.
  return {viewport.x * w, viewport.y * h, viewport.width * w, viewport.height * h};
}

float Camera::aspect() const {
  Rect r = pixelRect();
  // A target without height gives 1, which keeps a division by zero out of the projection.
  return r.height > 0 ? r.width / r.height : 1.0f;
}

Matrix4x4 Camera::projectionMatrix() const { return CurrentMatrices().projection; }

// Returns a reference into the cache, so a later call with changed inputs overwrites what the
// caller holds. Although const, it writes members, so two threads must not call it on one camera
// at once.
const Camera::Matrices& Camera::CurrentMatrices() const {
  const Vector3 position = transform().position();
  const Quaternion rotation = transform().rotation();
  const float aspectNow = aspect();
  // Every input of the matrices has to be in this key, or a change to it would leave stale
  // matrices in use. The last field packs the mode bits: an orthographic camera with a custom
  // projection gives 1 | 2 = 3.
  const MatrixKey key{{position.x, position.y, position.z, rotation.x, rotation.y, rotation.z, rotation.w, fieldOfView,
                       orthographicSize, nearClipPlane, farClipPlane, aspectNow},
                      customVersion_,
                      (orthographic ? 1u : 0u) | (hasCustomProjection_ ? 2u : 0u) | (hasCustomWorldToCamera_ ? 4u : 0u)};
  // Byte for byte: a changed input, even -0 for 0, makes the matrices again.
  if (matricesValid_ && std::memcmp(&key, &matrixKey_, sizeof key) == 0) return matrices_;
  Matrices& m = matrices_;
  if (hasCustomProjection_) {
    m.projection = customProjection_;
  } else if (orthographic) {
    // The size is half the height: size 5 at aspect 2 spans -10 to 10 across and -5 to 5 up.
    const float hh = orthographicSize, hw = orthographicSize * aspectNow;
    m.projection = Matrix4x4::Ortho(-hw, hw, -hh, hh, nearClipPlane, farClipPlane);
  } else {
    m.projection = Matrix4x4::Perspective(fieldOfView, aspectNow, nearClipPlane, farClipPlane);
  }
  m.worldToCamera = hasCustomWorldToCamera_ ? customWorldToCamera_ : Matrix4x4::WorldToCamera(position, rotation);
  m.projectionInverse = m.projection.inverse();
  m.cameraToWorld = m.worldToCamera.inverse();
  matrixKey_ = key;
  matricesValid_ = true;
  return m;
}

void Camera::SetProjectionMatrix(const Matrix4x4& m) {
  customProjection_ = m;
  hasCustomProjection_ = true;
  // Replacing one custom matrix by another leaves the flag bits alike; the new version is what
  // makes the cache miss.
  ++customVersion_;
}

// Needs no new version, since the cleared flag already changes the key.
void Camera::ResetProjectionMatrix() { hasCustomProjection_ = false; }

void Camera::SetWorldToCameraMatrix(const Matrix4x4& m) {
  customWorldToCamera_ = m;
  hasCustomWorldToCamera_ = true;
  ++customVersion_;
}

void Camera::ResetWorldToCameraMatrix() { hasCustomWorldToCamera_ = false; }

Matrix4x4 Camera::worldToCameraMatrix() const { return CurrentMatrices().worldToCamera; }

// Goes from pixels to 0..1 in the viewport, then to -1..1, then back through the inverse
// projection. With an 800 x 600 rect at the origin, (400, 300) becomes (0.5, 0.5) and then (0, 0),
// the middle of the view.
Ray Camera::ScreenRay(Vector2 screen) const {
  Rect px = pixelRect();
  // An empty pixel rect falls back to the middle of the view instead of dividing by zero.
  float vx = px.width > 0 ? (screen.x - px.x) / px.width : 0.5f;
  float vy = px.height > 0 ? (screen.y - px.y) / px.height : 0.5f;
  // The point on the near plane, in camera space (looking down -z).
  const Matrices& m = CurrentMatrices();
  Vector3 nearPoint = m.projectionInverse.MultiplyPoint({vx * 2 - 1, vy * 2 - 1, -1});
  const Matrix4x4& toWorld = m.cameraToWorld;
  // Orthographic rays are parallel, so the pixel moves the origin, put on the camera's own plane
  // (z = 0), and the direction stays the same. Perspective rays share the origin and differ in
  // direction.
  if (orthographic) return Ray(toWorld.MultiplyPoint3x4({nearPoint.x, nearPoint.y, 0}), transform().forward());
  Vector3 origin = transform().position();
  return Ray(origin, toWorld.MultiplyPoint3x4(nearPoint) - origin);
}

// The returned z is the distance in front of the camera plane, negated because the view looks down
// -z; a point behind gives a negative z.
Vector3 Camera::WorldToViewport(const Vector3& world) const {
  const Matrices& m = CurrentMatrices();
  const Vector3 view = m.worldToCamera.MultiplyPoint3x4(world);
  const Vector4 clip = m.projection * Vector4{view.x, view.y, view.z, 1};
  // A point on the camera plane of a perspective camera has no projection; keep it finite.
  const float w = clip.w != 0 ? clip.w : 1;
  return {(clip.x / w + 1) * 0.5f, (clip.y / w + 1) * 0.5f, -view.z};
}

Vector3 Camera::ViewportToWorld(const Vector3& v) const {
  const Matrices& m = CurrentMatrices();
  const Vector3 nearPoint = m.projectionInverse.MultiplyPoint({v.x * 2 - 1, v.y * 2 - 1, -1});
  Vector3 view{nearPoint.x, nearPoint.y, -v.z};
  // Scales the near point along its line through the eye to the wanted distance: with the near
  // point at z = -0.5 and v.z = 10, k is 20. An orthographic view keeps x and y at any distance.
  if (!orthographic && nearPoint.z != 0) {
    const float k = v.z / -nearPoint.z;
    view = {nearPoint.x * k, nearPoint.y * k, -v.z};
  }
  return m.cameraToWorld.MultiplyPoint3x4(view);
}

Vector3 Camera::WorldToScreen(const Vector3& world) const {
  const Vector3 v = WorldToViewport(world);
  const Rect px = pixelRect();
  return {px.x + v.x * px.width, px.y + v.y * px.height, v.z};
}

void Camera::CopySettingsFrom(const Camera& o) {
  fieldOfView = o.fieldOfView;
  orthographic = o.orthographic;
  orthographicSize = o.orthographicSize;
  nearClipPlane = o.nearClipPlane;
  farClipPlane = o.farClipPlane;
  viewport = o.viewport;
  depth = o.depth;
  cullingMask = o.cullingMask;
  clearMode = o.clearMode;
  backgroundColor = o.backgroundColor;
  targetTexture = o.targetTexture;
  hasCustomProjection_ = o.hasCustomProjection_;
  customProjection_ = o.customProjection_;
  hasCustomWorldToCamera_ = o.hasCustomWorldToCamera_;
  customWorldToCamera_ = o.customWorldToCamera_;
  // The copied matrices may differ while the flags stay equal, so the cache has to be made to
  // miss.
  ++customVersion_;
}

// A world with a camera renders at phase 10.
void Camera::OnCreated() { RenderState::Of(World::Current()); }

void Camera::RenderNow() {
  ENGINE_MAIN_THREAD();
  ++renderNowCount_;
  RenderState::Current().RenderCamera(*this);
}

}  // namespace engine
