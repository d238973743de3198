#pragma once
// Registers the page widgets' component types: tabs and radios, custom graphics, badges, the
// off-screen indicator, the tutorial spotlight, the layout links and the small components.
namespace engine {
class TypeRegistry;
}
void RegisterWidgetTypes(engine::TypeRegistry& registry);
