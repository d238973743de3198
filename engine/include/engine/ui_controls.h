#pragma once
// The UI controls beyond buttons and toggles: a slider's value, a drop-down list's options and
// caption, and a layout element's sizes that layout groups (and sizers) read instead of the
// rect's own. Headless, so they keep state and raise their events; nothing is drawn. Main
// thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/event_handlers.h"
#include "engine/rect_transform.h"
#include "engine/ref.h"
#include "engine/ui_graphics.h"

namespace engine {

// Dragging on it (or pressing its track) sets the value from where the pointer is along the
// handle's parent rect (the fill's parent without a handle); a press on the handle keeps the
// grab point under the finger. The fill and the handle follow the value through their anchors.
class Slider final : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
  ENGINE_COMPONENT(Slider, "engine.Slider", Selectable)

 public:
  // The platform's numbering.
  enum class Direction : int32_t { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };
  Slider() = default;
  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;
  Direction direction = Direction::LeftToRight;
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
  void SetNormalizedValue(float v);
  // Places the fill and the handle for the value.
  void UpdateVisuals();

  void OnPointerDown(PointerEventData& data) override;
  void OnDrag(PointerEventData& data) override;
  void OnInitializePotentialDrag(PointerEventData& data) override { data.useDragThreshold = false; }

  static void Describe(TypeBuilder<Slider>& t);

 protected:
  void OnEnabled() override;
  void OnRectSizeChanged() override { UpdateVisuals(); }

 private:
  void Set(float v, bool notify);
  bool MayDrag(const PointerEventData& data) const;
  void UpdateDrag(const PointerEventData& data, const Camera* cam);
  int axis() const { return direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1; }
  bool reversed() const { return direction == Direction::RightToLeft || direction == Direction::TopToBottom; }
  float value_ = 0;
  Vector2 offset_;  // the grab point in the handle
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

// A text entry field as data: its text, the text component showing it and the placeholder,
// and the settings a native field mirrors. Typing comes from outside (a native field or a
// test); a changed text raises onValueChanged, the end of an edit onEndEdit.
class InputField final : public Selectable {
  ENGINE_COMPONENT(InputField, "engine.InputField", Selectable)

 public:
  // The platform's numbering.
  enum class LineType : int32_t { SingleLine = 0, MultiLineSubmit = 1, MultiLineNewline = 2 };
  enum class InputType : int32_t { Standard = 0, AutoCorrect = 1, Password = 2 };
  enum class KeyboardType : int32_t {
    Default = 0, ASCIICapable = 1, NumbersAndPunctuation = 2, URL = 3, NumberPad = 4, PhonePad = 5,
    NamePhonePad = 6, EmailAddress = 7, NintendoNetworkAccount = 8, Social = 9, Search = 10
  };
  InputField() = default;
  Ref<Text> textComponent;
  Ref<Graphic> placeholder;
  LineType lineType = LineType::SingleLine;
  InputType inputType = InputType::Standard;
  KeyboardType keyboardType = KeyboardType::Default;
  int32_t characterLimit = 0;  // 0: none
  Event<const std::string&> onValueChanged;
  Event<const std::string&> onEndEdit;

  const std::string& text() const { return text_; }
  // Also shown by the text component; an unchanged text raises nothing.
  void SetText(std::string text);
  void SetTextWithoutNotify(std::string text);
  bool multiLine() const { return lineType != LineType::SingleLine; }

  static void Describe(TypeBuilder<InputField>& t);

 private:
  std::string text_;
};

}  // namespace engine
