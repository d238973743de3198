#pragma once
// UI layout: elements report minimum, preferred and flexible sizes; groups and fitters place and
// size rect children from them. A layout marked for rebuild is rebuilt at the canvas phase (9),
// or at once by ForceRebuildLayoutImmediate or ForceUpdateCanvases. A rebuild runs, over the
// marked root's subtree: horizontal inputs (children first), horizontal placement (parents
// first), then the same for the vertical axis.
//
// Placement along an axis by a group: SetChildAlongAxis anchors the child at the parent's top
// left (x from the left edge, y down from the top edge) with the given inset and size.
// Main thread.
#include <cstdint>
#include <vector>

#include "engine/component.h"
#include "engine/math/vector2.h"
#include "engine/ref.h"
#include "engine/ui_graphics.h"

namespace engine {

class RectTransform;

struct ILayoutElement {
  virtual ~ILayoutElement() = default;
  virtual void CalculateLayoutInputHorizontal() = 0;
  virtual void CalculateLayoutInputVertical() = 0;
  virtual float minWidth() const = 0;
  virtual float preferredWidth() const = 0;
  virtual float flexibleWidth() const = 0;
  virtual float minHeight() const = 0;
  virtual float preferredHeight() const = 0;
  virtual float flexibleHeight() const = 0;
  virtual int layoutPriority() const = 0;
};

struct ILayoutController {
  virtual ~ILayoutController() = default;
  virtual void SetLayoutHorizontal() = 0;
  virtual void SetLayoutVertical() = 0;
};
// Places its children; a chain of groups is rebuilt from its top.
struct ILayoutGroup : ILayoutController {};
// Sizes its own rect; runs before the groups on the same object.
struct ILayoutSelfController : ILayoutController {};

enum class CanvasUpdate : uint8_t { Prelayout = 0, Layout = 1, PostLayout = 2, PreRender = 3, LatePreRender = 4 };

// A component rebuilt with the canvas: each registered element gets its stages once per update.
struct ICanvasElement {
  virtual ~ICanvasElement() = default;
  virtual void Rebuild(CanvasUpdate stage) = 0;
  virtual void LayoutComplete() {}
  virtual void GraphicUpdateComplete() {}
};

// Sizes read from an object's layout elements: the highest priority that gives a value (>= 0)
// wins, the largest among equals; preferred is at least min. No element: 0.
namespace LayoutUtility {
float GetMinSize(const RectTransform& rect, int axis);
float GetPreferredSize(const RectTransform& rect, int axis);
float GetFlexibleSize(const RectTransform& rect, int axis);
}  // namespace LayoutUtility

namespace LayoutRebuilder {
// Queues the layout that holds this rect (the topmost of an unbroken chain of groups above).
void MarkLayoutForRebuild(RectTransform& rect);
// Rebuilds this rect's subtree now.
void ForceRebuildLayoutImmediate(RectTransform& rect);
}  // namespace LayoutRebuilder

// Queues a canvas element for the next canvas update (once until that update).
void RegisterCanvasElementForLayoutRebuild(Component& element);
void UnRegisterCanvasElementForRebuild(Component& element);
// Runs the queued layout rebuilds and canvas elements now.
void ForceUpdateCanvases();

class LayoutElement final : public Component, public ILayoutElement {
  ENGINE_COMPONENT(LayoutElement, "engine.LayoutElement", Component)

 public:
  LayoutElement() = default;
  bool ignoreLayout = false;
  float minWidthValue = -1, minHeightValue = -1;
  float preferredWidthValue = -1, preferredHeightValue = -1;
  float flexibleWidthValue = -1, flexibleHeightValue = -1;
  int priority = 1;
  static void Describe(TypeBuilder<LayoutElement>& t);

  void CalculateLayoutInputHorizontal() override {}
  void CalculateLayoutInputVertical() override {}
  float minWidth() const override { return minWidthValue; }
  float preferredWidth() const override { return preferredWidthValue; }
  float flexibleWidth() const override { return flexibleWidthValue; }
  float minHeight() const override { return minHeightValue; }
  float preferredHeight() const override { return preferredHeightValue; }
  float flexibleHeight() const override { return flexibleHeightValue; }
  int layoutPriority() const override { return priority; }
};

struct RectOffset {
  int left = 0, right = 0, top = 0, bottom = 0;
  int horizontal() const { return left + right; }
  int vertical() const { return top + bottom; }
};

class LayoutGroup : public Component, public ILayoutElement, public ILayoutGroup {
  ENGINE_COMPONENT(LayoutGroup, "engine.LayoutGroup", Component)

 public:
  RectOffset padding;
  TextAnchor childAlignment = TextAnchor::UpperLeft;

  void CalculateLayoutInputHorizontal() override;
  float minWidth() const override { return totalMin_[0]; }
  float preferredWidth() const override { return totalPreferred_[0]; }
  float flexibleWidth() const override { return totalFlexible_[0]; }
  float minHeight() const override { return totalMin_[1]; }
  float preferredHeight() const override { return totalPreferred_[1]; }
  float flexibleHeight() const override { return totalFlexible_[1]; }
  int layoutPriority() const override { return 0; }
  // Active rect children that do not ignore layout, in child order.
  const std::vector<RectTransform*>& rectChildren() const { return children_; }

  void SetDirty();
  static void SetChildAlongAxis(RectTransform& child, int axis, float pos);
  static void SetChildAlongAxis(RectTransform& child, int axis, float pos, float size);

 protected:
  LayoutGroup() = default;
  void OnEnabled() override { SetDirty(); }
  void OnDisabled() override { SetDirty(); }
  void OnRectSizeChanged() override { SetDirty(); }
  RectTransform& rect() const;
  void SetLayoutInputForAxis(float min, float preferred, float flexible, int axis);
  float GetStartOffset(int axis, float requiredSpaceWithoutPadding) const;
  float GetAlignmentOnAxis(int axis) const;
  float totalMin(int axis) const { return totalMin_[axis]; }
  float totalPreferred(int axis) const { return totalPreferred_[axis]; }
  float totalFlexible(int axis) const { return totalFlexible_[axis]; }

  std::vector<RectTransform*> children_;

 private:
  float totalMin_[2] = {0, 0}, totalPreferred_[2] = {0, 0}, totalFlexible_[2] = {0, 0};
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
  ENGINE_COMPONENT(HorizontalOrVerticalLayoutGroup, "engine.HorizontalOrVerticalLayoutGroup", LayoutGroup)

 public:
  float spacing = 0;
  bool childForceExpandWidth = true, childForceExpandHeight = true;
  bool childControlWidth = true, childControlHeight = true;

 protected:
  HorizontalOrVerticalLayoutGroup() = default;
  void CalcAlongAxis(int axis, bool isVertical);
  void SetChildrenAlongAxis(int axis, bool isVertical);

 private:
  void GetChildSizes(const RectTransform& child, int axis, bool controlSize, bool forceExpand, float& min,
                     float& preferred, float& flexible) const;
};

class HorizontalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
  ENGINE_COMPONENT(HorizontalLayoutGroup, "engine.HorizontalLayoutGroup", HorizontalOrVerticalLayoutGroup)

 public:
  HorizontalLayoutGroup() = default;
  static void Describe(TypeBuilder<HorizontalLayoutGroup>& t);
  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override;
  void SetLayoutHorizontal() override { SetChildrenAlongAxis(0, false); }
  void SetLayoutVertical() override { SetChildrenAlongAxis(1, false); }
};

class VerticalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
  ENGINE_COMPONENT(VerticalLayoutGroup, "engine.VerticalLayoutGroup", HorizontalOrVerticalLayoutGroup)

 public:
  VerticalLayoutGroup() = default;
  static void Describe(TypeBuilder<VerticalLayoutGroup>& t);
  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override;
  void SetLayoutHorizontal() override { SetChildrenAlongAxis(0, true); }
  void SetLayoutVertical() override { SetChildrenAlongAxis(1, true); }
};

class GridLayoutGroup final : public LayoutGroup {
  ENGINE_COMPONENT(GridLayoutGroup, "engine.GridLayoutGroup", LayoutGroup)

 public:
  enum class Corner : int32_t { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 };
  enum class Axis : int32_t { Horizontal = 0, Vertical = 1 };
  enum class Constraint : int32_t { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };

  GridLayoutGroup() = default;
  Corner startCorner = Corner::UpperLeft;
  Axis startAxis = Axis::Horizontal;
  Vector2 cellSize{100, 100};
  Vector2 spacing;
  Constraint constraint = Constraint::Flexible;
  int constraintCount = 2;  // read as at least 1
  static void Describe(TypeBuilder<GridLayoutGroup>& t);

  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override;
  void SetLayoutHorizontal() override { SetCellsAlongAxis(0); }
  void SetLayoutVertical() override { SetCellsAlongAxis(1); }

 private:
  void SetCellsAlongAxis(int axis);
  int count() const { return constraintCount < 1 ? 1 : constraintCount; }
};

class ContentSizeFitter final : public Component, public ILayoutSelfController {
  ENGINE_COMPONENT(ContentSizeFitter, "engine.ContentSizeFitter", Component)

 public:
  enum class FitMode : int32_t { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };
  ContentSizeFitter() = default;
  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::Unconstrained;
  static void Describe(TypeBuilder<ContentSizeFitter>& t);

  void SetLayoutHorizontal() override { Fit(0); }
  void SetLayoutVertical() override { Fit(1); }

 protected:
  void OnEnabled() override;
  void OnRectSizeChanged() override;

 private:
  void Fit(int axis);
};

}  // namespace engine

namespace engine {
class Camera;
// Screen points and rect planes. A null camera is an overlay: the screen is the world's xy plane.
namespace RectUtility {
// Where the screen point's ray meets the rect's plane; false when it runs parallel to it.
bool ScreenPointToWorldPointInRectangle(const RectTransform& rect, Vector2 screen, const Camera* cam, Vector3& world);
bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screen, const Camera* cam, Vector2& local);
bool RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screen, const Camera* cam);
}  // namespace RectUtility
}  // namespace engine
