/*
 * Builds named UI rectangles for tests: both other helpers go through UiRect, then override its
 * anchors or add canvas components.
 */
#include "engine_testing/ui.h"

#include "engine/rect_transform.h"
#include "engine/scene_object.h"
#include "engine/ui_canvas.h"
#include "engine/event_system.h"

namespace engine::testing {

RectTransform& UiRect(const std::string& name, SceneObject* parent, Vector2 at, Vector2 size) {
  SceneObject& o = SceneObject::CreateWithRect(name);
  if (parent) o.transform().SetParent(&parent->transform(), false);
  RectTransform& r = *o.rectTransform();
  // Anchors and pivot at zero make `at` the offset between the parent's and the rect's (0, 0)
  // corners; a root keeps its defaults.
  if (parent) {
    r.SetAnchorMin({0, 0});
    r.SetAnchorMax({0, 0});
    r.SetPivot({0, 0});
  }
  r.SetSizeDelta(size);
  r.SetAnchoredPosition(at);
  return r;
}

RectTransform& Stretch(const std::string& name, SceneObject& parent, Vector2 lo, Vector2 hi) {
  RectTransform& r = UiRect(name, &parent, {0, 0}, {0, 0});
  r.SetAnchorMin(lo);
  r.SetAnchorMax(hi);
  r.SetPivot({0.5f, 0.5f});
  // With no extra size the rect fills its anchor span: lo {0, 0}, hi {0.5, 1} covers half the
  // parent's width.
  r.SetSizeDelta({0, 0});
  r.SetAnchoredPosition({0, 0});
  return r;
}

SceneObject& ScreenCanvas(const std::string& name) {
  // The position is half the size (1334 / 2 = 667, 750 / 2 = 375).
  RectTransform& r = UiRect(name, nullptr, {667, 375}, {1334, 750});
  r.owner().AddComponent<Canvas>();
  r.owner().AddComponent<GraphicRayCaster>();
  return r.owner();
}

}  // namespace engine::testing
