#pragma once
// Handler interfaces of the UI event system and how events reach them. A component takes an
// event kind by deriving from its interface; only active, enabled components receive events.
//   Dispatch(go, data, &IPointerClickHandler::OnPointerClick)   every handler on go
//   DispatchUp(go, data, fn)      the first object at or above go with a handler; returns it
//   FindHandlerUp<IPointerClickHandler>(go)   that object without sending anything
// Main thread.
#include <vector>

#include "engine/event_system.h"
#include "engine/scene_object.h"
#include "engine/transform.h"

namespace engine {

struct IEventSystemHandler {
  virtual ~IEventSystemHandler() = default;
};

struct IPointerEnterHandler : virtual IEventSystemHandler {
  virtual void OnPointerEnter(PointerEventData& data) = 0;
};
struct IPointerExitHandler : virtual IEventSystemHandler {
  virtual void OnPointerExit(PointerEventData& data) = 0;
};
struct IPointerDownHandler : virtual IEventSystemHandler {
  virtual void OnPointerDown(PointerEventData& data) = 0;
};
struct IPointerUpHandler : virtual IEventSystemHandler {
  virtual void OnPointerUp(PointerEventData& data) = 0;
};
struct IPointerClickHandler : virtual IEventSystemHandler {
  virtual void OnPointerClick(PointerEventData& data) = 0;
};
struct IInitializePotentialDragHandler : virtual IEventSystemHandler {
  virtual void OnInitializePotentialDrag(PointerEventData& data) = 0;
};
struct IBeginDragHandler : virtual IEventSystemHandler {
  virtual void OnBeginDrag(PointerEventData& data) = 0;
};
struct IDragHandler : virtual IEventSystemHandler {
  virtual void OnDrag(PointerEventData& data) = 0;
};
struct IEndDragHandler : virtual IEventSystemHandler {
  virtual void OnEndDrag(PointerEventData& data) = 0;
};
struct IDropHandler : virtual IEventSystemHandler {
  virtual void OnDrop(PointerEventData& data) = 0;
};
struct IScrollHandler : virtual IEventSystemHandler {
  virtual void OnScroll(PointerEventData& data) = 0;
};
struct IUpdateSelectedHandler : virtual IEventSystemHandler {
  virtual void OnUpdateSelected(BaseEventData& data) = 0;
};
struct ISelectHandler : virtual IEventSystemHandler {
  virtual void OnSelect(BaseEventData& data) = 0;
};
struct IDeselectHandler : virtual IEventSystemHandler {
  virtual void OnDeselect(BaseEventData& data) = 0;
};
struct IMoveHandler : virtual IEventSystemHandler {
  virtual void OnMove(AxisEventData& data) = 0;
};
struct ISubmitHandler : virtual IEventSystemHandler {
  virtual void OnSubmit(BaseEventData& data) = 0;
};
struct ICancelHandler : virtual IEventSystemHandler {
  virtual void OnCancel(BaseEventData& data) = 0;
};

namespace detail {
SceneObject* ParentObject(const SceneObject& object);
}

// Whether the object has a live handler of kind H.
template <class H>
bool HasHandler(const SceneObject* object) {
  if (!object || !object->alive() || !object->activeInTree()) return false;
  for (Component* c : object->components())
    if (c->alive() && c->activeAndEnabled() && dynamic_cast<H*>(c)) return true;
  return false;
}

// Sends the event to every live handler on the object, in add order; false when none took it.
// The handlers are gathered first: one that destroys another in its call does not skip it,
// and a destroyed one is not called.
template <class H, class D, class DD>
bool Dispatch(SceneObject* object, DD& data, void (H::*fn)(D&)) {
  if (!HasHandler<H>(object)) return false;
  std::vector<Ref<Component>> handlers;
  for (Component* c : object->components())
    if (c->alive() && c->activeAndEnabled() && dynamic_cast<H*>(c)) handlers.emplace_back(c);
  for (const Ref<Component>& r : handlers) {
    Component* c = r.get();
    if (!c || !c->activeAndEnabled()) continue;
    (dynamic_cast<H*>(c)->*fn)(data);
  }
  return true;
}

// The nearest object at or above `object` with a live handler of kind H; null when none.
template <class H>
SceneObject* FindHandlerUp(SceneObject* object) {
  for (SceneObject* o = object; o; o = detail::ParentObject(*o))
    if (HasHandler<H>(o)) return o;
  return nullptr;
}

// Sends the event to the nearest object at or above `object` that handles it; that object, or
// null when none did.
template <class H, class D, class DD>
SceneObject* DispatchUp(SceneObject* object, DD& data, void (H::*fn)(D&)) {
  SceneObject* target = FindHandlerUp<H>(object);
  if (target) Dispatch(target, data, fn);
  return target;
}

}  // namespace engine
