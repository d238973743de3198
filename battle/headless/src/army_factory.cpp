/*
 * Turns a summon request into a finished squad and hands it back in the same SummonData record
 * that carried the request. SummonArmy finds the prototype, settles level and star, makes a squad
 * of the prototype's AI type, fills it with units and makes its tree current. The record's actor
 * is set last, so a throw on the way leaves it as it was, though level, star, proID and id may
 * already be written.
 */
#include "army_factory.h"

#include <string>

#include "battle_sim/battle/actor.h"
#include "battle_sim/battle/battle_manager.h"
#include "battle_sim/battle/config_ports.h"

namespace battle_headless {

using namespace Quarrin;

namespace {

// A pointer rather than a number, so a given value of 0 still counts as given. It points into data
// and holds only while valueTypes is unchanged.
const int32_t* ValueOf(const SummonData& data, SkillValueType type) {
  for (const auto& [t, v] : data.valueTypes) {
    if (t == static_cast<int32_t>(type)) return &v;
  }
  return nullptr;
}

// Every camp but Defender reads the attacker's map. Null at any gap (no manager, info, map or
// entry) lets the caller fall back to the prototype.
const ArmyDevelopData* DevelopOf(const SummonData& data, int32_t proID) {
  if (!data.manager || !data.manager->battleInfo) return nullptr;
  const BattleInfo& info = *data.manager->battleInfo;
  const auto& maps = data.camp == Camp::Defender ? info.defArmyDevelopDatas : info.atkArmyDevelopDatas;
  if (!maps) return nullptr;
  auto it = maps->find(proID);
  return it == maps->end() ? nullptr : &it->second;
}

ActorPtr NewSquad(AIType aiType, BattleManager* manager) {
  TreeWorkspace* ws = manager ? manager->workspace() : nullptr;
  ActorPtr squad;
  switch (aiType) {
    case AIType::AirForce:
      squad = std::make_shared<AirForce>(ws);
      squad->isAirForce = true;
      break;
    case AIType::Shooter:
      squad = std::make_shared<Shooter>(UnitList{}, manager, ws);
      break;
    case AIType::Figher:
      squad = std::make_shared<Fighter>(UnitList{}, manager, ws);
      break;
  }
  squad->aiType = aiType;
  squad->manager = manager;
  return squad;
}

}  // namespace

void ArmyFactory::SummonArmy(SummonData& data) {
  const SummonDef* proto = m_setup.FindSummon(data.summonID);
  const ArmyDevelopData* develop = proto ? DevelopOf(data, proto->proID) : nullptr;
  const int32_t* level = ValueOf(data, SkillValueType::SummonLevel);
  const int32_t* star = ValueOf(data, SkillValueType::SummonStar);
  // Settled before the prototype check because the error text below names the level; with neither
  // a value nor a prototype it is 1.
  data.level = level ? *level : develop ? develop->level : proto ? proto->level : 1;
  data.star = star ? *star : develop ? develop->star : proto ? proto->star : 0;
  if (!proto) {
    const std::string text =
        "召唤 原型" + std::to_string(data.summonID) + " 等级" + std::to_string(data.level) + " 的士兵无法找到配置";
    if (data.manager) data.manager->LogMessage(text);
    throw BattleError(text);
  }
  data.proID = proto->proID;
  data.id = proto->id;

  ActorPtr squad = NewSquad(proto->aiType, data.manager);
  squad->id = data.id;
  squad->camp = data.camp;
  const bool air = proto->aiType == AIType::AirForce;
  UnitList units;
  for (size_t i = 0; i < data.postions.size(); ++i) {
    UnitDef def;
    def.type = proto->type;
    def.path = proto->path;
    // indexs may be shorter than postions: with three positions and two indexs, the third unit
    // gets index 0.
    def.index = i < data.indexs.size() ? data.indexs[i] : 0;
    def.pos = data.postions[i];
    UnitPtr u = m_units.MakeUnit(def, data.camp, air, true);
    u->level = Fix::FromInt(data.level);
    u->star = data.star;
    units.push_back(std::move(u));
  }
  squad->SetSummonUnits(std::move(units));
  if (!squad->LoadTree(proto->ai) || !squad->SetCurrentTree(proto->ai)) {
    throw BattleError(m_setup.fileName + ": " + proto->path + ".ai: the squad tree \"" + proto->ai + "\" did not load");
  }
  squad->SetActive(false);
  data.actor = std::move(squad);
}

}  // namespace battle_headless
