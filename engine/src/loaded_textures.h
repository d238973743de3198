#pragma once
// Texture look-up shared by the loaders that name a texture by asset name.
#include <memory>
#include <string_view>

namespace engine {

class Texture2D;

// The open bundles first, then the built-in resources; null with no current world.
std::shared_ptr<Texture2D> FindLoadedTexture(std::string_view name);

}  // namespace engine
