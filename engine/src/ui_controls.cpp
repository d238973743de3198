#include "engine/ui_controls.h"

#include <algorithm>
#include <cmath>

namespace engine {

void Slider::Describe(TypeBuilder<Slider>& t) {
  t.Field("minValue", &Slider::minValue)
      .Field("maxValue", &Slider::maxValue)
      .Field("wholeNumbers", &Slider::wholeNumbers)
      .Field("value", &Slider::value_);
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

void Slider::Set(float v, bool notify) {
  const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  if (std::isnan(v)) v = lo;
  v = std::clamp(v, lo, hi);
  if (wholeNumbers) v = std::round(v);
  if (v == value_) return;
  value_ = v;
  if (notify) onValueChanged.Invoke(v);
}

float Slider::normalizedValue() const {
  const float range = maxValue - minValue;
  if (!(std::fabs(range) > 0)) return 0;
  return std::clamp((value_ - minValue) / range, 0.0f, 1.0f);
}

void Dropdown::Describe(TypeBuilder<Dropdown>& t) {
  t.Field("captionText", &Dropdown::captionText).Field("value", &Dropdown::value_);
}

void Dropdown::SetValue(int32_t v) {
  const int32_t n = static_cast<int32_t>(std::min<size_t>(options.size(), INT32_MAX));
  v = n == 0 ? 0 : std::clamp(v, 0, n - 1);
  if (v == value_) return;
  value_ = v;
  RefreshShownValue();
  onValueChanged.Invoke(v);
}

void Dropdown::ClearOptions() {
  options.clear();
  value_ = 0;
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
  for (const auto& t : texts) options.push_back({t});
}

void Dropdown::RefreshShownValue() {
  if (Text* c = captionText.get())
    c->text = static_cast<size_t>(value_) < options.size() ? options[static_cast<size_t>(value_)].text : std::string();
}

}  // namespace engine

namespace engine {

void InputField::SetText(std::string text) {
  if (text == text_) return;
  SetTextWithoutNotify(std::move(text));
  onValueChanged.Invoke(text_);
}

void InputField::SetTextWithoutNotify(std::string text) {
  text_ = std::move(text);
  if (auto* t = textComponent.get()) t->text = text_;
}

void InputField::Describe(TypeBuilder<InputField>& t) {
  t.Field("textComponent", &InputField::textComponent)
      .Field("placeholder", &InputField::placeholder)
      .Field("lineType", &InputField::lineType)
      .Field("inputType", &InputField::inputType)
      .Field("keyboardType", &InputField::keyboardType)
      .Field("characterLimit", &InputField::characterLimit)
      .Field("text", &InputField::text_);
}

}  // namespace engine
