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
// them. Its bars show the visible share and position; a bar's value moves the view. A bar in the
// expand-viewport mode beside the viewport under the view's object takes its room from the
// viewport while it shows, and the layout runs again.
#include <cstdint>
#include <functional>
#include <utility>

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

class Scrollbar;

// The room a scroll view's bars take from its viewport in the expand-viewport mode. Read, before
// each layout, finds the bars that take it: those in that mode, when the viewport and every bar
// present are children of the scroll view's own object.
struct ScrollbarRoom {
  bool hExpand = false, vExpand = false;
  float hHeight = 0, vWidth = 0;  // the bars' thickness
  void Read(const Transform& self, const RectTransform* view, const Scrollbar* h, bool hMode, const Scrollbar* v,
            bool vMode);
  bool drivesViewport() const { return hExpand || vExpand; }
  // The horizontal layout pass: the viewport fills the scroll view, then leaves each bar that
  // scrolling needs its thickness and spacing. `update(rebuildContent)` lays the content out
  // again when asked and recomputes the bounds that `needed(axis)` reads. A content that holds
  // the scroll view itself lays it out from inside this pass: that inner pass does nothing.
  void LayOutViewport(RectTransform& view, float hSpacing, float vSpacing, const std::function<void(bool)>& update,
                      const std::function<bool(int)>& needed);
  // The vertical layout pass: each bar spans its side beside the other bar's room.
  void LayOutBars(Scrollbar* h, Scrollbar* v, float hSpacing, float vSpacing, bool hNeeded, bool vNeeded) const;

 private:
  bool layingOut_ = false;
};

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

// Adds a view's listener to a bar's value events (once) or takes it off; `id` keeps it between calls.
template <class F>
void ListenToScrollbar(Scrollbar* bar, int& id, bool on, F&& onValue) {
  if (!bar) {
    id = 0;
  } else if (!on) {
    bar->onValueChanged.RemoveListener(id);
    id = 0;
  } else if (!id) {
    id = bar->onValueChanged.AddListener(std::forward<F>(onValue));
  }
}

class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IEndDragHandler,
                   public IDragHandler,
                   public IScrollHandler,
                   public ICanvasElement,
                   public ILayoutGroup {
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
  float m_HorizontalScrollbarSpacing = 0, m_VerticalScrollbarSpacing = 0;  // between viewport and bar
  Event<Vector2> onValueChanged;  // the normalised position
  static void Describe(TypeBuilder<ScrollRect>& t);

  RectTransform* content() const { return m_Content.get(); }
  RectTransform* viewRect() const;
  Scrollbar* horizontalScrollbar() const { return hBar_.get(); }
  Scrollbar* verticalScrollbar() const { return vBar_.get(); }
  // Moves the value listener from the old bar to the new one.
  void SetHorizontalScrollbar(Scrollbar* bar);
  void SetVerticalScrollbar(Scrollbar* bar);
  // These lay the view out again.
  void SetHorizontalScrollbarVisibility(ScrollbarVisibility v);
  void SetVerticalScrollbarVisibility(ScrollbarVisibility v);
  void SetHorizontalScrollbarSpacing(float s);
  void SetVerticalScrollbarSpacing(float s);
  // Whether a bar shrinks the viewport while it shows (read before each layout).
  bool horizontalScrollbarExpands() const { return room_.hExpand; }
  bool verticalScrollbarExpands() const { return room_.vExpand; }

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
  // The viewport's share of the bars (when they expand it), then the bars' own places.
  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;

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
  void UpdateCachedData();
  bool ScrollingNeeded(int axis) const;
  void SetDirty();
  void SetDirtyCaching();
  void Listen(Scrollbar* bar, int axis, bool on);
  Bounds2 ContentBoundsInView() const;

  Ref<Scrollbar> hBar_, vBar_;
  int hListener_ = 0, vListener_ = 0;
  bool updatingBars_ = false;  // the bars' own value events are ours then
  ScrollbarRoom room_;
  bool laidOutNeed_[2] = {false, false};  // scrolling needed at the last layout, per axis
  Vector2 pointerStartLocalCursor_, contentStartPosition_;
  Bounds2 contentBounds_, viewBounds_;
  Vector2 velocity_;
  bool dragging_ = false;
  Vector2 prevPosition_;
  Bounds2 prevContentBounds_, prevViewBounds_;
  bool hasRebuiltLayout_ = false;
};

}  // namespace engine
