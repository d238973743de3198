/*
 * Makes the widget types known to the engine through the caller's registry.
 */
#include "platform_widgets/widgets.h"

#include "engine/scene_object.h"

namespace widgets {

void RegisterWidgetTypes(engine::TypeRegistry& registry) {
  registry.Add<Label>();
  registry.Add<ScrollBar>();
}

}  // namespace widgets
