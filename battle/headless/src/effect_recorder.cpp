/*
 * Stands in for the presentation's effects and sounds by writing each call as a line of text,
 * stamped with the battle's frame. The spawn calls that return an effect go through NewView, which
 * makes a numbered RecordedView; the view then logs its own later calls under that number.
 * Effects, views and sounds share one CallLog, so the lines keep the order of the calls across all
 * three. RecordingPorts::Attach ties the log and both recorders to a battle.
 */
#include "battle_headless/effect_recorder.h"

#include <ostream>

#include "battle_sim/battle/actor.h"
#include "battle_sim/battle/battle_manager.h"
#include "battle_sim/battle/config_ports.h"
#include "battle_sim/battle/unit.h"

namespace battle_headless {

using namespace Quarrin;

namespace {

// Units are named by index and configs by id, not by address, so the text does not vary with where
// objects lie in memory. Null becomes "none".
std::string UnitText(const Unit* u) { return u ? "unit " + std::to_string(u->index) : std::string("none"); }
std::string ConfigText(const IBuffConfig* c) { return c ? "buff " + std::to_string(c->id) : std::string("none"); }
std::string Flag(bool b) { return b ? "true" : "false"; }
std::string Int(int64_t v) { return std::to_string(v); }

}  // namespace

// Calls made before a battle is set are stamped with frame 0.
void CallLog::Add(std::string text) { m_calls.push_back({m_battle ? m_battle->frame : 0, std::move(text)}); }

int32_t CallLog::Count(std::string_view prefix) const {
  int32_t n = 0;
  // A prefix match: "SpawnBuffText" also counts SpawnBuffTextToLeader, while "SpawnBuffText " with
  // the space counts the one call alone.
  for (const RecordedCall& c : m_calls) n += std::string_view(c.text).starts_with(prefix) ? 1 : 0;
  return n;
}

void CallLog::Write(std::ostream& out) const {
  for (const RecordedCall& c : m_calls) out << c.frame << ' ' << c.text << '\n';
}

// ---- views ----

void RecordedView::SetEffect(BattleEffect* e) {
  effect = e;
  ++setEffects;
  m_log.Add("view " + Int(id) + " SetEffect");
}

void RecordedView::SetPath(int32_t path) {
  asset = path;
  m_log.Add("view " + Int(id) + " SetPath " + Int(path));
}

void RecordedView::Over(bool fadeOut) {
  ++overs;
  m_log.Add("view " + Int(id) + " Over " + Flag(fadeOut));
}

void RecordedView::totalTime(Fix value) {
  m_totalTime = value;
  // The raw fixed-point number, so the line is exact and free of rounding.
  m_log.Add("view " + Int(id) + " totalTime " + Int(value.RawValue()));
}

// ---- factory ----

RecordedView* EffectRecorder::View(const IEffectObject* view) const {
  // Compares addresses without reading through the given pointer, so null or a view made elsewhere
  // just gives null.
  for (const auto& v : m_views) {
    if (v.get() == view) return v.get();
  }
  return nullptr;
}

IEffectObject* EffectRecorder::NewView(std::string call, EffectType type, int32_t asset) {
  // The call is logged even when no view is made, and no number is used up. The battle then gets
  // null, as from a factory with nothing to show.
  if (nullViews) {
    m_log.Add(std::move(call) + " -> none");
    return nullptr;
  }
  // Numbers start at 1 and follow the order of creation: with two views made, the next is view 3.
  const int32_t id = static_cast<int32_t>(m_views.size()) + 1;
  // Each view has its own allocation, so pointers already handed to the battle stay valid when the
  // vector grows.
  m_views.push_back(std::make_unique<RecordedView>(m_log, id, type, asset));
  m_log.Add(std::move(call) + " -> view " + Int(id));
  return m_views.back().get();
}

IEffectObject* EffectRecorder::SpawnEffect(EffectType type, int32_t asset) {
  return NewView("SpawnEffect " + Int(static_cast<int32_t>(type)) + " " + Int(asset), type, asset);
}

// Logs the call and leaves the view in m_views, so its number and counters can still be read
// afterwards.
void EffectRecorder::DespawnEffect(IEffectObject* view) {
  const RecordedView* v = View(view);
  m_log.Add("DespawnEffect " + (v ? "view " + Int(v->id) : std::string("none")));
}

IEffectObject* EffectRecorder::SpawnBuffEffect(Unit* unit, int32_t effectId, IBuffConfig* config, bool showBuffText) {
  // The text is built from the arguments before the view exists; NewView adds the view's number,
  // as in "SpawnBuffEffect unit 4 310 buff 12 true -> view 7".
  return NewView("SpawnBuffEffect " + UnitText(unit) + " " + Int(effectId) + " " + ConfigText(config) + " " +
                     Flag(showBuffText),
                 EffectType::BUFF, effectId);
}

IEffectObject* EffectRecorder::SpawnWorldEffect(Unit* unit, Unit* performer, int32_t effectId, bool ignoreHeight,
                                                bool removeWhenPerformerDies, int32_t rotation) {
  return NewView("SpawnWorldEffect " + UnitText(unit) + " " + UnitText(performer) + " " + Int(effectId) + " " +
                     Flag(ignoreHeight) + " " + Flag(removeWhenPerformerDies) + " " + Int(rotation),
                 EffectType::WORLD, effectId);
}

IEffectObject* EffectRecorder::SpawnBindEffect(Unit* unit, int32_t effectId) {
  return NewView("SpawnBindEffect " + UnitText(unit) + " " + Int(effectId), EffectType::BIND, effectId);
}

IEffectObject* EffectRecorder::SpawnMaterialEffect(Unit* unit, std::string_view material) {
  // The material is a name, not a number, so the view's asset is 0 and the name stands in the log
  // line alone.
  return NewView("SpawnMaterialEffect " + UnitText(unit) + " " + std::string(material), EffectType::MATERIAL, 0);
}

IEffectObject* EffectRecorder::SpawnChangeMetarialAlphaEffect(Unit* unit, int32_t materialIndex,
                                                              std::string_view param, int32_t value) {
  return NewView("SpawnChangeMetarialAlphaEffect " + UnitText(unit) + " " + Int(materialIndex) + " " +
                     std::string(param) + " " + Int(value),
                 EffectType::CHANGE_METARIAL_ALPHA, 0);
}

// Returns no view, so like the other void calls below it leaves a log line and takes no number.
void EffectRecorder::SpawnBuffTextToLeader(Actor* actor, IBuffConfig* config) {
  m_log.Add("SpawnBuffTextToLeader " + (actor ? "squad " + Int(actor->index) : std::string("none")) + " " +
            ConfigText(config));
}

void EffectRecorder::SpawnBuffText(Unit* unit, IBuffConfig* config, bool isTriggerDesc) {
  m_log.Add("SpawnBuffText " + UnitText(unit) + " " + ConfigText(config) + " " + Flag(isTriggerDesc));
}

// Adding a half before the cut rounds to the nearest millisecond: 0.25 seconds gives 250.5, logged
// as 250ms.
void EffectRecorder::ShakeCamera(int32_t level, float seconds) {
  // Milliseconds, so that the log holds no float text.
  m_log.Add("ShakeCamera " + Int(level) + " " + Int(static_cast<int64_t>(seconds * 1000.0f + 0.5f)) + "ms");
}

void EffectRecorder::SpanFloatText(Unit* unit, std::string_view text) {
  m_log.Add("SpanFloatText " + UnitText(unit) + " " + std::string(text));
}

void EffectRecorder::SpanFloatImage(Unit* unit, std::string_view sprite) {
  m_log.Add("SpanFloatImage " + UnitText(unit) + " " + std::string(sprite));
}

void EffectRecorder::ReloadEffect(IEffectObject* view) {
  RecordedView* v = View(view);
  // The counter moves for known views; any other pointer still leaves a line, with "none".
  if (v) ++v->reloads;
  m_log.Add("ReloadEffect " + (v ? "view " + Int(v->id) : std::string("none")));
}

void EffectRecorder::SpawnFaceToCameraEffect(int32_t effectId) { m_log.Add("SpawnFaceToCameraEffect " + Int(effectId)); }

void EffectRecorder::SpawnLaserEffect(Unit* target, Unit* performer, int32_t effectId, int32_t hitEffectId) {
  m_log.Add("SpawnLaserEffect " + UnitText(target) + " " + UnitText(performer) + " " + Int(effectId) + " " +
            Int(hitEffectId));
}

void EffectRecorder::SpawnShuttleEffect(Unit* unit, Vector2 target, int32_t effectId, int32_t speed) {
  // The target is written as the raw values of x and y, joined by a comma.
  m_log.Add("SpawnShuttleEffect " + UnitText(unit) + " " + Int(target.x.RawValue()) + "," + Int(target.y.RawValue()) +
            " " + Int(effectId) + " " + Int(speed));
}

void EffectRecorder::SpawnHitEffect(Unit* unit, int32_t effectId) {
  m_log.Add("SpawnHitEffect " + UnitText(unit) + " " + Int(effectId));
}

// ---- sounds ----

void SoundRecorder::PlaySound(std::string_view eventID) { m_log.Add("PlaySound " + std::string(eventID)); }
void SoundRecorder::StopSound(std::string_view eventID) { m_log.Add("StopSound " + std::string(eventID)); }
void SoundRecorder::PlayHeroSound(std::string_view filenName) { m_log.Add("PlayHeroSound " + std::string(filenName)); }

// The manager gets plain pointers to members of this object, and the log keeps one to the manager
// for its frame numbers. Both must therefore stay alive and in place while the battle makes calls
// or lines are added.
void RecordingPorts::Attach(BattleManager& manager) {
  log.SetBattle(&manager);
  manager.effectObjectFactory = &effects;
  manager.soundPlayer = &sounds;
}

}  // namespace battle_headless
