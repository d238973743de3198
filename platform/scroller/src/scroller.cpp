/*
 * Turns a scroll position into the small set of views on show. ReloadData reads the sizes from the
 * source into running offsets and sets the position; SetScrollPosition only moves it. Both end in
 * Refresh, which recycles views that left the window, asks the source for missing ones and places
 * them. The source can get its views from GetCellView, which draws on the pool that Recycle fills.
 * Sizes and count are kept between reloads, so a change in the data shows only after ReloadData.
 */
#include "platform_scroller/scroller.h"

#include <algorithm>
#include <cmath>

#include "engine/console.h"
#include "engine/rect_transform.h"
#include "engine/scene_object.h"
#include "engine/type_registry.h"
#include "engine/world.h"

namespace scroller {

namespace {
void Error(const std::string& text) { engine::World::Current().console().Write(engine::Channel::Error, text); }
}  // namespace

void Scroller::Describe(engine::TypeBuilder<Scroller>& t) {
  t.Field("scrollDirection", &Scroller::scrollDirection).Field("viewSize", &Scroller::viewSize).Field("container", &Scroller::container);
}

void Scroller::SetDataSource(IScrollerDataSource* source, engine::Component* owner) {
  source_ = source;
  sourceOwner_ = owner;
}

// With no live owner the source reads as null, even when source_ is set.
IScrollerDataSource* Scroller::dataSource() const { return sourceOwner_ ? source_ : nullptr; }

engine::Transform& Scroller::Container() const {
  engine::Transform* c = container.get();
  return c ? *c : transform();
}

CellView* Scroller::GetCellView(const CellView& prefab) {
  auto it = recycled_.find(prefab.cellIdentifier);
  if (it != recycled_.end()) {
    // Pooled views are held by Ref, so one destroyed while waiting reads as null and is dropped
    // here.
    while (!it->second.empty()) {
      engine::Ref<CellView> v = it->second.back();
      it->second.pop_back();
      if (CellView* view = v.get()) return view;
    }
  }
  engine::Ref<engine::SceneObject> copy = engine::Instantiate(prefab.owner(), &Container(), false);
  CellView* view = copy ? copy->GetComponent<CellView>() : nullptr;
  if (view) {
    // The identifier is the pool key: Recycle files the view under it, and a later call with this
    // prefab looks there.
    view->cellIdentifier = prefab.cellIdentifier;
    ++made_;
  }
  return view;
}

// Leaves active_ alone; the caller must take the view out of it.
void Scroller::Recycle(CellView& view) {
  view.active = false;
  view.dataIndex = -1;
  view.cellIndex = -1;
  view.owner().SetActive(false);
  recycled_[view.cellIdentifier].emplace_back(&view);
}

float Scroller::ScrollSize() const { return std::max(0.0f, total_ - viewSize); }

void Scroller::ReloadData(float factor) {
  for (CellView* v : active_) Recycle(*v);
  active_.clear();
  sizes_.clear();
  offsets_.clear();
  total_ = 0;
  IScrollerDataSource* source = dataSource();
  int32_t count = source ? source->GetNumberOfCells(*this) : 0;
  if (count < 0) {
    Error("[Scroller] the data source reports " + std::to_string(count) + " cells; none shown");
    count = 0;
  }
  for (int32_t i = 0; i < count; ++i) {
    float s = source->GetCellViewSize(*this, i);
    // The negated test also catches NaN, which would otherwise spread through total_ to every
    // later offset.
    if (!(s >= 0) || !std::isfinite(s)) {
      Error("[Scroller] cell " + std::to_string(i) + " has no usable size; shown empty");
      s = 0;
    }
    // Each offset is the sum of the sizes before it: sizes 100, 50, 80 give offsets 0, 100, 150
    // and a total of 230.
    offsets_.push_back(total_);
    sizes_.push_back(s);
    total_ += s;
  }
  if (!std::isfinite(factor)) factor = 0;
  position_ = std::clamp(factor, 0.0f, 1.0f) * ScrollSize();
  Refresh();
}

void Scroller::SetScrollPosition(float position) {
  // std::clamp would let NaN through; infinities also go to the start, not the end.
  if (!std::isfinite(position)) position = 0;
  position_ = std::clamp(position, 0.0f, ScrollSize());
  Refresh();
}

void Scroller::Refresh() {
  const float lo = position_, hi = position_ + viewSize;
  // The first cell whose end passes the window's start, then every one that starts before its end.
  const auto first = std::upper_bound(offsets_.begin(), offsets_.end(), lo);
  // Steps back to the last cell starting at or before lo: with offsets 0, 100, 150 and lo 120,
  // first is index 2 and start is 1.
  size_t start = first == offsets_.begin() ? 0 : static_cast<size_t>(first - offsets_.begin()) - 1;
  std::vector<CellView*> keep;
  // Runs before new views are requested, so those released here can be reused in the same pass.
  for (CellView* v : active_) {
    const size_t i = static_cast<size_t>(v->dataIndex);
    const bool visible = v->dataIndex >= 0 && i < sizes_.size() && offsets_[i] + sizes_[i] > lo && offsets_[i] < hi;
    if (visible) keep.push_back(v);
    else Recycle(*v);
  }
  active_ = std::move(keep);
  IScrollerDataSource* source = dataSource();
  for (size_t i = start; i < sizes_.size() && offsets_[i] < hi; ++i) {
    if (offsets_[i] + sizes_[i] <= lo && sizes_[i] > 0) continue;
    const int32_t index = static_cast<int32_t>(i);
    if (std::any_of(active_.begin(), active_.end(), [&](CellView* v) { return v->dataIndex == index; })) continue;
    CellView* view = source ? source->GetCellView(*this, index, index) : nullptr;
    // A cell without a view leaves a gap and is asked for again on the next Refresh.
    if (!view) continue;
    view->dataIndex = index;
    view->cellIndex = index;
    view->active = true;
    view->owner().SetActive(true);
    active_.push_back(view);
  }
  // Scrolling back appends lower indices after the kept views, so the order is restored here.
  std::sort(active_.begin(), active_.end(), [](CellView* a, CellView* b) { return a->dataIndex < b->dataIndex; });
  // Every shown view sits at its cell's offset from the window's start.
  for (CellView* v : active_)
    if (auto* r = v->owner().rectTransform()) {
      const float at = offsets_[static_cast<size_t>(v->dataIndex)] - position_;
      engine::Vector2 p = r->anchoredPosition();
      if (scrollDirection == ScrollDirection::Vertical) p.y = -at;
      else p.x = at;
      r->SetAnchoredPosition(p);
    }
}

void RegisterScrollerTypes(engine::TypeRegistry& registry) {
  registry.Add<CellView>();
  registry.Add<Scroller>();
}

}  // namespace scroller
