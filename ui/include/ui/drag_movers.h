/*
 * Turns pointer and drag events into positions, rotations, callbacks and hub messages, keeping
 * each gesture's progress in flags and points on the component itself. The base list decides how
 * events arrive: pointer methods marked override answer a handler interface, while those without
 * it are plain member functions that some caller has to invoke. The panned body must go through
 * Init or Reset before its clamps mean anything, because these compute the borders. The callbacks
 * are single std::function slots, so assigning one replaces the previous listener.
 */
#pragma once
// Components that turn pointer events into movement or script callbacks: a map-like body
// panned inside a canvas rect (with three drifting decoration layers), area watchers that
// report drags out of a rect, a wall-slot drag and drop that reports to the "BattleFacade"
// hub, a model turned by horizontal drags, and pointer listeners fetched with Get(go).
// Main thread only.
#include <cstdint>
#include <functional>

#include "engine/event_handlers.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/rect_transform.h"
#include "engine/ref.h"
#include "engine/value.h"
#include "platform_tween/tween.h"

namespace engine {
// Named here only inside Ref members, so a forward declaration is enough and includers need not
// pull in the camera header.
class Camera;
}

// Implements no handler interface, so OnBeginDrag, OnDrag and OnEndDrag have to be called by
// whoever receives the drag. Body and decoration layers each have their own border and working
// vectors but share one clamp.
class UIDragMover final : public engine::Component {
  ENGINE_COMPONENT(UIDragMover, "UIDragMover", engine::Component)

 public:
  UIDragMover() = default;
  engine::Ref<engine::RectTransform> canvasRectangle;
  bool isStopMove = false;
  bool dragging = false;
  engine::Ref<engine::RectTransform> body;
  float moveSpeed = 0.5f;
  // The farthest the body may be moved on each axis. A body 3000 wide on a canvas 2000 wide gives
  // (3000 - 2000) / 2 = 500 for x. It goes stale when either size changes, until Reset computes it
  // again.
  engine::Vector2 border;
  engine::Vector2 targetPosition, offset, tempCoord;
  engine::Ref<engine::RectTransform> bg;
  // Each layer has its own factor, so the layers need not drift alike: the fog's 0.01 is five
  // times this one.
  float bgProportion = 0.002f;
  // The same set of vectors as the body's, repeated for each layer; a change to how one is panned
  // usually has to be carried through all the sets.
  engine::Vector2 bgBorder, bgTargetPosition, bgOffset, bgTempCoord;
  engine::Ref<engine::RectTransform> effectStar;
  float starProportion = 0.006f;
  engine::Vector2 starBorder, starTargetPosition, starOffset, starTempCoord;
  engine::Ref<engine::RectTransform> effectFog;
  float fogProportion = 0.01f;
  engine::Vector2 fogBorder, fogTargetPosition, fogOffset, fogTempCoord;
  engine::Vector2 anchoredPrePosition;
  static void Describe(engine::TypeBuilder<UIDragMover>& t);

  // Borders: half the size difference between each panned rect and the canvas.
  void Init();
  // Borders again, and everything clamped into them at once.
  void Reset();
  void OnMove(engine::Vector2 pos);
  void OnBeginDrag(engine::PointerEventData& eventData);
  void OnDrag(engine::PointerEventData& eventData);
  void OnEndDrag(engine::PointerEventData& eventData);
  // Reads the stored border and does not refresh it, so the result is only as current as the last
  // Init or Reset. The three variants below differ only in the border they pass.
  engine::Vector2 CheckPos(float x, float y) const { return Clamp(x, y, border); }
  engine::Vector2 CheckBgPos(float x, float y) const { return Clamp(x, y, bgBorder); }
  engine::Vector2 CheckStarPos(float x, float y) const { return Clamp(x, y, starBorder); }
  engine::Vector2 CheckFogPos(float x, float y) const { return Clamp(x, y, fogBorder); }

 private:
  // Static, with the limit passed in, so that body and layers follow one rule. A single vector
  // bounds both directions of each axis.
  static engine::Vector2 Clamp(float x, float y, engine::Vector2 b);
  engine::Vector2 HalfExcess(const engine::RectTransform* r) const;
  // The conversion can fail, so test the result before using `out`.
  bool CanvasPoint(engine::Vector2 screen, const engine::PointerEventData& d, engine::Vector2& out) const;
};

// Only the press and the click come through handler interfaces. OnPointerExit and OnPointerUp are
// ordinary methods, and OnStep gives the component a turn each frame without any event.
class UIAreaDrag final : public engine::Component, public engine::IPointerDownHandler, public engine::IPointerClickHandler {
  ENGINE_COMPONENT(UIAreaDrag, "UIAreaDrag", engine::Component)

 public:
  UIAreaDrag() = default;
  // Receives the component itself, so one function can serve many areas and read `data` to tell
  // them apart.
  std::function<void(UIAreaDrag*)> onDragEnd;
  engine::Ref<engine::Camera> camera;
  engine::Ref<engine::RectTransform> area;
  engine::Value data;
  bool isDown = false;
  std::function<void()> onClick;
  bool canDrag = true;

  void OnPointerDown(engine::PointerEventData& eventData) override;
  void OnPointerClick(engine::PointerEventData& eventData) override;
  void OnPointerExit(engine::PointerEventData& eventData);
  void OnPointerUp(engine::PointerEventData& eventData);

 protected:
  void OnStep() override;
  // Lets go of whatever the callback captured, and leaves nothing to call once the component is
  // destroyed.
  void OnDestroyed() override { onDragEnd = nullptr; }

 private:
  bool Contains(engine::Vector2 screen) const;
};

// There is no begin-drag handler among its bases, so anything done once per drag has to be guarded
// by flags such as isDown.
class UIAreaDrag2 final : public engine::Component,
                          public engine::IDragHandler,
                          public engine::IEndDragHandler,
                          public engine::IDropHandler,
                          public engine::IPointerClickHandler {
  ENGINE_COMPONENT(UIAreaDrag2, "UIAreaDrag2", engine::Component)

 public:
  // Describes both ends of a drop: id and index for the dragged slot, dropId and dropIndex for the
  // receiving one. Since id 0 marks a slot that cannot be dragged, a default-built value names no
  // draggable slot.
  struct DragInfo {
    int32_t id = 0, dropId = 0, index = 0, dropIndex = 0;
  };
  struct SingleDragInfo {
    int32_t id = 0, index = 0;
    // Has to be spelled out, because declaring the two-argument constructor suppresses the
    // implicit default one.
    SingleDragInfo() = default;
    SingleDragInfo(int32_t id_, int32_t index_) : id(id_), index(index_) {}
  };
  static constexpr const char* kFacade = "BattleFacade";

  UIAreaDrag2() = default;
  engine::Ref<engine::Camera> camera;
  engine::Ref<engine::RectTransform> area;
  engine::Ref<engine::SceneObject> dragicon;
  std::function<void()> onClick;
  int32_t id = 0;  // 0: not draggable
  int32_t index = 0;
  bool isDown = false;  // the current drag has left the area
  bool isInit = false;  // the drag icon was asked for

  void OnDrag(engine::PointerEventData& eventData) override;
  void OnEndDrag(engine::PointerEventData& eventData) override;
  void OnDrop(engine::PointerEventData& eventData) override;
  void OnPointerClick(engine::PointerEventData& eventData) override;

 protected:
  void OnStarted() override;

 private:
  bool Inside(engine::Vector2 screen) const;
  // Static because a message depends on nothing in the component: all the receiver needs must be
  // in `body`.
  static void Send(const char* name, engine::Value body);
};

class ScrollRotateHandler final : public engine::Component,
                                  public engine::IDragHandler,
                                  public engine::IBeginDragHandler,
                                  public engine::IEndDragHandler,
                                  public engine::IPointerDownHandler,
                                  public engine::IPointerClickHandler {
  ENGINE_COMPONENT(ScrollRotateHandler, "ScrollRotateHandler", engine::Component)

 public:
  ScrollRotateHandler() = default;
  engine::Ref<engine::Transform> m_Target;
  engine::Vector3 m_PrefectAngle;
  engine::Vector3 m_limitAngleMin, m_limitAngleMax;
  bool m_PrefectStop = true;
  engine::Ref<engine::Component> m_AvatarShow;
  bool isDrag = false;
  engine::Vector2 m_PreTouchPos;
  float m_Distance2Angle = 0.2f;
  float m_Diatance2Time = 0.01f;
  tween::Ease m_EaseType = tween::Ease::InOutQuad;
  bool hasLimitRotate = false;
  static void Describe(engine::TypeBuilder<ScrollRotateHandler>& t);

  // Swaps the reference only; it neither cancels a running tween nor resets the stored angles.
  void SetTarget(engine::Transform* target) { m_Target = target; }
  // Stores the bounds only. hasLimitRotate is a separate switch that this call leaves as it was.
  // Each component of `min` should not exceed that of `max`, or the range is empty.
  void SetLimitRotate(engine::Vector3 min, engine::Vector3 max) {
    m_limitAngleMin = min;
    m_limitAngleMax = max;
  }
  // Clamp in place; true when the value was changed or sits on a limit.
  static bool Clamp(engine::Vector3& v, engine::Vector3 min, engine::Vector3 max);
  // With limits 0 and 10, 5 stays and gives false, 12 becomes 10 and gives true, and 10 stays but
  // still gives true. So true means "at a limit", not "was out of range".
  static bool Clamp(float& v, float min, float max);
  // The fling of the last release: its target y and seconds (0 seconds: none).
  float lastFlingY() const { return lastFlingY_; }
  // Check this before lastFlingY: a target y of 0 can be a real angle, and only 0 seconds says
  // that there was no fling.
  float lastFlingSeconds() const { return lastFlingSeconds_; }

  void OnDrag(engine::PointerEventData& eventData) override;
  void OnBeginDrag(engine::PointerEventData& eventData) override;
  void OnEndDrag(engine::PointerEventData& eventData) override;
  void OnPointerDown(engine::PointerEventData& eventData) override;
  void OnPointerClick(engine::PointerEventData& eventData) override;

 private:
  void CancelTweens();
  float lastFlingY_ = 0, lastFlingSeconds_ = 0;
};

class PointerClickListener final : public engine::Component, public engine::IPointerClickHandler {
  ENGINE_COMPONENT(PointerClickListener, "PointerClickListener", engine::Component)

 public:
  PointerClickListener() = default;
  // The four slots differ only in what they are given, so a listener can take the form that
  // carries just what it needs. Any of them may be empty.
  std::function<void(engine::SceneObject*)> onClick;
  std::function<void(engine::SceneObject*, engine::Vector3)> onClickPos;
  std::function<void(engine::SceneObject*, engine::SceneObject*)> onClickObject;
  std::function<void(engine::SceneObject*, engine::SceneObject*, engine::Vector3)> onClickPosOrObject;
  // The object's listener, added when missing; null for a null object.
  static PointerClickListener* Get(engine::SceneObject* go);
  void OnPointerClick(engine::PointerEventData& eventData) override;
};

// The pointer handlers all go through Call and drop the event data, so their callbacks learn which
// object was hit but not where. A listener that needs the position has to use another component.
class PointerListener final : public engine::Component,
                              public engine::IPointerEnterHandler,
                              public engine::IPointerExitHandler,
                              public engine::IPointerClickHandler,
                              public engine::IPointerUpHandler,
                              public engine::IPointerDownHandler,
                              public engine::ISelectHandler {
  ENGINE_COMPONENT(PointerListener, "PointerListener", engine::Component)

 public:
  PointerListener() = default;
  std::function<void(engine::SceneObject*)> onPointerClick, onPointerEnter, onPointerExit, onPointerUp, onPointerDown;
  std::function<void(engine::BaseEventData&)> onSelect;
  static PointerListener* Get(engine::SceneObject* go);
  void OnPointerEnter(engine::PointerEventData&) override { Call(onPointerEnter); }
  void OnPointerExit(engine::PointerEventData&) override { Call(onPointerExit); }
  void OnPointerClick(engine::PointerEventData&) override { Call(onPointerClick); }
  void OnPointerUp(engine::PointerEventData&) override { Call(onPointerUp); }
  void OnPointerDown(engine::PointerEventData&) override { Call(onPointerDown); }
  // Unlike the pointer callbacks, this one passes the event data on and not the owning object.
  void OnSelect(engine::BaseEventData& d) override {
    if (onSelect) onSelect(d);
  }

 private:
  // The test is needed because calling an empty std::function throws, and slots nobody has set are
  // the normal case.
  void Call(const std::function<void(engine::SceneObject*)>& fn) {
    if (fn) fn(&owner());
  }
};
