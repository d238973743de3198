#pragma once
// The game's input pieces between the engine's input, the gesture recognisers, the UI event
// system and the scripts: the input module with its module-wide click event, the virtual
// input behind InputManager, gesture vetoes that keep world taps and drags off the UI, click
// helpers for buttons, and an invisible raycast catcher. Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "core/delegate.h"
#include "core/singleton.h"
#include "engine/event_handlers.h"
#include "engine/input_module.h"
#include "engine/math/vector3.h"
#include "engine/ui_graphics.h"

namespace gestures {
struct Gesture;
class GestureRecognizer;
}  // namespace gestures

namespace Tolvane {

// The standard module, plus `onClick`: raised with the clicked object after every completed
// click, so one listener sees every UI click.
class CustomInputModule final : public engine::StandaloneInputModule {
  ENGINE_COMPONENT(CustomInputModule, "Tolvane.CustomInputModule", engine::StandaloneInputModule)

 public:
  CustomInputModule() = default;
  using ClickedEvent = engine::Event<engine::SceneObject*>;
  ClickedEvent& onClick() { return onClick_; }

 protected:
  void OnClicked(engine::SceneObject& clicked) override { onClick_.Invoke(&clicked); }

 private:
  ClickedEvent onClick_;
};

// An invisible raycast target: it draws nothing but still catches touches.
class Empty4Raycast final : public engine::MaskableGraphic {
  ENGINE_COMPONENT(Empty4Raycast, "Tolvane.Empty4Raycast", engine::MaskableGraphic)

 public:
  Empty4Raycast() = default;
};

}  // namespace Tolvane

// Named virtual axes and buttons and a virtual mouse position, set by on-screen controls or
// scripts and read like hardware input. A name is made the first time it is read or set.
// A button reads down in the frame after the one it was pressed in, and up in the frame after
// the one it was released in.
class VirtualInput {
 public:
  struct VirtualAxis {
    std::string name;
    float value = 0;
  };
  struct VirtualButton {
    std::string name;
    bool pressed = false;
    int64_t lastPressedFrame = -5;
    int64_t releasedFrame = -5;
  };

  bool AxisExists(const std::string& name) const { return axes_.count(name) > 0; }
  bool ButtonExists(const std::string& name) const { return buttons_.count(name) > 0; }
  // False (with an error) when the name is taken.
  bool RegisterVirtualAxis(const VirtualAxis& axis);
  bool RegisterVirtualButton(const VirtualButton& button);
  void UnRegisterVirtualAxis(const std::string& name);
  void UnRegisterVirtualButton(const std::string& name);
  VirtualAxis* VirtualAxisReference(const std::string& name);

  float GetAxis(const std::string& name, bool raw);
  bool GetButton(const std::string& name);
  bool GetButtonDown(const std::string& name);
  bool GetButtonUp(const std::string& name);
  void SetButtonDown(const std::string& name);
  void SetButtonUp(const std::string& name);
  void SetAxisPositive(const std::string& name) { SetAxis(name, 1); }
  void SetAxisNegative(const std::string& name) { SetAxis(name, -1); }
  void SetAxisZero(const std::string& name) { SetAxis(name, 0); }
  void SetAxis(const std::string& name, float value);
  engine::Vector3 mousePosition() const { return mouse_; }
  void SetVirtualMousePositionX(float f) { mouse_.x = f; }
  void SetVirtualMousePositionY(float f) { mouse_.y = f; }
  void SetVirtualMousePositionZ(float f) { mouse_.z = f; }

 private:
  VirtualButton& Button(const std::string& name);
  std::map<std::string, VirtualAxis, std::less<>> axes_;
  std::map<std::string, VirtualButton, std::less<>> buttons_;
  engine::Vector3 mouse_;
};

// The game's virtual input, reached through static calls that forward to the instance's input.
class InputManager : public ManagerTemplate<InputManager> {
  ENGINE_COMPONENT(InputManager, "InputManager", ManagerTemplate<InputManager>)

 public:
  InputManager() = default;
  static VirtualInput& activeInput();

  static bool AxisExists(const std::string& name) { return activeInput().AxisExists(name); }
  static bool ButtonExists(const std::string& name) { return activeInput().ButtonExists(name); }
  static bool RegisterVirtualAxis(const VirtualInput::VirtualAxis& a) { return activeInput().RegisterVirtualAxis(a); }
  static bool RegisterVirtualButton(const VirtualInput::VirtualButton& b) { return activeInput().RegisterVirtualButton(b); }
  // A null name is an argument error naming "name".
  static void UnRegisterVirtualAxis(const char* name);
  static void UnRegisterVirtualButton(const std::string& name) { activeInput().UnRegisterVirtualButton(name); }
  static VirtualInput::VirtualAxis* VirtualAxisReference(const std::string& n) { return activeInput().VirtualAxisReference(n); }
  static float GetAxis(const std::string& name) { return activeInput().GetAxis(name, false); }
  static float GetAxisRaw(const std::string& name) { return activeInput().GetAxis(name, true); }
  static float GetAxis(const std::string& name, bool raw) { return activeInput().GetAxis(name, raw); }
  static bool GetButton(const std::string& name) { return activeInput().GetButton(name); }
  static bool GetButtonDown(const std::string& name) { return activeInput().GetButtonDown(name); }
  static bool GetButtonUp(const std::string& name) { return activeInput().GetButtonUp(name); }
  static void SetButtonDown(const std::string& name) { activeInput().SetButtonDown(name); }
  static void SetButtonUp(const std::string& name) { activeInput().SetButtonUp(name); }
  static void SetAxisPositive(const std::string& name) { activeInput().SetAxisPositive(name); }
  static void SetAxisNegative(const std::string& name) { activeInput().SetAxisNegative(name); }
  static void SetAxisZero(const std::string& name) { activeInput().SetAxisZero(name); }
  static void SetAxis(const std::string& name, float v) { activeInput().SetAxis(name, v); }
  static engine::Vector3 mousePosition() { return activeInput().mousePosition(); }
  static void SetVirtualMousePositionX(float f) { activeInput().SetVirtualMousePositionX(f); }
  static void SetVirtualMousePositionY(float f) { activeInput().SetVirtualMousePositionY(f); }
  static void SetVirtualMousePositionZ(float f) { activeInput().SetVirtualMousePositionZ(f); }

 protected:
  void InitManager() override { input_ = std::make_unique<VirtualInput>(); }

 private:
  std::unique_ptr<VirtualInput> input_;
};

// Vetoes for the gesture recognisers: world taps and drags do not start over the UI.
class TapRecognizerDelegate {
 public:
  // One finger down, in its first frame, not over the UI.
  virtual bool CanBegin(const gestures::Gesture& gesture, const engine::Input& touches);
  virtual ~TapRecognizerDelegate() = default;
  // Installs this delegate as the recogniser's veto (the delegate must outlive it).
  void AttachTo(gestures::GestureRecognizer& recognizer);
};

class DragRecognizerDelegate : public TapRecognizerDelegate {
 public:
  // The script's say; when unset, not over the UI.
  std::function<bool()> canBegin;
  // Taps as the tap delegate's finger rule, then the drag rule; other kinds (pinch) always.
  bool CanBegin(const gestures::Gesture& gesture, const engine::Input& touches) override;
};

// Forwards a UI click to a callback.
class ClickHandler : public engine::Component, public engine::IPointerClickHandler {
  ENGINE_COMPONENT(ClickHandler, "ClickHandler", engine::Component)

 public:
  ClickHandler() = default;
  std::function<void(engine::PointerEventData&)> onClick;
  void OnPointerClick(engine::PointerEventData& data) override;
};

// Forwards a click, then passes it to the nearest click handler under the pointer beside itself.
class ClickAndTransferHandler final : public ClickHandler {
  ENGINE_COMPONENT(ClickAndTransferHandler, "ClickAndTransferHandler", ClickHandler)

 public:
  ClickAndTransferHandler() = default;
  void OnPointerClick(engine::PointerEventData& data) override;
};

// Click callbacks that carry the button (and data) on a UI button.
class ButtonUtil {
 public:
  ButtonUtil() = delete;
  static void AddClickListener(engine::Button* btn, std::function<void(engine::Button*)> action);
  static void AddClickListener(engine::Button* btn, std::function<void(engine::Button*, const engine::Value&)> action,
                               engine::Value data);
  static void RemoveAllClickListener(engine::Button* btn);
};

namespace engine {
class TypeRegistry;
}
// The input, mover and list components of this library, for making them by name.
void RegisterInputTypes(engine::TypeRegistry& registry);
