#pragma once
// Scales a target with the map camera's distance: full size at the mover's nearest distance,
// `minScale` at its farthest. Main thread only.
#include "engine/component.h"
#include "engine/ref.h"

namespace engine {
class Transform;
}

namespace Tolvane {
class CameraMovements4;
}

class FOVScale : public engine::Component {
  ENGINE_COMPONENT(FOVScale, "FOVScale", engine::Component)

 public:
  FOVScale() = default;
  engine::Ref<engine::Transform> target;
  engine::Ref<Tolvane::CameraMovements4> movement;
  float minScale = 0.5f;
  float maxScale = 1;
  float m_NowScale = -1;
  void Rescale();
  static void Describe(engine::TypeBuilder<FOVScale>& t);

 protected:
  void OnCreated() override;
  void OnStep() override { Rescale(); }
};
