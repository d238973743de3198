/*
 * Turns each frame's input into events for scene objects. EventSystem::RunModules chooses one
 * module and calls its Process, which serves the selected object first and then touches or, when
 * there are none, the mouse. Pointer data is kept by id between frames, and that memory is what
 * links a press to its later click, drag or release. Handlers run in the middle of these steps and
 * can change the same state, so several places hold a Ref or read a field again after a dispatch.
 */
#include "engine/input_module.h"

#include <algorithm>
#include <cmath>

#include "engine/console.h"
#include "engine/event_handlers.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/world.h"

namespace engine {

namespace detail {
SceneObject* ParentObject(const SceneObject& object) {
  Transform* p = object.transform().parent();
  return p ? &p->owner() : nullptr;
}
}  // namespace detail

// ---- event data and the event system's selection and modules ----

Camera* PointerEventData::enterEventCamera() const {
  // Uses the hit under the pointer now, whereas pressEventCamera uses the hit stored at press
  // time. Both are null when that hit has no module.
  RayCaster* m = pointerCurrentRaycast.module.get();
  return m ? m->eventCamera() : nullptr;
}

Camera* PointerEventData::pressEventCamera() const {
  RayCaster* m = pointerPressRaycast.module.get();
  return m ? m->eventCamera() : nullptr;
}

void EventSystem::Describe(TypeBuilder<EventSystem>& t) {
  t.Field("firstSelectedSceneObject", &EventSystem::firstSelectedSceneObject)
      .Field("sendNavigationEvents", &EventSystem::sendNavigationEvents)
      .Field("pixelDragThreshold", &EventSystem::pixelDragThreshold);
}

void EventSystem::SetSelectedSceneObject(SceneObject* object) {
  BaseEventData data;
  SetSelectedSceneObject(object, data);
}

void EventSystem::SetSelectedSceneObject(SceneObject* object, BaseEventData& data) {
  // A select or deselect handler that calls back in here is refused with an error and the outer
  // change goes on, so selections never nest.
  if (selecting_) {
    World::Current().console().Write(Channel::Error, "[EventSystem] Attempting to select " +
                                                         std::string(object ? object->name() : "nothing") +
                                                         " while already selecting an object.", this);
    return;
  }
  // Selecting the current object again sends no events.
  if (selected_.get() == object) return;
  selecting_ = true;
  // The old object hears OnDeselect while selected_ still names it; the new one hears OnSelect
  // after both selected_ and the event data have moved on.
  if (SceneObject* old = selected_.get()) Dispatch(old, data, &IDeselectHandler::OnDeselect);
  selected_ = object;
  data.selectedObject = selected_;
  if (object) Dispatch(object, data, &ISelectHandler::OnSelect);
  selecting_ = false;
}

BaseInputModule* EventSystem::currentInputModule() const { return module_.get(); }

void EventSystem::RunModules() {
  std::vector<BaseInputModule*> modules = owner().GetComponents<BaseInputModule>();
  std::erase_if(modules, [](BaseInputModule* m) { return !m->activeAndEnabled(); });
  // Every enabled module is updated, not just the current one, so that each has fresh state when
  // asked below whether it wants to take over.
  for (BaseInputModule* m : modules) m->UpdateModule();
  BaseInputModule* current = module_.get();
  // A disabled current module counts as none, which opens the fallback below.
  if (current && !current->activeAndEnabled()) current = nullptr;
  BaseInputModule* next = nullptr;
  // The first module in component order that asks for control wins, even over a current module
  // that still works.
  for (BaseInputModule* m : modules)
    if (m->IsModuleSupported() && m->ShouldActivateModule()) {
      next = m;
      break;
    }
  // When nobody asks and nobody is in charge, the first supported module takes over. An idle
  // current module therefore keeps its place.
  if (!next && !current)
    for (BaseInputModule* m : modules)
      if (m->IsModuleSupported()) {
        next = m;
        break;
      }
  if (next && next != current) {
    // Reads module_ and not current, so a module that was disabled while in charge is still
    // deactivated when another replaces it.
    if (BaseInputModule* old = module_.get()) old->DeactivateModule();
    module_ = next;
    next->ActivateModule();
    current = next;
  }
  if (!current) {
    module_ = nullptr;
    return;
  }
  // A module activated just above is processed in the same frame.
  current->Process();
}

// ---- base module ----

const Input& BaseInputModule::input() const { return World::Current().input(); }
double BaseInputModule::unscaledTime() const { return World::Current().time().unscaledTime(); }

// Depends on the order of the list: the first hit whose object is still there is taken. With none,
// the result is a default one without an object.
RaycastResult BaseInputModule::FindFirstRaycast(const std::vector<RaycastResult>& hits) {
  for (const RaycastResult& h : hits)
    if (h.object) return h;
  return {};
}

// Lengths are compared squared. With dead zone 0.6, (0.5, 0) gives 0.25 against 0.36 and is None,
// while (0.5, 0.5) gives 0.5 and passes. Equal sides count as vertical, so that one is Up.
MoveDirection BaseInputModule::DetermineMoveDirection(float x, float y, float deadZone) {
  if (x * x + y * y < deadZone * deadZone) return MoveDirection::None;
  if (std::fabs(x) > std::fabs(y)) return x > 0 ? MoveDirection::Right : MoveDirection::Left;
  return y > 0 ? MoveDirection::Up : MoveDirection::Down;
}

// Returns the nearest object that is, or is above, both a and b. The result can be a or b itself,
// and is null when they share nothing or either is null.
SceneObject* BaseInputModule::FindCommonRoot(SceneObject* a, SceneObject* b) {
  for (SceneObject* x = a; x; x = detail::ParentObject(*x))
    for (SceneObject* y = b; y; y = detail::ParentObject(*y))
      if (x == y) return x;
  return nullptr;
}

// Hands out a member that the next call overwrites, so the reference is good for one event only.
// Starting from a default value keeps marks left by an earlier event from carrying over.
AxisEventData& BaseInputModule::GetAxisEventData(float x, float y, float deadZone) {
  axisData_ = AxisEventData{};
  if (EventSystem* es = eventSystem()) axisData_.selectedObject = es->currentSelectedSceneObject();
  axisData_.moveVector = Vector2(x, y);
  axisData_.moveDir = DetermineMoveDirection(x, y, deadZone);
  return axisData_;
}

BaseEventData& BaseInputModule::GetBaseEventData() {
  baseData_ = BaseEventData{};
  if (EventSystem* es = eventSystem()) baseData_.selectedObject = es->currentSelectedSceneObject();
  return baseData_;
}

// Sends only the difference between the old and new chains of parents. Moving from B to C, both
// children of A, B hears exit and C hears enter, while A hears nothing because the pointer never
// left it.
void BaseInputModule::HandlePointerExitAndEnter(PointerEventData& data, SceneObject* newEnter) {
  // Leaving everything: exit on all that was entered.
  if (!newEnter || !data.pointerEnter) {
    // The list is moved out before any handler runs, so a nested call finds it empty and does not
    // send the same exits again.
    std::vector<Ref<SceneObject>> hovered = std::move(data.hovered);
    data.hovered.clear();
    for (const Ref<SceneObject>& h : hovered)
      if (SceneObject* o = h.get()) Dispatch(o, data, &IPointerExitHandler::OnPointerExit);
    if (!newEnter) {
      data.pointerEnter = nullptr;
      return;
    }
  }
  // Still over the same object, so there is nothing to send.
  if (data.pointerEnter.get() == newEnter) return;
  SceneObject* root = FindCommonRoot(data.pointerEnter.get(), newEnter);
  for (SceneObject* t = data.pointerEnter.get(); t; t = detail::ParentObject(*t)) {
    // The shared ancestor and those above it stay entered.
    if (t == root) break;
    // The Ref shows whether the object outlived its handler. If it did not, its parent can no
    // longer be read and the walk ends.
    Ref<SceneObject> keep(t);
    Dispatch(t, data, &IPointerExitHandler::OnPointerExit);
    std::erase(data.hovered, keep);
    if (!keep) break;
  }
  // Set before the enter events, so their handlers already see the new object.
  data.pointerEnter = newEnter;
  // Goes from the innermost object outwards, and only those that survive their handler are added
  // to hovered.
  for (SceneObject* t = newEnter; t && t != root; t = detail::ParentObject(*t)) {
    Ref<SceneObject> keep(t);
    Dispatch(t, data, &IPointerEnterHandler::OnPointerEnter);
    if (!keep) break;
    data.hovered.push_back(keep);
  }
}

// ---- pointer module ----

bool PointerInputModule::IsPointerOverSceneObject(int pointerId) const {
  const PointerEventData* d = pointerData(pointerId);
  return d && d->pointerEnter;
}

const PointerEventData* PointerInputModule::pointerData(int pointerId) const {
  auto it = pointers_.find(pointerId);
  return it == pointers_.end() ? nullptr : &it->second;
}

// Finds or creates the entry for this id; created tells the caller that no earlier position or
// press is known.
PointerEventData& PointerInputModule::GetPointerData(int pointerId, bool& created) {
  auto [it, inserted] = pointers_.try_emplace(pointerId);
  created = inserted;
  if (inserted) it->second.pointerId = pointerId;
  return it->second;
}

void PointerInputModule::RemovePointerData(int pointerId) {
  auto it = pointers_.find(pointerId);
  if (it == pointers_.end()) return;
  // A finger's entry disappears when it lifts, so its last press is saved here and
  // GetTouchPointerEventData hands it to the next new touch. Without this a double tap could not
  // be counted.
  if (pointerId >= 0) {
    lastTouchPress_ = it->second.lastPress;
    lastTouchClickTime_ = it->second.clickTime;
    lastTouchClickCount_ = it->second.clickCount;
  }
  pointers_.erase(it);
}

void PointerInputModule::Raycast(PointerEventData& data) {
  EventSystem* es = eventSystem();
  if (!es) {
    // With no event system, an old hit must not linger.
    data.pointerCurrentRaycast = {};
    return;
  }
  es->PickAll(data, raycastCache_);
  data.pointerCurrentRaycast = FindFirstRaycast(raycastCache_);
  raycastCache_.clear();
}

PointerEventData& PointerInputModule::GetTouchPointerEventData(const Touch& touch, bool& pressed, bool& released) {
  bool created = false;
  PointerEventData& d = GetPointerData(touch.fingerId, created);
  if (created) {
    d.lastPress = lastTouchPress_;
    d.clickTime = lastTouchClickTime_;
    d.clickCount = lastTouchClickCount_;
  }
  d.Reset();
  // A touch first seen in a later phase still counts as pressed, so each new entry starts with a
  // press.
  pressed = created || touch.phase == TouchPhase::Began;
  released = touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled;
  if (created) d.position = touch.position;
  // Needs the previous position, so it comes before the overwrite: from (100, 50) to (104, 50) the
  // delta is (4, 0).
  d.delta = pressed ? Vector2() : touch.position - d.position;
  d.position = touch.position;
  d.button = InputButton::Left;
  // A cancelled touch gets no hit, so the release that follows has no target under it.
  if (touch.phase == TouchPhase::Canceled) d.pointerCurrentRaycast = {};
  else Raycast(d);
  return d;
}

const PointerInputModule::MouseState& PointerInputModule::GetMousePointerEventData() {
  const Input& in = input();
  bool created = false;
  PointerEventData& left = GetPointerData(kMouseLeftId, created);
  left.Reset();
  const Vector2 pos = in.mousePosition();
  // On first sight the old position is set to the current one, which makes the first delta zero
  // instead of a jump from the origin.
  if (created) left.position = pos;
  left.delta = pos - left.position;
  left.position = pos;
  left.scrollDelta = in.mouseScrollDelta();
  left.button = InputButton::Left;
  // One raycast serves all three buttons, since they share a position; the loop below copies the
  // result. The reference left must stay valid while the other two entries are inserted.
  Raycast(left);
  PointerEventData& right = GetPointerData(kMouseRightId, created);
  PointerEventData& middle = GetPointerData(kMouseMiddleId, created);
  for (auto [other, button] : {std::pair{&right, InputButton::Right}, std::pair{&middle, InputButton::Middle}}) {
    other->Reset();
    other->position = left.position;
    other->delta = left.delta;
    other->scrollDelta = left.scrollDelta;
    other->pointerCurrentRaycast = left.pointerCurrentRaycast;
    other->button = button;
  }
  PointerEventData* datas[3] = {&left, &right, &middle};
  // The index serves as Input's button number, as the InputButton value and as the place in datas,
  // so the three orders must agree.
  for (int b = 0; b < 3; ++b) {
    const bool down = in.GetMouseButtonDown(b), up = in.GetMouseButtonUp(b);
    FramePress s = down && up ? FramePress::PressedAndReleased
                   : down     ? FramePress::Pressed
                   : up       ? FramePress::Released
                              : FramePress::NotChanged;
    mouse_.buttons[b] = ButtonState{static_cast<InputButton>(b), s, datas[b]};
  }
  return mouse_;
}

void PointerInputModule::ProcessMove(PointerEventData& data) {
  HandlePointerExitAndEnter(data, data.pointerCurrentRaycast.object.get());
}

// Measures from where the press began, not from the last frame, so a slow drag also adds up. With
// threshold 10, a move of (6, 8) gives 100 against 100 and starts the drag.
bool PointerInputModule::ShouldStartDrag(Vector2 press, Vector2 current, float threshold, bool useThreshold) {
  if (!useThreshold) return true;
  const Vector2 d = press - current;
  return d.x * d.x + d.y * d.y >= threshold * threshold;
}

void PointerInputModule::ProcessDrag(PointerEventData& data) {
  // A pointer at rest sends no drag events, even in the middle of a drag.
  if (!data.IsPointerMoving() || !data.pointerDrag) return;
  EventSystem* es = eventSystem();
  const float threshold = es ? static_cast<float>(es->pixelDragThreshold) : 10.0f;
  if (!data.dragging && ShouldStartDrag(data.pressPosition, data.position, threshold, data.useDragThreshold)) {
    Dispatch(data.pointerDrag.get(), data, &IBeginDragHandler::OnBeginDrag);
    data.dragging = true;
    // A press that turned into a drag is no click, whoever handles both.
    data.eligibleForClick = false;
  }
  if (!data.dragging) return;
  // The pressed object and the dragged one can differ, such as a button inside a scrolling list.
  // The pressed one gets its OnPointerUp now, and clearing pointerPress keeps Release from sending
  // a second.
  if (data.pointerPress != data.pointerDrag) {
    if (SceneObject* p = data.pointerPress.get()) Dispatch(p, data, &IPointerUpHandler::OnPointerUp);
    data.eligibleForClick = false;
    data.pointerPress = nullptr;
    data.rawPointerPress = nullptr;
  }
  // Runs in the same frame as OnBeginDrag, and reads pointerDrag again because the handlers above
  // may have changed it.
  if (SceneObject* d = data.pointerDrag.get()) Dispatch(d, data, &IDragHandler::OnDrag);
}

void PointerInputModule::DeselectIfSelectionChanged(SceneObject* currentOverGo, BaseEventData& data) {
  EventSystem* es = eventSystem();
  if (!es) return;
  // Compares select handlers, not the raw hit, so pressing a part of the selected object keeps the
  // selection. This only deselects; choosing a new object is left to the handlers.
  SceneObject* selectHandler = FindHandlerUp<ISelectHandler>(currentOverGo);
  if (selectHandler != es->currentSelectedSceneObject()) es->SetSelectedSceneObject(nullptr, data);
}

void PointerInputModule::ClearSelection() {
  BaseEventData data;
  // Exits are sent while the pointer entries still exist; dropping the entries first would leave
  // objects believing they are hovered.
  for (auto& [id, p] : pointers_) HandlePointerExitAndEnter(p, nullptr);
  pointers_.clear();
  if (EventSystem* es = eventSystem()) es->SetSelectedSceneObject(nullptr, data);
}

// ---- standalone module ----

void StandaloneInputModule::Describe(TypeBuilder<StandaloneInputModule>& t) {
  t.Field("horizontalAxis", &StandaloneInputModule::horizontalAxis)
      .Field("verticalAxis", &StandaloneInputModule::verticalAxis)
      .Field("submitButton", &StandaloneInputModule::submitButton)
      .Field("cancelButton", &StandaloneInputModule::cancelButton)
      .Field("inputActionsPerSecond", &StandaloneInputModule::inputActionsPerSecond)
      .Field("repeatDelay", &StandaloneInputModule::repeatDelay)
      .Field("forceModuleActive", &StandaloneInputModule::forceModuleActive);
}

// Adds arrow keys to the fed axis, then clamps: 0.5 plus the right arrow gives 1.5 and returns 1,
// and opposite arrows cancel out. The keys apply only to the literal names tested here; another
// axis name returns just its fed value.
float StandaloneInputModule::GetAxisRaw(const std::string& name) const {
  const Input& in = input();
  float v = in.GetAxis(name);
  if (name == "Horizontal") v += (in.GetKey(KeyCode::RightArrow) ? 1.0f : 0.0f) - (in.GetKey(KeyCode::LeftArrow) ? 1.0f : 0.0f);
  if (name == "Vertical") v += (in.GetKey(KeyCode::UpArrow) ? 1.0f : 0.0f) - (in.GetKey(KeyCode::DownArrow) ? 1.0f : 0.0f);
  return std::clamp(v, -1.0f, 1.0f);
}

// True only in the frame the key goes down. Names other than these four give false.
bool StandaloneInputModule::GetButtonDown(const std::string& name) const {
  const Input& in = input();
  if (name == "Submit") return in.GetKeyDown(KeyCode::Return) || in.GetKeyDown(KeyCode::Space);
  if (name == "Cancel") return in.GetKeyDown(KeyCode::Escape);
  if (name == "Horizontal") return in.GetKeyDown(KeyCode::RightArrow) || in.GetKeyDown(KeyCode::LeftArrow);
  if (name == "Vertical") return in.GetKeyDown(KeyCode::UpArrow) || in.GetKeyDown(KeyCode::DownArrow);
  return false;
}

// Keeps two frames of mouse position for the movement test in ShouldActivateModule.
void StandaloneInputModule::UpdateModule() {
  lastMousePosition_ = mousePosition_;
  mousePosition_ = input().mousePosition();
}

// A mouse is always present here (the desktop and the tests feed one).
bool StandaloneInputModule::IsModuleSupported() const { return true; }

// False does not end an active module's turn, because RunModules keeps the current one until
// another asks. Any sign of use is enough here: a button, an axis, mouse movement, a click or a
// touch.
bool StandaloneInputModule::ShouldActivateModule() const {
  if (!BaseInputModule::ShouldActivateModule()) return false;
  if (forceModuleActive) return true;
  const Input& in = input();
  if (GetButtonDown(submitButton) || GetButtonDown(cancelButton)) return true;
  if (std::fabs(GetAxisRaw(horizontalAxis)) > 1e-6f || std::fabs(GetAxisRaw(verticalAxis)) > 1e-6f) return true;
  const Vector2 d = mousePosition_ - lastMousePosition_;
  if (d.x * d.x + d.y * d.y > 0) return true;
  if (in.GetMouseButtonDown(0)) return true;
  return in.touchCount() > 0;
}

void StandaloneInputModule::ActivateModule() {
  mousePosition_ = input().mousePosition();
  // Equal positions make the mouse count as still at the moment of activation.
  lastMousePosition_ = mousePosition_;
  EventSystem* es = eventSystem();
  if (!es) return;
  SceneObject* toSelect = es->currentSelectedSceneObject();
  if (!toSelect) toSelect = es->firstSelectedSceneObject.get();
  // Clearing first matters when the object is already selected: the second call would otherwise
  // return early and no OnSelect would be sent.
  es->SetSelectedSceneObject(nullptr);
  es->SetSelectedSceneObject(toSelect);
}

void StandaloneInputModule::DeactivateModule() { ClearSelection(); }

void StandaloneInputModule::Process() {
  EventSystem* es = eventSystem();
  if (!es) return;
  // The selected object goes first. If it uses the update event, move and submit are skipped this
  // frame; a used move likewise skips submit and cancel.
  const bool usedEvent = SendUpdateEventToSelectedObject();
  if (es->sendNavigationEvents && !usedEvent) {
    bool moveUsed = SendMoveEventToSelectedObject();
    if (!moveUsed) SendSubmitEventToSelectedObject();
  }
  // The mouse is handled only in frames without touches.
  if (!ProcessTouchEvents()) ProcessMouseEvent();
}

bool StandaloneInputModule::SendUpdateEventToSelectedObject() {
  EventSystem* es = eventSystem();
  SceneObject* sel = es ? es->currentSelectedSceneObject() : nullptr;
  if (!sel) return false;
  BaseEventData& data = GetBaseEventData();
  Dispatch(sel, data, &IUpdateSelectedHandler::OnUpdateSelected);
  return data.used;
}

bool StandaloneInputModule::SendMoveEventToSelectedObject() {
  const double time = unscaledTime();
  Vector2 move(GetAxisRaw(horizontalAxis), GetAxisRaw(verticalAxis));
  const bool hDown = GetButtonDown(horizontalAxis), vDown = GetButtonDown(verticalAxis);
  // A fresh key press turns a partial axis into a full step, so 0.3 becomes 1. Zero stays zero, as
  // when both arrows are held.
  if (hDown) move.x = move.x < 0 ? -1.0f : move.x > 0 ? 1.0f : move.x;
  if (vDown) move.y = move.y < 0 ? -1.0f : move.y > 0 ? 1.0f : move.y;
  if (std::fabs(move.x) < 1e-6f && std::fabs(move.y) < 1e-6f) {
    // Letting go ends the run, so the next move counts as a first one again.
    consecutiveMoveCount_ = 0;
    return false;
  }
  const float dot = move.x * lastMoveVector_.x + move.y * lastMoveVector_.y;
  // Turning a right angle gives a dot product of 0 and counts as a new direction.
  const bool similarDir = dot > 0;
  // A repeat due within a microsecond counts as due: summed frame times would otherwise
  // delay every repeat by a frame.
  constexpr double kSlack = 1e-6;
  bool allow = hDown || vDown;
  if (!allow) {
    // The first repeat waits for repeatDelay and later ones follow the rate. With a delay of 0.5
    // and 10 actions per second, a key held from time 0 moves at 0, 0.5, 0.6, 0.7 and so on.
    if (similarDir && consecutiveMoveCount_ == 1) allow = time + kSlack >= prevActionTime_ + repeatDelay;
    else allow = inputActionsPerSecond > 0 && time + kSlack >= prevActionTime_ + 1.0 / inputActionsPerSecond;
  }
  if (!allow) return false;
  AxisEventData& axis = GetAxisEventData(move.x, move.y, 0.6f);
  // The dead zone is applied after the timing test, and a push too weak to have a direction also
  // ends the run.
  if (axis.moveDir == MoveDirection::None) {
    consecutiveMoveCount_ = 0;
    return false;
  }
  EventSystem* es = eventSystem();
  if (SceneObject* sel = es ? es->currentSelectedSceneObject() : nullptr) Dispatch(sel, axis, &IMoveHandler::OnMove);
  // Timing and direction are recorded even when nothing is selected, so repeats keep the same
  // rhythm.
  consecutiveMoveCount_ = similarDir ? consecutiveMoveCount_ + 1 : 1;
  prevActionTime_ = time;
  lastMoveVector_ = move;
  return axis.used;
}

bool StandaloneInputModule::SendSubmitEventToSelectedObject() {
  EventSystem* es = eventSystem();
  SceneObject* sel = es ? es->currentSelectedSceneObject() : nullptr;
  if (!sel) return false;
  BaseEventData& data = GetBaseEventData();
  if (GetButtonDown(submitButton)) Dispatch(sel, data, &ISubmitHandler::OnSubmit);
  // The selection is read again because OnSubmit may have changed it. Both events share data, so
  // use of either one counts in the result.
  if (GetButtonDown(cancelButton)) Dispatch(es->currentSelectedSceneObject(), data, &ICancelHandler::OnCancel);
  return data.used;
}

bool StandaloneInputModule::ProcessTouchEvents() {
  // The loop works on its own copy of the list, so handlers cannot disturb it.
  const std::vector<Touch> touches = input().touches();
  for (const Touch& t : touches) {
    bool pressed = false, released = false;
    PointerEventData& d = GetTouchPointerEventData(t, pressed, released);
    ProcessTouchPress(d, pressed, released);
    if (!released) {
      // The handlers may have removed this pointer's data (a deactivation); fetch it again.
      bool created = false;
      PointerEventData& again = GetPointerData(t.fingerId, created);
      ProcessMove(again);
      ProcessDrag(again);
    } else {
      // Release has already finished a click or drag, so a lifted finger needs no move or drag
      // step, only removal.
      RemovePointerData(t.fingerId);
    }
  }
  // A touch that ended this frame still counts, which keeps the mouse out for that frame too.
  return !touches.empty();
}

// Sets up everything the later frames rely on: the press position for the drag threshold, the
// pressed object for the click, and the drag candidate.
void StandaloneInputModule::Press(PointerEventData& data, SceneObject* target, bool touch) {
  data.eligibleForClick = true;
  data.delta = Vector2();
  data.dragging = false;
  // Set before any handler runs, so a handler that turns it off is respected by ProcessDrag.
  data.useDragThreshold = true;
  data.pressPosition = data.position;
  data.pointerPressRaycast = data.pointerCurrentRaycast;
  // The old selection goes before OnPointerDown, so a handler that selects its own object there is
  // not undone.
  DeselectIfSelectionChanged(target, data);
  // A finger does not hover before it lands, so the enter events are sent here, ahead of the down
  // event.
  if (touch && data.pointerEnter.get() != target) {
    HandlePointerExitAndEnter(data, target);
    data.pointerEnter = target;
  }
  SceneObject* pressed = DispatchUp(target, data, &IPointerDownHandler::OnPointerDown);
  // An object that handles clicks but not presses still becomes pointerPress; otherwise Release
  // would find nothing to match and never click it.
  if (!pressed) pressed = FindHandlerUp<IPointerClickHandler>(target);
  const double time = unscaledTime();
  if (pressed && pressed == data.lastPress.get()) {
    // Time runs from press to press. A second press on the same object within kDoubleClickSeconds
    // makes the count 2 and a third makes it 3; a slower one starts again at 1.
    data.clickCount = time - data.clickTime < kDoubleClickSeconds ? data.clickCount + 1 : 1;
  } else {
    data.clickCount = 1;
  }
  data.clickTime = time;
  data.pointerPress = pressed;
  data.rawPointerPress = target;
  data.pointerDrag = FindHandlerUp<IDragHandler>(target);
  // The candidate is told at once, although the drag may never begin.
  if (SceneObject* drag = data.pointerDrag.get()) Dispatch(drag, data, &IInitializePotentialDragHandler::OnInitializePotentialDrag);
}

void StandaloneInputModule::Release(PointerEventData& data, SceneObject* target) {
  // A separate Ref keeps the pressed object known even if a handler clears data.pointerPress.
  Ref<SceneObject> press = data.pointerPress;
  if (SceneObject* p = press.get()) Dispatch(p, data, &IPointerUpHandler::OnPointerUp);
  SceneObject* clickHandler = FindHandlerUp<IPointerClickHandler>(target);
  // A click needs the pressed object to be alive, to be the click handler under the pointer at
  // release, and no drag to have started. Pressing one button and letting go over another clicks
  // neither.
  if (press && press.get() == clickHandler && data.eligibleForClick) {
    Dispatch(press.get(), data, &IPointerClickHandler::OnPointerClick);
    if (SceneObject* p = press.get()) OnClicked(*p);
  } else if (data.pointerDrag && data.dragging) {
    // A drop goes to what lies under the pointer, and comes before the dragged object's OnEndDrag.
    DispatchUp(target, data, &IDropHandler::OnDrop);
  }
  data.eligibleForClick = false;
  // Remembered so that the next Press can tell whether it is a repeated click.
  data.lastPress = press;
  data.pointerPress = nullptr;
  data.rawPointerPress = nullptr;
  // Must come before the two resets below, which erase what this test reads.
  if (data.pointerDrag && data.dragging) Dispatch(data.pointerDrag.get(), data, &IEndDragHandler::OnEndDrag);
  data.dragging = false;
  data.pointerDrag = nullptr;
}

void StandaloneInputModule::ProcessTouchPress(PointerEventData& data, bool pressed, bool released) {
  SceneObject* target = data.pointerCurrentRaycast.object.get();
  // Both flags can be set for a touch that is first seen as it ends; press then comes before
  // release.
  if (pressed) Press(data, target, true);
  if (released) {
    Release(data, target);
    if (SceneObject* enter = data.pointerEnter.get()) DispatchUp(enter, data, &IPointerExitHandler::OnPointerExit);
    data.pointerEnter = nullptr;
  }
}

void StandaloneInputModule::ProcessMousePress(const ButtonState& state) {
  PointerEventData& data = *state.data;
  SceneObject* target = data.pointerCurrentRaycast.object.get();
  if (state.PressedThisFrame()) Press(data, target, false);
  if (state.ReleasedThisFrame()) {
    Release(data, target);
    // Handlers may have left pointerEnter out of step with the hit. Leaving everything and
    // entering again rebuilds the whole hover chain.
    if (target != data.pointerEnter.get()) {
      HandlePointerExitAndEnter(data, nullptr);
      HandlePointerExitAndEnter(data, target);
    }
  }
}

void StandaloneInputModule::ProcessMouseEvent() {
  const MouseState& mouse = GetMousePointerEventData();
  const ButtonState& left = mouse.Get(InputButton::Left);
  focused_ = left.data->pointerCurrentRaycast.object;
  ProcessMousePress(left);
  // Only the left entry drives hover; the other buttons share its position and would repeat the
  // same enter and exit events.
  ProcessMove(*left.data);
  ProcessDrag(*left.data);
  ProcessMousePress(mouse.Get(InputButton::Right));
  ProcessDrag(*mouse.Get(InputButton::Right).data);
  ProcessMousePress(mouse.Get(InputButton::Middle));
  ProcessDrag(*mouse.Get(InputButton::Middle).data);
  PointerEventData& l = *left.data;
  // Scrolling goes to a handler found from the object under the pointer, whether or not anything
  // is pressed or selected.
  if (std::fabs(l.scrollDelta.x) > 1e-6f || std::fabs(l.scrollDelta.y) > 1e-6f) {
    SceneObject* scrollHandler = FindHandlerUp<IScrollHandler>(l.pointerCurrentRaycast.object.get());
    DispatchUp(scrollHandler, l, &IScrollHandler::OnScroll);
  }
}

}  // namespace engine
