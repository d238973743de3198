// Asset kind names: shared by the engine, the bundle format and tools that read it alone.
#include "engine/resources.h"

namespace engine {

namespace {
struct KindName {
  AssetKind kind;
  const char* name;
};
// Both lookups scan this one table and take the first hit. Each kind and each name appears once,
// so a listed kind turned into its name and back gives the same kind.
constexpr KindName kKindNames[] = {
    {AssetKind::Any, "any"},           {AssetKind::Text, "text"},
    {AssetKind::Template, "template"}, {AssetKind::Data, "data"},
    {AssetKind::Scene, "scene"},       {AssetKind::Material, "material"},
    {AssetKind::Shader, "shader"},     {AssetKind::ShaderVariants, "shadervariants"},
    {AssetKind::Texture, "texture"},   {AssetKind::Sprite, "sprite"},
    {AssetKind::Mesh, "mesh"},         {AssetKind::Font, "font"},
    {AssetKind::AnimationClip, "clip"}, {AssetKind::AnimatorController, "controller"},
    {AssetKind::AudioClip, "audio"},   {AssetKind::Manifest, "manifest"},
    {AssetKind::SpriteList, "spritelist"}, {AssetKind::AudioMixer, "audiomixer"},
    {AssetKind::RenderTexture, "rendertexture"},
};

}  // namespace

AssetKind AssetKindFromName(std::string_view name) {
  for (const auto& k : kKindNames)
    if (name == k.name) return k.kind;
  // An unknown name gives the same result as "any", so a caller can't tell the two apart by the
  // result.
  return AssetKind::Any;
}

const char* AssetKindName(AssetKind kind) {
  for (const auto& k : kKindNames)
    if (kind == k.kind) return k.name;
  // This fallback isn't in the table, so passing "other" to AssetKindFromName gives Any, not the
  // original kind.
  return "other";
}

}  // namespace engine
