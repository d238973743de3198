/*
 * Renders a camera's picture into a temporary texture shown on a UI image, and draws a list of
 * values as a radar-style chart mesh. A view is made through Create, which hands over to Setup to
 * pick the rendering camera and wire up the texture; zoom calls then work from the field of view
 * saved there, and OnDestroyed undoes the wiring. In the chart, RefreshProp fixes the corner count
 * on its first successful call and rebuilds the outline from each new list. DrawBorderLine reads
 * the vertices that RefreshProp left behind, so it has to come after it.
 */
#include "world/world_view.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/math/bounds.h"
#include "engine/math/quaternion.h"
#include "engine/rect_transform.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/ui_canvas.h"
#include "engine/world.h"

namespace {

void Error(const std::string& text, const engine::EngineObject* context = nullptr) {
  (void)context;
  engine::World::Current().console().Write(engine::Channel::Error, text);
}

// Gives one zoom value for both projections: the size for an orthographic camera, the angle
// otherwise. SetFov writes back to the same field, so a saved value fits only while the projection
// mode is unchanged.
float FovOf(const engine::Camera& c) { return c.orthographic ? c.orthographicSize : c.fieldOfView; }

void SetFov(engine::Camera& c, float v) {
  if (c.orthographic) c.orthographicSize = v;
  else c.fieldOfView = v;
}

}  // namespace

// ---- WorldView ----

WorldView* WorldView::Create(int width, int height, bool createCamera, engine::Camera* camera, engine::RawImage* image) {
  // The camera is required because Setup takes it by reference, while the image may be null.
  if (!camera || !camera->alive()) {
    Error("WorldView.Create: no camera was given; no view is made");
    return nullptr;
  }
  auto& o = engine::SceneObject::Create("WorldView");
  auto& view = o.AddComponent<WorldView>();
  view.Setup(width, height, createCamera, *camera, image);
  return &view;
}

void WorldView::Setup(int width, int height, bool createCamera, engine::Camera& camera, engine::RawImage* image) {
  _image = engine::Ref<engine::RawImage>(image);
  _originCamera = engine::Ref<engine::Camera>(&camera);
  _isCreateCamera = createCamera;
  // Saved before any zoom is applied: SetScale divides this value and OnDestroyed puts it back on
  // a borrowed camera.
  _originFov = FovOf(camera);
  _renderTexture = engine::RenderTexture::GetTemporary(width, height, 24);
  _uiCamera = {};
  if (image) {
    if (auto* canvas = image->owner().GetComponentAbove<engine::Canvas>()) {
      engine::Canvas& root = canvas->rootCanvas();
      // For an overlay canvas _uiCamera stays empty, which ImageScreenHeight reads as corners
      // already being in screen pixels.
      if (root.renderMode != engine::RenderMode::ScreenSpaceOverlay) _uiCamera = root.worldCamera;
    }
  }
  engine::Camera* now = &camera;
  // With createCamera the view renders through its own camera on its own object, leaving the given
  // camera's target alone. Otherwise the given camera itself is redirected into the texture until
  // OnDestroyed.
  if (createCamera) {
    now = &owner().AddComponent<engine::Camera>();
    now->CopySettingsFrom(camera);
  }
  now->targetTexture = _renderTexture;
  nowCamera_ = engine::Ref<engine::Camera>(now);
  if (now == &camera) transform().SetPositionAndRotation(camera.transform().position(), camera.transform().rotation());
  if (image) image->renderTexture = _renderTexture;
}

float WorldView::ImageScreenHeight() {
  engine::RawImage* image = _image.get();
  if (!image) return 0;
  auto* rt = dynamic_cast<engine::RectTransform*>(&image->transform());
  if (!rt) return 0;
  fourCorners = rt->GetWorldCorners();
  auto toScreen = [&](const engine::Vector3& p) {
    if (engine::Camera* ui = _uiCamera.get()) return ui->WorldToScreen(p);
    return p;  // a screen overlay is in screen pixels already
  };
  // Corners 0 and 2 are taken as opposite ones, and the absolute value keeps the height positive
  // when the image is flipped. A result of 0 also stands for a missing image or one without a rect
  // transform.
  return std::fabs(toScreen(fourCorners[0]).y - toScreen(fourCorners[2]).y);
}

void WorldView::SetAutoScale(float scale) {
  engine::Camera* origin = _originCamera.get();
  if (!origin) return;
  const float imageHeight = ImageScreenHeight();
  // A flat or missing image has no ratio; the zoom stays as it is.
  if (!(imageHeight > 0)) {
    engine::World::Current().console().Write(engine::Channel::Warning,
                                             "WorldView.SetAutoScale: the image has no height on screen; the zoom is kept");
    return;
  }
  // Makes up for the image being smaller than the camera's own picture. With a camera 1080 pixels
  // high, an image 270 high and scale 1, SetScale receives 4, so a 60 degree view narrows to 15.
  SetScale(origin->pixelRect().height / imageHeight * scale);
}

void WorldView::SetScale(float scale) {
  engine::Camera* now = nowCamera_.get();
  if (!now) return;
  // Zero, negative or non-finite scales would give a field of view of infinity or below 0.
  if (!(scale > 0) || !std::isfinite(scale)) {
    engine::World::Current().console().Write(engine::Channel::Warning,
                                             "WorldView.SetScale: scale " + std::to_string(scale) +
                                                 " is not above 0; the zoom is kept");
    return;
  }
  // Divides the saved value, not the current one, so repeated calls don't compound: from 60, scale
  // 2 gives 30 however often it is called.
  SetFov(*now, _originFov / scale);
}

void WorldView::LookAt(engine::Transform* target, bool isCenter) {
  if (!target || !target->alive()) return;
  engine::Vector3 point = target->position();
  if (isCenter) {
    bool any = false;
    engine::Bounds all;
    for (engine::Renderer* r : target->owner().GetComponentsBelow<engine::Renderer>(false)) {
      // The first renderer replaces the default box; encapsulating into that box would pull its
      // own position into the centre.
      if (!any) all = r->bounds();
      else all.Encapsulate(r->bounds());
      any = true;
    }
    if (any) point = all.center;
  }
  const engine::Vector3 dir = point - transform().position();
  // A target at the view's own position gives no direction, so the rotation is kept.
  if (dir.sqrMagnitude() > 0) transform().SetRotation(engine::Quaternion::LookRotation(dir, engine::Vector3::up));
}

void WorldView::SetRTFromOriginCamera() {
  if (engine::Camera* c = _originCamera.get())
    transform().SetPositionAndRotation(c->transform().position(), c->transform().rotation());
}

void WorldView::OnDestroyed() {
  engine::Camera* now = nowCamera_.get();
  // A created camera is destroyed with the view, while a borrowed one gets its field of view back.
  // Its target is cleared only if it is still this view's texture, so a target assigned by someone
  // else survives.
  if (_isCreateCamera) {
    if (now && now->alive()) engine::Destroy(*now);
  } else if (engine::Camera* origin = _originCamera.get()) {
    if (origin->targetTexture.get() == _renderTexture.get()) origin->targetTexture = {};
    SetFov(*origin, _originFov);
  }
  // The image would otherwise show whatever the pool lends the texture to next.
  if (engine::RawImage* image = _image.get())
    if (image->renderTexture.get() == _renderTexture.get()) image->renderTexture = {};
  // Released last, once a borrowed camera and the image have let go of it.
  if (_renderTexture) engine::RenderTexture::ReleaseTemporary(_renderTexture);
  _renderTexture.reset();
  nowCamera_ = {};
}

// ---- PropertyMesh ----

void PropertyMesh::Describe(engine::TypeBuilder<PropertyMesh>& t) {
  t.Field("PropsRatio", &PropertyMesh::PropsRatio).Field("PropsBase", &PropertyMesh::PropsBase);
}

void PropertyMesh::RefreshProp(const std::vector<float>& propList) {
  engine::Console& console = engine::World::Current().console();
  if (propList.size() < 3) {
    console.Write(engine::Channel::Error, "PropertyMesh 网格属性图->最少3个属性");
    return;
  }
  auto* filter = owner().GetComponent<engine::MeshFilter>();
  if (!mMesh) {
    if (!filter) {
      console.Write(engine::Channel::Error, "PropertyMesh " + owner().name() + ": no mesh filter; the chart is not drawn");
      return;
    }
    // The corner count is settled here, while mMesh is still empty, and later lists are fitted to
    // it: extra values are ignored and absent ones count as 0. Five values give corners 72 degrees
    // apart.
    propsCnt = static_cast<int>(std::min<size_t>(propList.size(), 360));
    propPerAngle = 360.0f / static_cast<float>(propsCnt);
    mMesh = filter->mesh();
    if (!mMesh) {
      mMesh = std::make_shared<engine::Mesh>(owner().name());
      filter->SetMesh(mMesh);
    }
  }
  if (propList.size() < static_cast<size_t>(propsCnt) && !missingValueLogged_) {
    missingValueLogged_ = true;
    console.Write(engine::Channel::Warning, "PropertyMesh " + owner().name() + ": " + std::to_string(propList.size()) +
                                                " values for " + std::to_string(propsCnt) +
                                                " corners; the missing ones count 0");
  }
  mMesh->Clear();
  mVertices.clear();
  mTriangles.clear();
  mUVs.clear();

  mVertices.emplace_back(0, 0, 0);
  for (int i = 0; i < propsCnt; ++i) {
    const float value = static_cast<size_t>(i) < propList.size() ? propList[static_cast<size_t>(i)] : 0.0f;
    // Adding 90 puts the first corner straight up, and later ones follow counterclockwise. With
    // four corners, index 1 lands at 180 degrees, on the left.
    const float theta = (propPerAngle * static_cast<float>(i) + 90) * 0.017453292f;
    // The base is added before scaling, so a value of 0 still has a radius: ratio 10, base 1 and
    // value 3 give 40.
    const float r = PropsRatio * (value + PropsBase);
    mVertices.emplace_back(r * std::cos(theta), r * std::sin(theta), 0);
  }

  // Corner markers: the child "0" is the template, the others its clones, named by index.
  engine::Transform* templ = transform().FindChild("0");
  for (int i = 0; i < propsCnt; ++i) {
    engine::Transform* marker = nullptr;
    // Once markers exist they are found again by name, so renaming a child would leave its corner
    // without a moving marker.
    if (bHasPoint) {
      marker = transform().FindChild(std::to_string(i));
    } else if (templ) {
      if (i == 0) {
        marker = templ;
      } else {
        engine::Ref<engine::SceneObject> clone = engine::Instantiate(templ->owner(), &transform());
        if (clone) {
          clone->SetName(std::to_string(i));
          marker = &clone->transform();
        }
      }
      if (marker) pointList.emplace_back(marker);
    }
    if (!marker) continue;
    marker->SetParent(&transform(), false);
    marker->SetLocalScale({1, 1, 1});
    // Vertex 0 is the centre, so corner i sits at index i + 1.
    const engine::Vector3& v = mVertices[static_cast<size_t>(i) + 1];
    marker->SetLocalPosition({v.x, v.y, -5});
  }
  if (templ) bHasPoint = true;

  for (int i = 1; i <= propsCnt; ++i) {
    mTriangles.push_back(i);
    mTriangles.push_back(0);
    // The last triangle wraps round to corner 1 to close the fan; with five corners it is 5, 0, 1.
    mTriangles.push_back(i == propsCnt ? 1 : i + 1);
  }
  for (const auto& v : mVertices) mUVs.emplace_back(v.x * 0.007575f, v.y * 0.007575f);

  mMesh->vertices = mVertices;
  mMesh->uv0 = mUVs;
  mMesh->CopyTriangles(mTriangles);
  mMesh->RecalculateNormals();
  mMesh->RecalculateBounds();
}

void PropertyMesh::SwapPoints(engine::Vector2& lp, engine::Vector2& rp) {
  if (lp.x > rp.x) std::swap(lp, rp);
}

void PropertyMesh::DrawBorderLine() {
  if (propsCnt < 3 || mVertices.size() < static_cast<size_t>(propsCnt) + 1) return;
  mBorderLineMesh = std::make_shared<engine::Mesh>("BorderMesh");
  mBorderVertices.clear();
  mBorderTriangles.clear();
  mBorderUVs.clear();
  for (int e = 0; e < propsCnt; ++e) {
    // Copies the chart's current outline, so the border has to be drawn again after RefreshProp
    // changes the values.
    const engine::Vector3 a = mVertices[static_cast<size_t>(e) + 1];
    const engine::Vector3 b = mVertices[static_cast<size_t>((e + 1) % propsCnt) + 1];
    engine::Vector2 p1(a.x, a.y), p2(b.x, b.y);
    engine::Vector2 n = engine::Vector2(p2.y - p1.y, -(p2.x - p1.x)).normalized();
    // The width is applied to both sides of the edge, making the strip twice BorderLineWidth
    // across.
    std::array<engine::Vector2, 4> q = {p1 + n * BorderLineWidth, p1 - n * BorderLineWidth, p2 + n * BorderLineWidth,
                                        p2 - n * BorderLineWidth};
    // Sorting by height and then by x gives the quad the same corner order whichever way its edge
    // runs: lower left, lower right, upper right, upper left. For an edge from (0,0) to (10,0)
    // with width 1 that is (0,-1), (10,-1), (10,1), (0,1).
    std::stable_sort(q.begin(), q.end(), [](const engine::Vector2& l, const engine::Vector2& r) { return l.y < r.y; });
    SwapPoints(q[0], q[1]);  // lower pair: smaller x first
    SwapPoints(q[3], q[2]);  // upper pair: larger x first
    for (const auto& p : q) {
      mBorderVertices.emplace_back(p.x, p.y, -0.5f);
      mBorderUVs.push_back(p);
    }
    const int32_t k = 4 * e;
    // Two triangles share the diagonal from the first to the third corner; edge 2 starts at vertex
    // 8 and adds 8, 10, 9 and 8, 11, 10.
    for (int32_t idx : {k, k + 2, k + 1, k, k + 3, k + 2}) mBorderTriangles.push_back(idx);
    if (engine::MeshFilter* f = mBorderLine.get()) {
      f->SetMesh(mBorderLineMesh);
      mBorderLineMesh->vertices = mBorderVertices;
      mBorderLineMesh->uv0 = mBorderUVs;
      mBorderLineMesh->CopyTriangles(mBorderTriangles);
      mBorderLineMesh->RecalculateNormals();
    }
  }
}
