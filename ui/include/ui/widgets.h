#pragma once
// Widgets whose callbacks the scripts give (least form: the callback types).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/delegate.h"
#include "engine/component.h"
#include "engine/event_trigger.h"
#include "engine/ui_layout.h"
#include "engine/ui_scroll.h"
#include "engine/value.h"
#include "platform_scroller/scroller.h"
#include "ui/rich_text.h"

namespace engine {
class RectTransform;
class SceneObject;
}
class ScrollerCellView;

// Snaps a horizontal scroll view (on the same object) to the child nearest the centre after a
// drag, and scales the children by their distance from a centre marker under the scroll view's
// parent. The content lays its children out with a grid. The army form eases in one step and
// shows only the centred child large; the plain form eases over time and scales smoothly down
// to `minS` at the distance of `rightTrans`.
class CenterOnChildBase : public engine::Component, public engine::IDragHandler, public engine::IEndDragHandler {
  ENGINE_COMPONENT(CenterOnChildBase, "Tolvane.CenterOnChildBase", engine::Component)

 public:
  // (centred child, its index); raised when a child is chosen. Subscribing is thread-safe.
  using OnCenterHandler = Tolvane::Delegate<void(engine::SceneObject*, int32_t)>;
  float centerSpeed = 9;
  Tolvane::MulticastDelegate<void(engine::SceneObject*, int32_t)> onCenter;
  engine::Ref<engine::ScrollRect> _scrollView;
  engine::Ref<engine::Transform> _scrollContainer;
  engine::Ref<engine::Transform> _scrollParent;
  engine::Ref<engine::GridLayoutGroup> grid;
  std::vector<float> _childrenPos;
  float _targetPos = 0;
  bool _centering = false;
  engine::Ref<engine::Transform> middleTran;
  float maxS = 1;
  float minS = 0.8f;

  // Finds the scroll view, its content and grid (logged and false when one is missing) and
  // lets the view move freely; done when started.
  bool Setup();
  // The content x that centres each of `childCount` children (at least one).
  void CalculateChilderPosX(int32_t childCount);
  // The position nearest `currentPos` (the first of equals); raises onCenter for its child.
  float FindClosestPos(float currentPos);
  // Starts centring on an item (item 0 for an index outside the positions); raises onCenter.
  float FindClickedItemPos(int32_t itemIndex);

  void OnDrag(engine::PointerEventData& data) override;
  void OnEndDrag(engine::PointerEventData& data) override;

 protected:
  CenterOnChildBase() = default;
  virtual const char* logName() const = 0;
  virtual void OnPositionsMade() {}
  void OnStarted() override { Setup(); }
  // One frame: the ease towards the target (by `t`, clamped to 1), then the children's scales.
  void StepCentre(float t);
  virtual void ScaleChildren() = 0;
  engine::SceneObject* ChildAt(int32_t index) const;
  float contentX() const;
  // A child's x in the scroll parent's space, from the centre marker.
  float DistanceFromMiddle(const engine::Transform& child) const;
  bool ready_ = false;
};

class CenterOnChild : public CenterOnChildBase {
  ENGINE_COMPONENT(CenterOnChild, "CenterOnChild", CenterOnChildBase)

 public:
  using OnCenterHandler = CenterOnChildBase::OnCenterHandler;
  CenterOnChild() = default;
  std::vector<engine::Ref<engine::Transform>> childerTrans;
  engine::Ref<engine::Transform> rightTrans;
  float maxScaleDis = 0;
  float maxPosDis = 0;
  static void Describe(engine::TypeBuilder<CenterOnChild>& t);

 protected:
  const char* logName() const override { return "CenterOnChild"; }
  void OnPositionsMade() override;
  void OnStarted() override;
  void OnStep() override;
  void ScaleChildren() override;
};

class ArmyCenterOnChild : public CenterOnChildBase {
  ENGINE_COMPONENT(ArmyCenterOnChild, "ArmyCenterOnChild", CenterOnChildBase)

 public:
  using OnCenterHandler = CenterOnChildBase::OnCenterHandler;
  ArmyCenterOnChild() = default;
  static void Describe(engine::TypeBuilder<ArmyCenterOnChild>& t);
  // Subscribes (true) or unsubscribes its step to the client's per-frame clock.
  void HandleUpdate(bool start);

 protected:
  const char* logName() const override { return "ArmyCenterOnChild"; }
  void OnDestroyed() override { HandleUpdate(false); }
  void ScaleChildren() override;

 private:
  void Frame(float dt);
  bool subscribed_ = false;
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
