// Blocks and god stones: the fixed kinds with steps of their own (buildings and air walls are
// the base behaviour with their layers).
#include "core/const_define.h"
#include "core/helper_parse.h"
#include "engine/format.h"
#include "entity_props.h"
#include "fx/effect_manager.h"
#include "entities/entity_kinds.h"
#include "objects/net_object.h"
#include "entities_log.h"
#include "resources/load_operation.h"
#include "resources/resource_manager.h"
#include "tables/td_buff.h"
#include "tables/td_stage_objects.h"

using namespace entity_props;

engine::Routine BlockEntity::OnSetupController() {
  NetObject* o = GetNetObject();
  const std::string name = o ? PropertyText(*o, "Controller") : std::string();
  if (name.empty()) {
    entities_log::Error(engine::Format("Block config {0} does not have a controller name", o ? o->ConfigID() : 0));
    co_return;
  }
  auto op = Tolvane::ResourceManager::LoadAssetAsync("controllers/" + name + ".bundle", name,
                                                     engine::AssetKind::AnimatorController);
  // Handed over before the wait, as the model load does: a block removed while its controller
  // loads still gives the bundle back.
  AutoUnloadAsset(op);
  co_await *op;
  if (auto controller = op->GetAsset<engine::AnimatorController>()) SetAnimatorController(controller);
}

engine::Routine GodStoneEntity::OnSetupAvatar() {
  if (GetNetObject()) m_TdData = Pellon::TDGodStoneTable::GetData(PropertyInt32(*GetNetObject(), "RpgFuncId"));
  return LoadModelByName(m_TdData != nullptr);
}

void GodStoneEntity::OnRemove() {
  if (m_PickingUp || removed()) return;
  NetObject* o = GetNetObject();
  if (!o || !PropertyBool(*o, "IsDie") || !m_TdData) return BaseEntity::OnRemove();
  const std::vector<std::string> pieces = Helper::String2ListString(m_TdData->pickUpEffect(), ",");
  if (pieces.empty()) return BaseEntity::OnRemove();
  const int32_t effectId = IntOrZero(pieces[0]);
  m_EffectObject = EffectManager::Play(effectId, transform());
  GameEventManager::RaiseEvent(GameEventTypes::PlayMusic,
                               {engine::Value(static_cast<int32_t>(ConstDefine::PlayMusicType::RpgGodStone))});
  auto effect = Pellon::TDEffectTable::GetData(effectId);
  // Without an effect row there is no lifetime to wait for: the stone goes now rather than
  // staying in the scene for good.
  if (!effect) return OnDelayRemove();
  m_PickingUp = true;
  CallLater("OnDelayRemove", effect->lifetime());
}

void GodStoneEntity::OnDelayRemove() {
  if (m_EffectObject) m_EffectObject->StopImmediate();
  m_EffectObject.reset();
  BaseEntity::OnRemove();
}
