#pragma once
// A recycling list view fed by a data source: it asks for the number of cells, each cell's size
// and a cell view per data index, shows views only for the cells inside its window, and reuses
// views by their cell identifier. Scrolling here is by position (the owner moves it); the views
// are children of the scroller's container, placed along the axis by their offsets.
// Main thread only.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/ref.h"

namespace engine {
class Transform;
}

namespace scroller {

enum class ScrollDirection : int32_t { Vertical = 0, Horizontal = 1 };

class Scroller;

class CellView : public engine::Component {
  ENGINE_COMPONENT(CellView, "scroller.CellView", engine::Component)

 public:
  std::string cellIdentifier;
  int32_t dataIndex = -1;
  int32_t cellIndex = -1;
  bool active = false;
  // Called when the scroller asks the view to show its data again.
  virtual void RefreshCellView() {}
  static void Describe(engine::TypeBuilder<CellView>& t) { t.Field("cellIdentifier", &CellView::cellIdentifier); }

 protected:
  CellView() = default;
};

struct IScrollerDataSource {
  virtual ~IScrollerDataSource() = default;
  virtual int32_t GetNumberOfCells(Scroller& scroller) = 0;
  virtual float GetCellViewSize(Scroller& scroller, int32_t dataIndex) = 0;
  virtual CellView* GetCellView(Scroller& scroller, int32_t dataIndex, int32_t cellIndex) = 0;
};

class Scroller final : public engine::Component {
  ENGINE_COMPONENT(Scroller, "scroller.Scroller", engine::Component)

 public:
  Scroller() = default;
  ScrollDirection scrollDirection = ScrollDirection::Vertical;
  float viewSize = 500;  // the window's length along the axis
  engine::Ref<engine::Transform> container;  // where views go; this object when unset
  static void Describe(engine::TypeBuilder<Scroller>& t);

  // The source must outlive its use here; `owner` (the component that is the source) is
  // checked before every call, so a destroyed source is never called.
  void SetDataSource(IScrollerDataSource* source, engine::Component* owner);
  IScrollerDataSource* dataSource() const;
  // A recycled view with the template's identifier, or a new copy of the template.
  CellView* GetCellView(const CellView& prefab);
  // Sizes read again; every view recycled; the position set to factor × ScrollSize.
  void ReloadData(float scrollPositionFactor = 0);
  float ScrollPosition() const { return position_; }
  void SetScrollPosition(float position);
  float ScrollSize() const;
  int32_t NumberOfCells() const { return static_cast<int32_t>(sizes_.size()); }
  // The views showing cells now, by data index.
  const std::vector<CellView*>& activeCellViews() const { return active_; }
  // The views shown over the scroller's life (each new copy counts once).
  int32_t madeViews() const { return made_; }

 private:
  engine::Transform& Container() const;
  void Recycle(CellView& view);
  void Refresh();

  IScrollerDataSource* source_ = nullptr;
  engine::Ref<engine::Component> sourceOwner_;
  std::vector<float> sizes_, offsets_;
  float total_ = 0;
  float position_ = 0;
  std::vector<CellView*> active_;
  std::map<std::string, std::vector<engine::Ref<CellView>>> recycled_;
  int32_t made_ = 0;
};

void RegisterScrollerTypes(engine::TypeRegistry& registry);

}  // namespace scroller
