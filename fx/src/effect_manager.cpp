/*
 * Plays visual effects by id and steps them each frame. Play admits an EffectObject through
 * FetchEffectObject, which takes one from the pool or creates one, and Step then drives it through
 * loading, Playing and Expired until ProcessExpired puts it back in the pool. The manager keeps a
 * list of active objects, a per-id chain over it and a contiguous copy for the walk, and these
 * must change together. While a walk runs, new plays wait in pending and a full clear is deferred.
 * Two budgets are shared: the count of effects whose priority is not 2, and the number of
 * registered particle systems.
 */
#include "fx/effect_manager.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "core/logger.h"
#include "core/transform_util.h"
#include "engine/format.h"
#include "engine/particles.h"
#include "engine/resources.h"
#include "engine/transform.h"
#include "engine/world.h"
#include "resources/load_operation.h"
#include "resources/resource_manager.h"
#include "tables/gen/buff.h"

using engine::Quaternion;
using engine::Vector3;
using Tolvane::Logger;

namespace {

std::string Lower(std::string s) {
  // std::tolower is undefined for negative values, which a plain char can hold for bytes above
  // 127, hence the cast to unsigned char first.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

EffectManager* Manager() { return EffectManager::Live(); }

// The if constexpr drops the whole call, with the strings it would build, when debug logging is
// disabled at compile time.
void LogState(const EffectObject& e, const char* state) {
  if constexpr (Logger::kDebugEnabled)
    Logger::LogDebugFormat("[EffectManager] effect {0} {1}", {engine::Value(e.EffectID), engine::Value(std::string(state))});
}

}  // namespace

// ---- target ----

void EffectObject::EffectTarget::Clear() { *this = EffectTarget{}; }

// Falls back to the root when bindPosId is 0, the row is missing, its bone name is empty or the
// search finds nothing, so bpTrans is set on each path. The position and rotation stored here are
// a snapshot; the Transform methods read the live bone while it exists.
void EffectObject::EffectTarget::SetTransform(engine::Transform& r, int32_t bindPosId) {
  hasTransform = true;
  root = &r;
  engine::Transform* bone = nullptr;
  if (bindPosId != 0) {
    if (auto row = Pellon::TDBindPosTable::GetData(bindPosId); row && !row->boneName().empty())
      bone = TransformUtil::Search(r, row->boneName());
  }
  if (!bone) bone = &r;
  bpTrans = bone;
  position = bone->position();
  rotation = bone->rotation();
}

// Clear comes first so that no bone from an earlier use stays in charge: with hasTransform false,
// the fixed position and rotation answer every query.
void EffectObject::EffectTarget::SetPosition(Vector3 p, Quaternion q) {
  Clear();
  position = p;
  rotation = q;
}

// A fixed position is valid without condition, while a tracked target becomes invalid once its
// bone no longer exists.
bool EffectObject::EffectTarget::IsValid() const { return !hasTransform || static_cast<bool>(bpTrans); }

// Without a live bone the point is only shifted by the stored position; the stored rotation is not
// applied to it.
Vector3 EffectObject::EffectTarget::TransformPoint(Vector3 point) const {
  if (hasTransform && bpTrans) return bpTrans->PointToWorld(point);
  return position + point;
}

Quaternion EffectObject::EffectTarget::TransformRotation(Quaternion localRotation) const {
  return (hasTransform && bpTrans ? bpTrans->rotation() : rotation) * localRotation;
}

// Scales per axis by the bone's world scale: s = (1, 2, 1) under a bone of (2, 2, 3) gives (2, 4,
// 3). A fixed target leaves s as it is.
Vector3 EffectObject::EffectTarget::TransformScale(Vector3 s) const {
  if (!hasTransform || !bpTrans) return s;
  Vector3 w = bpTrans->lossyScale();
  return {s.x * w.x, s.y * w.y, s.z * w.z};
}

// ---- effect object ----

bool EffectObject::IsLoop() const { return m_Config && m_Config->lifetime() <= 0; }

// Priority 2 means outside both budgets: such an effect is neither counted against EFFECT_PLAY_MAX
// nor are its particle systems registered.
int32_t EffectObject::Priority() const { return m_Config ? m_Config->priority() : 0; }

// Guards the public calls of a handle whose contents TakeOver has moved to a newer object. Without
// it, a caller still holding an old handle could stop or destroy the effect that now uses the same
// holder.
bool EffectObject::CheckStale(const char* call) const {
  if (!m_Stale) return false;
  if constexpr (Logger::kDebugEnabled)
    Logger::LogDebugFormat("[EffectManager] {0} on a stale handle of effect {1} ignored",
                           {engine::Value(std::string(call)), engine::Value(EffectID)});
  return true;
}

// The row must not be null, because the id, asset name and duration are all read from it. Only an
// empty, inactive holder is made here; the model comes later from CheckLoading, once Update runs.
void EffectObject::Create(std::shared_ptr<const Pellon::TDEffect> row, engine::Transform* root) {
  ScaleValue = 1;
  m_Config = std::move(row);
  EffectID = m_Config->id();
  auto& holder = engine::SceneObject::Create(std::to_string(EffectID));
  holder.SetActive(false);
  holder.transform().SetParent(root, true);
  sceneObject = &holder;
  m_AssetName = Lower(std::string(m_Config->assetName()));
  EffectManager* mgr = Manager();
  // The bundle path is a pattern whose {0} is replaced by the lower-case asset name; without a
  // live manager the name "spark" gives "effect/spark".
  m_AssetBundlePath = engine::Format(mgr ? std::string_view(mgr->effectBundlePath) : "effect/{0}", m_AssetName);
  m_Duration = m_Config->lifetime();
}

// Moves a pooled effect into a fresh object, so that reuse never revives handles given out for the
// earlier play. The load callback and list links are not carried over: StartInternal sets the
// former and Link the latter.
void EffectObject::TakeOver(EffectObject& old) {
  EffectID = old.EffectID;
  sceneObject = old.sceneObject;
  Model = old.Model;
  ScaleValue = old.ScaleValue;
  m_Config = old.m_Config;
  m_Duration = old.m_Duration;
  m_AsyncLoadOp = std::move(old.m_AsyncLoadOp);
  m_AssetBundlePath = old.m_AssetBundlePath;
  m_AssetName = old.m_AssetName;
  m_ParticleSystems = std::move(old.m_ParticleSystems);
  m_FirstSystem = old.m_FirstSystem;
  m_ParticleRefs = std::move(old.m_ParticleRefs);
  m_StateElapsed = old.m_StateElapsed;
  m_IsCache = old.m_IsCache;
  m_Target = old.m_Target;
  m_Bound = old.m_Bound;
  m_State = old.m_State;
  m_Generation = old.m_Generation + 1;
  // The earlier caller's handle keeps its id and generation but nothing it could move.
  old.sceneObject = {};
  old.Model = {};
  old.m_ParticleSystems.clear();
  old.m_FirstSystem = nullptr;
  old.m_Stale = true;
}

// Clearing m_IsCache matters for an effect whose model is still to come: InstantiateModel stops a
// cached one as soon as its model exists.
void EffectObject::Start(Vector3 position, Quaternion rotation, EffectLoadCallback onLoad) {
  if (CheckStale("Start")) return;
  m_IsCache = false;
  m_Target.SetPosition(position, rotation);
  m_Bound = false;
  if (auto* go = sceneObject.get()) go->transform().SetPosition(position);
  StartInternal(std::move(onLoad));
}

// Only the bone is recorded here. The holder moves under it in Show, when the model is ready and
// the effect begins to play.
void EffectObject::Start(engine::Transform& target, EffectLoadCallback onLoad) {
  if (CheckStale("Start")) return;
  m_IsCache = false;
  m_Target.Clear();
  m_Target.SetTransform(target, m_Config ? m_Config->bindPosId() : 0);
  m_Bound = true;
  StartInternal(std::move(onLoad));
}

// Rewinds the object to Initial, from which Update starts it again once a model exists. A playing
// effect goes through Hide, so its particle systems leave the budget and Show can register them
// anew; a freshly created one is Initial already and needs no rewind.
void EffectObject::StartInternal(EffectLoadCallback onLoad) {
  m_OnLoadCallback = std::move(onLoad);
  m_HasOnLoad = static_cast<bool>(m_OnLoadCallback);
  if (m_State != EffectStates::Initial) {
    const bool expired = m_State == EffectStates::Expired;
    m_StateElapsed = 0;
    m_State = EffectStates::Initial;
    // An expired object (a pooled one) left the budget at its stop: only its holder's flag is
    // asked again.
    if (!expired) Hide();
    else if (auto* go = sceneObject.get()) go->SetActive(false);
  }
}

// Zero or less removes the time limit, because Update compares the elapsed time only when
// m_Duration is positive. IsLoop reads the config row instead, so this call does not change which
// effects RemoveALowPriorityEffect may pick.
EffectObject& EffectObject::SetDuration(float seconds) {
  m_Duration = seconds;
  return *this;
}

void EffectObject::SetPos(Vector3 position) {
  if (CheckStale("SetPos")) return;
  if (auto* go = sceneObject.get()) go->transform().SetLocalPosition(position);
}

void EffectObject::SetAngle(float angle) {
  if (CheckStale("SetAngle")) return;
  if (auto* go = sceneObject.get()) go->transform().SetLocalEulerAngles({0, angle, 0});
}

// May be called before the model is loaded: ScaleValue is kept and InstantiateModel applies it to
// the new copy.
void EffectObject::SetScale(float scale) {
  if (CheckStale("SetScale")) return;
  ScaleValue = scale;
  if (auto* m = Model.get()) m->transform().SetLocalScale({scale, scale, scale});
}

// Loading time does not count towards the duration, since the method returns before adding dt
// while there is no Model. With m_Duration 2 and dt 0.5, the first update with a model enters
// Playing and resets the elapsed time to 0, and the fourth one after that reaches 2.0 and stops
// the effect.
void EffectObject::Update(float dt) {
  if (!sceneObject) {
    // Destroyed while linked (a clear of this id from a callback): the walk drops it.
    m_State = EffectStates::Expired;
    return;
  }
  if (!Model) {
    CheckLoading();
    return;
  }
  if (m_HasOnLoad) {
    // The callback and its flag are cleared before the call, so a Start made from inside it can
    // store a new callback that is not wiped afterwards.
    auto cb = std::move(m_OnLoadCallback);
    m_OnLoadCallback = {};
    m_HasOnLoad = false;
    cb(this);
  }
  m_StateElapsed += dt;
  if (m_State == EffectStates::Initial) MoveToNextState();
  else if (m_State == EffectStates::Playing && m_Duration > 0 && m_StateElapsed >= m_Duration) MoveToNextState();
  // Checked last, so a bound effect that has just been shown is also stopped in this update if its
  // bone no longer exists.
  if (m_Bound && !m_Target.bpTrans) Stop();  // the bone is gone
}

// Gets a model in one of two ways: by copying that of the first active effect with the same id, or
// by loading the asset. It runs once per update until a model exists or the effect expires.
void EffectObject::CheckLoading() {
  if (!m_AsyncLoadOp) {
    EffectManager* mgr = Manager();
    EffectObject* first = mgr ? mgr->FindObject(EffectID) : nullptr;
    // The lookup can return this very object, which has no model yet, so it must be ruled out as a
    // source.
    if (first && first != this && first->Model) {
      InstantiateModel(*first->Model);
      return;
    }
    m_AsyncLoadOp =
        Tolvane::ResourceManager::LoadAssetAsync(m_AssetBundlePath, m_AssetName, engine::AssetKind::Template, {}, 0);
    if (!m_AsyncLoadOp) {
      StopImmediate();
      return;
    }
  }
  if (!m_AsyncLoadOp->IsAllDone()) return;
  // The operation is moved to a local before the model is made, so the object no longer holds it
  // when StopImmediate runs. Unload comes last because the template root is read from the loaded
  // asset.
  auto op = std::move(m_AsyncLoadOp);
  m_AsyncLoadOp = nullptr;
  auto tmpl = op->GetAsset<engine::TemplateAsset>();
  engine::SceneObject* root = tmpl ? tmpl->root() : nullptr;
  if (root) InstantiateModel(*root);
  else {
    Logger::LogWarningFormat("[EffectManager] effect {0}: no template {1} in bundle {2}",
                             {engine::Value(EffectID), engine::Value(m_AssetName), engine::Value(m_AssetBundlePath)});
    StopImmediate();
  }
  op->Unload();
}

// Leaves the effect without a Model if the holder is gone or the copy fails. Otherwise the model
// is placed under the holder, its local transform is reset, and only then is ScaleValue applied,
// since the reset would undo it.
void EffectObject::InstantiateModel(const engine::SceneObject& source) {
  engine::SceneObject* holder = sceneObject.get();
  if (!holder) return;
  engine::Ref<engine::SceneObject> copy = engine::Instantiate(source);
  if (!copy) return;
  copy->SetActive(true);
  copy->transform().SetParent(&holder->transform(), true);
  TransformUtil::ResetPRS(copy->transform());
  copy->transform().SetLocalScale({ScaleValue, ScaleValue, ScaleValue});
  Model = copy;
  // The holder is still inactive, so this finds the systems of the model's active objects.
  m_ParticleSystems.clear();
  m_ParticleRefs.clear();
  m_FirstSystem = nullptr;
  for (auto* p : copy->GetComponentsBelow<engine::ParticleSystem>(true)) {
    bool active = true;
    // Climbs from the system's owner to just below the holder. A system with an inactive object
    // anywhere on that path is left out and so takes no share of the particle budget.
    for (auto* t = &p->owner().transform(); t && t != &holder->transform(); t = t->parent()) active &= t->owner().active();
    if (!active) continue;
    m_ParticleSystems.push_back(p);
    m_ParticleRefs.emplace_back(p);
  }
  m_FirstSystem = m_ParticleSystems.empty() ? nullptr : m_ParticleSystems.front();
  // A cached effect expires as soon as its model is made, without being shown, and the walk that
  // made the model then moves it to the pool.
  if (m_IsCache) StopImmediate();
}

// Initial leads to Playing and Playing to Expired; Expired is final until Start rewinds it. The
// elapsed time restarts at 0 on each call, so the duration is measured from the moment of showing.
void EffectObject::MoveToNextState() {
  m_StateElapsed = 0;
  switch (m_State) {
    case EffectStates::Playing: StopImmediate(); break;
    case EffectStates::Initial:
      m_State = EffectStates::Playing;
      Show();
      LogState(*this, "playing");
      break;
    case EffectStates::Expired: break;
  }
}

void EffectObject::Show() {
  engine::SceneObject* go = sceneObject.get();
  if (!go) return;
  if (m_Bound) {
    if (auto* bone = m_Target.bpTrans.get()) {
      go->transform().SetParent(bone, false);
      TransformUtil::ResetPRS(go->transform());
    }
  }
  // The holder is activated before the systems are registered, so that the Stop which AddSystems
  // sends when over budget reaches particles that are already active.
  go->SetActive(true);
  if (Priority() != 2)
    if (EffectManager* mgr = Manager()) mgr->AddSystems(m_FirstSystem, m_ParticleSystems);
}

void EffectObject::Hide() {
  if (auto* go = sceneObject.get()) go->SetActive(false);
  LeaveBudget();
}

// May be called repeatedly: systems that are not registered, including those refused over budget,
// leave particleSystemCount unchanged.
void EffectObject::LeaveBudget() {
  if (Priority() == 2) return;
  if (EffectManager* mgr = Manager()) mgr->RemoveSystems(m_FirstSystem, m_ParticleSystems.size());
}

// Ends the effect at once but leaves it in the active list. The next walk finds it Expired, lowers
// the effect count and pools it, so the count is not touched here.
void EffectObject::StopImmediate() {
  if (CheckStale("StopImmediate")) return;
  bool was = m_State == EffectStates::Expired;
  m_State = EffectStates::Expired;
  Hide();
  if (auto* go = sceneObject.get()) {
    EffectManager* mgr = Manager();
    // Back under the manager (a bone-bound effect leaves its bone); a holder already there
    // stays where it is, so hiding costs nothing in the number of holders.
    engine::Transform* home = mgr ? &mgr->transform() : nullptr;
    if (go->transform().parent() != home) go->transform().SetParent(home, true);
  }
  if (!was) LogState(*this, "expired");
}

// A playing effect goes through MoveToNextState, which also resets the elapsed time. One that is
// still loading or waiting to be shown expires directly.
void EffectObject::Stop() {
  if (CheckStale("Stop")) return;
  if (m_State == EffectStates::Playing) MoveToNextState();
  else StopImmediate();
}

// Releases the load operation, the budget share and the holder, and can run on an object that is
// still linked in the list. In that case the missing holder makes the next Update mark it Expired.
// The budget is left before the system list is cleared, because removal needs the first system and
// the size.
void EffectObject::Destroy() {
  if (CheckStale("Destroy")) return;
  if (m_State != EffectStates::Initial) {
    m_StateElapsed = 0;
    m_State = EffectStates::Initial;
    Hide();
  }
  if (m_AsyncLoadOp) {
    m_AsyncLoadOp->Unload();
    m_AsyncLoadOp = nullptr;
  }
  // A shown object's systems leave the budget even when its holder is already gone.
  LeaveBudget();
  if (auto* go = sceneObject.get()) engine::DestroyNow(*go);
  sceneObject = {};
  Model = {};
  m_ParticleSystems.clear();
  m_ParticleRefs.clear();
  m_FirstSystem = nullptr;
}

// ---- manager ----

void EffectManager::InitManager() {
  GameEventManager::RegisterEvent(GameEventTypes::GameRestart, &EffectManager::OnGameRestartHandler);
  RegisterClearHandlers();
}

void EffectManager::RegisterClearHandlers() {
  // Clear is overloaded, so the cast picks the version with the event signature.
  auto clear = static_cast<void (*)(GameEventTypes, const engine::ValueList&)>(&EffectManager::Clear);
  GameEventManager::RegisterEvent(GameEventTypes::ExitScene, clear);
  GameEventManager::RegisterEvent(GameEventTypes::ClearEffectAll, clear);
}

void EffectManager::OnGameRestartHandler(GameEventTypes, const engine::ValueList&) { RegisterClearHandlers(); }

void EffectManager::Clear(GameEventTypes, const engine::ValueList&) { Clear(); }

void EffectManager::Clear() {
  EffectManager* m = Manager();
  if (!m) return;
  if (m->updating) {
    // A clear from inside the walk (a load callback) waits for the walk to end.
    m->m_ClearPending = true;
    // Remembers how many plays were waiting at the time of the clear. Those are destroyed after
    // the walk, while plays requested later in the same walk survive.
    m->m_PendingAtClear = m->pending.size();
    return;
  }
  m->ClearNow();
}

// Both containers are moved out and the index emptied before anything is destroyed, so a lookup
// made during destruction finds no dying object. Objects in pending are not touched; Step deals
// with them.
void EffectManager::ClearNow() {
  auto active = std::move(activeEffects.m_List);
  auto pooled = std::move(pool);
  activeEffects.m_List.clear();
  pool.clear();
  m_ById.clear();
  m_Walk.clear();
  // Marks the index and the walk copy as current, since both are empty like the list, and the next
  // SyncIndex has nothing to rebuild.
  m_IndexedEdits = m_WalkEdits = activeEffects.m_Edits;
  for (auto& e : active)
    if (e) e->Destroy();
  for (auto& e : pooled)
    if (e) e->Destroy();
  unimportantEffectsCount = 0;
}

void EffectManager::SetMaxEffectCount(int32_t count) {
  if (auto* m = Manager()) m->EFFECT_PLAY_MAX = count;
}

// Both modes return the earliest linked object with the id: the linear scan runs from the front of
// the list, and a chain's first is its oldest entry. The result is null if the id has no active
// effect.
EffectObjectPtr EffectManager::FindShared(int32_t id) {
  if (lookup == Lookup::Linear) {
    for (auto& e : activeEffects)
      if (e && e->EffectID == id) return e;
    return nullptr;
  }
  SyncIndex();
  auto it = m_ById.find(id);
  return it == m_ById.end() || !it->second.first ? nullptr : *it->second.first->m_ActiveIt;
}

EffectObject* EffectManager::FindObject(int32_t id) { return FindShared(id).get(); }

EffectObjectPtr EffectManager::Find(int32_t effectID) {
  EffectManager* m = Manager();
  return m ? m->FindShared(effectID) : nullptr;
}

// Appends the object to the chain of its id in constant time. If A and then B are linked with id
// 7, the chain has first = A and last = B, with A's next pointing to B.
void EffectManager::Link(std::list<EffectObjectPtr>::iterator node) {
  EffectObject& o = **node;
  o.m_ActiveIt = node;
  IdChain& chain = m_ById[o.EffectID];
  o.m_PrevSameId = chain.last;
  o.m_NextSameId = nullptr;
  (chain.last ? chain.last->m_NextSameId : chain.first) = &o;
  chain.last = &o;
}

// Brings the index and the walk copy up to date after an edit made from outside, seen as a change
// in m_Edits. Each has its own mark, because during a walk the index is rebuilt at once but the
// copy must wait.
void EffectManager::SyncIndex() {
  const uint64_t edits = activeEffects.m_Edits;
  auto& list = activeEffects.m_List;
  if (m_IndexedEdits != edits) {
    // Every link is dropped unread: an object erased from the list from outside may be freed.
    for (auto& entry : m_ById) entry.second = IdChain{};
    for (auto it = list.begin(); it != list.end();) {
      if (!*it) {
        it = list.erase(it);  // an empty entry added from outside steps nothing
        continue;
      }
      Link(it);
      ++it;
    }
    m_IndexedEdits = edits;
  }
  // The walk's copy holds the objects being stepped: it is renewed only between walks.
  if (m_WalkEdits != edits && !updating) {
    m_Walk.assign(list.begin(), list.end());
    m_WalkEdits = edits;
  }
}

// The sync must come before the push_back. A rebuild afterwards would already include the new
// object, and the lines below would then link it and add it to m_Walk a second time.
void EffectManager::AddActive(const EffectObjectPtr& e) {
  SyncIndex();
  auto& list = activeEffects.m_List;
  list.push_back(e);
  Link(std::prev(list.end()));
  m_Walk.push_back(e);
}

// Takes an object out of the middle or either end of its chain; a missing neighbour means that the
// chain's first or last pointer is updated instead.
void EffectManager::Unlinked(EffectObject& e) {
  SyncIndex();
  auto it = m_ById.find(e.EffectID);
  if (it == m_ById.end()) return;
  IdChain& chain = it->second;
  if (!e.m_PrevSameId && chain.first != &e) return;  // not in the chain
  (e.m_PrevSameId ? e.m_PrevSameId->m_NextSameId : chain.first) = e.m_NextSameId;
  (e.m_NextSameId ? e.m_NextSameId->m_PrevSameId : chain.last) = e.m_PrevSameId;
  e.m_PrevSameId = e.m_NextSameId = nullptr;
}

// Stops the first active effect with priority 0 and a limited lifetime, and reports whether one
// was found. The effect count drops only when the walk removes it: with a cap of 20 and 20
// running, the new effect makes it 21 until the next walk brings it back to 20.
bool EffectManager::RemoveALowPriorityEffect() {
  for (auto& e : activeEffects) {
    // An object already stopped this frame frees no place: taking it would overshoot the cap.
    if (!e || e->Expired()) continue;
    if (e->m_Config && e->m_Config->priority() == 0 && !e->IsLoop()) {
      e->StopImmediate();
      return true;
    }
  }
  return false;
}

EffectObjectPtr EffectManager::FetchEffectObject(int32_t id) {
  auto row = Pellon::TDEffectTable::GetData(id);
  if (!row) {
    Logger::LogErrorFormat("Failed to find config of effect {0}", {engine::Value(id)});
    return nullptr;
  }
  const int32_t priority = row->priority();
  // At the cap, priority 0 is refused outright, while other priorities below the exempt level must
  // first displace a low-priority effect. Priority 2 skips the test.
  if (priority != 2 && unimportantEffectsCount >= EFFECT_PLAY_MAX) {
    if (priority == 0) return nullptr;
    if (!RemoveALowPriorityEffect()) return nullptr;
  }
  EffectObjectPtr e;
  for (auto it = pool.begin(); it != pool.end(); ++it)
    if (*it && (*it)->EffectID == id) {
      auto old = *it;
      pool.erase(it);
      // A new object is made even for a pooled effect, so earlier handles turn stale in TakeOver
      // and the caller gets one of its own. The break is needed because the erase has invalidated
      // the iterator.
      e = std::make_shared<EffectObject>();
      e->TakeOver(*old);
      break;
    }
  if (!e) {
    e = std::make_shared<EffectObject>();
    e->Create(row, &transform());
  }
  if (priority != 2) ++unimportantEffectsCount;
  return e;
}

// During a walk the object goes to pending, so the list being stepped does not grow through Play.
// FetchEffectObject has counted it already, which is why Step must recount the survivors after a
// deferred clear.
EffectObjectPtr EffectManager::Admit(int32_t id) {
  auto e = FetchEffectObject(id);
  if (!e) return nullptr;
  if (updating) pending.push_back(e);
  else AddActive(e);
  LogState(*e, "loading");
  return e;
}

EffectObjectPtr EffectManager::Play(int32_t id, Vector3 position, Quaternion rotation, EffectLoadCallback onLoad) {
  EffectManager* m = Manager();
  if (!m) return nullptr;
  auto e = m->Admit(id);
  if (e) e->Start(position, rotation, std::move(onLoad));
  return e;
}

EffectObjectPtr EffectManager::Play(int32_t id, Vector3 position, Quaternion rotation) {
  return Play(id, position, rotation, EffectLoadCallback{});
}

EffectObjectPtr EffectManager::Play(int32_t id, Vector3 position, EffectLoadCallback onLoad) {
  return Play(id, position, Quaternion::identity, std::move(onLoad));
}

EffectObjectPtr EffectManager::Play(int32_t id, Vector3 position) {
  return Play(id, position, Quaternion::identity, EffectLoadCallback{});
}

EffectObjectPtr EffectManager::Play(int32_t id, engine::Transform& target, EffectLoadCallback onLoad) {
  EffectManager* m = Manager();
  if (!m) return nullptr;
  auto e = m->Admit(id);
  if (e) e->Start(target, std::move(onLoad));
  return e;
}

EffectObjectPtr EffectManager::Play(int32_t id, engine::Transform& target) { return Play(id, target, EffectLoadCallback{}); }

// Preloads count objects without asking the cap. They join the active list just to have their
// models loaded; each then expires by itself and reaches the pool, and that lowers the effect
// count raised here.
void EffectManager::CacheEffect(int32_t id, int32_t count) {
  EffectManager* m = Manager();
  if (!m) return;
  auto row = Pellon::TDEffectTable::GetData(id);
  if (!row) {
    Logger::LogErrorFormat("Failed to find config of effect {0}", {engine::Value(id)});
    return;
  }
  for (int32_t i = 0; i < count; ++i) {
    auto e = std::make_shared<EffectObject>();
    e->Create(row, &m->transform());
    e->m_IsCache = true;
    if (row->priority() != 2) ++m->unimportantEffectsCount;
    m->AddActive(e);
  }
}

// Removes at most one active effect that is not playing and at most one pooled effect with this
// id. The pooled one needs no change to the effect count, because ProcessExpired lowered it when
// pooling.
void EffectManager::ClearSpecialEffect(int32_t effectID) {
  EffectManager* m = Manager();
  if (!m) return;
  m->SyncIndex();
  auto& list = m->activeEffects.m_List;
  for (auto it = list.begin(); it != list.end(); ++it) {
    // The copied pointer keeps the object alive after its list entry is erased, until Destroy has
    // run.
    EffectObjectPtr e = *it;
    if (!e || e->EffectID != effectID || e->State() == EffectObject::EffectStates::Playing) continue;
    // Inside the walk the node stays linked; the walk drops it when it gets there.
    if (m->updating) {
      e->Destroy();
      break;
    }
    list.erase(it);
    m->Unlinked(*e);
    std::erase(m->m_Walk, e);
    if (e->Priority() != 2) --m->unimportantEffectsCount;
    e->Destroy();
    break;
  }
  for (auto it = m->pool.begin(); it != m->pool.end(); ++it)
    if (*it && (*it)->EffectID == effectID) {
      EffectObjectPtr e = *it;
      m->pool.erase(it);
      e->Destroy();
      break;
    }
}

size_t EffectManager::Registrations::Home(const void* key) const {
  // Fibonacci hashing of the address; the low bits are alignment.
  const uint64_t h = (static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key)) >> 4) * 0x9E3779B97F4A7C15ull;
  // The mask works as a modulo only for a power-of-two table size, which Insert ensures by
  // starting at 64 and doubling.
  return static_cast<size_t>(h >> 32) & (m_Entries.size() - 1);
}

const EffectManager::Registrations::Entry* EffectManager::Registrations::Slot(const void* key) const {
  // The zero test also covers a table not yet allocated, where the size minus 1 would wrap around.
  if (m_Count == 0 || !key) return nullptr;
  const size_t mask = m_Entries.size() - 1;
  for (size_t i = Home(key);; i = (i + 1) & mask) {
    if (m_Entries[i].key == key) return &m_Entries[i];
    if (!m_Entries[i].key) return nullptr;
  }
}

// The caller must know that the key is absent, as AddSystems does through Registered; a duplicate
// would take a second slot. The first insert allocates 64 entries, and the 33rd doubles the table,
// since 33 * 2 = 66 exceeds 64.
void EffectManager::Registrations::Insert(const void* key, int32_t length) {
  if (!key) return;
  if ((m_Count + 1) * 2 > m_Entries.size()) {
    // At most half full, so every probe ends at an empty entry soon.
    std::vector<Entry> old(std::max<size_t>(64, m_Entries.size() * 2));
    old.swap(m_Entries);
    m_Count = 0;
    for (const Entry& e : old)
      if (e.key) Insert(e.key, e.length);
  }
  const size_t mask = m_Entries.size() - 1;
  size_t i = Home(key);
  while (m_Entries[i].key) i = (i + 1) & mask;
  m_Entries[i] = {key, length};
  ++m_Count;
}

int32_t EffectManager::Registrations::Erase(const void* key) {
  const Entry* found = Slot(key);
  if (!found) return 0;
  const int32_t length = found->length;
  const size_t mask = m_Entries.size() - 1;
  size_t hole = static_cast<size_t>(found - m_Entries.data());
  // Backward shift: move up each later entry of the run whose home does not lie between the
  // hole and itself, so no probe stops early at the hole.
  for (size_t j = (hole + 1) & mask; m_Entries[j].key; j = (j + 1) & mask) {
    const size_t home = Home(m_Entries[j].key);
    // The second form handles a run that wraps past the table's end. With the hole at 5, an entry
    // at 6 whose home is 6 stays, but one at 7 whose home is 5 moves into slot 5 and the hole
    // becomes 7.
    const bool stays = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
    if (stays) continue;
    m_Entries[hole] = m_Entries[j];
    hole = j;
  }
  m_Entries[hole] = {};
  --m_Count;
  return length;
}

// A list of systems is identified by its first element, so the same effect must pass its systems
// in the same order each time.
bool EffectManager::IsRegistered(const std::vector<engine::ParticleSystem*>& systems) const {
  return !systems.empty() && Registered(systems.front());
}

bool EffectManager::Registered(const engine::ParticleSystem* first) const {
  if (lookup == Lookup::Linear)
    return std::find(m_LinearSystems.begin(), m_LinearSystems.end(), first) != m_LinearSystems.end();
  return m_Registered.Contains(first);
}

void EffectManager::AddParticleSystems(const std::vector<engine::ParticleSystem*>& systems) {
  EffectManager* m = Manager();
  if (!m || systems.empty()) return;
  m->AddSystems(systems.front(), systems);
}

// Registers an effect's systems as a whole or stops them as a whole. The count is compared before
// the addition: with a limit of 100 and 98 registered, an effect with 5 systems still gets in and
// makes it 103, and later ones are stopped until the count is 100 or less.
void EffectManager::AddSystems(engine::ParticleSystem* first, const std::vector<engine::ParticleSystem*>& systems) {
  if (!first || systems.empty() || Registered(first)) return;
  if (particleSystemCount <= PARTICLE_SYSTEM_COUNT) {
    if (lookup == Lookup::Linear) m_LinearSystems.insert(m_LinearSystems.end(), systems.begin(), systems.end());
    else m_Registered.Insert(first, static_cast<int32_t>(systems.size()));
    particleSystemCount += static_cast<int32_t>(systems.size());
    return;
  }
  // Over budget: the effect shows with its particles stopped.
  for (auto* p : systems) p->Stop(false);
}

void EffectManager::RemoveParticleSystem(const std::vector<engine::ParticleSystem*>& systems) {
  EffectManager* m = Manager();
  if (!m || systems.empty()) return;
  m->RemoveSystems(systems.front(), systems.size());
}

void EffectManager::RemoveSystems(engine::ParticleSystem* first, size_t count) {
  if (!first || count == 0) return;
  if (lookup == Lookup::Linear) {
    auto it = std::find(m_LinearSystems.begin(), m_LinearSystems.end(), first);
    if (it == m_LinearSystems.end()) return;
    // Linear mode stores each effect's systems as one run starting at first; the minimum keeps the
    // erase from passing the end of the vector.
    auto n = std::min<ptrdiff_t>(static_cast<ptrdiff_t>(count), m_LinearSystems.end() - it);
    m_LinearSystems.erase(it, it + n);
    particleSystemCount -= static_cast<int32_t>(n);
    return;
  }
  // The hashed table subtracts the length stored at registration, not the count passed in, and
  // Erase returns 0 for an unknown key.
  particleSystemCount -= m_Registered.Erase(first);
}

void EffectManager::ProcessExpired(const EffectObjectPtr& e) {
  if (e->Priority() != 2) --unimportantEffectsCount;
  // Fullness is read before the push, so a full pool gives up its oldest entry and keeps its size.
  // With a size of 2 and A, B pooled, adding C destroys A; with a size of 0, the new object itself
  // is destroyed.
  const bool full = static_cast<int32_t>(pool.size()) >= EFFECT_POOL_SIZE;
  pool.push_back(e);
  LogState(*e, "pooled");
  if (full) {
    EffectObjectPtr oldest = pool.front();
    pool.pop_front();
    oldest->Destroy();
  }
}

void EffectManager::Prefetch(const EffectObject& e) {
  // The fields an update reads: the object's first 64 bytes, on one line or two.
  __builtin_prefetch(&e, 1);
  __builtin_prefetch(&e.m_Config, 1);
}

void EffectManager::PrefetchSlots(const EffectObject& e, const std::vector<engine::detail::SlotEntry>& slots) {
  // Slot numbers are checked against the table before an address is formed. The prefetch is only a
  // hint to the processor and changes no result.
  for (uint32_t slot : {e.sceneObject.slot(), e.Model.slot()})
    if (slot < slots.size()) __builtin_prefetch(&slots[slot]);
  // An object stopped since the last walk leaves the list and the index by id.
  if (e.m_State == EffectObject::EffectStates::Expired) __builtin_prefetch(&e.m_ActiveIt, 1);
}

void EffectManager::OnStep() { Step(engine::World::Current().time().frameTime()); }

void EffectManager::Step(float dt) {
  if (activeEffects.empty() && pending.empty() && !m_ClearPending) return;
  // Must run before updating is set, since SyncIndex does not renew the walk copy while that flag
  // is on.
  SyncIndex();
  updating = true;
  auto& list = activeEffects.m_List;
  // The walk reads the objects in admission order from a contiguous copy of the list, which
  // also holds each one through its update (hooks and callbacks may erase its entry from
  // outside), and fetches a few objects ahead: the list's own nodes are touched only to erase.
  const size_t n = m_Walk.size();
  const auto* slots = engine::detail::Slots();
  size_t kept = 0, i = 0;
  for (; i < n; ++i) {
    if (i + kWalkAhead < n) Prefetch(*m_Walk[i + kWalkAhead]);
    if (slots && i + kWalkAhead / 2 < n) PrefetchSlots(*m_Walk[i + kWalkAhead / 2], *slots);
    if (i + 2 < n && m_Walk[i + 2]->m_State == EffectObject::EffectStates::Expired)
      __builtin_prefetch(&*m_Walk[i + 2]->m_ActiveIt, 1);
    EffectObject& e = *m_Walk[i];
    e.Update(dt);
    // A callback that edited the list from outside: the rest of the list steps next frame, once
    // the walk's copy is renewed from it.
    if (activeEffects.m_Edits != m_WalkEdits) break;
    if (e.Expired()) {
      // Holding the pointer keeps the object alive after both its list entry and its place in
      // m_Walk are given up.
      EffectObjectPtr held = std::move(m_Walk[i]);
      list.erase(held->m_ActiveIt);
      Unlinked(*held);
      // An object destroyed while linked (ClearSpecialEffect in a callback) is gone, not pooled.
      if (held->sceneObject) ProcessExpired(held);
      else if (held->Priority() != 2) --unimportantEffectsCount;
      continue;
    }
    // Closes the gaps left by expired objects while keeping the order: if B of A, B, C expires, C
    // moves from index 2 to index 1 and the copy is cut to two entries.
    if (kept != i) m_Walk[kept] = std::move(m_Walk[i]);
    ++kept;
  }
  // Those not reached, and any added by a callback (CacheEffect), keep their order.
  for (; i < m_Walk.size(); ++i)
    if (m_Walk[i]) m_Walk[kept++] = std::move(m_Walk[i]);
  m_Walk.resize(kept);
  // The flag is cleared before the sync, so that a walk broken off by an outside edit now gets its
  // copy renewed from the list.
  updating = false;
  SyncIndex();
  auto joined = std::move(pending);
  pending.clear();
  if (m_ClearPending) {
    m_ClearPending = false;
    size_t cleared = std::min(m_PendingAtClear, joined.size());
    for (size_t i = 0; i < cleared; ++i) joined[i]->Destroy();
    joined.erase(joined.begin(), joined.begin() + static_cast<ptrdiff_t>(cleared));
    ClearNow();
    // ClearNow has set the effect count to 0, yet these plays came after the clear and stay alive,
    // so they are counted again.
    for (auto& e : joined)
      if (e->Priority() != 2) ++unimportantEffectsCount;
  }
  for (auto r = joined.rbegin(); r != joined.rend(); ++r) AddActive(*r);
}
