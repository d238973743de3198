/*
 * Resolves what a UI component inherits from the canvases around it: the root canvas, the sorting
 * order in force and the camera used for pointer events. The answers come from walking up the
 * scene tree at call time, with no cached result. Render mode and camera are read from the root,
 * not from a nested canvas.
 */
#include "engine/ui_canvas.h"

#include "engine/rect_transform.h"
#include "engine/scene_object.h"

namespace engine {

void Canvas::Describe(TypeBuilder<Canvas>& t) {
  t.Field("renderMode", &Canvas::renderMode)
      .Field("worldCamera", &Canvas::worldCamera)
      .Field("planeDistance", &Canvas::planeDistance)
      .Field("scaleFactor", &Canvas::scaleFactor)
      .Field("overrideSorting", &Canvas::overrideSorting)
      .Field("sortingOrder", &Canvas::sortingOrder)
      .Field("additionalShaderChannels", &Canvas::additionalShaderChannels);
}

Canvas& Canvas::rootCanvas() const {
  const Canvas* root = this;
  for (Canvas* c : owner().GetComponentsAbove<Canvas>()) root = c;
  return const_cast<Canvas&>(*root);
}

int Canvas::sortingOrderInEffect() const {
  for (const Canvas* c = this;;) {
    // Without an override the outer canvas decides: order 5 under a root with order 2 yields 2.
    if (c->overrideSorting) return c->sortingOrder;
    SceneObject* up = c->transform().parent() ? &c->transform().parent()->owner() : nullptr;
    const Canvas* next = up ? up->GetComponentAbove<Canvas>() : nullptr;
    if (!next) return c->sortingOrder;
    c = next;
  }
}

Camera* Canvas::eventCamera() const {
  const Canvas& root = rootCanvas();
  switch (root.renderMode) {
    // RectUtility reads a null camera as screen pixels being world units.
    case RenderMode::ScreenSpaceOverlay: return nullptr;
    case RenderMode::ScreenSpaceCamera: return root.worldCamera.get();
    case RenderMode::WorldSpace: return root.worldCamera ? root.worldCamera.get() : Camera::Main();
  }
  return nullptr;
}

Canvas* Graphic::canvas() const { return owner().GetComponentAbove<Canvas>(); }

RectTransform* Graphic::rectTransform() const { return owner().rectTransform(); }

}  // namespace engine
