/*
 * Builds two views on top of LoopScrollRect by setting its delegates: a pager whose pages each
 * hold a list of their own, and a table of sections that open and close. The pager works out how
 * many items a page holds, and its page cells pass drags on to the outer list and the pager. The
 * table flattens its sections into one run of rows, sets up each row on arrival and undoes that
 * when the row leaves for reuse. Callbacks hold references that are checked on use, since a view
 * or row may be gone by then.
 */
#include "ui/loop_views.h"

#include <algorithm>

#include "core/msic.h"
#include "engine/console.h"
#include "engine/event_trigger.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "platform_pool/pool.h"
#include "platform_tween/tween.h"

namespace Tolvane {

namespace {

void Log(engine::Channel channel, const std::string& text) { engine::World::Current().console().Write(channel, text); }

}  // namespace

// ---- pages ----

void LoopPageScrollRect::Describe(engine::TypeBuilder<LoopPageScrollRect>& t) {
  t.Field("cellCountPerPage", &LoopPageScrollRect::cellCountPerPage);
}

void LoopPageScrollRect::Bind() {
  if (_isInitialized) return;
  // The setup is done once; later calls, such as the one in each UpdatePageViewData, return at the
  // top.
  _isInitialized = true;
  loopScrollRect_View = GetComponent<LoopScrollRect>();
  // The parent's pool when it has one; else the pool already given (scripts may hand one).
  if (engine::Transform* p = transform().parent())
    if (auto* parentPool = p->owner().GetComponent<pool::SpawnPool>()) cellPool = parentPool;
  LoopScrollRect* outer = loopScrollRect_View.get();
  if (!outer) {
    Log(engine::Channel::Error, "[LoopPageScrollRect] no LoopScrollRect on " + owner().name());
    return;
  }
  engine::Ref<LoopPageScrollRect> self(this);
  outer->spawnDelegate = [self](engine::Transform* go, int32_t i, bool) {
    LoopPageScrollRect* c = self.get();
    LoopPageCell* page = go ? go->owner().GetComponent<LoopPageCell>() : nullptr;
    if (!c || !page) return;
    if (!page->loopScrollRect) page->loopScrollRect = go->owner().GetComponent<LoopScrollRect>();
    if (LoopScrollRect* inner = page->loopScrollRect.get()) {
      // The inner list needs its pool and total before RefreshCells, which matches the cells left
      // from the page's previous use to the new total.
      inner->cellPool = c->cellPool;
      inner->totalCount = c->ItemsOnPage(i);
      inner->RefreshCells();
    }
    if (engine::Text* t = page->text.get()) t->text = std::to_string(i);
    page->index = i;
    // The page cell needs both references to pass on drags that begin on it.
    page->loopScrollRectRoot = c->loopScrollRect_View;
    page->loopPageScrollRect = c;
    // Reported just for pages up to the last that can hold items, not for the two empty ones after
    // it.
    if (i <= c->pageCount - 3 && c->SpawnPageEnd) c->SpawnPageEnd(page);
  };
  outer->despawnDelegate = [](engine::Transform* go, int32_t) {
    LoopPageCell* page = go ? go->owner().GetComponent<LoopPageCell>() : nullptr;
    if (!page) return;
    // The page's own marks are cleared, but its inner cells stay with it and are taken over when
    // it is used again.
    if (engine::Text* t = page->text.get()) t->text.clear();
    page->index = -1;
  };
}

int32_t LoopPageScrollRect::ItemsOnPage(int32_t page) const {
  const int32_t perPage = std::max(1, cellCountPerPage);
  // With 25 items at 10 a page, pageCount is 5: pages 0 and 1 hold 10, page 2 holds the remaining
  // 5, and pages 3 and 4 stay empty. With exactly 20 items, page 2 holds none.
  if (page > pageCount - 3) return 0;
  if (page == pageCount - 3) return std::max(0, cellTotalCount - page * perPage);
  return perPage;
}

void LoopPageScrollRect::UpdatePageViewData(int32_t count) {
  Bind();
  // A page of no items would divide by zero: one item a page at least.
  if (cellCountPerPage < 1) {
    Log(engine::Channel::Error, "[LoopPageScrollRect] cellCountPerPage below 1 read as 1");
    cellCountPerPage = 1;
  }
  count = std::max(0, count);
  // Both counts must be set before RefreshCells, because the spawn delegate reads them through
  // ItemsOnPage while the pages are refreshed.
  pageCount = count / cellCountPerPage + 3;
  cellTotalCount = count;
  LoopScrollRect* outer = loopScrollRect_View.get();
  if (!outer) return;
  outer->totalCount = pageCount;
  outer->RefreshCells();
  outer->SetHorizontalNormalizedPosition(0);
  currentPageIndex_ = 0;
}

void LoopPageScrollRect::GoToPage(int32_t index) {
  currentPageIndex_ = index;
  LoopScrollRect* outer = loopScrollRect_View.get();
  if (!outer) return;
  // The last page that can hold items maps to 1. With pageCount at 5 and a view three pages wide,
  // the scroll range is two pages, so page 1 gives 0.5 and lands exactly one page in. A single
  // page has a range of 0 and goes to the start without dividing. The index is not limited here;
  // the next and previous calls do that.
  const int32_t range = pageCount - 3;
  const float v = range > 0 ? static_cast<float>(index) / static_cast<float>(range) : 0.0f;
  outer->SetHorizontalNormalizedPosition(v);
}

void LoopPageScrollRect::GoToNextPage() {
  // Stops at index pageCount - 3, so the two empty pages at the end are not stepped onto.
  const int32_t next = currentPageIndex_ + 1 < pageCount - 2 ? currentPageIndex_ + 1 : currentPageIndex_;
  GoToPage(next);
}

void LoopPageScrollRect::GoToPreviousPage() { GoToPage(std::max(0, currentPageIndex_ - 1)); }

void LoopPageScrollRect::OnBeginDrag(engine::PointerEventData& data) { eventDataPosX = data.position.x; }

void LoopPageScrollRect::OnEndDrag(engine::PointerEventData& data) {
  // Just the direction counts, not the distance. A release at or to the right of where the drag
  // began goes to the previous page.
  if (data.position.x < eventDataPosX) GoToNextPage();
  else GoToPreviousPage();
}

void LoopPageCell::BindInner() {
  if (!loopScrollRect) loopScrollRect = GetComponent<LoopScrollRect>();
  LoopScrollRect* inner = loopScrollRect.get();
  if (!inner) return;
  engine::Ref<LoopPageCell> self(this);
  // The page's delegates are looked up when a cell arrives, so they may be set or replaced after
  // this binding.
  inner->spawnDelegate = [self](engine::Transform* go, int32_t i, bool refresh) {
    if (LoopPageCell* p = self.get(); p && p->spawnDelegate) p->spawnDelegate(go, i, refresh);
  };
  inner->despawnDelegate = [self](engine::Transform* go, int32_t i) {
    if (LoopPageCell* p = self.get(); p && p->despawnDelegate) p->despawnDelegate(go, i);
  };
}

void LoopPageCell::OnBeginDrag(engine::PointerEventData& data) {
  if (LoopScrollRect* r = loopScrollRectRoot.get()) r->OnBeginDrag(data);
  if (LoopPageScrollRect* c = loopPageScrollRect.get()) c->OnBeginDrag(data);
}

void LoopPageCell::OnDrag(engine::PointerEventData& data) {
  if (LoopScrollRect* r = loopScrollRectRoot.get()) r->OnDrag(data);
}

void LoopPageCell::OnEndDrag(engine::PointerEventData& data) {
  // The outer list ends its drag first, and the pager then sets the final position.
  if (LoopScrollRect* r = loopScrollRectRoot.get()) r->OnEndDrag(data);
  if (LoopPageScrollRect* c = loopPageScrollRect.get()) c->OnEndDrag(data);
}

// ---- sections ----

void LoopSectionTableView::Describe(engine::TypeBuilder<LoopSectionTableView>& t) {
  t.Field("sectionName", &LoopSectionTableView::sectionName)
      .Field("sectionCellName", &LoopSectionTableView::sectionCellName)
      .Field("inAnimation", &LoopSectionTableView::inAnimation);
}

void LoopSectionTableView::OnCreated() { list_ = GetComponent<LoopScrollRect>(); }

bool LoopSectionTableView::sectionState(int32_t section) const {
  // A section that is not known counts as closed, and asking does not add an entry for it.
  auto it = sectionStates_.find(section);
  return it != sectionStates_.end() && it->second;
}

std::string LoopSectionTableView::TemplateFor(int32_t r) const {
  // An index outside the table gets the cell template.
  if (r >= 0 && static_cast<size_t>(r) < isSection.size() && isSection[static_cast<size_t>(r)]) return sectionName;
  return sectionCellName;
}

void LoopSectionTableView::Bind() {
  if (!list_) list_ = GetComponent<LoopScrollRect>();
  LoopScrollRect* list = list_.get();
  if (!list) return;
  engine::Ref<LoopSectionTableView> self(this);
  list->spawnDelegate = [self](engine::Transform* row, int32_t r, bool refresh) {
    if (LoopSectionTableView* v = self.get()) v->RowArrived(row, r, refresh);
  };
  list->despawnDelegate = [self](engine::Transform* row, int32_t r) {
    if (LoopSectionTableView* v = self.get()) v->RowLeft(row, r);
  };
  // The list asks for a template before it makes a row, so isSection has to be filled before the
  // list may create any.
  list->prefabDelegate = [self](int32_t r) {
    LoopSectionTableView* v = self.get();
    return v ? v->TemplateFor(r) : std::string();
  };
}

void LoopSectionTableView::UpdateSectionNumbers(const std::vector<int32_t>& sectionList) {
  cellNumberForSections = sectionList;
  Init();
}

void LoopSectionTableView::Reset() {
  if (LoopScrollRect* list = list_.get()) {
    // Sends the rows back but keeps the section data; Init is what rebuilds it.
    list->totalCount = 0;
    list->RefreshCells();
  }
}

void LoopSectionTableView::Init() {
  LoopScrollRect* list = list_.get();
  if (!list) return;
  const int32_t n = static_cast<int32_t>(cellNumberForSections.size());
  sectionCounts_.clear();
  sectionGroups_.clear();
  sectionStates_.clear();
  sections_.assign(static_cast<size_t>(n), {});
  isSection.clear();
  if (n == 0) {
    // Nothing to show; said once, not on every rebuild.
    if (!loggedEmpty_) Log(engine::Channel::Warning, "[LoopSectionTableView] no sections to show");
    loggedEmpty_ = true;
    list->ClearCells();
    return;
  }
  // Counted in 64 bits, so large cell counts cannot overflow the sum before the limit below is
  // checked. Each section adds one row for its header.
  int64_t rows = n;
  for (int32_t k = 0; k < n; ++k) {
    // A reference, so a negative count is also corrected in the stored list, which the header
    // positions below and RowArrived rely on.
    int32_t& c = cellNumberForSections[static_cast<size_t>(k)];
    if (c < 0) {
      Log(engine::Channel::Error, "[LoopSectionTableView] section " + std::to_string(k) + " has a negative cell count; shown empty");
      c = 0;
    }
    sectionCounts_[k] = c;
    sectionGroups_[k] = {};
    // A first fill leaves only section 0 open. Waiting for the last row to arrive to close the
    // others would keep them open on a list longer than its view, and close or open them at a
    // random later moment, after the player's own taps.
    sectionStates_[k] = k == 0;
    rows += c;
  }
  if (rows > 10000000) {
    Log(engine::Channel::Error, "[LoopSectionTableView] too many rows; shown empty");
    list->ClearCells();
    return;
  }
  isSection.assign(static_cast<size_t>(rows), false);
  isSection[0] = true;
  int64_t pos = 0;
  // Marks the header rows. Cell counts of 2, 0 and 3 make 8 rows with headers at 0, 3 and 4.
  for (int32_t k = 0; k + 1 < n; ++k) {
    pos += cellNumberForSections[static_cast<size_t>(k)] + 1;
    isSection[static_cast<size_t>(pos)] = true;
  }
  // Rows of the old table may come from the wrong template for their new index, so all go back
  // first. ClearCells also resets totalCount, which is why the total is set after it; the rows
  // themselves come with the list's next bounds update.
  list->ClearCells();
  list->totalCount = static_cast<int32_t>(rows);
  list->RefreshCells();
}

void LoopSectionTableView::RowArrived(engine::Transform* row, int32_t r, bool refresh) {
  if (!row) return;
  engine::SceneObject& go = row->owner();
  LoopSectionCell& cell = Msic::SafeAddComponent<LoopSectionCell>(go);
  const int32_t n = static_cast<int32_t>(cellNumberForSections.size());
  // Finds the section, with s as its header row. For counts 2, 0 and 3, row 5 passes section 0
  // (rows 0 to 2) and section 1 (row 3), and lands in section 2 with s at 4, as its cell 0. A row
  // past the last section leaves k at -1 and goes straight to the delegate.
  int32_t s = 0, k = -1;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t c = sectionCounts_[i];
    if (s + c >= r) {
      k = i;
      break;
    }
    s += c + 1;
  }
  auto switchOn = [](engine::Toggle* t, LoopSectionCell& c) {
    if (t) t->SetIsOn(true);
    c.select = true;
  };
  engine::Toggle* toggle = go.GetComponent<engine::Toggle>();
  engine::EventTrigger& trigger = Msic::SafeAddComponent<engine::EventTrigger>(go);
  engine::Ref<LoopSectionTableView> self(this);
  engine::Ref<engine::SceneObject> rowRef(go);
  if (k >= 0 && r == s) {
    cell.sectionIndex = k;
    cell.cellIndex = -1;
    sections_[static_cast<size_t>(k)] = &go;
    if (toggle) {
      engine::Transform* parent = row->parent();
      // Headers share the group on the list's content, while cells join their own header's group,
      // so the choice of a cell is kept apart for each section.
      toggle->group = parent ? parent->owner().GetComponent<engine::ToggleGroup>() : nullptr;
    }
    if (k == 0) switchOn(toggle, cell);
    trigger.On(engine::EventTriggerType::PointerClick).AddListener([self, rowRef](engine::BaseEventData&) {
      if (LoopSectionTableView* v = self.get()) v->OnHeaderTap(rowRef.get());
    });
  } else if (k >= 0) {
    cell.sectionIndex = k;
    cell.cellIndex = r - s - 1;
    // The header may be off screen (recycled): then the row joins no group.
    engine::SceneObject* header = sections_[static_cast<size_t>(k)].get();
    if (toggle) toggle->group = header ? header->GetComponent<engine::ToggleGroup>() : nullptr;
    if (cell.cellIndex == 0) switchOn(toggle, cell);
    trigger.On(engine::EventTriggerType::PointerClick).AddListener([self, rowRef](engine::BaseEventData&) {
      if (LoopSectionTableView* v = self.get()) v->OnCellTap(rowRef.get());
    });
    auto& group = sectionGroups_[k];
    if (std::find(group.begin(), group.end(), rowRef) == group.end()) group.push_back(rowRef);
    // Rows of a closed section still exist in the list and are merely inactive, so a row that
    // scrolls in must take on its section's present state.
    SetRowShown(go, sectionStates_[k]);
  }
  // Called last, when the row's section and cell index are already set.
  if (tSpawnDelegate) tSpawnDelegate(row, r, refresh);
}

void LoopSectionTableView::RowLeft(engine::Transform* row, int32_t r) {
  if (!row) return;
  engine::SceneObject& go = row->owner();
  engine::Ref<engine::SceneObject> rowRef(go);
  // Only this row's own header reference goes.
  for (auto& h : sections_)
    if (h == rowRef) h = nullptr;
  for (auto& [k, group] : sectionGroups_) std::erase(group, rowRef);
  // An arrival adds a click listener, so without clearing them a reused row would answer one tap
  // several times, some of them for its earlier role.
  if (auto* trigger = go.GetComponent<engine::EventTrigger>()) trigger->triggers.clear();
  if (auto* toggle = go.GetComponent<engine::Toggle>()) {
    toggle->group = nullptr;
    toggle->SetIsOnWithoutNotify(false);
  }
  if (auto* cell = go.GetComponent<LoopSectionCell>()) {
    cell->select = false;
    cell->sectionIndex = -1;
    cell->cellIndex = -1;
  }
  // The row's indices have been reset by now, so the delegate has to go by r.
  if (tDespawnDelegate) tDespawnDelegate(row, r);
}

void LoopSectionTableView::SetRowShown(engine::SceneObject& row, bool shown) {
  // Leaves early when nothing changes, which spares the content a layout pass.
  if (row.active() == shown) return;
  row.SetActive(shown);
  // The rows below move up or down: the list's content lays its rows out again.
  if (auto* parent = dynamic_cast<engine::RectTransform*>(row.transform().parent()))
    engine::LayoutRebuilder::MarkLayoutForRebuild(*parent);
}

void LoopSectionTableView::ShowSection(int32_t k, bool open, bool animate) {
  // A copy, so reversing it for closing leaves the stored order alone, and rows that come or go
  // meanwhile do not disturb the loop.
  std::vector<engine::Ref<engine::SceneObject>> rows = sectionGroups_[k];
  if (!animate) {
    for (const auto& r : rows)
      if (engine::SceneObject* o = r.get()) SetRowShown(*o, open);
    return;
  }
  if (!open) std::reverse(rows.begin(), rows.end());
  tween::TweenRunner& runner = tween::TweenRunner::Of(engine::World::Current());
  for (size_t j = 0; j < rows.size(); ++j) {
    engine::Ref<engine::SceneObject> r = rows[j];
    // Rows follow one another: three rows change after 0, 1 and 2 times kStagger. A row may be
    // destroyed before its turn, hence the check when the delay ends.
    runner.Value(0, 1, 0).SetDelay(static_cast<float>(j) * kStagger).SetOnComplete([r, open] {
      if (engine::SceneObject* o = r.get()) SetRowShown(*o, open);
    });
  }
}

void LoopSectionTableView::OnHeaderTap(engine::SceneObject* header) {
  if (!header) return;
  LoopSectionCell* tapped = header->GetComponent<LoopSectionCell>();
  // A tap on a header that is already selected does nothing, so the open section cannot be closed
  // by tapping it.
  if (!tapped || tapped->select || tapped->sectionIndex < 0) return;
  const int32_t target = tapped->sectionIndex;
  // The tapped section opens and every other one closes (inverting all of them would also
  // open every other closed section).
  for (auto& [k, state] : sectionStates_) {
    const bool open = k == target;
    // A header that is scrolled out of view has no object here, but its section's state must still
    // change.
    if (engine::SceneObject* h = k < static_cast<int32_t>(sections_.size()) ? sections_[static_cast<size_t>(k)].get() : nullptr)
      if (auto* c = h->GetComponent<LoopSectionCell>()) c->select = open;
    if (state == open) continue;
    // Set before the rows are touched, so a row arriving during the animation already takes the
    // new state.
    state = open;
    ShowSection(k, open, inAnimation);
  }
  if (clickSectionDelegate) clickSectionDelegate(target);
}

void LoopSectionTableView::OnCellTap(engine::SceneObject* row) {
  // Rows without a toggle do not report taps. The cell index passed on counts from 0 within its
  // section, not along the whole list.
  if (!row || !row->GetComponent<engine::Toggle>()) return;
  auto* cell = row->GetComponent<LoopSectionCell>();
  if (cell && clickSectionCellDelegate) clickSectionCellDelegate(cell->sectionIndex, cell->cellIndex);
}

}  // namespace Tolvane
