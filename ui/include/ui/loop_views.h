#pragma once
// List shapes on the recycling scroll rect: a paged list (an outer list whose cells are pages,
// each page an inner list of up to cellCountPerPage cells, flipped one page per drag) and a
// sectioned list (header rows each followed by their cell rows; a header tap opens its section
// and closes the others). Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/event_handlers.h"
#include "engine/ref.h"
#include "engine/ui_graphics.h"
#include "ui/loop_scroll_rect.h"

namespace pool {
class SpawnPool;
}

namespace Tolvane {

class LoopPageCell;

class LoopPageScrollRect final : public engine::Component, public engine::IBeginDragHandler, public engine::IEndDragHandler {
  ENGINE_COMPONENT(LoopPageScrollRect, "Tolvane.LoopPageScrollRect", engine::Component)

 public:
  LoopPageScrollRect() = default;
  bool _isInitialized = false;
  engine::Ref<pool::SpawnPool> cellPool;
  engine::Ref<LoopScrollRect> loopScrollRect_View;
  float eventDataPosX = 0;
  int32_t pageCount = 0;
  int32_t cellTotalCount = 0;
  int32_t cellCountPerPage = 18;
  std::function<void(LoopPageCell*)> SpawnPageEnd;
  static void Describe(engine::TypeBuilder<LoopPageScrollRect>& t);

  int32_t currentPageIndex() const { return currentPageIndex_; }
  void UpdatePageViewData(int32_t count);
  // A list shorter than two pages has no range between pages: every page is at position 0.
  void GoToPage(int32_t index);
  void GoToNextPage();
  void GoToPreviousPage();
  // How many items page i holds.
  int32_t ItemsOnPage(int32_t page) const;

  void OnBeginDrag(engine::PointerEventData& data) override;
  void OnEndDrag(engine::PointerEventData& data) override;

 protected:
  void OnStarted() override { Bind(); }

 private:
  void Bind();
  int32_t currentPageIndex_ = 0;
};

class LoopPageCell final : public engine::Component,
                           public engine::IBeginDragHandler,
                           public engine::IDragHandler,
                           public engine::IEndDragHandler {
  ENGINE_COMPONENT(LoopPageCell, "Tolvane.LoopPageCell", engine::Component)

 public:
  LoopPageCell() = default;
  int32_t index = -1;
  engine::Ref<engine::Text> text;
  engine::Ref<LoopScrollRect> loopScrollRectRoot;
  engine::Ref<LoopPageScrollRect> loopPageScrollRect;
  engine::Ref<LoopScrollRect> loopScrollRect;  // the page's own list
  LoopScrollRect::CellSpawnDelegate spawnDelegate;
  LoopScrollRect::CellDespawnDelegate despawnDelegate;
  static void Describe(engine::TypeBuilder<LoopPageCell>& t) { t.Field("text", &LoopPageCell::text); }

  int32_t GetPageIndex() const { return index; }
  int32_t GetPageCellCount() const { return loopScrollRect ? loopScrollRect->totalCount : 0; }
  // Binds the inner list's callbacks to this page's (done when started).
  void BindInner();

  void OnBeginDrag(engine::PointerEventData& data) override;
  void OnDrag(engine::PointerEventData& data) override;
  void OnEndDrag(engine::PointerEventData& data) override;

 protected:
  void OnStarted() override { BindInner(); }
};

class LoopSectionCell final : public engine::Component {
  ENGINE_COMPONENT(LoopSectionCell, "Tolvane.LoopSectionCell", engine::Component)

 public:
  LoopSectionCell() = default;
  int32_t sectionIndex = -1;
  int32_t cellIndex = -1;  // -1 on a header
  bool select = false;
};

class LoopSectionTableView final : public engine::Component {
  ENGINE_COMPONENT(LoopSectionTableView, "Tolvane.LoopSectionTableView", engine::Component)

 public:
  LoopSectionTableView() = default;
  static constexpr float kStagger = 0.02f;
  std::vector<int32_t> cellNumberForSections;
  std::string sectionName;
  std::string sectionCellName;
  bool inAnimation = false;
  std::function<void(int32_t)> clickSectionDelegate;
  std::function<void(int32_t, int32_t)> clickSectionCellDelegate;
  LoopScrollRect::CellSpawnDelegate tSpawnDelegate;
  LoopScrollRect::CellDespawnDelegate tDespawnDelegate;
  std::vector<bool> isSection;
  static void Describe(engine::TypeBuilder<LoopSectionTableView>& t);

  LoopScrollRect* loopScrollRect() const { return list_.get(); }
  bool sectionState(int32_t section) const;
  void UpdateSectionNumbers(const std::vector<int32_t>& sectionList);
  void Reset();
  void Init();
  // Installs the list callbacks (done when started).
  void Bind();
  // The taps, as the rows' click entries run them.
  void OnHeaderTap(engine::SceneObject* header);
  void OnCellTap(engine::SceneObject* row);

 protected:
  void OnCreated() override;
  void OnStarted() override {
    Bind();
    Init();
  }

 private:
  void RowArrived(engine::Transform* row, int32_t r, bool refresh);
  void RowLeft(engine::Transform* row, int32_t r);
  void ShowSection(int32_t k, bool open, bool animate);
  static void SetRowShown(engine::SceneObject& row, bool shown);
  std::string TemplateFor(int32_t r) const;

  engine::Ref<LoopScrollRect> list_;
  std::map<int32_t, int32_t> sectionCounts_;
  std::map<int32_t, std::vector<engine::Ref<engine::SceneObject>>> sectionGroups_;
  std::map<int32_t, bool> sectionStates_;
  std::vector<engine::Ref<engine::SceneObject>> sections_;
  bool loggedEmpty_ = false;
};

}  // namespace Tolvane
