#pragma once
// Widgets whose callbacks the scripts give (least form: the callback types).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/delegate.h"
#include "engine/component.h"
#include "engine/event_trigger.h"
#include "engine/value.h"
#include "platform_scroller/scroller.h"
#include "ui/rich_text.h"

namespace engine {
class RectTransform;
class SceneObject;
}
class ScrollerCellView;

class CenterOnChild : public engine::Component {
  ENGINE_COMPONENT(CenterOnChild, "CenterOnChild", engine::Component)

 public:
  // (centred child, its index); raised when a child is centred.
  using OnCenterHandler = Tolvane::Delegate<void(engine::SceneObject*, int32_t)>;
};

class ArmyCenterOnChild : public engine::Component {
  ENGINE_COMPONENT(ArmyCenterOnChild, "ArmyCenterOnChild", engine::Component)

 public:
  using OnCenterHandler = Tolvane::Delegate<void(engine::SceneObject*, int32_t)>;
};

// Forwards click, down, enter, exit, up, select and update-selected to script delegates with
// its own object; every other event runs the trigger's entries.
class EventTriggerListener : public engine::EventTrigger {
  ENGINE_COMPONENT(EventTriggerListener, "EventTriggerListener", engine::EventTrigger)

 public:
  EventTriggerListener() = default;
  // A pointer event on the object.
  using VoidDelegate = Tolvane::Delegate<void(engine::SceneObject*)>;
  VoidDelegate onClick, onDown, onEnter, onExit, onUp, onSelect, onUpdateSelect;
  // The object's listener, added when missing; null for a null object.
  static EventTriggerListener* Get(engine::SceneObject* go);

  void OnPointerClick(engine::PointerEventData&) override { Call(onClick); }
  void OnPointerDown(engine::PointerEventData&) override { Call(onDown); }
  void OnPointerEnter(engine::PointerEventData&) override { Call(onEnter); }
  void OnPointerExit(engine::PointerEventData&) override { Call(onExit); }
  void OnPointerUp(engine::PointerEventData&) override { Call(onUp); }
  void OnSelect(engine::BaseEventData&) override { Call(onSelect); }
  void OnUpdateSelected(engine::BaseEventData&) override { Call(onUpdateSelect); }

 private:
  void Call(const VoidDelegate& d) {
    if (d) d(&owner());
  }
};

// Fills a cell view again when the list asks (the view's controller does the work).
struct IScrollerController {
  virtual ~IScrollerController() = default;
  virtual void TryUpdateCell(ScrollerCellView* cellView, int32_t dataIndex) = 0;
};

// The cell view the controllers hand out: it asks its controller to fill it again.
class ScrollerCellView : public scroller::CellView {
  ENGINE_COMPONENT(ScrollerCellView, "ScrollerCellView", scroller::CellView)

 public:
  ScrollerCellView() = default;
  // The controller that made it; read through a handle, so a destroyed one is never called.
  IScrollerController* controller() const { return dynamic_cast<IScrollerController*>(controller_.get()); }
  void SetController(engine::Component* c) { controller_ = c; }
  engine::RectTransform* rt();
  void RefreshCellView() override {
    if (IScrollerController* c = controller()) c->TryUpdateCell(this, dataIndex);
  }

 private:
  engine::Ref<engine::RectTransform> _rt;
  engine::Ref<engine::Component> controller_;
};

// Data sources of the recycling list view holding boxed items; a script fills each shown cell.
class ScrollerController : public engine::Component, public scroller::IScrollerDataSource, public IScrollerController {
  ENGINE_COMPONENT(ScrollerController, "ScrollerController", engine::Component)

 public:
  ScrollerController() = default;
  // Fills one list cell: (cell view, cell data, data index).
  using OnUpdateCell = Tolvane::Delegate<void(ScrollerCellView*, const engine::Value&, int32_t)>;
  OnUpdateCell onUpdateCell;
  std::function<float(int32_t)> GetCellSize;
  engine::ValueList _data;
  engine::Ref<scroller::Scroller> myScroller;
  engine::Ref<ScrollerCellView> headPrefab;  // shown at data index 0 when set
  engine::Ref<ScrollerCellView> cellPrefab;
  static void Describe(engine::TypeBuilder<ScrollerController>& t);

  // With a head template the first item is shown twice: once as the head, then as itself.
  void SetData(const engine::ValueList& list, bool keepPosition);
  int32_t GetNumberOfCells(scroller::Scroller& s) override;
  float GetCellViewSize(scroller::Scroller& s, int32_t dataIndex) override;
  scroller::CellView* GetCellView(scroller::Scroller& s, int32_t dataIndex, int32_t cellIndex) override;
  void TryUpdateCell(ScrollerCellView* cellView, int32_t dataIndex) override;
  ScrollerCellView* GetActiveCellView(int32_t dataIndex) const;
  // Templates off and this the list's source (also done when started, and before SetData).
  void Attach();

 protected:
  void OnStarted() override { Attach(); }
  void OnDestroyed() override { onUpdateCell = {}; }

 private:
  bool attached_ = false;
};

class ScrollerControllerMultiPrefab : public engine::Component, public scroller::IScrollerDataSource, public IScrollerController {
  ENGINE_COMPONENT(ScrollerControllerMultiPrefab, "ScrollerControllerMultiPrefab", engine::Component)

 public:
  ScrollerControllerMultiPrefab() = default;
  using OnUpdateCell = Tolvane::Delegate<void(ScrollerCellView*, const engine::Value&, int32_t)>;
  // The index of the cell template for a data index.
  using GetPrefabIdx = Tolvane::Delegate<int32_t(int32_t)>;
  OnUpdateCell onUpdateCell;
  GetPrefabIdx getPrefabIdx;
  engine::ValueList _data;
  engine::Ref<scroller::Scroller> myScroller;
  std::vector<engine::Ref<ScrollerCellView>> prefabs;

  void SetData(const engine::ValueList& list, bool keepPosition);
  void SetData(const engine::ValueList& list, float scrollPositionFactor);
  // The template for an item; an index outside the templates is logged and gives none.
  ScrollerCellView* FindPrefab(int32_t dataIdx);
  int32_t GetNumberOfCells(scroller::Scroller& s) override;
  float GetCellViewSize(scroller::Scroller& s, int32_t dataIndex) override;
  scroller::CellView* GetCellView(scroller::Scroller& s, int32_t dataIndex, int32_t cellIndex) override;
  void TryUpdateCell(ScrollerCellView* cellView, int32_t dataIndex) override;
  void Attach();

 protected:
  void OnStarted() override { Attach(); }
  void OnDestroyed() override { onUpdateCell = {}; }

 private:
  bool attached_ = false;
};


// Types that the script bridge names in registered delegate signatures; the UI framework
// fills them in.
class ScrollerCellView;
class UIAreaDrag;
namespace Pellon::UI {
class Radio;
class TabButton;
}  // namespace Pellon::UI
// A test hook on a button: DoAction raises the client's test action with a fixed type and
// argument text.
class ButtonClickTest : public engine::Component {
  ENGINE_COMPONENT(ButtonClickTest, "ButtonClickTest", engine::Component)

 public:
  enum class TestType : int32_t {
    Plot = 0, HeroDisplay = 1, Mission = 2, KingdomGPos = 3, KingdomBossByBuild = 4, KingdomSearchPanel = 5,
    NetworkDisconnect = 6, SwitchScene = 7, PathFind = 8, Dialogue = 9
  };
  ButtonClickTest() = default;
  TestType testType = TestType::PathFind;  // "type" in assets
  std::string args;
  // The action every test hook of the current client raises (one per client, not per process).
  static std::function<void(TestType, const std::string&)>& action();
  void DoAction() {
    if (auto& a = action()) a(testType, args);
  }
  static void Describe(engine::TypeBuilder<ButtonClickTest>& t);
};
