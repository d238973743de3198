// The skill actions that show something: the attack animation (which also sets
// the skill's delay) and effects on units, kept under an instance id when the
// tree wants to end them later.
#include "battle_sim/battle/battle_manager.h"
#include "battle_sim/battle/ports.h"
#include "battle_sim/battle/skill.h"
#include "battle_sim/battle/unit.h"

namespace Quarrin {

namespace {

// Null without a manager or a factory. The effect methods then return early, so the battle can run
// without showing anything.
IEffectObjectFactory* Factory(const Skill& s) { return s.manager ? s.manager->effectObjectFactory : nullptr; }

}  // namespace

void Skill::PlayAttackAnimation(std::string_view animation, int32_t delayFacor) {
  if (performer) performer->PlayAttackAnimation(animation);
  // Below 1 the skill has no delay and does not enter the delay list.
  if (delayFacor < 1) {
    delayTime = Fix::Zero;
    return;
  }
  // Set before EnterDelayList. Without a performer the delay is zero, but the skill still enters
  // the list.
  delayTime = (performer ? performer->attackSpeed : Fix::Zero) * SkillLogic::Share(delayFacor);
  EnterDelayList();
}

void Skill::AddManualEffect(int32_t instanceID, IEffectObject* view) {
  if (!m_ManualEffects) m_ManualEffects = std::make_unique<std::map<int32_t, std::vector<IEffectObject*>>>();
  // Creates the entry for the id even when the view is null.
  std::vector<IEffectObject*>& list = (*m_ManualEffects)[instanceID];
  if (view) list.push_back(view);
}

void Skill::ClearManualEffect(int32_t instanceID, bool fadeOut) {
  if (!m_ManualEffects) return;
  auto it = m_ManualEffects->find(instanceID);
  if (it == m_ManualEffects->end()) return;
  // The list is moved out and its entry erased before Over is called, so a call back into the map
  // cannot disturb this loop.
  const std::vector<IEffectObject*> views = std::move(it->second);
  m_ManualEffects->erase(it);
  for (IEffectObject* v : views) v->Over(fadeOut);
}

void Skill::PlayEffectToPerformer(int32_t effectID, bool isBind, bool isManual, int32_t instanceID,
                                  int32_t rotateType) {
  IEffectObjectFactory* f = Factory(*this);
  if (!f || !performer) return;
  IEffectObject* view = isBind ? f->SpawnBindEffect(performer, effectID)
                               : f->SpawnWorldEffect(performer, performer, effectID, false, true, rotateType);
  if (!isManual) return;
  // Ends what the id held before, after the new effect is spawned but before it is stored;
  // clearing later would end the new one.
  ClearManualEffect(instanceID, false);
  AddManualEffect(instanceID, view);
}

void Skill::PlayEffectToTargets(int32_t effectID, int32_t instanceID, bool isManual, bool ignoreY, int32_t rotateType) {
  IEffectObjectFactory* f = Factory(*this);
  if (!f) return;
  // Cleared once before the loop. Inside it, each target would end the effects of those before it.
  if (isManual) ClearManualEffect(instanceID, false);
  const std::vector<Unit*> list = targets;
  for (Unit* u : list) {
    if (!u) continue;
    IEffectObject* view = f->SpawnWorldEffect(u, performer, effectID, ignoreY, false, rotateType);
    if (isManual) AddManualEffect(instanceID, view);
  }
}

void Skill::PlayEffectToReferTarget(int32_t effectID, bool isBind, bool isManual, int32_t instanceID,
                                    int32_t rotateType) {
  IEffectObjectFactory* f = Factory(*this);
  // Without reference targets the old effects keep running, whereas PlayEffectToTargets ends them
  // even when its list is empty.
  if (!f || refTargets.empty()) return;
  if (isManual) ClearManualEffect(instanceID, false);
  const std::vector<Unit*> list = refTargets;
  for (Unit* u : list) {
    if (!u) continue;
    IEffectObject* view =
        isBind ? f->SpawnBindEffect(u, effectID) : f->SpawnWorldEffect(u, performer, effectID, false, true, rotateType);
    if (isManual) AddManualEffect(instanceID, view);
  }
}

}  // namespace Quarrin
