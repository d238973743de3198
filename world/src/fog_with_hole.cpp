/*
 * Sends a hole's centre, radius and fade length to a list of renderers as one shader vector,
 * whenever Apply is called.
 */
#include "world/fog_with_hole.h"

#include <cmath>

#include "engine/type_registry.h"

namespace Tolvane {

void FogWithHole::Describe(engine::TypeBuilder<FogWithHole>& t) {
  t.Field("renderders", &FogWithHole::renderders)
      .Field("holeXZ", &FogWithHole::holeXZ)
      .Field("innerRadius", &FogWithHole::innerRadius)
      .Field("fadeLength", &FogWithHole::fadeLength)
      .Field("rect", &FogWithHole::rect)
      .Method("Apply", &FogWithHole::Apply);
}

int32_t FogWithHole::HoleParamsId() {
  static const int32_t id = engine::ShaderIds::Of("_HoleParams");
  return id;
}

void FogWithHole::Apply() {
  // With no renderers this leaves before hasBlock is set or the fields are clamped.
  if (renderders.empty()) return;
  hasBlock = true;
  // NaN counts as negative here: the shader would otherwise clear or fog the whole plane.
  if (!(innerRadius >= 0)) innerRadius = 0;
  if (!(fadeLength >= 0)) fadeLength = 0;
  // The lengths go out squared: radius 3 and fade 2 send 9 and 4. Clamping has to come first, as
  // squaring would turn -3 into 9.
  m_Block.SetVector(HoleParamsId(), {holeXZ.x, holeXZ.y, innerRadius * innerRadius, fadeLength * fadeLength});
  for (const auto& r : renderders)
    if (engine::Renderer* renderer = r.get()) renderer->SetPropertyBlock(m_Block);
}

}  // namespace Tolvane
