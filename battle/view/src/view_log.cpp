/*
 * Turns the state of a battle's views into indented text, one block per frame. WriteFrame is the
 * entry point: it writes the frame and tick, then hands the views to WriteView, which relies on
 * Describe to reduce the different view classes to one Shown record. Newly floated texts, live
 * effect counts and the camera follow. The set of texts seen in the previous frame is the state
 * carried between calls, so frames should be written in order.
 */
#include "battle_view/view_log.h"

#include <cstdio>
#include <string>

#include "battle_view/effects/battle_effect_factory.h"
#include "battle_view/hud/damage_text.h"
#include "battle_view/hud/hp_bar.h"
#include "battle_view/units/army_unit.h"
#include "battle_view/units/game_unit_factory.h"
#include "battle_view/units/hero_unit.h"
#include "battle_view/units/siege_views.h"
#include "battle_view/units/soldier_views.h"
#include "city/gpu_animator.h"
#include "engine/animation.h"
#include "engine/camera.h"
#include "engine/scene_object.h"
#include "engine/ui_graphics.h"
#include "engine/transform.h"

namespace battle_view {

namespace {

std::string Fixed(float v, int digits = 2) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.*f", digits, static_cast<double>(v));
  return buf;
}

std::string Point(const engine::Vector3& p) { return Fixed(p.x) + "," + Fixed(p.y) + "," + Fixed(p.z); }

const char* CampName(Quarrin::Camp c) { return c == Quarrin::Camp::Attacker ? "Attacker" : "Defender"; }

// Fields left empty or null are omitted from the line. The bar and band pointers are borrowed from
// the view, so a Shown must not outlive it.
struct Shown {
  const char* kind = "unit";
  std::string animation;
  std::string frame;  // the baked frame, or the skeletal state's played cycles
  const HpBar* bar = nullptr;
  const std::string* band = nullptr;
};

// Prefers what the animator reports and falls back to the requested name when that is empty.
// Without an animator the frame stays empty and is not printed.
void Baked(Shown& s, const GpuAnimator* a, const std::string& requested) {
  if (a) {
    s.animation = a->currentAnimation().empty() ? requested : a->currentAnimation();
    s.frame = std::to_string(a->curFrame());
  } else {
    s.animation = requested;
  }
}

// The integer part of normalizedTime counts finished cycles: 2.25 is a quarter of the way through
// the third.
void Skeletal(Shown& s, const engine::Animator* a, const std::string& requested) {
  s.animation = requested.empty() ? "-" : requested;  // its first state, asked for by no hook
  if (a) s.frame = Fixed(a->CurrentState(0).normalizedTime);
}

// The first matching cast wins, so a class deriving from another one tested here has to be tested
// before it.
Shown Describe(IGameUnit& v) {
  Shown s;
  if (auto* h = dynamic_cast<HeroUnit*>(&v)) {
    s.kind = "hero";
    Skeletal(s, h->animator(), h->curAnimation());
    s.bar = h->hpBar();
  } else if (auto* f = dynamic_cast<AirForceArmyUnit*>(&v)) {
    s.kind = "flyer";
    Baked(s, f->animator(), f->curAnimation());
    s.bar = f->hpBar();
  } else if (auto* st = dynamic_cast<StationUnit*>(&v)) {
    s.kind = "station";
    Baked(s, st->animator(), st->curAnimation());
    s.bar = st->hpBar();
  } else if (auto* t = dynamic_cast<TurretUnit*>(&v)) {
    s.kind = "turret";
    Skeletal(s, t->animator(), t->curAnimation());
    s.bar = t->hpBar();
  } else if (auto* w = dynamic_cast<WallUnit*>(&v)) {
    s.kind = "wall";
    s.band = &w->shownBand();
  } else if (auto* a = dynamic_cast<ArmyUnit*>(&v)) {
    s.kind = dynamic_cast<SummonUnit*>(&v) ? "summon" : "soldier";
    Baked(s, a->animator(), a->curAnimation());
    s.bar = a->hpBar();
  }
  return s;
}

}  // namespace

void ViewLog::WriteView(IGameUnit& v) {
  const Shown s = Describe(v);
  const Quarrin::Unit* u = v.GetUnit();
  // A view without a unit is written as index 0 with camp "-".
  out_ << "  " << s.kind << ' ' << (u ? u->index : 0) << ' ' << (u ? CampName(u->camp) : "-");
  engine::SceneObject* o = v.obj();
  if (!o) {
    out_ << " no model\n";
    return;
  }
  out_ << " at " << Point(o->transform().position());
  if (!o->active()) out_ << " hidden";
  if (!s.animation.empty()) out_ << " anim " << s.animation;
  if (!s.frame.empty()) out_ << ' ' << s.frame;
  if (s.bar) out_ << " bar " << Fixed(s.bar->shownFill(), 3) << (s.bar->isShow() ? "" : " off");
  if (s.band && !s.band->empty()) out_ << " band " << *s.band;
  out_ << '\n';
}

// Null units, effects or camera drop their own section; the frame line is still written.
void ViewLog::WriteFrame(int64_t frame, int32_t tick, const GameUnitFactory* units, const BattleEffectFactory* effects,
                         const engine::Camera* camera) {
  out_ << "frame " << frame << " tick " << tick << '\n';
  if (units) {
    for (ArmyUnit* v : units->views()) WriteView(*v);
    for (const auto& other : units->otherViews())
      if (other.view) WriteView(*other.view);
    for (IGameUnit* v : units->summonedViews()) WriteView(*v);
    // The numbers that began to float since the last frame, over the view they float over.
    std::set<const DamageText*> now;
    const_cast<GameUnitFactory*>(units)->damageTexts().ForEachShown([&](const DamageText& t) {
      // Recorded before the early return, so a text that is still floating stays known and is not
      // logged again next frame.
      now.insert(&t);
      if (shown_.count(&t)) return;
      const Quarrin::Unit* u = t.unit ? t.unit->GetUnit() : nullptr;
      out_ << "  text " << (u ? u->index : 0) << " \"" << (t.label ? t.label->text : std::string()) << "\" "
           << t.fontName;
      if (!t.glyphs.empty()) out_ << ' ' << t.glyphs.size() << " glyphs";
      out_ << '\n';
    });
    // Replacing the set, not merging into it, forgets texts that have gone, so the same object is
    // logged again when it reappears. The pointers are compared by address only.
    shown_ = std::move(now);
  }
  if (effects) {
    out_ << "  effects";
    // Types with nothing live are skipped: two live effects of type 3 give " 3:2", and none at all
    // leaves the bare word "effects".
    for (int32_t type = 0; type < BattleEffectFactory::kTypeCount; ++type)
      if (const int32_t n = effects->liveCount(static_cast<Quarrin::EffectType>(type)); n > 0)
        out_ << ' ' << type << ':' << n;
    out_ << '\n';
  }
  if (camera)
    out_ << "  camera " << Point(camera->transform().position()) << " fov " << Fixed(camera->fieldOfView, 1) << '\n';
}

}  // namespace battle_view
