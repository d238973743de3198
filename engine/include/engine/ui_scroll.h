#pragma once
// Scroll bars and the standard scroll view. Main thread.
//
// A scroll bar holds a value in [0, 1] and the handle's share of the track; its handle (a rect
// under the track) is placed through its anchors, and dragging the handle moves the value so
// that the grab point stays under the finger. A press on the track beside the handle pages one
// handle size towards the press.
//
// The scroll view moves its content inside its viewport: a drag moves the content with the
// finger (with a rubber band past the edges when elastic), a release keeps it gliding by its
// velocity (inertia), an elastic view springs back to its edges, a clamped one never passes
// them. Its bars show the visible share and position; a bar's value moves the view.
#include <cstdint>

#include "engine/event_handlers.h"
#include "engine/math/vector2.h"
#include "engine/rect_transform.h"
#include "engine/ref.h"
#include "engine/ui_graphics.h"
#include "engine/ui_layout.h"

namespace engine {

// A scroll view's view or content rectangle, in the view's space.
struct ScrollBounds {
  Vector2 min, max;
  Vector2 size() const { return max - min; }
  Vector2 center() const { return (min + max) * 0.5f; }
  bool operator==(const ScrollBounds&) const = default;
};
// The content's bounds grown to the view's size on each axis where it is smaller, kept on the
// side its pivot names.
ScrollBounds CoverView(const ScrollBounds& content, const ScrollBounds& view, Vector2 pivot);
// How far the content, moved by `delta`, must go back to cover the view on the axes that scroll.
Vector2 OffsetToCover(const ScrollBounds& content, const ScrollBounds& view, Vector2 delta, bool horizontal,
                      bool vertical);

class Scrollbar final : public Selectable,
                        public IBeginDragHandler,
                        public IDragHandler,
                        public IInitializePotentialDragHandler {
  ENGINE_COMPONENT(Scrollbar, "engine.Scrollbar", Selectable)

 public:
  enum class Direction : int32_t { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };
  Scrollbar() = default;
  Ref<RectTransform> handleRect;
  Direction direction = Direction::LeftToRight;
  int32_t numberOfSteps = 0;  // 0: continuous
  Event<float> onValueChanged;
  static void Describe(TypeBuilder<Scrollbar>& t);

  float value() const { return value_; }
  float size() const { return size_; }
  // Clamped to [0, 1] (and to the steps); a changed value is announced.
  void SetValue(float v) { Set(v, true); }
  void SetValueWithoutNotify(float v) { Set(v, false); }
  void SetSize(float s);
  // Places the handle for the value and size.
  void UpdateVisuals();

  void OnPointerDown(PointerEventData& data) override;
  void OnBeginDrag(PointerEventData& data) override;
  void OnDrag(PointerEventData& data) override;
  void OnInitializePotentialDrag(PointerEventData& data) override { data.useDragThreshold = false; }

 protected:
  void OnEnabled() override;
  void OnRectSizeChanged() override { UpdateVisuals(); }

 private:
  void Set(float v, bool notify);
  bool MayDrag(const PointerEventData& data) const;
  RectTransform* track() const;
  int axis() const { return direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1; }
  bool reversed() const { return direction == Direction::RightToLeft || direction == Direction::TopToBottom; }
  float value_ = 0;
  float size_ = 0.2f;
  Vector2 offset_;  // the grab point from the handle's centre
  bool grabbed_ = false;
};

class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IEndDragHandler,
                   public IDragHandler,
                   public IScrollHandler,
                   public ICanvasElement {
  ENGINE_COMPONENT(ScrollRect, "engine.ScrollRect", Component)

 public:
  // The platform's numbering.
  enum class MovementType : int32_t { Unrestricted = 0, Elastic = 1, Clamped = 2 };
  enum class ScrollbarVisibility : int32_t { Permanent = 0, AutoHide = 1, AutoHideAndExpandViewport = 2 };
  using Bounds2 = ScrollBounds;

  ScrollRect() = default;
  Ref<RectTransform> m_Content;
  bool m_Horizontal = true, m_Vertical = true;
  MovementType m_MovementType = MovementType::Elastic;
  float m_Elasticity = 0.1f;
  bool m_Inertia = true;
  float m_DecelerationRate = 0.135f;
  float m_ScrollSensitivity = 1;
  Ref<RectTransform> m_Viewport;  // unset: this object's rect
  ScrollbarVisibility m_HorizontalScrollbarVisibility = ScrollbarVisibility::Permanent;
  ScrollbarVisibility m_VerticalScrollbarVisibility = ScrollbarVisibility::Permanent;
  Event<Vector2> onValueChanged;  // the normalised position
  static void Describe(TypeBuilder<ScrollRect>& t);

  RectTransform* content() const { return m_Content.get(); }
  RectTransform* viewRect() const;
  Scrollbar* horizontalScrollbar() const { return hBar_.get(); }
  Scrollbar* verticalScrollbar() const { return vBar_.get(); }
  // Moves the value listener from the old bar to the new one.
  void SetHorizontalScrollbar(Scrollbar* bar);
  void SetVerticalScrollbar(Scrollbar* bar);

  Vector2 velocity() const { return velocity_; }
  void SetVelocity(Vector2 v) { velocity_ = v; }
  void StopMovement() { velocity_ = Vector2(); }
  bool dragging() const { return dragging_; }
  bool IsActive() const { return activeAndEnabled() && static_cast<bool>(m_Content); }

  // 0 at the left (bottom) edge, 1 at the right (top); a content no larger than the view reads
  // 0 or 1 by which side it sits on. Setting moves the content (and stops that axis).
  Vector2 normalizedPosition();
  void SetNormalizedPosition(Vector2 v);
  float horizontalNormalizedPosition();
  float verticalNormalizedPosition();
  void SetHorizontalNormalizedPosition(float v) { SetNormalizedPosition(v, 0); }
  void SetVerticalNormalizedPosition(float v) { SetNormalizedPosition(v, 1); }

  // Pointer events (left button only).
  void OnInitializePotentialDrag(PointerEventData& data) override;
  void OnBeginDrag(PointerEventData& data) override;
  void OnEndDrag(PointerEventData& data) override;
  void OnDrag(PointerEventData& data) override;
  void OnScroll(PointerEventData& data) override;

  void Rebuild(CanvasUpdate stage) override;

  // The end-of-frame step over `dt` seconds (run each late step on the unscaled frame time).
  void StepFrame(float dt);
  const Bounds2& viewBounds() const { return viewBounds_; }
  const Bounds2& contentBounds() const { return contentBounds_; }

 protected:
  void OnEnabled() override;
  void OnDisabled() override;
  void OnLateStep() override;
  void OnRectSizeChanged() override;
  void SetContentAnchoredPosition(Vector2 position);
  void UpdateBounds();
  Vector2 CalculateOffset(Vector2 delta) const;

 private:
  void SetNormalizedPosition(float value, int axis);
  void EnsureLayoutHasRebuilt();
  void UpdatePrevData();
  void UpdateScrollbars(Vector2 offset);
  void UpdateScrollbarVisibility();
  void Listen(Scrollbar* bar, int axis, bool on);
  Bounds2 ContentBoundsInView() const;

  Ref<Scrollbar> hBar_, vBar_;
  int hListener_ = 0, vListener_ = 0;
  bool updatingBars_ = false;  // the bars' own value events are ours then
  Vector2 pointerStartLocalCursor_, contentStartPosition_;
  Bounds2 contentBounds_, viewBounds_;
  Vector2 velocity_;
  bool dragging_ = false;
  Vector2 prevPosition_;
  Bounds2 prevContentBounds_, prevViewBounds_;
  bool hasRebuiltLayout_ = false;
};

}  // namespace engine
