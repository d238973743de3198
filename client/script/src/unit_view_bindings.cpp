// The hero, siege and flyer views, the turret and boss bars, and the animation players as the
// scripts reach them.
#include <memory>
#include <string>

#include "battle_sim/battle/unit.h"
#include "battle_view/hud/turret_boss_bars.h"
#include "battle_view/units/game_unit_factory.h"
#include "battle_view/units/hero_unit.h"
#include "battle_view/units/siege_views.h"
#include "battle_view/units/soldier_views.h"
#include "city/animation_player.h"
#include "client_script/bindings.h"
#include "client_script/type_names.h"
#include "engine/scene_object.h"

// Lets these classes cross to scripts as engine object pointers. Hero, wall and turret views are
// not in the list because they travel as unit payloads.
TOLVANE_SCRIPT_ENGINE_OBJECT(GameUnitFactory)  // the same as the unit views' bindings declare
TOLVANE_SCRIPT_ENGINE_OBJECT(HpBar)
TOLVANE_SCRIPT_ENGINE_OBJECT(TurretHpBar)
TOLVANE_SCRIPT_ENGINE_OBJECT(BossHpBar)
TOLVANE_SCRIPT_ENGINE_OBJECT(AnimationPlayer)

namespace Tolvane::Script {

// The name in quotes matches the class name given to t.Class further down; keep the two the same.
TOLVANE_SCRIPT_TYPE_NAME(TurretHpBar, "TurretHpBar")
TOLVANE_SCRIPT_TYPE_NAME(BossHpBar, "BossHpBar")

namespace {

using engine::Value;

// Wraps a view for scripts as a payload holding its Quarrin::Unit pointer. A null view, or one
// without a unit, becomes an empty value. The shared pointer owns just the pointer inside it, so a
// script's handle does not extend the unit's life.
Value UnitOf(IGameUnit* v) {
  Quarrin::Unit* u = v ? v->GetUnit() : nullptr;
  return u ? Value::Payload(std::make_shared<Quarrin::Unit*>(u)) : Value();
}

// Turns a script's payload back into a view of the wanted class. The message always names argument
// 1, so use this for a binding's first argument alone.
template <class V>
V& Need(const Value& v, const char* what) {
  auto p = v.PayloadShared<Quarrin::Unit*>();
  // A payload of another type, a null unit and a unit of another class all end as null here and
  // raise the same binding error.
  auto* view = p ? dynamic_cast<V*>(*p) : nullptr;
  if (!view) throw script::BindingError(std::string("bad argument #1 (") + what + " expected)");
  return *view;
}

HeroUnit& Hero(const Value& v) { return Need<HeroUnit>(v, "HeroUnit"); }
WallUnit& Wall(const Value& v) { return Need<WallUnit>(v, "WallUnit"); }
TurretUnit& Turret(const Value& v) { return Need<TurretUnit>(v, "TurretUnit"); }

// An empty Action becomes an empty std::function, so a script can clear a callback by setting
// none.
std::function<void()> Call(Action<> fn) { return fn ? std::function<void()>(fn) : nullptr; }

// Each entry finds the view again from its payload, so a handle of the wrong kind fails before
// anything is touched. set_id and set_star write the fields directly and trigger nothing else
// here.
void BindHero(BindingTable& t) {
  t.Class("HeroUnit")
      .Function("id", [](Value v) { return Hero(v).id; })
      .Function("set_id", [](Value v, int32_t id) { Hero(v).id = id; })
      .Function("star", [](Value v) { return Hero(v).star; })
      .Function("set_star", [](Value v, int32_t s) { Hero(v).star = s; })
      .Function("obj", [](Value v) { return Hero(v).obj(); })
      .Function("hpBar", [](Value v) { return Hero(v).hpBar(); })
      .Function("isDie", [](Value v) { return Hero(v).isDie(); })
      .Function("curAnimation", [](Value v) { return Hero(v).curAnimation(); })
      .Function("Height", [](Value v) { return Hero(v).Height(); })
      .Function("SetBrightness", [](Value v, float f) { Hero(v).SetBrightness(f); })
      .Function("CreateBossHpBar", [](Value v) { return Hero(v).CreateBossHpBar(); })
      .Function("set_hpChangeCall", [](Value v, Action<> fn) { Hero(v).hpChangeCall = Call(fn); })
      .Function("set_rageChangeCall", [](Value v, Action<> fn) { Hero(v).rageChangeCall = Call(fn); })
      .Function("set_dieCall", [](Value v, Action<> fn) { Hero(v).dieCall = Call(fn); })
      .Function("set_rageSkillCastCall", [](Value v, Action<> fn) { Hero(v).rageSkillCastCall = Call(fn); })
      .Function("set_guideAction", [](Value v, Action<std::string> fn) {
        // The field hands over a const reference while the Action is declared with a string by
        // value; the lambda bridges the two and keeps its own copy of fn.
        Hero(v).guideAction = fn ? std::function<void(const std::string&)>([fn](const std::string& s) { fn(s); })
                                 : nullptr;
      });
}

// Walls and turrets arrive as unit payloads and are checked by Need, whereas the bars and the
// factory arrive as typed pointers and go through NeedObject.
void BindSiege(BindingTable& t) {
  t.Class("WallUnit")
      .Function("SetHp", [](Value v, int32_t hp, int32_t maxHp) { Wall(v).SetHp(hp, maxHp); })
      .Function("PlayEffect", [](Value v, int32_t index, float num) { Wall(v).PlayEffect(index, num); })
      .Function("AddEffectPos", [](Value v, float x, float y, float z) { Wall(v).effectPos.push_back({x, y, z}); })
      .Function("set_hurtAction", [](Value v, Action<int32_t> fn) {
        // Setting a callback replaces the earlier one, here and in the other set_ entries of this
        // table.
        Wall(v).hurtAction = fn ? std::function<void(int32_t)>(fn) : nullptr;
      })
      .Function("set_plunderingAction", [](Value v, Action<Value, Value> fn) {
        // Both units reach the script in the form UnitOf produces, so it can pass either one on to
        // ViewKind or to the unit bindings. A missing second unit arrives as an empty value, and
        // the script has to allow for that.
        Wall(v).plunderingAction = fn ? std::function<void(WallUnit&, Quarrin::Unit*)>([fn](WallUnit& w, Quarrin::Unit* a) {
          fn(UnitOf(&w), a ? Value::Payload(std::make_shared<Quarrin::Unit*>(a)) : Value());
        })
                                      : nullptr;
      })
      .Function("shownBand", [](Value v) { return Wall(v).shownBand(); })
      // The damage all the battle's walls took; the scripts reset it.
      .Function("totalDamage", [](Value v) {
        auto& w = Wall(v);
        // A wall without totals reads as 0. The counter is atomic, so it is loaded explicitly and
        // returned as a plain 64-bit number.
        return w.totals ? w.totals->totalDamage.load() : int64_t{0};
      })
      .Function("ResetTotalDamage", [](Value v) {
        // Clears the counter that totalDamage reads through the same pointer; a wall without
        // totals is left as it is.
        if (auto& tot = Wall(v).totals) tot->totalDamage.store(0);
      });
  // SetSceneObject2 and set_turretHpBar pass on the pointer they are given without a check of
  // their own.
  t.Class("TurretUnit")
      .Function("obj", [](Value v) { return Turret(v).obj(); })
      .Function("SetSceneObject2", [](Value v, engine::SceneObject* o) { Turret(v).SetSceneObject2(o); })
      .Function("set_turretHpBar", [](Value v, TurretHpBar* b) { Turret(v).turretHpBar = b; })
      .Function("isDie", [](Value v) { return Turret(v).isDie(); });
  t.Class("TurretHpBar")
      .Function("AddBullet",
                [](TurretHpBar* b, int32_t id, int32_t count, int32_t perCost, int32_t maxAttacks) {
                  // The braces fill AddBullet's argument by position, so the order id, count,
                  // perCost, maxAttacks has to follow that type's fields.
                  NeedObject(b, "the bar").AddBullet({id, count, perCost, maxAttacks});
                })
      .Function("ChangeBullet", [](TurretHpBar* b, int32_t id, int32_t count) { NeedObject(b, "the bar").ChangeBullet(id, count); })
      .Function("CleanTotalBulletTimes", [](TurretHpBar* b) { NeedObject(b, "the bar").CleanTotalBulletTimes(); })
      .Function("curAttackTimes", [](TurretHpBar* b) { return NeedObject(b, "the bar").curAttackTimes; });
  // The bar comes from a hero's CreateBossHpBar; hpLoopCount and numText read back what it holds.
  t.Class("BossHpBar")
      .Function("InitHp", [](BossHpBar* b, int32_t hp) { NeedObject(b, "the bar").InitHp(hp); })
      .Function("numText", [](BossHpBar* b) { return NeedObject(b, "the bar").numText(); })
      .Function("hpLoopCount", [](BossHpBar* b) { return NeedObject(b, "the bar").hpLoopCount(); });
  // Scripts walk the views by asking for otherViewCount and then calling otherView with 0 up to
  // the count less one.
  t.Class("GameUnitFactory")
      // The set-up's heroes, flyers, walls, turrets and stations.
      .Function("otherViewCount",
                [](GameUnitFactory* f) { return static_cast<int64_t>(NeedObject(f, "the factory").otherViews().size()); })
      .Function("otherView", [](GameUnitFactory* f, int64_t i) {
        const auto& v = NeedObject(f, "the factory").otherViews();
        // With three views, indexes 0 to 2 are valid, and 3 or -1 give an empty value. A view that
        // has no unit gives an empty value too, so loop by the count and do not stop at the first
        // empty one.
        return i >= 0 && static_cast<size_t>(i) < v.size() ? UnitOf(v[static_cast<size_t>(i)].view) : Value();
      })
      // "HeroUnit", "WallUnit", "TurretUnit", "StationUnit", "AirForceArmyUnit" or "ArmyUnit".
      .Function("ViewKind", [](Value v) -> std::string {
        auto p = v.PayloadShared<Quarrin::Unit*>();
        Quarrin::Unit* u = p ? *p : nullptr;
        // The first cast that succeeds decides the name. A class derived from another in this
        // chain must be tested before its base, or it would be reported under the base's name.
        if (dynamic_cast<HeroUnit*>(u)) return "HeroUnit";
        if (dynamic_cast<WallUnit*>(u)) return "WallUnit";
        if (dynamic_cast<TurretUnit*>(u)) return "TurretUnit";
        if (dynamic_cast<StationUnit*>(u)) return "StationUnit";
        if (dynamic_cast<AirForceArmyUnit*>(u)) return "AirForceArmyUnit";
        if (dynamic_cast<ArmyUnit*>(u)) return "ArmyUnit";
        // Reached with a payload of another type, a null unit, or a unit that is none of the
        // classes above.
        throw script::BindingError("bad argument #1 (a unit view expected)");
      });
}

// PlayOn and Remove take the target scene object, while the other entries take a player. The two
// forms of PlayOn differ by the extra asset name.
void BindAnimationPlayers(BindingTable& t) {
  t.Class("AnimationPlayer")
      .Overloads(
          "PlayOn", [](engine::SceneObject* target, std::string abName) { return AnimationPlayer::PlayOn(target, abName); },
          [](engine::SceneObject* target, std::string abName, std::string asset) {
            return AnimationPlayer::PlayOn(target, abName, asset);
          })
      .Function("Remove", [](engine::SceneObject* target) { AnimationPlayer::Remove(target); })
      .Function("Play", [](AnimationPlayer* p) { NeedObject(p, "the player").Play(); })
      .Function("GotoEnd", [](AnimationPlayer* p) { NeedObject(p, "the player").GotoEnd(); })
      .Function("isRunning", [](AnimationPlayer* p) { return NeedObject(p, "the player").isRunning(); })
      .Function("set_dontRemove", [](AnimationPlayer* p, bool v) { NeedObject(p, "the player").dontRemove = v; })
      .Function("set_intValue", [](AnimationPlayer* p, int32_t v) { NeedObject(p, "the player").intValue = v; })
      .Function("intValue", [](AnimationPlayer* p) { return NeedObject(p, "the player").intValue; })
      .Function("set_stringValue", [](AnimationPlayer* p, std::string v) { NeedObject(p, "the player").stringValue = v; })
      .Function("stringValue", [](AnimationPlayer* p) { return NeedObject(p, "the player").stringValue; })
      .Function("set_onPlayEnd", [](AnimationPlayer* p, Action<AnimationPlayer*> fn) {
        // The player passes itself as a reference; the script receives it as a pointer, the form
        // in which the other entries here accept it. An empty Action clears the callback.
        NeedObject(p, "the player").onPlayEnd =
            fn ? std::function<void(AnimationPlayer&)>([fn](AnimationPlayer& self) { fn(&self); }) : nullptr;
      });
}

}  // namespace

// Fills the given domain through one table. A new Bind function has to be called here too, or its
// classes stay unknown to scripts.
void RegisterUnitViewBindings(const std::shared_ptr<AppDomain>& domain) {
  BindingTable t(domain);
  BindHero(t);
  BindSiege(t);
  BindAnimationPlayers(t);
}

}  // namespace Tolvane::Script
