/*
 * Turns stage data edited on scene components into the compact text or values that describe a
 * stage. Small records write themselves as comma-separated numbers, action components join these
 * with semicolons, and CompleteBehaviour gathers its parts in braces. StringToFormat goes the
 * other way and reads an id and an action type out of text.
 */
#include "city/stage_authoring.h"

#include <memory>
#include <stdexcept>

#include "core/helper_parse.h"
#include "engine/scene_object.h"
#include "engine/type_registry.h"

namespace Tolvane {

namespace {
// Puts the separator between items only, so two pairs give "1,2;3,4" and an empty list gives an
// empty string.
template <class T>
std::string Join(const std::vector<T>& items) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) out += ";";
    out += items[i].ToString();
  }
  return out;
}
std::string Pair(int32_t a, int32_t b) { return std::to_string(a) + "," + std::to_string(b); }
}  // namespace

// "12,1" gives id 12 and action type 1; further pieces are ignored. Both numbers are parsed before
// either field is set, so a throw leaves the record unchanged.
void ActionData::StringToFormat() {
  const std::vector<std::string> pieces = Helper::String2ListString(dialogueId, ",");
  int32_t first = 0, second = 0;
  if (pieces.size() < 2 || !Helper::TryParseInt32(pieces[0], first) || !Helper::TryParseInt32(pieces[1], second))
    throw std::invalid_argument("dialogueId \"" + dialogueId + "\": expected two whole numbers joined by \",\"");
  id = first;
  actionType = static_cast<ActionType>(second);
}

// Both enums are written one higher than their stored value, while id stays as it is: objType 0,
// id 5 and funcType 2 give "1,5,3". DieData shifts its enum too; ShowInfo and DeleteInfo do not.
std::string TriggerLinkData::ToString() const {
  return std::to_string(static_cast<int32_t>(objType) + 1) + "," + std::to_string(id) + "," +
         std::to_string(static_cast<int32_t>(funcType) + 1);
}
std::string DieData::ToString() const { return Pair(static_cast<int32_t>(dieType) + 1, id); }
std::string UnlockInfo::ToString() const { return Pair(npcID, unlock); }
std::string ShowInfo::ToString() const { return Pair(id, static_cast<int32_t>(showEnum)); }
std::string DeleteInfo::ToString() const { return Pair(id, static_cast<int32_t>(deleteEnum)); }
// Names the npc by its scene object; without one the text starts with the comma, as in ",3".
std::string DialogInfo::ToString() const {
  const ActionBehaviour* b = npc.get();
  return (b ? b->owner().name() : std::string()) + "," + std::to_string(index);
}

// The payload holds a copy of the list, so later edits to action do not reach it.
engine::Value ActionBehaviour::Value() const { return engine::Value::Payload(std::make_shared<std::vector<ActionData>>(action)); }

engine::Value OwnerBehaviour::Value() const {
  const engine::SceneObject* o = owner_.get();
  return o ? engine::Value(o->name()) : engine::Value();
}

std::string UnlockAction::Value() const { return Join(unlock); }
std::string ShowAction::Value() const { return Join(show); }
std::string DeleteAction::Value() const { return Join(delete_); }
std::string DialogAction::Value() const { return Join(action); }

// Null entries are skipped. When nothing remains the result is an empty value rather than "{}".
engine::Value CompleteBehaviour::Value() const {
  std::string members;
  for (const auto& a : complete) {
    if (!a) continue;
    if (!members.empty()) members += ",";
    members += a->ToString();
  }
  if (members.empty()) return engine::Value();
  return engine::Value("{" + members + "}");
}

void RegisterStageAuthoringTypes(engine::TypeRegistry& registry) {
  registry.Add<LevelBehaviour>();
  registry.Add<NpcBehaviour>();
  registry.Add<ActionBehaviour>();
  registry.Add<TriggerLinkBehaviour>();
  registry.Add<DieBehaviour>();
  registry.Add<OwnerBehaviour>();
  registry.Add<CompleteBehaviour>();
  registry.Add<UnlockAction>();
  registry.Add<ShowAction>();
  registry.Add<DeleteAction>();
  registry.Add<DialogAction>();
  registry.Add<StateAction>();
}

}  // namespace Tolvane
