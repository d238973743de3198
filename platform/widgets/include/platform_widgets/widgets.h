#pragma once
// Screen widgets as data, for screens that have nothing to draw with: labels, bars, buttons,
// toggles in groups. Each keeps what the game set and offers the player's actions as test
// triggers (Click, SetIsOn). Their rectangles and canvases are the engine's (RectTransform,
// Canvas). Main thread only.
#include <functional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/type_registry.h"

namespace widgets {

class Label final : public engine::Component {
  ENGINE_COMPONENT(Label, "widgets.Label", engine::Component)
 public:
  static void Describe(engine::TypeBuilder<Label>& t) { t.Field("text", &Label::text); }
  std::string text;
};

// Its handle size shows a fraction from 0 to 1.
class ScrollBar final : public engine::Component {
  ENGINE_COMPONENT(ScrollBar, "widgets.ScrollBar", engine::Component)
 public:
  static void Describe(engine::TypeBuilder<ScrollBar>& t) { t.Field("size", &ScrollBar::size); }
  float size = 0;
};

class Button final : public engine::Component {
  ENGINE_COMPONENT(Button, "widgets.Button", engine::Component)
 public:
  // Called in order on a click; the screen wires them.
  std::vector<std::function<void()>> onClick;
  // The player's click: only on an active, enabled button.
  void Click();
};

class ToggleGroup final : public engine::Component {
  ENGINE_COMPONENT(ToggleGroup, "widgets.ToggleGroup", engine::Component)
};

class Toggle final : public engine::Component {
  ENGINE_COMPONENT(Toggle, "widgets.Toggle", engine::Component)
 public:
  static void Describe(engine::TypeBuilder<Toggle>& t) { t.Field("isOn", &Toggle::isOn); }
  bool isOn = false;
  // Called with the new value whenever it changes.
  std::vector<std::function<void(bool)>> onValueChanged;
  // Sets the value (the player's tap, or the game); turning one on turns the other toggles of
  // the same group (the nearest ToggleGroup above) off.
  void SetIsOn(bool on);
};

void RegisterWidgetTypes(engine::TypeRegistry& registry);

}  // namespace widgets
