/*
 * Adds the effect, tween, trail, material and fog types to the engine's type registry through one
 * function, which holds no state of its own.
 */
#include "fx/fx_types.h"

#include "engine/type_registry.h"
#include "fx/change_material_property.h"
#include "fx/effect_manager.h"
#include "fx/effect_parts.h"
#include "fx/tween_base.h"
#include "fx/bezier.h"
#include "fx/qv_fog.h"
#include "fx/scene_effects.h"
#include "fx/tween_kinds.h"
#include "fx/weapon_trail.h"

// Must run before code that expects the registry to know these types. A new type needs its own Add
// line here and its header above, since Add is given the type as a template argument.
// EffectManager lives in the global namespace, so it is the one entry without the Tolvane prefix.
void RegisterFxTypes(engine::TypeRegistry& registry) {
  registry.Add<EffectManager>();
  registry.Add<Tolvane::TweenBase>();
  registry.Add<Tolvane::TweenReset>();
  registry.Add<Tolvane::TrailRendererEx>();
  registry.Add<Tolvane::TranformContraint>();
  registry.Add<Tolvane::RandomEmitter>();
  registry.Add<Tolvane::MaterialObject>();
  registry.Add<Tolvane::ChangeMaterialProperty>();
  registry.Add<Tolvane::TweenTransform>();
  registry.Add<Tolvane::TweenTransformOld>();
  registry.Add<Tolvane::TweenMaterial>();
  registry.Add<Tolvane::TweenSprite>();
  registry.Add<Tolvane::TweenBillboard>();
  registry.Add<Tolvane::TweenAtlas>();
  registry.Add<Tolvane::TweenDelay>();
  registry.Add<Tolvane::TweenBezier>();
  registry.Add<Tolvane::TweenBezierMulti>();
  registry.Add<Tolvane::TweenWeaponTrailController>();
  registry.Add<Tolvane::TrailClear>();
  registry.Add<Tolvane::ParticleMove>();
  registry.Add<Tolvane::RotationInfinite>();
  registry.Add<Tolvane::RotateByRealTime>();
  registry.Add<Tolvane::RandomPosition>();
  registry.Add<Tolvane::AutoHide>();
  registry.Add<Tolvane::ResetAutoHide>();
  registry.Add<Tolvane::AutoDestroy>();
  registry.Add<Tolvane::SceneEffectObj>();
  registry.Add<Tolvane::SceneEffectObjArray>();
  registry.Add<Tolvane::MaterialRef>();
  registry.Add<Tolvane::EffectComplete>();
  // Spelled BillBoard here but Billboard in TweenBillboard above, so a case-sensitive search for
  // one misses the other.
  registry.Add<Tolvane::BillBoard>();
  registry.Add<Tolvane::BillBoard2D>();
  registry.Add<Tolvane::ReplaceParticleColor>();
  registry.Add<Tolvane::Parabola>();
  registry.Add<Tolvane::RandomPrefab>();
  registry.Add<Tolvane::EffectClip>();
  registry.Add<Tolvane::CameraDepthTexture>();
  registry.Add<Tolvane::MaterialManager>();
  registry.Add<Tolvane::FogManager>();
  registry.Add<Tolvane::QVFog>();
}
