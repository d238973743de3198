#pragma once
// Screen widgets as data, for screens that have nothing to draw with: labels and bars, beside
// the engine's buttons and toggles. Each keeps what the game set; the player's actions are test
// triggers (Click, SetIsOn). Their rectangles and canvases are the engine's (RectTransform,
// Canvas). Main thread only.
#include <functional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/type_registry.h"
#include "engine/ui_graphics.h"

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

// One button and toggle type: the engine's (run-time listeners, colours, groups).
using Button = engine::Button;
using Toggle = engine::Toggle;
using ToggleGroup = engine::ToggleGroup;

void RegisterWidgetTypes(engine::TypeRegistry& registry);

}  // namespace widgets
