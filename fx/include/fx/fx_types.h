#pragma once
// The effect components that templates name, for the world's type registry.
namespace engine {
class TypeRegistry;
}

void RegisterFxTypes(engine::TypeRegistry& registry);
