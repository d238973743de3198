#pragma once
// A drag scroll view for long lists that keeps scene objects only for the items near the
// viewport: rows of cells come from an object pool at one end and go back at the other, and
// the owner learns through callbacks which item each cell shows. Drag with elastic edges,
// inertia, wheel scrolling and a normalised position over all items (not the cells present).
// Optional scroll bars show that position and the visible share of all items; a bar in the
// expand-viewport mode that sits beside the viewport under this object takes its thickness off
// the viewport while it shows, and the layout runs again. The content is expected to lay its cells out with a vertical, horizontal or grid group and
// to fit its size to them. Main thread only.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/event_handlers.h"
#include "engine/ui_scroll.h"
#include "engine/math/vector2.h"
#include "engine/rect_transform.h"
#include "engine/ref.h"
#include "engine/ui_graphics.h"
#include "engine/ui_layout.h"

namespace pool {
class SpawnPool;
}

namespace Tolvane {

class LoopScrollRect : public engine::Component,
                       public engine::IInitializePotentialDragHandler,
                       public engine::IBeginDragHandler,
                       public engine::IEndDragHandler,
                       public engine::IDragHandler,
                       public engine::IScrollHandler,
                       public engine::ICanvasElement,
                       public engine::ILayoutElement,
                       public engine::ILayoutGroup {
  ENGINE_COMPONENT(LoopScrollRect, "Tolvane.LoopScrollRect", engine::Component)

 public:
  enum class MovementType : int32_t { Unrestricted = 0, Elastic = 1, Clamped = 2 };
  enum class ScrollbarVisibility : int32_t { Permanent = 0, AutoHide = 1, AutoHideAndExpandViewport = 2 };
  using CellSpawnDelegate = std::function<void(engine::Transform*, int32_t, bool)>;
  using CellDespawnDelegate = std::function<void(engine::Transform*, int32_t)>;
  using CellPrefabDelegate = std::function<std::string(int32_t)>;
  using ScrollRectEvent = engine::Event<engine::Vector2>;

  CellSpawnDelegate spawnDelegate;
  CellDespawnDelegate despawnDelegate;
  CellPrefabDelegate prefabDelegate;
  engine::Ref<pool::SpawnPool> cellPool;
  std::string prefabName;
  int32_t totalCount = 0;  // negative: endless
  bool initOnStart = false;
  float threshold = 100;
  bool reverseDirection = false;
  float rubberScale = 1;
  int32_t itemTypeStart = 0;
  int32_t itemTypeEnd = 0;
  int32_t directionSign = 0;

  engine::Ref<engine::RectTransform> m_Content;
  bool m_Horizontal = true, m_Vertical = true;
  MovementType m_MovementType = MovementType::Elastic;
  float m_Elasticity = 0.1f;
  bool m_Inertia = true;
  float m_DecelerationRate = 0.135f;
  float m_ScrollSensitivity = 1;
  engine::Ref<engine::RectTransform> m_Viewport;
  ScrollbarVisibility m_HorizontalScrollbarVisibility = ScrollbarVisibility::Permanent;
  ScrollbarVisibility m_VerticalScrollbarVisibility = ScrollbarVisibility::Permanent;
  float m_HorizontalScrollbarSpacing = 0, m_VerticalScrollbarSpacing = 0;
  float flexibleWidthValue = -1;

  engine::Scrollbar* horizontalScrollbar() const { return hBar_.get(); }
  engine::Scrollbar* verticalScrollbar() const { return vBar_.get(); }
  // Moves the value listener from the old bar to the new one.
  void SetHorizontalScrollbar(engine::Scrollbar* bar) { SetScrollbar(bar, 0); }
  void SetVerticalScrollbar(engine::Scrollbar* bar) { SetScrollbar(bar, 1); }
  void SetHorizontalScrollbarVisibility(ScrollbarVisibility v);
  void SetVerticalScrollbarVisibility(ScrollbarVisibility v);
  void SetHorizontalScrollbarSpacing(float s);
  void SetVerticalScrollbarSpacing(float s);
  // Whether a bar shrinks the viewport (read before each layout).
  bool horizontalScrollbarExpands() const { return room_.hExpand; }
  bool verticalScrollbarExpands() const { return room_.vExpand; }

  // Restarts the list at an item (in play only).
  void RefillCells(int32_t startIdx = 0);
  // Re-binds the current cells to the current data; surplus cells go back to the pool.
  void RefreshCells();
  // Gives every cell back, last first, and empties the list.
  void ClearCells();
  void StopMovement() { velocity_ = engine::Vector2(); }

  engine::RectTransform* content() const { return m_Content.get(); }
  ScrollRectEvent& onValueChanged() { return onValueChanged_; }
  engine::Vector2 velocity() const { return velocity_; }
  void SetVelocity(engine::Vector2 v) { velocity_ = v; }
  bool dragging() const { return dragging_; }
  // Over all items: 0.5 (and not settable) with no items or no cells.
  engine::Vector2 normalizedPosition();
  void SetNormalizedPosition(engine::Vector2 v);
  float horizontalNormalizedPosition();
  void SetHorizontalNormalizedPosition(float v) { SetNormalizedPosition(v, 0); }
  float verticalNormalizedPosition();
  void SetVerticalNormalizedPosition(float v) { SetNormalizedPosition(v, 1); }
  int32_t contentConstraintCount();
  float contentSpacing();

  // Pointer events (left button only).
  void OnInitializePotentialDrag(engine::PointerEventData& data) override;
  void OnBeginDrag(engine::PointerEventData& data) override;
  void OnEndDrag(engine::PointerEventData& data) override;
  void OnDrag(engine::PointerEventData& data) override;
  void OnScroll(engine::PointerEventData& data) override;

  // Canvas element and layout.
  void Rebuild(engine::CanvasUpdate stage) override;
  void CalculateLayoutInputHorizontal() override {}
  void CalculateLayoutInputVertical() override {}
  float minWidth() const override { return -1; }
  float preferredWidth() const override { return -1; }
  float flexibleWidth() const override { return flexibleWidthValue; }
  float minHeight() const override { return -1; }
  float preferredHeight() const override { return -1; }
  float flexibleHeight() const override { return -1; }
  int layoutPriority() const override { return -1; }
  // The viewport's share of the bars (when they expand it), then the bars' own places.
  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;
  bool IsActive() const;

  // The end-of-frame step (tests and the benchmark may call the frame normally instead).
  void StepFrame(float dt);

  // Per axis (0 x, 1 y): the view and content bounds in viewport space, as last computed.
  using Bounds2 = engine::ScrollBounds;
  const Bounds2& viewBounds() const { return viewBounds_; }
  const Bounds2& contentBounds() const { return contentBounds_; }

 protected:
  LoopScrollRect() = default;
  // The asset fields both variants share.
  template <class T>
  static void DescribeFields(engine::TypeBuilder<T>& t);
  virtual float GetSize(engine::RectTransform& item) = 0;
  virtual float GetDimension(engine::Vector2 v) const = 0;
  virtual engine::Vector2 GetVector(float value) const = 0;
  virtual bool UpdateItems(const Bounds2& /*view*/, const Bounds2& /*content*/) { return false; }
  int axis() const { return directionSign == 1 ? 0 : 1; }
  engine::GridLayoutGroup* grid();

  float NewItemAtStart();
  float DeleteItemAtStart();
  float NewItemAtEnd();
  float DeleteItemAtEnd();
  bool FitSide(float gap, bool atEnd);

  void OnEnabled() override;
  void OnDisabled() override;
  void OnStarted() override;
  void OnLateStep() override;
  void OnRectSizeChanged() override;

 private:
  engine::RectTransform* viewRect();
  engine::RectTransform* InstantiateNextItem(int32_t itemIdx);
  void ReturnObject(engine::Transform* cell, int32_t index);
  void Shift(engine::Vector2 by);
  void Relayout();
  void UpdateBounds(bool updateItems);
  Bounds2 ContentBoundsInView();
  engine::Vector2 CalculateOffset(engine::Vector2 delta) const;
  void SetContentAnchoredPosition(engine::Vector2 position);
  void SetNormalizedPosition(float value, int axis);
  void EnsureLayoutHasRebuilt();
  void UpdatePrevData();
  bool LeftButton(const engine::PointerEventData& d) const { return d.button == engine::InputButton::Left; }
  void GrowThreshold(float size);
  void SetScrollbar(engine::Scrollbar* bar, int axis);
  void Listen(engine::Scrollbar* bar, int axis, bool on);
  void UpdateScrollbars(engine::Vector2 offset);
  void UpdateScrollbarVisibility();
  void UpdateCachedData();
  void SetDirty();
  void SetDirtyCaching();
  bool ScrollingNeeded(int axis) const;

  engine::Ref<engine::Scrollbar> hBar_, vBar_;
  int hListener_ = 0, vListener_ = 0;
  bool updatingBars_ = false;  // the bars' own value events are ours then
  engine::ScrollbarRoom room_;
  // Whether the last layout found scrolling needed along each axis: a change lays out again.
  bool laidOutNeed_[2] = {false, false};

  ScrollRectEvent onValueChanged_;
  engine::Vector2 pointerStartLocalCursor_, contentStartPosition_;
  Bounds2 contentBounds_, viewBounds_;
  engine::Vector2 velocity_;
  bool dragging_ = false;
  engine::Vector2 prevPosition_;
  Bounds2 prevContentBounds_, prevViewBounds_;
  int32_t prevItemTypeStart_ = 0;
  bool hasRebuiltLayout_ = false;
  float cachedSpacing_ = -1;
  int32_t cachedConstraintCount_ = 0;
  engine::Ref<engine::GridLayoutGroup> grid_;
};

class LoopVerticalScrollRect final : public LoopScrollRect {
  ENGINE_COMPONENT(LoopVerticalScrollRect, "Tolvane.LoopVerticalScrollRect", LoopScrollRect)

 public:
  LoopVerticalScrollRect() { directionSign = -1; }
  static void Describe(engine::TypeBuilder<LoopVerticalScrollRect>& t);

 protected:
  void OnCreated() override;
  float GetSize(engine::RectTransform& item) override;
  float GetDimension(engine::Vector2 v) const override { return v.y; }
  engine::Vector2 GetVector(float value) const override { return engine::Vector2(0, value); }
  bool UpdateItems(const Bounds2& view, const Bounds2& content) override;
};

class LoopHorizontalScrollRect final : public LoopScrollRect {
  ENGINE_COMPONENT(LoopHorizontalScrollRect, "Tolvane.LoopHorizontalScrollRect", LoopScrollRect)

 public:
  LoopHorizontalScrollRect() { directionSign = 1; }
  static void Describe(engine::TypeBuilder<LoopHorizontalScrollRect>& t);

 protected:
  void OnCreated() override;
  float GetSize(engine::RectTransform& item) override;
  float GetDimension(engine::Vector2 v) const override { return v.x; }
  engine::Vector2 GetVector(float value) const override { return engine::Vector2(-value, 0); }
  bool UpdateItems(const Bounds2& view, const Bounds2& content) override;
};

}  // namespace Tolvane
