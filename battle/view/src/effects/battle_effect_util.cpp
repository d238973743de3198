/*
 * Puts one of three looks (invisibility, super armour, stone) on a unit's renderer and takes it
 * off again. EffectLooks::Look maps a name to a wrapper, and the wrappers pass a table row and two
 * clean-up flags to TurnOn. Switching on shows a fresh copy of the look's material, filled with
 * the unit's own texture and animation values; switching off goes back to unit.oldMaterial().
 */
#include <string>

#include "battle_view/driver/game_unit.h"
#include "battle_view/effects/battle_effect_factory.h"
#include "city/animation_player.h"
#include "city/gpu_animator.h"
#include "engine/transform.h"
#include "core/logger.h"
#include "engine/render.h"
#include "engine/scene_object.h"
#include "fx/change_material_property.h"
#include "resources/resource_manager.h"

namespace {

// Copies the property of `id` (whatever its kind) when `src` has it.
void CopyProperty(const engine::Material& src, engine::Material& dest, int32_t id) {
  dest.CopyPropertyFrom(src, id);
}

// One row per look; start, end and step go to the property animator and count for nothing when
// property is null.
struct Look {
  const char* bundle;
  const char* asset;
  const char* property;  // none: nothing animated
  float start, end, step;
};
constexpr Look kInvisibility{"effect/material/armyinvisibility", "armyinvisibility", nullptr, 0, 0, 0};
constexpr Look kSuperArmor{"effect/material/armysuperarmor", "armysuperarmor", "_Fresnel_Strength", 0, 0.6f, 0.01f};
constexpr Look kStone{"effect/material/armystone", "armystone", "_Factor", 0, 1, 0.03f};

bool TurnOn(IGameUnit& unit, const Look& look, bool isOn, bool dropAnimator, bool removePlayer) {
  engine::Renderer* render = unit.render();
  if (!render) return false;
  std::shared_ptr<engine::Material> own = unit.oldMaterial();
  // Turning off reports true even when the unit has no old material; the renderer then keeps what
  // it shows.
  if (!isOn) {
    if (own) render->SetSharedMaterial(own);
    // A clip the look started on the renderer's object goes with the look.
    if (removePlayer) AnimationPlayer::Remove(&render->owner());
    if (dropAnimator)
      if (auto* anim = render->owner().GetComponent<Tolvane::ChangeMaterialProperty>()) engine::DestroyNow(*anim);
    return true;
  }
  auto mat = Tolvane::ResourceManager::LoadAsset<engine::Material>(look.bundle, look.asset, engine::AssetKind::Material);
  // The bundle is given back before the null check, so a failed load releases it as well.
  Tolvane::ResourceManager::UnloadSyncLoadedBundle(look.bundle);
  if (!mat) return false;  // the model keeps its own look
  // Per-unit values are written below, so they go into a copy and not into the loaded asset.
  auto copy = engine::Material::Copy(*mat);
  if (own) {
    CopyProperty(*own, *copy, engine::ShaderIds::Of("_MainTex"));
    CopyProperty(*own, *copy, BattleEffectUtil::_Data());
    BattleEffectUtil::ReadPosTransformation(*own, *copy);
  }
  render->SetSharedMaterial(copy);
  if (look.property) {
    // An animator already on the object is reused: Init points it at the new copy, so a repeated
    // call adds no second one.
    auto* anim = render->owner().GetComponent<Tolvane::ChangeMaterialProperty>();
    if (!anim) anim = &render->owner().AddComponent<Tolvane::ChangeMaterialProperty>();
    anim->Init(copy, look.property, look.start, look.end, look.step, false);
    anim->SetEnabled(true);
  }
  return true;
}

}  // namespace

int32_t BattleEffectUtil::_Data() { return engine::ShaderIds::Of("_Data"); }
int32_t BattleEffectUtil::_Color() { return engine::ShaderIds::Of("_Color"); }
int32_t BattleEffectUtil::_VertexCount() { return engine::ShaderIds::Of("_VertexCount"); }

void BattleEffectUtil::ReadPosTransformation(const engine::Material& src, engine::Material& dest) {
  CopyProperty(src, dest, GpuAnimator::MsubN());
  CopyProperty(src, dest, GpuAnimator::N());
  CopyProperty(src, dest, _VertexCount());
  CopyProperty(src, dest, GpuAnimator::RowOffset());
}

bool BattleEffectUtil::TurnOnInvisibility(IGameUnit& unit, bool isOn) {
  return TurnOn(unit, kInvisibility, isOn, false, false);
}
bool BattleEffectUtil::TurnOnSuprtArmorEffect(IGameUnit& unit, bool isOn) {
  return TurnOn(unit, kSuperArmor, isOn, true, true);
}
bool BattleEffectUtil::TurnOnStoneEffect(IGameUnit& unit, bool isOn) { return TurnOn(unit, kStone, isOn, false, true); }

// An unknown name matches no branch and changes nothing; the wrappers' results are dropped.
void battle_view::EffectLooks::Look(IGameUnit& view, std::string_view look, bool on) {
  if (look == "stone") BattleEffectUtil::TurnOnStoneEffect(view, on);
  else if (look == "superArmor") BattleEffectUtil::TurnOnSuprtArmorEffect(view, on);
  else if (look == "invisibility") BattleEffectUtil::TurnOnInvisibility(view, on);
}
