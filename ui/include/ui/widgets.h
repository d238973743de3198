#pragma once
// Widgets whose callbacks the scripts give (least form: the callback types).
#include <cstdint>
#include <string>

#include "core/delegate.h"
#include "engine/component.h"
#include "engine/event_trigger.h"
#include "engine/value.h"

namespace engine {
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

class ScrollerController : public engine::Component {
  ENGINE_COMPONENT(ScrollerController, "ScrollerController", engine::Component)

 public:
  // Fills one list cell: (cell view, cell data, data index).
  using OnUpdateCell = Tolvane::Delegate<void(ScrollerCellView*, const engine::Value&, int32_t)>;
};

class ScrollerControllerMultiPrefab : public engine::Component {
  ENGINE_COMPONENT(ScrollerControllerMultiPrefab, "ScrollerControllerMultiPrefab", engine::Component)

 public:
  using OnUpdateCell = Tolvane::Delegate<void(ScrollerCellView*, const engine::Value&, int32_t)>;
  // The index of the cell template for a data index.
  using GetPrefabIdx = Tolvane::Delegate<int32_t(int32_t)>;
};

namespace Tolvane {
class RichText : public engine::Component {
  ENGINE_COMPONENT(RichText, "Tolvane.RichText", engine::Component)

 public:
  // Fills an inline icon: (icon name, icon type, the spawned icon object).
  using LoadIconDelegate = Tolvane::Delegate<void(const std::string&, const std::string&, engine::SceneObject*)>;
};
}  // namespace Tolvane

// Types that the script bridge names in registered delegate signatures; the UI framework
// fills them in.
class ScrollerCellView;
class UIAreaDrag;
namespace Pellon::UI {
class Radio;
class TabButton;
}  // namespace Pellon::UI
class ButtonClickTest {
 public:
  enum class TestType : int32_t {};
};
