/*
 * Turns pointer input into movement, rotation and callbacks for several UI components. One drags a
 * body within its canvas while background layers follow at their own rates; another watches
 * whether a press leaves an area. A third carries an icon between slots and reports through facade
 * notifications, so the icon itself has to be supplied from outside its handlers. The rotating
 * component turns its target during a drag and hands a fast release to a tween, which the next
 * press cancels. The listeners at the end pass clicks on to assigned callbacks.
 */
#include "ui/drag_movers.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/msic.h"
#include "core/mvc/facade.h"
#include "engine/camera.h"
#include "engine/input.h"
#include "engine/scene_object.h"
#include "engine/ui_layout.h"
#include "engine/world.h"

using engine::PointerEventData;
using engine::RectTransform;
using engine::Vector2;
using engine::Vector3;

// ---- UIDragMover ----

void UIDragMover::Describe(engine::TypeBuilder<UIDragMover>& t) {
  t.Field("canvasRectangle", &UIDragMover::canvasRectangle)
      .Field("isStopMove", &UIDragMover::isStopMove)
      .Field("body", &UIDragMover::body)
      .Field("moveSpeed", &UIDragMover::moveSpeed)
      .Field("bg", &UIDragMover::bg)
      .Field("bgProportion", &UIDragMover::bgProportion)
      .Field("effectStar", &UIDragMover::effectStar)
      .Field("starProportion", &UIDragMover::starProportion)
      .Field("effectFog", &UIDragMover::effectFog)
      .Field("fogProportion", &UIDragMover::fogProportion)
      .Method("Init", &UIDragMover::Init)
      .Method("Reset", &UIDragMover::Reset);
}

// Limits are symmetric around 0: with border (100, -20), the point (150, 5) becomes (100, 0).
Vector2 UIDragMover::Clamp(float x, float y, Vector2 b) {
  // A body smaller than the canvas has a negative border: it stays centred rather than
  // clamping into an empty range.
  const float bx = std::max(b.x, 0.0f), by = std::max(b.y, 0.0f);
  return Vector2(std::clamp(x, -bx, bx), std::clamp(y, -by, by));
}

// Gives how far a layer may move each way before its edge shows: 1200 wide on an 800 canvas gives
// 200. If either rectangle is missing the result is zero, which pins the layer at 0.
Vector2 UIDragMover::HalfExcess(const RectTransform* r) const {
  const RectTransform* c = canvasRectangle.get();
  if (!r || !c) return {};
  const Vector2 rs = r->rect().size(), cs = c->rect().size();
  return Vector2((rs.x - cs.x) / 2, (rs.y - cs.y) / 2);
}

// Sizes are read only here, so this or Reset must run again after the canvas or a layer changes
// size.
void UIDragMover::Init() {
  border = HalfExcess(body.get());
  bgBorder = HalfExcess(bg.get());
  starBorder = HalfExcess(effectStar.get());
  fogBorder = HalfExcess(effectFog.get());
}

// Borders are refreshed first, then each layer is pulled back inside its new limits from where it
// stands now.
void UIDragMover::Reset() {
  Init();
  auto clampAt = [](RectTransform* r, Vector2 b) {
    if (!r) return;
    const Vector2 p = r->anchoredPosition();
    r->SetAnchoredPosition(Clamp(p.x, p.y, b));
  };
  clampAt(body.get(), border);
  clampAt(bg.get(), bgBorder);
  clampAt(effectStar.get(), starBorder);
  clampAt(effectFog.get(), fogBorder);
}

void UIDragMover::OnMove(Vector2 pos) {
  if (RectTransform* b = body.get()) b->SetAnchoredPosition(CheckPos(pos.x, pos.y));
}

// When this returns false the output point must not be used; both drag handlers leave early in
// that case.
bool UIDragMover::CanvasPoint(Vector2 screen, const PointerEventData& d, Vector2& out) const {
  const RectTransform* c = canvasRectangle.get();
  return c && engine::RectUtility::ScreenPointToLocalPointInRectangle(*c, screen, d.pressEventCamera(), out);
}

void UIDragMover::OnBeginDrag(PointerEventData& eventData) {
  if (isStopMove) return;
  Vector2 local;
  // Uses the press position, not the current one, so the point first touched stays under the
  // pointer. A body at x 30 pressed at 100 stores -70; with the pointer at 140 its target is 70.
  if (!CanvasPoint(eventData.pressPosition, eventData, local)) return;
  if (RectTransform* r = body.get()) offset = r->anchoredPosition() - local;
  if (RectTransform* r = bg.get()) bgOffset = r->anchoredPosition() - local;
  if (RectTransform* r = effectStar.get()) starOffset = r->anchoredPosition() - local;
  if (RectTransform* r = effectFog.get()) fogOffset = r->anchoredPosition() - local;
  dragging = true;
}

void UIDragMover::OnDrag(PointerEventData& eventData) {
  if (isStopMove) return;
  RectTransform* b = body.get();
  Vector2 local;
  if (!b || !CanvasPoint(eventData.position, eventData, local)) return;
  targetPosition = local + offset;
  b->SetAnchoredPosition(CheckPos(targetPosition.x, targetPosition.y));
  // Read back after the limits were applied, so the layers react to how far the body really moved.
  const Vector2 now = b->anchoredPosition();
  const Vector2 moved = now - anchoredPrePosition;
  // The layers wait until the body is at least 2 units from where they last moved. A stored x of 0
  // counts as no earlier position and lets them move at once.
  if (anchoredPrePosition.x != 0 && std::sqrt(moved.x * moved.x + moved.y * moved.y) < 2) return;
  anchoredPrePosition = now;
  auto drift = [&](RectTransform* r, Vector2 layerOffset, Vector2& target, float proportion, Vector2 layerBorder) {
    if (!r) return;
    target = local + layerOffset;
    const Vector2 p = r->anchoredPosition();
    // Covers a share of the remaining gap per call: from 10 towards 50 with proportion 0.25, the
    // layer moves to 20. Each layer then obeys its own border.
    const Vector2 next = p + (target - p) * proportion;
    r->SetAnchoredPosition(Clamp(next.x, next.y, layerBorder));
  };
  drift(bg.get(), bgOffset, bgTargetPosition, bgProportion, bgBorder);
  drift(effectStar.get(), starOffset, starTargetPosition, starProportion, starBorder);
  drift(effectFog.get(), fogOffset, fogTargetPosition, fogProportion, fogBorder);
}

void UIDragMover::OnEndDrag(PointerEventData& /*eventData*/) { dragging = false; }

// ---- UIAreaDrag ----

namespace {

// Where the game's single pointer is: the first finger, else the mouse.
Vector2 PointerNow(const engine::Input& in) { return in.touchCount() > 0 ? in.GetTouch(0).position : in.mousePosition(); }

// While a touch exists the mouse is ignored, so the position and the button state come from the
// same source.
bool PointerHeld(const engine::Input& in) {
  if (in.touchCount() > 0) {
    const engine::TouchPhase p = in.GetTouch(0).phase;
    return p != engine::TouchPhase::Ended && p != engine::TouchPhase::Canceled;
  }
  return in.GetMouseButton(0);
}

// A cancelled touch counts as a release, so an interrupted press does not stay down.
bool PointerReleased(const engine::Input& in) {
  if (in.touchCount() > 0) {
    const engine::TouchPhase p = in.GetTouch(0).phase;
    return p == engine::TouchPhase::Ended || p == engine::TouchPhase::Canceled;
  }
  return in.GetMouseButtonUp(0);
}

}  // namespace

// With no area set, no point is inside, so a press never starts.
bool UIAreaDrag::Contains(Vector2 screen) const {
  const RectTransform* a = area.get();
  return a && engine::RectUtility::RectangleContainsScreenPoint(*a, screen, camera.get());
}

void UIAreaDrag::OnPointerDown(PointerEventData& /*eventData*/) {
  if (!canDrag) return;
  isDown = Contains(PointerNow(engine::World::Current().input()));
}

// Polls the pointer while a press is active, so leaving the area is noticed without waiting for an
// exit event.
void UIAreaDrag::OnStep() {
  if (!isDown) return;
  const engine::Input& in = engine::World::Current().input();
  if (PointerHeld(in) && !Contains(PointerNow(in))) {
    // Cleared before the callback, so one press reports leaving only once even if OnPointerExit
    // follows.
    isDown = false;
    if (onDragEnd) onDragEnd(this);
  } else if (PointerReleased(in)) {
    isDown = false;
  }
}

void UIAreaDrag::OnPointerClick(PointerEventData& /*eventData*/) {
  isDown = false;
  if (onClick) onClick();
}

void UIAreaDrag::OnPointerExit(PointerEventData& eventData) {
  // An exit event can arrive while the point is still inside the area; that ends the press without
  // reporting a drag end.
  if (isDown && !Contains(eventData.position) && onDragEnd) onDragEnd(this);
  isDown = false;
}

void UIAreaDrag::OnPointerUp(PointerEventData& /*eventData*/) { isDown = false; }

// ---- UIAreaDrag2 ----

void UIAreaDrag2::OnStarted() {
  isDown = false;
  isInit = false;
  dragicon = nullptr;
}

bool UIAreaDrag2::Inside(Vector2 screen) const {
  const RectTransform* a = area.get();
  return a && engine::RectUtility::RectangleContainsScreenPoint(*a, screen, camera.get());
}

void UIAreaDrag2::Send(const char* name, engine::Value body) {
  Mevric::Patterns::Facade::GetInstance(kFacade)->SendNotification(name, body);
}

void UIAreaDrag2::OnDrag(PointerEventData& eventData) {
  if (id == 0) return;
  // The drag begins only once the pointer has left the slot. After that the flag stays set, so
  // coming back over the slot does not interrupt the icon.
  if (!isDown) {
    if (Inside(eventData.position)) return;
    isDown = true;
  }
  engine::SceneObject* icon = dragicon.get();
  if (!icon) {
    // The icon is requested once, not on every drag event. Until dragicon has been filled in,
    // further events move nothing.
    if (!isInit) {
      isInit = true;
      auto info = std::make_shared<DragInfo>();
      info->id = id;
      info->index = index;
      Send("DragIconInit", engine::Value::Payload(info));
    }
    return;
  }
  if (RectTransform* r = icon->rectTransform()) {
    Vector3 world;
    // The point is projected onto the plane of the icon's own rectangle; if that fails, the icon
    // keeps its last position.
    if (engine::RectUtility::ScreenPointToWorldPointInRectangle(*r, eventData.position, camera.get(), world))
      r->SetPosition(world);
  }
}

void UIAreaDrag2::OnEndDrag(PointerEventData& eventData) {
  engine::SceneObject* icon = dragicon.get();
  // No icon means nothing was carried, so neither notification is sent.
  if (!icon) return;
  isInit = false;
  engine::Destroy(*icon);
  dragicon = nullptr;
  Send("CleanDrag", {});
  // CleanDrag goes out first in either case. The second message follows only for a release outside
  // this slot with an index above 0.
  if (!Inside(eventData.position) && index > 0)
    Send("WallWithDrawStaionGroup", engine::Value::Payload(std::make_shared<SingleDragInfo>(id, index)));
}

void UIAreaDrag2::OnDrop(PointerEventData& eventData) {
  if (!Inside(eventData.position)) return;
  engine::SceneObject* dragged = eventData.pointerDrag.get();
  if (!dragged) return;
  // This handler runs on the receiving slot: the dragged object supplies the source id and index,
  // and this component supplies the drop id and index.
  UIAreaDrag2& from = Tolvane::Msic::SafeAddComponent<UIAreaDrag2>(*dragged);
  auto info = std::make_shared<DragInfo>();
  info->id = from.id;
  info->index = from.index;
  info->dropId = id;
  info->dropIndex = index;
  Send("ChangeWallSubStation", engine::Value::Payload(info));
}

void UIAreaDrag2::OnPointerClick(PointerEventData& /*eventData*/) {
  // Makes the next drag leave the slot again before it counts.
  isDown = false;
  if (onClick) onClick();
}

// ---- ScrollRotateHandler ----

void ScrollRotateHandler::Describe(engine::TypeBuilder<ScrollRotateHandler>& t) {
  t.Field("m_Target", &ScrollRotateHandler::m_Target)
      .Field("m_PrefectAngle", &ScrollRotateHandler::m_PrefectAngle)
      .Field("m_limitAngleMin", &ScrollRotateHandler::m_limitAngleMin)
      .Field("m_limitAngleMax", &ScrollRotateHandler::m_limitAngleMax)
      .Field("m_PrefectStop", &ScrollRotateHandler::m_PrefectStop)
      .Field("m_Distance2Angle", &ScrollRotateHandler::m_Distance2Angle)
      .Field("m_Diatance2Time", &ScrollRotateHandler::m_Diatance2Time)
      .Field("hasLimitRotate", &ScrollRotateHandler::hasLimitRotate);
}

// Returns true on the limit as well as beyond it, so a value equal to min or max also reports as
// limited.
bool ScrollRotateHandler::Clamp(float& v, float min, float max) {
  if (v <= min) {
    v = min;
    return true;
  }
  if (v >= max) {
    v = max;
    return true;
  }
  return false;
}

bool ScrollRotateHandler::Clamp(Vector3& v, Vector3 min, Vector3 max) {
  // Each axis is evaluated into its own variable because a chained || would stop at the first true
  // and leave later axes unclamped.
  const bool x = Clamp(v.x, min.x, max.x);
  const bool y = Clamp(v.y, min.y, max.y);
  const bool z = Clamp(v.z, min.z, max.z);
  return x || y || z;
}

void ScrollRotateHandler::CancelTweens() {
  if (engine::Transform* t = m_Target.get()) tween::TweenRunner::Of(engine::World::Current()).Cancel(t->owner());
}

// A press alone stops a running fling, even if no drag follows.
void ScrollRotateHandler::OnPointerDown(PointerEventData& /*eventData*/) { CancelTweens(); }

void ScrollRotateHandler::OnBeginDrag(PointerEventData& eventData) {
  CancelTweens();
  // Replaces the point left from the previous drag, which would otherwise make the first step
  // jump.
  m_PreTouchPos = eventData.position;
}

void ScrollRotateHandler::OnDrag(PointerEventData& eventData) {
  isDrag = true;
  // Previous minus current, so moving left turns the target by a positive angle: from 100 to 90 at
  // 0.5 degrees per unit adds 5 degrees.
  const float dx = m_PreTouchPos.x - eventData.position.x;
  m_PreTouchPos = eventData.position;
  engine::Transform* t = m_Target.get();
  if (!t) return;
  Vector3 e = t->localEulerAngles();
  e.y += dx * m_Distance2Angle;
  if (hasLimitRotate) Clamp(e, m_limitAngleMin, m_limitAngleMax);
  t->SetLocalEulerAngles(e);
}

void ScrollRotateHandler::OnEndDrag(PointerEventData& eventData) {
  lastFlingSeconds_ = 0;
  // OnDrag has already moved the stored point, so this is only the distance since the last drag
  // event, a measure of release speed.
  const float dx = m_PreTouchPos.x - eventData.position.x;
  const float a = m_Distance2Angle * dx * 6;
  // Slow releases do not fling. At 0.5 degrees per unit, a last step of 50 gives 150 and stops
  // here, while 80 gives 240 and goes on.
  if (a > -180 && a < 180) return;
  engine::Transform* t = m_Target.get();
  if (!t) return;
  const Vector3 e = t->localEulerAngles();
  float y = e.y + a;
  if (m_PrefectStop) {
    // Lands on the preferred angle in the turn that was reached. From 200 with a fling of 240, y
    // is 440, which is one turn, so a preferred 90 ends at 450. From 30 with -240, y is -210 and
    // the end is 90 - 360 = -270.
    const float turns = std::trunc(y / 360);
    y = (a > 0 ? m_PrefectAngle.y : m_PrefectAngle.y - 360) + 360 * turns;
  }
  lastFlingY_ = y;
  // A faster release travels for longer, since the duration grows with the length of the last
  // step.
  lastFlingSeconds_ = std::fabs(dx) * m_Diatance2Time;
  tween::TweenRunner::Of(engine::World::Current())
      .Rotate(t->owner(), Vector3(e.x, y, e.z), lastFlingSeconds_)
      .SetEase(m_EaseType);
}

void ScrollRotateHandler::OnPointerClick(PointerEventData& /*eventData*/) { isDrag = false; }

// ---- listeners ----

PointerClickListener* PointerClickListener::Get(engine::SceneObject* go) {
  // A null object gives null back, so callers must check before assigning a callback; the other
  // two Get methods keep the same rule.
  return go ? &Tolvane::Msic::SafeAddComponent<PointerClickListener>(*go) : nullptr;
}

void PointerClickListener::OnPointerClick(PointerEventData& eventData) {
  engine::SceneObject* self = &owner();
  engine::SceneObject* raw = eventData.rawPointerPress.get();
  Vector3 p;
  // The local position is worked out only when a callback that takes it is set.
  if (onClickPos || onClickPosOrObject) {
    const engine::Camera* cam = eventData.pressEventCamera();
    // The screen point at depth 0: where its ray starts.
    const Vector3 world = cam ? cam->ScreenRay(eventData.position).origin
                              : Vector3(eventData.position.x, eventData.position.y, 0);
    p = transform().PointToLocal(world);
  }
  // A callback may destroy this object. The reference is tested before each later callback, so the
  // remaining ones are skipped once the object is gone.
  engine::Ref<engine::SceneObject> alive(self);
  if (onClick) onClick(self);
  if (onClickPos && alive) onClickPos(self, p);
  if (onClickObject && alive) onClickObject(self, raw);
  if (onClickPosOrObject && alive) onClickPosOrObject(self, raw, p);
}

PointerListener* PointerListener::Get(engine::SceneObject* go) {
  return go ? &Tolvane::Msic::SafeAddComponent<PointerListener>(*go) : nullptr;
}

#include "ui/widgets.h"

EventTriggerListener* EventTriggerListener::Get(engine::SceneObject* go) {
  return go ? &Tolvane::Msic::SafeAddComponent<EventTriggerListener>(*go) : nullptr;
}
