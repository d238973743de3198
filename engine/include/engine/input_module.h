#pragma once
// Input modules: what turns this frame's touches, mouse and keys into UI events. Modules sit on
// the event system's object; the event system activates one and runs it each frame (phase 3).
//
// Pointer events of a press, in order: enter (each object entered, from the target up to the
// common root), down (DispatchUp from the target; the object that took it, else the nearest
// click handler, is the pressed object), initialise-potential-drag (the nearest drag handler);
// while it moves past the drag threshold: begin-drag, then drag each frame it moves (and up to
// the pressed object at once when it is not the drag object); on release: up, then click (when
// the pressed object is the nearest click handler above the target and no drag began) or drop
// (DispatchUp from the target, while dragging), then end-drag; for a touch, exit.
// Main thread.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/event_system.h"
#include "engine/input.h"

namespace engine {

class BaseInputModule : public Component {
  ENGINE_COMPONENT(BaseInputModule, "engine.BaseInputModule", Component)

 public:
  // Every frame, whether active or not.
  virtual void UpdateModule() {}
  virtual bool IsModuleSupported() const { return true; }
  // Whether it asks to become the active module this frame.
  virtual bool ShouldActivateModule() const { return activeAndEnabled(); }
  virtual void ActivateModule() {}
  virtual void DeactivateModule() {}
  // Each frame while active.
  virtual void Process() = 0;
  virtual bool IsPointerOverSceneObject(int /*pointerId*/) const { return false; }

  EventSystem* eventSystem() const { return GetComponent<EventSystem>(); }

  // The first hit with an object; an empty result when none.
  static RaycastResult FindFirstRaycast(const std::vector<RaycastResult>& hits);
  // The direction of a move vector, None inside the dead zone (by squared length).
  static MoveDirection DetermineMoveDirection(float x, float y, float deadZone = 0.6f);
  // The nearest object that is an ancestor (or self) of both; null when none.
  static SceneObject* FindCommonRoot(SceneObject* a, SceneObject* b);

 protected:
  BaseInputModule() = default;
  const Input& input() const;
  double unscaledTime() const;
  // Exit on what the pointer leaves, enter on what it enters, up to the common root.
  void HandlePointerExitAndEnter(PointerEventData& data, SceneObject* newEnter);
  AxisEventData& GetAxisEventData(float x, float y, float deadZone);
  BaseEventData& GetBaseEventData();

  std::vector<RaycastResult> raycastCache_;

 private:
  AxisEventData axisData_;
  BaseEventData baseData_;
};

class PointerInputModule : public BaseInputModule {
  ENGINE_COMPONENT(PointerInputModule, "engine.PointerInputModule", BaseInputModule)

 public:
  static constexpr int kMouseLeftId = -1;
  static constexpr int kMouseRightId = -2;
  static constexpr int kMouseMiddleId = -3;

  // Whether the pointer's last raycast hit an object.
  bool IsPointerOverSceneObject(int pointerId) const override;
  // The pointer's data, null when it has none.
  const PointerEventData* pointerData(int pointerId) const;

 protected:
  PointerInputModule() = default;

  enum class FramePress : uint8_t { Pressed, Released, PressedAndReleased, NotChanged };
  struct ButtonState {
    InputButton button = InputButton::Left;
    FramePress state = FramePress::NotChanged;
    PointerEventData* data = nullptr;
    bool PressedThisFrame() const { return state == FramePress::Pressed || state == FramePress::PressedAndReleased; }
    bool ReleasedThisFrame() const { return state == FramePress::Released || state == FramePress::PressedAndReleased; }
  };
  struct MouseState {
    ButtonState buttons[3];
    const ButtonState& Get(InputButton b) const { return buttons[static_cast<int>(b)]; }
  };

  // Made when missing (and then `created` is true).
  PointerEventData& GetPointerData(int pointerId, bool& created);
  void RemovePointerData(int pointerId);
  // The touch's data with this frame's position, delta and raycast.
  PointerEventData& GetTouchPointerEventData(const Touch& touch, bool& pressed, bool& released);
  // The mouse's three buttons share one raycast.
  const MouseState& GetMousePointerEventData();
  // Enter and exit for the pointer's current target.
  virtual void ProcessMove(PointerEventData& data);
  // Begin-drag once past the threshold, then drag.
  virtual void ProcessDrag(PointerEventData& data);
  static bool ShouldStartDrag(Vector2 press, Vector2 current, float threshold, bool useThreshold);
  // Deselects when the press lands on something other than the selected object.
  void DeselectIfSelectionChanged(SceneObject* currentOverGo, BaseEventData& data);
  void ClearSelection();

 private:
  void Raycast(PointerEventData& data);
  std::map<int, PointerEventData> pointers_;
  MouseState mouse_;
  // A touch's data goes when its finger lifts; the last press is kept here so that a second
  // tap (whichever finger) still counts as a double click.
  Ref<SceneObject> lastTouchPress_;
  double lastTouchClickTime_ = 0;
  int lastTouchClickCount_ = 0;
};

// The standard module: touches, the mouse, and keyboard or controller navigation to the
// selected object. Subclasses hear of each completed click through OnClicked.
class StandaloneInputModule : public PointerInputModule {
  ENGINE_COMPONENT(StandaloneInputModule, "engine.StandaloneInputModule", PointerInputModule)

 public:
  StandaloneInputModule() = default;

  std::string horizontalAxis = "Horizontal";
  std::string verticalAxis = "Vertical";
  std::string submitButton = "Submit";
  std::string cancelButton = "Cancel";
  float inputActionsPerSecond = 10;
  float repeatDelay = 0.5f;
  bool forceModuleActive = false;
  static constexpr double kDoubleClickSeconds = 0.3;
  static void Describe(TypeBuilder<StandaloneInputModule>& t);

  void UpdateModule() override;
  bool IsModuleSupported() const override;
  bool ShouldActivateModule() const override;
  void ActivateModule() override;
  void DeactivateModule() override;
  void Process() override;

  // The object under the mouse's left-button pointer at the last mouse processing.
  SceneObject* GetCurrentFocusedSceneObject() const { return focused_.get(); }

 protected:
  // After each completed click, with the clicked object.
  virtual void OnClicked(SceneObject& /*clicked*/) {}

  // Named input: a fed axis of that name, plus the arrow keys for the default axes; the
  // default buttons are Return or Space (submit) and Escape (cancel).
  float GetAxisRaw(const std::string& name) const;
  bool GetButtonDown(const std::string& name) const;

  bool SendUpdateEventToSelectedObject();
  bool SendMoveEventToSelectedObject();
  bool SendSubmitEventToSelectedObject();
  bool ProcessTouchEvents();
  void ProcessTouchPress(PointerEventData& data, bool pressed, bool released);
  void ProcessMouseEvent();
  void ProcessMousePress(const ButtonState& state);

 private:
  void Press(PointerEventData& data, SceneObject* target, bool touch);
  void Release(PointerEventData& data, SceneObject* target);

  double prevActionTime_ = 0;
  Vector2 lastMoveVector_;
  int consecutiveMoveCount_ = 0;
  Vector2 lastMousePosition_, mousePosition_;
  Ref<SceneObject> focused_;
};

}  // namespace engine
