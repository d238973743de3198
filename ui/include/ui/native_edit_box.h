#pragma once
// The native text input (least form: its global keyboard listener object).
#include <functional>
#include <string>

#include "engine/component.h"

namespace Tolvane {

class NativeEditBox : public engine::Component {
  ENGINE_COMPONENT(NativeEditBox, "Tolvane.NativeEditBox", engine::Component)

 public:
  static inline const std::string GlobalListenerName = "NativeEditBoxGlobalListener_1000";
  // The listener component, made by name: it belongs to the SDK layer below.
  static inline const std::string GlobalListenerType = "Tolvane.NativeEditBoxGlobalListener";

  // Makes the persistent listener object (once) with its listener component.
  static engine::SceneObject* SetupGlobalListener();
  // The listener's last keyboard height in pixels, through the provider the SDK layer installs;
  // 0 without one.
  static float KeyboardHeight() { return keyboardHeightProvider ? keyboardHeightProvider() : 0.0f; }
  static inline std::function<float()> keyboardHeightProvider;

  static void ResetClassState() { keyboardHeightProvider = nullptr; }

 protected:
  void OnCreated() override { SetupGlobalListener(); }
};

}  // namespace Tolvane
