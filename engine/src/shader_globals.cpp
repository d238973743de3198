/*
 * Keeps per-world shader values and keywords, added to the world on first request. Getters look
 * values up by integer id and never insert, so reading an unset id leaves the tables unchanged.
 */
#include "engine/shader_globals.h"

#include "engine/render.h"
#include "engine/texture.h"

namespace engine {

ShaderGlobals& ShaderGlobals::Of(World& world) {
  if (ShaderGlobals* g = world.GetSubsystem<ShaderGlobals>()) return *g;
  return world.AddSubsystem<ShaderGlobals>();
}

int32_t ShaderGlobals::ShaderIds(std::string_view name) { return engine::ShaderIds::Of(name); }

void ShaderGlobals::Enable(std::string_view keyword) {
  keywords_.emplace(keyword);
  keywordLog_.push_back("+" + std::string(keyword));
}

void ShaderGlobals::Disable(std::string_view keyword) {
  auto it = keywords_.find(keyword);
  if (it != keywords_.end()) keywords_.erase(it);
  // Logged even when the keyword was not on, so the log records calls in order, not changes of
  // state.
  keywordLog_.push_back("-" + std::string(keyword));
}

float ShaderGlobals::GetFloat(int32_t id, float def) const {
  auto it = floats_.find(id);
  // The default stands in only for a missing id; a stored 0 is returned as 0.
  return it == floats_.end() ? def : it->second;
}
Vector4 ShaderGlobals::GetVector(int32_t id, Vector4 def) const {
  auto it = vectors_.find(id);
  return it == vectors_.end() ? def : it->second;
}
Color ShaderGlobals::GetColor(int32_t id, Color def) const {
  auto it = colors_.find(id);
  return it == colors_.end() ? def : it->second;
}
std::shared_ptr<Texture2D> ShaderGlobals::GetTexture(int32_t id) const {
  auto it = textures_.find(id);
  // Null can mean an unset id or a stored null pointer.
  return it == textures_.end() ? nullptr : it->second;
}

}  // namespace engine
