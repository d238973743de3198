#pragma once
// The platform class "com.tolvane.core.SafeAreaHelper" for tests: updateCutoutRect() answers
// whether a cutout is set, getPaddingLeft/Top/Right/Buttom() its insets (fractions of the screen
// in the natural portrait orientation). Other calls go to the layer given, if any.
#include <memory>
#include <optional>

#include "platform_sdk/android.h"

namespace sdk {

class FakeCutout final : public NativeLayer {
 public:
  static constexpr const char* kClass = "com.tolvane.core.SafeAreaHelper";
  explicit FakeCutout(std::shared_ptr<NativeLayer> next = nullptr) : next_(std::move(next)) {}

  struct Insets {
    float left = 0, top = 0, right = 0, bottom = 0;
  };
  // The test trigger: a cutout with these insets, or none.
  void SetCutout(std::optional<Insets> insets) { insets_ = insets; }

  engine::Value CallStatic(const std::string& className, const std::string& method, const engine::ValueList& args) override {
    if (className != kClass) return next_ ? next_->CallStatic(className, method, args) : engine::Value();
    if (method == "updateCutoutRect") return engine::Value(insets_.has_value());
    Insets i = insets_.value_or(Insets{});
    if (method == "getPaddingLeft") return engine::Value(i.left);
    if (method == "getPaddingTop") return engine::Value(i.top);
    if (method == "getPaddingRight") return engine::Value(i.right);
    if (method == "getPaddingButtom") return engine::Value(i.bottom);
    return {};
  }

 private:
  std::shared_ptr<NativeLayer> next_;
  std::optional<Insets> insets_;
};

}  // namespace sdk
