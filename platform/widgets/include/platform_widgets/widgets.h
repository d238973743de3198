#pragma once
// Screen widgets as data, for screens that have no canvas to draw on: labels, bars, buttons,
// toggles in groups, rectangles in a canvas with a camera. Each keeps what the game set and
// offers the player's actions as test triggers (Click, SetIsOn). Main thread only.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/component.h"
#include "engine/math/rect.h"
#include "engine/math/vector3.h"
#include "engine/ref.h"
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

// The rectangle a UI object covers, in its object's local plane (z = 0).
class UiRect final : public engine::Component {
  ENGINE_COMPONENT(UiRect, "widgets.UiRect", engine::Component)
 public:
  static void Describe(engine::TypeBuilder<UiRect>& t) { t.Field("rect", &UiRect::rect); }
  engine::Rect rect{0, 0, 100, 100};
  // Bottom left, top left, top right, bottom right, in world space.
  std::array<engine::Vector3, 4> GetWorldCorners() const;
};

class Canvas final : public engine::Component {
  ENGINE_COMPONENT(Canvas, "widgets.Canvas", engine::Component)
 public:
  static void Describe(engine::TypeBuilder<Canvas>& t) { t.Field("worldCamera", &Canvas::worldCamera); }
  engine::Ref<engine::Camera> worldCamera;
  // The outermost canvas at or above this one.
  Canvas& rootCanvas();
};

// A world point in screen pixels through the camera (origin bottom left; z the depth).
engine::Vector3 WorldToScreenPoint(const engine::Camera& camera, const engine::Vector3& world);

void RegisterWidgetTypes(engine::TypeRegistry& registry);

}  // namespace widgets
