#pragma once
// An arrow at the border of its panel that points toward a world point off the screen, with
// the distance beside it; hidden while the point is on the screen. Stepped by the frame
// ticker from Init on, so it keeps working while its own object is hidden. Main thread only.
#include <array>
#include <cstdint>
#include <string>

#include "engine/camera.h"
#include "engine/component.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/rect_transform.h"
#include "engine/ref.h"
#include "engine/ui_graphics.h"

class Indicator : public engine::Component {
  ENGINE_COMPONENT(Indicator, "Indicator", engine::Component)

 public:
  Indicator() = default;
  float scale = 1;
  std::string format = "{0:N0}里";
  engine::Vector3 targetPos;
  engine::Vector2 topLeft, topRight, bottomRight, bottomLeft;
  engine::Rect border;
  engine::Ref<engine::Camera> worldCamera;
  engine::Ref<engine::Camera> uiCamera;
  engine::Ref<engine::Text> txt;
  engine::Ref<engine::RectTransform> arraw;
  engine::Ref<engine::RectTransform> rectTransfrom;
  engine::Ref<engine::RectTransform> parent;
  std::array<engine::Vector2, 8> points{};
  bool pointsMade = false;
  int32_t oldDistance = 0;
  bool inited = false;
  int32_t textBuilds = 0;  // how often the distance text was written

  void Init();
  void DoStart();
  void OnUpdate(float dt);
  static bool SegmentsIntr(engine::Vector2 a, engine::Vector2 b, engine::Vector2 c, engine::Vector2 d, engine::Vector2& p);

  static void Describe(engine::TypeBuilder<Indicator>& t);

 protected:
  void OnDestroyed() override;
};

namespace engine {
class TypeRegistry;
}
void RegisterIndicatorTypes(engine::TypeRegistry& registry);
