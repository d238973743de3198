#include "platform_widgets/widgets.h"

#include "engine/math/matrix4x4.h"
#include "engine/math/vector4.h"
#include "engine/scene_object.h"
#include "engine/transform.h"

namespace widgets {

void Button::Click() {
  if (!activeAndEnabled()) return;
  auto handlers = onClick;
  for (auto& h : handlers)
    if (h) h();
}

void Toggle::SetIsOn(bool on) {
  if (on == isOn) return;
  isOn = on;
  if (on)
    if (auto* group = owner().GetComponentAbove<ToggleGroup>())
      for (Toggle* other : group->owner().GetComponentsBelow<Toggle>(true))
        if (other != this && other->owner().GetComponentAbove<ToggleGroup>() == group) other->SetIsOn(false);
  auto handlers = onValueChanged;
  for (auto& h : handlers)
    if (h) h(on);
}

std::array<engine::Vector3, 4> UiRect::GetWorldCorners() const {
  const auto& t = transform();
  const float x0 = rect.x, y0 = rect.y, x1 = rect.x + rect.width, y1 = rect.y + rect.height;
  return {t.PointToWorld({x0, y0, 0}), t.PointToWorld({x0, y1, 0}), t.PointToWorld({x1, y1, 0}),
          t.PointToWorld({x1, y0, 0})};
}

Canvas& Canvas::rootCanvas() {
  Canvas* root = this;
  for (Canvas* c : owner().GetComponentsAbove<Canvas>()) root = c;
  return *root;
}

engine::Vector3 WorldToScreenPoint(const engine::Camera& camera, const engine::Vector3& world) {
  const engine::Vector3 view = camera.worldToCameraMatrix().MultiplyPoint3x4(world);
  const engine::Vector4 clip = camera.projectionMatrix() * engine::Vector4{view.x, view.y, view.z, 1};
  const float w = clip.w != 0 ? clip.w : 1;
  const engine::Rect px = camera.pixelRect();
  return {px.x + (clip.x / w + 1) * 0.5f * px.width, px.y + (clip.y / w + 1) * 0.5f * px.height, -view.z};
}

void RegisterWidgetTypes(engine::TypeRegistry& registry) {
  registry.Add<Label>();
  registry.Add<ScrollBar>();
  registry.Add<Button>();
  registry.Add<ToggleGroup>();
  registry.Add<Toggle>();
  registry.Add<UiRect>();
  registry.Add<Canvas>();
}

}  // namespace widgets
