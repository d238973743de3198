#include "platform_widgets/widgets.h"

#include "engine/scene_object.h"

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

void RegisterWidgetTypes(engine::TypeRegistry& registry) {
  registry.Add<Label>();
  registry.Add<ScrollBar>();
  registry.Add<Button>();
  registry.Add<ToggleGroup>();
  registry.Add<Toggle>();
}

}  // namespace widgets
