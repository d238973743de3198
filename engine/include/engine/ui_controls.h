#pragma once
// The UI controls beyond buttons and toggles: a slider's value, a drop-down list's options and
// caption, and a layout element's sizes that layout groups (and sizers) read instead of the
// rect's own. Headless, so they keep state and raise their events; nothing is drawn. Main
// thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ref.h"
#include "engine/ui_graphics.h"

namespace engine {

class Slider final : public Selectable {
  ENGINE_COMPONENT(Slider, "engine.Slider", Selectable)

 public:
  Slider() = default;
  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  Event<float> onValueChanged;

  float value() const { return value_; }
  // Clamped to [minValue, maxValue] (rounded with wholeNumbers; NaN reads as minValue); a
  // changed value raises onValueChanged.
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  // The value as a fraction of the range (0 for an empty range).
  float normalizedValue() const;

  static void Describe(TypeBuilder<Slider>& t);

 private:
  void Set(float v, bool notify);
  float value_ = 0;
};

class Dropdown final : public Selectable {
  ENGINE_COMPONENT(Dropdown, "engine.Dropdown", Selectable)

 public:
  struct OptionData {
    std::string text;
  };
  Dropdown() = default;
  Ref<Text> captionText;
  std::vector<OptionData> options;
  Event<int32_t> onValueChanged;

  int32_t value() const { return value_; }
  // Clamped to the options (0 without any); a change raises onValueChanged.
  void SetValue(int32_t v);
  void ClearOptions();
  void AddOptions(const std::vector<std::string>& texts);
  // The caption shows the selected option's text (empty without options).
  void RefreshShownValue();

  static void Describe(TypeBuilder<Dropdown>& t);

 private:
  int32_t value_ = 0;
};

}  // namespace engine
