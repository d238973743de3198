#pragma once
// The native text input: a platform text field laid over an engine input field, at its place
// on the screen and with its font size, colour, alignment, placeholder, keyboard and limits,
// that mirrors what the user types back into the input field. By default the native field
// exists only while the user edits. It answers by native messages addressed to this object's
// (made unique) name; the keyboard height comes to a global listener object. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/delegate.h"
#include "engine/component.h"
#include "engine/event_handlers.h"
#include "engine/math/vector3.h"
#include "engine/routine.h"
#include "engine/ui_controls.h"
#include "platform_sdk/android.h"

namespace Tolvane {

class NativeEditBox : public engine::Component, public engine::IPointerClickHandler {
  ENGINE_COMPONENT(NativeEditBox, "Tolvane.NativeEditBox", engine::Component)

 public:
  static inline const std::string GlobalListenerName = "NativeEditBoxGlobalListener_1000";
  // The listener component, made by name: it belongs to the SDK layer below.
  static inline const std::string GlobalListenerType = "Tolvane.NativeEditBoxGlobalListener";
  static constexpr const char* kNativeClass = "com.QV.framework.NativeEditBox";

  enum class ReturnButtonType : int32_t { Default = 0, Go = 1, Next = 2, Search = 3, Send = 4, Done = 5 };

  NativeEditBox() = default;

  // Makes the persistent listener object (once) with its listener component.
  static engine::SceneObject* SetupGlobalListener();
  // The listener's last keyboard height in pixels, through the provider the SDK layer installs
  // (one per world); 0 without one.
  static float KeyboardHeight();
  static std::function<float()>& KeyboardHeightProvider();
  static bool IsKeyboardSupported() { return true; }
  static void ResetClassState();

  using OnTextChangedHandler = Tolvane::Delegate<void(const std::string&)>;
  using OnSubmitHandler = Tolvane::Delegate<void(const std::string&)>;
  using OnEventHandler = Tolvane::Delegate<void()>;
  Tolvane::MulticastDelegate<void(const std::string&)> OnTextChanged, OnSubmit;
  Tolvane::MulticastDelegate<void()> OnGotFocus, OnDidEnd, OnTapOutside;

  ReturnButtonType returnButtonType = ReturnButtonType::Default;
  bool selectAllOnFocus = false;
  bool switchBetweenNativeAndEngine = true;
  engine::Ref<engine::InputField> inputField;

  std::string text() const { return inputField ? inputField->text() : std::string(); }
  void SetText(const std::string& text);
  void SelectRange(int32_t from, int32_t to);
  void ActivateInputField();
  void DestroyNative() { DestroyNow(); }
  bool hasNative() const { return editBox_.has_value(); }
  int64_t nativeInstance() const { return editBox_ ? editBox_->instance() : 0; }
  int32_t placementsSent() const { return placementsSent_; }

  void OnPointerClick(engine::PointerEventData&) override;

  // Messages from the native field.
  void Android_GotFocus(std::string);
  void Android_TextChanged(std::string text);
  void Android_SubmitPressed(std::string text);
  void Android_DidEnd(std::string text);
  void Android_TapOutside(std::string);

  // A change of the rect's size, or a move: one placement at the end of the frame.
  void RequestPlacement();

  static void Describe(engine::TypeBuilder<NativeEditBox>& t);

 protected:
  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnDestroyed() override;
  void OnRectSizeChanged() override { RequestPlacement(); }

 private:
  engine::Routine CreateNow(bool doFocus);
  engine::Routine CoCheckPosition();
  engine::Routine CoUpdatePlacement();
  engine::Routine CoSelectAll();
  void SetupInputField();
  void UpdatePlacementNow();
  void DestroyNow();
  void ShowEngineText(bool show);
  void Send(const char* method, engine::ValueList args = {});

  std::optional<sdk::AndroidJavaObject> editBox_;
  engine::RoutineHandle coUpdatePlacement_;
  engine::RoutineHandle watcher_;
  bool creating_ = false;
  int32_t placementsSent_ = 0;
};

}  // namespace Tolvane
