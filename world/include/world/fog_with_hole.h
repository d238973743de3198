#pragma once
// A circular hole cut into a fog plane: the centre, the clear radius and the fade ring go to
// the fog renderers as "_HoleParams" through one shared property block, so the renderers keep
// sharing their material. Applied once before the first frame and whenever a caller moves the
// hole. Main thread only.
#include <vector>

#include "engine/component.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/ref.h"
#include "engine/render.h"

namespace Tolvane {

class FogWithHole : public engine::Component {
  ENGINE_COMPONENT(FogWithHole, "FogWithHole", engine::Component)

 public:
  FogWithHole() = default;

  engine::MaterialPropertyBlock m_Block;
  bool hasBlock = false;  // made on the first Apply
  std::vector<engine::Ref<engine::Renderer>> renderders;
  engine::Vector2 holeXZ;
  float innerRadius = 0;
  float fadeLength = 0;
  // Where callers place the hole centre; x is world x, y is world z.
  engine::Rect rect;

  static void Describe(engine::TypeBuilder<FogWithHole>& t);

  void Apply();
  static int32_t HoleParamsId();

 protected:
  void OnStarted() override { Apply(); }
};

}  // namespace Tolvane
