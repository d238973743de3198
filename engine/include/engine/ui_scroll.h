#pragma once
// A scroll bar as data: a value in [0, 1], the handle's share of the track and a value event.
// Main thread.
#include <cstdint>

#include "engine/ui_graphics.h"

namespace engine {

class Scrollbar final : public Selectable {
  ENGINE_COMPONENT(Scrollbar, "engine.Scrollbar", Selectable)

 public:
  enum class Direction : int32_t { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };
  Scrollbar() = default;
  Direction direction = Direction::LeftToRight;
  int32_t numberOfSteps = 0;  // 0: continuous
  Event<float> onValueChanged;
  static void Describe(TypeBuilder<Scrollbar>& t);

  float value() const { return value_; }
  float size() const { return size_; }
  // Clamped to [0, 1] (and to the steps); a changed value is announced.
  void SetValue(float v) { Set(v, true); }
  void SetValueWithoutNotify(float v) { Set(v, false); }
  void SetSize(float s);

 private:
  void Set(float v, bool notify);
  float value_ = 0;
  float size_ = 0.2f;
};

}  // namespace engine
