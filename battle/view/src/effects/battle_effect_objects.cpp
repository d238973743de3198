/*
 * Shows single battle effects: projectiles, lasers, buffs, world and bound effects, material
 * changes, hits and floating texts. The base class stamps each hand-out with a number and notes it
 * at load, despawn request, unload and simulation end, so late or repeated calls can be told
 * apart. Objects take their data in the spawn call or SetEffect, build the visible part in OnLoad
 * and undo it in OnUnload. An object returns to its queue only after the last side using it, the
 * view or the simulation, is done. OnUnload also has to reset whatever the next hand-out may not
 * set.
 */
#include "battle_view/effects/battle_effect_objects.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <numbers>
#include <variant>

#include "battle_config/buff_config.h"
#include "battle_headless/effect_recorder.h"
#include "battle_sim/battle/actor.h"
#include "battle_sim/battle/battle_effect.h"
#include "battle_sim/battle/config_ports.h"
#include "battle_sim/battle/unit.h"
#include "battle_view/effects/battle_effect_factory.h"
#include "battle_view/units/army_unit.h"
#include "core/logger.h"
#include "engine/animation.h"
#include "engine/camera.h"
#include "engine/line_renderer.h"
#include "engine/particles.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/world.h"
#include "fx/effect_manager.h"
#include "resources/resource_manager.h"
#include "tables/gen/buff.h"
#include "tables/td_buff.h"
#include "tables/td_language_table.h"

using engine::Vector3;

namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Report keys, one bad thing per id: kind in the low byte.
int64_t ReportKey(int32_t id, int kind) { return (static_cast<int64_t>(id) << 8) | kind; }

// A projectile instance of the effect row's template, detached to the scene root.
engine::Transform* SpawnFor(BattleEffectFactory& f, int32_t id, bool logMissing) {
  // Id 0 means no effect and is not looked up. A missing row and a missing template end the same
  // way, with null and at most one error per id.
  auto row = id != 0 ? f.EffectRow(id) : nullptr;
  const std::string_view name = row ? row->assetName() : std::string_view();
  engine::Transform* inst = row ? f.SpawnEffectInstance(name) : nullptr;
  if (!inst) {
    if (logMissing && f.FirstReport(ReportKey(id, 1)))
      Tolvane::Logger::LogError("无法加载弹道资源" + (name.empty() ? std::to_string(id) : std::string(name)));
    return nullptr;
  }
  inst->SetParent(nullptr, true);
  return inst;
}

void Pitch(engine::Transform& t, float degrees) {
  // Replaces only the x angle, so the heading set by FaceTowards stays.
  Vector3 e = t.eulerAngles();
  e.x = degrees;
  t.SetEulerAngles(e);
}

engine::Renderer* FirstRenderer(engine::SceneObject* model) {
  return model ? model->GetComponentBelow<engine::Renderer>(true) : nullptr;
}

// The fade-out of an aura or world effect: its "fadeOut" state for 1 s, then stopped.
void FadeOut(BattleEffectFactory* f, const std::shared_ptr<EffectObject>& e) {
  if (!e) return;
  // An effect that is still loading has no model to search, so it is stopped at once, like one
  // without an animator.
  engine::Animator* anim = e->IsLoaded() ? e->Model->GetComponentBelow<engine::Animator>(true) : nullptr;
  if (!anim || !f) {
    e->StopImmediate();
    return;
  }
  anim->Play("fadeOut");
  // The timer holds a weak pointer and no object: the fade outlives the hand-out that started it,
  // but the timer does not keep the effect alive.
  std::weak_ptr<EffectObject> weak = e;
  f->After(1.0f, nullptr, 0, [weak] {
    if (auto s = weak.lock()) s->StopImmediate();
  });
}

}  // namespace

// ---- EffectUnit ----

EffectUnit EffectUnit::Of(Quarrin::Unit* u) {
  // Copies the unit's values as floats, so a view can be placed later without reading the
  // simulation's fields. A null unit gives an empty record, which the load methods test for.
  EffectUnit e;
  if (!u) return e;
  e.unit = u;
  e.view = dynamic_cast<IGameUnit*>(u);
  e.index = u->index;
  // The battle plane's y becomes z and the unit's height becomes y: a unit at (3, 5) with height 1
  // is placed at (3, 1, 5).
  e.pos = {u->pos.x.ToFloat(), u->y.ToFloat(), u->pos.y.ToFloat()};
  e.attackRange = u->attackRange.ToFloat();
  return e;
}

Vector3 EffectUnit::Position() const {
  // An army unit publishes its current position in atomics; any other unit keeps the position
  // copied at the spawn. The three loads are separate, so a point may mix two successive writes.
  if (auto* a = dynamic_cast<ArmyUnit*>(view)) {
    const auto& s = a->viewState();
    return {s.x.load(std::memory_order_relaxed), s.height.load(std::memory_order_relaxed),
            s.z.load(std::memory_order_relaxed)};
  }
  return pos;
}

engine::SceneObject* EffectUnit::Model() const { return view ? view->obj() : nullptr; }

// ---- the hand-out ----

void BattleEffectObject::HandOut(BattleEffectFactory& factory, battle_view::HandoverQueue<BattleEffectObject*>& queue) {
  // Starts a new use of the object. Subclass fields are not touched here; they hold what the last
  // OnUnload left until the spawn call sets them.
  m_Factory = &factory;
  pool = &queue;
  logId = 0;
  m_TotalTime = Quarrin::Fix();
  uint32_t h = m_Handout.load(std::memory_order_relaxed) + 1;
  // Number 0 is never given out: after 4294967295 the sum wraps to 0 and becomes 1.
  if (h == 0) h = 1;
  // Two sides when the simulation keeps the view and must end it with Over, one when only the view
  // uses it.
  m_Sides.store(simulationHolds() ? 2 : 1, std::memory_order_relaxed);
  // Stored last with release order, so a thread that acquires the new number also sees the resets
  // above.
  m_Handout.store(h, std::memory_order_release);
}

void BattleEffectObject::SideDone() {
  // fetch_sub returns the old count. Of two sides the first sees 2 and leaves; the second sees 1
  // and puts the object back, so it cannot be reused while the other side still works with it.
  if (m_Sides.fetch_sub(1, std::memory_order_acq_rel) == 1 && pool) pool->Enqueue(this);
}

// Only the first request of a hand-out is queued. That lets Update ask again every frame after the
// end time without filling the queue.
bool BattleEffectObject::RequestDespawn() {
  const uint32_t h = handout();
  if (!m_Factory || m_DespawnAskedFor.exchange(h, std::memory_order_acq_rel) == h) return false;
  m_Factory->clearQueue().Enqueue({this, h});
  return true;
}

// True between the load and the unload of the current hand-out; stamps from earlier hand-outs do
// not match the number.
bool BattleEffectObject::live() const {
  const uint32_t h = handout();
  return m_LoadedFor.load(std::memory_order_acquire) == h && m_UnloadedFor.load(std::memory_order_acquire) != h;
}

// For callbacks that fire at an unknown time, such as a unit's death: by then the object may serve
// another effect, and the old number keeps that one from being unloaded.
bool BattleEffectObject::UnloadIf(uint32_t h) {
  if (handout() != h || !live()) return false;
  Unload();
  return true;
}

void BattleEffectObject::Load(Quarrin::IEffectObjectFactory* factory) {
  // The hand-out set the factory; a load from another one is none of ours.
  if (m_Factory && factory && factory != m_Factory) return;
  const uint32_t h = handout();
  if (m_UnloadedFor.load(std::memory_order_acquire) == h) return;
  // The live count rises on the first load only. A second load in the same hand-out, as for a
  // rebound's next leg, still reaches OnLoad.
  if (m_LoadedFor.exchange(h, std::memory_order_acq_rel) != h && m_Factory) m_Factory->NoteLive(*this, +1);
  OnLoad();
}

// Takes down the current hand-out once and ends the view's side of it.
void BattleEffectObject::Unload() {
  const uint32_t h = handout();
  if (m_UnloadedFor.load(std::memory_order_acquire) == h) return;
  // An object unloaded before it was ever loaded was not counted as live, so it must not be
  // counted down.
  const bool wasLoaded = m_LoadedFor.load(std::memory_order_acquire) == h;
  // Stamped before the clean-up, so that a nested Unload returns at once and live() is already
  // false for callbacks.
  m_UnloadedFor.store(h, std::memory_order_release);
  if (m_Factory) {
    m_Factory->RemoveFromUpdate(*this);
    if (wasLoaded) m_Factory->NoteLive(*this, -1);
  }
  OnUnload();
  // Has to come last: from here on the object can be back in its queue and handed out again.
  SideDone();
}

// The simulation's end of the view. Some kinds also ask for the despawn here; the others end by
// their own rule. SideDone stays last, as in Unload.
void BattleEffectObject::Over(bool fadeOut) {
  const uint32_t h = handout();
  if (m_SimDoneFor == h) return;  // a second end of the same hand-out
  m_SimDoneFor = h;
  if (Logging()) LogCall(std::string("Over ") + (fadeOut ? "true" : "false"));
  OnOver(fadeOut);
  if (despawnOnOver()) RequestDespawn();
  if (simulationHolds()) SideDone();
}

// HandOut resets this to 0 and MakeFlight copies it, so it has to be set before SetEffect to count
// for the flight.
void BattleEffectObject::totalTime(Quarrin::Fix value) {
  m_TotalTime = value;
  if (Logging()) LogCall("totalTime " + std::to_string(value.RawValue()));
}

bool BattleEffectObject::Logging() const { return m_Factory && m_Factory->log && logId; }

void BattleEffectObject::LogCall(const std::string& text) const {
  if (Logging()) m_Factory->log->Add("view " + std::to_string(logId) + " " + text);
}

// ---- ballistic ----

BallisticObject::Flight BallisticObject::MakeFlight(Quarrin::BattleEffect* effect) const {
  // Copies everything the flight needs out of the simulation's effect. A null effect leaves has
  // false, and OnLoad then asks for the despawn instead of flying.
  Flight f;
  if (!effect) return f;
  f.has = true;
  f.performer = EffectUnit::Of(effect->performer);
  f.offset = {effect->offset.x.ToFloat(), effect->offset.y.ToFloat(), effect->offset.z.ToFloat()};
  f.speed = effect->speed.ToFloat();
  f.totalTime = m_TotalTime.ToFloat();
  if (auto* b = dynamic_cast<Quarrin::BallisticEffect*>(effect)) {
    f.targetPos = {b->targetPos.x.ToFloat(), b->targetPos.y.ToFloat(), b->targetPos.z.ToFloat()};
    f.gravity = b->gravity.ToFloat();
  }
  return f;
}

// SpawnEffect does not queue this kind, so this call is what brings the object to its load.
void BallisticObject::SetEffect(Quarrin::BattleEffect* effect) {
  CopyFlight(effect);
  speed = m_Flight.speed;
  g = m_Flight.gravity;
  if (Logging()) LogCall("SetEffect");
  if (m_Factory) m_Factory->QueueLoad(*this);
}

void BallisticObject::SetPath(int32_t id) {
  asset = id;
  if (Logging()) LogCall("SetPath " + std::to_string(id));
}

Vector3 BallisticObject::StartPoint(bool withHeight, bool* fromNode) const {
  // The weapon node's current position wins; without a view or a node the copied unit position
  // plus the effect's offset is used. Straight shots leave the offset's height out.
  const EffectUnit& p = m_Flight.performer;
  if (p.view) {
    if (engine::Transform* node = p.view->weaponNode()) {
      if (fromNode) *fromNode = true;
      return node->position();
    }
  }
  if (fromNode) *fromNode = false;
  return {p.pos.x + m_Flight.offset.x, p.pos.y + (withHeight ? m_Flight.offset.y : 0), p.pos.z + m_Flight.offset.z};
}

bool BallisticObject::SetUpParabola() {
  // Half the flight time is the climb. For a distance of 20, a speed of 10 and a gravity of 9.8,
  // half is 1 s, the upward speed 9.8, the launch angle atan(0.98), about 44.4 degrees, and the
  // turn rate 44.4 degrees a second.
  const float half = Vector3::Distance(m_SelfPos, m_targetPos) / speed * 0.5f;
  verticalSpeed = g * half;
  angle = static_cast<float>(std::atan(verticalSpeed / speed) * 57.29577951308232);
  angleSpeed = angle / half;
  // A speed of 0 or a target at the start point makes these values infinite or NaN; the caller
  // then drops the shot rather than place it at a broken position.
  return std::isfinite(angleSpeed) && std::isfinite(angle) && std::isfinite(verticalSpeed);
}

void BallisticObject::Pitch(float degrees) {
  if (transform) ::Pitch(*transform, degrees);
}

engine::Transform* BallisticObject::SpawnInstance(bool logMissing) {
  return m_Factory ? SpawnFor(*m_Factory, asset, logMissing) : nullptr;
}

engine::Transform* BallisticObject::TakeInstance() {
  engine::Transform* inst = SpawnInstance(true);
  if (inst) transform = inst;
  return inst;
}

void BallisticObject::OnLoad() {
  // Set back on each load, because a failed arc below turns it off and the object is reused.
  m_NeedUpdate = true;
  time = 0;
  engine::Transform* inst = m_Flight.has && m_Flight.performer ? TakeInstance() : nullptr;
  if (!inst) {
    RequestDespawn();
    return;
  }
  m_totalTime = m_Flight.totalTime - kEndEarly;
  // Without gravity the shot flies straight along its forward axis; the arc values are then
  // neither computed nor used.
  parabola = g > FLT_MIN;
  if (!parabola) {
    m_SelfPos = StartPoint(false);
    m_targetPos = m_Flight.targetPos;
    inst->SetPosition(m_SelfPos);
    inst->FaceTowards(m_targetPos, Vector3::up);
    return;
  }
  m_SelfPos = StartPoint(true);
  // The arc aims above the target point by offset, while a straight shot aims at the point itself.
  m_targetPos = m_Flight.targetPos + Vector3(0, offset, 0);
  if (!SetUpParabola()) {
    m_NeedUpdate = false;
    RequestDespawn();
    return;
  }
  inst->SetPosition(m_SelfPos);
  inst->FaceTowards(m_targetPos, Vector3::up);
  // FaceTowards has to come first: it sets the whole rotation, and the pitch then replaces its x
  // angle to raise the nose.
  Pitch(-angle);
  moveDirection = (m_targetPos - m_SelfPos).normalized();
}

void BallisticObject::Step(float dt) {
  if (!transform) return;
  if (!parabola) {
    transform->SetPosition(transform->position() + transform->forward() * (speed * dt));
    return;
  }
  // Moves along the line to the target and adds a vertical speed that falls with time. With an
  // upward speed of 9.8 and a gravity of 9.8 it is 4.9 after 0.5 s, 0 after 1 s and -9.8 after 2
  // s.
  transform->SetPosition(transform->position() + moveDirection * (speed * dt) +
                         Vector3::up * ((verticalSpeed - g * time) * dt));
  // The nose follows the arc: at 44.4 degrees the pitch runs from -44.4 at the start through 0 at
  // the top to 44.4 at the end.
  Pitch(angleSpeed * time - angle);
}

void BallisticObject::Update(float deltaTime) {
  time += deltaTime;
  Step(deltaTime);
  if (time > m_totalTime) RequestDespawn();
}

void BallisticObject::OnUnload() {
  if (transform && m_Factory) m_Factory->DespawnEffectInstance(transform.get());
  transform = {};
  // Drops the copied performer with its pointers, so a reused object cannot start from the last
  // flight's unit.
  m_Flight = {};
  time = 0;
  g = 0;
}

// ---- Bézier ----

void BezierObject::SetEffect(Quarrin::BattleEffect* effect) {
  CopyFlight(effect);
  speed = m_Flight.speed;
  // An effect of another kind has no spread data and gets the plain curve with an index and a
  // total of 0.
  if (auto* b = dynamic_cast<Quarrin::BezierBallisticEffect*>(effect)) {
    isRandom = b->isRandom;
    index = b->index;
    total = b->total;
  } else {
    isRandom = false;
    index = total = 0;
  }
  if (Logging()) LogCall("SetEffect");
  if (m_Factory) m_Factory->QueueLoad(*this);
}

Vector3 BezierObject::CurvePoint(float t) const {
  // Cubic curve through four points: t = 0 gives path[0] and t = 1 gives path[3], while the two
  // inner points only pull. At t = 0.5 the ends weigh 0.125 each and the inner points 0.375 each.
  const float u = 1 - t;
  return path[0] * (u * u * u) + path[2] * (3 * u * u * t) + path[1] * (3 * u * t * t) + path[3] * (t * t * t);
}

void BezierObject::OnLoad() {
  time = 0;
  // The model is needed for its right and forward axes, so a performer without one shows no
  // projectile.
  engine::SceneObject* model = m_Flight.performer.Model();
  engine::Transform* inst = m_Flight.has && m_Flight.performer && model ? TakeInstance() : nullptr;
  if (!inst) {
    RequestDespawn();
    return;
  }
  const Vector3 start = StartPoint(true);
  const Vector3 end = m_Flight.targetPos;
  const float d = Vector3::Distance(start, end);
  const Vector3 dir = (end - start).normalized();
  const Vector3 right = model->transform().right();
  const Vector3 forward = model->transform().forward();
  engine::Random& rnd = engine::World::Current().random();
  float lateral = 0, lift = 0;
  if (!isRandom) {
    // The farther the target lies off the model's forward, the wider the curve: 45 degrees at a
    // distance of 10 gives 45 / 90 * 10 * 5 = 25, and a target straight ahead gives 0.
    const float a = Vector3::Angle(dir, forward);
    lateral = a / 90 * d * 5;
    if (Vector3::Cross(forward, end).y <= 0) lateral = -lateral;
    lift = rnd.Float(0, 3);
  } else {
    // No attack range, or no count: no spread rather than a division by zero.
    const float range = m_Flight.performer.attackRange;
    const float r = range > 0 ? d / range : 0;
    const int32_t n = std::max(total, 1);
    // Shots of one volley rise to different heights: with 5 shots, index 2 adds sin(pi / 2) = 1
    // and indices 0 and 4 add about 0. The n > 1 test avoids dividing by zero for a single shot.
    lift = 2 * r;
    if (n > 1) lift += std::sin(static_cast<float>(index) / static_cast<float>(n - 1) * std::numbers::pi_v<float>);
    // The side offset grows with the index. For r = 1, 5 shots and index 2 it is 2 - 0.1 = 1.9
    // times offsetFactor; the side is then flipped at random.
    lateral = offsetFactor * r * static_cast<float>(index) - offsetFactor * r / static_cast<float>(n) * 0.5f;
    if (rnd.Int(0, 10) < 6) lateral = -lateral;
  }
  path[0] = start;
  path[1] = start + dir * (d * 0.3f) + right * lateral + Vector3::up * lift;
  path[2] = start + dir * (d * 0.6f) + right * lateral + Vector3::up * lift;
  path[3] = end;
  // Bad input shows up in the inner points, so this test stops the shot before its first Update
  // could use them.
  if (!Finite(path[1]) || !Finite(path[2])) {
    RequestDespawn();
    return;
  }
  flightTime = m_Flight.totalTime - kEndEarly;
  inst->SetPosition(start);
}

void BezierObject::Update(float deltaTime) {
  time += deltaTime;
  if (transform) {
    // The clamp holds the projectile at the end point in the last frame, and a flight time of 0 or
    // less puts it there at once.
    const float t = flightTime > 0 ? std::min(time / flightTime, 1.0f) : 1.0f;
    transform->SetPosition(CurvePoint(t));
  }
  if (time > flightTime) RequestDespawn();
}

// ---- rebound ----

void ReboundBallisticObject::SetEffect(Quarrin::BattleEffect* effect) {
  // The object may be in flight on the main thread when its next leg is set, so the new flight is
  // handed over whole through an atomic pointer instead of being written into m_Flight. If two
  // arrive before a load, the later one counts.
  auto next = std::make_shared<const Flight>(MakeFlight(effect));
  m_NextFlight.store(std::move(next), std::memory_order_release);
  if (Logging()) LogCall("SetEffect");
  if (m_Factory) m_Factory->QueueLoad(*this);
}

void ReboundBallisticObject::OnLoad() {
  // Taking the pointer out uses each new flight once; a load that finds none repeats with the
  // flight it already has.
  if (auto next = m_NextFlight.exchange(nullptr, std::memory_order_acq_rel)) {
    m_Flight = *next;
    speed = m_Flight.speed;
    g = m_Flight.gravity;
  }
  time = 0;
  // A new leg cancels an end noted during the previous one, and setting time to 0 makes Update fly
  // again.
  isOver.store(false, std::memory_order_release);
  m_NeedUpdate = true;
  if (!m_Flight.has || !m_Flight.performer) {
    RequestDespawn();
    return;
  }
  m_SelfPos = StartPoint(true);
  m_targetPos = m_Flight.targetPos + Vector3(0, offset, 0);
  if (!SetUpParabola()) {
    m_NeedUpdate = false;
    RequestDespawn();
    return;
  }
  parabola = true;
  // Only the first leg spawns an instance. Later legs keep it and fly on from where it hangs, so a
  // rebound does not jump back to the weapon.
  if (!transform) {
    engine::Transform* inst = SpawnInstance(false);
    if (!inst) {
      RequestDespawn();
      return;
    }
    transform = inst;
    inst->SetPosition(m_SelfPos);
  }
  transform->FaceTowards(m_targetPos, Vector3::up);
  Pitch(-angle);
  moveDirection = (m_targetPos - transform->position()).normalized();
  m_totalTime = m_Flight.totalTime;
}

void ReboundBallisticObject::Update(float deltaTime) {
  if (time <= m_totalTime) {
    time += deltaTime;
    Step(deltaTime);
    return;
  }
  // After a leg the projectile waits in place, either for a new load or for the simulation to
  // report the end.
  if (isOver.load(std::memory_order_acquire)) RequestDespawn();
}

void ReboundBallisticObject::OnUnload() {
  BallisticObject::OnUnload();
  // The base unload sets g to 0, so this line has to follow it. The next flight brings its own
  // gravity on load.
  g = 9.8f;
  isOver.store(false, std::memory_order_release);
  m_NeedUpdate = true;
}

// ---- shuttle ----

void ShuttleBallisticObj::OnLoad() {
  // Stays false until everything below has worked, so Update does nothing for a load that failed.
  m_Flying = false;
  time = 0;
  returning = false;
  if (!unit || !m_Factory) {
    RequestDespawn();
    return;
  }
  engine::Transform* node = unit.view ? unit.view->weaponNode() : nullptr;
  start = node ? node->position() : unit.pos;
  // The blade flies level: the target's height is replaced by that of the start point.
  end = {targetPos.x, start.y, targetPos.z};
  legTime = Vector3::Distance(start, end) / static_cast<float>(speed);
  // Catches a speed of 0, which makes the time infinite or NaN, and a negative one. A distance of
  // 12 at speed 6 gives 2 s for each leg.
  if (!(std::isfinite(legTime) && legTime >= 0) || speed <= 0) {
    RequestDespawn();
    return;
  }
  engine::Transform* inst = SpawnFor(*m_Factory, effectID, true);
  if (!inst) {
    RequestDespawn();
    return;
  }
  transform = inst;
  inst->SetPosition(start);
  m_Flying = true;
}

void ShuttleBallisticObj::Update(float deltaTime) {
  if (!m_Flying) return;
  time += deltaTime;
  if (!returning) {
    if (transform) transform->SetPosition(Vector3::Lerp(start, end, legTime > 0 ? time / legTime : 1));
    if (time < legTime) return;
    returning = true;
    // The rest of the frame counts for the way back: with a leg of 2 s and a time of 2.1, the
    // return begins at 0.1 s in this same call.
    time -= legTime;
    // Back to where the unit stands when the blade turns.
    engine::Transform* node = unit.view ? unit.view->weaponNode() : nullptr;
    // Read once, at the turn, so a unit that moves afterwards is not followed. The return takes
    // legTime again, however far the unit has gone.
    back = node ? node->position() : unit.Position();
  }
  if (transform) transform->SetPosition(Vector3::Lerp(end, back, legTime > 0 ? time / legTime : 1));
  if (time >= legTime) {
    m_Flying = false;
    RequestDespawn();
  }
}

void ShuttleBallisticObj::OnUnload() {
  if (transform && m_Factory) m_Factory->DespawnEffectInstance(transform.get());
  transform = {};
  unit = {};
  m_Flying = false;
}

// ---- laser ----

void LaserEffectObject::OnLoad() {
  time = 0;
  duration = kDefaultSeconds;
  auto row = asset != 0 && m_Factory ? m_Factory->EffectRow(asset) : nullptr;
  engine::Transform* inst = row ? m_Factory->SpawnEffectInstance(std::string(row->assetName())) : nullptr;
  if (!inst) {
    RequestDespawn();
    return;
  }
  inst->SetParent(nullptr, true);
  transform = inst;
  // The row's lifetime replaces the default only when it is above 0.
  if (row->lifetime() > 0) duration = row->lifetime();
  engine::Transform* from = performer.view ? performer.view->weaponNode() : nullptr;
  engine::Transform* to = target.view ? target.view->middleNode() : nullptr;
  line = inst->owner().GetComponentBelow<engine::LineRenderer>(true);
  if (line) {
    // The beam's ends are set once here and not updated, so it does not follow units that move. A
    // missing node falls back to the position copied at the spawn.
    line->SetPositionCount(2);
    line->SetPosition(0, from ? from->position() : performer.pos);
    line->SetPosition(1, to ? to->position() : target.pos);
  }
}

void LaserEffectObject::Update(float deltaTime) {
  time += deltaTime;
  if (time > duration) RequestDespawn();
}

void LaserEffectObject::OnUnload() {
  if (transform && m_Factory) m_Factory->DespawnEffectInstance(transform.get());
  transform = {};
  line = {};
  target = performer = {};
}

// ---- buff ----

void BuffEffectObject::SetConfig(const Quarrin::IBuffConfig* config) {
  // Copies all the text needs, so the load does not read the config object again. A null config
  // clears the fields of the previous hand-out.
  hasConfig = config != nullptr;
  buffId = config ? config->id : 0;
  triggerDesc = config ? config->triggerDesc : std::string();
  floatImage = config ? config->floatImage : std::string();
  triggerFloatImage = config ? config->triggerFloatImage : std::string();
  descArgs.reset();
  // Only the table-read buffs carry description arguments.
  if (const auto* read = dynamic_cast<const Pellon::BuffConfig*>(config); read && read->descArgs()) {
    descArgs.emplace();
    for (const auto& arg : *read->descArgs())
      std::visit([&](const auto& v) { descArgs->emplace_back(v); }, arg);
  }
}

void BuffEffectObject::ShowBuffText() {
  DamageTexts* texts = m_Factory->damageTexts;
  IGameUnit* view = unit.view;
  const bool overLeader = leader != nullptr;
  // The list holds the buffs now shown on the target, kept by squad index for a leader and by the
  // unit's view otherwise. A buff already in it is not shown again, and a unit without a view
  // shows nothing.
  std::vector<int>* list = overLeader ? &m_Factory->LeaderFloatBuffs(leaderIndex) : (view ? view->floatBuffs() : nullptr);
  if (!list || std::find(list->begin(), list->end(), buffId) != list->end()) return;
  // A trigger text uses the config's own key; otherwise the key is the description in the buff
  // table, empty when there is no row.
  std::string key = triggerDesc;
  if (!isTriggerDesc) {
    key.clear();
    if (Pellon::TDBuffTable::HasData(buffId))
      if (auto row = Pellon::TDBuffTable::GetData(buffId)) key = std::string(row->description());
  }
  // No text key means an image instead. It appears at once and enters neither the repeat list nor
  // the waiting count.
  if (key.empty()) {
    const std::string& name = isTriggerDesc ? triggerFloatImage : floatImage;
    // A squad's image floats over its first unit.
    if (!name.empty() && view && (!overLeader || leaderHasUnit)) texts->ShowImage(*view, name, true);
    return;
  }
  DamageText::HurtInfo record{0, DamageText::TextType::Buff,
                              descArgs ? Pellon::TDLanguageTable::GetFormat(key, *descArgs)
                                       : Pellon::TDLanguageTable::Get(key),
                              nullptr};
  // Texts on one target are spaced out: the first waits 0, and with two already waiting the next
  // waits 2 * BUFF_DELAY_TIME. The callback lowers the count when its text appears.
  int current = overLeader ? m_Factory->LeaderBuffInfoCount(leaderIndex) : view->buffInfoCount();
  const float delay = static_cast<float>(current) * BUFF_DELAY_TIME;
  if (overLeader) m_Factory->LeaderBuffInfoCount(leaderIndex) = current + 1;
  else view->SetBuffInfoCount(current + 1);
  // Entered now and not when the text appears, so a second request during the wait is refused as
  // well. It leaves the list CHECK_REPEAT_TIME after the text was shown.
  list->push_back(buffId);
  // The callback captures copies and not this, since the object may carry another buff by the time
  // it runs.
  BattleEffectFactory* f = m_Factory;
  const int32_t id = buffId;
  const int32_t leaderId = leaderIndex;
  // The routine belongs to the target, not to this hand-out: the object goes back at once.
  f->After(delay, nullptr, 0, [f, texts, view, overLeader, leaderId, id, record] {
    if (overLeader) --f->LeaderBuffInfoCount(leaderId);
    else view->SetBuffInfoCount(view->buffInfoCount() - 1);
    if (view) texts->ShowDamage(*view, record);
    f->After(CHECK_REPEAT_TIME, nullptr, 0, [f, view, overLeader, leaderId, id] {
      std::vector<int>* l = overLeader ? &f->LeaderFloatBuffs(leaderId) : view->floatBuffs();
      if (!l) return;
      auto it = std::find(l->begin(), l->end(), id);
      if (it != l->end()) l->erase(it);
    });
  });
}

void BuffEffectObject::OnLoad() {
  if (showBuffText && hasConfig && m_Factory->damageTexts &&
      m_Factory->damageTexts->isShowEffect.load(std::memory_order_acquire))
    ShowBuffText();
  if (textOnly) {
    // Nothing holds a text request: it goes back once shown.
    RequestDespawn();
    return;
  }
  // The simulation may have ended the buff before its load came up; then no effect is started.
  if (effectID == 0 || over.load(std::memory_order_acquire) || !m_Factory->EffectRow(effectID)) return;
  // With a view the effect is attached to the model, and a view without a model plays nothing.
  // Only a unit without a view gets the effect at its copied position.
  if (unit.view) {
    if (engine::SceneObject* model = unit.Model()) effectObject = EffectManager::Play(effectID, model->transform());
    return;
  }
  effectObject = EffectManager::Play(effectID, unit.pos);
}

void BuffEffectObject::OnUnload() {
  FadeOut(m_Factory, effectObject);
  effectObject.reset();
  // These resets matter to the next user: a buff handed out through SpawnEffect gets none of these
  // fields set and would otherwise replay the last one.
  hasConfig = false;
  buffId = 0;
  effectID = 0;
  over.store(false, std::memory_order_release);
  isTriggerDesc = false;
  showBuffText = false;
  textOnly = false;
  unit = {};
  leader = nullptr;
  leaderIndex = 0;
  leaderHasUnit = false;
}

// ---- world ----

void WorldEffectObject::OnLoad() {
  // Nothing is played without a unit or a table row, but the object stays live until its despawn
  // is asked for.
  if (!unit || !m_Factory || effectID == 0 || !m_Factory->EffectRow(effectID)) return;
  playedAt = {unit.pos.x, ignoreY ? Quarrin::Unit::LAND_HEIGHT.ToFloat() : unit.pos.y, unit.pos.z};
  // The callbacks below can fire after the object was reused or the factory dropped. They test
  // life first, because self is deleted along with the factory, and only then compare the hand-out
  // number.
  std::weak_ptr<int> life = m_Factory->life();
  const uint32_t h = handout();
  WorldEffectObject* self = this;
  m_EffectObject = EffectManager::Play(effectID, playedAt, EffectLoadCallback([life, self, h](EffectObject* e) {
    if (life.expired() || self->handout() != h || !self->live() || !e || !e->IsLoaded()) return;
    engine::SceneObject* model = self->unit.Model();
    if (!model) return;
    const int32_t r = self->rotateType;
    // Rotation 0 clears the model's turn, 2 takes the unit's, and 1 takes the unit's only when
    // there is a performer. Any other value leaves the effect as loaded.
    if (r == 0) e->Model->transform().SetLocalEulerAngles({0, 0, 0});
    else if (r == 2 || (r == 1 && self->performer)) e->Model->transform().SetLocalEulerAngles(model->transform().localEulerAngles());
  }));
  if (removeWhenPerformerDie && performer.view) {
    performer.view->SetDieCallBack([life, self, h] {
      if (!life.expired()) self->UnloadIf(h);
    });
  }
}

void WorldEffectObject::OnUnload() {
  if (m_EffectObject) {
    if (!fadeOut.load(std::memory_order_acquire)) m_EffectObject->StopImmediate();
    else if (m_EffectObject->IsLoaded()) FadeOut(m_Factory, m_EffectObject);
  }
  m_EffectObject.reset();
  fadeOut.store(false, std::memory_order_release);
  unit = performer = {};
}

// ---- bound ----

void BindEffectObject::OnLoad() {
  // A bound effect needs a model to hang on; without one it is given back. A non-null model also
  // proves that unit.view is set, which the last step relies on.
  engine::SceneObject* model = unit.Model();
  if (!model) {
    RequestDespawn();
    return;
  }
  if (effectID != 0 && m_Factory->EffectRow(effectID))
    m_EffectObject = EffectManager::Play(effectID, model->transform());
  std::weak_ptr<int> life = m_Factory->life();
  const uint32_t h = handout();
  BindEffectObject* self = this;
  // The death of the unit unloads the effect directly instead of queueing a despawn for the next
  // step.
  unit.view->SetDieCallBack([life, self, h] {
    if (!life.expired()) self->UnloadIf(h);
  });
}

void BindEffectObject::OnUnload() {
  if (m_EffectObject) m_EffectObject->StopImmediate();
  m_EffectObject.reset();
  unit = {};
}

// ---- material swap ----

void MaterialEffectObject::OnLoad() {
  engine::SceneObject* model = unit.Model();
  engine::Renderer* r = FirstRenderer(model);
  if (!r) return;
  render = r;
  swapPending = true;
  // The swap waits for OnLateStep, after this frame's updates, and render is kept for it. A model
  // without a renderer never gets this far.
  m_Factory->AtEndOfFrame(*this);
}

void MaterialEffectObject::Swap() {
  swapPending = false;
  if (!render) return;
  const std::string name = Lower(materialName);
  const std::string bundle = "effect/material/" + name;
  auto mat = Tolvane::ResourceManager::LoadAsset<engine::Material>(bundle, name, engine::AssetKind::Material);
  Tolvane::ResourceManager::UnloadSyncLoadedBundle(bundle);
  if (!mat) {
    // Keep the model's own look rather than leaving it without a usable material; said once.
    if (m_Factory->FirstReport(ReportKey(static_cast<int32_t>(std::hash<std::string>{}(name) & 0x7fffffff), 2)))
      Tolvane::Logger::LogWarning("MaterialEffectObject: no material " + bundle);
    return;
  }
  // Set only when the new material was loaded, so OnUnload can take a non-null oldMaterial as
  // proof that there is something to put back.
  oldMaterial = render->sharedMaterial();
  render->SetSharedMaterial(std::move(mat));
}

void MaterialEffectObject::OnUnload() {
  // A swap still waiting for the end of the frame is dropped with the hand-out.
  swapPending = false;
  if (oldMaterial && render) {
    std::shared_ptr<engine::Material> back = oldMaterial;
    // A hero view that keeps its own original material gets that one back instead of the one found
    // at the swap, which may itself have come from another effect.
    if (unit.view && unit.view->IsHeroView() && unit.view->oldMaterial()) back = unit.view->oldMaterial();
    render->SetSharedMaterial(std::move(back));
  }
  render = {};
  oldMaterial.reset();
  unit = {};
}

// ---- alpha ----

void ChangeMaterialAlphaEffectObj::OnLoad() {
  engine::Renderer* r = FirstRenderer(unit.Model());
  if (!r) return;
  const int count = r->materialCount();
  // Valid indices run from 0 to count - 1, so a model with 3 materials accepts 0 to 2. A bad index
  // is logged and changes nothing.
  if (index < 0 || index >= count) {
    Tolvane::Logger::Log("改变材质特效索引错误 材质数" + std::to_string(count) + "  索引" + std::to_string(index));
    return;
  }
  render = r;
  auto mats = r->materials();
  material = mats[static_cast<size_t>(index)];
  if (!material) return;
  // The whole colour is saved for OnUnload and only the alpha is replaced. The value is on a scale
  // of 255: 128 becomes about 0.502.
  origionColor = material->GetColor(paramName);
  engine::Color c = origionColor;
  c.a = static_cast<float>(value) / 255.0f;
  material->SetColor(paramName, c);
}

void ChangeMaterialAlphaEffectObj::OnUnload() {
  // Material is set only after the index test passed, so a load that stopped early restores
  // nothing.
  if (material) material->SetColor(paramName, origionColor);
  render = {};
  material.reset();
  unit = {};
}

// ---- camera-facing ----

void FaceToCameraObject::OnLoad() {
  // Without a main camera or a table row nothing plays, and the object goes back all the same.
  engine::Camera* cam = engine::Camera::Main();
  if (cam && effectID != 0 && m_Factory->EffectRow(effectID)) m_EffectObject = EffectManager::Play(effectID, cam->transform());
  // Nothing ends it but its lifetime: the object goes back, the effect plays on.
  m_EffectObject.reset();
  RequestDespawn();
}

// ---- hit ----

void HitEffectObject::OnLoad() {
  auto row = effectID != 0 ? m_Factory->EffectRow(effectID) : nullptr;
  if (row) {
    // Attached to the model when the target has a view, otherwise played at the position copied at
    // the spawn.
    if (target.view) {
      if (engine::SceneObject* model = target.Model()) effect = EffectManager::Play(effectID, model->transform());
    } else {
      effect = EffectManager::Play(effectID, target.pos);
    }
  }
  if (!effect) {
    RequestDespawn();
    return;
  }
  // A negative lifetime counts as 0, and the timer then fires in the same step as the load.
  const float lifetime = std::max(row->lifetime(), 0.0f);
  HitEffectObject* self = this;
  // The timer is bound to this hand-out, so the factory skips it once the object was unloaded or
  // reused; that is why the bare self pointer is enough.
  m_Factory->After(lifetime, this, handout(), [self] { self->RequestDespawn(); });
}

void HitEffectObject::OnUnload() {
  // A looping hit effect has no end of its own.
  if (effect && effect->IsLoop()) effect->StopImmediate();
  effect.reset();
  // Lets SpawnHitEffect accept the next hit on this unit. Failed loads reach this line through
  // their despawn request; a path that skipped it would leave the unit without hit effects from
  // then on.
  if (flag) flag->store(false, std::memory_order_release);
  flag = nullptr;
  target = {};
}

// ---- floating texts and images ----

void FloatTextEffectObject::OnLoad() {
  // The text or image lives on in the texts component, so the object is given back in any case.
  // Without that component or a view nothing is shown.
  DamageTexts* texts = m_Factory->damageTexts;
  if (texts && unit.view) {
    if (type == Quarrin::EffectType::FLOAT_TEXT)
      texts->ShowDamage(*unit.view, {0, DamageText::TextType::Buff, msg, nullptr});
    else
      texts->ShowImage(*unit.view, msg, true);
  }
  RequestDespawn();
}
