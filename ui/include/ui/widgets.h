#pragma once
// Widgets whose callbacks the scripts give (least form: the callback types).
#include <cstdint>
#include <string>

#include "core/delegate.h"
#include "engine/component.h"
#include "engine/value.h"
#include "ui/rich_text.h"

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

class EventTriggerListener : public engine::Component {
  ENGINE_COMPONENT(EventTriggerListener, "EventTriggerListener", engine::Component)

 public:
  // A pointer event on the object.
  using VoidDelegate = Tolvane::Delegate<void(engine::SceneObject*)>;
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
