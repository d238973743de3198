#pragma once
// The built-in soldier model of the offline client: a baked animator with the battle states,
// "WeaponNode", "CenterNode", "DeadEffect" and "Shadow". Used until model bundles are served.
#include <string>

namespace engine {
class SceneObject;
}

namespace battle_view {

// The state list the built-in soldier bakes (one state per battle animation name).
extern const char* const kSampleSoldierStates;
// A new soldier model named `name` baking `states` (a state list as the animator reads it),
// its animator registered with the current manager.
engine::SceneObject& MakeSampleSoldier(const std::string& name, const char* states = kSampleSoldierStates);

// Readies a copied model with baked animation: renderers without a material get the baked
// animation's, the grey shader is known, and every animator registers with the current manager.
void PrepareBakedModel(engine::SceneObject& model);
// Readies a copied model of any view kind: baked animators as PrepareBakedModel does; skinned
// renderers without a material get the hero shader's ("Custom/playerShader", the one a hero's
// grey death replaces), other renderers without one a "Standard" material.
void PrepareKindModel(engine::SceneObject& model);

}  // namespace battle_view
