/*
 * Points an arrow at a world position that is off screen and places it on the rim of the parent
 * rect, with the distance as text. Init subscribes OnUpdate to the Updater and calls DoStart,
 * which measures the parent and builds an eight-point outline. Each update either hides the owner,
 * when the target is on screen, or casts a ray from the middle of the border and moves the owner
 * to where it crosses the outline. OnDestroyed removes the subscription.
 */
#include "ui/indicator.h"

#include <cmath>
#include <limits>

#include "core/updater.h"
#include "engine/format.h"
#include "engine/math/quaternion.h"
#include "engine/scene_object.h"
#include "engine/type_registry.h"
#include "engine/world.h"
#include "ui/ui_bind.h"
#include "ui/ui_root.h"

namespace {
float Cross(engine::Vector2 a, engine::Vector2 b) { return a.x * b.y - a.y * b.x; }
}  // namespace

void Indicator::Init() {
  if (inited) return;
  rectTransfrom = owner().rectTransform();
  // OnUpdate deactivates the owner and must still be called afterwards to show it again, so the
  // calls come from the Updater.
  if (Updater* u = Updater::Instance()) u->OnUpdate += Tolvane::Delegate<void(float)>::Bind(this, &Indicator::OnUpdate);
  inited = true;
  DoStart();
}

void Indicator::OnDestroyed() {
  if (!inited) return;
  // Without this the Updater would keep calling into a destroyed object.
  if (Updater* u = Updater::Instance()) u->OnUpdate -= Tolvane::Delegate<void(float)>::Bind(this, &Indicator::OnUpdate);
}

void Indicator::DoStart() {
  rectTransfrom = owner().rectTransform();
  engine::Transform* p = transform().parent();
  parent = p ? p->owner().rectTransform() : nullptr;
  if (!uiCamera)
    if (UIRoot* root = UIRoot::S()) uiCamera = root->uiCamera();
  if (engine::RectTransform* pr = parent.get()) {
    auto c = pr->GetLocalCorners();
    border = engine::Rect::MinMaxRect(c[0].x, c[0].y, c[2].x, c[2].y);
  }
  if (pointsMade) return;
  // The outline is built once, from the border found on the first call; later calls refresh border
  // but leave points alone.
  pointsMade = true;
  const float xMin = border.xMin(), xMax = border.xMax(), yMin = border.yMin(), yMax = border.yMax();
  // The points run anticlockwise from the bottom edge, two per side, and the corner insets cut the
  // corners off. With xMin = yMin = 0 and bottomLeft = (10, 5), the first point is (10, 0) and the
  // last is (0, 5).
  points = {engine::Vector2{xMin + bottomLeft.x, yMin},  engine::Vector2{xMax - bottomRight.x, yMin},
            engine::Vector2{xMax, yMin + bottomRight.y}, engine::Vector2{xMax, yMax - topRight.y},
            engine::Vector2{xMax - topRight.x, yMax},    engine::Vector2{xMin + topLeft.x, yMax},
            engine::Vector2{xMin, yMax - topLeft.y},     engine::Vector2{xMin, yMin + bottomLeft.y}};
}

bool Indicator::SegmentsIntr(engine::Vector2 a, engine::Vector2 b, engine::Vector2 c, engine::Vector2 d, engine::Vector2& p) {
  p = {0, 0};
  // Opposite signs of abc and abd put c and d on different sides of line ab. Merely touching gives
  // a product of 0 and counts as no crossing.
  const float abc = Cross(a - c, b - c);
  const float abd = Cross(a - d, b - d);
  if (!(abc * abd < 0)) return false;  // NaN counts as no crossing
  const float cda = Cross(c - a, d - a);
  const float cdb = cda + abc - abd;
  if (!(cda * cdb < 0)) return false;
  // The divisor cannot be 0 here, since abc and abd have opposite signs. For a = (0,0), b = (4,0),
  // c = (1,-1), d = (1,1): abc = -4, abd = 4, cda = 2, so t = 2 / 8 = 0.25 and p = (1,0).
  const float t = cda / (abd - abc);
  p = a + (b - a) * t;
  return true;
}

void Indicator::OnUpdate(float) {
  engine::Camera* cam = worldCamera.get();
  if (!cam) return;
  const auto& app = engine::World::Current().app();
  const float sw = static_cast<float>(app.screenWidth), sh = static_cast<float>(app.screenHeight);
  engine::Vector3 s = cam->WorldToScreen(targetPos);
  if (s.x > 0 && s.x < sw && s.y > 0 && s.y < sh) {
    owner().SetActive(false);
    return;
  }
  const engine::Vector2 C{sw / 2, sh / 2};
  const engine::Vector3 ground = Pellon::EngineUtils::GetWorldPos(C, cam);
  const double dist = std::floor(static_cast<double>((targetPos - ground).magnitude()) * scale);
  // A distance outside the int range (or not a number) shows as 0 rather than overflowing.
  const int32_t n = std::isfinite(dist) && dist >= std::numeric_limits<int32_t>::min() &&
                            dist <= std::numeric_limits<int32_t>::max()
                        ? static_cast<int32_t>(dist)
                        : 0;
  // The text is rebuilt only when the whole number changes; going from 12.3 to 12.9 keeps the old
  // label.
  if (n != oldDistance) {
    oldDistance = n;
    if (auto* t = txt.get()) {
      t->text = engine::Format(format, n);
      ++textBuilds;
    }
  }
  // Negative depth means the target is behind the camera, where the projection comes out mirrored.
  if (s.z < 0) s = -s;
  const float theta = std::atan2(s.y - C.y, s.x - C.x);
  // 57.29578 turns radians into degrees. The added 90 suits an arrow that points down when
  // unrotated: a target straight below has theta = -90 degrees and gets rotation 0.
  if (auto* a = arraw.get()) a->SetLocalRotation(engine::Quaternion::Euler(0, 0, theta * 57.29578f + 90));
  const float R = std::max(border.width, border.height);
  const engine::Vector2 from = border.center();
  const engine::Vector2 to{2 * R * std::cos(theta), 2 * R * std::sin(theta)};
  for (size_t i = 0; i < 8; ++i) {
    engine::Vector2 p;
    // The modulo joins the last point back to the first. If no edge is crossed, position and
    // active state stay as they were.
    if (SegmentsIntr(from, to, points[i], points[(i + 1) % 8], p)) {
      if (auto* rt = rectTransfrom.get()) rt->SetAnchoredPosition(p);
      owner().SetActive(true);
      return;
    }
  }
}

void Indicator::Describe(engine::TypeBuilder<Indicator>& t) {
  t.Field("scale", &Indicator::scale)
      .Field("format", &Indicator::format)
      .Field("targetPos", &Indicator::targetPos)
      .Field("topLeft", &Indicator::topLeft)
      .Field("topRight", &Indicator::topRight)
      .Field("bottomRight", &Indicator::bottomRight)
      .Field("bottomLeft", &Indicator::bottomLeft)
      .Field("worldCamera", &Indicator::worldCamera)
      .Field("uiCamera", &Indicator::uiCamera)
      .Field("txt", &Indicator::txt)
      .Field("arraw", &Indicator::arraw);
}

void RegisterIndicatorTypes(engine::TypeRegistry& registry) { registry.Add<Indicator>(); }
