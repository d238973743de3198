/*
 * Feeds a list of values to a Scroller as its data source, with one cell template plus an optional
 * head, or with several templates chosen by index. SetData attaches on first use, stores the list
 * and reloads; the scroller then calls back for the cell count, sizes and views. Both controllers
 * build views through MakeView, which calls back into TryUpdateCell and from there into the user's
 * onUpdateCell. The two differ in how they keep the scroll position across a reload.
 */
#include <algorithm>
#include <cmath>

#include "engine/console.h"
#include "engine/format.h"
#include "engine/rect_transform.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "ui/widgets.h"

namespace {

void Error(const std::string& text) { engine::World::Current().console().Write(engine::Channel::Error, text); }

// The old position as a share of the scroll range; a list with no range keeps the start.
float PositionFactor(const scroller::Scroller& s) {
  const float size = s.ScrollSize();
  return size > 0 ? std::clamp(s.ScrollPosition() / size, 0.0f, 1.0f) : 0.0f;
}

// The template's extent along the scroll axis; 0 when there is no template or it has no rect
// transform.
float TemplateSize(const ScrollerCellView* prefab, scroller::ScrollDirection direction) {
  if (!prefab) return 0;
  const engine::RectTransform* r = prefab->owner().rectTransform();
  if (!r) return 0;
  return direction == scroller::ScrollDirection::Horizontal ? r->sizeDelta().x : r->sizeDelta().y;
}

// A view of the template, on, filled by its controller.
scroller::CellView* MakeView(scroller::Scroller& s, ScrollerCellView* prefab, engine::Component& controller,
                             IScrollerController& filler, int32_t dataIndex) {
  if (!prefab) return nullptr;
  // The view comes from the scroller, so its type is checked; a view of another type ends as null
  // and is not filled.
  auto* view = dynamic_cast<ScrollerCellView*>(s.GetCellView(*prefab));
  if (!view) return nullptr;
  // Attach switches the templates off, so a view made from one has to be switched on here.
  view->owner().SetActive(true);
  view->SetController(&controller);
  // Set before the fill, so the update callback already sees the right index on the view.
  view->dataIndex = dataIndex;
  filler.TryUpdateCell(view, dataIndex);
  return view;
}

}  // namespace

engine::RectTransform* ScrollerCellView::rt() {
  if (!_rt) _rt = owner().rectTransform();
  return _rt.get();
}

// ---- one template (and a head) ----

void ScrollerController::Describe(engine::TypeBuilder<ScrollerController>& t) {
  t.Field("myScroller", &ScrollerController::myScroller)
      .Field("headPrefab", &ScrollerController::headPrefab)
      .Field("cellPrefab", &ScrollerController::cellPrefab);
}

// Runs once, on the first SetData or an earlier direct call. Templates set after that are not
// switched off here, and a scroller assigned later is not connected.
void ScrollerController::Attach() {
  if (attached_) return;
  attached_ = true;
  if (ScrollerCellView* h = headPrefab.get()) h->owner().SetActive(false);
  if (ScrollerCellView* c = cellPrefab.get()) c->owner().SetActive(false);
  if (scroller::Scroller* s = myScroller.get()) s->SetDataSource(this, this);
}

void ScrollerController::SetData(const engine::ValueList& list, bool keepPosition) {
  Attach();
  _data.clear();
  // The first entry is stored twice to make room for the head at index 0. With a head, a list of 3
  // gives 4 cells and list[i] sits at index i + 1; GetCellSize and onUpdateCell receive these
  // shifted indexes. An empty list gets no head.
  if (headPrefab && !list.empty()) _data.push_back(list.front());
  _data.insert(_data.end(), list.begin(), list.end());
  scroller::Scroller* s = myScroller.get();
  if (!s) return;
  // Read before the reload, which sets a new position. What is kept is the share, not the
  // distance: 300 in a range of 600 gives 0.5, which becomes 600 if the new range is 1200.
  const float factor = PositionFactor(*s);
  s->ReloadData(keepPosition ? factor : 0);
}

int32_t ScrollerController::GetNumberOfCells(scroller::Scroller&) { return static_cast<int32_t>(_data.size()); }

float ScrollerController::GetCellViewSize(scroller::Scroller& s, int32_t dataIndex) {
  if (GetCellSize) return GetCellSize(dataIndex);
  const bool head = dataIndex == 0 && headPrefab;
  return TemplateSize(head ? headPrefab.get() : cellPrefab.get(), s.scrollDirection);
}

scroller::CellView* ScrollerController::GetCellView(scroller::Scroller& s, int32_t dataIndex, int32_t) {
  const bool head = dataIndex == 0 && headPrefab;
  return MakeView(s, head ? headPrefab.get() : cellPrefab.get(), *this, *this, dataIndex);
}

void ScrollerController::TryUpdateCell(ScrollerCellView* cellView, int32_t dataIndex) {
  // The head carries only the duplicate of the first entry, so onUpdateCell is not called for it.
  if (dataIndex == 0 && headPrefab) return;
  if (dataIndex < 0 || static_cast<size_t>(dataIndex) >= _data.size()) return;
  if (onUpdateCell) onUpdateCell(cellView, _data[static_cast<size_t>(dataIndex)], dataIndex);
}

// Searches only the views the scroller currently has active; an index without one gives null.
ScrollerCellView* ScrollerController::GetActiveCellView(int32_t dataIndex) const {
  scroller::Scroller* s = myScroller.get();
  if (!s) return nullptr;
  for (scroller::CellView* v : s->activeCellViews())
    if (v->dataIndex == dataIndex) return dynamic_cast<ScrollerCellView*>(v);
  return nullptr;
}

// ---- several templates ----

void ScrollerControllerMultiPrefab::Attach() {
  if (attached_) return;
  attached_ = true;
  for (size_t i = 0; i < prefabs.size(); ++i) {
    ScrollerCellView* p = prefabs[i].get();
    if (!p) {
      Error("Missing prefabs");
      // An empty slot is reported but keeps its place, so the indexes returned by getPrefabIdx
      // still match the array.
      continue;
    }
    p->owner().SetActive(false);
    // The identifier comes from the slot, so templates in different slots get different names:
    // prefabs[2] becomes "Cell2".
    p->cellIdentifier = "Cell" + std::to_string(i);
  }
  if (scroller::Scroller* s = myScroller.get()) s->SetDataSource(this, this);
}

void ScrollerControllerMultiPrefab::SetData(const engine::ValueList& list, bool keepPosition) {
  Attach();
  _data = list;
  scroller::Scroller* s = myScroller.get();
  if (!s) return;
  // Keeps the absolute position, unlike the single-template controller, which keeps the share. It
  // is read first because the reload goes back to the start.
  const float position = s->ScrollPosition();
  s->ReloadData(0);
  if (keepPosition) s->SetScrollPosition(position);
}

// Chosen by a float second argument, where a bool selects the overload above. The factor is passed
// on as given, without a clamp.
void ScrollerControllerMultiPrefab::SetData(const engine::ValueList& list, float scrollPositionFactor) {
  Attach();
  _data = list;
  if (scroller::Scroller* s = myScroller.get()) s->ReloadData(scrollPositionFactor);
}

// Without getPrefabIdx, slot 0 serves every index. An index out of range is logged and gives null,
// which then means a cell size of 0 and no view. It runs for both the size and the view of a cell,
// so one bad index can be logged repeatedly.
ScrollerCellView* ScrollerControllerMultiPrefab::FindPrefab(int32_t dataIdx) {
  const int32_t idx = getPrefabIdx ? getPrefabIdx(dataIdx) : 0;
  if (idx < 0 || static_cast<size_t>(idx) >= prefabs.size()) {
    Error(engine::Format("无效的prefabIdx:{0}", static_cast<int64_t>(idx)));
    return nullptr;
  }
  return prefabs[static_cast<size_t>(idx)].get();
}

int32_t ScrollerControllerMultiPrefab::GetNumberOfCells(scroller::Scroller&) { return static_cast<int32_t>(_data.size()); }

float ScrollerControllerMultiPrefab::GetCellViewSize(scroller::Scroller& s, int32_t dataIndex) {
  return TemplateSize(FindPrefab(dataIndex), s.scrollDirection);
}

scroller::CellView* ScrollerControllerMultiPrefab::GetCellView(scroller::Scroller& s, int32_t dataIndex, int32_t) {
  return MakeView(s, FindPrefab(dataIndex), *this, *this, dataIndex);
}

void ScrollerControllerMultiPrefab::TryUpdateCell(ScrollerCellView* cellView, int32_t dataIndex) {
  if (dataIndex < 0 || static_cast<size_t>(dataIndex) >= _data.size()) return;
  if (onUpdateCell) onUpdateCell(cellView, _data[static_cast<size_t>(dataIndex)], dataIndex);
}
