/*
 * Serves the battle's effect requests with reusable view objects and drives those objects once a
 * frame. A spawn call takes an object from its type's queue, or makes one, fills its fields and
 * queues it; the main thread's step later loads it, updates it and unloads it once a despawn was
 * asked for. Queue entries pair an object with its hand-out number, so an entry left over from an
 * earlier use is skipped. Fields must be complete before the object is queued, because the main
 * thread may read them from then on. Objects stay owned by one linked list until the factory is
 * dropped.
 */
#include "battle_view/effects/battle_effect_factory.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "battle_headless/effect_recorder.h"
#include "battle_sim/battle/actor.h"
#include "battle_sim/battle/config_ports.h"
#include "battle_sim/battle/unit.h"
#include "core/logger.h"
#include "engine/camera.h"
#include "engine/resources.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/world.h"
#include "platform_pool/pool.h"
#include "resources/resource_manager.h"
#include "tables/gen/buff.h"

using Quarrin::EffectType;

namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char matters: tolower is undefined for negative values, which bytes above
  // 127 are where char is signed.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}
std::string UnitText(const Quarrin::Unit* u) { return u ? "unit " + std::to_string(u->index) : std::string("none"); }
std::string ConfigText(const Quarrin::IBuffConfig* c) {
  return c ? "buff " + std::to_string(c->id) : std::string("none");
}
std::string Flag(bool b) { return b ? "true" : "false"; }
std::string Int(int64_t v) { return std::to_string(v); }

}  // namespace

BattleEffectFactory::BattleEffectFactory() {
  // One queue for each type value, so the at() lookup in Take finds a queue for any type below
  // kTypeCount.
  for (int32_t t = 0; t < kTypeCount; ++t)
    objectsPools.emplace(static_cast<EffectType>(t), std::make_unique<ObjectQueue>(256));
  updateObjects.reserve(1024);
}

BattleEffectFactory::~BattleEffectFactory() { Drop(); }

// Runs from both OnDestroyed and the destructor; the flag makes the second call do nothing.
void BattleEffectFactory::Drop() {
  if (m_Dropped) return;
  m_Dropped = true;
  // Goes first, so that callbacks holding a weak pointer to m_Life see it expired before the
  // objects they point at are deleted.
  m_Life.reset();
  // Everything the factory made, wherever it is now (type queue, hand-over queue, simulation).
  BattleEffectObject* o = m_MadeHead.exchange(nullptr, std::memory_order_acq_rel);
  // The made list owns the objects, while the queues and updateObjects hold bare pointers. The
  // next link is read before the delete because it lives inside the object.
  while (o) {
    BattleEffectObject* next = o->m_NextMade;
    delete o;
    o = next;
  }
  updateObjects.clear();
  m_Timers.clear();
  m_EndOfFrame.clear();
}

// The factory is a component of the pool's own group object, so destroying the pool by name ends
// the factory too. With no main camera the shake component is still made, with a null camera.
BattleEffectFactory* BattleEffectFactory::Create() {
  BattleEffectUtil::Init();
  pool::SpawnPool& p = pool::PoolManager::Create(POOL_NAME);
  p.owner().SetName(GROUP_NAME);
  auto& f = p.owner().AddComponent<BattleEffectFactory>();
  f.pool = &p;
  // The shake of the scene's rig on the main camera; without one, a shake of its own for it.
  engine::Camera* main = engine::Camera::Main();
  ::ShakeCamera* shake = main ? main->owner().GetComponent<::ShakeCamera>() : nullptr;
  if (!shake) {
    shake = &p.owner().AddComponent<::ShakeCamera>();
    shake->selfCamers = main;
  }
  f.shakeCamera = shake;
  return &f;
}

void BattleEffectFactory::OnDestroyed() { Drop(); }

void BattleEffectFactory::Clear() {
  if (!pool) return;
  pool->DespawnAll();
  // Cleared before the group goes, so that SpawnEffectInstance and DespawnEffectInstance become
  // no-ops instead of using a pool that is being destroyed.
  pool = {};
  // Destroys the group object, and this factory with it: nothing may follow.
  if (!pool::PoolManager::Destroy(POOL_NAME)) Tolvane::Logger::LogError("BattleEffectFactory.Clear: no pool named Battle");
}

// Empties the queues without deleting what they point at, since Drop frees the objects through the
// made list. Clear has to stay last: it may destroy this factory, and no member can be touched
// after it.
void BattleEffectFactory::Destory() {
  for (auto& [type, q] : objectsPools) q->Clear();
  objectsPools.clear();
  newObjects.Clear();
  updateObjects.clear();
  clearObjects.Clear();
  Clear();
}

// ---- projectile instances ----

engine::Transform* BattleEffectFactory::SpawnEffectInstance(std::string_view asset) {
  // Instances come from the pool's template of that name, which is loaded on first use. The
  // template is looked up again after CreatePrefabPool because the load can fail, and then the
  // caller gets null.
  if (!pool) return nullptr;
  if (pool->HasTemplate(asset)) return pool->Spawn(asset);
  CreatePrefabPool(asset, 1);
  return pool->HasTemplate(asset) ? pool->Spawn(asset) : nullptr;
}

void BattleEffectFactory::DespawnEffectInstance(engine::Transform* instance) {
  if (pool && instance) pool->Despawn(instance);
}

void BattleEffectFactory::CreatePrefabPool(std::string_view asset, int32_t amount) {
  // An empty name, a template already present and a name that failed before all end here, so
  // callers may ask for the same asset repeatedly at the cost of two lookups.
  if (!pool || asset.empty() || pool->HasTemplate(asset) || m_FailedTemplates.contains(asset)) return;
  // Bundle and asset names are lower case, but the template keeps the name as given, since
  // HasTemplate and Spawn search by it. "Fx_Arrow" is loaded as "fx_arrow" from "effect/fx_arrow"
  // and pooled as "Fx_Arrow".
  const std::string lower = Lower(asset);
  const std::string bundle = "effect/" + lower;
  auto tmpl = Tolvane::ResourceManager::LoadAsset<engine::TemplateAsset>(bundle, lower, engine::AssetKind::Template);
  Tolvane::ResourceManager::UnloadSyncLoadedBundle(bundle);
  if (!tmpl) {
    // Tried once: a missing template is not looked for again every shot.
    m_FailedTemplates.emplace(asset);
    return;
  }
  pool::TemplatePoolSettings s;
  s.name = std::string(asset);
  s.asset = std::move(tmpl);
  s.preloadAmount = std::max(amount, 0);
  s.cullDespawned = false;
  s.limitInstances = false;
  if (!pool->CreateTemplatePool(std::move(s))) m_FailedTemplates.emplace(asset);
}

// ---- hand-outs (battle thread) ----

template <class T>
T* BattleEffectFactory::Take(EffectType type) {
  // Reuses an object of this type or makes a new one. The static_cast at the end relies on each
  // queue holding one class only: an object goes back to the queue that HandOut gives it here, so
  // T has to match the type at every call.
  ObjectQueue& q = *objectsPools.at(type);
  BattleEffectObject* o = nullptr;
  if (!q.TryDequeue(o) || !o) {
    T* made = nullptr;
    // A class that serves several types, as the float text does for text and image, takes the type
    // in its constructor; the others are made without one.
    if constexpr (std::is_constructible_v<T, EffectType>) made = new T(type);
    else made = new T();
    made->m_NextMade = m_MadeHead.load(std::memory_order_relaxed);
    // Pushes the new object onto the made list without a lock. When another thread wins, the
    // failed exchange writes the current head into m_NextMade, so the empty loop retries with a
    // fresh link.
    while (!m_MadeHead.compare_exchange_weak(made->m_NextMade, made, std::memory_order_acq_rel)) {
    }
    m_Made.fetch_add(1, std::memory_order_acq_rel);
    o = made;
  }
  // Gives the object a new hand-out number before the caller fills it, which turns every entry
  // still queued under the old number stale.
  o->HandOut(*this, q);
  return static_cast<T*>(o);
}

void BattleEffectFactory::QueueLoad(BattleEffectObject& obj) { newObjects.Enqueue({&obj, obj.handout()}); }

std::string BattleEffectFactory::LogView(std::string call, BattleEffectObject* obj) {
  // Views are numbered only while a log is attached. HandOut sets logId back to 0, so 0 means that
  // this hand-out has no number and later calls log "none".
  obj->logId = ++m_LogViews;
  return call + " -> view " + Int(obj->logId);
}

Quarrin::IEffectObject* BattleEffectFactory::SpawnEffect(EffectType type, int32_t asset) {
  const auto t = static_cast<int32_t>(type);
  // The type arrives as a plain number from outside, so it is checked before it can index the
  // queues or pick a class.
  if (t < 0 || t >= kTypeCount) {
    if (log) log->Add("SpawnEffect " + Int(t) + " " + Int(asset) + " -> none");
    return nullptr;
  }
  BattleEffectObject* o = nullptr;
  switch (type) {
    case EffectType::BALLISTIC: o = Take<BallisticObject>(type); break;
    case EffectType::BEZIRE: o = Take<BezierObject>(type); break;
    case EffectType::REBOUND_BALLISTIC: o = Take<ReboundBallisticObject>(type); break;
    case EffectType::SHUTTLE_BALLISTIC: o = Take<ShuttleBallisticObj>(type); break;
    case EffectType::BUFF: o = Take<BuffEffectObject>(type); break;
    case EffectType::WORLD: o = Take<WorldEffectObject>(type); break;
    case EffectType::BIND: o = Take<BindEffectObject>(type); break;
    case EffectType::MATERIAL: o = Take<MaterialEffectObject>(type); break;
    case EffectType::CHANGE_METARIAL_ALPHA: o = Take<ChangeMaterialAlphaEffectObj>(type); break;
    case EffectType::FLOAT_TEXT:
    case EffectType::FLOAT_IMAGE: o = Take<FloatTextEffectObject>(type); break;
    case EffectType::FACE_TO_CAMERA: o = Take<FaceToCameraObject>(type); break;
    case EffectType::LASER: o = Take<LaserEffectObject>(type); break;
    case EffectType::HIT: o = Take<HitEffectObject>(type); break;
  }
  if (log) log->Add(LogView("SpawnEffect " + Int(t) + " " + Int(asset), o));
  // The projectile kinds keep their effect id; the others have no use for a path.
  if (auto* b = dynamic_cast<BallisticObject*>(o)) b->asset = asset;
  // The three projectile kinds are queued by their SetEffect, once the set-up is complete.
  if (type != EffectType::BALLISTIC && type != EffectType::BEZIRE && type != EffectType::REBOUND_BALLISTIC) Queue(*o);
  return o;
}

void BattleEffectFactory::DespawnEffect(Quarrin::IEffectObject* view) {
  auto* o = dynamic_cast<BattleEffectObject*>(view);
  if (log)
    log->Add("DespawnEffect " + (o && o->logId ? "view " + Int(o->logId) : std::string("none")));
  // Only asks: the unload happens in Step on the main thread. A null view, or one that is not a
  // BattleEffectObject, gives a null cast and is ignored.
  if (o) o->RequestDespawn();
}

Quarrin::IEffectObject* BattleEffectFactory::SpawnBuffEffect(Quarrin::Unit* unit, int32_t effectId,
                                                             Quarrin::IBuffConfig* config, bool showBuffText) {
  auto* o = Take<BuffEffectObject>(EffectType::BUFF);
  // EffectUnit::Of copies the unit's position and index here, in the spawn call, so the later load
  // uses the values of this moment.
  o->unit = EffectUnit::Of(unit);
  o->SetConfig(config);
  o->showBuffText = showBuffText;
  o->effectID = effectId;
  if (log)
    log->Add(LogView("SpawnBuffEffect " + UnitText(unit) + " " + Int(effectId) + " " + ConfigText(config) + " " +
                         Flag(showBuffText),
                     o));
  // Comes after the last field write and after the log call, which writes logId: once queued, the
  // object may be loaded at any time.
  Queue(*o);
  return o;
}

Quarrin::IEffectObject* BattleEffectFactory::SpawnWorldEffect(Quarrin::Unit* unit, Quarrin::Unit* performer,
                                                              int32_t effectId, bool ignoreHeight,
                                                              bool removeWhenPerformerDies, int32_t rotation) {
  auto* o = Take<WorldEffectObject>(EffectType::WORLD);
  o->unit = EffectUnit::Of(unit);
  o->performer = EffectUnit::Of(performer);
  o->effectID = effectId;
  o->ignoreY = ignoreHeight;
  o->removeWhenPerformerDie = removeWhenPerformerDies;
  o->rotateType = rotation;
  if (log)
    log->Add(LogView("SpawnWorldEffect " + UnitText(unit) + " " + UnitText(performer) + " " + Int(effectId) + " " +
                         Flag(ignoreHeight) + " " + Flag(removeWhenPerformerDies) + " " + Int(rotation),
                     o));
  Queue(*o);
  return o;
}

Quarrin::IEffectObject* BattleEffectFactory::SpawnBindEffect(Quarrin::Unit* unit, int32_t effectId) {
  auto* o = Take<BindEffectObject>(EffectType::BIND);
  o->unit = EffectUnit::Of(unit);
  o->effectID = effectId;
  if (log) log->Add(LogView("SpawnBindEffect " + UnitText(unit) + " " + Int(effectId), o));
  Queue(*o);
  return o;
}

Quarrin::IEffectObject* BattleEffectFactory::SpawnMaterialEffect(Quarrin::Unit* unit, std::string_view material) {
  auto* o = Take<MaterialEffectObject>(EffectType::MATERIAL);
  o->unit = EffectUnit::Of(unit);
  o->materialName = std::string(material);
  if (log) log->Add(LogView("SpawnMaterialEffect " + UnitText(unit) + " " + std::string(material), o));
  Queue(*o);
  return o;
}

Quarrin::IEffectObject* BattleEffectFactory::SpawnChangeMetarialAlphaEffect(Quarrin::Unit* unit, int32_t materialIndex,
                                                                            std::string_view param, int32_t value) {
  auto* o = Take<ChangeMaterialAlphaEffectObj>(EffectType::CHANGE_METARIAL_ALPHA);
  o->unit = EffectUnit::Of(unit);
  o->index = materialIndex;
  o->paramName = std::string(param);
  o->value = value;
  if (log)
    log->Add(LogView("SpawnChangeMetarialAlphaEffect " + UnitText(unit) + " " + Int(materialIndex) + " " +
                         std::string(param) + " " + Int(value),
                     o));
  Queue(*o);
  return o;
}

void BattleEffectFactory::SpawnBuffTextToLeader(Quarrin::Actor* actor, Quarrin::IBuffConfig* config) {
  if (log)
    log->Add("SpawnBuffTextToLeader " + (actor ? "squad " + Int(actor->index) : std::string("none")) + " " +
             ConfigText(config));
  auto* o = Take<BuffEffectObject>(EffectType::BUFF);
  o->textOnly = true;
  // The caller gets no view back, so the simulation will never end this hand-out. HandOut may have
  // counted two sides; with one, the unload alone returns the object to its queue, and with two it
  // would never go back.
  o->m_Sides.store(1, std::memory_order_release);
  o->unit = {};
  o->leader = actor;
  o->leaderIndex = actor ? actor->index : 0;
  // The squad's first unit stands in as the place to show the text. An empty squad leaves the unit
  // empty, and leaderHasUnit records the difference for the image case.
  if (actor && !actor->units.empty()) o->unit = EffectUnit::Of(actor->units.front().get());
  o->leaderHasUnit = actor && !actor->units.empty();
  o->SetConfig(config);
  o->showBuffText = true;
  o->effectID = 0;
  o->isTriggerDesc = false;
  Queue(*o);
}

void BattleEffectFactory::SpawnBuffText(Quarrin::Unit* unit, Quarrin::IBuffConfig* config, bool isTriggerDesc) {
  if (log) log->Add("SpawnBuffText " + UnitText(unit) + " " + ConfigText(config) + " " + Flag(isTriggerDesc));
  auto* o = Take<BuffEffectObject>(EffectType::BUFF);
  o->textOnly = true;
  o->m_Sides.store(1, std::memory_order_release);
  o->unit = EffectUnit::Of(unit);
  o->SetConfig(config);
  o->effectID = 0;
  o->showBuffText = true;
  o->isTriggerDesc = isTriggerDesc;
  Queue(*o);
}

void BattleEffectFactory::ShakeCamera(int32_t level, float seconds) {
  // The log takes whole milliseconds, rounded to the nearest: 0.25 s gives 250, and 0.1236 s gives
  // 123.6 + 0.5, cut to 124.
  if (log) log->Add("ShakeCamera " + Int(level) + " " + Int(static_cast<int64_t>(seconds * 1000.0f + 0.5f)) + "ms");
  m_Shakes.Enqueue({level, seconds});
}

void BattleEffectFactory::SpanFloatText(Quarrin::Unit* unit, std::string_view text) {
  if (log) log->Add("SpanFloatText " + UnitText(unit) + " " + std::string(text));
  auto* o = Take<FloatTextEffectObject>(EffectType::FLOAT_TEXT);
  o->unit = EffectUnit::Of(unit);
  o->msg = std::string(text);
  Queue(*o);
}

void BattleEffectFactory::SpanFloatImage(Quarrin::Unit* unit, std::string_view sprite) {
  if (log) log->Add("SpanFloatImage " + UnitText(unit) + " " + std::string(sprite));
  // Same class as the float text; the type of the hand-out alone tells OnLoad whether msg is a
  // text or a sprite name.
  auto* o = Take<FloatTextEffectObject>(EffectType::FLOAT_IMAGE);
  o->unit = EffectUnit::Of(unit);
  o->msg = std::string(sprite);
  Queue(*o);
}

void BattleEffectFactory::ReloadEffect(Quarrin::IEffectObject* view) {
  // The new flight's SetEffect queues the object again.
  if (log) {
    auto* o = dynamic_cast<BattleEffectObject*>(view);
    log->Add("ReloadEffect " + (o && o->logId ? "view " + Int(o->logId) : std::string("none")));
  }
}

void BattleEffectFactory::SpawnFaceToCameraEffect(int32_t effectId) {
  if (log) log->Add("SpawnFaceToCameraEffect " + Int(effectId));
  auto* o = Take<FaceToCameraObject>(EffectType::FACE_TO_CAMERA);
  o->effectID = effectId;
  Queue(*o);
}

void BattleEffectFactory::SpawnLaserEffect(Quarrin::Unit* target, Quarrin::Unit* performer, int32_t effectId,
                                           int32_t hitEffectId) {
  if (log)
    log->Add("SpawnLaserEffect " + UnitText(target) + " " + UnitText(performer) + " " + Int(effectId) + " " +
             Int(hitEffectId));
  auto* o = Take<LaserEffectObject>(EffectType::LASER);
  o->target = EffectUnit::Of(target);
  o->performer = EffectUnit::Of(performer);
  o->asset = effectId;
  o->hitAsset = hitEffectId;
  Queue(*o);
}

void BattleEffectFactory::SpawnShuttleEffect(Quarrin::Unit* unit, Quarrin::Vector2 target, int32_t effectId,
                                             int32_t speed) {
  if (log)
    log->Add("SpawnShuttleEffect " + UnitText(unit) + " " + Int(target.x.RawValue()) + "," + Int(target.y.RawValue()) +
             " " + Int(effectId) + " " + Int(speed));
  auto* o = Take<ShuttleBallisticObj>(EffectType::SHUTTLE_BALLISTIC);
  o->effectID = effectId;
  o->speed = speed;
  o->unit = EffectUnit::Of(unit);
  // The battle plane's y becomes the world's z: a target of (4, 7) is stored as (4, 0, 7). The
  // height is filled in at load from the start point.
  o->targetPos = {target.x.ToFloat(), 0, target.y.ToFloat()};
  Queue(*o);
}

void BattleEffectFactory::SpawnHitEffect(Quarrin::Unit* unit, int32_t effectId) {
  if (log) log->Add("SpawnHitEffect " + UnitText(unit) + " " + Int(effectId));
  if (effectId == 0 || !unit || !unit->IsAlive()) return;
  std::atomic<bool>* flag = HitFlag(unit);
  bool expected = false;
  // At most one hit effect per unit: the exchange succeeds only when the flag was false, and
  // further hits are dropped until HitEffectObject::OnUnload clears it. The flag is taken before
  // Take, so a refused hit uses up no object.
  if (!flag->compare_exchange_strong(expected, true, std::memory_order_acq_rel)) return;
  auto* o = Take<HitEffectObject>(EffectType::HIT);
  o->effectID = effectId;
  o->target = EffectUnit::Of(unit);
  o->flag = flag;
  Queue(*o);
}

std::atomic<bool>* BattleEffectFactory::HitFlag(const Quarrin::Unit* unit) {
  auto& slot = m_HitFlags[unit];
  // The atomic sits behind a unique_ptr, so the address handed to the hit object stays the same
  // when the map grows.
  if (!slot) slot = std::make_unique<std::atomic<bool>>(false);
  return slot.get();
}

// ---- the frame (main thread) ----

void BattleEffectFactory::OnStep() { Step(engine::World::Current().time().frameTime()); }

// One frame in a fixed order: shakes, loads, unloads, squeezing the list, updates, the camera
// shake, then timers. Loads run before unloads, so an object that asks for its despawn inside
// OnLoad is normally unloaded in the same frame and never updated.
void BattleEffectFactory::Step(float deltaTime) {
  // The clock ignores zero, negative and non-finite steps, so it never runs back; a NaN added once
  // would make every later due test false and stop the timers for good.
  if (std::isfinite(deltaTime) && deltaTime > 0) m_Clock += deltaTime;
  ShakeRequest shake;
  // The queue is emptied even without a shake camera, so requests do not pile up.
  while (m_Shakes.TryDequeue(shake))
    if (shakeCamera) shakeCamera->Request(static_cast<float>(shake.level), shake.seconds);

  // What was queued when the frame began; later requests wait for the next frame.
  newObjects.Drain(newObjects.SizeApprox(), [&](const Entry& e) {
    BattleEffectObject* o = e.obj;
    // Skips an entry whose object has since been handed out again, and one whose hand-out was
    // already unloaded; loading either would revive an effect that has ended.
    if (!o || o->handout() != e.handout || o->m_UnloadedFor.load(std::memory_order_acquire) == e.handout) return;
    o->Load(this);
    // An object can be loaded twice in one hand-out, as a rebound is, so the index test keeps it
    // from entering the list a second time. The live test leaves out one that ended inside its own
    // load.
    if (o->needUpdate() && o->m_UpdateIndex < 0 && o->live()) {
      o->m_UpdateIndex = static_cast<int32_t>(updateObjects.size());
      updateObjects.push_back(o);
    }
  });
  clearObjects.Drain(clearObjects.SizeApprox(), [&](const Entry& e) {
    BattleEffectObject* o = e.obj;
    if (!o || o->handout() != e.handout) return;
    o->Unload();
  });

  // Removed slots are squeezed out once they are half the list: O(1) a removal, order kept.
  if (m_Removed > 0 && m_Removed * 2 >= static_cast<int32_t>(updateObjects.size())) {
    size_t w = 0;
    for (BattleEffectObject* o : updateObjects) {
      if (!o) continue;
      o->m_UpdateIndex = static_cast<int32_t>(w);
      updateObjects[w++] = o;
    }
    updateObjects.resize(w);
    m_Removed = 0;
  }
  // The bound is fixed before the loop, and the null test skips slots emptied by a removal.
  m_Count = static_cast<int32_t>(updateObjects.size());
  if (m_Count > 0) {
    for (int32_t i = 0; i < m_Count; ++i)
      if (BattleEffectObject* o = updateObjects[static_cast<size_t>(i)]) o->Update(deltaTime);
  }

  if (shakeCamera) shakeCamera->Step(deltaTime, engine::World::Current().random());
  if constexpr (Tolvane::Logger::kDebugEnabled) {
    // One summary per second of the factory's clock, naming only types with live objects: " 0:3
    // 4:12" means 3 of type 0 and 12 of type 4.
    if (m_Clock >= m_NextSummary) {
      m_NextSummary = m_Clock + 1;
      std::string line = "[BattleEffects] live";
      for (int32_t t = 0; t < kTypeCount; ++t)
        if (m_Live[t] > 0) line += " " + std::to_string(t) + ":" + std::to_string(m_Live[t]);
      if (shakeCamera && shakeCamera->isShake && shakeCamera->shakeTime > 0)
        line += " shake " + std::to_string(shakeCamera->shakeLv);
      Tolvane::Logger::LogDebug(line);
    }
  }

  if (!m_Timers.empty()) {
    m_DueScratch.clear();
    for (size_t i = 0; i < m_Timers.size();) {
      // Due timers are moved out before any of them runs, because a callback may call After and
      // grow m_Timers. A timer added by a callback therefore waits for the next frame, even with a
      // delay of 0.
      if (m_Timers[i].due <= m_Clock) {
        m_DueScratch.push_back(std::move(m_Timers[i]));
        m_Timers.erase(m_Timers.begin() + static_cast<std::ptrdiff_t>(i));
      } else {
        ++i;
      }
    }
    // Due in the order they fell due, then in the order they were asked for.
    std::stable_sort(m_DueScratch.begin(), m_DueScratch.end(),
                     [](const Timer& a, const Timer& b) { return a.due < b.due; });
    std::weak_ptr<int> alive = m_Life;
    std::vector<Timer> due;
    due.swap(m_DueScratch);
    for (Timer& t : due) {
      // A callback may drop the factory; the local weak pointer tells that without touching a
      // member.
      if (alive.expired()) return;
      // A timer bound to an object runs only while the same hand-out is live. A timer with a null
      // object skips this test and runs whatever became of its requester.
      if (t.obj && (t.obj->handout() != t.handout || !t.obj->live())) continue;
      if (t.fn) t.fn();
    }
    due.clear();
    if (m_DueScratch.empty()) m_DueScratch.swap(due);
  }
}

// A negative or non-finite delay counts as 0. Such a timer runs in the current Step if it was
// asked for during a load or an update, since timers come last.
void BattleEffectFactory::After(float seconds, BattleEffectObject* obj, uint32_t h, std::function<void()> fn) {
  m_Timers.push_back({m_Clock + (std::isfinite(seconds) && seconds > 0 ? seconds : 0), obj, h, std::move(fn)});
}

// The entry carries the hand-out number, so OnLateStep can drop a swap whose object was unloaded
// or reused before the frame ended.
void BattleEffectFactory::AtEndOfFrame(MaterialEffectObject& obj) { m_EndOfFrame.push_back({&obj, obj.handout()}); }

void BattleEffectFactory::OnLateStep() {
  if (m_EndOfFrame.empty()) return;
  for (const Entry& e : m_EndOfFrame)
    if (e.obj->handout() == e.handout && e.obj->live()) static_cast<MaterialEffectObject*>(e.obj)->Swap();
  m_EndOfFrame.clear();
}

void BattleEffectFactory::RemoveFromUpdate(BattleEffectObject& obj) {
  // An index of -1 marks an object that is not in the list, so a repeated removal is harmless.
  if (obj.m_UpdateIndex < 0) return;
  if (removalBySearch) {
    auto it = std::find(updateObjects.begin(), updateObjects.end(), &obj);
    if (it != updateObjects.end()) updateObjects.erase(it);
    for (size_t i = 0; i < updateObjects.size(); ++i)
      if (updateObjects[i]) updateObjects[i]->m_UpdateIndex = static_cast<int32_t>(i);
  } else {
    // Emptying the slot leaves the indices of all other objects valid, where an erase would shift
    // those behind it; Step squeezes the holes out later.
    updateObjects[static_cast<size_t>(obj.m_UpdateIndex)] = nullptr;
    ++m_Removed;
  }
  obj.m_UpdateIndex = -1;
}

void BattleEffectFactory::NoteLive(BattleEffectObject& obj, int delta) { m_Live[static_cast<int32_t>(obj.type)] += delta; }

int32_t BattleEffectFactory::liveCount(EffectType type) const {
  const auto t = static_cast<int32_t>(type);
  return t >= 0 && t < kTypeCount ? m_Live[t] : 0;
}

int32_t BattleEffectFactory::liveTotal() const {
  int32_t n = 0;
  for (int32_t v : m_Live) n += v;
  return n;
}

size_t BattleEffectFactory::updateCount() const {
  // Emptied slots are still in the vector: 10 slots with 3 removed count as 7.
  return updateObjects.size() - static_cast<size_t>(m_Removed);
}

// Null results are cached too, so an unknown id is looked up in the table once and callers must
// test the row.
std::shared_ptr<const Pellon::TDEffect> BattleEffectFactory::EffectRow(int32_t id) {
  auto it = m_Rows.find(id);
  if (it != m_Rows.end()) return it->second;
  auto row = Pellon::TDEffectTable::GetData(id);
  m_Rows.emplace(id, row);
  return row;
}

// The caller shares ownership, so the log can outlive the factory. A second call replaces the
// factory's log, and later calls are recorded only in the new one.
std::shared_ptr<battle_headless::CallLog> BattleEffectFactory::StartLog(const Quarrin::BattleManager* battle) {
  m_OwnLog = std::make_shared<battle_headless::CallLog>();
  m_OwnLog->SetBattle(battle);
  log = m_OwnLog.get();
  return m_OwnLog;
}
