/*
 * Computes the sizes and positions of UI rectangles from what their contents ask for. Changes mark
 * a layout root in a per-world queue, which the canvas phase or a forced update drains. A rebuild
 * handles the horizontal axis fully before the vertical one; on each axis sizes are gathered from
 * the children up, then applied from the parents down. Groups collect their children in the
 * horizontal input step and reuse that list in the later steps, so the order of the four passes
 * matters. The closing RectUtility functions map screen points onto rectangles.
 */
#include "engine/ui_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/rect_transform.h"
#include "engine/scene_object.h"
#include "engine/world.h"

namespace engine {

namespace {

// Cell counts from float arithmetic, kept in a range where the int casts are defined.
int SafeCount(float v, int lo = 0) {
  // Written as a negated comparison so that NaN also ends up at lo.
  if (!(v >= static_cast<float>(lo))) return lo;
  if (v > 1e6f) return 1000000;
  // The cast drops the fraction, so 3.9 becomes 3; callers choose floor or ceil beforehand.
  return static_cast<int>(v);
}

float Axis(Vector2 v, int axis) { return axis == 0 ? v.x : v.y; }

// The world's queue of layouts and canvas elements waiting for the canvas update.
class LayoutQueue final : public WorldSubsystem {
 public:
  void OnPhase(Phase phase, World& /*world*/) override {
    if (phase == Phase::Canvas) Run();
  }
  // A root is queued once however often it is marked, so many changes in one frame cost one
  // rebuild in a round.
  void MarkRoot(RectTransform& root) {
    Ref<RectTransform> r(root);
    if (std::find(roots_.begin(), roots_.end(), r) == roots_.end()) roots_.push_back(r);
  }
  void AddElement(Component& c) {
    Ref<Component> r(c);
    if (std::find(elements_.begin(), elements_.end(), r) == elements_.end()) elements_.push_back(r);
  }
  void RemoveElement(Component& c) { std::erase(elements_, Ref<Component>(c)); }
  void Run() {
    if (running_) return;  // a rebuild that forces an update runs inside this one
    running_ = true;
    // Rebuilds may queue more; run until quiet, bounded so a pair that re-marks each other ends.
    for (int round = 0; round < 8 && (!roots_.empty() || !elements_.empty()); ++round) {
      // Swapped with scratch lists that keep their capacity, so marking allocates nothing.
      std::vector<Ref<Component>>& elements = runElements_;
      std::vector<Ref<RectTransform>>& roots = runRoots_;
      // After the swap new marks land in the waiting lists, not in the ones being iterated, and
      // are handled in the next round.
      elements.swap(elements_);
      roots.swap(roots_);
      elements_.clear();
      roots_.clear();
      for (CanvasUpdate stage : {CanvasUpdate::Prelayout, CanvasUpdate::Layout, CanvasUpdate::PostLayout}) {
        // Roots are laid out before the elements get their own Layout call, so those elements see
        // the new sizes.
        if (stage == CanvasUpdate::Layout)
          for (const Ref<RectTransform>& r : roots)
            if (RectTransform* rt = r.get()) LayoutRebuilder::ForceRebuildLayoutImmediate(*rt);
        for (const Ref<Component>& e : elements)
          if (Component* c = e.get())
            if (auto* ce = dynamic_cast<ICanvasElement*>(c)) ce->Rebuild(stage);
      }
      for (const Ref<Component>& e : elements)
        if (Component* c = e.get())
          if (auto* ce = dynamic_cast<ICanvasElement*>(c)) ce->LayoutComplete();
      elements.clear();
      roots.clear();
    }
    // Whatever is still queued after the eighth round stays in the lists for the next Run().
    running_ = false;
  }

 private:
  // roots_ and elements_ collect new marks; the run lists belong to the round in progress and are
  // empty between rounds.
  std::vector<Ref<RectTransform>> roots_, runRoots_;
  std::vector<Ref<Component>> elements_, runElements_;
  bool running_ = false;
};

LayoutQueue& Queue() {
  World& w = World::Current();
  // The queue is created on first use, separately for each world.
  if (auto* q = w.GetSubsystem<LayoutQueue>()) return *q;
  return w.AddSubsystem<LayoutQueue>();
}

// Live components of a kind, without a list: rebuilds run every time a list recycles cells, so they allocate nothing.
template <class T, class F>
void ForEachLive(const SceneObject& o, F&& f) {
  for (Component* c : o.components())
    if (c->alive() && c->activeAndEnabled())
      if (auto* t = dynamic_cast<T*>(c)) f(*t);
}

template <class T>
bool HasLive(const SceneObject& o) {
  for (Component* c : o.components())
    if (c->alive() && c->activeAndEnabled() && dynamic_cast<T*>(c)) return true;
  return false;
}

bool IgnoresLayout(const SceneObject& o) {
  bool ignore = false;
  // One active LayoutElement with the flag is enough, whatever other elements on the object say.
  ForEachLive<LayoutElement>(o, [&](LayoutElement& e) { ignore = ignore || e.ignoreLayout; });
  return ignore;
}

// Picks one value from the active layout components of an object: the highest priority wins, and
// among equals the largest value. With no usable value the fallback is returned.
float GetLayoutProperty(const RectTransform& rect, float (ILayoutElement::*get)() const, float fallback) {
  float best = fallback;
  int bestPriority = std::numeric_limits<int>::min();
  ForEachLive<ILayoutElement>(rect.owner(), [&](ILayoutElement& e) {
    // An ignoring LayoutElement gives no values itself, but other components on the same object
    // still count.
    if (auto* le = dynamic_cast<LayoutElement*>(&e); le && le->ignoreLayout) return;
    const float v = (e.*get)();
    // Negative means not set, and NaN is dropped too. This comes before the priority test, so -1
    // at priority 1 does not hide 50 at priority 0, while 30 at priority 1 does.
    if (!(v >= 0)) return;
    const int p = e.layoutPriority();
    if (p > bestPriority) {
      best = v;
      bestPriority = p;
    } else if (p == bestPriority && v > best) {
      best = v;
    }
  });
  return best;
}

void CalculateInputs(RectTransform& rect, int axis) {
  if (!rect.owner().activeInTree()) return;
  // Children go first because a group adds up the values its children have just computed.
  for (Transform* c : rect.children())
    if (auto* rc = dynamic_cast<RectTransform*>(c)) CalculateInputs(*rc, axis);
  ForEachLive<ILayoutElement>(rect.owner(), [axis](ILayoutElement& e) {
    if (axis == 0) e.CalculateLayoutInputHorizontal();
    else e.CalculateLayoutInputVertical();
  });
}

// Runs in the opposite order to CalculateInputs: a parent sets its children's sizes before they
// place their own children inside them.
void SetLayouts(RectTransform& rect, int axis) {
  if (!rect.owner().activeInTree()) return;
  // Self controllers first: a group places children inside the size its own fitter just set.
  for (bool self : {true, false})
    ForEachLive<ILayoutController>(rect.owner(), [&](ILayoutController& c) {
      // The first pass admits only self controllers and the second only the rest, so no controller
      // runs twice.
      if ((dynamic_cast<ILayoutSelfController*>(&c) != nullptr) != self) return;
      if (axis == 0) c.SetLayoutHorizontal();
      else c.SetLayoutVertical();
    });
  // By index: the controllers place children, they do not add or remove them.
  for (int i = 0; i < rect.childCount(); ++i)
    if (auto* rc = dynamic_cast<RectTransform*>(rect.child(i))) SetLayouts(*rc, axis);
}

}  // namespace

// ---- utilities ----

float LayoutUtility::GetMinSize(const RectTransform& rect, int axis) {
  return GetLayoutProperty(rect, axis == 0 ? &ILayoutElement::minWidth : &ILayoutElement::minHeight, 0);
}

float LayoutUtility::GetPreferredSize(const RectTransform& rect, int axis) {
  const float min = GetMinSize(rect, axis);
  const float pref =
      GetLayoutProperty(rect, axis == 0 ? &ILayoutElement::preferredWidth : &ILayoutElement::preferredHeight, 0);
  // The preferred size is never below the minimum: min 80 and preferred 50 give 80. Layout groups
  // rely on this when they blend between the two.
  return std::max(min, pref);
}

float LayoutUtility::GetFlexibleSize(const RectTransform& rect, int axis) {
  return GetLayoutProperty(rect, axis == 0 ? &ILayoutElement::flexibleWidth : &ILayoutElement::flexibleHeight, 0);
}

void LayoutRebuilder::MarkLayoutForRebuild(RectTransform& rect) {
  RectTransform* root = &rect;
  // Up while the parent is a group: a child's size change re-places its siblings too.
  for (;;) {
    Transform* p = root->parent();
    // The cast of a null parent is null as well, so the climb also ends at the top of the scene.
    auto* pr = dynamic_cast<RectTransform*>(p);
    if (!pr || !HasLive<ILayoutGroup>(pr->owner())) break;
    root = pr;
  }
  // With no controller on the topmost group or on the rectangle itself, a rebuild would have
  // nothing to apply.
  if (!HasLive<ILayoutController>(root->owner()) && !HasLive<ILayoutController>(rect.owner())) return;
  Queue().MarkRoot(*root);
}

// Widths are final before heights are computed, since a height may depend on a width: a flexible
// grid derives its row count from the width applied in the second call. Runs at once and does not
// use the queue.
void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform& rect) {
  CalculateInputs(rect, 0);
  SetLayouts(rect, 0);
  CalculateInputs(rect, 1);
  SetLayouts(rect, 1);
}

void RegisterCanvasElementForLayoutRebuild(Component& element) { Queue().AddElement(element); }
void UnRegisterCanvasElementForRebuild(Component& element) { Queue().RemoveElement(element); }
// Drains the queue now instead of at the canvas phase. Called from within a rebuild it returns at
// once, and the run already under way picks up the new marks.
void ForceUpdateCanvases() { Queue().Run(); }

// ---- layout element ----

void LayoutElement::Describe(TypeBuilder<LayoutElement>& t) {
  t.Field("ignoreLayout", &LayoutElement::ignoreLayout)
      .Field("minWidth", &LayoutElement::minWidthValue)
      .Field("minHeight", &LayoutElement::minHeightValue)
      .Field("preferredWidth", &LayoutElement::preferredWidthValue)
      .Field("preferredHeight", &LayoutElement::preferredHeightValue)
      .Field("flexibleWidth", &LayoutElement::flexibleWidthValue)
      .Field("flexibleHeight", &LayoutElement::flexibleHeightValue)
      .Field("layoutPriority", &LayoutElement::priority);
}

// ---- groups ----

RectTransform& LayoutGroup::rect() const { return *owner().rectTransform(); }

void LayoutGroup::SetDirty() {
  if (RectTransform* r = owner().rectTransform(); r && owner().activeInTree()) LayoutRebuilder::MarkLayoutForRebuild(*r);
}

// Rebuilds children_, which the vertical pass and both placement passes reuse. Inactive children
// and those that ignore layout are left out, so they take up no space and are not moved.
void LayoutGroup::CalculateLayoutInputHorizontal() {
  children_.clear();
  RectTransform* r = owner().rectTransform();
  if (!r) return;
  for (Transform* c : r->children()) {
    auto* rc = dynamic_cast<RectTransform*>(c);
    if (!rc || !rc->owner().activeInTree() || IgnoresLayout(rc->owner())) continue;
    children_.push_back(rc);
  }
}

void LayoutGroup::SetLayoutInputForAxis(float min, float preferred, float flexible, int axis) {
  totalMin_[axis] = min;
  totalPreferred_[axis] = preferred;
  totalFlexible_[axis] = flexible;
}

float LayoutGroup::GetAlignmentOnAxis(int axis) const {
  const int a = static_cast<int>(childAlignment);
  // The alignment value is a cell in a 3x3 table, counted row by row: 5 is column 2 and row 1,
  // which gives 1.0 across and 0.5 down.
  return axis == 0 ? static_cast<float>(a % 3) * 0.5f : static_cast<float>(a / 3) * 0.5f;
}

// Finds where content starts, measured from the left or top edge. With 200 available, padding of
// 10 on both sides and content of 100, the surplus is 80; centred, the start is 10 + 40 = 50.
float LayoutGroup::GetStartOffset(int axis, float requiredSpaceWithoutPadding) const {
  const float required = requiredSpaceWithoutPadding + static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
  const float available = Axis(rect().rect().size(), axis);
  // Goes negative when the content is too large; centred content then sticks out equally past both
  // padded edges.
  const float surplus = available - required;
  return static_cast<float>(axis == 0 ? padding.left : padding.top) + surplus * GetAlignmentOnAxis(axis);
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos) {
  SetChildAlongAxis(child, axis, pos, Axis(child.sizeDelta(), axis));
}

// Takes pos as the distance from the parent's left or top edge to the child's near edge and turns
// it into anchor and pivot terms.
void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos, float size) {
  Vector2 amin = child.anchorMin(), amax = child.anchorMax(), sd = child.sizeDelta(), ap = child.anchoredPosition();
  const Vector2 pivot = child.pivot();
  if (axis == 0) {
    amin.x = amax.x = 0;
    sd.x = size;
    // The anchored position refers to the pivot: pos 10, size 100 and pivot 0.5 give 60.
    ap.x = pos + size * pivot.x;
  } else {
    amin.y = amax.y = 1;
    sd.y = size;
    // y grows upwards while pos counts down from the top, hence the signs: pos 10, size 100 and
    // pivot 0.5 give -60.
    ap.y = -pos - size * (1 - pivot.y);
  }
  // Only changed values are written, so a layout that has settled makes no setter calls.
  if (!(amin == child.anchorMin())) child.SetAnchorMin(amin);
  if (!(amax == child.anchorMax())) child.SetAnchorMax(amax);
  if (!(sd == child.sizeDelta())) child.SetSizeDelta(sd);
  if (!(ap == child.anchoredPosition())) child.SetAnchoredPosition(ap);
}

void HorizontalOrVerticalLayoutGroup::GetChildSizes(const RectTransform& child, int axis, bool controlSize,
                                                    bool forceExpand, float& min, float& preferred,
                                                    float& flexible) const {
  // A child whose size is not controlled counts with its present size as both minimum and
  // preferred, so it never shrinks or grows.
  if (!controlSize) {
    min = Axis(child.sizeDelta(), axis);
    preferred = min;
    flexible = 0;
  } else {
    min = LayoutUtility::GetMinSize(child, axis);
    preferred = LayoutUtility::GetPreferredSize(child, axis);
    flexible = LayoutUtility::GetFlexibleSize(child, axis);
  }
  // Makes a child claim at least one share of the spare space. If its size is not controlled, its
  // slot grows and the child is aligned inside it.
  if (forceExpand) flexible = std::max(flexible, 1.0f);
}

// Totals the children's needs on one axis, padding included, for a parent or fitter to read and
// for SetChildrenAlongAxis to share out.
void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis, bool isVertical) {
  const float combinedPadding = static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
  const bool controlSize = axis == 0 ? childControlWidth : childControlHeight;
  const bool forceExpand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
  float totalMin = combinedPadding, totalPreferred = combinedPadding, totalFlexible = 0;
  // True when the axis runs across the line of children: height for a horizontal group, width for
  // a vertical one.
  const bool alongOtherAxis = isVertical ^ (axis == 1);
  for (RectTransform* child : children_) {
    float min, preferred, flexible;
    GetChildSizes(*child, axis, controlSize, forceExpand, min, preferred, flexible);
    if (alongOtherAxis) {
      // Across the line the children lie side by side, so the largest one sets the size.
      totalMin = std::max(min + combinedPadding, totalMin);
      totalPreferred = std::max(preferred + combinedPadding, totalPreferred);
      totalFlexible = std::max(flexible, totalFlexible);
    } else {
      totalMin += min + spacing;
      totalPreferred += preferred + spacing;
      totalFlexible += flexible;
    }
  }
  if (!alongOtherAxis && !children_.empty()) {
    // The loop adds a gap after the last child too. Three children of 50 with spacing 10 come to
    // 180, and the true length is 170.
    totalMin -= spacing;
    totalPreferred -= spacing;
  }
  totalPreferred = std::max(totalMin, totalPreferred);
  SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
}

// Places the children using the totals stored by CalcAlongAxis for the same axis, which must
// therefore have run before.
void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis, bool isVertical) {
  const float size = Axis(rect().rect().size(), axis);
  const bool controlSize = axis == 0 ? childControlWidth : childControlHeight;
  const bool forceExpand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
  const float alignment = GetAlignmentOnAxis(axis);
  const bool alongOtherAxis = isVertical ^ (axis == 1);
  const float combinedPadding = static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
  const std::vector<RectTransform*>& children = children_;
  if (alongOtherAxis) {
    const float inner = size - combinedPadding;
    for (RectTransform* child : children) {
      float min, preferred, flexible;
      GetChildSizes(*child, axis, controlSize, forceExpand, min, preferred, flexible);
      // A rigid child stops at its preferred size and a flexible one fills the inner space: with
      // 180 inside, min 50 and preferred 100, the result is 100 or 180. The inner max keeps the
      // upper bound from falling below min, as clamp requires.
      const float required = std::clamp(inner, min, std::max(min, flexible > 0 ? size : preferred));
      const float start = GetStartOffset(axis, required);
      if (controlSize) SetChildAlongAxis(*child, axis, start, required);
      else SetChildAlongAxis(*child, axis, start + (required - Axis(child->sizeDelta(), axis)) * alignment);
    }
    return;
  }
  float pos = static_cast<float>(axis == 0 ? padding.left : padding.top);
  float flexMultiplier = 0;
  const float surplus = size - totalPreferred(axis);
  if (surplus > 0) {
    // With nobody to take the spare space the whole line shifts by the alignment. Padding is
    // subtracted because GetStartOffset adds it again.
    if (totalFlexible(axis) == 0) pos = GetStartOffset(axis, totalPreferred(axis) - combinedPadding);
    else if (totalFlexible(axis) > 0) flexMultiplier = surplus / totalFlexible(axis);
  }
  float minMaxLerp = 0;
  // Equal totals would divide by zero. The factor can stay 0 then, as no child has room between
  // its minimum and preferred size.
  if (totalMin(axis) != totalPreferred(axis))
    minMaxLerp = std::clamp((size - totalMin(axis)) / (totalPreferred(axis) - totalMin(axis)), 0.0f, 1.0f);
  for (RectTransform* child : children) {
    float min, preferred, flexible;
    GetChildSizes(*child, axis, controlSize, forceExpand, min, preferred, flexible);
    // When space is short the children shrink by the same fraction: at size 150 between totals of
    // 100 and 200, a child with min 40 and preferred 80 gets 60.
    float childSize = min + (preferred - min) * minMaxLerp;
    childSize += flexible * flexMultiplier;
    if (controlSize) SetChildAlongAxis(*child, axis, pos, childSize);
    else SetChildAlongAxis(*child, axis, pos + (childSize - Axis(child->sizeDelta(), axis)) * alignment);
    // Advances by the slot, not by the child's own size, so an uncontrolled child in a wide slot
    // does not pull the next one closer.
    pos += childSize + spacing;
  }
}

template <class T>
static void DescribeLine(TypeBuilder<T>& t) {
  t.Field("spacing", &T::spacing)
      .Field("childForceExpandWidth", &T::childForceExpandWidth)
      .Field("childForceExpandHeight", &T::childForceExpandHeight)
      .Field("childControlWidth", &T::childControlWidth)
      .Field("childControlHeight", &T::childControlHeight)
      .Field("childAlignment", &T::childAlignment);
}

void HorizontalLayoutGroup::Describe(TypeBuilder<HorizontalLayoutGroup>& t) { DescribeLine(t); }
void VerticalLayoutGroup::Describe(TypeBuilder<VerticalLayoutGroup>& t) { DescribeLine(t); }

void HorizontalLayoutGroup::CalculateLayoutInputHorizontal() {
  // Must come first: it fills children_, which CalcAlongAxis reads.
  LayoutGroup::CalculateLayoutInputHorizontal();
  CalcAlongAxis(0, false);
}
// Relies on the child list gathered by the horizontal call of the same rebuild.
void HorizontalLayoutGroup::CalculateLayoutInputVertical() { CalcAlongAxis(1, false); }
void VerticalLayoutGroup::CalculateLayoutInputHorizontal() {
  LayoutGroup::CalculateLayoutInputHorizontal();
  CalcAlongAxis(0, true);
}
void VerticalLayoutGroup::CalculateLayoutInputVertical() { CalcAlongAxis(1, true); }

// ---- grid ----

void GridLayoutGroup::Describe(TypeBuilder<GridLayoutGroup>& t) {
  t.Field("startCorner", &GridLayoutGroup::startCorner)
      .Field("startAxis", &GridLayoutGroup::startAxis)
      .Field("cellSize", &GridLayoutGroup::cellSize)
      .Field("spacing", &GridLayoutGroup::spacing)
      .Field("constraint", &GridLayoutGroup::constraint)
      .Field("constraintCount", &GridLayoutGroup::constraintCount)
      .Field("childAlignment", &GridLayoutGroup::childAlignment);
}

void GridLayoutGroup::CalculateLayoutInputHorizontal() {
  LayoutGroup::CalculateLayoutInputHorizontal();
  const int n = static_cast<int>(children_.size());
  int minColumns = 1, preferredColumns = 1;
  if (constraint == Constraint::FixedColumnCount) {
    minColumns = preferredColumns = count();
  } else if (constraint == Constraint::FixedRowCount) {
    // The small subtraction keeps a quotient that lands just above a whole number from adding a
    // column. Seven children in 3 rows still give ceil(2.332) = 3.
    minColumns = preferredColumns = SafeCount(std::ceil(static_cast<float>(n) / static_cast<float>(count()) - 0.001f));
  } else {
    // Prefers a roughly square grid: ten children give ceil(3.16) = 4 columns, while the minimum
    // stays at one.
    preferredColumns = SafeCount(std::ceil(std::sqrt(static_cast<float>(n))));
  }
  const float pad = static_cast<float>(padding.horizontal());
  // There is one gap fewer than columns: 3 columns of 100 with spacing 10 give 330 - 10 = 320.
  // GetLayoutProperty skips negative values, so -1 stands for no flexible size.
  SetLayoutInputForAxis(pad + (cellSize.x + spacing.x) * static_cast<float>(minColumns) - spacing.x,
                        pad + (cellSize.x + spacing.x) * static_cast<float>(preferredColumns) - spacing.x, -1, 0);
}

void GridLayoutGroup::CalculateLayoutInputVertical() {
  const int n = static_cast<int>(children_.size());
  int minRows = 0;
  if (constraint == Constraint::FixedColumnCount) {
    minRows = SafeCount(std::ceil(static_cast<float>(n) / static_cast<float>(count()) - 0.001f));
  } else if (constraint == Constraint::FixedRowCount) {
    minRows = count();
  } else {
    // This is the width set by the horizontal pass, so the row count fits the columns that will
    // really be used.
    const float width = rect().rect().size().x;
    const float step = cellSize.x + spacing.x;
    // A step of zero or less would let any number of cells fit, so a large count replaces the
    // division. Otherwise spacing is added once because the last cell needs no gap: width 320,
    // cells of 100 and spacing 10 give 330 / 110 = 3.
    const int perRow = step <= 0 ? 1000000
                                 : std::max(1, SafeCount(std::floor((width - static_cast<float>(padding.horizontal()) + spacing.x + 0.001f) / step)));
    minRows = SafeCount(std::ceil(static_cast<float>(n) / static_cast<float>(perRow)));
  }
  const float space = static_cast<float>(padding.vertical()) + (cellSize.y + spacing.y) * static_cast<float>(minRows) - spacing.y;
  // Minimum and preferred height are equal because the column count is already settled by now.
  SetLayoutInputForAxis(space, space, -1, 1);
}

void GridLayoutGroup::SetCellsAlongAxis(int axis) {
  const std::vector<RectTransform*>& children = children_;
  const int n = static_cast<int>(children.size());
  if (axis == 0) {
    // Sizes only; positions come with the vertical pass, when both sizes are known.
    for (RectTransform* c : children) {
      Vector2 amin = c->anchorMin(), amax = c->anchorMax();
      // Anchors the cell to the parent's top left corner, the same anchors SetChildAlongAxis uses
      // in the vertical pass.
      amin = Vector2(0, 1);
      amax = Vector2(0, 1);
      if (!(amin == c->anchorMin())) c->SetAnchorMin(amin);
      if (!(amax == c->anchorMax())) c->SetAnchorMax(amax);
      if (!(c->sizeDelta() == cellSize)) c->SetSizeDelta(cellSize);
    }
    return;
  }
  const Vector2 size = rect().rect().size();
  int cellsX = 1, cellsY = 1;
  if (constraint == Constraint::FixedColumnCount) {
    cellsX = count();
    // Integer division rounded up: 7 children in 3 columns need 2 full rows and 1 partial row.
    if (n > cellsX) cellsY = n / cellsX + (n % cellsX > 0 ? 1 : 0);
  } else if (constraint == Constraint::FixedRowCount) {
    cellsY = count();
    if (n > cellsY) cellsX = n / cellsY + (n % cellsY > 0 ? 1 : 0);
  } else {
    const float sx = cellSize.x + spacing.x, sy = cellSize.y + spacing.y;
    cellsX = sx <= 0 ? 1000000 : std::max(1, SafeCount(std::floor((size.x - static_cast<float>(padding.horizontal()) + spacing.x + 0.001f) / sx)));
    cellsY = sy <= 0 ? 1000000 : std::max(1, SafeCount(std::floor((size.y - static_cast<float>(padding.vertical()) + spacing.y + 0.001f) / sy)));
  }
  // The corner value splits into two flags, the remainder for x and the quotient for y, so 3
  // mirrors both directions.
  const int cornerX = static_cast<int>(startCorner) % 2, cornerY = static_cast<int>(startCorner) / 2;
  int perMain, actualX, actualY;
  // Keeps the upper bounds of the clamps at 1 or more when the grid is empty.
  const int nn = std::max(n, 1);
  if (startAxis == Axis::Horizontal) {
    perMain = cellsX;
    // Counts only occupied columns and rows, so alignment and mirroring apply to the visible block
    // and not to all cells that would fit. Five children at 3 per row occupy 3 by 2.
    actualX = std::clamp(cellsX, 1, nn);
    actualY = std::clamp(cellsY, 1, std::max(1, (n + perMain - 1) / perMain));
  } else {
    perMain = cellsY;
    actualY = std::clamp(cellsY, 1, nn);
    actualX = std::clamp(cellsX, 1, std::max(1, (n + perMain - 1) / perMain));
  }
  const Vector2 required(static_cast<float>(actualX) * cellSize.x + static_cast<float>(actualX - 1) * spacing.x,
                         static_cast<float>(actualY) * cellSize.y + static_cast<float>(actualY - 1) * spacing.y);
  const Vector2 start(GetStartOffset(0, required.x), GetStartOffset(1, required.y));
  for (int i = 0; i < n; ++i) {
    int px, py;
    if (startAxis == Axis::Horizontal) {
      // With 3 per row, child 3 lands in column 0 of row 1.
      px = i % perMain;
      py = i / perMain;
    } else {
      px = i / perMain;
      py = i % perMain;
    }
    // Mirrors within the occupied block: of 3 columns, column 0 becomes column 2.
    if (cornerX == 1) px = actualX - 1 - px;
    if (cornerY == 1) py = actualY - 1 - py;
    SetChildAlongAxis(*children[i], 0, start.x + (cellSize.x + spacing.x) * static_cast<float>(px), cellSize.x);
    SetChildAlongAxis(*children[i], 1, start.y + (cellSize.y + spacing.y) * static_cast<float>(py), cellSize.y);
  }
}

// ---- fitter ----

void ContentSizeFitter::Describe(TypeBuilder<ContentSizeFitter>& t) {
  t.Field("horizontalFit", &ContentSizeFitter::horizontalFit).Field("verticalFit", &ContentSizeFitter::verticalFit);
}

void ContentSizeFitter::OnEnabled() {
  if (RectTransform* r = owner().rectTransform()) LayoutRebuilder::MarkLayoutForRebuild(*r);
}

// An outside size change queues a new fit, which sets the size back to what the content asks for.
void ContentSizeFitter::OnRectSizeChanged() {
  if (RectTransform* r = owner().rectTransform()) LayoutRebuilder::MarkLayoutForRebuild(*r);
}

// Resizes the owner's own rectangle from its layout values, so the input pass for this axis must
// have run first.
void ContentSizeFitter::Fit(int axis) {
  RectTransform* r = owner().rectTransform();
  if (!r) return;
  const FitMode mode = axis == 0 ? horizontalFit : verticalFit;
  if (mode == FitMode::Unconstrained) return;
  const float size = mode == FitMode::MinSize ? LayoutUtility::GetMinSize(*r, axis) : LayoutUtility::GetPreferredSize(*r, axis);
  // Skips the write when the size already matches, so a settled fitter gives no cause for another
  // rebuild.
  if (Axis(r->rect().size(), axis) != size) r->SetSizeOnAxis(axis == 0 ? RectAxis::Horizontal : RectAxis::Vertical, size);
}

}  // namespace engine

#include "engine/camera.h"
#include "engine/math/ray.h"

namespace engine {

bool RectUtility::ScreenPointToWorldPointInRectangle(const RectTransform& rect, Vector2 screen, const Camera* cam,
                                                     Vector3& world) {
  // With no camera the ray starts far behind the screen plane and runs along z, keeping x and y
  // equal to the pixel position.
  const Ray ray = cam ? cam->ScreenRay(screen) : Ray(Vector3(screen.x, screen.y, -1e4f), Vector3::forward);
  // Which side the normal faces does not matter: turning it round flips both dot products, and t
  // stays the same.
  const Vector3 normal = rect.rotation() * Vector3::back;
  const Vector3 at = rect.position();
  const float denom = Vector3::Dot(normal, ray.direction);
  // A ray parallel to the rectangle never meets its plane. world is left unwritten in that case.
  if (std::fabs(denom) < 1e-8f) return false;
  const float t = Vector3::Dot(normal, at - ray.origin) / denom;
  world = ray.GetPoint(t);
  return true;
}

bool RectUtility::ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screen, const Camera* cam,
                                                     Vector2& local) {
  Vector3 world;
  if (!ScreenPointToWorldPointInRectangle(rect, screen, cam, world)) return false;
  const Vector3 l = rect.PointToLocal(world);
  // The point lies on the rectangle's plane, so dropping z loses nothing.
  local = Vector2(l.x, l.y);
  return true;
}

bool RectUtility::RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screen, const Camera* cam) {
  Vector2 local;
  if (!ScreenPointToLocalPointInRectangle(rect, screen, cam, local)) return false;
  const Rect r = rect.rect();
  // Compared in local space, so rotation and scale need no special handling. Points exactly on an
  // edge count as inside.
  return local.x >= r.x && local.x <= r.x + r.width && local.y >= r.y && local.y <= r.y + r.height;
}

}  // namespace engine
