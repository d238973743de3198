// The character kinds (player, NPC), the kinds' table bindings and their registration.
#include "core/transform_util.h"
#include "engine/camera.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/type_registry.h"
#include "entity_props.h"
#include "fx/audio.h"
#include "fx/effect_manager.h"
#include "entities/animation_blender.h"
#include "entities/entity_kinds.h"
#include "entities/entity_manager.h"
#include "objects/net_object.h"
#include "objects/server_engine_data_manager.h"
#include "entities_log.h"
#include "tables/td_hero.h"
#include "tables/td_lord.h"

using namespace entity_props;
using E = GameEventTypes;

// Entities are made by type name (EntityManager::CreateEntityFromNetObject asks AddComponentByName
// for it), so a new kind has to be added to this list as well before a server object can be shown
// as one.
void RegisterEntityKinds(engine::TypeRegistry& registry) {
  registry.Add<TriggerComp>();
  registry.Add<TriggerFogSequence>();
  registry.Add<PlayerEntity>();
  registry.Add<NpcEntity>();
  registry.Add<MonsterEntity>();
  registry.Add<ItemEntity>();
  registry.Add<TrapEntity>();
  registry.Add<TriggerEntity>();
  registry.Add<TransferEntity>();
  registry.Add<BuildEntity>();
  registry.Add<BlockEntity>();
  registry.Add<GodStoneEntity>();
  registry.Add<AirWallEntity>();
}

namespace {
// State 2 gives layer 13, state 1 gives 18, and anything else, a null object included, gives 11.
// TrapEntity::OnSetupLayer in the stage kinds repeats these numbers, so change both together.
int32_t LayerByState(NetObject* o) {
  const int64_t state = o ? PropertyInt(*o, "State") : 0;
  return state == 2 ? 13 : state == 1 ? 18 : 11;
}

// A component of the named type on the object, or null (with a warning) when the type is not
// registered: the input and camera layers plug in by name.
engine::Component* AddByName(engine::SceneObject& owner, std::string_view type) {
  // Looked up before the add, so an unregistered type ends as a warning and null. SetMainPlayer
  // then keeps an empty ref and tries again the next time it runs.
  if (!engine::World::Current().types().Find(type)) {
    entities_log::Warn("[PlayerEntity] no component type " + std::string(type) + "; the main player goes without it");
    return nullptr;
  }
  return owner.AddComponentByName(type);
}
}  // namespace

void NpcEntity::OnSetupLayer() { SetLayer(LayerByState(GetNetObject())); }
void BuildEntity::OnSetupLayer() { SetLayer(LayerByState(GetNetObject())); }
void GodStoneEntity::OnSetupLayer() { SetLayer(LayerByState(GetNetObject())); }

// ---- player ----

engine::Routine PlayerEntity::OnSetupAvatar() {
  NetObject* o = GetNetObject();
  if (!o) co_return;
  // Tagged before the model joins the physics: the stage's volumes see the model's collider
  // from its first contact on, and a contact is reported only when it begins.
  if (NetObjectManager::IsMainPlayer(o)) SetTag("MainPlayer");
  // A player object that names no role at all has no looks to show (and no row to miss).
  if (!o->HasProperty("RoleKey") && !o->HasProperty("RoleIcon")) {
    entities_log::Info("[PlayerEntity] " + owner().name() + " names no role: no model");
    co_return;
  }
  std::string modelName;
  const int32_t roleKey = PropertyInt32(*o, "RoleKey");
  const int32_t roleIcon = PropertyInt32(*o, "RoleIcon");
  const bool isSwitch = PropertyBool(*o, "IsSwitch");
  // Equal keys mean the role shows its own looks; different keys mean the icon picks a hero's
  // looks instead. RoleKey 5 with RoleIcon 5 reads role row 5, while RoleKey 5 with RoleIcon 9
  // reads the hero tables at 9 and does not use the 5 further.
  if (roleKey == roleIcon) {
    if (auto role = Pellon::TDRoleTable::GetData(roleKey)) {
      modelName = role->skeleton();
      m_Scale = role->rpgMapScale();
      if (isSwitch) m_SwitchBubbleId = role->GetBubbleId();
      // The music id is stored on the net object rather than on the entity, so code that holds
      // only the object can read it. The hero branch writes the same property.
      o->SetProperty("Music", engine::Value(role->music()));
    }
  } else {
    if (isSwitch)
      if (auto hero = Pellon::TDHeroTable::GetData(roleIcon)) m_SwitchBubbleId = hero->GetBubbleId();
    m_TDHeroPro = Pellon::TDHeroTable::GetTDHeroPro(roleIcon);
    if (m_TDHeroPro) {
      modelName = m_TDHeroPro->modelName();
      m_Scale = m_TDHeroPro->modelScale();
      o->SetProperty("Music", engine::Value(m_TDHeroPro->moveRpgAudioId()));
    }
  }
  // A key without a table row also ends here, since the name is then still empty: the player stays
  // without a model.
  if (modelName.empty()) co_return;
  co_await StartRoutine(LoadAvatarModel("characters/" + modelName, modelName));
  // Scaled only after the load has been waited for, because there is no model to scale before
  // that. A load that produced nothing leaves AvatarModel null, hence the check.
  if (engine::Transform* model = AvatarModel()) model->SetLocalScale({m_Scale, m_Scale, m_Scale});
}

void PlayerEntity::OnSetupLayer() {
  // Only the main player listens to its own net properties; other players get just a layer.
  if (NetObjectManager::IsMainPlayer(GetNetObject())) {
    SetLayer(16);
    SetTag("MainPlayer");
    RegisterNetPropListener();
  } else {
    SetLayer(12);
  }
}

void PlayerEntity::OnSetupMovementMode() {
  // Enabling makes a mode available; SetMovementMode below picks the one the player starts in.
  EnableMovementMode(MovementMode::AStarAuto);
  EnableMovementMode(MovementMode::Run);
  EnableMovementMode(MovementMode::ServerAction);
  SetMovementMode(MovementMode::AStarAuto);
}

void PlayerEntity::OnEffect() {
  BaseEntity::OnEffect();
  // The follower effect hangs on a node of that name under the entity. A model without the node
  // goes without the effect, and the handle is kept so that OnRemove can stop it.
  if (engine::Transform* follower = TransformUtil::Search(transform(), "follower"))
    m_EffectObj = EffectManager::Play(kFollowerEffectId, *follower);
}

void PlayerEntity::OnReady() {
  Tolvane::Audio::AudioManager::SetListenerTransform(AvatarModel());
  BaseEntity::OnReady();
}

void PlayerEntity::OnRemove() {
  if (m_EffectObj) m_EffectObj->StopImmediate();
  m_EffectObj.reset();
  UnhookEvents();
  BaseEntity::OnRemove();
}

void PlayerEntity::OnDestroyed() {
  UnhookEvents();
  BaseEntity::OnDestroyed();
}

void PlayerEntity::UnhookEvents() {
  // Both OnRemove and OnDestroyed come through here, and the flag makes the second pass do
  // nothing. The two bindings have to mirror those registered in SetMainPlayer.
  if (!m_Hooked) return;
  GameEventManager::UnregisterEvent(E::RpgPathfinding, GameEventCallback::Bind(this, &PlayerEntity::OnRpgPathfinding));
  GameEventManager::UnregisterEvent(E::RpgStopMove, GameEventCallback::Bind(this, &PlayerEntity::OnRpgStopMove));
  m_Hooked = false;
}

// Can be called repeatedly: the input, the camera and the event hooks each have their own guard,
// so only what is still missing gets added. EntityManager::WaitForMainPlayer calls it once the
// entity is ready and a main camera exists.
void PlayerEntity::SetMainPlayer() {
  m_MainPlayerSet = true;
  engine::Camera* camera = engine::Camera::Main();
  if (!m_PlayerController) {
    engine::Component* c = AddByName(owner(), "MainPlayerController");
    m_PlayerController = engine::Ref<engine::Component>(c);
    // The component is found by name, so its interface is checked by cast; one that does not
    // implement it stays attached but is not initialized.
    if (auto* in = dynamic_cast<IMainPlayerInput*>(c)) in->Initialize(camera, this);
  }
  if (!m_CameraController) {
    engine::Component* c = AddByName(owner(), "ArpgCameraController");
    m_CameraController = engine::Ref<engine::Component>(c);
    if (auto* cam = dynamic_cast<IFollowCamera*>(c)) cam->Initialize(camera, &transform());
  }
  if (!m_Hooked) {
    GameEventManager::RegisterEvent(E::RpgPathfinding, GameEventCallback::Bind(this, &PlayerEntity::OnRpgPathfinding));
    GameEventManager::RegisterEvent(E::RpgStopMove, GameEventCallback::Bind(this, &PlayerEntity::OnRpgStopMove));
    m_Hooked = true;
  }
}

// Null until SetMainPlayer has attached a controller that implements the interface, and so for
// other players too. Every caller has to check the result.
IMainPlayerInput* PlayerEntity::input() const { return dynamic_cast<IMainPlayerInput*>(m_PlayerController.get()); }

void PlayerEntity::RushTo(engine::Vector3 position) {
  // The mode is switched first, so that the move is started as a rush.
  SetMovementMode(MovementMode::Rush);
  MoveTo(position);
}

void PlayerEntity::CancelSelectEffect() {
  if (IMainPlayerInput* in = input()) in->ShowSelectEffect(false);
}

void PlayerEntity::ActivationCameraController(bool isEnable) {
  // Does nothing on players that have not been through SetMainPlayer, since their ref is empty.
  // ActivationController behaves the same way.
  if (engine::Component* c = m_CameraController.get()) c->SetEnabled(isEnable);
}

void PlayerEntity::ActivationController(bool isEnable) {
  if (engine::Component* c = m_PlayerController.get()) c->SetEnabled(isEnable);
}

// The first argument is the kind of target and the second the target itself: kind 1 carries an
// entity, kind 2 a position with an optional callback for the stop. Other kinds, missing arguments
// and values of the wrong type are ignored.
void PlayerEntity::OnRpgPathfinding(GameEventTypes, const engine::ValueList& args) {
  IMainPlayerInput* in = input();
  if (!in || args.size() < 2) return;
  const int32_t* kind = args[0].TryGet<int32_t>();
  if (!kind) return;
  if (*kind == 1) {
    auto* ref = args[1].TryGet<engine::Ref<engine::EngineObject>>();
    auto* target = ref ? dynamic_cast<BaseEntity*>(ref->get()) : nullptr;
    if (target) in->ClickObjectDown(target);
  } else if (*kind == 2) {
    const engine::Vector3* pos = args[1].TryGet<engine::Vector3>();
    if (!pos) return;
    std::function<void()> onStop;
    if (args.size() > 2)
      if (auto* f = args[2].TryGet<std::function<void()>>()) onStop = *f;
    in->ClickObjectDown(*pos, std::move(onStop));
  }
}

void PlayerEntity::OnRpgStopMove(GameEventTypes, const engine::ValueList& args) {
  IMainPlayerInput* in = input();
  if (!in) return;
  // A first argument of true locks movement before the stop; without arguments, or with false, the
  // player only stops.
  if (!args.empty())
    if (const bool* lock = args[0].TryGet<bool>(); lock && *lock) in->LockMove();
  in->StopMove();
}
