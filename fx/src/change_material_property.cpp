/*
 * Raises a material's float property by a fixed step per Advance from a minimum until it passes
 * the maximum, then starts over or disables itself.
 */
#include "fx/change_material_property.h"

#include <cmath>
#include <string>

#include "core/logger.h"

namespace Tolvane {

void ChangeMaterialProperty::Init(std::shared_ptr<engine::Material> mat, std::string_view key, float min, float max,
                                  float stepPerFrame, bool loopRun) {
  material = std::move(mat);
  propertyKey = engine::ShaderIds::Of(key);
  propertyName = std::string(key);
  minValue = min;
  maxValue = max;
  step = stepPerFrame;
  loop = loopRun;
  curValue = minValue;
  // Written as a negation so that a NaN step is rejected as well.
  if (!(std::isfinite(step) && step > 0) || !std::isfinite(minValue) || !std::isfinite(maxValue)) {
    Tolvane::Logger::LogError("ChangeMaterialProperty " + std::string(key) + ": step " + std::to_string(step) +
                     " never reaches " + std::to_string(maxValue));
    SetEnabled(false);
    return;
  }
  Write();
}

void ChangeMaterialProperty::Advance() {
  if (!material || !(step > 0)) {
    SetEnabled(false);
    return;
  }
  curValue += step;
  if (curValue > maxValue) {
    // Restarts exactly at the minimum, without carrying over the excess.
    if (loop) curValue = minValue;
    else SetEnabled(false);
  }
  Write();
}

void ChangeMaterialProperty::Write() {
  // Tries the shader id first and falls back to the name if that is refused.
  if (material && !material->SetFloat(propertyKey, curValue)) material->SetFloat(propertyName, curValue);
}

}  // namespace Tolvane
