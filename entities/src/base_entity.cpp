/*
 * Builds, updates and tears down one scene entity around a net object. InitEntity binds the object
 * and starts SetupRoutine, which waits for the avatar and then runs the collider, animator and
 * marker steps in a fixed order before the entity is announced. After that OnStep and OnFixedStep
 * drive movement, property and game events adjust the layer, grid graph and binding, and OnRemove
 * ends it all. Later steps read refs that earlier ones filled, so their order matters, and m_Ready
 * and m_Removed gate what may still run.
 */
#include "entities/base_entity.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/const_define.h"
#include "core/helper_parse.h"
#include "core/mvc/facade.h"
#include "engine/console.h"
#include "engine/format.h"
#include "engine/physics.h"
#include "engine/render.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/world.h"
#include "fx/effect_manager.h"
#include "entities/animation_blender.h"
#include "entities/entity_manager.h"
#include "entities/entity_services.h"
#include "objects/net_object.h"
#include "entities/selection_define.h"
#include "entity_props.h"
#include "entities_log.h"
#include "platform_pathing/pathing.h"
#include "resources/load_operation.h"
#include "resources/resource_manager.h"
#include "tables/const_type.h"
#include "tables/td_const_table.h"
#include "tables/td_guide.h"

using engine::Vector3;
using E = GameEventTypes;
using namespace entity_props;

// Null when there are no entity services, which is why the callers here test the result first.
IEntityStages* BaseEntity::stages() {
  EntityServices* services = EntityServices::Get();
  return services ? services->stages() : nullptr;
}

namespace {

constexpr int32_t kFuncTypeRecruit = 1;
constexpr int32_t kFuncTypeUnlock = 2;
constexpr int32_t kFuncTypeAirWall = 10;
constexpr int32_t kActSelf = 1;
constexpr int32_t kActLast = 3;

void ResetLocal(engine::Transform& t) {
  t.SetLocalPosition(Vector3::zero);
  t.SetLocalRotation(engine::Quaternion::identity);
  t.SetLocalScale(Vector3::one);
}

}  // namespace

BaseEntity::~BaseEntity() = default;

// ---- identity and geometry ----

Vector3 BaseEntity::Position() const { return transform().position(); }
engine::Quaternion BaseEntity::Rotation() const { return transform().rotation(); }
Vector3 BaseEntity::Forward() const { return transform().forward(); }

// Heading in radians on the ground plane, measured from +x towards +z: a forward of (0, 0, 1)
// gives atan2(1, 0), about 1.571. SetOrient(float) uses the same convention.
float BaseEntity::Orient() const {
  Vector3 f = Forward();
  return std::atan2(f.z, f.x);
}

// The box wins over the capsule here, while GraphCollider prefers the capsule. The result is kept
// in m_Height, so the last measured height still answers once the colliders are gone.
float BaseEntity::height() {
  if (auto* box = m_BoxCollider.get()) return m_Height = box->size.y;
  if (auto* capsule = m_CapsuleCollider.get()) return m_Height = capsule->height;
  return m_Height;
}

// Null until SetupRoutine has created the avatar object.
engine::Transform* BaseEntity::AvatarRoot() const {
  auto* go = m_AvatarRoot.get();
  return go ? &go->transform() : nullptr;
}

engine::Transform* BaseEntity::AvatarModel() const {
  auto* go = m_AvatarModel.get();
  return go ? &go->transform() : nullptr;
}

engine::CapsuleCollider* BaseEntity::capsuleCollider() const { return m_CapsuleCollider.get(); }
engine::BoxCollider* BaseEntity::boxCollider() const { return m_BoxCollider.get(); }

float BaseEntity::SelectScale() const { return m_EffectObject ? m_EffectObject->ScaleValue : 0; }

MovementMode BaseEntity::CurMovementMode() const {
  return m_MovementController ? m_MovementController->CurrentMode() : MovementMode::Invalid;
}

// Only records the target and which parts of its pose to follow; this call doesn't move the
// avatar.
void BaseEntity::BindAvatarTo(engine::Transform* target, bool bindPosition, bool bindRotation) {
  avatarBindingTarget_ = target;
  avatarBindingPosition_ = bindPosition;
  avatarBindingRotation_ = bindRotation;
}

// A predicate that returns false ends the walk, so a search can stop at its first hit. Refs whose
// renderer is gone are skipped without ending it.
void BaseEntity::ApplyOnRenderers(const std::function<bool(engine::Renderer&)>& predicate) {
  for (auto& r : m_Renderers)
    if (auto* renderer = r.get())
      if (!predicate(*renderer)) return;
}

// Leaves the two binding flags as they were, since BindAvatarTo rewrites both with the next
// target.
void BaseEntity::ResetAvatarBinding() {
  avatarBindingTarget_ = nullptr;
  if (auto* root = AvatarRoot()) {
    root->SetLocalPosition(Vector3::zero);
    root->SetLocalRotation(engine::Quaternion::identity);
  }
}

void BaseEntity::SetAvatarLocalTransform(Vector3 localPosition, engine::Quaternion localRotation) {
  if (auto* root = AvatarRoot()) {
    root->SetLocalPosition(localPosition);
    root->SetLocalRotation(localRotation);
  }
}

// ---- set-up ----

void BaseEntity::InitEntity(NetObjectPtr object) {
  m_NetObject = std::move(object);
  // Without a net object the entity gets no id and SetupRoutine isn't started, so this call
  // doesn't lead to a ready entity.
  if (!m_NetObject) return;
  m_ID = m_NetObject->ID();
  owner().SetName(engine::Format("{0} - {1}", m_NetObject->ConfigID(), m_NetObject->ID()));
  if (stages()) m_BaseStage = stages()->GetBaseStage(*m_NetObject);
  m_StageIndex = m_NetObject->GetProperty<std::string>("StageIndex", std::string());
  StartRoutine(SetupRoutine());
}

// Until the avatar wait is over the entity isn't ready: OnStep returns early and the animator
// setters queue their calls. Once m_Ready is set, the remaining steps run through without
// suspending again.
engine::Routine BaseEntity::SetupRoutine() {
  auto& root = engine::SceneObject::Create("avatar");
  root.transform().SetParent(&transform(), false);
  ResetLocal(root.transform());
  m_AvatarRoot = engine::Ref<engine::SceneObject>(&root);

  co_await StartRoutine(OnSetupAvatar());

  m_Ready = true;
  OnSetType();
  OnSetupLayer();
  // Colliders come before the marker steps, because SelectionMarkerStep sizes the ring from them
  // and GuideMarkerStep places its marker at height().
  OnCollider();
  // Fills m_Animator, through which OnAnimatorDefault plays further down; run the other way round,
  // the default state would be lost.
  AnimatorStep();
  OnSetupMovementMode();
  SelfActStep();
  OnLastFuncAct();
  OnAnimatorDefault();
  SelectionMarkerStep();
  OnEffect();
  GuideMarkerStep();
  OnReady();
  // Animator calls made before readiness run now, once, in order.
  ReplayDeferred();
  // The hooks and replayed calls above can end the entity, and one that is gone must not register
  // handlers or be announced.
  if (!alive() || m_Removed) co_return;

  // With runtime type 1 the entity is built in full and then put to sleep at the end of this
  // routine. The handler has to be registered before that, as OnRpgRuntime is what wakes it.
  if (stages() && stages()->RpgRuntimeType() == 1) {
    GameEventManager::RegisterEvent(E::RpgRuntime, GameEventCallback::Bind(this, &BaseEntity::OnRpgRuntime));
    m_PlotHandler = true;
  }
  entities_log::Info("[BaseEntity] " + owner().name() + " created" +
                    (m_AvatarModel ? " with model " + m_AvatarModel->name() : std::string(" without a model")));
  GameEventManager::RaiseEvent(E::EntityCreated, {engine::Value(this)});
  // Listeners of EntityCreated may remove the entity too, hence a second check. m_SyncHandler and
  // m_PlotHandler note what was registered, so that OnDestroyed takes back just that.
  if (!alive() || m_Removed) co_return;
  GameEventManager::RegisterEvent(E::SyncPlayerDataEndAfter,
                                  GameEventCallback::Bind(this, &BaseEntity::OnSyncPlayerDataEndAfter));
  m_SyncHandler = true;
  // Deactivating ends this routine, so it comes last.
  if (m_PlotHandler) owner().SetActive(false);
}

// The operation goes into loadOps before the wait, so a removal during loading still unloads it.
// If the template or its root is missing, m_AvatarModel stays as it was and set-up continues;
// OnCollider and AnimatorStep return early when there is no model.
engine::Routine BaseEntity::LoadAvatarModel(std::string bundleName, std::string assetName) {
  auto op = Tolvane::ResourceManager::LoadAssetAsync(bundleName, assetName, engine::AssetKind::Template);
  AutoUnloadAsset(op);
  co_await *op;
  auto tmpl = op->GetAsset<engine::TemplateAsset>();
  if (!tmpl || !tmpl->root()) {
    entities_log::Warn("[BaseEntity] " + owner().name() + ": no model " + assetName + " in bundle " + bundleName +
                      "; the entity goes on without one");
    co_return;
  }
  engine::Ref<engine::SceneObject> model = engine::Instantiate(*tmpl->root());
  if (!model) co_return;
  model->SetName(assetName);
  SetAvatar(*model);
}

// With load false, no net object or an empty ModelName there is nothing to load. A ModelName of
// knight loads the asset knight from the bundle characters/knight.
engine::Routine BaseEntity::LoadModelByName(bool load) {
  const std::string name = load && m_NetObject ? PropertyText(*m_NetObject, "ModelName") : std::string();
  if (name.empty()) co_return;
  co_await StartRoutine(LoadAvatarModel("characters/" + name, name));
}

void BaseEntity::SetAvatar(engine::SceneObject& model) {
  m_AvatarModel = engine::Ref<engine::SceneObject>(&model);
  // A model joining a tagged entity carries its tag, as the entity's colliders are the model's.
  if (!owner().CompareTag("Untagged")) model.SetTag(std::string(owner().tag()));
  model.transform().SetParent(AvatarRoot(), false);
  // The pose is reset first because ResetAvatarModelPRS only writes values that are configured.
  // OnRendererChange follows once the model hangs below the avatar root, since that is where it
  // searches.
  ResetLocal(model.transform());
  ResetAvatarModelPRS();
  OnRendererChange();
}

// A zero AvatarRotation or an AvatarScale of 0 counts as not set and leaves the model's present
// value alone, so calling this again can't turn a rotated model back to zero.
void BaseEntity::ResetAvatarModelPRS() {
  engine::Transform* model = AvatarModel();
  if (!model || !m_NetObject) return;
  Vector3 rotation = Helper::String2Vector3(PropertyText(*m_NetObject, "AvatarRotation"));
  if (rotation != Vector3::zero) model->SetLocalEulerAngles(rotation);
  const float s = PropertyFloat(*m_NetObject, "AvatarScale");
  if (s == 0) return;
  // An air wall is stretched along x only: a scale of 3 gives (3, 1, 1), where any other type gets
  // (3, 3, 3).
  if (PropertyInt(*m_NetObject, "RpgFuncType") == kFuncTypeAirWall) model->SetLocalScale({s, 1, 1});
  else model->SetLocalScale({s, s, s});
}

// Rebuilds the list from scratch and has to run again when the tree below the avatar root changes.
// SetLayer and the visibility test in OnStep see only the renderers listed here.
void BaseEntity::OnRendererChange() {
  m_Renderers.clear();
  if (auto* root = m_AvatarRoot.get())
    for (engine::Renderer* r : root->GetComponentsBelow<engine::Renderer>())
      m_Renderers.emplace_back(r);
}

void BaseEntity::SetLayer(int32_t layer) {
  owner().SetLayer(layer);
  for (auto& r : m_Renderers)
    if (auto* renderer = r.get()) renderer->owner().SetLayer(layer);
}

void BaseEntity::SetTag(const std::string& tag) {
  owner().SetTag(tag);
  if (auto* root = m_AvatarRoot.get()) root->SetTag(tag);
  if (auto* model = m_AvatarModel.get()) model->SetTag(tag);
}

// Holds the operation until OnRemove or OnDestroyed unloads it; null is ignored.
void BaseEntity::AutoUnloadAsset(std::shared_ptr<Tolvane::LoadOperation> op) {
  if (op) loadOps.push_back(std::move(op));
}

// Copies the model's colliders, scaled, onto the entity's own object. A collider that already
// exists is kept, so a second call adds no duplicate.
void BaseEntity::OnCollider() {
  engine::SceneObject* model = m_AvatarModel.get();
  if (!model || !m_NetObject) return;
  m_SizeScale = PropertyFloat(*m_NetObject, "AvatarScale");
  // An absent or unreadable scale would build colliders of size 0 that nothing can pick; it
  // counts as no scaling, as it does for the model.
  if (m_SizeScale == 0) m_SizeScale = 1;
  const bool ratio = PropertyBool(*m_NetObject, "IsNotEqualRatioScale");
  auto* modelCapsule = model->GetComponent<engine::CapsuleCollider>();
  if (modelCapsule && !m_CapsuleCollider) {
    auto& c = owner().AddComponent<engine::CapsuleCollider>();
    c.center = modelCapsule->center * m_SizeScale;
    c.radius = modelCapsule->radius * m_SizeScale;
    c.height = modelCapsule->height * m_SizeScale;
    c.direction = modelCapsule->direction;
    m_CapsuleCollider = engine::Ref<engine::CapsuleCollider>(&c);
    m_ColliderScale = c.radius;
  }
  auto* modelBox = model->GetComponent<engine::BoxCollider>();
  if (modelBox && !m_BoxCollider) {
    auto& b = owner().AddComponent<engine::BoxCollider>();
    b.center = modelBox->center * m_SizeScale;
    // With IsNotEqualRatioScale only x is scaled: a box of (2, 1, 4) at scale 3 becomes (6, 1, 4)
    // instead of (6, 3, 12).
    b.size = ratio && m_SizeScale != 1 ? Vector3(modelBox->size.x * m_SizeScale, modelBox->size.y, modelBox->size.z)
                                       : modelBox->size * m_SizeScale;
    m_BoxCollider = engine::Ref<engine::BoxCollider>(&b);
    // Half the wider horizontal side, so a size of (6, 3, 12) gives 6. For a model with both
    // colliders this replaces the capsule radius stored above.
    m_ColliderScale = std::max(b.size.x * 0.5f, b.size.z * 0.5f);
  }
  AddGraphs();
}

// The box counts only when there is no capsule. With neither the result is null, and AddGraphs and
// RemoveGraphs do nothing.
engine::Collider* BaseEntity::GraphCollider() const {
  if (engine::Collider* c = m_CapsuleCollider.get()) return c;
  return m_BoxCollider.get();
}

// Has the active grid graph update the area the collider covers. It's repeated when State changes
// and when a sleeping entity wakes.
void BaseEntity::AddGraphs() {
  engine::Collider* c = GraphCollider();
  if (!c) return;
  if (pathing::GridGraph* graph = pathing::GridGraph::Active()) graph->UpdateGraphs(c->bounds());
}

void BaseEntity::RemoveGraphs() {
  engine::Collider* c = GraphCollider();
  if (!c) return;
  // The bounds are copied because the collider can't be asked once it is destroyed. It's destroyed
  // before the update so that the graph no longer finds it in that area.
  const engine::Bounds bounds = c->bounds();
  engine::DestroyNow(*c);
  if (pathing::GridGraph* graph = pathing::GridGraph::Active()) graph->UpdateGraphs(bounds);
}

// OnRpgRuntime runs this again on waking, so the animator is looked up afresh and the configured
// state restarted. A model without an animator leaves m_Animator empty, and the animator setters
// then drop their calls once the entity is ready.
void BaseEntity::AnimatorStep() {
  engine::SceneObject* model = m_AvatarModel.get();
  if (!model) return;
  engine::Animator* a = model->GetComponent<engine::Animator>();
  m_Animator = engine::Ref<engine::Animator>(a);
  if (!a) return;
  a->applyRootMotion = false;
  std::string state = m_NetObject ? PropertyText(*m_NetObject, "Animator") : std::string();
  if (state.empty()) return;
  PlayAction(state);
  if (auto* group = model->GetComponent<AnimatorAirWall>()) group->Play(state);
}

// Hangs an instance of the SelfActObj template below the entity, carrying the stage's act data and
// a ref back to the entity. If the flag, stage, act data or template is missing, the step ends
// quietly and set-up goes on.
void BaseEntity::SelfActStep() {
  if (!m_NetObject || !PropertyBool(*m_NetObject, "IsSelfFuncAct") || !m_BaseStage) return;
  const StageActFuncData* act = m_BaseStage->GetStageActFuncData(kActSelf);
  if (!act) return;
  auto tmpl = engine::World::Current().resources().Load<engine::TemplateAsset>("target/SelfActObj", engine::AssetKind::Template);
  if (!tmpl || !tmpl->root()) return;
  engine::Ref<engine::SceneObject> obj = engine::Instantiate(*tmpl->root());
  if (!obj) return;
  obj->SetName("selfObj");
  auto& comp = obj->AddComponent<SelfFuncAct>();
  comp.stageActfuncData = *act;
  comp.baseEntity = engine::Ref<engine::Component>(this);
  obj->transform().SetParent(&transform(), false);
  ResetLocal(obj->transform());
}

void BaseEntity::OnLastFuncAct() {
  if (!m_NetObject) return;
  const bool heldBack = EntityManager::IsExitsDelayNetObject(m_NetObject.get());
  // An entity on the delay list sends nothing while the stage is still loading.
  if (stages() && stages()->IsLoading() && heldBack) return;
  if (!PropertyBool(*m_NetObject, "IsLastFuncAct")) return;
  const int64_t state = PropertyInt(*m_NetObject, "State");
  // Ordinary entities need State 1 or 2. One on the delay list passes with any State, so State 0
  // sends the act for it but not for the others.
  if (state != 1 && state != 2 && !heldBack) return;
  if (!m_BaseStage) return;
  const StageActFuncData* act = m_BaseStage->GetStageActFuncData(kActLast);
  if (!act) return;
  auto body = std::make_shared<FuncActDataVO>(FuncActDataVO{*act, engine::Ref<engine::Component>(this)});
  entities_log::Info("[BaseEntity] last act of entity " + std::to_string(m_ID) + " due");
  Mevric::Patterns::Facade::BroadcastNotification("RpgSelfFuncActEvent", engine::Value::Payload(body));
}

void BaseEntity::OnAnimatorDefault() {
  if (!m_NetObject) return;
  std::string state = PropertyText(*m_NetObject, "AnimatorDefault");
  if (!state.empty()) PlayAction(state);
}

void BaseEntity::SelectionMarkerStep() {
  if (!m_NetObject) return;
  if (PropertyInt(*m_NetObject, "RpgFuncType") == kFuncTypeAirWall || PropertyText(*m_NetObject, "ModelName").empty())
    return;
  SelectionDefine::Scale& scale = EntityServices::Ensure().selection;
  // The limits are shared through the entity services, and a zoomFactor above 0 marks them as
  // already read. A text of 1.5;0.8,3 gives zoomFactor 1.5, scaleMin 0.8 and scaleMax 3. A text
  // that doesn't split into two parts changes nothing, and the next entity tries again.
  if (scale.zoomFactor <= 0) {
    std::string text = Pellon::TDConstTable::QueryString(Pellon::ConstType::RpgSelectScale, "");
    auto parts = Helper::StringSplit(text, ';');
    if (parts.size() == 2) {
      scale.zoomFactor = ParseFloat(parts[0]);
      auto limits = Helper::StringSplit(parts[1], ',');
      if (limits.size() == 2) {
        scale.scaleMin = ParseFloat(limits[0]);
        scale.scaleMax = ParseFloat(limits[1]);
      }
    }
  }
  if (!m_NetObject->HasProperty("Selection")) return;
  const auto kind = static_cast<SelectionDefine::SelectionEnum>(PropertyInt(*m_NetObject, "Selection"));
  const int32_t id = SelectionDefine::GetSelectionEffectId(kind);
  if (id == 0) return;
  m_EffectObject = EffectManager::Play(id, transform());
  if (!m_EffectObject) return;
  entities_log::Info("[BaseEntity] " + owner().name() + " selection ring: effect " + std::to_string(id) + " from " +
                     m_EffectObject->AssetBundlePath());
  // The entity's colliders already include AvatarScale, so the ring grows with the model without a
  // further factor.
  if (auto* c = m_CapsuleCollider.get()) m_EffectObject->SetScale(SelectionDefine::GetSelectionScale(c->radius));
  else if (auto* b = m_BoxCollider.get())
    m_EffectObject->SetScale(SelectionDefine::GetSelectionScale(std::max(b->size.x, b->size.z)));
}

void BaseEntity::GuideMarkerStep() {
  EntityManager* manager = EntityManager::Instance();
  // A guide id of 0 means there is no target; without this test an entity whose NpcId is 0 would
  // be marked.
  if (!manager || !manager->tdGuideData || manager->tdGuideData->npcId() == 0 || !m_NetObject) return;
  if (PropertyInt(*m_NetObject, "NpcId") == manager->tdGuideData->npcId()) PlayGuideEffect();
}

void BaseEntity::PlayGuideEffect() {
  // A marker that is already there is kept, so repeated calls don't start a second one. Unlike the
  // selection ring it's given a position, one height above the entity's origin, and not a
  // transform.
  if (m_GuidSeleEffeObj) return;
  m_GuidSeleEffeObj = EffectManager::Play(kGuideEffectId, Position() + Vector3(0, height(), 0));
  if (m_GuidSeleEffeObj)
    entities_log::Info("[BaseEntity] " + owner().name() + " guide marker: effect " + std::to_string(kGuideEffectId) +
                       " from " + m_GuidSeleEffeObj->AssetBundlePath());
}

void BaseEntity::CancelGuideSelectEffect() {
  if (m_GuidSeleEffeObj) m_GuidSeleEffeObj->StopImmediate();
  m_GuidSeleEffeObj.reset();
}

// Switches the ring's model on or off without ending the effect, so it can be shown again later.
void BaseEntity::SetSelectEffect(bool show) {
  if (!m_EffectObject) return;
  engine::SceneObject* model = m_EffectObject->Model.get();
  if (model && model->active() != show) model->SetActive(show);
}

// ---- per frame ----

void BaseEntity::OnStep() {
  if (!m_Ready) return;
  if (m_MovementController) m_MovementController->Update();
  // Movement is updated even for an entity out of view. It can also end the entity, and nothing
  // below may run after that.
  if (!alive() || m_Removed) return;
  // While the delay counts down neither the visibility test nor OnUpdate runs. An entity found out
  // of view still updates once and then waits INVISIBLE_UPDATE_DELAY_TIME, so one that comes into
  // view can lag by up to that long.
  if (invisibleUpdateDelay > 0) {
    invisibleUpdateDelay -= engine::World::Current().time().frameTime();
    return;
  }
  // One visible renderer is enough and ends the search. An entity with no renderers counts as out
  // of view.
  bool visible = false;
  ApplyOnRenderers([&](engine::Renderer& r) {
    visible = r.isVisible;
    return !visible;
  });
  if (!visible) invisibleUpdateDelay = INVISIBLE_UPDATE_DELAY_TIME;
  ++m_UpdateCount;
  OnUpdate();
}

void BaseEntity::OnFixedStep() {
  if (m_Ready && m_MovementController) m_MovementController->FixedUpdate();
}

// ---- property changes and handlers ----

void BaseEntity::RegisterNetPropListener() {
  if (!m_NetObject) {
    engine::Console::Current().Write(engine::Channel::Error, "base entity listener net event error, netObject not find.");
    return;
  }
  // m_Listening keeps a second call from adding the callback twice and tells UnregisterListener
  // whether there is one to take back.
  if (m_Listening) return;
  m_NetObject->RegisterPropertyChange(NetObjectPropChangeCallback::Bind(this, &BaseEntity::OnPropertyChange));
  m_Listening = true;
}

// Has to run before m_NetObject is replaced, because the callback is registered on the object held
// at that time. OnSyncPlayerDataEndAfter and DisConnectHandle keep to this order.
void BaseEntity::UnregisterListener() {
  if (!m_NetObject || !m_Listening) return;
  m_NetObject->UnregisterPropertyChange(NetObjectPropChangeCallback::Bind(this, &BaseEntity::OnPropertyChange));
  m_Listening = false;
}

void BaseEntity::OnPropertyChange(NetObject* object, const std::string& name, const NetValue&, const NetValue&) {
  if (!object) return;
  if (name == "State") {
    OnSetupLayer();
    AddGraphs();
    GameEventManager::RaiseEvent(E::OnEntityStateChange, {engine::Value(static_cast<int32_t>(PropertyInt(*object, "NpcId")))});
  } else if (name == "RoleIcon" && NetObjectManager::IsMainPlayer(object)) {
    object->SetProperty("IsSwitch", engine::Value(true));
    // The switch takes over this entity's local position and heading. It's held back while set-up
    // hasn't created the avatar root, but IsSwitch is set either way.
    if (AvatarRoot()) EntityManager::SwitchMainPlayerEntity(transform().localPosition(), Orient());
  }
}

void BaseEntity::OnSyncPlayerDataEndAfter(GameEventTypes, const engine::ValueList&) {
  if (!m_StageIndex.empty()) return;  // stage objects are rebound by the stage view mirroring
  NetObjectPtr player = NetObjectManager::GetSceneObject(NetObjectManager::MainPlayerID());
  if (!player) return;
  UnregisterListener();
  m_NetObject = player;
  if (NetObjectManager::IsMainPlayer(player.get())) RegisterNetPropListener();
}

// Wakes an entity that SetupRoutine put to sleep. Runtime type 1 keeps it asleep, and arguments of
// another count or type are ignored.
void BaseEntity::OnRpgRuntime(GameEventTypes, const engine::ValueList& args) {
  if (args.size() != 1) return;
  const int32_t* type = args[0].TryGet<int32_t>();
  if (!type || *type == 1) return;
  engine::Transform* root = AvatarRoot();
  if (!root || root->owner().activeInTree()) return;
  owner().SetActive(true);
  AnimatorStep();
  AddGraphs();
  // The entity wakes once, so the handler removes itself. Clearing m_PlotHandler keeps OnDestroyed
  // from unregistering it again.
  GameEventManager::UnregisterEvent(E::RpgRuntime, GameEventCallback::Bind(this, &BaseEntity::OnRpgRuntime));
  m_PlotHandler = false;
}

// Swaps the net object for the one named by StageNpcObj. That id and the view id are both read
// from the old object before it's let go.
void BaseEntity::DisConnectHandle() {
  if (!m_NetObject) return;
  const int64_t stageId = PropertyInt(*m_NetObject, "StageNpcObj");
  UnregisterListener();
  m_NetObject = NetObjectManager::GetNetObject(m_NetObject->ViewId(), stageId);
}

// ---- removal ----

void BaseEntity::Remove() { OnRemove(); }

// Waits frame by frame until set-up is done, where Remove acts at once. The entity is passed as a
// parameter and not captured: captures live in the lambda object, which is gone after this
// statement while the routine still runs.
void BaseEntity::RemoveAll() {
  StartRoutine([](BaseEntity* self) -> engine::Routine {
    while (!self->Ready()) co_await engine::NextFrame{};
    self->OnRemove();
  }(this));
}

void BaseEntity::OnRemove() {
  if (m_Removed) return;
  // Set before any event goes out, so a listener that calls Remove again returns at the check
  // above, and SetupRoutine and OnStep stop at theirs.
  m_Removed = true;
  if (m_NetObject)
    GameEventManager::RaiseEvent(E::OnEntityStateChange,
                                 {engine::Value(static_cast<int32_t>(PropertyInt(*m_NetObject, "NpcId")))});
  // Needs the collider's bounds, so it has to come before the scene object is destroyed below.
  RemoveGraphs();
  CancelGuideSelectEffect();
  if (m_EffectObject) m_EffectObject->StopImmediate();
  m_EffectObject.reset();
  if (m_NetObject && PropertyBool(*m_NetObject, "IsDie")) {
    // An unreadable death text plays nothing; the teardown always finishes.
    auto parts = Helper::StringSplit(PropertyText(*m_NetObject, "RpgDie"), ',');
    int32_t kind = 0, effectId = 0;
    // RpgDie holds a kind and an effect id: 2,3001 plays effect 3001 at the entity's local
    // position, while 1,3001 or a text with one or three parts plays nothing. The unlock and
    // recruit music sits inside this branch and so depends on the death effect.
    if (parts.size() == 2 && ParseInt(parts[0], &kind) && kind == 2 && ParseInt(parts[1], &effectId)) {
      EffectManager::Play(effectId, transform().localPosition());
      const int64_t funcType = PropertyInt(*m_NetObject, "RpgFuncType");
      if (funcType == kFuncTypeUnlock)
        GameEventManager::RaiseEvent(E::PlayMusic, {engine::Value(static_cast<int32_t>(ConstDefine::PlayMusicType::RpgUnLock))});
      else if (funcType == kFuncTypeRecruit)
        GameEventManager::RaiseEvent(E::PlayMusic, {engine::Value(static_cast<int32_t>(ConstDefine::PlayMusicType::RpgRecruit))});
    }
  }
  if (m_MovementController) {
    m_MovementController->SetMode(MovementMode::Invalid);
    m_MovementController->DisableNavmeshAgent();
  }
  // OnDestroyed repeats this clean-up. The clips, loadOps and listener are each left empty or
  // flagged off here, so a second pass finds nothing to release twice.
  UnloadAllSkillClips();
  for (auto& op : loadOps) op->Unload();
  loadOps.clear();
  UnregisterListener();
  // Comes last because it can end this entity; no member may be touched after it.
  if (alive() && owner().alive()) engine::DestroyNow(owner());
}

void BaseEntity::OnDestroyed() {
  // Whatever ended the scene object, nothing may call back into this entity afterwards.
  UnloadAllSkillClips();
  for (auto& op : loadOps) op->Unload();
  loadOps.clear();
  UnregisterListener();
  // OnRemove leaves the event handlers to this method, so they're also taken back when the scene
  // object ends without a call to Remove.
  if (m_SyncHandler)
    GameEventManager::UnregisterEvent(E::SyncPlayerDataEndAfter,
                                      GameEventCallback::Bind(this, &BaseEntity::OnSyncPlayerDataEndAfter));
  if (m_PlotHandler) GameEventManager::UnregisterEvent(E::RpgRuntime, GameEventCallback::Bind(this, &BaseEntity::OnRpgRuntime));
  m_SyncHandler = m_PlotHandler = false;
  // The queued calls hold a pointer to this entity and must not outlive it.
  m_DelayedAnimatorOps.clear();
}

// ---- movement ----

void BaseEntity::SetPosition(Vector3 position) {
  if (m_MovementController) m_MovementController->SetPosition(position);
  else transform().SetPosition(position);
}

// Turns about the vertical axis only. The y part is dropped, and a direction such as (0, 5, 0) is
// ignored because no heading is left to look along. Without a controller the turn happens at once,
// whatever immediate says.
void BaseEntity::SetOrient(Vector3 direction, bool immediate) {
  direction.y = 0;
  if (direction.x == 0 && direction.z == 0) return;
  engine::Quaternion to = engine::Quaternion::LookRotation(direction, Vector3::up);
  if (!m_MovementController) transform().SetRotation(to);
  else if (immediate) m_MovementController->RotateImmediately(to);
  else m_MovementController->Rotate(to, RotateSpeed());
}

// Takes radians as Orient() returns them: 0 faces +x and pi / 2 faces +z.
void BaseEntity::SetOrient(float angle, bool immediate) {
  SetOrient(Vector3{std::cos(angle), 0, std::sin(angle)}, immediate);
}

// Writes the local rotation about y directly, past any movement controller. The value isn't a
// heading from +x as in the overload above.
void BaseEntity::SetOrient(const BaseStage* stage) {
  if (stage) transform().SetLocalEulerAngles({0, static_cast<float>(stage->orientation), 0});
}

void BaseEntity::SetMovementMode(MovementMode mode) {
  if (m_MovementController) m_MovementController->SetMode(mode);
}

// The controller is created on first use, here or in DisableMovementMode. Until then
// SetMovementMode, MoveTo and StopMove do nothing.
void BaseEntity::EnableMovementMode(MovementMode mode) {
  if (!m_MovementController) m_MovementController = std::make_unique<EntityMovementController>(*this);
  m_MovementController->EnableMode(mode);
}

void BaseEntity::DisableMovementMode(MovementMode mode) {
  if (!m_MovementController) m_MovementController = std::make_unique<EntityMovementController>(*this);
  m_MovementController->DisableMode(mode);
}

void BaseEntity::DisableNavmeshAgent() {
  if (m_MovementController) m_MovementController->DisableNavmeshAgent();
}

void BaseEntity::SetNavmeshAgentNoWalk() {
  if (m_MovementController) m_MovementController->SetNavmeshAgentNoWalk();
}

void BaseEntity::HookCanInputMove(std::function<bool(BaseEntity&)> predicate) {
  if (canInputMoveHookFuncs.empty()) canInputMoveHookFuncs.reserve(5);
  canInputMoveHookFuncs.push_back(std::move(predicate));
}

// The first hook to return false forbids moving, and empty hooks are skipped. Without a net object
// the hooks alone decide; otherwise CantMove and Dead must be 0 and PauseAction below 1.
bool BaseEntity::CanInputMove() {
  for (auto& hook : canInputMoveHookFuncs)
    if (hook && !hook(*this)) return false;
  if (!m_NetObject) return true;
  return PropertyInt(*m_NetObject, "CantMove") == 0 && PropertyInt(*m_NetObject, "Dead") == 0 &&
         PropertyInt(*m_NetObject, "PauseAction") < 1;
}

void BaseEntity::MoveTo(Vector3 dest) {
  if (CanInputMove() && m_MovementController) m_MovementController->MoveTo(dest);
}

// If moving isn't allowed or there is no controller, onStop is dropped without being called, so a
// caller can't rely on it to continue.
void BaseEntity::MoveTo(Vector3 dest, std::function<void()> onStop) {
  if (CanInputMove() && m_MovementController) m_MovementController->MoveTo(dest, std::move(onStop));
}

void BaseEntity::MoveTo(BaseEntity* target) {
  if (CanInputMove() && m_MovementController) m_MovementController->MoveTo(target);
}

// Doesn't ask CanInputMove, so an entity that may not start moving can still be halted.
void BaseEntity::StopMove() {
  if (m_MovementController) m_MovementController->StopMove();
}
