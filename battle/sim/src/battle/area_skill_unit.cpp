/*
 * Builds a unit that carries one buff at a point and lets the battle's stepping run that buff
 * until its time is used up. Create makes the shared pointer, stores a weak copy in the unit and
 * then attaches, because joining and leaving the manager both need an owning pointer to the area
 * itself. Attach fills the buff and runs its attach event, Init places the area afterwards, and
 * OnInterval takes it out of the battle.
 */
#include "battle/area_skill_unit.h"

#include "battle_sim/battle/battle_manager.h"
#include "battle/buff_bridge.h"
#include "battle_sim/battle/ports.h"
#include "battle_sim/battle/skill.h"

namespace Quarrin {

AreaSkillUnit::AreaSkillUnit(Skill& skill, TreeWorkspace* workspace) : Unit(workspace) {
  // Never a target, never knocked: the knock rules refuse units already being
  // knocked.
  attribute->canMove = false;
  attribute->isKnockback = true;
  attribute->isKnockfly = true;
  invincible = true;
  isAlive = false;
  moving = false;

  performer = skill.performer;
  if (!performer) return;
  manager = performer->manager;
  camp = performer->camp;
  leader = performer->leader;
  attack = performer->attack;
  defense = performer->defense;
  level = performer->level;
  quality = performer->quality;
  selfDrFactor = performer->selfDrFactor;
  dodge = performer->dodge;
  critical = performer->critical;
  attackRange = performer->attackRange;
  attackSpeed = performer->attackSpeed;
  speed = performer->speed;
  tenacity = performer->tenacity;
  // Assigned once at creation: nothing in this class refreshes these values when the caster's
  // change later.
  const UnitAttribute& from = *performer->attribute;
  attribute->baseHp = from.baseHp;
  attribute->baseSpd = from.baseSpd;
  attribute->baseDefense = from.baseDefense;
  attribute->baseAttack = from.baseAttack;
  attribute->baseCritical = from.baseCritical;
  attribute->baseDodge = from.baseDodge;
  attribute->baseTenacity = from.baseTenacity;
  attribute->baseHit = from.baseHit;
}

void AreaSkillUnit::Attach(Skill& skill, const BuffConfigPtr& config, TreeWorkspace* workspace) {
  if (manager) {
    if (auto self = m_self.lock()) manager->AddLogicUnit(self);
  }
  buff = std::make_shared<Buff>(workspace);
  buff->superpositionCount = 1;
  buff->performer = this;
  buff->owner = this;
  const Fix thousand = Fix::FromInt(1000);
  // Config times are in thousandths: 2500 becomes 2.5.
  buff->time = config->time / thousand;
  buff->interval = config->interval / thousand;
  buff->intervalTime = buff->interval;
  // The shift drops the fraction of the fixed-point attack: 120.75 is stored as 120.
  buff->attack = static_cast<int32_t>(performer ? performer->attack.RawValue() >> Fix::SHIFT_BITS : 0);
  buff->config = config;
  buff->id = config->id;
  if (!buff->LoadTree(config->behavior) || !buff->SetCurrentTree(config->behavior)) buff->treeMissing = true;
  buff->fromSkill = &skill;
  allBuffs.push_back(buff);
  // The tick list holds a plain pointer, so the shared pointer in allBuffs must stay for as long
  // as this entry does.
  tickTriggerBuffs.push_back(buff.get());
  // Runs last, so the behaviour finds time, config, id and source skill filled in. The position is
  // not set yet; that comes with Init.
  buff->RunWith(BuffStatus::OnAttach);
}

std::shared_ptr<AreaSkillUnit> AreaSkillUnit::Create(Skill& skill, const BuffConfigPtr& config,
                                                     TreeWorkspace* workspace) {
  auto area = std::make_shared<AreaSkillUnit>(skill, workspace);
  // Must precede Attach, which locks m_self to register the area; with it empty the area would
  // never be stepped.
  area->m_self = area;
  area->Attach(skill, config, workspace);
  return area;
}

std::shared_ptr<BlackHoleUnit> BlackHoleUnit::Create(TreeWorkspace* workspace, Skill& skill,
                                                     const BuffConfigPtr& config) {
  auto area = std::make_shared<BlackHoleUnit>(workspace, skill);
  area->m_self = area;
  area->Attach(skill, config, workspace);
  return area;
}

void AreaSkillUnit::Init(Vector2 position, Fix height) {
  pos = position;
  y = height;
  if (!buff || !buff->config || buff->config->effect < 1 || !manager || !manager->effectObjectFactory) return;
  buff->buffEffectObject =
      manager->effectObjectFactory->SpawnBuffEffect(this, buff->config->effect, buff->config.get(), false);
}

// Empty on purpose of the type: hit points and attackers cannot end an area, its buff's time does.
void AreaSkillUnit::AddHp(int32_t, Unit*) {}
void AreaSkillUnit::Die(Unit*) {}

void AreaSkillUnit::LogicUpdate() { OnInterval(); }

void AreaSkillUnit::OnInterval() {
  // The buff gets its interval work before the time check, also in the step that removes the area.
  Buffinterval();
  if (!buff || buff->time > Fix::Zero || !manager) return;
  if (auto self = m_self.lock()) manager->RemoveLogicUnit(self, false);
}

void AreaSkillUnit::ExecuteKillTargetSkill() {
  // A kill made through the area counts as the caster's.
  if (performer && !performer->IsDead() && performer->killTargetSkill) performer->killTargetSkill->Exec();
}

namespace buffbridge {

bool MakeAreaUnit(Buff& buff, const BuffConfigPtr& config, Vector2 pos) {
  if (!buff.fromSkill || !buff.fromSkill->performer || !config) return false;
  // The local pointer is dropped on return, so the area lives on through what the manager holds.
  std::shared_ptr<AreaSkillUnit> area = AreaSkillUnit::Create(*buff.fromSkill, config, buff.workspace());
  area->Init(pos, Unit::LAND_HEIGHT);
  return true;
}

}  // namespace buffbridge
}  // namespace Quarrin
