/*
 * Keeps named virtual axes and buttons, decides when tap and drag gestures may begin, and offers
 * click helpers. InputManager creates its VirtualInput on first use and passes calls on to it.
 * Button presses and releases are stored as frame numbers, which the Down and Up queries compare
 * with the current frame. The gesture delegates are asked before a gesture starts and generally
 * refuse it over the GUI.
 */
#include "ui/input.h"

#include <stdexcept>

#include "core/helper_scene.h"
#include "engine/console.h"
#include "engine/world.h"
#include "platform_gestures/gestures.h"

namespace {

// Signed, so that subtracting frame numbers can give a negative result.
int64_t Frame() { return static_cast<int64_t>(engine::World::Current().frameCount()); }

void Error(const std::string& text) { engine::World::Current().console().Write(engine::Channel::Error, text); }

}  // namespace

// ---- virtual input ----

bool VirtualInput::RegisterVirtualAxis(const VirtualAxis& axis) {
  // GetAxis and SetAxis create missing entries, so a name that was read or written earlier already
  // counts as taken here.
  if (axes_.count(axis.name)) {
    Error("There is already a virtual axis named " + axis.name + " registered.");
    return false;
  }
  axes_[axis.name] = axis;
  return true;
}

bool VirtualInput::RegisterVirtualButton(const VirtualButton& button) {
  if (buttons_.count(button.name)) {
    Error("There is already a virtual button named " + button.name + " registered.");
    return false;
  }
  buttons_[button.name] = button;
  return true;
}

void VirtualInput::UnRegisterVirtualAxis(const std::string& name) { axes_.erase(name); }
void VirtualInput::UnRegisterVirtualButton(const std::string& name) { buttons_.erase(name); }

// Looks up without creating, unlike GetAxis. The pointer leads into the stored axis and must not
// be used after that name is unregistered.
VirtualInput::VirtualAxis* VirtualInput::VirtualAxisReference(const std::string& name) {
  auto it = axes_.find(name);
  return it == axes_.end() ? nullptr : &it->second;
}

VirtualInput::VirtualButton& VirtualInput::Button(const std::string& name) {
  // try_emplace makes a default button for an unknown name, so queries and setters need no earlier
  // registration; the name is filled in only for a new entry.
  auto [it, made] = buttons_.try_emplace(name);
  if (made) it->second.name = name;
  return it->second;
}

float VirtualInput::GetAxis(const std::string& name, bool /*raw*/) {
  auto [it, made] = axes_.try_emplace(name);
  if (made) it->second.name = name;
  return it->second.value;
}

void VirtualInput::SetAxis(const std::string& name, float value) {
  auto [it, made] = axes_.try_emplace(name);
  if (made) it->second.name = name;
  it->second.value = value;
}

bool VirtualInput::GetButton(const std::string& name) { return Button(name).pressed; }
// True only in the frame after the press: pressed in frame 10, it reads true throughout frame 11
// and false in 10 and 12. Readers therefore agree whether they run before or after the code that
// set the button.
bool VirtualInput::GetButtonDown(const std::string& name) { return Button(name).lastPressedFrame - Frame() == -1; }
bool VirtualInput::GetButtonUp(const std::string& name) { return Button(name).releasedFrame == Frame() - 1; }

void VirtualInput::SetButtonDown(const std::string& name) {
  VirtualButton& b = Button(name);
  if (b.pressed) return;  // already held: the press frame stays
  b.pressed = true;
  b.lastPressedFrame = Frame();
}

void VirtualInput::SetButtonUp(const std::string& name) {
  VirtualButton& b = Button(name);
  b.pressed = false;
  // The release is stamped even when the button was not held, so GetButtonUp answers true in the
  // next frame in that case too.
  b.releasedFrame = Frame();
}

VirtualInput& InputManager::activeInput() {
  InputManager* m = Instance();
  if (!m) throw std::logic_error("InputManager: used while quitting");
  if (!m->input_) m->input_ = std::make_unique<VirtualInput>();
  return *m->input_;
}

void InputManager::UnRegisterVirtualAxis(const char* name) {
  // Checked before the call because building a std::string from a null pointer is undefined.
  if (!name) throw std::invalid_argument("name");
  activeInput().UnRegisterVirtualAxis(name);
}

// ---- gesture vetoes ----

namespace {

bool OneFingerBeginning(const engine::Input& touches) {
  // The count is tested first, so touch 0 is read only when it exists.
  return touches.touchCount() == 1 && touches.GetTouch(0).phase == engine::TouchPhase::Began;
}

}  // namespace

bool TapRecognizerDelegate::CanBegin(const gestures::Gesture& /*gesture*/, const engine::Input& touches) {
  return OneFingerBeginning(touches) && !Helper::IsOnGui();
}

void TapRecognizerDelegate::AttachTo(gestures::GestureRecognizer& recognizer) {
  // The lambda holds a plain this pointer, so the delegate must outlive its use by the recognizer.
  // It returns the answer of CanBegin, where true means the gesture may start.
  recognizer.veto = [this](const gestures::Gesture& g) { return CanBegin(g, engine::World::Current().input()); };
}

bool DragRecognizerDelegate::CanBegin(const gestures::Gesture& gesture, const engine::Input& touches) {
  gestures::GestureRecognizer* r = gesture.recognizer;
  // A tap also needs a single finger that has just landed; a drag skips that test. Other
  // recognizers are let through at once, without asking canBegin or the GUI test.
  if (dynamic_cast<gestures::TapRecognizer*>(r)) {
    if (!OneFingerBeginning(touches)) return false;
  } else if (!dynamic_cast<gestures::DragRecognizer*>(r)) {
    return true;
  }
  // A custom canBegin replaces the GUI test rather than adding to it.
  if (canBegin) return canBegin();
  return !Helper::IsOnGui();
}

// ---- click helpers ----

void ClickHandler::OnPointerClick(engine::PointerEventData& data) {
  if (onClick) onClick(data);
}

void ClickAndTransferHandler::OnPointerClick(engine::PointerEventData& data) {
  // onClick may destroy the owner, so it is tracked by a Ref and the transfer stops if it is gone.
  engine::Ref<engine::SceneObject> self(owner());
  if (onClick) onClick(data);
  if (!self) return;
  engine::SceneObject* under = Helper::GetPointerOverSceneObject(&data, self.get());
  if (!under) return;
  // The object under the pointer may be a mere child graphic, so the click goes to the nearest
  // handler found upwards from it.
  if (engine::SceneObject* handler = engine::FindHandlerUp<engine::IPointerClickHandler>(under))
    engine::Dispatch(handler, data, &engine::IPointerClickHandler::OnPointerClick);
}

void ButtonUtil::AddClickListener(engine::Button* btn, std::function<void(engine::Button*)> action) {
  if (!btn) return;
  engine::Ref<engine::Button> ref(btn);
  // The listener holds a Ref instead of the raw pointer, so the action gets null rather than a
  // dangling button if the button is gone. An empty action is accepted and does nothing.
  btn->onClick.AddListener([ref, action] {
    if (action) action(ref.get());
  });
}

void ButtonUtil::AddClickListener(engine::Button* btn,
                                  std::function<void(engine::Button*, const engine::Value&)> action,
                                  engine::Value data) {
  if (!btn) return;
  engine::Ref<engine::Button> ref(btn);
  btn->onClick.AddListener([ref, action, data] {
    if (action) action(ref.get(), data);
  });
}

void ButtonUtil::RemoveAllClickListener(engine::Button* btn) {
  // Clears listeners added elsewhere as well, not just those from AddClickListener.
  if (btn) btn->onClick.RemoveAllListeners();
}
