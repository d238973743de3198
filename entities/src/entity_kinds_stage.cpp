// Items, traps, triggers and transfer points: the things a player picks up, opens or walks into.
#include "core/const_define.h"
#include "core/helper_parse.h"
#include "core/helper_scene.h"
#include "engine/animation.h"
#include "engine/event_system.h"
#include "engine/physics.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/world.h"
#include "entity_props.h"
#include "fx/effect_manager.h"
#include "entities/animation_blender.h"
#include "entities/entity_kinds.h"
#include "entities/entity_manager.h"
#include "objects/net_object.h"
#include "entities/scene_components.h"
#include "entities_log.h"
#include "tables/td_stage_objects.h"
#include "tables/td_walk_stage_objects.h"

using namespace entity_props;
using E = GameEventTypes;
using MusicType = ConstDefine::PlayMusicType;

namespace {
// The tag PlayerEntity puts on the main player. The contact handlers below compare against it, so
// other players and objects passing through do not set them off.
constexpr std::string_view kMainPlayerTag = "MainPlayer";

void RaiseMusic(MusicType type) {
  GameEventManager::RaiseEvent(E::PlayMusic, {engine::Value(static_cast<int32_t>(type))});
}

void RaiseClick(BaseEntity* entity) { GameEventManager::RaiseEvent(E::OnClickEntity, {engine::Value(entity)}); }

// Without a stage service this answers false, so triggers then act at once instead of waiting for
// a loading screen to close.
bool IsLoading() { return BaseEntity::stages() && BaseEntity::stages()->IsLoading(); }

template <class T>
T* ModelComponent(BaseEntity& e) {
  // Looks at the model's root object only, not at its children, and gives null while no model is
  // there.
  engine::Transform* model = e.AvatarModel();
  return model ? model->owner().GetComponent<T>() : nullptr;
}

// A kinematic body on the entity's object makes its copied collider a trigger that reports the
// main player's entry and exit.
void MakeTrigger(BaseEntity& e, engine::Collider* collider) {
  if (!collider) return;
  // A body that is already on the object is kept with its own settings; only a newly added one is
  // made kinematic here.
  if (!e.owner().GetComponent<engine::RigidBody>()) e.owner().AddComponent<engine::RigidBody>().kinematic = true;
  collider->trigger = true;
}

// The length of the current state on layer 0 of the animator; 0 without one.
float CurrentStateLength(engine::Animator* animator) {
  return animator ? animator->CurrentState(BaseEntity::ANIMATION_LAYER_BASE).length : 0;
}
}  // namespace

void TriggerComp::PlayAnimator() {
  if (engine::SceneObject* o = obj.get())
    if (auto* a = o->GetComponent<engine::Animator>()) a->SetEnabled(true);
  // Set even when there was no animator to enable. TriggerEntity::OnTap reads it to ignore taps on
  // a trigger that has already played.
  isPlay = true;
}

// ---- item ----

engine::Routine ItemEntity::OnSetupAvatar() {
  // The row is kept for the pickup effect in OnRemove; the load is only told whether a row was
  // found.
  if (GetNetObject()) m_TdData = Pellon::TDDropTable::GetData(PropertyInt32(*GetNetObject(), "DropItemId"));
  return LoadModelByName(m_TdData != nullptr);
}

void ItemEntity::OnRemove() {
  // While the pickup animation runs, further removals are turned away, so the effect and the sound
  // are not started twice.
  if (m_PickingUp || removed()) return;
  NetObject* o = GetNetObject();
  // The pickup show belongs to items that died. One that is merely taken out of view, has no row,
  // or has "0" as its effect goes at once.
  if (!o || !PropertyBool(*o, "IsDie") || !m_TdData || m_TdData->pickupEffect() == "0") return BaseEntity::OnRemove();
  const std::vector<std::string> pieces = Helper::String2ListString(m_TdData->pickupEffect(), ",");
  if (!pieces.empty()) EffectManager::Play(IntOrZero(pieces[0]), transform().localPosition());
  // The text is an effect id, optionally followed by an action. "120,open" plays effect 120, then
  // the action open, and removes the item when that ends; "120" plays the effect and removes the
  // item immediately.
  if (pieces.size() != 2 || !animator()) return BaseEntity::OnRemove();
  if (auto* list = ModelComponent<ArrayObj>(*this)) list->Hide();
  PlayAction(pieces[1]);
  m_PickingUp = true;
  StartRoutine(WaitNextFrame());
  RaiseMusic(m_TdData->showType() == 4 ? MusicType::RpgOpenGoldBox : MusicType::RpgOpenMagicBox);
}

engine::Routine ItemEntity::WaitNextFrame() {
  // The length is read at the end of the frame because the animator does not enter the state just
  // requested until it updates; read straight away, it would be that of the previous state.
  co_await engine::EndOfFrame{};
  CallLater("OnDelayRemove", CurrentStateLength(animator()));
}

// Goes to the base directly: ItemEntity::OnRemove would return at once, as m_PickingUp is still
// set.
void ItemEntity::OnDelayRemove() { BaseEntity::OnRemove(); }

// ---- trap ----

void TrapEntity::OnSetupLayer() {
  const int64_t state = GetNetObject() ? PropertyInt(*GetNetObject(), "State") : 0;
  // A trap that is already open when it appears skips the opening: it goes to the "end" animation
  // and shows its objects at once. PlayOpen is the road for one that opens in view.
  if (state == 2) {
    if (auto* group = ModelComponent<AnimatorAirWall>(*this)) group->Play("end");
    if (auto* list = ModelComponent<ArrayObj>(*this)) list->Show();
    SetLayer(13);
  } else {
    SetLayer(state == 1 ? 18 : 11);
  }
}

void TrapEntity::PlayOpen(std::function<void()> openCallBack) {
  // Callbacks are queued, not replaced. If a second PlayOpen arrives while the first animation
  // runs, the wait starts over and both callbacks run together at the end.
  m_OpenCallBacks.push_back(std::move(openCallBack));
  m_Animator = engine::Ref<AnimatorAirWall>(ModelComponent<AnimatorAirWall>(*this));
  AnimatorAirWall* group = m_Animator.get();
  // With nothing to wait on the trap counts as open at once (a group without animators would
  // otherwise leave the script waiting for good).
  if (!group || !group->GetFristAnimator()) return CallOpenCallbacks();
  group->Play("show");
  // Drops the delayed call of an earlier opening, which would otherwise report the trap open on
  // the old timing.
  CancelCalls("OnDelayOpen");
  StartRoutine(WaitNextFrame());
}

engine::Routine TrapEntity::WaitNextFrame() {
  co_await engine::EndOfFrame{};
  AnimatorAirWall* group = m_Animator.get();
  engine::Animator* first = group ? group->GetFristAnimator() : nullptr;
  // The model may have gone while the frame ended. The callbacks still run, so a script waiting
  // for the trap goes on.
  if (!first) {
    CallOpenCallbacks();
    co_return;
  }
  CallLater("OnDelayOpen", CurrentStateLength(first));
}

void TrapEntity::OnDelayOpen() {
  if (auto* list = ModelComponent<ArrayObj>(*this)) list->Show();
  CallOpenCallbacks();
}

void TrapEntity::CallOpenCallbacks() {
  // The list is moved out before anything is called, so a callback that calls PlayOpen again adds
  // to the member list and does not disturb this loop. The clear is needed because a moved-from
  // vector has no guaranteed content.
  auto callbacks = std::move(m_OpenCallBacks);
  m_OpenCallBacks.clear();
  for (auto& cb : callbacks)
    if (cb) cb();
}

// ---- trigger ----

void TriggerEntity::OnCollider() {
  BaseEntity::OnCollider();
  MakeTrigger(*this, boxCollider());
}

void TriggerEntity::OnReady() {
  BaseEntity::OnReady();
  OnReadyFog();
}

void TriggerEntity::OnReadyFog() {
  NetObject* o = GetNetObject();
  if (!o) return;
  const int32_t funcId = PropertyInt32(*o, "RpgFuncId");
  m_TDTrigger = Pellon::TDTriggerTable::GetData(funcId);
  if (!m_TDTrigger) return;
  // Only fog triggers marked for tapping get a marker and a tap recognizer; other types skip to
  // the loading check below.
  if (m_TDTrigger->type() == static_cast<int32_t>(TriggerType::Fog) && m_TDTrigger->isOnClickShow() == 1) {
    TriggerComp* modelMarker = ModelComponent<TriggerComp>(*this);
    if (!modelMarker) {
      // Without a marker on the model nothing can be tapped or animated: the trigger still
      // reports entries and runs its fog.
      entities_log::Warn("[TriggerEntity] " + owner().name() + ": a tapped fog trigger without a TriggerComp on its model");
    } else {
      // The marker moves from the model to the entity's object. The one on the model is destroyed
      // after its object is copied, so that OnTap, climbing from the collider that was hit,
      // reaches this one with the trigger id set.
      auto& marker = owner().AddComponent<TriggerComp>();
      marker.obj = modelMarker->obj;
      marker.triggerId = funcId;
      m_TriggerComp = engine::Ref<TriggerComp>(&marker);
      engine::DestroyNow(*modelMarker);
      auto& tap = owner().AddComponent<gestures::TapRecognizer>();
      tap.raycaster = engine::Ref<gestures::ScreenRaycaster>(gestures::ScreenRaycaster::FindFirst());
      tap.sendMessage = false;
      m_TapRecognizer = engine::Ref<gestures::TapRecognizer>(&tap);
      // The listener holds a ref instead of a bare this, so a tap that arrives after the entity is
      // gone does nothing. The returned handle is what Unhook needs to unsubscribe.
      m_TapListener = tap.Subscribe([self = engine::Ref<TriggerEntity>(this)](const gestures::Gesture& g) {
        if (self) self->OnTap(g);
      });
    }
  }
  // Under the loading screen the fog is not started: the listeners are hooked instead, and
  // OnCloseLoading starts an automatic one.
  if (IsLoading()) {
    AddNetOjbectListen();
    return;
  }
  if (m_TDTrigger->showType() == static_cast<int32_t>(ShowType::AutoMode)) PlayEffect();
}

void TriggerEntity::AddNetOjbectListen() {
  if (!m_TDTrigger || m_TDTrigger->type() != static_cast<int32_t>(TriggerType::Fog) || !GetNetObject()) return;
  // Each listener has its own flag, so a repeated call does not register it twice and Unhook takes
  // off only what was put on.
  if (!m_PropListening) {
    GetNetObject()->RegisterPropertyChange(
        NetObjectPropChangeCallback::Bind(this, &TriggerEntity::OnPropertyChangeHandler));
    m_PropListening = true;
  }
  if (m_TDTrigger->showType() == static_cast<int32_t>(ShowType::AutoMode) && !m_LoadingListening) {
    GameEventManager::RegisterEvent(E::OnCloseLoading, GameEventCallback::Bind(this, &TriggerEntity::OnCloseLoading));
    m_LoadingListening = true;
  }
}

void TriggerEntity::OnCloseLoading(GameEventTypes, const engine::ValueList&) {
  if (m_TDTrigger && m_TDTrigger->showType() == static_cast<int32_t>(ShowType::AutoMode)) PlayEffect();
}

void TriggerEntity::OnPropertyChangeHandler(NetObject*, const std::string& name, const NetValue&,
                                            const NetValue& newValue) {
  if (name != "Unlock" || !m_TDTrigger) return;
  const int32_t* v = newValue.TryGet<int32_t>();
  // Only a change of Unlock to the int32 value 1 counts. The new value has been checked here, so
  // this skips PlayEffect, which reads the property from the object.
  if (v && *v == 1 && m_TDTrigger->showType() == static_cast<int32_t>(ShowType::AutoMode)) OnPlayEffect();
}

void TriggerEntity::PlayEffect() {
  if (GetNetObject() && PropertyInt(*GetNetObject(), "Unlock") == 1) OnPlayEffect();
}

void TriggerEntity::OnPlayEffect() {
  if (!m_TDTrigger || m_TDTrigger->type() != static_cast<int32_t>(TriggerType::Fog)) return;
  // One sequence per trigger: a second start would freeze the player and report the stage
  // event again.
  if (owner().GetComponent<TriggerFogSequence>()) return;
  // From here on OnTap no longer raises a click for this trigger.
  if (TriggerComp* marker = m_TriggerComp.get()) marker->isPlay = true;
  std::string_view type;
  switch (static_cast<CompleteEffectType>(m_TDTrigger->completeEffect())) {
    case CompleteEffectType::DenseFog: type = "TriggerDenseFog"; break;
    case CompleteEffectType::MoveDenseFog: type = "TriggerMoveDenseFog"; break;
    default: return;
  }
  if (!engine::World::Current().types().Find(type)) {
    entities_log::Warn("[TriggerEntity] no component type " + std::string(type) + "; the fog does not play");
    return;
  }
  auto* fog = dynamic_cast<TriggerFogSequence*>(owner().AddComponentByName(type));
  if (!fog) return;
  fog->id = ID();
  fog->tdTrigger = m_TDTrigger;
  fog->triggerComp = m_TriggerComp;
  fog->PlayBeginEffect();
}

void TriggerEntity::OnTap(const gestures::Gesture& gesture) {
  engine::SceneObject* selection = gesture.selection.get();
  if (!selection) return;
  // A tap on the interface must not also reach the trigger behind it. The test is made only when
  // an event system exists.
  if (engine::EventSystem* es = engine::EventSystem::current(); es && Helper::IsOnGui()) return;
  // The ray may hit the model's collider below the entity's object that carries the marker.
  TriggerComp* selected = nullptr;
  for (engine::Transform* t = &selection->transform(); t && !selected; t = t->parent())
    selected = t->owner().GetComponent<TriggerComp>();
  TriggerComp* own = m_TriggerComp.get();
  if (!selected || !own) return;
  // A click needs a non-zero trigger id, the player inside the box and an unplayed trigger. If id
  // 7 is tapped while the player stands outside, nothing is raised.
  if (selected->triggerId != 0 && m_IsEnterBox && selected->triggerId == own->triggerId && !own->isPlay)
    RaiseClick(this);
}

void TriggerEntity::OnContactBegin(engine::Collider& other) {
  if (other.owner().tag() != kMainPlayerTag) return;
  m_IsEnterBox = true;
  // During loading the click is held back: with isLoadComplete at 1 the entity is queued on the
  // EntityManager, otherwise this entry raises nothing.
  if (!IsLoading()) return RaiseClick(this);
  if (m_TDTrigger && m_TDTrigger->isLoadComplete() == 1) EntityManager::AddDelayBaseEntity(this);
}

void TriggerEntity::OnContactEnd(engine::Collider& other) {
  if (other.owner().tag() == kMainPlayerTag) m_IsEnterBox = false;
}

// Called from both OnRemove and OnDestroyed, so it has to bear a second run: the handle and the
// flags are reset, and that run finds nothing left to take off.
void TriggerEntity::Unhook() {
  if (gestures::TapRecognizer* tap = m_TapRecognizer.get(); tap && m_TapListener) tap->Unsubscribe(m_TapListener);
  m_TapListener = 0;
  if (m_PropListening && GetNetObject())
    GetNetObject()->UnregisterPropertyChange(
        NetObjectPropChangeCallback::Bind(this, &TriggerEntity::OnPropertyChangeHandler));
  if (m_LoadingListening)
    GameEventManager::UnregisterEvent(E::OnCloseLoading, GameEventCallback::Bind(this, &TriggerEntity::OnCloseLoading));
  m_PropListening = m_LoadingListening = false;
}

void TriggerEntity::OnRemove() {
  Unhook();
  BaseEntity::OnRemove();
}

void TriggerEntity::OnDestroyed() {
  Unhook();
  BaseEntity::OnDestroyed();
}

// ---- transfer point ----

void TransferEntity::OnCollider() {
  BaseEntity::OnCollider();
  MakeTrigger(*this, capsuleCollider());
}

void TransferEntity::OnContactBegin(engine::Collider& other) {
  // One click per visit: the flag drops on entry and OnContactEnd raises it again, so repeated
  // contacts while the player stays inside do not start another transfer.
  if (other.owner().tag() != kMainPlayerTag || !m_EnterEvent) return;
  m_EnterEvent = false;
  RaiseClick(this);
}

void TransferEntity::OnContactEnd(engine::Collider& other) {
  if (other.owner().tag() == kMainPlayerTag) m_EnterEvent = true;
}
