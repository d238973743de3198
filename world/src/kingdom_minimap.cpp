/*
 * Pans and zooms a minimap picture from drag, pinch and tap gestures, and stores the view in
 * prefs. The click class subscribes to the recognizers and passes drags through RouteDrag and
 * pinches to ZoomTo, while a tap becomes a pick reported through onClick. The movement class holds
 * the view in the picture's anchored position and local scale, and Limit shifts the position back
 * when a screen edge passes the map's bounds. A fast release glides on through Updater and a timed
 * zoom runs as a tween; a new drag stops both.
 */
#include "world/kingdom_minimap.h"

#include <cmath>

#include "core/helper_scene.h"
#include "core/mvc/facade.h"
#include "core/updater.h"
#include "engine/camera.h"
#include "engine/input.h"
#include "engine/physics.h"
#include "engine/prefs.h"
#include "engine/rect_transform.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/type_registry.h"
#include "engine/ui_canvas.h"
#include "engine/ui_layout.h"
#include "engine/world.h"
#include "drag_routing.h"
#include "ui/ui_root.h"
#include "world/world_map.h"

using engine::Vector2;
using engine::Vector3;

namespace {

float ClampF(float v, float mn, float mx) { return v < mn ? mn : v > mx ? mx : v; }

Vector2 LocalPoint(const engine::RectTransform& rect, Vector3 screen, const engine::Camera* cam) {
  Vector2 local;
  engine::RectUtility::ScreenPointToLocalPointInRectangle(rect, {screen.x, screen.y}, cam, local);
  return local;
}

}  // namespace

// ---- movement ----

engine::Camera* KingdomMiniMapMovement::UiCamera() const {
  UIRoot* root = UIRoot::S();
  return root ? root->uiCamera() : nullptr;
}

// The zoom isn't stored apart from the scale, so this also shows a running tween's progress. The x
// axis stands for all three, as SetScale writes them equal.
float KingdomMiniMapMovement::ZoomValue() const { return minimap ? minimap->localScale().x : 1; }

Vector2 KingdomMiniMapMovement::Pan() const { return mapTextureRoot ? mapTextureRoot->anchoredPosition() : Vector2(); }

void KingdomMiniMapMovement::SetPan(Vector2 v) {
  if (mapTextureRoot) mapTextureRoot->SetAnchoredPosition(v);
}

void KingdomMiniMapMovement::SetScale(float z) {
  if (minimap) minimap->SetLocalScale({z, z, z});
}

void KingdomMiniMapMovement::OnStarted() {
  if (minimap)
    if (auto* caster = owner().GetComponent<gestures::ScreenRaycaster>()) {
      caster->cameras.clear();
      caster->cameras.emplace_back(UiCamera());
    }
  const engine::Application& app = engine::World::Current().app();
  const float w = float(app.screenWidth), h = float(app.screenHeight);
  // The screen points are taken once, in pixels, and Limit and EndZoom go on using these values.
  screenCenter = {float(app.screenWidth / 2), float(app.screenHeight / 2), 0};
  screenTopLeft = {0, h, 0};
  screenTopRight = {w, h, 0};
  screenBottomLeft = {0, 0, 0};
  screenBottomRight = {w, 0, 0};
  if (bottomLeft) m_Min = bottomLeft->anchoredPosition();
  if (topRight) m_Max = topRight->anchoredPosition();
  if (minimap) {
    const UIRoot* root = UIRoot::S();
    const engine::RectTransform* canvas = root ? root->rootCanvasRect() : nullptr;
    const engine::Rect r = minimap->rect();
    const float cw = canvas ? canvas->rect().width : w, ch = canvas ? canvas->rect().height : h;
    // The zoom at which the picture just spans the canvas: canvas 1920 over picture 2400 gives
    // 0.8. At or below it CanMove blocks that axis. An empty rectangle gives 1 instead of dividing
    // by zero.
    curWidthPercent = r.width > 0 ? cw / r.width : 1;
    curHeightPercent = r.height > 0 ? ch / r.height : 1;
    SetScale(ZoomValue());
  }
}

// The tween's completion callback and the Updater delegate both hold this object, so both are
// withdrawn before it goes.
void KingdomMiniMapMovement::OnDestroyed() {
  ClearZoomTween();
  StopGlide();
}

void KingdomMiniMapMovement::InitPlayerData() {
  engine::Prefs& prefs = engine::World::Current().prefs();
  prefs.Put(kingdomMinimapPlayerKey, "");
  prefs.Put(kingdomMinimapVectorX, 0.0f);
  prefs.Put(kingdomMinimapVectorY, 0.0f);
  prefs.Put(kingdomMinimapScale, m_ZoomMin);
}

void KingdomMiniMapMovement::SavePlayerData(std::string_view playerUniqueKey) {
  engine::Prefs& prefs = engine::World::Current().prefs();
  const Vector2 pan = Pan();
  prefs.Put(kingdomMinimapPlayerKey, playerUniqueKey);
  prefs.Put(kingdomMinimapVectorX, pan.x);
  prefs.Put(kingdomMinimapVectorY, pan.y);
  prefs.Put(kingdomMinimapScale, ZoomValue());
}

void KingdomMiniMapMovement::InitMapPos() {
  const engine::Prefs& prefs = engine::World::Current().prefs();
  Vector2 pan(prefs.Float(kingdomMinimapVectorX, 0), prefs.Float(kingdomMinimapVectorY, 0));
  if (!std::isfinite(pan.x) || !std::isfinite(pan.y)) pan = {};
  float scale = prefs.Float(kingdomMinimapScale, 0);
  // A view read before any save has scale 0, which would hide the picture.
  scale = std::isfinite(scale) ? ClampF(scale, m_ZoomMin, m_ZoomMax) : m_ZoomMin;
  SetPan(pan);
  SetScale(scale);
}

void KingdomMiniMapMovement::InitMapPos(Vector2 pos) {
  SetPan(pos);
  if (mapTextureRoot) Limit(*mapTextureRoot, pos.normalized());
}

void KingdomMiniMapMovement::Limit(engine::RectTransform& rect, Vector2 direction) {
  if (!mapCenter) return;
  const engine::Camera* cam = UiCamera();
  const Vector2 tl = LocalPoint(*mapCenter, screenTopLeft, cam);
  const Vector2 tr = LocalPoint(*mapCenter, screenTopRight, cam);
  const Vector2 bl = LocalPoint(*mapCenter, screenBottomLeft, cam);
  const float px = direction.x < 0 ? tr.x : direction.x > 0 ? tl.x : 0;
  const float py = direction.y < 0 ? tl.y : direction.y > 0 ? bl.y : 0;
  const float cx = px <= m_Min.x ? px - m_Min.x : px >= m_Max.x ? px - m_Max.x : 0;
  const float cy = py <= m_Min.y ? py - m_Min.y : py >= m_Max.y ? py - m_Max.y : 0;
  rect.SetAnchoredPosition(rect.anchoredPosition() + Vector2(cx, cy));
}

// Zeroes the blocked axes in the caller's diff and reports whether any movement is left.
bool KingdomMiniMapMovement::CanMove(Vector2& diff) const {
  const float z = ZoomValue();
  if (z <= curWidthPercent) diff.x = 0;
  if (z <= curHeightPercent) diff.y = 0;
  return diff.x != 0 || diff.y != 0;
}

void KingdomMiniMapMovement::BeginDrag(Vector3 screenPos) {
  // A glide or zoom left running would go on changing the view under the finger.
  StopGlide();
  ClearZoomTween();
  isDraging = true;
  mapRootOrigin = Pan();
  screenOrigin = m_NowScreenPos = m_PrevScreenPos = screenPos;
}

void KingdomMiniMapMovement::DoDrag(Vector3 screenPos) {
  if (!isDraging) return;
  if (screenPos != m_NowScreenPos) {
    const Vector2 d(screenPos.x - screenOrigin.x, screenPos.y - screenOrigin.y);
    // Measured from the drag's start, not added step by step, so corrections made by Limit don't
    // pile up.
    SetPan(mapRootOrigin + d * m_dragMulti);
    if (mapTextureRoot) Limit(*mapTextureRoot, d);
  }
  // Updated even when the finger hasn't moved, so holding still before release makes the two
  // positions equal and no glide follows.
  m_PrevScreenPos = m_NowScreenPos;
  m_NowScreenPos = screenPos;
}

// Ends the drag without a glide; RouteDrag uses this form when a pinch cuts in.
void KingdomMiniMapMovement::EndDrag(Vector3) { isDraging = false; }

void KingdomMiniMapMovement::EndDrag() {
  if (!isDraging) return;
  isDraging = false;
  const Vector2 v(m_NowScreenPos.x - m_PrevScreenPos.x, m_NowScreenPos.y - m_PrevScreenPos.y);
  // The limit is squared: the last step must be longer than 5. A step of (3,4) gives exactly 25
  // and doesn't glide, (4,4) gives 32 and does.
  if (dragEndTween && v.sqrMagnitude() > 25)
    MoveTo(Pan() + v * dragDistanceMulti * m_dragMulti, v * dragDistanceMulti, dragDistanceTime);
}

void KingdomMiniMapMovement::StopMove() {
  StopGlide();
  isDraging = false;
}

// Here time only chooses between a jump and a glide; NaN, zero and negatives jump. How long a
// glide lasts is decided by dragDistanceTime in UpdateMove.
void KingdomMiniMapMovement::MoveTo(Vector2 target, Vector2 direction, float time) {
  if (!(time > 0)) {
    SetPan(target);
    if (mapTextureRoot) Limit(*mapTextureRoot, direction);
    return;
  }
  // Removes an earlier subscription first, so UpdateMove isn't bound twice.
  StopGlide();
  moveTime = 0;
  moveGO = mapTextureRoot;
  updateV2 = target;
  updateDirV2 = direction;
  if (Updater* u = Updater::Instance()) {
    u->OnUpdate += Tolvane::Delegate<void(float)>::Bind(this, &KingdomMiniMapMovement::UpdateMove);
    // Set only after subscribing, so StopGlide unsubscribes only what was added.
    gliding_ = true;
  }
}

void KingdomMiniMapMovement::UpdateMove(float dt) {
  moveTime += dt;
  if (moveTime > dragDistanceTime) StopGlide();  // this frame's step still runs
  engine::RectTransform* rect = moveGO.get();
  if (!rect) return StopGlide();
  // Covers a tenth of the remaining way per call, so 100 left becomes 90, then 81. The speed
  // therefore follows the frame rate, not dt.
  rect->SetAnchoredPosition(Vector2::LerpUnclamped(rect->anchoredPosition(), updateV2, 0.1f));
  Limit(*rect, updateDirV2);
}

void KingdomMiniMapMovement::StopGlide() {
  if (!gliding_) return;
  gliding_ = false;
  if (Updater* u = Updater::Instance())
    u->OnUpdate -= Tolvane::Delegate<void(float)>::Bind(this, &KingdomMiniMapMovement::UpdateMove);
}

void KingdomMiniMapMovement::ClearZoomTween() {
  if (!m_ZoomLTDescr) return;
  tween::TweenRunner::Of(engine::World::Current()).Cancel(m_ZoomLTDescr);
  m_ZoomLTDescr = 0;
}

void KingdomMiniMapMovement::EndZoom() {
  ClearZoomTween();
  if (!mapTextureRoot) return;
  const Vector2 c = LocalPoint(*mapTextureRoot, screenCenter, UiCamera());
  // The screen centre in the picture's own space shows which side is in view. Negated, it makes
  // Limit test the edges on that side.
  Limit(*mapTextureRoot, -c);
}

void KingdomMiniMapMovement::ZoomTo(float distance, float time) {
  ClearZoomTween();
  const float z = ClampF(distance, m_ZoomMin, m_ZoomMax);
  // ClampF lets NaN through, so it is caught here. An unchanged zoom also stops here and sends no
  // notification.
  if (!std::isfinite(z) || z == ZoomValue()) return;
  if (time > 0) {
    if (!minimap) return;
    tween::Tween& t = tween::TweenRunner::Of(engine::World::Current()).Scale(minimap->owner(), {z, z, z}, time);
    const int id = t.id();
    t.SetOnComplete([this, id] {
      // Compares ids so that an old tween finishing late can't clear the id of a newer one.
      if (m_ZoomLTDescr == id) m_ZoomLTDescr = 0;
    });
    m_ZoomLTDescr = id;
    return;
  }
  // Zooming out draws the pan towards the origin: with m_ZoomMovePercent 0.1, a pan of 100 becomes
  // 90. It must come before SetScale, which changes the ZoomValue compared here.
  if (z < ZoomValue()) SetPan(Vector2::LerpUnclamped(Pan(), Vector2(), m_ZoomMovePercent));
  SetScale(z);
  EndZoom();
  // Sent only on the immediate path; a timed zoom returns above without it.
  Mevric::Patterns::Facade::GetInstance("KingdomMapFacade")->SendNotification("KingdomMiniMapZoom");
}

// ---- click front end ----

void KingdomMiniMapClick::OnStarted() {
  if (pinch) pinchId_ = pinch->Subscribe([this](const gestures::Gesture& g) { OnPinch(g); });
  if (drag) dragId_ = drag->Subscribe([this](const gestures::Gesture& g) { OnDrag(g); });
  if (tap) tapId_ = tap->Subscribe([this](const gestures::Gesture& g) { OnTap(g); });
}

// The handlers capture this object, so they must be removed before it goes. An id of 0 means there
// was no subscription.
void KingdomMiniMapClick::OnDestroyed() {
  if (pinch && pinchId_) pinch->Unsubscribe(pinchId_);
  if (drag && dragId_) drag->Unsubscribe(dragId_);
  if (tap && tapId_) tap->Unsubscribe(tapId_);
  pinchId_ = dragId_ = tapId_ = 0;
}

void KingdomMiniMapClick::OnPinch(const gestures::Gesture& g) {
  KingdomMiniMapMovement* m = movement.get();
  switch (g.state) {
    case gestures::GestureState::Started:
      // Set before the drag is failed, so a drag handler run by that call already sees the pinch.
      isPinch = true;
      if (drag) drag->ForceFail();
      else gestures::ForceFailFirstActive<gestures::DragRecognizer>();
      break;
    case gestures::GestureState::InProgress:
      // The time of -1 selects ZoomTo's immediate path, so the picture follows the fingers. Zoom 1
      // with delta 20 and m_ZoomMulti 0.01 asks for 1.2.
      if (m) m->ZoomTo(m->ZoomValue() + g.pinchDelta * m->m_ZoomMulti, -1);
      break;
    default: isPinch = false; break;
  }
}

void KingdomMiniMapClick::OnDrag(const gestures::Gesture& g) { Tolvane::RouteDrag(g, isPinch, isDrag, movement.get()); }

void KingdomMiniMapClick::OnTap(const gestures::Gesture& g) {
  // A tap ending while two or more touches are down is ignored.
  if (g.state == gestures::GestureState::Ended && engine::World::Current().input().touchCount() <= 1) Click(g.position);
}

namespace {

// Climbs from the minimap to the nearest canvas and takes its root canvas's camera, which may be
// null.
const engine::Camera* MinimapCamera(const KingdomMiniMapMovement& m) {
  for (const engine::Transform* t = m.minimap ? &m.minimap->owner().transform() : nullptr; t; t = t->parent())
    if (const auto* canvas = t->owner().GetComponent<engine::Canvas>()) return canvas->rootCanvas().eventCamera();
  const UIRoot* root = UIRoot::S();
  return root ? root->uiCamera() : nullptr;
}

}  // namespace

void KingdomMiniMapClick::Click(engine::Vector2 position) {
  KingdomMiniMapMovement* m = movement.get();
  if (!m) return;
  engine::PointerEventData event;
  event.position = position;
  event.pressPosition = position;
  engine::SceneObject* pressed = nullptr;
  // Two ways to pick: through the UI under the pointer while isShowBuild holds, otherwise by a
  // physics ray that passes over trigger colliders.
  if (m->isShowBuild()) {
    pressed = Helper::GetPointerOverSceneObject(&event, nullptr);
  } else {
    // Through the camera the minimap's own canvas is seen by (an overlay canvas has none, and is
    // picked in the world's xy plane); a minimap outside any canvas goes through the UI camera.
    const engine::Camera* cam = MinimapCamera(*m);
    const engine::Ray ray = cam ? cam->ScreenRay(position) : engine::Ray({position.x, position.y, -10000}, Vector3::forward);
    for (const engine::RayHit& hit : engine::physics().CastRayAll(ray, engine::Physics::kInfinity, 32))
      if (hit.collider && !hit.collider->trigger) {
        pressed = &hit.collider->owner();
        break;
      }
  }
  // No report is made for an empty pick, an object with "sub" in its name, or one carrying a
  // MapFlag.
  if (!pressed || pressed->name().find("sub") != std::string::npos || pressed->GetComponent<Tolvane::MapFlag>()) return;
  event.pointerPress = engine::Ref<engine::SceneObject>(pressed);
  if (m->onClick) m->onClick(event);
}

void RegisterKingdomMinimapTypes(engine::TypeRegistry& registry) {
  registry.Add<KingdomMiniMapMovement>();
  registry.Add<KingdomMiniMapClick>();
  registry.Add<MinimapBanKuaiControll>();
  registry.Add<MinimapBlockControll>();
  registry.Add<MinimapNearBlock>();
}
