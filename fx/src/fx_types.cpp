#include "fx/fx_types.h"

#include "engine/type_registry.h"
#include "fx/change_material_property.h"
#include "fx/effect_manager.h"
#include "fx/effect_parts.h"
#include "fx/tween_base.h"

void RegisterFxTypes(engine::TypeRegistry& registry) {
  registry.Add<EffectManager>();
  registry.Add<Tolvane::TweenBase>();
  registry.Add<Tolvane::TweenReset>();
  registry.Add<Tolvane::TrailRendererEx>();
  registry.Add<Tolvane::TranformContraint>();
  registry.Add<Tolvane::RandomEmitter>();
  registry.Add<Tolvane::MaterialObject>();
  registry.Add<Tolvane::ChangeMaterialProperty>();
}
