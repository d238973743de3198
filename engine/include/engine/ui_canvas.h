#pragma once
// UI canvases and graphics as data. A canvas draws the graphics below it up to the next
// canvas; the root canvas's mode says how its plane relates to the screen: an overlay's world
// units are screen pixels (origin bottom left), a camera canvas is seen through its world
// camera. Layout, meshes and masks come with the UI stage.
#include <cstdint>

#include "engine/camera.h"
#include "engine/component.h"
#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/ref.h"

namespace engine {

class RectTransform;

enum class RenderMode : int32_t { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

class Canvas final : public Component {
  ENGINE_COMPONENT(Canvas, "engine.Canvas", Component)

 public:
  Canvas() = default;

  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;  // the root canvas's counts
  Ref<Camera> worldCamera;
  float planeDistance = 100;
  float scaleFactor = 1;
  bool pixelPerfect = false;  // graphics snap their rects to whole screen pixels
  bool overrideSorting = false;  // a nested canvas sorts by its own order
  int sortingOrder = 0;
  // Extra vertex channels the canvas's meshes carry (TexCoord1 1, TexCoord2 2, TexCoord3 4,
  // Normal 8, Tangent 16).
  int32_t additionalShaderChannels = 0;

  // The outermost canvas at or above this one.
  Canvas& rootCanvas() const;
  bool isRootCanvas() const { return &rootCanvas() == this; }
  // The order this canvas draws with: its own at the root or when overriding, else its parent canvas's.
  int sortingOrderInEffect() const;
  // The camera the root canvas is seen through: null for overlays and for a camera canvas
  // without one (picked as an overlay then); a world canvas without one uses the main camera.
  Camera* eventCamera() const;

  static void Describe(TypeBuilder<Canvas>& t);
};

// Something a canvas draws in its object's rect.
class Graphic : public Component {
  ENGINE_COMPONENT(Graphic, "engine.Graphic", Component)

 public:
  Graphic() = default;

  Color color{1, 1, 1, 1};
  bool raycastTarget = true;  // whether pointers can hit it

  // The canvas that draws it (the nearest one at or above); null outside any canvas.
  Canvas* canvas() const;
  RectTransform* rectTransform() const;
  // A screen point inside the rect hits unless this says no (masks and shape filters).
  virtual bool AcceptsHit(Vector2 /*screen*/, const Camera* /*eventCamera*/) const { return true; }

  static void Describe(TypeBuilder<Graphic>& t) {
    t.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
  }
};

}  // namespace engine
