/*
 * Holds the state of sliders, dropdowns and text fields and keeps their linked visuals in step
 * with it. Changes go through setters that skip equal values, store the new one, refresh the
 * visuals and only then raise the change event, so a listener sees finished state. Slider input
 * takes the same route: a pointer position becomes a fraction of the track, then a value, then new
 * anchors for fill and handle.
 */
#include "engine/ui_controls.h"

#include <algorithm>
#include <cmath>

#include "engine/ui_layout.h"

namespace engine {

void Slider::Describe(TypeBuilder<Slider>& t) {
  t.Field("fillRect", &Slider::fillRect)
      .Field("handleRect", &Slider::handleRect)
      .Field("direction", &Slider::direction)
      .Field("minValue", &Slider::minValue)
      .Field("maxValue", &Slider::maxValue)
      .Field("wholeNumbers", &Slider::wholeNumbers)
      .Field("value", &Slider::value_);
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

void Slider::Set(float v, bool notify) {
  const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  // Clamping leaves NaN as it is, and NaN differs from itself, so it would pass the equality test
  // below and notify on each call.
  if (std::isnan(v)) v = lo;
  v = std::clamp(v, lo, hi);
  if (wholeNumbers) v = std::round(v);
  if (v == value_) return;
  // Stored before the refresh because UpdateVisuals reads value_ through normalizedValue().
  value_ = v;
  UpdateVisuals();
  if (notify) onValueChanged.Invoke(v);
}

float Slider::normalizedValue() const {
  const float range = maxValue - minValue;
  if (!(std::fabs(range) > 0)) return 0;
  // A reversed range works because both signs cancel: min 10, max 0 and value 2.5 give -7.5 / -10
  // = 0.75.
  return std::clamp((value_ - minValue) / range, 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float v) {
  if (std::isnan(v)) v = 0;
  v = std::clamp(v, 0.0f, 1.0f);
  SetValue(minValue + (maxValue - minValue) * v);
}

void Slider::OnEnabled() {
  Selectable::OnEnabled();
  UpdateVisuals();
}

void Slider::UpdateVisuals() {
  const int a = axis();
  const float nv = normalizedValue();
  auto setAxis = [a](Vector2& v, float x) { (a == 0 ? v.x : v.y) = x; };
  if (RectTransform* fill = fillRect.get()) {
    Vector2 lo(0, 0), hi(1, 1);
    // A reversed fill moves its low anchor instead of its high one: at 0.25 it spans 0.75 to 1.
    if (reversed()) setAxis(lo, 1 - nv);
    else setAxis(hi, nv);
    fill->SetAnchorMin(lo);
    fill->SetAnchorMax(hi);
  }
  if (RectTransform* handle = handleRect.get()) {
    Vector2 lo(0, 0), hi(1, 1);
    const float at = reversed() ? 1 - nv : nv;
    // Equal low and high anchors pin the handle to one point of the track, while the other axis
    // stays stretched.
    setAxis(lo, at);
    setAxis(hi, at);
    handle->SetAnchorMin(lo);
    handle->SetAnchorMax(hi);
  }
}

bool Slider::MayDrag(const PointerEventData& data) const {
  return IsInteractable() && data.button == InputButton::Left;
}

void Slider::OnPointerDown(PointerEventData& data) {
  Selectable::OnPointerDown(data);
  if (!MayDrag(data)) return;
  // Cleared on each accepted press, so the offset of an earlier handle grab does not shift a press
  // on the bare track.
  offset_ = Vector2();
  RectTransform* handle = handleRect.get();
  if (handle && RectUtility::RectangleContainsScreenPoint(*handle, data.pressPosition, data.pressEventCamera())) {
    // Grabbed by the handle: it stays under the finger instead of jumping to its centre.
    Vector2 local;
    if (RectUtility::ScreenPointToLocalPointInRectangle(*handle, data.pressPosition, data.pressEventCamera(), local))
      offset_ = local;
    return;
  }
  UpdateDrag(data, data.pressEventCamera());
}

void Slider::OnDrag(PointerEventData& data) {
  if (!MayDrag(data)) return;
  UpdateDrag(data, data.pressEventCamera());
}

void Slider::UpdateDrag(const PointerEventData& data, const Camera* cam) {
  RectTransform* handle = handleRect.get();
  RectTransform* fill = fillRect.get();
  // The parent is measured because the anchors written by UpdateVisuals are fractions of the
  // parent's rectangle.
  RectTransform* track = handle ? dynamic_cast<RectTransform*>(handle->parent())
                                : fill ? dynamic_cast<RectTransform*>(fill->parent()) : nullptr;
  if (!track) return;
  const Rect r = track->rect();
  const int a = axis();
  const float length = a == 0 ? r.width : r.height;
  if (!(length > 0)) return;
  Vector2 local;
  if (!RectUtility::ScreenPointToLocalPointInRectangle(*track, data.position, cam, local)) return;
  // With a track from x -100, 200 wide, and no offset, local x 50 gives 150 / 200 = 0.75.
  const float along = (a == 0 ? local.x - r.x - offset_.x : local.y - r.y - offset_.y) / length;
  const float v = std::clamp(along, 0.0f, 1.0f);
  SetNormalizedValue(reversed() ? 1 - v : v);
}

void Dropdown::Describe(TypeBuilder<Dropdown>& t) {
  t.Field("captionText", &Dropdown::captionText).Field("value", &Dropdown::value_);
}

void Dropdown::SetValue(int32_t v) {
  const int32_t n = static_cast<int32_t>(std::min<size_t>(options.size(), INT32_MAX));
  // An empty list gets its own case since clamp needs an upper bound no lower than 0.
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
  // A negative index turns huge as size_t, so this one test covers both ends and shows an empty
  // caption.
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

// Updates the linked text component but raises no event.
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
