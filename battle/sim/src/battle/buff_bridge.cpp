// The buff rules' bridge: skill facts straight from the skill, searches from the skill searches;
// area units are built where they live (area_skill_unit.cpp).
#include "battle/buff_bridge.h"

#include "battle_sim/battle/actor.h"
#include "battle_sim/battle/battle_manager.h"
#include "battle/helper.h"
#include "battle_sim/battle/skill.h"
#include "battle_sim/battle/unit.h"

namespace Quarrin::buffbridge {

namespace {

const ActorList* CampList(const Unit& u, Camp camp) {
  if (!u.manager) return nullptr;
  return camp == Camp::Defender ? &u.manager->defActors : &u.manager->atkActors;
}

// The skill searches take a flag and a list; the buff rules pass no list when leaders are not
// wanted.
std::vector<Actor*>& LeadersOrScratch(std::vector<Actor*>* leaders, std::vector<Actor*>& scratch) {
  return leaders ? *leaders : scratch;
}

}  // namespace

int32_t TargetType(const Skill& skill) { return static_cast<int32_t>(skill.targetType); }

// A skill without a row reads as one aimed at its performer.
int32_t RowTargetType(const Skill& skill) {
  return skill.config ? skill.config->targetType() : static_cast<int32_t>(Quarrin::TargetType::Self);
}

int32_t ConfigId(const Skill& skill) { return skill.configId; }

bool IsCritical(const Skill& skill) { return skill.IsCritical(); }

void SetExtraCriticalFactor(Skill& skill, int32_t value) { skill.extraCriticalFactor = value; }

void SetExtendParam(Skill& skill, int32_t paramType, int32_t value) {
  skill.SetExtendParam(static_cast<SkillParam>(paramType), value);
}

void MergeValueTypes(Skill& skill, const ValueTypeMap& values) {
  if (!skill.valueTypes) return;
  for (const auto& [type, value] : values) skill.valueTypes->Set(type, value);  // new keys after the old ones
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
  std::vector<Actor*> scratch;
  SkillLogic::FindAllForBuffAttach(performer, out, range, camp, leaders != nullptr, LeadersOrScratch(leaders, scratch));
}

void FindArmyForBuffAttach(const Unit& performer, std::vector<Unit*>& out, Fix range, Camp camp,
                           std::vector<Actor*>* leaders) {
  std::vector<Actor*> scratch;
  SkillLogic::FindArmyForBuffAttach(performer, out, range, camp, leaders != nullptr, LeadersOrScratch(leaders, scratch));
}

void FindHero(const Unit& performer, std::vector<Unit*>& out, Fix range, Camp camp, bool containSelf) {
  SkillLogic::FindHero(performer, out, range, camp, containSelf);
}

// MakeAreaUnit lives with the area units.

}  // namespace Quarrin::buffbridge
