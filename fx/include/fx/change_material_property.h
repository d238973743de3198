#pragma once
// Steps one float property of a material every frame from a minimum toward a maximum: with
// `loop` it starts again at the minimum once past the maximum, without it the component
// switches itself off there and keeps the last value. The step is per frame, not per second.
// Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/component.h"
#include "engine/render.h"

namespace Tolvane {

class ChangeMaterialProperty : public engine::Component {
  ENGINE_COMPONENT(ChangeMaterialProperty, "ChangeMaterialProperty", engine::Component)

 public:
  ChangeMaterialProperty() = default;

  std::shared_ptr<engine::Material> material;
  int32_t propertyKey = 0;
  std::string propertyName;  // the key's name: a material without the property gets it
  float minValue = 0;
  float maxValue = 0;
  float curValue = 0;
  float step = 0;
  bool loop = false;

  // Stores the run, writes the minimum at once. A step that is not a finite number above 0
  // could never reach the maximum: it is refused with an error and the component stays off.
  void Init(std::shared_ptr<engine::Material> mat, std::string_view key, float min, float max, float stepPerFrame,
            bool loopRun);
  // The per-frame step (the engine's step calls it).
  void Advance();

  static void Describe(engine::TypeBuilder<ChangeMaterialProperty>& t) {
    t.Field("minValue", &ChangeMaterialProperty::minValue)
        .Field("maxValue", &ChangeMaterialProperty::maxValue)
        .Field("step", &ChangeMaterialProperty::step)
        .Field("loop", &ChangeMaterialProperty::loop);
  }

 protected:
  void OnStep() override { Advance(); }

 private:
  void Write();
};

}  // namespace Tolvane
