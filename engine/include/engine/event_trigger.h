/*
 * Turns a UI event sent to an object into calls to listeners, held in a list of entries keyed by
 * event kind. Assets can author the entries, and code reaches an entry's listener list through On,
 * which adds the entry when none matches. Each interface method passes its data and its own kind
 * to Execute, which invokes the matching entries.
 */
#pragma once
// Event-trigger entries: per event kind, run-time listeners that take the event data.
// Main thread.
#include <cstdint>
#include <vector>

#include "engine/event_handlers.h"
#include "engine/ui_graphics.h"

namespace engine {

// Files store these numbers and FieldTraits reads them as plain int32_t, so renumbering changes
// what authored entries mean. A number outside 0 to 16 still reads, but matches no event sent
// here.
enum class EventTriggerType : int32_t {
  PointerEnter = 0, PointerExit = 1, PointerDown = 2, PointerUp = 3, PointerClick = 4, Drag = 5, Drop = 6,
  Scroll = 7, UpdateSelected = 8, Select = 9, Deselect = 10, Move = 11, InitializePotentialDrag = 12,
  BeginDrag = 13, EndDrag = 14, Submit = 15, Cancel = 16,
};

// Deriving from all the interfaces makes HasHandler true for each kind while the component is
// live, whatever the entries hold. DispatchUp therefore stops at this object even for a kind with
// no entry: a scroll does not reach the parent.
class EventTrigger : public Component,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IInitializePotentialDragHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler,
                     public IDropHandler,
                     public IScrollHandler,
                     public IUpdateSelectedHandler,
                     public ISelectHandler,
                     public IDeselectHandler,
                     public IMoveHandler,
                     public ISubmitHandler,
                     public ICancelHandler {
  ENGINE_COMPONENT(EventTrigger, "engine.EventTrigger", Component)

 public:
  EventTrigger() = default;
  // Assets author the kinds ({"triggers": [{"eventID": 4}]}); the callbacks are added at run time.
  struct Entry {
    EventTriggerType eventID = EventTriggerType::PointerClick;
    Event<BaseEventData&> callback;
    // Only the kind is in the field table; a clone gets its listeners from the struct assignment
    // in FieldTraits::Clone.
    static void Describe(TypeBuilder<Entry>& t) { t.Field("eventID", &Entry::eventID); }
  };
  std::vector<Entry> triggers;
  static void Describe(TypeBuilder<EventTrigger>& t) { t.Field("triggers", &EventTrigger::triggers); }
  // The entry of that kind, made when missing.
  Event<BaseEventData&>& On(EventTriggerType type);

  void OnPointerEnter(PointerEventData& d) override { Execute(EventTriggerType::PointerEnter, d); }
  void OnPointerExit(PointerEventData& d) override { Execute(EventTriggerType::PointerExit, d); }
  void OnPointerDown(PointerEventData& d) override { Execute(EventTriggerType::PointerDown, d); }
  void OnPointerUp(PointerEventData& d) override { Execute(EventTriggerType::PointerUp, d); }
  void OnPointerClick(PointerEventData& d) override { Execute(EventTriggerType::PointerClick, d); }
  void OnInitializePotentialDrag(PointerEventData& d) override { Execute(EventTriggerType::InitializePotentialDrag, d); }
  void OnBeginDrag(PointerEventData& d) override { Execute(EventTriggerType::BeginDrag, d); }
  void OnDrag(PointerEventData& d) override { Execute(EventTriggerType::Drag, d); }
  void OnEndDrag(PointerEventData& d) override { Execute(EventTriggerType::EndDrag, d); }
  void OnDrop(PointerEventData& d) override { Execute(EventTriggerType::Drop, d); }
  void OnScroll(PointerEventData& d) override { Execute(EventTriggerType::Scroll, d); }
  void OnUpdateSelected(BaseEventData& d) override { Execute(EventTriggerType::UpdateSelected, d); }
  void OnSelect(BaseEventData& d) override { Execute(EventTriggerType::Select, d); }
  void OnDeselect(BaseEventData& d) override { Execute(EventTriggerType::Deselect, d); }
  void OnMove(AxisEventData& d) override { Execute(EventTriggerType::Move, d); }
  void OnSubmit(BaseEventData& d) override { Execute(EventTriggerType::Submit, d); }
  void OnCancel(BaseEventData& d) override { Execute(EventTriggerType::Cancel, d); }

 protected:
  // Runs all matching entries in list order, including duplicates, and does not stop when one
  // marks the data used. Listeners get the base type, which has no virtual functions, so they need
  // a static_cast chosen by kind: AxisEventData for Move, PointerEventData for the pointer, drag,
  // drop and scroll kinds.
  void Execute(EventTriggerType type, BaseEventData& data) {
    for (Entry& e : triggers)
      if (e.eventID == type) e.callback.Invoke(data);
  }
};

// With duplicate entries the first is returned. The reference points into triggers, so it holds
// only until that vector grows or is replaced.
inline Event<BaseEventData&>& EventTrigger::On(EventTriggerType type) {
  for (Entry& e : triggers)
    if (e.eventID == type) return e.callback;
  triggers.push_back(Entry{type, {}});
  return triggers.back().callback;
}

}  // namespace engine
