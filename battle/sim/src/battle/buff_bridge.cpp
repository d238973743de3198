// Present bodies of the buff rules' bridge. The skill facts come from SkillBuffFacts until the
// skill class keeps them itself; the searches follow the battle-wide rules (squads of the camp in
// index order, their units in order, range plus the unit's radius, boundary included) without
// the siege walls; no area unit is built yet.
#include "battle_sim/battle/buff_bridge.h"

#include <algorithm>

#include "battle_sim/battle/actor.h"
#include "battle_sim/battle/battle_manager.h"
#include "battle_sim/battle/helper.h"
#include "battle_sim/battle/skill.h"
#include "battle_sim/battle/unit.h"

namespace Quarrin::buffbridge {

namespace {

const SkillBuffFacts* Facts(const Skill& s) { return dynamic_cast<const SkillBuffFacts*>(&s); }
SkillBuffFacts* Facts(Skill& s) { return dynamic_cast<SkillBuffFacts*>(&s); }

const ActorList* CampList(const Unit& u, Camp camp) {
  if (!u.manager) return nullptr;
  return camp == Camp::Defender ? &u.manager->defActors : &u.manager->atkActors;
}

enum class Squads { All, Heroes, Troops };

void FindIn(const Unit& from, std::vector<Unit*>& out, Fix range, Camp camp, Squads which,
            std::vector<Actor*>* leaders) {
  const ActorList* list = CampList(from, camp);
  if (!list) return;
  for (const ActorPtr& squad : *list) {
    if (which == Squads::Heroes && !squad->isHero) continue;
    if (which == Squads::Troops && squad->isHero) continue;
    bool all = true;
    for (const UnitPtr& u : squad->units) {
      if (Helper::IsUnitInRange(from.pos, *u, range + u->radius)) {
        out.push_back(u.get());
      } else {
        all = false;
      }
    }
    if (leaders && !squad->isHero && all) leaders->push_back(squad.get());
  }
}

}  // namespace

int32_t TargetType(const Skill& skill) {
  const SkillBuffFacts* f = Facts(skill);
  return f ? f->factTargetType : 8;
}

int32_t RowTargetType(const Skill& skill) {
  const SkillBuffFacts* f = Facts(skill);
  return f ? f->factRowTargetType : 8;
}

int32_t ConfigId(const Skill& skill) { return skill.configId; }

bool IsCritical(const Skill& skill) { return skill.isCritical; }

void SetExtraCriticalFactor(Skill& skill, int32_t value) {
  if (SkillBuffFacts* f = Facts(skill)) f->factExtraCriticalFactor = value;
}

void SetExtendParam(Skill& skill, int32_t paramType, int32_t value) {
  if (SkillBuffFacts* f = Facts(skill)) f->factExtendParams[paramType] = value;
}

void MergeValueTypes(Skill& skill, const ValueTypeMap& values) {
  SkillBuffFacts* f = Facts(skill);
  if (!f) return;
  ValueTypeMap merged;
  for (const auto& [type, value] : f->factValueTypes) {
    const int32_t* replaced = values.Find(type);
    merged.Add(type, replaced ? *replaced : value);
  }
  for (const auto& [type, value] : values) merged.Add(type, value);  // new keys after the old ones
  f->factValueTypes = std::move(merged);
}

void FindUnitsInRange(const Unit& origin, Camp camp, Vector2 from, Fix range, std::vector<Unit*>& out) {
  const ActorList* list = CampList(origin, camp);
  if (!list) return;
  for (const ActorPtr& squad : *list) {
    for (const UnitPtr& u : squad->units) {
      if (u->IsAlive() && Helper::IsUnitInRange(from, *u, range + u->radius)) out.push_back(u.get());
    }
  }
}

void FindAllForBuffAttach(const Unit& performer, std::vector<Unit*>& out, Fix range, Camp camp,
                          std::vector<Actor*>* leaders) {
  FindIn(performer, out, range, camp, Squads::All, leaders);
}

void FindArmyForBuffAttach(const Unit& performer, std::vector<Unit*>& out, Fix range, Camp camp,
                           std::vector<Actor*>* leaders) {
  FindIn(performer, out, range, camp, Squads::Troops, leaders);
}

void FindHero(const Unit& performer, std::vector<Unit*>& out, Fix range, Camp camp, bool containSelf) {
  FindIn(performer, out, range, camp, Squads::Heroes, nullptr);
  if (!containSelf && performer.camp == camp) {
    auto it = std::find(out.begin(), out.end(), &performer);
    if (it != out.end()) out.erase(it);
  }
}

bool MakeAreaUnit(Buff&, const BuffConfigPtr&, Vector2) { return false; }

}  // namespace Quarrin::buffbridge
