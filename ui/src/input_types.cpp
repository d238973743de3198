// The input, mover and list components, for making them by name from assets.
#include "engine/type_registry.h"
#include "ui/drag_movers.h"
#include "ui/input.h"
#include "ui/list_controllers.h"
#include "ui/loop_scroll_rect.h"
#include "ui/loop_views.h"
#include "ui/widgets.h"

// A component from these headers can be made by name only once its type has been added to the
// registry, so a new one needs a line here too. Base and derived types are listed separately:
// adding Tolvane::LoopScrollRect does not stand in for its vertical, horizontal or page forms.
void RegisterInputTypes(engine::TypeRegistry& registry) {
  registry.Add<Tolvane::CustomInputModule>();
  registry.Add<Tolvane::Empty4Raycast>();
  registry.Add<InputManager>();
  registry.Add<ClickHandler>();
  registry.Add<ClickAndTransferHandler>();
  registry.Add<UIDragMover>();
  registry.Add<UIAreaDrag>();
  registry.Add<UIAreaDrag2>();
  registry.Add<ScrollRotateHandler>();
  registry.Add<PointerClickListener>();
  registry.Add<PointerListener>();
  registry.Add<EventTriggerListener>();
  registry.Add<Tolvane::LoopScrollRect>();
  registry.Add<Tolvane::LoopVerticalScrollRect>();
  registry.Add<Tolvane::LoopHorizontalScrollRect>();
  registry.Add<Tolvane::LoopPageScrollRect>();
  registry.Add<Tolvane::LoopPageCell>();
  registry.Add<Tolvane::LoopSectionTableView>();
  registry.Add<Tolvane::LoopSectionCell>();
  registry.Add<AutoScrollView>();
  registry.Add<VHScrollRect>();
  registry.Add<CenterOnChildBase>();
  registry.Add<CenterOnChild>();
  registry.Add<ArmyCenterOnChild>();
  registry.Add<ScrollerCellView>();
  registry.Add<ScrollerController>();
  registry.Add<ScrollerControllerMultiPrefab>();
  // The scroller types are added by their own function on the same registry, so one call to
  // RegisterInputTypes covers them as well.
  scroller::RegisterScrollerTypes(registry);
}
