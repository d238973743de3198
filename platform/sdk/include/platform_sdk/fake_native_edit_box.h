#pragma once
// The platform class "com.QV.framework.NativeEditBox" for tests and the offline samples: it
// records each field's calls and, on the test's triggers, answers the way the native field
// does, by native messages to the scene object named in the field's "Init" call (typing,
// submit, end of edit, a tap outside, focus) and to the keyboard listener (keyboard height).
// Other classes go to the layer given, if any.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform_sdk/android.h"

namespace sdk {

class FakeNativeEditBox final : public NativeLayer {
 public:
  static constexpr const char* kClass = "com.QV.framework.NativeEditBox";
  static constexpr const char* kKeyboardListener = "NativeEditBoxGlobalListener_1000";
  explicit FakeNativeEditBox(std::shared_ptr<NativeLayer> next = nullptr) : next_(std::move(next)) {}

  struct Field {
    std::string objectName;
    bool multiLine = false;
    std::string text;
    bool focused = false;
    bool destroyed = false;
    std::vector<std::string> calls;  // method names in order
  };

  engine::Value CallStatic(const std::string& className, const std::string& method, const engine::ValueList& args) override;
  void Constructed(int64_t instance, const std::string& className, const engine::ValueList& args) override;
  engine::Value Call(int64_t instance, const std::string& className, const std::string& method,
                     const engine::ValueList& args) override;

  // The newest field not yet destroyed.
  std::optional<int64_t> LiveField() const;
  std::optional<Field> GetField(int64_t instance) const;
  size_t fieldCount() const;

  // Triggers on the newest live field (nothing without one): the user types a whole new text,
  // presses return, ends the edit, taps outside, the field gets focus.
  bool Type(const std::string& text);
  bool Submit();
  bool End();
  bool TapOutside();
  bool GotFocus();
  // The keyboard's height as a fraction of the screen height (any text, to test bad ones).
  static void SetKeyboardHeight(const std::string& fraction);
  // A raw message to an object, as the native side would send it.
  static void Send(const std::string& objectName, const std::string& method, const std::string& text);

 private:
  bool Post(const std::string& method, bool withText, std::optional<std::string> newText = std::nullopt);
  std::shared_ptr<NativeLayer> next_;
  mutable std::mutex mutex_;
  std::map<int64_t, Field> fields_;
};

}  // namespace sdk
